// The converter of every ONNX operator the importer understands.
#include "import/onnx/onnx_importer.h"

namespace VTL {
namespace {

// Maps ONNX operator names to the importer methods that convert them. Each table entry is a plain
// function pointer, so the method, and for operator families the type code too, is fixed as a
// template argument instead of being stored beside the pointer. A caller looks up a node's
// operator type and calls the pointer with the importer; the wrapper runs the member function and
// passes back the number of nodes it consumed.
template <int32_t (OnnxGraphImporter::*kConvert)()>
int32_t Call(OnnxGraphImporter& importer) {
  return (importer.*kConvert)();
}

// Every pair of method and type code yields a function of its own. "Relu" gets one that calls
// ConvertUnaryOp(VTL_OP_RELU), and "Exp" gets another that calls the same method with VTL_OP_EXP.
template <int32_t (OnnxGraphImporter::*kConvert)(vtl_op_type), vtl_op_type kType>
int32_t CallWithType(OnnxGraphImporter& importer) {
  return (importer.*kConvert)(kType);
}

// These variable templates name the wrapper for one family, so another operator of a known family
// needs only a table entry. Members need not be plain elementwise functions: Flatten, Softmax and
// Shape take this route too, and Dropout shares the identity code with Identity.
template <vtl_op_type kType>
constexpr OnnxConverter Unary = CallWithType<&OnnxGraphImporter::ConvertUnaryOp, kType>;
// PRelu is listed here as well, its slope being the second input.
template <vtl_op_type kType>
constexpr OnnxConverter Binary = CallWithType<&OnnxGraphImporter::ConvertBinaryOp, kType>;
template <vtl_op_type kType>
constexpr OnnxConverter Alpha = CallWithType<&OnnxGraphImporter::ConvertAlphaActivation, kType>;
// Covers AveragePool and MaxPool; GlobalAveragePool has a converter of its own.
template <vtl_op_type kType>
constexpr OnnxConverter Pool = CallWithType<&OnnxGraphImporter::ConvertPoolOp, kType>;
// ArgMax and ArgMin use the reduction converter together with the Reduce operators.
template <vtl_op_type kType>
constexpr OnnxConverter Reduce = CallWithType<&OnnxGraphImporter::ConvertReduceOp, kType>;

}  // namespace

// The returned reference stays valid for the rest of the program, so callers can keep it, and
// pointers to its entries, without copying the table.
const std::unordered_map<std::string, OnnxConverter>& OnnxOpConverters() {
  using I = OnnxGraphImporter;
  // Built on the first call, and the language makes that initialization happen once even when
  // several threads call at the same time. A name listed twice would still compile and leave just
  // one of its entries, so names must be kept unique by hand.
  static const std::unordered_map<std::string, OnnxConverter> converters = {
      {"Acos", Unary<VTL_OP_ACOS>},
      {"Add", Binary<VTL_OP_ADD>},
      {"And", Binary<VTL_OP_AND>},
      {"ArgMax", Reduce<VTL_OP_REDUCE_ARGMAX>},
      {"ArgMin", Reduce<VTL_OP_REDUCE_ARGMIN>},
      {"Asin", Unary<VTL_OP_ASIN>},
      {"Atan", Unary<VTL_OP_ATAN>},
      {"Avg", Binary<VTL_OP_AVG>},
      {"AveragePool", Pool<VTL_OP_AVG_POOL>},
      {"BatchNormalization", Call<&I::ConvertBatchNormalization>},
      {"Cast", Call<&I::ConvertCast>},
      {"Ceil", Unary<VTL_OP_CEIL>},
      {"Celu", Alpha<VTL_OP_CELU>},
      {"Clip", Call<&I::ConvertClip>},
      {"Concat", Call<&I::ConvertConcat>},
      {"Constant", Call<&I::ConvertConstant>},
      {"Conv", Call<&I::ConvertConv>},
      {"ConvTranspose", Call<&I::ConvertConvTranspose>},
      {"Cos", Unary<VTL_OP_COS>},
      {"DepthToSpace", Call<&I::ConvertDepthToSpace>},
      {"Div", Binary<VTL_OP_DIV>},
      {"Dropout", Unary<VTL_OP_IDENTITY>},
      {"Elu", Alpha<VTL_OP_ELU>},
      {"Equal", Binary<VTL_OP_EQUALS>},
      {"Exp", Unary<VTL_OP_EXP>},
      {"Flatten", Unary<VTL_OP_FLATTEN>},
      {"Floor", Unary<VTL_OP_FLOOR>},
      {"Gemm", Call<&I::ConvertGemm>},
      {"GlobalAveragePool", Call<&I::ConvertGlobalAveragePool>},
      {"Greater", Binary<VTL_OP_GREATER>},
      {"Identity", Unary<VTL_OP_IDENTITY>},
      {"LeakyRelu", Alpha<VTL_OP_LEAKY_RELU>},
      {"Less", Binary<VTL_OP_LESS>},
      {"Log", Unary<VTL_OP_LOG>},
      {"LogSoftmax", Unary<VTL_OP_LOG_SOFTMAX>},
      {"LRN", Call<&I::ConvertLRN>},
      {"MatMul", Call<&I::ConvertMatMul>},
      {"Max", Binary<VTL_OP_MAX>},
      {"MaxPool", Pool<VTL_OP_MAX_POOL>},
      {"Min", Binary<VTL_OP_MIN>},
      {"Mul", Binary<VTL_OP_MUL>},
      {"Neg", Unary<VTL_OP_NEG>},
      {"Not", Unary<VTL_OP_NOT>},
      {"Or", Binary<VTL_OP_OR>},
      {"Pad", Call<&I::ConvertPad>},
      {"Pow", Binary<VTL_OP_POW>},
      {"PRelu", Binary<VTL_OP_PARAMETRIC_RELU>},
      {"QuantizeLinear", Call<&I::ConvertQuantizeLinear>},
      {"Reciprocal", Unary<VTL_OP_RECIP>},
      {"ReduceL1", Reduce<VTL_OP_REDUCE_L1>},
      {"ReduceL2", Reduce<VTL_OP_REDUCE_L2>},
      {"ReduceLogSum", Reduce<VTL_OP_REDUCE_LOGN_ADD>},
      {"ReduceLogSumExp", Reduce<VTL_OP_REDUCE_LOGN_ADD_EXP>},
      {"ReduceMax", Reduce<VTL_OP_REDUCE_MAX>},
      {"ReduceMean", Reduce<VTL_OP_REDUCE_AVG>},
      {"ReduceMin", Reduce<VTL_OP_REDUCE_MIN>},
      {"ReduceProd", Reduce<VTL_OP_REDUCE_MUL>},
      {"ReduceSum", Reduce<VTL_OP_REDUCE_ADD>},
      {"ReduceSumSquare", Reduce<VTL_OP_REDUCE_ADD_SQUARE>},
      {"Relu", Unary<VTL_OP_RELU>},
      {"Reshape", Call<&I::ConvertReshape>},
      {"Resize", Call<&I::ConvertResize>},
      {"Selu", Call<&I::ConvertSelu>},
      {"Shape", Unary<VTL_OP_SHAPE>},
      {"Sigmoid", Unary<VTL_OP_SIGMOID>},
      {"Sin", Unary<VTL_OP_SIN>},
      {"Slice", Call<&I::ConvertSlice>},
      {"Softmax", Unary<VTL_OP_SOFTMAX>},
      {"Softplus", Unary<VTL_OP_SOFTPLUS>},
      {"Softsign", Unary<VTL_OP_SOFTSIGN>},
      {"SpaceToDepth", Call<&I::ConvertSpaceToDepth>},
      {"Sqrt", Unary<VTL_OP_SQRT>},
      {"Squeeze", Call<&I::ConvertSqueeze>},
      {"Sub", Binary<VTL_OP_SUB>},
      {"Tan", Unary<VTL_OP_TAN>},
      {"Tanh", Unary<VTL_OP_TANH>},
      {"ThresholdedRelu", Alpha<VTL_OP_THRESHOLDED_RELU>},
      {"TopK", Call<&I::ConvertTopK>},
      {"Transpose", Call<&I::ConvertTranspose>},
      {"Unsqueeze", Call<&I::ConvertUnsqueeze>},
      {"Upsample", Call<&I::ConvertUpsample>},
      {"Xor", Binary<VTL_OP_XOR>},
  };
  return converters;
}

}  // namespace VTL
