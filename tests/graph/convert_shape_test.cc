// Shape and data-movement operations created from descriptions: records, derived output layouts
// and refusals.
#include <algorithm>
#include <cmath>
#include <map>
#include <type_traits>
#include <vector>

#include "ops/layout.h"
#include "tests/support/converter_test.h"

namespace vtl_test {
namespace {

using Vec = std::vector<int32_t>;

// Short names keep a table row to one line or a few; the values are the API's own.
constexpr auto F32 = VTL_DTYPE_FLOAT32, F16 = VTL_DTYPE_FLOAT16, I32 = VTL_DTYPE_INT32,
               U8 = VTL_DTYPE_UINT8;
constexpr auto SCALAR = VTL_LAYOUT_SCALAR, C = VTL_LAYOUT_C, HW = VTL_LAYOUT_HW, NC = VTL_LAYOUT_NC,
               CHW = VTL_LAYOUT_CHW, HWC = VTL_LAYOUT_HWC, NCHW = VTL_LAYOUT_NCHW,
               NHWC = VTL_LAYOUT_NHWC, OIHW = VTL_LAYOUT_OIHW, HWIO = VTL_LAYOUT_HWIO,
               UNDEFINED = VTL_LAYOUT_UNDEFINED;

// Expected when a layout is not among those that Squeeze or Unsqueeze can look up, as with OIHW
// and HWIO. It comes with an internal error, not with a bad parameter.
const std::string kMissingKey = "invalid unordered_map<K, T> key";

// An input of a case; without a name the handle is null.
struct Spec {
  // Left null, it stands for a missing input, so an empty pair of braces in a table means a null
  // handle.
  const char* name = nullptr;
  vtl_dtype dtype = F32;
  vtl_layout layout = C;
};

// Inputs are made as constants because a constant accepts data types, such as uint8, that a
// placeholder refuses. The checks under test then get to see them.
class ShapeOpTest : public ConverterTest {
 protected:
  // The name must be free in the current graph, so the loops call FreshGraph before they build a
  // case.
  vtl_op Make(const Spec& spec) {
    return spec.name ? Const(spec.name, spec.dtype, spec.layout) : nullptr;
  }
};

// Concat and Stack share the list of inputs and its checks.
struct ListCase {
  const char* label;
  vtl_op_type type;
  std::vector<Spec> inputs;
  Spec axis{};  // Concat only
  // Used by Stack only. 0 is the one accepted value, and a row sets 1 to see it refused.
  int32_t stack_axis = 0;
  // Passes a null pointer with the true count, which separates a missing array from an empty one.
  bool null_array = false;
  vtl_status status = VTL_OK;
  std::string message = "";
};

// The first input sets the data type and layout that the others must match, and the output takes
// both from it.
TEST_F(ShapeOpTest, ConcatAndStack) {
  const Spec a16{"a", F16, NHWC}, b16{"b", F16, NHWC}, c16{"c", F16, NHWC};
  const Spec a{"a", I32, C}, b{"b", I32, C};
  const Spec scalar_axis{"axis", I32, SCALAR};
  const auto CONCAT = VTL_OP_CONCAT, STACK = VTL_OP_STACK;
  // Double faults show the order. The count of inputs comes before Stack's axis, and that axis
  // comes before a null entry. An input is checked by layout before data type. In the Concat row
  // whose third input has another data type the axis is null as well, yet the data type is
  // reported, so the list is checked before the axis.
  const ListCase cases[] = {
      {"concat of three", CONCAT, {a16, b16, c16}, scalar_axis},
      {"concat of one with a C axis", CONCAT, {{"a", F32, NCHW}}, {"axis", I32, C}},
      {"concat of int32 C", CONCAT, {a, b}, scalar_axis},
      {"stack of two", STACK, {a, b}},
      {"stack of one", STACK, {a}},
      {"concat without inputs",
       CONCAT,
       {},
       scalar_axis,
       0,
       false,
       VTL_ERROR_BAD_PARAMETER,
       "Bad num_inputs parameter: 0"},
      {"stack without inputs before the axis",
       STACK,
       {},
       {},
       1,
       false,
       VTL_ERROR_BAD_PARAMETER,
       "Bad num_inputs parameter: 0"},
      {"null array",
       CONCAT,
       {a, b},
       scalar_axis,
       0,
       true,
       VTL_ERROR_BAD_PARAMETER,
       "Bad inputs parameter: 0000000000000000"},
      {"stack null array",
       STACK,
       {a},
       {},
       0,
       true,
       VTL_ERROR_BAD_PARAMETER,
       "Bad inputs parameter: 0000000000000000"},
      {"null entry", CONCAT, {a, {}}, scalar_axis, 0, false, VTL_ERROR_BAD_PARAMETER, kNullHandle},
      {"first layout",
       CONCAT,
       {{"a", U8, HW}},
       scalar_axis,
       0,
       false,
       VTL_ERROR_BAD_PARAMETER,
       "Bad a layout: HW, supported: C or NHWC or NCHW"},
      {"first data type",
       CONCAT,
       {{"a", U8, NCHW}, {"b", F32, C}},
       scalar_axis,
       0,
       false,
       VTL_ERROR_BAD_PARAMETER,
       DataTypeRefusal("a", "uint8", kFloatOrInt32Text)},
      {"second layout",
       CONCAT,
       {a16, {"b", F32, NCHW}},
       scalar_axis,
       0,
       false,
       VTL_ERROR_BAD_PARAMETER,
       "Layout mismatch for a and b: NHWC and NCHW"},
      {"second data type",
       CONCAT,
       {a16, b16, {"c", F32, NHWC}},
       {},
       0,
       false,
       VTL_ERROR_BAD_PARAMETER,
       DataTypeMismatch("a", "c", "float16", "float32")},
      {"null axis", CONCAT, {a16}, {}, 0, false, VTL_ERROR_BAD_PARAMETER, kNullHandle},
      {"axis layout",
       CONCAT,
       {a16},
       {"axis", F32, NC},
       0,
       false,
       VTL_ERROR_BAD_PARAMETER,
       "Bad axis layout: NC, supported: Scalar or C"},
      {"axis data type",
       CONCAT,
       {a16},
       {"axis", F32, C},
       0,
       false,
       VTL_ERROR_BAD_PARAMETER,
       "Bad axis data type: float32, supported: int32"},
      {"stack axis before the inputs",
       STACK,
       {{}, a},
       {},
       1,
       false,
       VTL_ERROR_UNSUPPORTED_DATA,
       "Bad stack_axis parameter: 1, expected: 0"},
      {"stack first layout",
       STACK,
       {{"a", F32, NC}},
       {},
       0,
       false,
       VTL_ERROR_BAD_PARAMETER,
       "Bad a layout: NC, supported: C"},
      {"stack first data type",
       STACK,
       {{"a", F32, C}},
       {},
       0,
       false,
       VTL_ERROR_BAD_PARAMETER,
       "Bad a data type: float32, supported: int32"},
      {"stack second layout",
       STACK,
       {a, {"b", F32, SCALAR}},
       {},
       0,
       false,
       VTL_ERROR_BAD_PARAMETER,
       "Layout mismatch for a and b: C and Scalar"},
      {"stack second data type",
       STACK,
       {a, {"b", F16, C}},
       {},
       0,
       false,
       VTL_ERROR_BAD_PARAMETER,
       DataTypeMismatch("a", "b", "int32", "float16")},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.label);
    // The names a, b and axis return in many rows and would clash within one graph.
    FreshGraph();
    std::vector<vtl_op> inputs;
    for (const Spec& spec : c.inputs) inputs.push_back(Make(spec));
    vtl_op_desc desc = Desc(c.type, "list");
    // The pointer refers to the local vector, which outlives the call. For an empty vector its
    // value does not matter, as a count of 0 is refused first.
    const vtl_op* array = c.null_array ? nullptr : inputs.data();
    vtl_op axis = nullptr;
    if (c.type == VTL_OP_CONCAT) {
      axis = Make(c.axis);
      // The count stays the real one even when the array is null, so the null pointer is the fault
      // that gets reported.
      desc.concat = {inputs.size(), array, axis};
    } else {
      desc.stack = {inputs.size(), array, c.stack_axis};
    }
    if (c.status != 0) {
      EXPECT_TRUE(Refuses(desc, c.status, c.message));
      continue;
    }
    vtl_op op = Create(desc);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(TypeOf(op), c.type);
    EXPECT_EQ(DataType(op), c.inputs[0].dtype);
    EXPECT_EQ(Layout(op), c.inputs[0].layout);
    // The record is compared by the tensors behind port 0 of each input, in the order of the
    // array.
    std::vector<const VTL::AbstractTensor*> tensors;
    for (vtl_op input : inputs) tensors.push_back(Port0(input));
    std::vector<vtl_op> nodes = inputs;
    if (c.type == VTL_OP_CONCAT) {
      // For Concat the axis is a real input of the node and comes after the list. Stack's axis is
      // a plain number and adds no edge.
      nodes.push_back(axis);
      const auto& p = Params<VTL::ConcatParams>(op);
      EXPECT_EQ(p.inputs, tensors);
      EXPECT_EQ(p.axis, Port0(axis));
    } else {
      const auto& p = Params<VTL::StackParams>(op);
      EXPECT_EQ(p.inputs, tensors);
      EXPECT_EQ(p.axis, 0);
    }
    EXPECT_EQ(InputsOf(op), nodes);
    EXPECT_EQ(VTL::FromHandle(op)->GetName(), "list");
  }
}

// A handle from another graph is valid in itself but has no node in this one. The refusal names
// the operation, so the foreign constant has a name found nowhere else in the test.
TEST_F(ShapeOpTest, ConcatInputOfAnotherGraph) {
  vtl_graph other = nullptr;
  ASSERT_EQ(vtlCreateGraph(nullptr, &other), VTL_OK);
  vtl_op_desc stranger = Desc(VTL_OP_CONST, "stranger");
  stranger.constant.info = Info(F32, C, 2);
  vtl_op foreign = nullptr;
  ASSERT_EQ(vtlCreateOperation(other, &stranger, &foreign), VTL_OK);
  // The first input is a proper one of the same data type and layout, which leaves the foreign
  // graph as the only fault.
  vtl_op inputs[] = {Const("a", F32, C), foreign};
  vtl_op_desc desc = Desc(VTL_OP_CONCAT, "concat");
  desc.concat = {2, inputs, Const("axis", I32, SCALAR)};
  EXPECT_TRUE(Refuses(desc, VTL_ERROR_INTERNAL,
                      "Operation not found: stranger. Ensure the graph is valid and topologically "
                      "sorted"));
  // Released after the check and not before it, because the descriptor still refers to an
  // operation of that graph.
  vtlReleaseGraph(other);
}

// Reshape, Shape, Slice, Pad and Fill: fixed inputs, each case names the refused one.
TEST_F(ShapeOpTest, Reshape) {
  // Rows list the two inputs; the status of a refusal is the same for each of them and is not
  // repeated.
  struct Case {
    Spec input, shape;
    std::string message;  // empty: accepted
  };
  // The layouts of both inputs are checked before either data type. An int32 input with a shape of
  // layout NC reports the layout, although int32 is itself refused in the next row.
  const Case cases[] = {
      {{"in", F32, NCHW}, {"shape", I32, C}, ""},
      {{"in", F16, HW}, {"shape", I32, C}, ""},
      {{}, {"shape", I32, C}, kNullHandle},
      {{"in", F32, NCHW}, {}, kNullHandle},
      {{"in", F32, SCALAR}, {"shape", I32, C}, LayoutRefusal("in", "Scalar", kDataLayoutsText)},
      {{"in", I32, NCHW}, {"shape", I32, NC}, "Bad shape layout: NC, supported: C"},
      {{"in", I32, NCHW}, {"shape", F32, C}, DataTypeRefusal("in", "int32", kFloatText)},
      {{"in", F32, NCHW}, {"shape", F32, C}, "Bad shape data type: float32, supported: int32"},
  };
  for (const Case& c : cases) {
    FreshGraph();
    vtl_op_desc desc = Desc(VTL_OP_RESHAPE, "reshape");
    desc.reshape = {Make(c.input), Make(c.shape)};
    if (!c.message.empty()) {
      EXPECT_TRUE(Refuses(desc, VTL_ERROR_BAD_PARAMETER, c.message));
      continue;
    }
    // The output keeps the data type and layout of the input. The shape is an ordinary input whose
    // values do not affect the layout.
    vtl_op op = ExpectCreated(desc, VTL_OP_RESHAPE, c.input.dtype, c.input.layout,
                              {desc.reshape.input, desc.reshape.shape});
    const auto& p = Params<VTL::ReshapeParams>(op);
    EXPECT_EQ(p.input, Port0(desc.reshape.input));
    EXPECT_EQ(p.shape, Port0(desc.reshape.shape));
  }
}

// The result is int32 in layout C whatever the input is, so the record has to keep the input's
// layout separately.
TEST_F(ShapeOpTest, Shape) {
  vtl_op input = Const("in", F16, NHWC);
  vtl_op_desc desc = Desc(VTL_OP_SHAPE, "shape");
  desc.unary.input = input;
  vtl_op op = ExpectCreated(desc, VTL_OP_SHAPE, I32, C, {input});
  const auto& p = Params<VTL::ShapeParams>(op);
  EXPECT_EQ(p.input, Port0(input));
  EXPECT_EQ(p.layout, static_cast<uint32_t>(NHWC));

  // The name "shape" is already taken in this graph, which is not renewed between the steps.
  desc.op_name = "shape2";
  desc.unary.input = Const("scalar", I32, SCALAR);
  EXPECT_EQ(Params<VTL::ShapeParams>(Create(desc)).layout, static_cast<uint32_t>(SCALAR));
  // By now "shape2" is taken too. The data type is still what gets reported, so the input is
  // checked before the name.
  desc.unary.input = Const("bytes", U8, HWIO);
  EXPECT_TRUE(
      Refuses(desc, VTL_ERROR_BAD_PARAMETER, DataTypeRefusal("bytes", "uint8", kFloatOrInt32Text)));
  desc.unary.input = nullptr;
  EXPECT_TRUE(Refuses(desc, VTL_ERROR_BAD_PARAMETER, kNullHandle));
}

// Axes is the one optional input. The others must be given, and the input may have any of the
// tested layouts.
TEST_F(ShapeOpTest, Slice) {
  struct Case {
    const char* label;
    Spec input, axes, starts, ends, steps;
    std::string message = {};  // empty: accepted
  };
  const Spec in{"in", F16, NCHW}, starts{"starts", I32, C}, ends{"ends", I32, C},
      steps{"steps", I32, C};
  // The layouts of starts, ends and steps come first, then the input's data type, then the data
  // types of the bounds, and the axes last. Two rows show this with double faults: a uint8 input
  // with steps of layout NC reports the steps, and bad ends together with bad axes report the
  // ends.
  const Case cases[] = {
      {"without axes", in, {}, starts, ends, steps},
      {"with axes and scalar bounds",
       {"in", I32, SCALAR},
       {"axes", I32, C},
       {"starts", I32, SCALAR},
       {"ends", I32, SCALAR},
       {"steps", I32, SCALAR}},
      {"null input", {}, {}, starts, ends, steps, kNullHandle},
      {"null steps", in, {}, starts, ends, {}, kNullHandle},
      {"any layout, then the data type",
       {"in", U8, OIHW},
       {},
       starts,
       ends,
       steps,
       DataTypeRefusal("in", "uint8", kFloatOrInt32Text)},
      {"steps layout before input data type",
       {"in", U8, NCHW},
       {},
       starts,
       ends,
       {"steps", F32, NC},
       "Bad steps layout: NC, supported: Scalar or C"},
      {"starts data type",
       in,
       {},
       {"starts", F32, C},
       ends,
       {"steps", F32, C},
       "Bad starts data type: float32, supported: int32"},
      {"ends data type",
       in,
       {},
       starts,
       {"ends", F16, SCALAR},
       steps,
       "Bad ends data type: float16, supported: int32"},
      {"bounds before axes",
       in,
       {"axes", F32, HW},
       starts,
       {"ends", F16, SCALAR},
       steps,
       "Bad ends data type: float16, supported: int32"},
      {"axes layout",
       in,
       {"axes", F32, HW},
       starts,
       ends,
       steps,
       "Bad axes layout: HW, supported: Scalar or C"},
      {"axes data type",
       in,
       {"axes", F32, C},
       starts,
       ends,
       steps,
       "Bad axes data type: float32, supported: int32"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FreshGraph();
    vtl_op_desc desc = Desc(VTL_OP_SLICE, "slice");
    desc.slice = {Make(c.input), Make(c.axes), Make(c.starts), Make(c.ends), Make(c.steps)};
    if (!c.message.empty()) {
      EXPECT_TRUE(Refuses(desc, VTL_ERROR_BAD_PARAMETER, c.message));
      continue;
    }
    vtl_op op = Create(desc);
    EXPECT_EQ(TypeOf(op), VTL_OP_SLICE);
    EXPECT_EQ(DataType(op), c.input.dtype);
    EXPECT_EQ(Layout(op), c.input.layout);
    const auto& d = desc.slice;
    std::vector<vtl_op> nodes = {d.input, d.starts, d.ends, d.steps};
    // Axes given by the caller take the second place among the node's inputs, directly after the
    // data. Without them the list has four entries and no gap.
    if (d.axes) nodes.insert(nodes.begin() + 1, d.axes);
    EXPECT_EQ(InputsOf(op), nodes);
    const auto& p = Params<VTL::SliceParams>(op);
    EXPECT_EQ(p.input, Port0(d.input));
    // A missing axes input is stored as a null tensor, so a reader of the record must test for it.
    EXPECT_EQ(p.axes, d.axes ? Port0(d.axes) : nullptr);
    EXPECT_EQ(p.starts, Port0(d.starts));
    EXPECT_EQ(p.ends, Port0(d.ends));
    EXPECT_EQ(p.steps, Port0(d.steps));
  }
}

// The count of pads must equal the number of dimensions of the input's layout: 4 for NCHW, 3 for
// HWC and 0 for a scalar.
TEST_F(ShapeOpTest, Pad) {
  struct Case {
    Spec input;
    size_t num_dims;
    vtl_status status = VTL_OK;
    std::string message = "";
  };
  // The uint8 row also has a wrong count, 7, and shows that the data type is checked first. A
  // count of 1000 is reported as it is.
  const Case cases[] = {
      {{"in", F32, NCHW}, 4},
      {{"in", I32, SCALAR}, 0},
      {{"in", F16, HWC}, 3},
      {{"in", F32, NCHW}, 5, VTL_ERROR_BAD_PARAMETER, "Bad num_dims parameter: 5, expected: 4"},
      {{"in", F32, C}, 1000, VTL_ERROR_BAD_PARAMETER, "Bad num_dims parameter: 1000, expected: 1"},
      {{"in", F32, SCALAR}, 1, VTL_ERROR_BAD_PARAMETER, "Bad num_dims parameter: 1, expected: 0"},
      {{"in", U8, NCHW},
       7,
       VTL_ERROR_BAD_PARAMETER,
       DataTypeRefusal("in", "uint8", kFloatOrInt32Text)},
      {{}, 4, VTL_ERROR_BAD_PARAMETER, kNullHandle},
  };
  for (const Case& c : cases) {
    FreshGraph();
    vtl_op_desc desc = Desc(VTL_OP_PAD, "pad");
    desc.pad.input = Make(c.input);
    desc.pad.mode = 3;
    // Negative zero equals zero in a comparison, so the sign bit is tested below to show that the
    // value is kept exactly.
    desc.pad.value = -0.0f;
    desc.pad.num_dims = c.num_dims;
    // All five entries are filled whatever the count is. Entries beyond num_dims then hold values
    // that would show up in the record if too many were copied.
    for (int i = 0; i < 5; ++i) {
      desc.pad.pads_begin[i] = i + 1;
      desc.pad.pads_end[i] = -(i + 1);
    }
    if (c.status) {
      EXPECT_TRUE(Refuses(desc, c.status, c.message));
      continue;
    }
    vtl_op op = ExpectCreated(desc, VTL_OP_PAD, c.input.dtype, c.input.layout, {desc.pad.input});
    const auto& p = Params<VTL::PadParams>(op);
    EXPECT_EQ(p.input, Port0(desc.pad.input));
    EXPECT_EQ(p.mode, 3u);
    EXPECT_TRUE(std::signbit(p.value));
    // With a count of 3 the record must hold 1, 2, 3 at the beginning and -1, -2, -3 at the end. A
    // scalar gives two empty lists.
    EXPECT_EQ(p.pads_begin, Vec(desc.pad.pads_begin, desc.pad.pads_begin + c.num_dims));
    EXPECT_EQ(p.pads_end, Vec(desc.pad.pads_end, desc.pad.pads_end + c.num_dims));
  }
}

// The data type of the output comes from the value, and its layout comes from the descriptor and
// not from an input.
TEST_F(ShapeOpTest, Fill) {
  struct Case {
    Spec shape, value;
    vtl_layout layout;
    vtl_status status = VTL_OK;
    std::string message = "";
  };
  const Spec shape{"shape", I32, C};
  // Layout 777 has no name but is accepted, while the undefined layout is refused as an internal
  // error. Both input layouts are checked before the shape's data type. An int32 value is refused
  // with a message of its own form, without the operation's name.
  const Case cases[] = {
      {shape, {"value", F32, SCALAR}, NCHW},
      {shape, {"value", U8, SCALAR}, C},
      {shape, {"value", VTL_DTYPE_INT16, SCALAR}, static_cast<vtl_layout>(777)},
      {shape,
       {"value", F32, SCALAR},
       UNDEFINED,
       VTL_ERROR_INTERNAL,
       "Unspecified operation output layout"},
      {{}, {"value", F32, SCALAR}, C, VTL_ERROR_BAD_PARAMETER, kNullHandle},
      {shape, {}, C, VTL_ERROR_BAD_PARAMETER, kNullHandle},
      {{"shape", F32, NC},
       {"value", I32, C},
       C,
       VTL_ERROR_BAD_PARAMETER,
       "Bad shape layout: NC, supported: C"},
      {{"shape", F32, C},
       {"value", I32, C},
       C,
       VTL_ERROR_BAD_PARAMETER,
       "Bad value layout: C, supported: Scalar"},
      {{"shape", F32, C},
       {"value", I32, SCALAR},
       C,
       VTL_ERROR_BAD_PARAMETER,
       "Bad shape data type: float32, supported: int32"},
      {shape,
       {"value", I32, SCALAR},
       C,
       VTL_ERROR_BAD_PARAMETER,
       "Bad value.dtype parameter: int32"},
  };
  for (const Case& c : cases) {
    FreshGraph();
    vtl_op_desc desc = Desc(VTL_OP_FILL, "fill");
    desc.fill = {Make(c.shape), Make(c.value), c.layout};
    if (c.status) {
      EXPECT_TRUE(Refuses(desc, c.status, c.message));
      continue;
    }
    vtl_op op = ExpectCreated(desc, VTL_OP_FILL, c.value.dtype, c.layout,
                              {desc.fill.shape, desc.fill.value});
    const auto& p = Params<VTL::FillParams>(op);
    EXPECT_EQ(p.shape, Port0(desc.fill.shape));
    EXPECT_EQ(p.value, Port0(desc.fill.value));
  }
}

// Squeeze and Unsqueeze: a layout, the axes, and the output layout or the refusal.
struct AxesCase {
  vtl_layout layout;
  Vec axes;
  // For an accepted row this is the real expectation, also when it is UNDEFINED, which Squeeze
  // yields without axes. Refused rows do not read it.
  vtl_layout output = UNDEFINED;
  // The axes as the record keeps them: made non-negative and sorted, so 3, 2 becomes 2, 3.
  // Reductions keep the given order instead.
  Vec stored = {};
  vtl_status status = VTL_OK;
  std::string message = "";
  // Lets a row claim more axes than it lists, to reach the check of the count.
  size_t num_axes = SIZE_MAX;  // the count of axes unless given
};

// Builds the descriptor for either operation, so that both share the tables and the loop.
vtl_op_desc AxesDesc(vtl_op_type type, vtl_op input, const AxesCase& c) {
  vtl_op_desc desc = Desc(type, "axes");
  // The two members must have the same type, or this expression could not yield a reference to
  // write through.
  auto& d = type == VTL_OP_SQUEEZE ? desc.squeeze : desc.unsqueeze;
  d.input = input;
  d.num_axes = c.num_axes == SIZE_MAX ? c.axes.size() : c.num_axes;
  // Copies the listed axes, not the claimed number. A claim of 1000 thus writes one entry and
  // nothing past the array.
  std::copy(c.axes.begin(), c.axes.end(), d.axes);
  return desc;
}

class AxesTest : public ShapeOpTest {
 protected:
  // P is the record class to read back, and N is deduced from the table. Each row gets its own
  // graph, since the input and the operation are always called "in" and "axes".
  template <class P, size_t N>
  void RunAxesCases(vtl_op_type type, vtl_dtype dtype, const AxesCase (&cases)[N]) {
    for (const AxesCase& c : cases) {
      SCOPED_TRACE(testing::Message() << c.layout << " " << testing::PrintToString(c.axes));
      FreshGraph();
      vtl_op input = Const("in", dtype, c.layout);
      const vtl_op_desc desc = AxesDesc(type, input, c);
      if (c.status) {
        EXPECT_TRUE(Refuses(desc, c.status, c.message));
        continue;
      }
      vtl_op op = ExpectCreated(desc, type, dtype, c.output, {input});
      ASSERT_NE(op, nullptr);
      const auto& p = Params<P>(op);
      EXPECT_EQ(p.input, Port0(input));
      EXPECT_EQ(p.axes, c.stored);
      // Only Squeeze is checked for the input's layout. The condition is settled at compile time,
      // so the line is not compiled for the Unsqueeze record and that class needs no such field.
      if constexpr (std::is_same_v<P, VTL::SqueezeParams>) {
        EXPECT_EQ(p.layout, static_cast<uint32_t>(c.layout));
      }
    }
  }
};

// The remaining letters must name a layout: NCHW without 3 and 2 leaves NC, and HWC without -1
// leaves HW, but NCHW without 1 leaves nothing known.
TEST_F(AxesTest, SqueezeDropsTheLettersOfItsAxes) {
  const std::string unsupported = "Layout is unsupported";
  // Without axes the call succeeds with an undefined output layout, even for OIHW, which is
  // refused as soon as one axis is given. A repeated axis is accepted and stays in the record
  // twice. Axis numbers are checked against the input's own dimensions, so 4 is too large for
  // NCHW.
  const AxesCase cases[] = {
      {NCHW, {3, 2}, NC, {2, 3}},
      {NCHW, {-1, -2}, NC, {2, 3}},
      {NCHW, {1, 2}, NC, {1, 2}},  // the name NW counts as NC
      {NCHW, {0}, CHW, {0}},
      {NCHW, {0, 0}, CHW, {0, 0}},
      {NCHW, {0, 1, 2, 3}, SCALAR, {0, 1, 2, 3}},
      {NHWC, {0}, HWC, {0}},
      {NHWC, {1, 2}, NC, {1, 2}},
      {HW, {0, 1}, SCALAR, {0, 1}},
      {CHW, {0}, HW, {0}},
      {HWC, {-1}, HW, {2}},
      {NC, {0}, C, {0}},
      {C, {0}, SCALAR, {0}},
      {NCHW, {}, UNDEFINED, {}},
      {OIHW, {}, UNDEFINED, {}},
      {NCHW, {1}, UNDEFINED, {}, VTL_ERROR_UNSUPPORTED_DATA, unsupported},
      {NHWC, {3}, UNDEFINED, {}, VTL_ERROR_UNSUPPORTED_DATA, unsupported},
      {NC, {1}, UNDEFINED, {}, VTL_ERROR_UNSUPPORTED_DATA, unsupported},
      {CHW, {1}, UNDEFINED, {}, VTL_ERROR_UNSUPPORTED_DATA, unsupported},
      {NCHW,
       {4},
       UNDEFINED,
       {},
       VTL_ERROR_UNSUPPORTED_DATA,
       "Axis value 4 is out of the range: [-4, 4)"},
      {NCHW,
       {0, -5},
       UNDEFINED,
       {},
       VTL_ERROR_UNSUPPORTED_DATA,
       "Axis value -5 is out of the range: [-4, 4)"},
      {SCALAR,
       {0},
       UNDEFINED,
       {},
       VTL_ERROR_UNSUPPORTED_DATA,
       "Axis value 0 is out of the range: [-0, 0)"},
      {OIHW, {0}, UNDEFINED, {}, VTL_ERROR_INTERNAL, kMissingKey},
      {HWIO, {3}, UNDEFINED, {}, VTL_ERROR_INTERNAL, kMissingKey},
      {NCHW, {0}, UNDEFINED, {}, VTL_ERROR_BAD_PARAMETER, "Bad num_axes parameter: 6", 6},
      {NCHW, {0}, UNDEFINED, {}, VTL_ERROR_BAD_PARAMETER, "Bad num_axes parameter: 1000", 1000},
  };
  RunAxesCases<VTL::SqueezeParams>(VTL_OP_SQUEEZE, F16, cases);
}

// Each new axis is a place that matches any letter. C with a new axis 0 becomes ?C, which fits NC,
// and HW with a new axis 2 becomes HW?, which fits HWC.
TEST_F(AxesTest, UnsqueezeInsertsWildcardLetters) {
  // The space at the end belongs to the message; the text for Squeeze has none.
  const std::string unsupported = "Layout is unsupported ";
  // Axes refer to the output, so their range covers the old and the new dimensions. For C with one
  // axis it is [-2, 2), and for NCHW with two it is [-6, 6). Duplicates are found after
  // normalising: C with axes 1 and -2 has three output dimensions, so -2 becomes 1 and clashes.
  // Unlike Squeeze, an empty list is refused.
  const AxesCase cases[] = {
      {C, {0}, NC, {0}},
      {CHW, {0}, NCHW, {0}},
      {HWC, {-4}, NHWC, {0}},
      {NC, {2, 3}, NCHW, {2, 3}},
      {SCALAR, {0}, C, {0}},
      {SCALAR, {1, 0}, NC, {0, 1}},
      {HW, {0}, CHW, {0}},
      {HW, {2}, HWC, {2}},
      {HW, {0, 1}, NCHW, {0, 1}},
      {C, {0, 1, 2}, NHWC, {0, 1, 2}},
      {C, {1}, UNDEFINED, {}, VTL_ERROR_UNSUPPORTED_DATA, unsupported},
      {NC, {3, -4}, UNDEFINED, {}, VTL_ERROR_UNSUPPORTED_DATA, unsupported},
      {NCHW, {0}, UNDEFINED, {}, VTL_ERROR_UNSUPPORTED_DATA, unsupported},
      {C,
       {0, 0},
       UNDEFINED,
       {},
       VTL_ERROR_BAD_PARAMETER,
       "Axes should not contain any duplicate entries "},
      {C,
       {1, -2},
       UNDEFINED,
       {},
       VTL_ERROR_BAD_PARAMETER,
       "Axes should not contain any duplicate entries "},
      {NCHW,
       {6, 0},
       UNDEFINED,
       {},
       VTL_ERROR_UNSUPPORTED_DATA,
       "Axis value 6 is out of the range: [-6, 6)"},
      {C,
       {-3},
       UNDEFINED,
       {},
       VTL_ERROR_UNSUPPORTED_DATA,
       "Axis value -3 is out of the range: [-2, 2)"},
      {C, {}, UNDEFINED, {}, VTL_ERROR_BAD_PARAMETER, "Axes are required parameters "},
      {C, {0}, UNDEFINED, {}, VTL_ERROR_BAD_PARAMETER, "Bad num_axes parameter: 6", 6},
      {OIHW, {0}, UNDEFINED, {}, VTL_ERROR_INTERNAL, kMissingKey},
      {HWIO, {4}, UNDEFINED, {}, VTL_ERROR_INTERNAL, kMissingKey},
  };
  RunAxesCases<VTL::UnsqueezeParams>(VTL_OP_UNSQUEEZE, I32, cases);
}

TEST_F(AxesTest, SqueezeAndUnsqueezeCheckTheirInput) {
  for (vtl_op_type type : {VTL_OP_SQUEEZE, VTL_OP_UNSQUEEZE}) {
    FreshGraph();
    // The input checks come before the count of axes.
    const AxesCase c{C, {0}, UNDEFINED, {}, VTL_OK, "", 9};
    // The claimed count of 9 would be refused as well, so the message shows which check runs
    // first.
    EXPECT_TRUE(Refuses(AxesDesc(type, nullptr, c), VTL_ERROR_BAD_PARAMETER, kNullHandle));
    EXPECT_TRUE(Refuses(AxesDesc(type, Const("in", U8, C), c), VTL_ERROR_BAD_PARAMETER,
                        DataTypeRefusal("in", "uint8", kFloatOrInt32Text)));
  }
}

// Every permutation of every layout against the table of accepted and convertible results.
TEST_F(ShapeOpTest, TransposeOfEveryPermutation) {
  // The key is the input layout with the permutation, where each entry names the input axis that
  // moves to that place. NCHW with 0, 2, 3, 1 takes N, H, W and C and so gives NHWC.
  const std::map<std::pair<vtl_layout, Vec>, vtl_layout> accepted = {
      {{NCHW, {0, 1, 2, 3}}, NCHW}, {{NCHW, {0, 2, 3, 1}}, NHWC}, {{NHWC, {0, 1, 2, 3}}, NHWC},
      {{NHWC, {0, 3, 1, 2}}, NCHW}, {{OIHW, {0, 1, 2, 3}}, OIHW}, {{HWIO, {2, 3, 1, 0}}, OIHW},
      {{CHW, {0, 1, 2}}, CHW},      {{CHW, {2, 0, 1}}, HWC},      {{HWC, {0, 1, 2}}, HWC},
      {{HWC, {1, 2, 0}}, CHW},      {{NC, {0, 1}}, NC},           {{C, {0}}, C},
  };
  // Refused with -140: the result names a layout that is neither the input's nor its
  // counterpart.
  const std::map<std::pair<vtl_layout, Vec>, std::string> not_convertible = {
      {{NCHW, {3, 1, 2, 0}}, "Cannot convert NCHW layout to OIHW"},
      {{NHWC, {2, 3, 1, 0}}, "Cannot convert NHWC layout to OIHW"},
      {{OIHW, {3, 1, 2, 0}}, "Cannot convert OIHW layout to NCHW"},
      {{OIHW, {3, 2, 0, 1}}, "Cannot convert OIHW layout to NHWC"},
      {{HWIO, {0, 1, 2, 3}}, "Cannot convert HWIO layout to NHWC"},
      {{HWIO, {0, 3, 1, 2}}, "Cannot convert HWIO layout to NCHW"},
      {{HW, {0, 1}}, "Cannot convert HW layout to NC"},
  };
  int created = 0;
  for (vtl_layout layout : VTL::AllLayouts) {
    // A layout without dimensions gives an empty permutation. The loop body still runs once for
    // it, because the condition is tested at the end.
    Vec perm(VTL::GetLayoutNumDims(layout));
    // Starting in ascending order is required: next_permutation moves upwards and returns false
    // after the last arrangement, so a later start would skip some. Four dimensions give 24
    // rounds.
    for (size_t i = 0; i < perm.size(); ++i) perm[i] = static_cast<int32_t>(i);
    do {
      SCOPED_TRACE(testing::Message() << layout << " " << testing::PrintToString(perm));
      FreshGraph();
      vtl_op input = Const("in", F32, layout);
      vtl_op_desc desc = Desc(VTL_OP_TRANSPOSE, "transpose");
      desc.transpose.input = input;
      desc.transpose.num_axes = perm.size();
      std::copy(perm.begin(), perm.end(), desc.transpose.perm);
      const auto key = std::make_pair(layout, perm);
      // Success is looked up first, then the refusals with an exact text. Whatever is in neither
      // table must be refused as an unsupported permutation, so a newly supported one fails here
      // until it is listed.
      if (auto it = accepted.find(key); it != accepted.end()) {
        vtl_op op = ExpectCreated(desc, VTL_OP_TRANSPOSE, F32, it->second, {input});
        ASSERT_NE(op, nullptr);
        ++created;
        EXPECT_EQ(Params<VTL::TransposeParams>(op).input, Port0(input));
      } else if (auto it = not_convertible.find(key); it != not_convertible.end()) {
        EXPECT_TRUE(Refuses(desc, VTL_ERROR_INTERNAL, it->second));
      } else {
        vtl_op op = nullptr;
        EXPECT_EQ(vtlCreateOperation(graph_, &desc, &op), VTL_ERROR_BAD_PARAMETER);
        // Finding the text at position 0 tests for a prefix. The numbers are left out because the
        // message may list them in another order than the one given.
        EXPECT_EQ(std::string(vtlGetLastError()).rfind("Unsupported axes permutation: [", 0), 0u)
            << vtlGetLastError();
      }
    } while (std::next_permutation(perm.begin(), perm.end()));
  }
  // Catches an accepted entry that the loops never reach, for instance one with a mistyped
  // permutation, which would otherwise go unnoticed.
  EXPECT_EQ(created, static_cast<int>(accepted.size()));
}

TEST_F(ShapeOpTest, TransposeRefusals) {
  struct Case {
    Spec input;
    Vec perm;
    vtl_status status;
    std::string message;
  };
  // The message does not repeat the caller's permutation for NCHW: 1, 0, 2, 3 is printed as [3, 0,
  // 1, 2]. A uint8 input with too few axes reports the data type, so the count is checked after
  // it. The range is checked once the count is right.
  const Case cases[] = {
      {{"in", F32, NC}, {1, 0}, VTL_ERROR_BAD_PARAMETER, "Unsupported axes permutation: [1, 0]"},
      {{"in", F32, NCHW},
       {1, 0, 2, 3},
       VTL_ERROR_BAD_PARAMETER,
       "Unsupported axes permutation: [3, 0, 1, 2]"},
      {{"in", I32, SCALAR}, {}, VTL_ERROR_BAD_PARAMETER, "Unsupported axes permutation: []"},
      {{"in", F32, NCHW},
       {0, 2, 3},
       VTL_ERROR_BAD_PARAMETER,
       "Bad num_inputs parameter: 3, expected: 4"},
      {{"in", F32, C},
       {0, 0, 0, 0, 0},
       VTL_ERROR_BAD_PARAMETER,
       "Bad num_inputs parameter: 5, expected: 1"},
      {{"in", F32, NCHW},
       {0, 4, 1, 2},
       VTL_ERROR_UNSUPPORTED_DATA,
       "Axis value 4 is out of the range: [-4, 4)"},
      {{"in", F32, HW},
       {0, -3},
       VTL_ERROR_UNSUPPORTED_DATA,
       "Axis value -3 is out of the range: [-2, 2)"},
      {{"in", U8, NCHW},
       {0},
       VTL_ERROR_BAD_PARAMETER,
       DataTypeRefusal("in", "uint8", kFloatOrInt32Text)},
      {{}, {0}, VTL_ERROR_BAD_PARAMETER, kNullHandle},
  };
  for (const Case& c : cases) {
    FreshGraph();
    vtl_op_desc desc = Desc(VTL_OP_TRANSPOSE, "transpose");
    desc.transpose.input = Make(c.input);
    desc.transpose.num_axes = c.perm.size();
    std::copy(c.perm.begin(), c.perm.end(), desc.transpose.perm);
    EXPECT_TRUE(Refuses(desc, c.status, c.message));
  }
  // A count beyond the array is refused by the count check before any entry is read.
  vtl_op_desc desc = Desc(VTL_OP_TRANSPOSE, "transpose");
  desc.transpose.input = Const("nchw", F32, NCHW);
  // Only the count is set, so the entries keep what Desc gave them. The row table could not
  // express this, as it copies as many entries as it counts.
  desc.transpose.num_axes = 1000;
  EXPECT_TRUE(
      Refuses(desc, VTL_ERROR_BAD_PARAMETER, "Bad num_inputs parameter: 1000, expected: 4"));
}

// Negative entries are normalised before the permutation is compared with the supported ones.
TEST_F(ShapeOpTest, TransposeWithNegativeAxes) {
  vtl_op_desc desc = Desc(VTL_OP_TRANSPOSE, "transpose");
  desc.transpose.input = Const("in", F16, NCHW);
  desc.transpose.num_axes = 4;
  // With four dimensions -2 becomes 2 and -1 becomes 3. The result is 0, 2, 3, 1, which turns NCHW
  // into NHWC.
  const int32_t perm[] = {0, -2, -1, 1};
  std::copy(std::begin(perm), std::end(perm), desc.transpose.perm);
  vtl_op op = Create(desc);
  EXPECT_EQ(Layout(op), NHWC);
  EXPECT_EQ(DataType(op), F16);
}

}  // namespace
}  // namespace vtl_test
