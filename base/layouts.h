// The layouts: axis counts and axis roles.
#pragma once

#include <cstdint>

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

}  // namespace VTL
