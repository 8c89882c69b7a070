/*
 * Exercises ListPciDeviceInstanceIds against a made-up device tree on disk. Each listing test owns
 * a FakeSysfs, fills it through AddDevice with one small text file per attribute, and passes
 * Path() to the function. The cases separate two kinds of failure: a device with bad attributes is
 * left out of the list, while a path that cannot be listed gives no list at all.
 */
#include "platform/devices/pci_device_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace VTL {
namespace {

namespace fs = std::filesystem;

// A sysfs-like directory of PCI devices under a fresh temporary directory.
class FakeSysfs {
 public:
  // The process id keeps concurrent test processes apart, but two instances alive in one process
  // would share the directory. Clearing it first drops leftovers of a run that never reached the
  // destructor.
  FakeSysfs() : root_(fs::temp_directory_path() / ("vtl_pci_" + std::to_string(getpid()))) {
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  ~FakeSysfs() { fs::remove_all(root_); }

  void AddDevice(const std::string& address, std::map<std::string, std::string> attributes) {
    fs::create_directories(root_ / address);
    for (const auto& [file, text] : attributes) std::ofstream(root_ / address / file) << text;
  }
  // Subsystem and revision are fixed, so the expected identifiers share SUBSYS_11001AF4, device
  // half 1100 before vendor half 1AF4.
  static std::map<std::string, std::string> Attributes(const char* vendor, const char* device) {
    return {{"vendor", vendor},
            {"device", device},
            {"subsystem_vendor", "0x1af4\n"},
            {"subsystem_device", "0x1100\n"},
            {"revision", "0x0b\n"}};
  }
  std::string Path() const { return root_.string(); }

 private:
  fs::path root_;
};

TEST(PciDeviceList, BuildsInstanceIdentifiersInNameOrder) {
  FakeSysfs sysfs;
  // Added in reverse name order, so a list in insertion order would fail.
  sysfs.AddDevice("0000:04:00.0", FakeSysfs::Attributes("0x1ffe\n", "0x0a02\n"));
  sysfs.AddDevice("0000:00:1f.3", FakeSysfs::Attributes("0x8086\n", "0xa348\n"));
  auto ids = ListPciDeviceInstanceIds(sysfs.Path());
  ASSERT_TRUE(ids);
  EXPECT_EQ(*ids, (std::vector<std::string>{
                      "PCI\\VEN_8086&DEV_A348&SUBSYS_11001AF4&REV_0B\\0000:00:1f.3",
                      "PCI\\VEN_1FFE&DEV_0A02&SUBSYS_11001AF4&REV_0B\\0000:04:00.0"}));
}

TEST(PciDeviceList, SkipsDevicesWhoseAttributesCannotBeRead) {
  FakeSysfs sysfs;
  auto missing = FakeSysfs::Attributes("0x1ffe\n", "0x0a02\n");
  missing.erase("revision");
  sysfs.AddDevice("0000:01:00.0", missing);
  sysfs.AddDevice("0000:02:00.0", FakeSysfs::Attributes("not hex\n", "0x0a02\n"));
  // Five hex digits, one more than the VEN_ field holds.
  sysfs.AddDevice("0000:03:00.0", FakeSysfs::Attributes("0x1ffff\n", "0x0a02\n"));
  sysfs.AddDevice("0000:05:00.0", FakeSysfs::Attributes("", "0x0a02\n"));
  sysfs.AddDevice("0000:06:00.0", FakeSysfs::Attributes("0x1ffe\n", "0x0a01\n"));
  auto ids = ListPciDeviceInstanceIds(sysfs.Path());
  ASSERT_TRUE(ids);
  EXPECT_EQ(*ids, std::vector<std::string>{
                      "PCI\\VEN_1FFE&DEV_0A01&SUBSYS_11001AF4&REV_0B\\0000:06:00.0"});
}

TEST(PciDeviceList, EmptyDirectoryGivesAnEmptyList) {
  FakeSysfs sysfs;
  auto ids = ListPciDeviceInstanceIds(sysfs.Path());
  ASSERT_TRUE(ids);
  EXPECT_TRUE(ids->empty());
}

TEST(PciDeviceList, UnreadableDirectoryGivesNoList) {
  EXPECT_FALSE(ListPciDeviceInstanceIds("/nonexistent/vtl/pci/devices"));
  FakeSysfs sysfs;
  // The path exists here but is a regular file.
  std::ofstream(sysfs.Path() + "/file") << "x";
  EXPECT_FALSE(ListPciDeviceInstanceIds(sysfs.Path() + "/file"));
}

}  // namespace
}  // namespace VTL
