// Convolution and pooling converters of a GraphDef: the per-axis attributes become the height
// and width fields of the description.
#include <vector>

#include "import/tf/convert_common.h"
#include "import/tf/tf_importer.h"

namespace VTL {

int32_t TfGraphImporter::ConvertConvOp(vtl_op_type type) {
  const std::vector<GraphNode*> inputs = GetInputs(2);
  vtl_op_desc desc = MakeDesc(type, Node().name());
  desc.conv.input = OpHandle(inputs[0]);
  desc.conv.weights = OpHandle(inputs[1]);
  ReadConvGeometry(*this, desc.conv);
  AddOperation(desc);
  return 1;
}

int32_t TfGraphImporter::ConvertPoolOp(vtl_op_type type) {
  const std::vector<GraphNode*> inputs = GetInputs(1);
  const std::vector<int32_t> kernel = GetInt32ListAttribute("ksize", kPerAxisMinimum);
  const std::vector<int32_t> strides = GetInt32ListAttribute("strides", kPerAxisMinimum);
  vtl_op_desc desc = MakeDesc(type, Node().name());
  desc.pool.input = OpHandle(inputs[0]);
  // Pools never read explicit pads: an explicit padding keeps them zero.
  desc.pool.padding = ParsePadding(GetAttribute("padding").s());
  SetHeightWidth(desc.pool.kernel_size, kernel);
  SetHeightWidth(desc.pool.strides, strides);
  AddOperation(desc);
  return 1;
}

}  // namespace VTL
