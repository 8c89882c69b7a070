/*
 * Finds the accelerator's generation by building the PCI vendor and device text of each one and
 * searching the machine's instance identifiers for it. The list comes from a query function that
 * callers can supply; the overloads without one use the platform's list. Nothing is cached, so the
 * query runs again for every generation tried.
 */
#include "runtime/oru/hvq_detection.h"

#include <cctype>
#include <cstdio>

#include "platform/devices/pci_device_list.h"

namespace VTL {

namespace {

constexpr uint16_t kVendorId = VTL_HVQ_VENDOR_ID;
constexpr uint16_t kDeviceIds[] = {VTL_HVQ1_DEVICE_ID, VTL_HVQ2_DEVICE_ID, VTL_HVQ3_DEVICE_ID,
                                   VTL_HVQ4_DEVICE_ID};

std::optional<std::vector<std::string>> QuerySysfs() {
  return ListPciDeviceInstanceIds();
}

}  // namespace

// The generation must be 1 to 4, as it indexes the table directly. %04X writes upper-case digits,
// matching the upper-cased identifiers it is searched in.
std::string HvqDeviceIdentifier(HvqGeneration generation) {
  char text[32];
  std::snprintf(text, sizeof text, "PCI\\VEN_%04X&DEV_%04X", unsigned{kVendorId},
                unsigned{kDeviceIds[generation - 1]});
  return text;
}

bool IsPciDevicePresent(const std::string& identifier, const PciDeviceListQuery& query) {
  const auto list = query();
  if (!list) return false;
  for (std::string id : *list) {
    for (char& c : id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (id.find(identifier) != std::string::npos) return true;
  }
  return false;
}

bool IsPciDevicePresent(const std::string& identifier) {
  return IsPciDevicePresent(identifier, QuerySysfs);
}

HvqGeneration DetectHvqGeneration(const PciDeviceListQuery& query) {
  for (HvqGeneration g = 1; g <= 4; ++g) {
    if (IsPciDevicePresent(HvqDeviceIdentifier(g), query)) return g;
  }
  return 0;
}

HvqGeneration DetectHvqGeneration() {
  return DetectHvqGeneration(QuerySysfs);
}

}  // namespace VTL
