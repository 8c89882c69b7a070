// Layer and activation converters of a GraphDef: operations with fields of their own, and
// Relu6 as a Relu bounded by a Min.
#include <string>
#include <vector>

#include "import/common/values.h"
#include "import/tf/convert_common.h"
#include "import/tf/tf_importer.h"

namespace VTL {
namespace {

// Output shape lists hold the height and width first.
constexpr size_t kOutputShapeMinimum = 2;

// Elu, LeakyRelu and ThresholdedRelu: one input and a required "alpha"; the three types share
// one variant of the description.
int32_t ConvertAlphaActivation(TfGraphImporter& importer, vtl_op_type type) {
  const std::vector<GraphNode*> inputs = importer.GetInputs(1);
  vtl_op_desc desc = MakeDesc(type, importer.Node().name());
  // The elu fields serve whichever type was passed; only the type given to MakeDesc tells the
  // three operations apart.
  desc.elu.input = OpHandle(inputs[0]);
  desc.elu.alpha = importer.GetAttribute("alpha").f();
  importer.AddOperation(desc);
  return 1;
}

}  // namespace

int32_t TfGraphImporter::ConvertConv2DBackpropInput() {
  // Inputs: the output sizes (not used), the filter and the incoming gradient.
  const std::vector<GraphNode*> inputs = GetInputs(3);
  vtl_op_desc desc = MakeDesc(VTL_OP_CONV2D_TRANSPOSE, Node().name());
  auto& d = desc.conv_transpose;
  // The gradient of a convolution with respect to its input is a transposed convolution, so the
  // incoming gradient is the data here and comes from the last input, not the first.
  d.input = OpHandle(inputs[2]);
  d.weights = OpHandle(inputs[1]);
  ReadConvGeometry(*this, d);
  const std::vector<int32_t> output_shape =
      FindInt32ListAttribute("output_shape", kOutputShapeMinimum);
  // The list is optional: when it is empty, the description keeps the values MakeDesc gave it.
  // Height and width sit at 0 and 1 here, while ReadConvGeometry takes them from 1 and 2 of the
  // strides, as in {1, 2, 2, 1}.
  if (!output_shape.empty()) {
    d.output_shape[0] = output_shape[0];
    d.output_shape[1] = output_shape[1];
  }
  AddOperation(desc);
  return 1;
}

int32_t TfGraphImporter::ConvertFusedBatchNorm() {
  // Inputs: x, scale, offset, mean, variance.
  const std::vector<GraphNode*> inputs = GetInputs(5);
  vtl_op_desc desc = MakeDesc(VTL_OP_BATCH_NORM, Node().name());
  auto& d = desc.batch_norm;
  d.input = OpHandle(inputs[0]);
  d.scale = OpHandle(inputs[1]);
  // TensorFlow's offset is the bias: it is added after the normalized input has been multiplied by
  // the scale.
  d.bias = OpHandle(inputs[2]);
  d.mean = OpHandle(inputs[3]);
  d.variance = OpHandle(inputs[4]);
  d.epsilon = GetAttribute("epsilon").f();
  AddOperation(desc);
  return 1;
}

int32_t TfGraphImporter::ConvertBiasAdd() {
  const std::vector<GraphNode*> inputs = GetInputs(2);
  vtl_op_desc desc = MakeDesc(VTL_OP_BIAS_ADD, Node().name());
  desc.bias_add.input = OpHandle(inputs[0]);
  desc.bias_add.bias = OpHandle(inputs[1]);
  AddOperation(desc);
  return 1;
}

// Moves channels into space: a block size of 2 turns 4x4x12 (height, width, channels) into 8x8x3.
int32_t TfGraphImporter::ConvertDepthToSpace() {
  const std::vector<GraphNode*> inputs = GetInputs(1);
  vtl_op_desc desc = MakeDesc(VTL_OP_DEPTH_TO_SPACE, Node().name());
  desc.depth_to_space.input = OpHandle(inputs[0]);
  desc.depth_to_space.block_size = static_cast<uint32_t>(GetInt32Attribute("block_size"));
  desc.depth_to_space.mode = 0;
  AddOperation(desc);
  return 1;
}

// The inverse of ConvertDepthToSpace: a block size of 2 turns 8x8x3 into 4x4x12. This description
// gets no mode.
int32_t TfGraphImporter::ConvertSpaceToDepth() {
  const std::vector<GraphNode*> inputs = GetInputs(1);
  vtl_op_desc desc = MakeDesc(VTL_OP_SPACE_TO_DEPTH, Node().name());
  desc.space_to_depth.input = OpHandle(inputs[0]);
  desc.space_to_depth.block_size = static_cast<uint32_t>(GetInt32Attribute("block_size"));
  AddOperation(desc);
  return 1;
}

int32_t TfGraphImporter::ConvertElu() {
  return ConvertAlphaActivation(*this, VTL_OP_ELU);
}

int32_t TfGraphImporter::ConvertLeakyRelu() {
  return ConvertAlphaActivation(*this, VTL_OP_LEAKY_RELU);
}

int32_t TfGraphImporter::ConvertThresholdedRelu() {
  return ConvertAlphaActivation(*this, VTL_OP_THRESHOLDED_RELU);
}

int32_t TfGraphImporter::ConvertSelu() {
  const std::vector<GraphNode*> inputs = GetInputs(1);
  vtl_op_desc desc = MakeDesc(VTL_OP_SELU, Node().name());
  desc.selu.input = OpHandle(inputs[0]);
  // Both factors are read from the node's attributes; no built-in constants stand in for them.
  desc.selu.alpha = GetAttribute("alpha").f();
  desc.selu.gamma = GetAttribute("gamma").f();
  AddOperation(desc);
  return 1;
}

// Builds min(relu(x), 6) from three operations: an input of 8 stays 8 after the Relu and becomes
// 6, while -2 becomes 0 and stays 0.
int32_t TfGraphImporter::ConvertRelu6() {
  const std::vector<GraphNode*> inputs = GetInputs(1);
  const std::string& name = Node().name();
  vtl_op_desc relu_desc = MakeDesc(VTL_OP_RELU, name);
  relu_desc.unary.input = OpHandle(inputs[0]);
  GraphNode* relu = AddOperation(relu_desc);
  // The Relu has to be added first, because its output type decides the type of the constant; both
  // inputs of the Min then agree.
  const vtl_dtype dtype = relu->op->GetOutputDataType(0);
  GraphNode* bound = AddConstOperation(name + "/Relu6_const", dtype, VTL_LAYOUT_SCALAR, {1},
                                       ConvertValues(std::vector<float>{6.0f}, dtype));
  // A node named "act" yields "act" for the Relu, "act/Relu6_const" and "act/Min", so the added
  // operations get names distinct from the node's.
  const std::string min_name = name + "/Min";
  vtl_op_desc min_desc = MakeDesc(VTL_OP_MIN, min_name);
  min_desc.binary.input1 = OpHandle(relu);
  min_desc.binary.input2 = OpHandle(bound);
  // Later references to the node see the bounded result.
  ForwardNode(relu, AddOperation(min_desc));
  // Still 1, though three operations were added: the result does not count them.
  return 1;
}

}  // namespace VTL
