// Convolutions, poolings and resizes created from descriptions: stored geometry and refusals.
#include <array>
#include <vector>

#include "tests/support/converter_test.h"

namespace vtl_test {
namespace {

using Pair = std::array<int32_t, 2>;
using Vec = std::vector<int32_t>;

// A descriptor field is a plain C array, which cannot be assigned from a std::array, so the
// entries are copied one by one. Taking the target as a reference to int32_t[2] keeps its length
// in the type: a field of another length does not compile.
void Copy(const Pair& from, int32_t (&to)[2]) {
  to[0] = from[0];
  to[1] = from[1];
}

// One row holds both what goes into the descriptor and what the stored record must contain. The
// defaults describe a plain convolution that is accepted, so a row names just what differs, in
// declaration order as designated initializers demand. Expected values are never derived from the
// inputs: a row that sets strides to {2, 3} must set want_strides to {2, 3} as well, or it is
// compared with {1, 1}.
struct ConvCase {
  const char* label;
  vtl_op_type type = VTL_OP_CONV2D;
  vtl_layout input_layout = VTL_LAYOUT_NCHW;
  vtl_layout weights_layout = VTL_LAYOUT_OIHW;
  vtl_dtype dtype = VTL_DTYPE_FLOAT32;
  // Held as an integer rather than as vtl_padding so that a row can carry a raw code such as 999.
  int32_t padding = VTL_PADDING_VALID;
  Pair pads_begin{}, pads_end{}, strides{1, 1}, dilations{1, 1};
  uint32_t groups = 1;
  // These reach the descriptor for VTL_OP_CONV2D_TRANSPOSE alone; ConvDesc ignores them for the
  // other types.
  Pair output_shape{}, output_padding{};
  // The record as it must be stored.
  Vec want_pads_begin{}, want_pads_end{}, want_strides{1, 1}, want_dilations{1, 1};
  uint32_t want_groups = 1;
  // An empty vector means the record must hold no entries, which is not the same as {0, 0}. An
  // output_shape of {0, 0} is expected to be stored as empty, while {0, 7} is expected whole, with
  // its zero.
  Vec want_output_shape{}, want_output_padding{};
};

// Fills the fields that conv and conv_transpose share.
template <class Variant>
void FillConv(Variant& v, const ConvCase& c, vtl_op input, vtl_op weights) {
  v.input = input;
  v.weights = weights;
  v.padding = static_cast<vtl_padding>(c.padding);
  Copy(c.strides, v.strides);
  Copy(c.dilations, v.dilations);
  Copy(c.pads_begin, v.pads_begin);
  Copy(c.pads_end, v.pads_end);
  v.groups = c.groups;
}

// The handles are passed separately from the row so that the refusal test can put null in place of
// either one. The layouts and data type of the row are not read here, since they belong to the
// constants behind the handles.
vtl_op_desc ConvDesc(const ConvCase& c, vtl_op input, vtl_op weights, const char* name = "conv") {
  vtl_op_desc desc = Desc(c.type, name);
  // The type decides which part of the descriptor is filled. Depthwise convolutions take the else
  // branch and share desc.conv with the plain ones.
  if (c.type == VTL_OP_CONV2D_TRANSPOSE) {
    FillConv(desc.conv_transpose, c, input, weights);
    Copy(c.output_shape, desc.conv_transpose.output_shape);
    Copy(c.output_padding, desc.conv_transpose.output_padding);
  } else {
    FillConv(desc.conv, c, input, weights);
  }
  return desc;
}

using ConvolutionTest = ConverterTest;

// The rows pin down how given values turn into stored ones. Pads survive only under explicit
// padding: {1, 1} with VTL_PADDING_SAME_UPPER is stored as empty, while explicit pads of {0, 0}
// stay {0, 0}. Zeros in dilations are replaced entry by entry, so {0, 2} becomes {1, 2}, and
// groups 0 becomes 1. Strides get no such default, and {0, 0} is stored unchanged.
TEST_F(ConvolutionTest, StoresTheGeometry) {
  const ConvCase cases[] = {
      {.label = "same padding drops the pads",
       .padding = VTL_PADDING_SAME_UPPER,
       .pads_begin = {1, 1},
       .pads_end = {1, 1}},
      {.label = "explicit padding keeps the pads",
       .padding = VTL_PADDING_EXPLICIT,
       .pads_begin = {1, 2},
       .pads_end = {3, 4},
       .want_pads_begin = {1, 2},
       .want_pads_end = {3, 4}},
      {.label = "padding code 0 is stored", .padding = 0, .pads_begin = {1, 1}},
      {.label = "padding code 999 is stored", .padding = 999, .pads_end = {2, 2}},
      {.label = "zero dilations and groups become 1, zero strides stay",
       .strides = {0, 0},
       .dilations = {0, 2},
       .groups = 0,
       .want_strides = {0, 0},
       .want_dilations = {1, 2}},
      {.label = "groups kept",
       .strides = {2, 3},
       .groups = 32,
       .want_strides = {2, 3},
       .want_groups = 32},
      {.label = "NHWC input with OIHW weights", .input_layout = VTL_LAYOUT_NHWC},
      {.label = "float16 NCHW with HWIO weights",
       .weights_layout = VTL_LAYOUT_HWIO,
       .dtype = VTL_DTYPE_FLOAT16},
      {.label = "depthwise groups 0", .type = VTL_OP_CONV2D_DEPTHWISE, .groups = 0},
      {.label = "depthwise groups 1",
       .type = VTL_OP_CONV2D_DEPTHWISE,
       .input_layout = VTL_LAYOUT_NHWC,
       .weights_layout = VTL_LAYOUT_HWIO},
      {.label = "transpose without output vectors", .type = VTL_OP_CONV2D_TRANSPOSE},
      {.label = "transpose with output vectors",
       .type = VTL_OP_CONV2D_TRANSPOSE,
       .padding = VTL_PADDING_EXPLICIT,
       .output_shape = {0, 7},
       .output_padding = {1, 0},
       .want_pads_begin = {0, 0},
       .want_pads_end = {0, 0},
       .want_output_shape = {0, 7},
       .want_output_padding = {1, 0}},
  };
  for (const ConvCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Every row uses the names input, weights and conv again, and a name already taken in a graph
    // is refused, so each row needs its own graph. The constants have to be created after this
    // call.
    FreshGraph();
    vtl_op input = Const("input", c.dtype, c.input_layout);
    vtl_op weights = Const("weights", c.dtype, c.weights_layout);
    // The new operator is expected to take its data type and layout from the input. Weights in
    // another layout do not change that, as the row with NHWC input and OIHW weights shows.
    vtl_op op = ExpectCreated(ConvDesc(c, input, weights), c.type, c.dtype, c.input_layout,
                              {input, weights});
    // This leaves the whole test, not just the row, because the checks below read the record
    // through op. Rows after a failed creation are therefore not run.
    ASSERT_NE(op, nullptr);
    const auto& p = Params<VTL::ConvParams>(op);
    EXPECT_EQ(p.name, "conv");
    EXPECT_EQ(p.input, Port0(input));
    EXPECT_EQ(p.weights, Port0(weights));
    // The code must come back unchanged, even 0 and 999; the cast only matches the unsigned type
    // on the other side.
    EXPECT_EQ(p.padding, static_cast<uint32_t>(c.padding));
    EXPECT_EQ(p.pads_begin, c.want_pads_begin);
    EXPECT_EQ(p.pads_end, c.want_pads_end);
    EXPECT_EQ(p.strides, c.want_strides);
    EXPECT_EQ(p.dilations, c.want_dilations);
    EXPECT_EQ(p.groups, c.want_groups);
    if (c.type == VTL_OP_CONV2D_TRANSPOSE) {
      // The same operator is read a second time as the transpose record, which adds the two output
      // vectors to the fields checked above.
      const auto& t = Params<VTL::Conv2DTransposeParams>(op);
      EXPECT_EQ(t.output_shape, c.want_output_shape);
      EXPECT_EQ(t.output_padding, c.want_output_padding);
    }
  }
}

// Each row expects the exact message, so a row that breaks several rules also fixes which check
// runs first. The "input layout" row has int32 data and a bad weights layout too, yet the input
// layout must be reported. In the same way a depthwise row with groups 2 and a bad input layout
// must report the layout.
TEST_F(ConvolutionTest, Refusals) {
  struct Case {
    const char* label;
    vtl_op_type type;
    vtl_layout input_layout;
    vtl_dtype input_dtype;
    vtl_layout weights_layout;
    vtl_dtype weights_dtype;
    // Depthwise accepts 0 and 1 only. The row with 4294967295 guards against a signed comparison:
    // read as int32_t it would be -1 and slip past a test for "greater than 1".
    uint32_t groups;
    // Both constants are created in every row; these flags only replace the handle in the
    // descriptor with null.
    bool null_input, null_weights;
    vtl_status status;
    std::string message;
  };
  constexpr auto F32 = VTL_DTYPE_FLOAT32, F16 = VTL_DTYPE_FLOAT16, I32 = VTL_DTYPE_INT32;
  constexpr auto NCHW = VTL_LAYOUT_NCHW, OIHW = VTL_LAYOUT_OIHW;
  constexpr auto CONV = VTL_OP_CONV2D, DW = VTL_OP_CONV2D_DEPTHWISE, TR = VTL_OP_CONV2D_TRANSPOSE;
  const Case cases[] = {
      {"null input first", CONV, NCHW, F32, OIHW, F32, 1, true, true, VTL_ERROR_BAD_PARAMETER,
       kNullHandle},
      {"null weights", TR, NCHW, F32, OIHW, F32, 1, false, true, VTL_ERROR_BAD_PARAMETER,
       kNullHandle},
      {"input layout", CONV, VTL_LAYOUT_NC, I32, VTL_LAYOUT_C, I32, 1, false, false,
       VTL_ERROR_BAD_PARAMETER, "Bad input layout: NC, supported: NHWC or NCHW"},
      {"input layout before groups", DW, VTL_LAYOUT_NC, F32, OIHW, F32, 2, false, false,
       VTL_ERROR_BAD_PARAMETER, "Bad input layout: NC, supported: NHWC or NCHW"},
      {"weights layout", CONV, NCHW, F16, VTL_LAYOUT_NHWC, F32, 1, false, false,
       VTL_ERROR_BAD_PARAMETER, "Bad weights layout: NHWC, supported: HWIO or OIHW"},
      {"input data type", TR, NCHW, I32, OIHW, F32, 1, false, false, VTL_ERROR_BAD_PARAMETER,
       DataTypeRefusal("input", "int32", kFloatText)},
      {"weights data type", CONV, NCHW, F16, VTL_LAYOUT_HWIO, F32, 1, false, false,
       VTL_ERROR_BAD_PARAMETER, DataTypeMismatch("input", "weights", "float16", "float32")},
      {"depthwise groups 2", DW, NCHW, F32, OIHW, F32, 2, false, false, VTL_ERROR_BAD_PARAMETER,
       "Number of groups must be left 0 or set to 1."},
      {"depthwise groups all ones", DW, NCHW, F32, OIHW, F32, 4294967295u, false, false,
       VTL_ERROR_BAD_PARAMETER, "Number of groups must be left 0 or set to 1."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FreshGraph();
    vtl_op input = Const("input", c.input_dtype, c.input_layout);
    vtl_op weights = Const("weights", c.weights_dtype, c.weights_layout);
    // Padding, strides, dilations and pads keep their accepted defaults, so the geometry cannot be
    // what causes the refusal. The layouts and data types under test are already in the two
    // constants.
    ConvCase conv{.label = c.label, .type = c.type, .groups = c.groups};
    EXPECT_TRUE(
        Refuses(ConvDesc(conv, c.null_input ? nullptr : input, c.null_weights ? nullptr : weights),
                c.status, c.message));
  }
}

// The operator is given the name of its own weights constant. The two differ in type, but the name
// alone is enough for a clash. The descriptor is otherwise acceptable, so the failure comes with
// VTL_ERROR_INTERNAL rather than the bad parameter status of the other refusals.
TEST_F(ConvolutionTest, NameTakenIsRefusedWhenAdding) {
  vtl_op input = Const("input", VTL_DTYPE_FLOAT32, VTL_LAYOUT_NCHW);
  vtl_op weights = Const("weights", VTL_DTYPE_FLOAT32, VTL_LAYOUT_OIHW);
  EXPECT_TRUE(Refuses(ConvDesc({.label = ""}, input, weights, "weights"), VTL_ERROR_INTERNAL,
                      NameTaken("weights:Conv2d", "weights:Const")));
}

// Works like ConvCase: the defaults are accepted, and a row that changes an input must also state
// the matching want_ value.
struct PoolCase {
  const char* label;
  vtl_op_type type = VTL_OP_AVG_POOL;
  vtl_layout layout = VTL_LAYOUT_NCHW;
  vtl_dtype dtype = VTL_DTYPE_FLOAT32;
  int32_t padding = VTL_PADDING_VALID;
  // Dilations start as {0, 0} here, unlike in ConvCase, while want_dilations is {1, 1}. Every row
  // that leaves them alone therefore also checks that zeros turn into ones.
  Pair pads_begin{}, pads_end{}, kernel{3, 3}, strides{1, 1}, dilations{};
  // It has no want_ counterpart because the record must hold the very number given. The values 7
  // and 0xFFFFFFFF would expose a conversion to 0 or 1.
  uint32_t ceil_mode = 0;
  Vec want_pads_begin{}, want_pads_end{}, want_kernel{3, 3}, want_strides{1, 1},
      want_dilations{1, 1};
};

// Average and max pooling fill the same desc.pool; only the type differs. The input is a parameter
// so that a refusal row can pass null.
vtl_op_desc PoolDesc(const PoolCase& c, vtl_op input) {
  vtl_op_desc desc = Desc(c.type, "pool");
  desc.pool.input = input;
  desc.pool.padding = static_cast<vtl_padding>(c.padding);
  Copy(c.kernel, desc.pool.kernel_size);
  Copy(c.strides, desc.pool.strides);
  Copy(c.dilations, desc.pool.dilations);
  Copy(c.pads_begin, desc.pool.pads_begin);
  Copy(c.pads_end, desc.pool.pads_end);
  desc.pool.ceil_mode = c.ceil_mode;
  return desc;
}

using PoolingTest = ConverterTest;

// A single zero in the kernel or strides is accepted and stored: {0, 3} stays {0, 3}. Dilations
// are again filled in per entry, {2, 0} becoming {2, 1}, and pads given with
// VTL_PADDING_SAME_LOWER are dropped.
TEST_F(PoolingTest, StoresTheGeometry) {
  const PoolCase cases[] = {
      {.label = "one zero entry of kernel and strides",
       .kernel = {0, 3},
       .strides = {1, 0},
       .want_kernel = {0, 3},
       .want_strides = {1, 0}},
      {.label = "max pool keeps ceil mode",
       .type = VTL_OP_MAX_POOL,
       .layout = VTL_LAYOUT_NHWC,
       .dtype = VTL_DTYPE_FLOAT16,
       .ceil_mode = 7},
      {.label = "explicit pads and dilations",
       .type = VTL_OP_MAX_POOL,
       .padding = VTL_PADDING_EXPLICIT,
       .pads_begin = {1, 0},
       .pads_end = {0, 1},
       .dilations = {2, 0},
       .want_pads_begin = {1, 0},
       .want_pads_end = {0, 1},
       .want_dilations = {2, 1}},
      {.label = "same padding drops the pads",
       .padding = VTL_PADDING_SAME_LOWER,
       .pads_begin = {1, 1},
       .ceil_mode = 0xFFFFFFFFu},
  };
  for (const PoolCase& c : cases) {
    SCOPED_TRACE(c.label);
    FreshGraph();
    vtl_op input = Const("input", c.dtype, c.layout);
    vtl_op op = ExpectCreated(PoolDesc(c, input), c.type, c.dtype, c.layout, {input});
    ASSERT_NE(op, nullptr);
    const auto& p = Params<VTL::PoolParams>(op);
    EXPECT_EQ(p.name, "pool");
    EXPECT_EQ(p.input, Port0(input));
    EXPECT_EQ(p.padding, static_cast<uint32_t>(c.padding));
    EXPECT_EQ(p.pads_begin, c.want_pads_begin);
    EXPECT_EQ(p.pads_end, c.want_pads_end);
    EXPECT_EQ(p.kernel_size, c.want_kernel);
    EXPECT_EQ(p.strides, c.want_strides);
    EXPECT_EQ(p.dilations, c.want_dilations);
    EXPECT_EQ(p.ceil_mode, c.ceil_mode);
  }
}

// The rows form a chain that fixes the order of checks: layout, data type, kernel, strides. Each
// of these rows leaves the later rules broken too, so moving a check changes the reported message.
// The layout row, for instance, also has int32 data and zero kernel and strides.
TEST_F(PoolingTest, Refusals) {
  struct Case {
    const char* label;
    vtl_op_type type;
    vtl_layout layout;
    vtl_dtype dtype;
    // Only {0, 0} counts as not specified; one zero entry is accepted, as StoresTheGeometry shows.
    Pair kernel, strides;
    bool null_input;
    std::string message;
  };
  const Case cases[] = {
      {"null input",
       VTL_OP_AVG_POOL,
       VTL_LAYOUT_NCHW,
       VTL_DTYPE_FLOAT32,
       {3, 3},
       {1, 1},
       true,
       kNullHandle},
      {"layout before data type",
       VTL_OP_MAX_POOL,
       VTL_LAYOUT_HW,
       VTL_DTYPE_INT32,
       {0, 0},
       {0, 0},
       false,
       "Bad input layout: HW, supported: NHWC or NCHW"},
      {"data type before kernel",
       VTL_OP_AVG_POOL,
       VTL_LAYOUT_NHWC,
       VTL_DTYPE_INT32,
       {0, 0},
       {0, 0},
       false,
       DataTypeRefusal("input", "int32", kFloatText)},
      {"kernel before strides",
       VTL_OP_AVG_POOL,
       VTL_LAYOUT_NCHW,
       VTL_DTYPE_FLOAT32,
       {0, 0},
       {0, 0},
       false,
       "Kernel size must be specified."},
      {"strides",
       VTL_OP_MAX_POOL,
       VTL_LAYOUT_NCHW,
       VTL_DTYPE_FLOAT16,
       {3, 3},
       {0, 0},
       false,
       "Strides must be specified."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FreshGraph();
    vtl_op input = Const("input", c.dtype, c.layout);
    PoolCase pool{.label = c.label, .type = c.type, .kernel = c.kernel, .strides = c.strides};
    EXPECT_TRUE(Refuses(PoolDesc(pool, c.null_input ? nullptr : input), VTL_ERROR_BAD_PARAMETER,
                        c.message));
  }
}

// The descriptor carries just an input, so the rest of the record consists of values the
// conversion must supply: valid padding, dilations of 1, and empty kernel, strides and pads.
TEST_F(PoolingTest, GlobalAvgPool) {
  vtl_op input = Const("input", VTL_DTYPE_FLOAT16, VTL_LAYOUT_NHWC);
  vtl_op_desc desc = Desc(VTL_OP_GLOBAL_AVG_POOL, "gap");
  desc.unary.input = input;
  vtl_op op =
      ExpectCreated(desc, VTL_OP_GLOBAL_AVG_POOL, VTL_DTYPE_FLOAT16, VTL_LAYOUT_NHWC, {input});
  ASSERT_NE(op, nullptr);
  const auto& p = Params<VTL::GlobalAvgPoolParams>(op);
  EXPECT_EQ(p.name, "gap");
  EXPECT_EQ(p.input, Port0(input));
  EXPECT_EQ(p.padding, static_cast<uint32_t>(VTL_PADDING_VALID));
  // The extra parentheses are needed because the preprocessor would otherwise split the macro
  // arguments at the comma inside the braces.
  EXPECT_EQ(p.dilations, (Vec{1, 1}));
  EXPECT_TRUE(p.kernel_size.empty());
  EXPECT_TRUE(p.strides.empty());
  EXPECT_TRUE(p.pads_begin.empty());
  EXPECT_TRUE(p.pads_end.empty());
  // Here the value comes from the conversion, whereas the other poolings store what the caller
  // gave.
  EXPECT_EQ(p.ceil_mode, 0xFFFFFFFFu);

  struct Case {
    vtl_layout layout;
    vtl_dtype dtype;
    std::string message;
  };
  const Case refusals[] = {
      {VTL_LAYOUT_C, VTL_DTYPE_INT32, "Bad x layout: C, supported: NHWC or NCHW"},
      {VTL_LAYOUT_NCHW, VTL_DTYPE_INT32, DataTypeRefusal("x", "int32", kFloatText)},
  };
  for (const Case& c : refusals) {
    FreshGraph();
    // The descriptor is reused, so its input must be replaced after each FreshGraph with a
    // constant from the new graph. The first row is wrong in both layout and data type and expects
    // the layout to be reported.
    desc.unary.input = Const("x", c.dtype, c.layout);
    EXPECT_TRUE(Refuses(desc, VTL_ERROR_BAD_PARAMETER, c.message));
  }
  desc.unary.input = nullptr;
  EXPECT_TRUE(Refuses(desc, VTL_ERROR_BAD_PARAMETER, kNullHandle));
}

using ResizeTest = ConverterTest;

// The two flags choose which handles of the descriptor are set, and the target_ fields describe
// the constant behind them. The default target, int32 in layout C, is accepted both as sizes and
// as scales.
struct ResizeInputs {
  vtl_layout layout = VTL_LAYOUT_NCHW;
  vtl_dtype dtype = VTL_DTYPE_FLOAT32;
  bool sizes = false, scales = false;
  vtl_layout target_layout = VTL_LAYOUT_C;
  vtl_dtype target_dtype = VTL_DTYPE_INT32;
};

// Exactly one of sizes and scales is set in each row. Scales are accepted as int32 and as float32,
// and the input may be NCHW or NHWC.
TEST_F(ResizeTest, TakesSizesOrScales) {
  struct Case {
    vtl_op_type type;
    ResizeInputs in;
  };
  const Case cases[] = {
      {VTL_OP_RESIZE_NEAREST, {.sizes = true}},
      {VTL_OP_RESIZE_NEAREST,
       {.layout = VTL_LAYOUT_NHWC, .dtype = VTL_DTYPE_FLOAT16, .scales = true}},
      {VTL_OP_RESIZE_BICUBIC, {.scales = true, .target_dtype = VTL_DTYPE_FLOAT32}},
      {VTL_OP_RESIZE_BICUBIC, {.scales = true}},
      {VTL_OP_RESIZE_BICUBIC, {.layout = VTL_LAYOUT_NHWC, .sizes = true}},
  };
  for (const Case& c : cases) {
    FreshGraph();
    vtl_op input = Const("input", c.in.dtype, c.in.layout);
    // One constant serves in either role, so the expected input list is {input, target} whichever
    // handle it is assigned to.
    vtl_op target = Const("target", c.in.target_dtype, c.in.target_layout);
    vtl_op_desc desc = Desc(c.type, "resize");
    desc.resize.input = input;
    desc.resize.sizes = c.in.sizes ? target : nullptr;
    desc.resize.scales = c.in.scales ? target : nullptr;
    vtl_op op = ExpectCreated(desc, c.type, c.in.dtype, c.in.layout, {input, target});
    ASSERT_NE(op, nullptr);
    const auto& p = Params<VTL::ResizeParams>(op);
    EXPECT_EQ(p.name, "resize");
    EXPECT_EQ(p.input, Port0(input));
    // The handle that was not given must be stored as null, so a target filed under the wrong
    // field fails one of these two checks.
    EXPECT_EQ(p.sizes, c.in.sizes ? Port0(target) : nullptr);
    EXPECT_EQ(p.scales, c.in.scales ? Port0(target) : nullptr);
  }
}

// The choice between sizes and scales is checked before anything about the input: both rows for it
// use an input in layout C, yet neither reports that layout. Next come the input layout and data
// type, then the layout and data type of the target. The "input data type" row proves the middle
// step, since its scales layout NC is wrong as well.
TEST_F(ResizeTest, Refusals) {
  struct Case {
    const char* label;
    vtl_op_type type;
    ResizeInputs in;
    std::string message;
  };
  const Case cases[] = {
      {"both, before the input layout",
       VTL_OP_RESIZE_NEAREST,
       {.layout = VTL_LAYOUT_C, .sizes = true, .scales = true},
       "Only size OR scales are supported"},
      {"neither, before the input layout",
       VTL_OP_RESIZE_BICUBIC,
       {.layout = VTL_LAYOUT_C},
       "Sizes or scales must be specified."},
      {"input layout",
       VTL_OP_RESIZE_NEAREST,
       {.layout = VTL_LAYOUT_CHW, .dtype = VTL_DTYPE_INT32, .sizes = true},
       "Bad input layout: CHW, supported: NHWC or NCHW"},
      {"input data type",
       VTL_OP_RESIZE_BICUBIC,
       {.dtype = VTL_DTYPE_INT32, .scales = true, .target_layout = VTL_LAYOUT_NC},
       DataTypeRefusal("input", "int32", kFloatText)},
      {"sizes layout",
       VTL_OP_RESIZE_NEAREST,
       {.sizes = true, .target_layout = VTL_LAYOUT_SCALAR, .target_dtype = VTL_DTYPE_FLOAT32},
       "Bad sizes layout: Scalar, supported: C"},
      {"sizes data type",
       VTL_OP_RESIZE_BICUBIC,
       {.sizes = true, .target_dtype = VTL_DTYPE_FLOAT32},
       "Bad sizes data type: float32, supported: int32"},
      {"scales layout",
       VTL_OP_RESIZE_BICUBIC,
       {.scales = true, .target_layout = VTL_LAYOUT_NC},
       "Bad scales layout: NC, supported: C"},
      {"scales data type",
       VTL_OP_RESIZE_BICUBIC,
       {.scales = true, .target_dtype = VTL_DTYPE_FLOAT16},
       "Bad scales data type: float16, supported: int32 or float32"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FreshGraph();
    vtl_op input = Const("input", c.in.dtype, c.in.layout);
    vtl_op_desc desc = Desc(c.type, "resize");
    desc.resize.input = input;
    // Sizes and scales get constants with separate names, because one row needs both in the same
    // graph. When a flag is off the handle stays as Desc left it, and the "neither" row relies on
    // that counting as not given.
    if (c.in.sizes) desc.resize.sizes = Const("sizes", c.in.target_dtype, c.in.target_layout);
    if (c.in.scales) desc.resize.scales = Const("scales", c.in.target_dtype, c.in.target_layout);
    EXPECT_TRUE(Refuses(desc, VTL_ERROR_BAD_PARAMETER, c.message));
  }
  // The input is left unset while sizes is acceptable, so only the null handle can be refused.
  // This runs in the graph of the last row, which created just input and scales, so the name sizes
  // is still free. A row with sizes placed last would take that name.
  vtl_op_desc desc = Desc(VTL_OP_RESIZE_NEAREST, "resize");
  desc.resize.sizes = Const("sizes", VTL_DTYPE_INT32, VTL_LAYOUT_C);
  EXPECT_TRUE(Refuses(desc, VTL_ERROR_BAD_PARAMETER, kNullHandle));
}

}  // namespace
}  // namespace vtl_test
