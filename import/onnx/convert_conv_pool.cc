// Conv with its optional bias, AveragePool, MaxPool and GlobalAveragePool.
#include "import/common/narrow.h"
#include "import/onnx/convert_window.h"
#include "import/onnx/onnx_importer.h"

namespace VTL {

// Each converter builds an operation description from the node being imported, adds it to the
// graph and returns 1, the step by which the driver moves on. Convolution is left to the shared
// window template, while the two pooling routines fill their descriptions here.
int32_t OnnxGraphImporter::ConvertConv() {
  return ConvertOnnxConvolution<false>(*this, VTL_OP_CONV2D);
}

int32_t OnnxGraphImporter::ConvertPoolOp(vtl_op_type type) {
  vtl_op_desc desc{};
  desc.op_type = type;
  desc.op_name = GetOutputName(0).c_str();
  GraphNode* input = GetInputs(1)[0];
  auto& pool = desc.pool;
  pool.input = OpHandle(input);
  ReadAttributePair(GetAttribute("strides"), pool.strides);
  ReadAttributePair(GetAttribute("kernel_shape"), pool.kernel_size);
  const onnx::NodeProto& node = GetNode();
  // Without ceil_mode or dilations the description keeps the zeros it was initialised with.
  if (const onnx::AttributeProto* ceil_mode = FindAttribute(node, "ceil_mode"))
    pool.ceil_mode = NarrowCast<uint32_t>(ceil_mode->i());
  ReadOnnxPadding(*this, input, pool);
  ReadOptionalPair(node, "dilations", pool.dilations);
  AddOperation(desc);
  return 1;
}

int32_t OnnxGraphImporter::ConvertGlobalAveragePool() {
  vtl_op_desc desc{};
  desc.op_type = VTL_OP_GLOBAL_AVG_POOL;
  desc.op_name = GetOutputName(0).c_str();
  desc.unary.input = OpHandle(GetInputs(1)[0]);
  AddOperation(desc);
  return 1;
}

}  // namespace VTL
