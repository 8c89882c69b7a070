// Elementwise and activation converters of a GraphDef: the one- and two-input families.
#include "base/handles.h"
#include "import/tf/tf_importer.h"

namespace VTL {

int32_t TfGraphImporter::ConvertUnaryOp(vtl_op_type type) {
  std::vector<GraphNode*> inputs = GetInputs(1);
  vtl_op_desc desc = MakeDesc(type, Node().name());
  desc.unary.input = ToHandle(inputs[0]->op.get());
  AddOperation(desc);
  return 1;
}

int32_t TfGraphImporter::ConvertBinaryOp(vtl_op_type type) {
  std::vector<GraphNode*> inputs = GetInputs(2);
  vtl_op_desc desc = MakeDesc(type, Node().name());
  desc.binary.input1 = ToHandle(inputs[0]->op.get());
  desc.binary.input2 = ToHandle(inputs[1]->op.get());
  AddOperation(desc);
  return 1;
}

}  // namespace VTL
