// The layouts, one row each: the facts of a layout stand here only. The layout lookups, the
// printed names, the runtime and the tools read them.
#pragma once

#include <cstdint>

#include "vtl/vtl.h"

namespace VTL {

// The axis of each role, -1 for a role the layout lacks.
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

struct LayoutRow {
  vtl_layout code;
  const char* printed_name;  // in messages and traces
  const char* axis_letters;  // null for the weight layouts, which have no axis-letter name
  LayoutInfo info;
  int32_t dim_order[4];  // the first info.num_dims entries
};

// The reverse lookups take the first row that fits, so the order matters: NC before HW, CHW
// before HWC, NCHW before NHWC before HWIO (whose dimension order is NHWC's).
// clang-format off
inline constexpr LayoutRow kLayouts[] = {
  // code, printed, letters, {axes, spatial, N, C, extra, H, W, I, O, counterpart}, order
  {VTL_LAYOUT_SCALAR, "Scalar", "", {0, 0, -1, -1, -1, -1, -1, -1, -1, VTL_LAYOUT_UNDEFINED}, {}},
  {VTL_LAYOUT_C, "C", "C", {1, 0, -1, 0, -1, -1, -1, -1, -1, VTL_LAYOUT_UNDEFINED}, {0}},
  {VTL_LAYOUT_NC, "NC", "NC", {2, 0, 0, 1, -1, -1, -1, -1, -1, VTL_LAYOUT_UNDEFINED}, {0, 1}},
  {VTL_LAYOUT_HW, "HW", "HW", {2, 2, -1, -1, -1, 0, 1, -1, -1, VTL_LAYOUT_UNDEFINED}, {0, 1}},
  {VTL_LAYOUT_CHW, "CHW", "CHW", {3, 2, -1, 0, -1, 1, 2, -1, -1, VTL_LAYOUT_HWC}, {0, 1, 2}},
  {VTL_LAYOUT_HWC, "HWC", "HWC", {3, 2, -1, 2, -1, 0, 1, -1, -1, VTL_LAYOUT_CHW}, {2, 0, 1}},
  {VTL_LAYOUT_NCHW, "NCHW", "NCHW", {4, 2, 0, 1, -1, 2, 3, -1, -1, VTL_LAYOUT_NHWC}, {0, 3, 1, 2}},
  {VTL_LAYOUT_NHWC, "NHWC", "NHWC", {4, 2, 0, 3, -1, 1, 2, -1, -1, VTL_LAYOUT_NCHW}, {0, 1, 2, 3}},
  {VTL_LAYOUT_OIHW, "OIHW", nullptr, {4, 2, -1, -1, -1, 2, 3, 1, 0, VTL_LAYOUT_HWIO}, {2, 3, 1, 0}},
  {VTL_LAYOUT_HWIO, "HWIO", nullptr, {4, 2, -1, -1, -1, 0, 1, 2, 3, VTL_LAYOUT_OIHW}, {0, 1, 2, 3}},
};
// clang-format on

// Null for a code without a row, 0 included.
constexpr const LayoutRow* FindLayout(vtl_layout layout) {
  for (const LayoutRow& row : kLayouts) {
    if (row.code == layout) return &row;
  }
  return nullptr;
}

// 0 for 0; 5, the most a tensor info holds, for a code without a row.
constexpr uint64_t GetLayoutNumDims(vtl_layout layout) {
  if (layout == VTL_LAYOUT_UNDEFINED) return 0;
  const LayoutRow* row = FindLayout(layout);
  return row ? row->info.num_dims : 5;
}

}  // namespace VTL
