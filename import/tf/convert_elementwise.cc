// Elementwise and activation converters of a GraphDef: the one- and two-input families.
#include "import/tf/convert_common.h"
#include "import/tf/tf_importer.h"

namespace VTL {

int32_t TfGraphImporter::ConvertUnaryOp(vtl_op_type type) {
  const std::vector<GraphNode*> inputs = GetInputs(1);
  vtl_op_desc desc = MakeDesc(type, Node().name());
  desc.unary.input = OpHandle(inputs[0]);
  AddOperation(desc);
  return 1;
}

int32_t TfGraphImporter::ConvertBinaryOp(vtl_op_type type) {
  const std::vector<GraphNode*> inputs = GetInputs(2);
  vtl_op_desc desc = MakeDesc(type, Node().name());
  desc.binary.input1 = OpHandle(inputs[0]);
  desc.binary.input2 = OpHandle(inputs[1]);
  AddOperation(desc);
  return 1;
}

}  // namespace VTL
