// GraphDef tensor and shape converters: what each makes, the StridedSlice bounds and the limits
// of the descriptions' lists.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "tests/support/tf_convert_test.h"

namespace vtl_test {
namespace {

using Vec = std::vector<int32_t>;
using Names = std::vector<std::string>;
// The end bound expected where an axis runs to its end: an entry whose end_mask bit is set, or an
// axis covered by the ellipsis, gets this value in place of a number.
constexpr int32_t kWhole = std::numeric_limits<int32_t>::max();
constexpr auto FLOAT = tensorflow::DT_FLOAT, HALF = tensorflow::DT_HALF;

// Takes dims by value because it pads the list with zeros to the five entries of info.shape. The
// comparison so also demands zeros after the last real axis: {7} is checked as 7, 0, 0, 0, 0, and
// the empty list of a scalar as five zeros.
void ExpectInfo(const vtl_tensor_info& info, vtl_dtype dtype, vtl_layout layout,
                std::vector<uint32_t> dims) {
  EXPECT_EQ(info.dtype, dtype);
  EXPECT_EQ(info.layout, layout);
  dims.resize(5);
  EXPECT_EQ(std::vector<uint32_t>(info.shape, info.shape + 5), dims);
}

// A half Scalar constant: two bytes of data, no 32-bit value.
void HalfScalar(TfGraph& g, const std::string& name) {
  // The length 2 is needed because the data starts with a zero byte: a string built from the
  // literal alone would end there and be empty.
  g.Const(name, ContentTensor(HALF, {}, std::string("\x00\x3c", 2)));
}

// A slice of x by three constants, with every mask attribute.
TfNode Slice(TfGraph& g, const std::string& name, std::vector<std::string> inputs,
             int64_t begin_mask = 0, int64_t end_mask = 0, int64_t ellipsis_mask = 0) {
  // Returns the node so that a caller can chain further attributes. slice_of in Refusals sets
  // new_axis_mask and shrink_axis_mask a second time this way, and its refusals for non-zero masks
  // depend on the later value being the one imported.
  return g.Node(name, "StridedSlice", inputs)
      .Int("begin_mask", begin_mask)
      .Int("end_mask", end_mask)
      .Int("ellipsis_mask", ellipsis_mask)
      .Int("new_axis_mask", 0)
      .Int("shrink_axis_mask", 0);
}

// Checks two separate things: that the slice reads its bounds from constants named after itself,
// and what these constants hold. The name check matters because the given begin, end and strides
// could hold equal numbers, so values alone would not show that new constants were made.
void ExpectSlice(vtl_graph graph, const std::string& name, const Vec& axes, const Vec& starts,
                 const Vec& ends, const Vec& steps) {
  const auto& slice = RecordOf<VTL::SliceParams>(graph, name);
  EXPECT_EQ(ProducerOf(slice.axes), name + "/axes");
  EXPECT_EQ(ProducerOf(slice.starts), name + "/starts");
  EXPECT_EQ(ProducerOf(slice.ends), name + "/ends");
  EXPECT_EQ(ProducerOf(slice.steps), name + "/strides");
  EXPECT_EQ(Int32Values(graph, name + "/axes"), axes);
  EXPECT_EQ(Int32Values(graph, name + "/starts"), starts);
  EXPECT_EQ(Int32Values(graph, name + "/ends"), ends);
  EXPECT_EQ(Int32Values(graph, name + "/strides"), steps);
}

// Round brackets make sixteen zeros; braces would make the two elements 16 and 0. The same holds
// for Vec(16, 0), Vec(33, 0) and Vec(1025, 1) in the refusals.
std::vector<int64_t> Sixteen() {
  return std::vector<int64_t>(16, 0);
}

// Each case has a name, a function that fills a GraphDef and a function that inspects the loaded
// graph. A new case needs its nodes in topological order, as an input is looked up among the nodes
// before it.
TEST(TfConvertTensorShapeTest, MainPaths) {
  const TfCase cases[] = {
      {"placeholder with unknown sizes",
       [](TfGraph& g) {
         // TensorFlow writes -1 for a size known only at run time. The description's sizes are
         // unsigned, so it becomes 0 there, while 224, 224 and 3 pass unchanged.
         g.Placeholder("x", {-1, 224, 224, 3});
       },
       [](vtl_graph graph) {
         ExpectInfo(Described(graph, "x").placeholder.info, VTL_DTYPE_FLOAT32, VTL_LAYOUT_NHWC,
                    {0, 224, 224, 3});
       }},
      {"placeholder shapes by rank",
       [](TfGraph& g) {
         // The layout follows from the number of axes alone: none gives SCALAR, one gives C and
         // two give HW. Four gave NHWC in the case above, and three have no layout and are refused
         // in Refusals.
         g.Placeholder("s", {}, tensorflow::DT_INT32);
         g.Placeholder("c", {7}, HALF);
         g.Placeholder("hw", {2, 3});
       },
       [](vtl_graph graph) {
         ExpectInfo(Described(graph, "s").placeholder.info, VTL_DTYPE_INT32, VTL_LAYOUT_SCALAR, {});
         ExpectInfo(Described(graph, "c").placeholder.info, VTL_DTYPE_FLOAT16, VTL_LAYOUT_C, {7});
         ExpectInfo(Described(graph, "hw").placeholder.info, VTL_DTYPE_FLOAT32, VTL_LAYOUT_HW,
                    {2, 3});
       }},
      {"placeholder from the first output shape",
       [](TfGraph& g) {
         // The attribute lists one shape per output and only the first counts: {4} gives layout C
         // and size 4. Reading the second would give HW with 1 and 2.
         g.Node("x", "Placeholder").Type("dtype", FLOAT).Shapes("_output_shapes", {{4}, {1, 2}});
       },
       [](vtl_graph graph) {
         ExpectInfo(Described(graph, "x").placeholder.info, VTL_DTYPE_FLOAT32, VTL_LAYOUT_C, {4});
       }},
      {"identity, assign and reshape",
       [](TfGraph& g) {
         g.Placeholder("x");
         g.Placeholder("y");
         g.Int32Const("shape", {2}, {1, 192});
         g.Node("id", "Identity", {"x"});
         // This Assign follows no VariableV2, so it becomes an operation of its own, with its
         // first input as the variable and its second as the value. An Assign right after a
         // VariableV2 is absorbed into that variable instead.
         g.Node("set", "Assign", {"x", "y"});
         g.Node("flat", "Reshape", {"x", "shape"});
       },
       [](vtl_graph graph) {
         EXPECT_EQ(Described(graph, "id").unary.input, FindOperation(graph, "x"));
         const vtl_op_desc assign = Described(graph, "set");
         EXPECT_EQ(assign.op_type, VTL_OP_ASSIGN);
         EXPECT_EQ(assign.assign.variable, FindOperation(graph, "x"));
         EXPECT_EQ(assign.assign.value, FindOperation(graph, "y"));
         // The new shape stays a graph input of the reshape: the record points at the constant's
         // output and holds no copied sizes.
         const auto& reshape = RecordOf<VTL::ReshapeParams>(graph, "flat");
         EXPECT_EQ(ProducerOf(reshape.input), "x");
         EXPECT_EQ(ProducerOf(reshape.shape), "shape");
       }},
      {"squeeze, expand dims and transpose",
       [](TfGraph& g) {
         g.Placeholder("x", {1, 8, 1, 3});
         g.Placeholder("c", {5});
         // x has two axes of size 1, at 0 and 2, but only axis 0 is named. NHWC therefore loses
         // just its N and becomes HWC; the W of size 1 stays.
         g.Node("sq", "Squeeze", {"x"}).Ints("squeeze_dims", {0});
         g.Int32Const("axis", {}, {0});
         // The axis comes as a constant input, and its value 0 is copied into the record's axes. A
         // new axis before the single C gives NC.
         g.Node("ex", "ExpandDims", {"c", "axis"});
         // Entry i of the permutation names the input axis that lands at i. Taking axes 0, 3, 1, 2
         // of N, H, W, C gives N, C, H, W, hence the NCHW expected below.
         g.Int32Const("perm", {4}, {0, 3, 1, 2});
         g.Node("tr", "Transpose", {"x", "perm"});
       },
       [](vtl_graph graph) {
         EXPECT_EQ(RecordOf<VTL::SqueezeParams>(graph, "sq").axes, (Vec{0}));
         EXPECT_EQ(OpNamed(graph, "sq").GetOutputLayout(0), VTL_LAYOUT_HWC);
         EXPECT_EQ(RecordOf<VTL::UnsqueezeParams>(graph, "ex").axes, (Vec{0}));
         EXPECT_EQ(OpNamed(graph, "ex").GetOutputLayout(0), VTL_LAYOUT_NC);
         EXPECT_EQ(ProducerOf(RecordOf<VTL::TransposeParams>(graph, "tr").input), "x");
         EXPECT_EQ(OpNamed(graph, "tr").GetOutputLayout(0), VTL_LAYOUT_NCHW);
       }},
      {"concat of three with the axis last, and a stack of two",
       [](TfGraph& g) {
         for (const char* name : {"a", "b", "c"}) g.Placeholder(name);
         g.Int32Const("axis", {}, {3});
         // N counts the joined tensors and leaves out the axis, so N = 3 goes with four inputs.
         // The axis must end up in concat.axis and not as a fourth entry of concat.inputs.
         g.Node("cat", "ConcatV2", {"a", "b", "c", "axis"}).Int("N", 3);
         g.Int32Const("i", {2}, {1, 2});
         g.Int32Const("j", {2}, {3, 4});
         // Pack carries its axis as an attribute, so unlike ConcatV2 it has exactly N inputs.
         g.Node("st", "Pack", {"i", "j"}).Int("N", 2).Int("axis", 0);
       },
       [](vtl_graph graph) {
         const auto& concat = RecordOf<VTL::ConcatParams>(graph, "cat");
         // Stops the check on a wrong count, because the next line indexes the list.
         ASSERT_EQ(concat.inputs.size(), 3u);
         EXPECT_EQ(ProducerOf(concat.inputs[2]), "c");
         EXPECT_EQ(ProducerOf(concat.axis), "axis");
         const auto& stack = RecordOf<VTL::StackParams>(graph, "st");
         ASSERT_EQ(stack.inputs.size(), 2u);
         EXPECT_EQ(ProducerOf(stack.inputs[1]), "j");
       }},
      {"fill takes the layout of the shape's rank",
       [](TfGraph& g) {
         g.FloatConst("value", {}, {1.5f});
         g.Int32Const("c", {1}, {8});
         g.Int32Const("hw", {2}, {2, 3});
         g.Int32Const("nhwc", {4}, {1, 2, 3, 4});
         // What counts is how many values the shape constant holds, not its own rank, which is 1
         // in all three cases. {8} gives C, {2, 3} gives HW and {1, 2, 3, 4} gives NHWC.
         for (const char* shape : {"c", "hw", "nhwc"})
           g.Node(std::string("fill_") + shape, "Fill", {shape, "value"});
       },
       [](vtl_graph graph) {
         EXPECT_EQ(OpNamed(graph, "fill_c").GetOutputLayout(0), VTL_LAYOUT_C);
         EXPECT_EQ(OpNamed(graph, "fill_hw").GetOutputLayout(0), VTL_LAYOUT_HW);
         EXPECT_EQ(OpNamed(graph, "fill_nhwc").GetOutputLayout(0), VTL_LAYOUT_NHWC);
         const auto& fill = RecordOf<VTL::FillParams>(graph, "fill_hw");
         EXPECT_EQ(ProducerOf(fill.shape), "hw");
         EXPECT_EQ(ProducerOf(fill.value), "value");
       }},
      {"top k on the last axis",
       [](TfGraph& g) {
         g.Placeholder("x");
         g.Int32Const("k", {}, {5});
         g.Node("top", "TopKV2", {"x", "k"});
       },
       [](vtl_graph graph) {
         const vtl_op_desc top = Described(graph, "top");
         // TopKV2 names no axis and works on the last one, which for the four axes of x is 3. The
         // k is read out of its constant into the description as a number, so it must be known at
         // import.
         EXPECT_EQ(top.top_k.axis, 3);
         EXPECT_EQ(top.top_k.k, 5u);
         EXPECT_EQ(top.top_k.input, FindOperation(graph, "x"));
       }},
  };
  ExpectLoads(cases);
}

// The converter writes four new constants before the slice, then drops the given begin, end and
// strides where nothing else needs them. The lists of operation names check both the order and the
// removal.
TEST(TfConvertTensorShapeTest, StridedSliceBuildsItsBoundsAndDropsTheGivenOnes) {
  const TfCase cases[] = {
      {"masked first and last axes",
       [](TfGraph& g) {
         g.Placeholder("x");
         g.Int32Const("b", {4}, {0, 1, 1, 0});
         g.Int32Const("e", {4}, {0, 5, 5, 0});
         g.Int32Const("s", {4}, {1, 1, 1, 1});
         // Both masks are 9, binary 1001, so bits 0 and 3 mark the first and last entries. Their
         // ends of 0 turn into kWhole, while entries 1 and 2 keep their range from 1 to 5.
         Slice(g, "sl", {"x", "b", "e", "s"}, 9, 9);
       },
       [](vtl_graph graph) {
         ExpectSlice(graph, "sl", {0, 1, 2, 3}, {0, 1, 1, 0}, {kWhole, 5, 5, kWhole}, {1, 1, 1, 1});
         EXPECT_EQ(OperationNames(graph),
                   (Names{"x", "sl/axes", "sl/starts", "sl/ends", "sl/strides", "sl"}));
       }},
      {"an ellipsis spans the axes the other entries leave",
       [](TfGraph& g) {
         g.Placeholder("x");
         g.Int32Const("b", {2}, {0, 0});
         g.Int32Const("e", {2}, {0, 6});
         g.Int32Const("s", {2}, {1, 2});
         // Ellipsis mask 1 makes entry 0 the ellipsis. The other entry takes one of the four axes
         // of x, so the ellipsis spans 4 - 1 = 3 of them: axes 0 to 2 get start 0, end kWhole and
         // step 1. Entry 1 moves to axis 3 with start 0, end 6 and step 2.
         Slice(g, "sl", {"x", "b", "e", "s"}, 0, 0, 1);
       },
       [](vtl_graph graph) {
         ExpectSlice(graph, "sl", {0, 1, 2, 3}, {0, 0, 0, 0}, {kWhole, kWhole, kWhole, 6},
                     {1, 1, 1, 2});
       }},
      {"one constant as begin and end leaves once",
       [](TfGraph& g) {
         g.Placeholder("x", {8});
         g.Int32Const("be", {1}, {2});
         g.Int32Const("s", {1}, {1});
         // The same constant is named twice, so the removal must cope with a bound that it has
         // already dropped for the other input.
         Slice(g, "sl", {"x", "be", "be", "s"});
       },
       [](vtl_graph graph) {
         EXPECT_EQ(OperationNames(graph),
                   (Names{"x", "sl/axes", "sl/starts", "sl/ends", "sl/strides", "sl"}));
       }},
      {"a bound that is also the sliced tensor stays",
       [](TfGraph& g) {
         g.Int32Const("c", {1}, {0});
         g.Int32Const("e", {1}, {1});
         g.Int32Const("s", {1}, {1});
         // Here c is begin and also the tensor being sliced. The new slice consumes it, so it has
         // to stay, while e and s have no other use and leave.
         Slice(g, "sl", {"c", "c", "e", "s"});
       },
       [](vtl_graph graph) {
         EXPECT_EQ(ProducerOf(RecordOf<VTL::SliceParams>(graph, "sl").input), "c");
         EXPECT_EQ(OperationNames(graph),
                   (Names{"c", "sl/axes", "sl/starts", "sl/ends", "sl/strides", "sl"}));
       }},
      {"bounds that others consume stay until the last slice that names them",
       [](TfGraph& g) {
         g.Placeholder("x", {8});
         g.Int32Const("b", {1}, {0});
         g.Int32Const("e", {1}, {4});
         g.Int32Const("s", {1}, {1});
         // This consumer keeps b in the graph after both slices have been converted.
         g.Node("used", "Identity", {"b"});
         // The first slice may not drop e and s, since the node after it still names them. The
         // second has no such follower and drops both; if the first had done so, the second could
         // not resolve its inputs.
         Slice(g, "first", {"x", "b", "e", "s"});
         Slice(g, "second", {"x", "b", "e", "s"});
       },
       [](vtl_graph graph) {
         EXPECT_NE(FindOperation(graph, "b"), nullptr);
         EXPECT_EQ(FindOperation(graph, "e"), nullptr);
         EXPECT_EQ(FindOperation(graph, "s"), nullptr);
         // Each slice owns a full set of bounds, so the two stay independent although they were
         // built from the same constants.
         ExpectSlice(graph, "first", {0}, {0}, {4}, {1});
         ExpectSlice(graph, "second", {0}, {0}, {4}, {1});
       }},
  };
  ExpectLoads(cases);
}

TEST(TfConvertTensorShapeTest, Refusals) {
  // Wraps a builder so that a placeholder x exists before its nodes. The returned function
  // outlives this call, so it must hold the builder by value.
  const auto x_and = [](auto more) {
    return [more](TfGraph& g) {
      g.Placeholder("x");
      more(g);
    };
  };
  // Builds a slice of x from lists whose lengths become the shapes of the constants, so unequal
  // lengths can be tried. The copies taken by [=] keep the lists alive until the case runs.
  const auto slice_of = [](std::vector<int32_t> begin, std::vector<int32_t> end,
                           std::vector<int32_t> strides, int64_t new_axis = 0, int64_t shrink = 0) {
    return [=](TfGraph& g) {
      g.Placeholder("x");
      g.Int32Const("b", {static_cast<int64_t>(begin.size())}, begin);
      g.Int32Const("e", {static_cast<int64_t>(end.size())}, end);
      g.Int32Const("s", {static_cast<int64_t>(strides.size())}, strides);
      Slice(g, "sl", {"x", "b", "e", "s"})
          .Int("new_axis_mask", new_axis)
          .Int("shrink_axis_mask", shrink);
    };
  };
  // Also passed as strides. A stride of 0 is not what these cases test: they expect the message
  // about a short list or about the mask.
  const Vec four = {0, 0, 0, 0};
  const TfRefusal cases[] = {
      {"placeholder without a shape",
       [](TfGraph& g) { g.Node("p", "Placeholder").Type("dtype", FLOAT); }, VTL_ERROR_INTERNAL,
       "Attribute not found: _output_shapes"},
      {"placeholder with no output shapes",
       [](TfGraph& g) {
         // The attribute exists but lists no shape, and this gives the same message as a missing
         // attribute.
         g.Node("p", "Placeholder").Type("dtype", FLOAT).Shapes("_output_shapes", {});
       },
       VTL_ERROR_INTERNAL, "Attribute not found: _output_shapes"},
      {"placeholder of three axes",
       [](TfGraph& g) {
         g.Placeholder("p", {1, 2, 3});
       },
       VTL_ERROR_INTERNAL, "Unknown data layout, shape: 1, 2, 3"},
      {"placeholder of doubles", [](TfGraph& g) { g.Placeholder("p", {2}, tensorflow::DT_DOUBLE); },
       VTL_ERROR_INTERNAL, "Unsupported TF data type: 2"},
      {"squeeze of sixteen axes",
       x_and([](TfGraph& g) { g.Node("sq", "Squeeze", {"x"}).Ints("squeeze_dims", Sixteen()); }),
       VTL_ERROR_BAD_PARAMETER, "Bad num_axes parameter: 16"},
      {"expand dims by sixteen axes", x_and([](TfGraph& g) {
         // These axes come from a constant rather than an attribute as in the squeeze above, yet
         // the same limit on the count applies.
         g.Int32Const("axes", {16}, Vec(16, 0));
         g.Node("ex", "ExpandDims", {"x", "axes"});
       }),
       VTL_ERROR_BAD_PARAMETER, "Bad num_axes parameter: 16"},
      {"transpose by sixteen axes", x_and([](TfGraph& g) {
         // The count is held against the four axes of x, so the message also gives the number
         // expected.
         g.Int32Const("perm", {16}, Vec(16, 0));
         g.Node("tr", "Transpose", {"x", "perm"});
       }),
       VTL_ERROR_BAD_PARAMETER, "Bad num_inputs parameter: 16, expected: 4"},
      {"transpose by a placeholder", x_and([](TfGraph& g) {
         // The permutation is needed at import, so a tensor whose values arrive only at run time
         // is refused.
         g.Placeholder("perm", {4}, tensorflow::DT_INT32);
         g.Node("tr", "Transpose", {"x", "perm"});
       }),
       VTL_ERROR_INTERNAL, "Requested params for Const, having params for Placeholder"},
      {"concat missing its axis", x_and([](TfGraph& g) {
         // The count expected is N + 1 = 4. With N = -1, as in the next case, that sum would be 0
         // and match a node without inputs, so N itself has to be refused.
         g.Node("cat", "ConcatV2", {"x", "x", "x"}).Int("N", 3);
       }),
       VTL_ERROR_INTERNAL, "Expected 4 inputs, got 3: x, x, x"},
      {"concat of N -1 without inputs", [](TfGraph& g) { g.Node("cat", "ConcatV2").Int("N", -1); },
       VTL_ERROR_BAD_PARAMETER, "Bad N parameter: -1"},
      {"stack of none", [](TfGraph& g) { g.Node("st", "Pack").Int("N", 0).Int("axis", 0); },
       VTL_ERROR_BAD_PARAMETER, "Bad N parameter: 0"},
      {"fill of three axes",
       [](TfGraph& g) {
         g.FloatConst("value", {}, {1.0f});
         g.Int32Const("shape", {3}, {2, 3, 4});
         g.Node("fill", "Fill", {"shape", "value"});
       },
       VTL_ERROR_INTERNAL, "Unknown data layout, shape: 2, 3, 4"},
      {"fill of a shape too long to list",
       [](TfGraph& g) {
         g.FloatConst("value", {}, {1.0f});
         // With this many values the message states only their count instead of listing them all.
         g.Int32Const("shape", {1025}, Vec(1025, 1));
         g.Node("fill", "Fill", {"shape", "value"});
       },
       VTL_ERROR_INTERNAL, "Unknown data layout, shape of 1025 values"},
      {"fill of a computed shape",
       [](TfGraph& g) {
         g.FloatConst("value", {}, {1.0f});
         // The type and the length are right, but a placeholder has no values from which to choose
         // a layout.
         g.Placeholder("shape", {2}, tensorflow::DT_INT32);
         g.Node("fill", "Fill", {"shape", "value"});
       },
       VTL_ERROR_INTERNAL, "Requested params for Const, having params for Placeholder"},
      {"top k without a value", x_and([](TfGraph& g) {
         // Two bytes do not fill one 32-bit value, so the constant reads as an empty list and
         // there is no first value to take as k.
         HalfScalar(g, "k");
         g.Node("top", "TopKV2", {"x", "k"});
       }),
       VTL_ERROR_INTERNAL, "Input data is empty"},
      {"slice without begin values",
       [](TfGraph& g) {
         g.Placeholder("x");
         // An empty begin is refused for having no data, before its length is compared with those
         // of end and strides.
         HalfScalar(g, "b");
         g.Int32Const("e", {1}, {1});
         g.Int32Const("s", {1}, {1});
         Slice(g, "sl", {"x", "b", "e", "s"});
       },
       VTL_ERROR_INTERNAL, "Input data is empty"},
      {"slice of 33 entries", slice_of(Vec(33, 0), Vec(33, 0), Vec(33, 1)), VTL_ERROR_BAD_PARAMETER,
       "Bad begin parameter: 33"},
      {"slice with a short end", slice_of(four, {1}, four), VTL_ERROR_BAD_PARAMETER,
       "Bad end parameter: 1"},
      {"slice with short strides", slice_of(four, four, {1, 1}), VTL_ERROR_BAD_PARAMETER,
       "Bad strides parameter: 2"},
      {"slice adding axes", slice_of(four, four, four, 1), VTL_ERROR_UNSUPPORTED_DATA,
       "Non-zero new_axis_mask is unsupported"},
      {"slice dropping axes", slice_of(four, four, four, 0, 2), VTL_ERROR_UNSUPPORTED_DATA,
       "Non-zero shrink_axis_mask is unsupported"},
  };
  ExpectRefusals(cases);
}

}  // namespace
}  // namespace vtl_test
