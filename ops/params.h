// Parameter records: one per operation type, all under BasicParams.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ops/small_vector.h"
#include "vtl/vtl.h"

namespace nalo::vtlQmodel {
class vtlQmodel;
}

namespace VTL {

class AbstractTensor;

// Float attributes start at the largest finite float, counts and ports at all ones.
inline constexpr float kUnsetFloat = std::numeric_limits<float>::max();
inline constexpr uint32_t kUnsetCount = 0xFFFFFFFFu;
inline constexpr int32_t kUnsetAxis = 2147483647;

struct BasicParams {
  BasicParams() = default;
  BasicParams(const BasicParams&) = default;
  BasicParams(BasicParams&&) = default;
  BasicParams& operator=(const BasicParams&) = default;
  BasicParams& operator=(BasicParams&&) = default;
  virtual ~BasicParams() = default;

  std::string name;
  // One code per output port; most operations have one output, none more than two.
  SmallVector<uint32_t, 2> output_dtypes;
  SmallVector<uint32_t, 2> output_layouts;
  bool is_qmodel = false;
  const void* jmodel_data = nullptr;
  uint64_t jmodel_size = 0;
};

// Intermediate records.
struct UnaryOpParams : BasicParams {
  const AbstractTensor* input = nullptr;
};

struct BinaryOpParams : BasicParams {
  const AbstractTensor* input1 = nullptr;
  const AbstractTensor* input2 = nullptr;
};

struct ReduceOpParams : UnaryOpParams {
  std::vector<int32_t> axes;
  uint32_t layout = 0;
  bool keep_dims = false;
};

struct PoolParams : UnaryOpParams {
  uint32_t padding = 0;
  std::vector<int32_t> pads_begin;
  std::vector<int32_t> pads_end;
  std::vector<int32_t> kernel_size;
  std::vector<int32_t> strides;
  std::vector<int32_t> dilations;
  uint32_t ceil_mode = kUnsetCount;
};

// Also the record of Conv2d itself.
struct ConvParams : BasicParams {
  const AbstractTensor* input = nullptr;
  const AbstractTensor* weights = nullptr;
  uint32_t padding = 0;
  std::vector<int32_t> pads_begin;
  std::vector<int32_t> pads_end;
  std::vector<int32_t> strides;
  std::vector<int32_t> dilations;
  uint32_t groups = kUnsetCount;
};

struct ResizeParams : BasicParams {
  const AbstractTensor* input = nullptr;
  const AbstractTensor* sizes = nullptr;
  const AbstractTensor* scales = nullptr;
};

// Records with fields of their own.
template <vtl_op_type Code>
struct AlphaFamilyParams : UnaryOpParams {
  float alpha = kUnsetFloat;
};
using CeluParams = AlphaFamilyParams<VTL_OP_CELU>;
using EluParams = AlphaFamilyParams<VTL_OP_ELU>;
using LeakyReluParams = AlphaFamilyParams<VTL_OP_LEAKY_RELU>;
using ThresholdedReluParams = AlphaFamilyParams<VTL_OP_THRESHOLDED_RELU>;

struct SeluParams : UnaryOpParams {
  float alpha = kUnsetFloat;
  float gamma = kUnsetFloat;
};

struct ClipParams : UnaryOpParams {
  float min = kUnsetFloat;
  float max = kUnsetFloat;
};

struct DepthToSpaceParams : UnaryOpParams {
  uint32_t block_size = kUnsetCount;
  uint32_t mode = 0;
};

struct SpaceToDepthParams : UnaryOpParams {
  uint32_t block_size = kUnsetCount;
};

struct LRNParams : UnaryOpParams {
  uint32_t size = 0;
  float alpha = kUnsetFloat;
  float beta = kUnsetFloat;
  float bias = kUnsetFloat;
  bool flag = true;
};

struct PadParams : UnaryOpParams {
  uint32_t mode = 0;
  float value = 0.0f;
  std::vector<int32_t> pads_begin;
  std::vector<int32_t> pads_end;
};

// `input` is the tensor of the selected port.
struct PortParams : UnaryOpParams {
  uint32_t port = kUnsetCount;
};

struct ShapeParams : UnaryOpParams {
  uint32_t layout = 0;
};

struct SqueezeParams : UnaryOpParams {
  uint32_t layout = 0;
  std::vector<int32_t> axes;
};

struct UnsqueezeParams : UnaryOpParams {
  std::vector<int32_t> axes;
};

struct TopKParams : UnaryOpParams {
  uint32_t k = kUnsetCount;
  int32_t axis = kUnsetAxis;
  uint32_t layout = 0;
};

struct Conv2DTransposeParams : ConvParams {
  std::vector<int32_t> output_shape;
  std::vector<int32_t> output_padding;
};

struct AssignParams : BasicParams {
  const AbstractTensor* variable = nullptr;
  const AbstractTensor* value = nullptr;
};

struct BiasAddParams : BasicParams {
  const AbstractTensor* input = nullptr;
  const AbstractTensor* bias = nullptr;
};

struct BatchNormParams : BasicParams {
  const AbstractTensor* input = nullptr;
  const AbstractTensor* mean = nullptr;
  const AbstractTensor* variance = nullptr;
  const AbstractTensor* scale = nullptr;
  const AbstractTensor* bias = nullptr;
  float epsilon = kUnsetFloat;
};

struct QuantizeLinearParams : BasicParams {
  const AbstractTensor* input = nullptr;
  const AbstractTensor* scale = nullptr;
  const AbstractTensor* zero_point = nullptr;
};

struct FillParams : BasicParams {
  const AbstractTensor* shape = nullptr;
  const AbstractTensor* value = nullptr;
};

struct ReshapeParams : BasicParams {
  const AbstractTensor* input = nullptr;
  const AbstractTensor* shape = nullptr;
};

struct SliceParams : BasicParams {
  const AbstractTensor* input = nullptr;
  const AbstractTensor* axes = nullptr;  // optional
  const AbstractTensor* starts = nullptr;
  const AbstractTensor* ends = nullptr;
  const AbstractTensor* steps = nullptr;
};

struct GemmParams : BasicParams {
  const AbstractTensor* a = nullptr;
  const AbstractTensor* b = nullptr;
  const AbstractTensor* c = nullptr;  // optional
  float alpha = kUnsetFloat;
  float beta = kUnsetFloat;
  bool trans_a = false;
  bool trans_b = false;
};

struct ConcatParams : BasicParams {
  std::vector<const AbstractTensor*> inputs;
  const AbstractTensor* axis = nullptr;
};

struct StackParams : BasicParams {
  std::vector<const AbstractTensor*> inputs;
  int32_t axis = kUnsetAxis;
};

struct ConstParams : BasicParams {
  std::vector<uint32_t> shape;
  std::vector<uint8_t> data;
};

struct PlaceholderParams : BasicParams {
  std::vector<uint32_t> shape;
};

struct VariableParams : BasicParams {
  std::vector<uint32_t> shape;
  const AbstractTensor* value = nullptr;
};

// Records without fields of their own: one member per type over its family's base.
template <class Base, vtl_op_type Code>
struct FamilyParams : Base {};

using AbsParams = FamilyParams<UnaryOpParams, VTL_OP_ABS>;
using AcosParams = FamilyParams<UnaryOpParams, VTL_OP_ACOS>;
using AsinParams = FamilyParams<UnaryOpParams, VTL_OP_ASIN>;
using AtanParams = FamilyParams<UnaryOpParams, VTL_OP_ATAN>;
using CastParams = FamilyParams<UnaryOpParams, VTL_OP_CAST>;
using CeilParams = FamilyParams<UnaryOpParams, VTL_OP_CEIL>;
using CosParams = FamilyParams<UnaryOpParams, VTL_OP_COS>;
using ExpParams = FamilyParams<UnaryOpParams, VTL_OP_EXP>;
using FlattenParams = FamilyParams<UnaryOpParams, VTL_OP_FLATTEN>;
using FloorParams = FamilyParams<UnaryOpParams, VTL_OP_FLOOR>;
using IdentityParams = FamilyParams<UnaryOpParams, VTL_OP_IDENTITY>;
using LogParams = FamilyParams<UnaryOpParams, VTL_OP_LOG>;
using LogSoftmaxParams = FamilyParams<UnaryOpParams, VTL_OP_LOG_SOFTMAX>;
using NegParams = FamilyParams<UnaryOpParams, VTL_OP_NEG>;
using NotParams = FamilyParams<UnaryOpParams, VTL_OP_NOT>;
using RecipParams = FamilyParams<UnaryOpParams, VTL_OP_RECIP>;
using ReluParams = FamilyParams<UnaryOpParams, VTL_OP_RELU>;
using Relu6Params = FamilyParams<UnaryOpParams, VTL_OP_RELU6>;
using RsqrtParams = FamilyParams<UnaryOpParams, VTL_OP_RSQRT>;
using SigmoidParams = FamilyParams<UnaryOpParams, VTL_OP_SIGMOID>;
using SinParams = FamilyParams<UnaryOpParams, VTL_OP_SIN>;
using SoftmaxParams = FamilyParams<UnaryOpParams, VTL_OP_SOFTMAX>;
using SoftplusParams = FamilyParams<UnaryOpParams, VTL_OP_SOFTPLUS>;
using SoftsignParams = FamilyParams<UnaryOpParams, VTL_OP_SOFTSIGN>;
using SqrtParams = FamilyParams<UnaryOpParams, VTL_OP_SQRT>;
using TanParams = FamilyParams<UnaryOpParams, VTL_OP_TAN>;
using TanhParams = FamilyParams<UnaryOpParams, VTL_OP_TANH>;
using TransposeParams = FamilyParams<UnaryOpParams, VTL_OP_TRANSPOSE>;

using AddParams = FamilyParams<BinaryOpParams, VTL_OP_ADD>;
using AndParams = FamilyParams<BinaryOpParams, VTL_OP_AND>;
using AvgParams = FamilyParams<BinaryOpParams, VTL_OP_AVG>;
using DivParams = FamilyParams<BinaryOpParams, VTL_OP_DIV>;
using EqualsParams = FamilyParams<BinaryOpParams, VTL_OP_EQUALS>;
using GreaterParams = FamilyParams<BinaryOpParams, VTL_OP_GREATER>;
using LessParams = FamilyParams<BinaryOpParams, VTL_OP_LESS>;
using MaxParams = FamilyParams<BinaryOpParams, VTL_OP_MAX>;
using MinParams = FamilyParams<BinaryOpParams, VTL_OP_MIN>;
using MulParams = FamilyParams<BinaryOpParams, VTL_OP_MUL>;
using OrParams = FamilyParams<BinaryOpParams, VTL_OP_OR>;
using PReluParams = FamilyParams<BinaryOpParams, VTL_OP_PARAMETRIC_RELU>;
using PowParams = FamilyParams<BinaryOpParams, VTL_OP_POW>;
using SubParams = FamilyParams<BinaryOpParams, VTL_OP_SUB>;
using XorParams = FamilyParams<BinaryOpParams, VTL_OP_XOR>;

using ReduceAddParams = FamilyParams<ReduceOpParams, VTL_OP_REDUCE_ADD>;
using ReduceAddSquareParams = FamilyParams<ReduceOpParams, VTL_OP_REDUCE_ADD_SQUARE>;
using ReduceArgmaxParams = FamilyParams<ReduceOpParams, VTL_OP_REDUCE_ARGMAX>;
using ReduceArgminParams = FamilyParams<ReduceOpParams, VTL_OP_REDUCE_ARGMIN>;
using ReduceAvgParams = FamilyParams<ReduceOpParams, VTL_OP_REDUCE_AVG>;
using ReduceL1Params = FamilyParams<ReduceOpParams, VTL_OP_REDUCE_L1>;
using ReduceL2Params = FamilyParams<ReduceOpParams, VTL_OP_REDUCE_L2>;
using ReduceLognAddParams = FamilyParams<ReduceOpParams, VTL_OP_REDUCE_LOGN_ADD>;
using ReduceLognAddExpParams = FamilyParams<ReduceOpParams, VTL_OP_REDUCE_LOGN_ADD_EXP>;
using ReduceMaxParams = FamilyParams<ReduceOpParams, VTL_OP_REDUCE_MAX>;
using ReduceMinParams = FamilyParams<ReduceOpParams, VTL_OP_REDUCE_MIN>;
using ReduceMulParams = FamilyParams<ReduceOpParams, VTL_OP_REDUCE_MUL>;

using AvgPoolParams = FamilyParams<PoolParams, VTL_OP_AVG_POOL>;
using GlobalAvgPoolParams = FamilyParams<PoolParams, VTL_OP_GLOBAL_AVG_POOL>;
using MaxPoolParams = FamilyParams<PoolParams, VTL_OP_MAX_POOL>;

using Conv2DDepthwiseParams = FamilyParams<ConvParams, VTL_OP_CONV2D_DEPTHWISE>;

using ResizeNearestParams = FamilyParams<ResizeParams, VTL_OP_RESIZE_NEAREST>;
using ResizeBicubicParams = FamilyParams<ResizeParams, VTL_OP_RESIZE_BICUBIC>;

// Operations of caller-registered types.
struct CustomParams : BasicParams {
  CustomParams() = default;
  CustomParams(const CustomParams&) = default;
  CustomParams(CustomParams&&) = default;
  CustomParams& operator=(const CustomParams&) = default;
  CustomParams& operator=(CustomParams&& other) {
    if (this == &other) return *this;
    BasicParams::operator=(other);
    inputs = std::move(other.inputs);
    attributes = std::move(other.attributes);
    return *this;
  }
  ~CustomParams() override = default;

  std::vector<const AbstractTensor*> inputs;
  std::vector<uint8_t> attributes;
};

// The packaged-model operation: the opened container (null for jmodel inputs) or a jmodel path.
struct QModelParams : BasicParams {
  std::shared_ptr<nalo::vtlQmodel::vtlQmodel> container;
  std::wstring jmodel_path;
};

// The type code of each record; records print as their code's name.
template <class P>
struct ParamsCode;
#define VTL_OP(E, code, name, Stem, converter)       \
  template <>                                        \
  struct ParamsCode<Stem##Params> {                  \
    static constexpr vtl_op_type value = VTL_OP_##E; \
  };
#include "ops/op_catalogue.def"
// Caller-defined records print as "Custom", the name of 2100.
template <>
struct ParamsCode<CustomParams> {
  static constexpr vtl_op_type value = VTL_OP_XOR;
};
template <>
struct ParamsCode<QModelParams> {
  static constexpr vtl_op_type value = VTL_OP_QMODEL;
};

}  // namespace VTL
