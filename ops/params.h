// Parameter records: one per operation type, all under BasicParams.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "ops/op_catalogue.h"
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

// Each record lists its input references in `kInputs`, in the order of its operation's input
// nodes: members that hold one tensor or a list of them. BasicParams lists none, so a record that
// forgets the list does not compile where its inputs are read (graph/input_refs.h).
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
  static constexpr std::tuple kInputs{&UnaryOpParams::input};
};

struct BinaryOpParams : BasicParams {
  const AbstractTensor* input1 = nullptr;
  const AbstractTensor* input2 = nullptr;
  static constexpr std::tuple kInputs{&BinaryOpParams::input1, &BinaryOpParams::input2};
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
  static constexpr std::tuple kInputs{&ConvParams::input, &ConvParams::weights};
};

struct ResizeParams : BasicParams {
  const AbstractTensor* input = nullptr;
  const AbstractTensor* sizes = nullptr;
  const AbstractTensor* scales = nullptr;
  static constexpr std::tuple kInputs{&ResizeParams::input, &ResizeParams::sizes,
                                      &ResizeParams::scales};
};

// Records with fields of their own. Celu, Elu, LeakyRelu and ThresholdedRelu extend AlphaParams.
struct AlphaParams : UnaryOpParams {
  float alpha = kUnsetFloat;
};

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

// Squeeze without axes leaves its output layout unset (0); the graph accepts that of these two.
struct SqueezeParams : UnaryOpParams {
  uint32_t layout = 0;
  std::vector<int32_t> axes;
  static constexpr bool kOutputLayoutMayBeUnset = true;
};

struct UnsqueezeParams : UnaryOpParams {
  std::vector<int32_t> axes;
  static constexpr bool kOutputLayoutMayBeUnset = true;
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
  static constexpr std::tuple kInputs{&AssignParams::variable, &AssignParams::value};
};

struct BiasAddParams : BasicParams {
  const AbstractTensor* input = nullptr;
  const AbstractTensor* bias = nullptr;
  static constexpr std::tuple kInputs{&BiasAddParams::input, &BiasAddParams::bias};
};

struct BatchNormParams : BasicParams {
  const AbstractTensor* input = nullptr;
  const AbstractTensor* mean = nullptr;
  const AbstractTensor* variance = nullptr;
  const AbstractTensor* scale = nullptr;
  const AbstractTensor* bias = nullptr;
  float epsilon = kUnsetFloat;
  static constexpr std::tuple kInputs{&BatchNormParams::input, &BatchNormParams::mean,
                                      &BatchNormParams::variance, &BatchNormParams::scale,
                                      &BatchNormParams::bias};
};

struct QuantizeLinearParams : BasicParams {
  const AbstractTensor* input = nullptr;
  const AbstractTensor* scale = nullptr;
  const AbstractTensor* zero_point = nullptr;
  static constexpr std::tuple kInputs{&QuantizeLinearParams::input, &QuantizeLinearParams::scale,
                                      &QuantizeLinearParams::zero_point};
};

struct FillParams : BasicParams {
  const AbstractTensor* shape = nullptr;
  const AbstractTensor* value = nullptr;
  static constexpr std::tuple kInputs{&FillParams::shape, &FillParams::value};
};

struct ReshapeParams : BasicParams {
  const AbstractTensor* input = nullptr;
  const AbstractTensor* shape = nullptr;
  static constexpr std::tuple kInputs{&ReshapeParams::input, &ReshapeParams::shape};
};

struct SliceParams : BasicParams {
  const AbstractTensor* input = nullptr;
  const AbstractTensor* axes = nullptr;  // optional
  const AbstractTensor* starts = nullptr;
  const AbstractTensor* ends = nullptr;
  const AbstractTensor* steps = nullptr;
  static constexpr std::tuple kInputs{&SliceParams::input, &SliceParams::axes, &SliceParams::starts,
                                      &SliceParams::ends, &SliceParams::steps};
};

