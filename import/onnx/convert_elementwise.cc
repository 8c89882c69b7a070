// Elementwise and activation converters.
#include "base/exception.h"
#include "import/onnx/onnx_importer.h"

namespace VTL {

// One-input, two-input and alpha-carrying operations are each translated by one routine that takes
// the operation type from its caller. The steps run the same way throughout: resolve the input
// nodes, store their handles in the variant of the description that fits, add the operation and
// return 1.
int32_t OnnxGraphImporter::ConvertUnaryOp(vtl_op_type type) {
  const std::string& name = GetOutputName(0);
  // Comes before GetInputs, so that an operand stored as an initializer has a node to be found.
  AddInitializerInputs(false);
  const std::vector<GraphNode*> inputs = GetInputs(1);
  vtl_op_desc desc{};
  desc.op_type = type;
  desc.op_name = name.c_str();
  desc.unary.input = OpHandle(inputs[0]);
  AddOperation(desc);
  return 1;
}

int32_t OnnxGraphImporter::ConvertBinaryOp(vtl_op_type type) {
  const std::string& name = GetOutputName(0);
  AddInitializerInputs(false);
  const std::vector<GraphNode*> inputs = GetInputs(2);
  vtl_op_desc desc{};
  desc.op_type = type;
  desc.op_name = name.c_str();
  desc.binary.input1 = OpHandle(inputs[0]);
  desc.binary.input2 = OpHandle(inputs[1]);
  AddOperation(desc);
  return 1;
}

// Celu, Elu, LeakyRelu and ThresholdedRelu share one description variant.
int32_t OnnxGraphImporter::ConvertAlphaActivation(vtl_op_type type) {
  vtl_op_desc desc{};
  desc.op_type = type;
  desc.op_name = GetOutputName(0).c_str();
  desc.celu.input = OpHandle(GetInputs(1)[0]);
  desc.celu.alpha = GetAttribute("alpha").f();
  AddOperation(desc);
  return 1;
}

}  // namespace VTL
