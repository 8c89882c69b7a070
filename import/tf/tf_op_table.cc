// The TensorFlow operations the importer knows, by exact name.
#include <map>
#include <string>

#include "import/tf/tf_importer.h"

namespace VTL {
namespace {

// Links TensorFlow operation names to the importer's member functions. The importer stores
// converters as plain function pointers, so Run and RunFamily wrap a member function chosen at
// compile time in a free function that takes the importer. Run serves converters without
// arguments, RunFamily those that also need an operation type. TfOpConverters collects the
// resulting pointers in one map, which ConvertNode searches for each node.
template <int32_t (TfGraphImporter::*kConvert)()>
int32_t Run(TfGraphImporter& importer) {
  return (importer.*kConvert)();
}

// The operation type is a template argument, so each pairing of routine and type becomes a
// function of its own and the pointer needs no stored state.
template <int32_t (TfGraphImporter::*kConvert)(vtl_op_type), vtl_op_type kType>
int32_t RunFamily(TfGraphImporter& importer) {
  return (importer.*kConvert)(kType);
}

// Shorthand for table entries: Unary<VTL_OP_COS> is the address of a function that calls
// ConvertUnaryOp(VTL_OP_COS).
template <vtl_op_type kType>
constexpr TfConverter Unary = RunFamily<&TfGraphImporter::ConvertUnaryOp, kType>;
template <vtl_op_type kType>
constexpr TfConverter Binary = RunFamily<&TfGraphImporter::ConvertBinaryOp, kType>;
// The families from here on follow the same pattern: a new operation of a family needs only a
// table line, as long as the family's routine handles its type.
template <vtl_op_type kType>
constexpr TfConverter Reduce = RunFamily<&TfGraphImporter::ConvertReduceOp, kType>;
template <vtl_op_type kType>
constexpr TfConverter Conv = RunFamily<&TfGraphImporter::ConvertConvOp, kType>;
template <vtl_op_type kType>
constexpr TfConverter Pool = RunFamily<&TfGraphImporter::ConvertPoolOp, kType>;
template <vtl_op_type kType>
constexpr TfConverter Resize = RunFamily<&TfGraphImporter::ConvertResizeOp, kType>;

}  // namespace

// Returns a reference to the one shared map, so repeated lookups copy nothing.
const std::map<std::string, TfConverter>& TfOpConverters() {
  using I = TfGraphImporter;
  // Built on the first call; C++ guarantees that concurrent first calls build it only once. Keys
  // match by exact spelling and case, and a name that misses falls through to FindGraphOpType in
  // ConvertNode. Several names may share a target, as "Add" and "AddV2" do, but each key should
  // appear once: a std::map keeps a single entry for equal keys and reports nothing. "Pad" and
  // "MirrorPad" both run ConvertPad without an argument, so the table itself passes on no
  // difference between them.
  static const std::map<std::string, TfConverter> converters = {
      {"Assign", Run<&I::ConvertAssign>},
      {"Acos", Unary<VTL_OP_ACOS>},
      {"Add", Binary<VTL_OP_ADD>},
      {"AddV2", Binary<VTL_OP_ADD>},
      {"Logical_and", Binary<VTL_OP_AND>},
      {"ArgMax", Reduce<VTL_OP_REDUCE_ARGMAX>},
      {"ArgMin", Reduce<VTL_OP_REDUCE_ARGMIN>},
      {"Asin", Unary<VTL_OP_ASIN>},
      {"Atan", Unary<VTL_OP_ATAN>},
      {"AvgPool", Pool<VTL_OP_AVG_POOL>},
      {"BiasAdd", Run<&I::ConvertBiasAdd>},
      {"Ceil", Unary<VTL_OP_CEIL>},
      {"ConcatV2", Run<&I::ConvertConcatV2>},
      {"Const", Run<&I::ConvertConst>},
      {"Conv2D", Conv<VTL_OP_CONV2D>},
      {"Conv2DBackpropInput", Run<&I::ConvertConv2DBackpropInput>},
      {"Cos", Unary<VTL_OP_COS>},
      {"DepthToSpace", Run<&I::ConvertDepthToSpace>},
      {"DepthwiseConv2dNative", Conv<VTL_OP_CONV2D_DEPTHWISE>},
      {"Equal", Binary<VTL_OP_EQUALS>},
      {"Elu", Run<&I::ConvertElu>},
      {"EuclideanNorm", Reduce<VTL_OP_REDUCE_L2>},
      {"Exp", Unary<VTL_OP_EXP>},
      {"ExpandDims", Run<&I::ConvertExpandDims>},
      {"Greater", Binary<VTL_OP_GREATER>},
      {"Fill", Run<&I::ConvertFill>},
      {"Floor", Unary<VTL_OP_FLOOR>},
      {"FusedBatchNorm", Run<&I::ConvertFusedBatchNorm>},
      {"Identity", Run<&I::ConvertIdentity>},
      {"LeakyRelu", Run<&I::ConvertLeakyRelu>},
      {"Less", Binary<VTL_OP_LESS>},
      {"Log", Unary<VTL_OP_LOG>},
      {"LogSoftmax", Unary<VTL_OP_LOG_SOFTMAX>},
      {"Maximum", Binary<VTL_OP_MAX>},
      {"MaxPool", Pool<VTL_OP_MAX_POOL>},
      {"Max", Reduce<VTL_OP_REDUCE_MAX>},
      {"Mean", Reduce<VTL_OP_REDUCE_AVG>},
      {"Minimum", Binary<VTL_OP_MIN>},
      {"Min", Reduce<VTL_OP_REDUCE_MIN>},
      {"MirrorPad", Run<&I::ConvertPad>},
      {"Mul", Binary<VTL_OP_MUL>},
      {"Logical_not", Unary<VTL_OP_NOT>},
      {"Logical_or", Binary<VTL_OP_OR>},
      {"Neg", Unary<VTL_OP_NEG>},
      {"Pack", Run<&I::ConvertPack>},
      {"ParametrizedRelu", Binary<VTL_OP_PARAMETRIC_RELU>},
      {"Pow", Binary<VTL_OP_POW>},
      {"Pad", Run<&I::ConvertPad>},
      {"PadV2", Run<&I::ConvertPadV2>},
      {"Placeholder", Run<&I::ConvertPlaceholder>},
      {"Prod", Reduce<VTL_OP_REDUCE_MUL>},
      {"RealDiv", Binary<VTL_OP_DIV>},
      {"Reciprocal", Unary<VTL_OP_RECIP>},
      {"Relu", Unary<VTL_OP_RELU>},
      {"Relu6", Run<&I::ConvertRelu6>},
      {"Reshape", Run<&I::ConvertReshape>},
      {"ResizeNearestNeighbor", Resize<VTL_OP_RESIZE_NEAREST>},
      {"ResizeBicubic", Resize<VTL_OP_RESIZE_BICUBIC>},
      {"Rsqrt", Unary<VTL_OP_RSQRT>},
      {"Selu", Run<&I::ConvertSelu>},
      {"Shape", Unary<VTL_OP_SHAPE>},
      {"Sigmoid", Unary<VTL_OP_SIGMOID>},
      {"Sin", Unary<VTL_OP_SIN>},
      {"Softmax", Unary<VTL_OP_SOFTMAX>},
      {"Softplus", Unary<VTL_OP_SOFTPLUS>},
      {"Softsign", Unary<VTL_OP_SOFTSIGN>},
      {"SpaceToDepth", Run<&I::ConvertSpaceToDepth>},
      {"Sqrt", Unary<VTL_OP_SQRT>},
      {"Squeeze", Run<&I::ConvertSqueeze>},
      {"StridedSlice", Run<&I::ConvertStridedSlice>},
      {"Sub", Binary<VTL_OP_SUB>},
      {"Sum", Reduce<VTL_OP_REDUCE_ADD>},
      {"Tan", Unary<VTL_OP_TAN>},
      {"Tanh", Unary<VTL_OP_TANH>},
      {"Transpose", Run<&I::ConvertTranspose>},
      {"ThresholdedRelu", Run<&I::ConvertThresholdedRelu>},
      {"TopKV2", Run<&I::ConvertTopKV2>},
      {"Logical_xor", Binary<VTL_OP_XOR>},
      {"VariableV2", Run<&I::ConvertVariableV2>},
  };
  return converters;
}

}  // namespace VTL
