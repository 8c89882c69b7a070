/*
 * Checks how the accelerator generation is found from the PCI device list, first with made-up
 * lists and then on simulated machines. CountingQuery stands in for the system's list and counts
 * its calls, so the tests pin down both the answer and how many times the list was read. The
 * machine tests call the same functions without a query, which makes them read the real list.
 */
#include "runtime/oru/hvq_detection.h"

#include <gtest/gtest.h>

#include "platform/devices/pci_device_list.h"
#include "tests/support/simulated_device.h"

namespace VTL {
namespace {

using List = std::optional<std::vector<std::string>>;

// A device list query that answers `list` and counts how often it was asked.
struct CountingQuery {
  List list;
  int calls = 0;
  PciDeviceListQuery Query() {
    // The lambda holds a pointer to this object, so the CountingQuery has to outlive the query
    // made from it.
    return [this] {
      ++calls;
      return list;
    };
  }
};

std::string Instance(HvqGeneration g,
                     const std::string& rest = "&SUBSYS_00000000&REV_01\\0000:03:00.0") {
  return HvqDeviceIdentifier(g) + rest;
}

TEST(HvqDetection, IdentifierStringsUseTheConfiguredIdentifiers) {
  EXPECT_EQ(HvqDeviceIdentifier(1), "PCI\\VEN_1FFE&DEV_0A01");
  EXPECT_EQ(HvqDeviceIdentifier(2), "PCI\\VEN_1FFE&DEV_0A02");
  EXPECT_EQ(HvqDeviceIdentifier(4), "PCI\\VEN_1FFE&DEV_0A04");
}

TEST(HvqDetection, PresenceMatchingRules) {
  const std::string hvq2 = HvqDeviceIdentifier(2);
  std::string lower = Instance(2);
  // The cast to unsigned char is needed because std::tolower is undefined for negative char
  // values.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  struct Case {
    const char* what;
    List list;
    bool present;
  } cases[] = {
      {"exact identifier", std::vector<std::string>{hvq2}, true},
      {"longer identifier", std::vector<std::string>{Instance(2)}, true},
      {"listed in lower case", std::vector<std::string>{lower}, true},
      {"after other devices", std::vector<std::string>{"PCI\\VEN_8086&DEV_1237", Instance(2)},
       true},
      {"other device only", std::vector<std::string>{Instance(1)}, false},
      {"empty list", std::vector<std::string>{}, false},
      {"failing list", std::nullopt, false},
  };
  for (const auto& c : cases) {
    CountingQuery query{c.list};
    EXPECT_EQ(IsPciDevicePresent(hvq2, query.Query()), c.present) << c.what;
    EXPECT_EQ(query.calls, 1) << c.what;
  }
}

TEST(HvqDetection, LowestPresentGenerationWins) {
  struct Case {
    List list;
    HvqGeneration generation;
    // Generations are tried upwards from 1 with one query each, ending at the first match: a list
    // with 4 and 2 takes two queries. With no match, or a failing list, all four are tried and the
    // result is 0.
    int queries;
  } cases[] = {
      {std::vector<std::string>{Instance(4), Instance(2)}, 2, 2},
      {std::vector<std::string>{Instance(1), Instance(3)}, 1, 1},
      {std::vector<std::string>{Instance(3)}, 3, 3},
      {std::vector<std::string>{"PCI\\VEN_8086&DEV_1237"}, 0, 4},
      {std::nullopt, 0, 4},
  };
  for (const auto& c : cases) {
    CountingQuery query{c.list};
    EXPECT_EQ(DetectHvqGeneration(query.Query()), c.generation);
    EXPECT_EQ(query.calls, c.queries);
  }
}

// The simulated machines of tests/devices, seen through the machine's own sysfs.
TEST(DetectionOnNoAccelerator, FindsNone) {
  VTL_REQUIRE_SIMULATED_DEVICE();
  auto ids = ListPciDeviceInstanceIds();
  ASSERT_TRUE(ids);
  EXPECT_EQ(*ids, std::vector<std::string>{
                      "PCI\\VEN_8086&DEV_1237&SUBSYS_11001AF4&REV_02\\0000:00:00.0"});
  EXPECT_EQ(DetectHvqGeneration(), 0);
}

TEST(DetectionOnHvq1, FindsGeneration1) {
  VTL_REQUIRE_SIMULATED_DEVICE();
  EXPECT_EQ(DetectHvqGeneration(), 1);
}

TEST(DetectionOnHvq2, FindsGeneration2) {
  VTL_REQUIRE_SIMULATED_DEVICE();
  // A full instance id matches as well as the short identifier, since matching only asks that the
  // listed id begins with the text.
  EXPECT_TRUE(IsPciDevicePresent("PCI\\VEN_1FFE&DEV_0A02&SUBSYS_00000000&REV_01\\0000:03:00.0"));
  EXPECT_EQ(DetectHvqGeneration(), 2);
}

TEST(DetectionOnHvq3, FindsGeneration3) {
  VTL_REQUIRE_SIMULATED_DEVICE();
  EXPECT_EQ(DetectHvqGeneration(), 3);
}

TEST(DetectionOnHvq2And4, ReportsTheLowerGeneration) {
  VTL_REQUIRE_SIMULATED_DEVICE();
  EXPECT_TRUE(IsPciDevicePresent(HvqDeviceIdentifier(4)));
  EXPECT_EQ(DetectHvqGeneration(), 2);
}

}  // namespace
}  // namespace VTL