struct GemmParams : BasicParams {
  const AbstractTensor* a = nullptr;
  const AbstractTensor* b = nullptr;
  const AbstractTensor* c = nullptr;  // optional
  float alpha = kUnsetFloat;
  float beta = kUnsetFloat;
  bool trans_a = false;
  bool trans_b = false;
  static constexpr std::tuple kInputs{&GemmParams::a, &GemmParams::b, &GemmParams::c};
};

struct ConcatParams : BasicParams {
  std::vector<const AbstractTensor*> inputs;
  const AbstractTensor* axis = nullptr;
  static constexpr std::tuple kInputs{&ConcatParams::inputs, &ConcatParams::axis};
};

struct StackParams : BasicParams {
  std::vector<const AbstractTensor*> inputs;
  int32_t axis = kUnsetAxis;
  static constexpr std::tuple kInputs{&StackParams::inputs};
};

struct ConstParams : BasicParams {
  std::vector<uint32_t> shape;
  std::vector<uint8_t> data;
  static constexpr std::tuple<> kInputs{};
};

struct PlaceholderParams : BasicParams {
  std::vector<uint32_t> shape;
  static constexpr std::tuple<> kInputs{};
};

struct VariableParams : BasicParams {
  std::vector<uint32_t> shape;
  const AbstractTensor* value = nullptr;
  static constexpr std::tuple kInputs{&VariableParams::value};
};

// Records without fields of their own: one member per type over its family's base.
template <class Base, vtl_op_type Code>
struct FamilyParams : Base {};

// Each family member's record, from the catalogue.
#define VTL_FAMILY_BASE_Binary BinaryOpParams
#define VTL_FAMILY_BASE_Unary UnaryOpParams
#define VTL_FAMILY_BASE_Flattened UnaryOpParams
#define VTL_FAMILY_BASE_Alpha AlphaParams
#define VTL_FAMILY_BASE_Reduce ReduceOpParams
#define VTL_FAMILY_BASE_ArgReduce ReduceOpParams
#define VTL_FAMILY_BASE_Pool PoolParams
#define VTL_FAMILY_BASE_Resize ResizeParams
#define VTL_OP(E, code, name, Stem, family) \
  VTL_IF_FAMILY_MEMBER(family)              \
  (using Stem##Params = FamilyParams<VTL_FAMILY_BASE_##family, VTL_OP_##E>;)
#include "ops/op_catalogue.def"

// Field-less records of types with converters of their own.
using CastParams = FamilyParams<UnaryOpParams, VTL_OP_CAST>;
using TransposeParams = FamilyParams<UnaryOpParams, VTL_OP_TRANSPOSE>;
using GlobalAvgPoolParams = FamilyParams<PoolParams, VTL_OP_GLOBAL_AVG_POOL>;
using Conv2DDepthwiseParams = FamilyParams<ConvParams, VTL_OP_CONV2D_DEPTHWISE>;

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
  static constexpr std::tuple kInputs{&CustomParams::inputs};
};

// The packaged-model operation: the opened container (null for jmodel inputs) or a jmodel path.
struct QModelParams : BasicParams {
  std::shared_ptr<nalo::vtlQmodel::vtlQmodel> container;
  std::wstring jmodel_path;
  static constexpr std::tuple<> kInputs{};
};

// The type code of each record; records print as their code's name.
template <class P>
struct ParamsCode;
#define VTL_OP(E, code, name, Stem, family)          \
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

// Whether operations of the type may leave output layouts unset (0), as their record declares.
template <class P>
inline constexpr bool kMayLeaveLayoutUnset = requires {
  requires P::kOutputLayoutMayBeUnset;
};
constexpr bool OutputLayoutMayBeUnset(int32_t code) {
  switch (code) {
#define VTL_OP(E, code, name, Stem, family) \
  case code:                                \
    return kMayLeaveLayoutUnset<Stem##Params>;
#include "ops/op_catalogue.def"
  }
  return false;
}

}  // namespace VTL
