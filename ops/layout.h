// Tensor layout tables: axis counts, role positions, names and dimension orders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vtl/vtl.h"

namespace VTL {

struct LayoutInfo {
  uint64_t num_dims;
  uint64_t num_spatial_dims;
  int64_t n_axis;
  int64_t c_axis;
  int64_t extra_axis;
  int64_t h_axis;
  int64_t w_axis;
  int64_t i_axis;
  int64_t o_axis;
  vtl_layout counterpart;
};

// 5 for a code without an entry.
uint64_t GetLayoutNumDims(vtl_layout layout);
// These throw std::out_of_range("invalid unordered_map<K, T> key") for a code without an entry.
const LayoutInfo& GetLayoutInfo(vtl_layout layout);
const std::string& GetLayoutName(vtl_layout layout);
const std::vector<int32_t>& GetLayoutDimOrder(vtl_layout layout);
vtl_layout GetLayoutFromName(const std::string& name);
// 0 when nothing fits.
vtl_layout GetLayoutFromPermutation(const std::vector<int32_t>& order);
vtl_layout FindLayoutByPattern(const std::string& pattern);

}  // namespace VTL
