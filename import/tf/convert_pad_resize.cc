// Pad and resize converters of a GraphDef.
#include <cstdint>
#include <string>
#include <vector>

#include "base/exception.h"
#include "graph/op_desc.h"
#include "import/tf/convert_common.h"
#include "import/tf/tf_importer.h"
#include "ops/layout.h"

namespace VTL {
namespace {

// "Pad", "MirrorPad" and "PadV2"; only the last takes a pad value, from its third input.
int32_t ConvertPadding(TfGraphImporter& importer, bool has_value) {
  const std::vector<GraphNode*> inputs = importer.GetInputs(has_value ? 3 : 2);
  // The paddings are copied into the description, so they must be constant at import time.
  const std::vector<uint32_t> paddings = GetConstUint32Data(*inputs[1]);
  const uint64_t num_dims = GetLayoutNumDims(inputs[0]->op->GetOutputLayout(0));
  // Two values per axis are required, 8 for a four-axis layout; this keeps the indexing in the
  // loop below within the list.
  CheckParameterEquals(static_cast<uint64_t>(paddings.size()), 2 * num_dims, "num_dims",
                       VTL_ERROR_BAD_PARAMETER);
  const tensorflow::AttrValue* mode = importer.FindAttribute("mode");
  if (mode && mode->s() == "SYMMETRIC")
    throw Exception(VTL_ERROR_BAD_PARAMETER) << "symmetric pad mode is not supported";
  const tensorflow::NodeDef& node = importer.Node();
  vtl_op_desc desc = MakeDesc(VTL_OP_PAD, node.name());
  auto& d = desc.pad;
  d.input = OpHandle(inputs[0]);
  // With symmetric mode refused above, a MirrorPad that gets here is a reflecting one.
  d.mode = node.op() == "MirrorPad" ? 3 : 1;
  // The third input was requested only when has_value is set, so inputs[2] must not be touched
  // otherwise.
  d.value = has_value ? GetConstFirstAsFloat(*inputs[2]) : 0.0f;
  d.num_dims = num_dims;
  // One (begin, end) pair per axis.
  for (uint64_t axis = 0; axis < num_dims; ++axis) {
    // For four axes, {0, 0, 1, 1, 2, 3, 0, 0} pads axis 1 by 1 on both sides and axis 2 by 2
    // before and 3 after.
    d.pads_begin[axis] = static_cast<int32_t>(paddings[2 * axis]);
    d.pads_end[axis] = static_cast<int32_t>(paddings[2 * axis + 1]);
  }
  importer.AddOperation(desc);
  return 1;
}

}  // namespace

int32_t TfGraphImporter::ConvertPad() {
  return ConvertPadding(*this, false);
}

int32_t TfGraphImporter::ConvertPadV2() {
  return ConvertPadding(*this, true);
}

int32_t TfGraphImporter::ConvertResizeOp(vtl_op_type type) {
  const std::vector<GraphNode*> inputs = GetInputs(2);
  if (GetAttribute("align_corners").b())
    throw Exception(VTL_ERROR_UNSUPPORTED_DATA) << "align_corners is unsupported";
  vtl_op_desc desc = MakeDesc(type, Node().name());
  desc.resize.input = OpHandle(inputs[0]);
  // Unlike the paddings, the sizes stay a graph input and need not be constant here.
  desc.resize.sizes = OpHandle(inputs[1]);
  AddOperation(desc);
  return 1;
}

}  // namespace VTL
