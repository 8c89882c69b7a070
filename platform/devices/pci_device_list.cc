/*
 * Turns the entries of a sysfs-style directory into PCI instance identifiers. The listing collects
 * and sorts the entry names, then builds one identifier per name from five hexadecimal attribute
 * files. Failures stay local where they can: a bad attribute drops its device, while a failed
 * directory read drops the whole result.
 */
#include "platform/devices/pci_device_list.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace VTL {

namespace {

// Reads a sysfs attribute holding one hexadecimal number ("0x1ffe\n") of at most `max`.
std::optional<unsigned long> ReadHexAttribute(const std::string& path, unsigned long max) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char text[32];
  ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return std::nullopt;
  text[n] = '\0';
  char* end = nullptr;
  errno = 0;
  unsigned long value = std::strtoul(text, &end, 16);
  // No digits, a value too large for unsigned long and a value above max all count as unreadable.
  // Base 16 accepts the 0x prefix, so "0x1ffe" gives 0x1FFE.
  if (end == text || errno != 0 || value > max) return std::nullopt;
  while (*end == '\n' || *end == ' ') ++end;
  // Anything but newlines or spaces after the number refuses the attribute, so "12zz" is not taken
  // as 0x12.
  if (*end != '\0') return std::nullopt;
  return value;
}

std::optional<std::string> DeviceInstanceId(const std::string& directory, const std::string& name) {
  const std::string base = directory + "/" + name + "/";
  auto vendor = ReadHexAttribute(base + "vendor", 0xFFFF);
  auto device = ReadHexAttribute(base + "device", 0xFFFF);
  auto subsystem_vendor = ReadHexAttribute(base + "subsystem_vendor", 0xFFFF);
  auto subsystem_device = ReadHexAttribute(base + "subsystem_device", 0xFFFF);
  auto revision = ReadHexAttribute(base + "revision", 0xFF);
  if (!vendor || !device || !subsystem_vendor || !subsystem_device || !revision) {
    return std::nullopt;
  }
  char id[64];
  // The subsystem device comes before the subsystem vendor: device 0x0A02 and vendor 0x1FFE give
  // SUBSYS_0A021FFE.
  std::snprintf(id, sizeof id, "PCI\\VEN_%04lX&DEV_%04lX&SUBSYS_%04lX%04lX&REV_%02lX\\", *vendor,
                *device, *subsystem_device, *subsystem_vendor, *revision);
  return id + name;
}

}  // namespace

std::optional<std::vector<std::string>> ListPciDeviceInstanceIds(const std::string& directory) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(directory.c_str()), closedir);
  if (!dir) return std::nullopt;
  std::vector<std::string> names;
  // readdir returns null both at the end and on failure, and errno alone tells them apart, so it
  // must be cleared before the loop.
  errno = 0;
  while (dirent* entry = readdir(dir.get())) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  if (errno != 0) return std::nullopt;
  // readdir promises no order; sorting makes the result repeatable.
  std::sort(names.begin(), names.end());
  std::vector<std::string> ids;
  for (const auto& name : names) {
    if (auto id = DeviceInstanceId(directory, name)) ids.push_back(std::move(*id));
  }
  return ids;
}

}  // namespace VTL
