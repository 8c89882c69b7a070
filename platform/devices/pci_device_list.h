// The machine's PCI devices as instance identifier strings.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace VTL {

inline constexpr const char* kSysfsPciDevices = "/sys/bus/pci/devices";

// One identifier per readable device of `directory`, in name order, each of the form
// "PCI\VEN_1FFE&DEV_0A02&SUBSYS_00000000&REV_01\0000:03:00.0". A device whose attribute files
// cannot be read is left out; a directory that cannot be read gives no list at all.
std::optional<std::vector<std::string>> ListPciDeviceInstanceIds(
    const std::string& directory = kSysfsPciDevices);

}  // namespace VTL
