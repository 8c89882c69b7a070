// Gemm, MatMul, ConvTranspose, BatchNormalization, LRN and QuantizeLinear.
#include "import/common/narrow.h"
#include "import/onnx/convert_window.h"
#include "import/onnx/onnx_importer.h"

namespace VTL {
namespace {

// Products, transposed convolution, normalisations and quantisation are turned into operation
// descriptions. Both matrix products run through one helper, which reads optional attributes with
// fallbacks, and transposed convolution goes to the shared window template. Where a routine calls
// AddInitializerInputs, it does so before GetInputs, so that weights and other constants have
// nodes when the handles are taken.
float FloatOr(const onnx::NodeProto& node, const char* name, float fallback) {
  const onnx::AttributeProto* attribute = OnnxGraphImporter::FindAttribute(node, name);
  return attribute ? attribute->f() : fallback;
}

// An absent attribute counts as 0; a present one is narrowed from 64 bits before it becomes a
// flag.
vtl_bool FlagOrFalse(const onnx::NodeProto& node, const char* name) {
  const onnx::AttributeProto* attribute = OnnxGraphImporter::FindAttribute(node, name);
  return static_cast<vtl_bool>(attribute ? NarrowCast<int32_t>(attribute->i()) : 0);
}

// Gemm takes its addend and attributes; MatMul is a Gemm without either.
int32_t ConvertMatrixProduct(OnnxGraphImporter& importer, bool with_addend) {
  vtl_op_desc desc{};
  desc.op_type = VTL_OP_GEMM;
  desc.op_name = importer.GetOutputName(0).c_str();
  importer.AddInitializerInputs(false);
  // The count asked for must match the handles read below: index 2 is touched only when three
  // inputs were requested.
  const std::vector<GraphNode*> inputs = importer.GetInputs(with_addend ? 3 : 2);
  auto& gemm = desc.gemm;
  gemm.a = OpHandle(inputs[0]);
  gemm.b = OpHandle(inputs[1]);
  // Neutral factors, so that a MatMul is a plain product; its addend and transpose flags stay at
  // the zeros of the description.
  gemm.alpha = 1.0f;
  gemm.beta = 1.0f;
  if (with_addend) {
    const onnx::NodeProto& node = importer.GetNode();
    gemm.c = OpHandle(inputs[2]);
    gemm.alpha = FloatOr(node, "alpha", 1.0f);
    gemm.beta = FloatOr(node, "beta", 1.0f);
    gemm.trans_a = FlagOrFalse(node, "transA");
    gemm.trans_b = FlagOrFalse(node, "transB");
  }
  importer.AddOperation(desc);
  return 1;
}

}  // namespace

int32_t OnnxGraphImporter::ConvertGemm() {
  return ConvertMatrixProduct(*this, true);
}

int32_t OnnxGraphImporter::ConvertMatMul() {
  return ConvertMatrixProduct(*this, false);
}

int32_t OnnxGraphImporter::ConvertConvTranspose() {
  return ConvertOnnxConvolution<true>(*this, VTL_OP_CONV2D_TRANSPOSE);
}

// ONNX orders the inputs X, scale, B, mean, var.
int32_t OnnxGraphImporter::ConvertBatchNormalization() {
  vtl_op_desc desc{};
  desc.op_type = VTL_OP_BATCH_NORM;
  desc.op_name = GetOutputName(0).c_str();
  AddInitializerInputs(false);
  const std::vector<GraphNode*> inputs = GetInputs(5);
  auto& norm = desc.batch_norm;
  norm.input = OpHandle(inputs[0]);
  norm.scale = OpHandle(inputs[1]);
  norm.bias = OpHandle(inputs[2]);
  norm.mean = OpHandle(inputs[3]);
  norm.variance = OpHandle(inputs[4]);
  norm.epsilon = GetAttribute("epsilon").f();
  AddOperation(desc);
  return 1;
}

int32_t OnnxGraphImporter::ConvertLRN() {
  vtl_op_desc desc{};
  desc.op_type = VTL_OP_LRN;
  desc.op_name = GetOutputName(0).c_str();
  AddInitializerInputs(false);
  auto& lrn = desc.lrn;
  lrn.input = OpHandle(GetInputs(1)[0]);
  lrn.size = NarrowCast<uint32_t>(GetAttribute("size").i());
  lrn.alpha = GetAttribute("alpha").f();
  lrn.beta = GetAttribute("beta").f();
  lrn.bias = GetAttribute("bias").f();
  lrn.flag = VTL_TRUE;
  AddOperation(desc);
  return 1;
}

// Without a zero point the quantisation is around 0.
int32_t OnnxGraphImporter::ConvertQuantizeLinear() {
  const std::string& name = GetOutputName(0);
  AddInitializerInputs(false);
  // -1 takes the inputs whatever their number, because the zero point is optional; the count is
  // checked below.
  const std::vector<GraphNode*> inputs = GetInputs(-1);
  GraphNode* zero_point = nullptr;
  if (inputs.size() == 2)
    zero_point = AddConstOperation(name + "/zero_point", VTL_DTYPE_UINT8, VTL_LAYOUT_SCALAR, {},
                                   std::vector<uint8_t>{0});
  else if (inputs.size() == 3)
    zero_point = inputs[2];
  else
    throw Exception(VTL_ERROR_BAD_MODEL)
        << "Wrong number of inputs: " << inputs.size() << ", expected: 2 or 3";
  // By now zero_point is set on both accepted paths: a new uint8 scalar 0 named after the output
  // for two inputs, or the node's own third input for three.
  vtl_op_desc desc{};
  desc.op_type = VTL_OP_QUANTIZE_LINEAR;
  desc.op_name = name.c_str();
  desc.quantize_linear.input = OpHandle(inputs[0]);
  desc.quantize_linear.scale = OpHandle(inputs[1]);
  desc.quantize_linear.zero_point = OpHandle(zero_point);
  AddOperation(desc);
  return 1;
}

}  // namespace VTL
