// Lookups in the layout table: role positions, axis-letter names and dimension orders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/layouts.h"
#include "vtl/vtl.h"

namespace VTL {

// These throw std::out_of_range("invalid unordered_map<K, T> key") for a code without an entry.
const LayoutInfo& GetLayoutInfo(vtl_layout layout);
const std::string& GetLayoutName(vtl_layout layout);
const std::vector<int32_t>& GetLayoutDimOrder(vtl_layout layout);
vtl_layout GetLayoutFromName(const std::string& name);
// 0 when nothing fits.
vtl_layout GetLayoutFromPermutation(const std::vector<int32_t>& order);
vtl_layout FindLayoutByPattern(const std::string& pattern);

}  // namespace VTL
