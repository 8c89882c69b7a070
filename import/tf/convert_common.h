// What several GraphDef converter files share: the handles of resolved inputs and the geometry
// attributes of the convolutions.
#pragma once

#include <vector>

#include "base/handles.h"
#include "graph/graph.h"
#include "graph/op_desc.h"
#include "import/tf/tf_importer.h"
#include "ops/layout.h"

namespace VTL {

// Lists per axis of an NHWC tensor hold at least the batch, height and width entries.
inline constexpr size_t kPerAxisMinimum = 3;

// The height and width entries of a per-axis list, whatever "data_format" says.
inline void SetHeightWidth(int32_t (&pair)[2], const std::vector<int32_t>& values) {
  pair[0] = values[1];
  pair[1] = values[2];
}

// Padding, strides, dilations, explicit pads and groups of Conv2d, Conv2dDepthwise and
// Conv2dTranspose, read in this order.
template <class Variant>
void ReadConvGeometry(const TfGraphImporter& importer, Variant& d) {
  d.padding = ParsePadding(importer.GetAttribute("padding").s());
  SetHeightWidth(d.strides, importer.GetInt32ListAttribute("strides", kPerAxisMinimum));
  const std::vector<int32_t> dilations =
      importer.FindInt32ListAttribute("dilations", kPerAxisMinimum);
  if (!dilations.empty()) SetHeightWidth(d.dilations, dilations);
  if (d.padding == VTL_PADDING_EXPLICIT) {
    const vtl_layout format = ParseDataFormat(importer.GetAttribute("data_format").s());
    const std::vector<int32_t> pads = importer.GetInt32ListAttribute("explicit_paddings", 0);
    CheckParameterEquals(static_cast<uint64_t>(pads.size()), 2 * GetLayoutInfo(format).num_dims,
                         "explicit_paddings", VTL_ERROR_BAD_PARAMETER);
    // Begin and end pairs per axis: the height's at 2 and 3, the width's at 4 and 5.
    d.pads_begin[0] = pads[2];
    d.pads_end[0] = pads[3];
    d.pads_begin[1] = pads[4];
    d.pads_end[1] = pads[5];
  }
  d.groups = 1;
}

}  // namespace VTL
