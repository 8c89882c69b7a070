// Which generation of the HVQ accelerator the machine carries, from its PCI device list.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace VTL {

// 0 when no accelerator was found, 1 to 4 for HVQ1 to HVQ4.
using HvqGeneration = int32_t;

// A query of the machine's PCI device instance identifiers; no value when the list fails.
using PciDeviceListQuery = std::function<std::optional<std::vector<std::string>>()>;

// The lowest generation whose device is present; every device-list error counts as absent.
HvqGeneration DetectHvqGeneration();
HvqGeneration DetectHvqGeneration(const PciDeviceListQuery& query);

// Whether some listed instance identifier, upper-cased, contains `identifier`.
bool IsPciDevicePresent(const std::string& identifier);
bool IsPciDevicePresent(const std::string& identifier, const PciDeviceListQuery& query);

// "PCI\VEN_<vendor>&DEV_<device>" for generation 1 to 4, each identifier as its four digits.
std::string HvqDeviceIdentifier(HvqGeneration generation);

}  // namespace VTL
