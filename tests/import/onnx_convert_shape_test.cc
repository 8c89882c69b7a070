// Reshape, Squeeze, Unsqueeze, Transpose, Concat, Slice, Pad, DepthToSpace and SpaceToDepth.
#include <limits>

#include "tests/support/onnx_convert_test.h"

namespace vtl_test {
namespace {

using OnnxShape = OnnxConvertTest;
// Used as an open end in the Slice test. Its negation is one above the int64 minimum, so
// -kInt64Max does not overflow.
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();

// In a Reshape, 0 keeps the input's extent at that position and -1 takes whatever remains, so a 2,
// 3, 4, 5 input would become 2, 60. That is exactly a flatten, which needs no shape tensor.
TEST_F(OnnxShape, ReshapeToZeroMinusOneFlattens) {
  model_.Input("x");
  model_.Int64s("s", {2}, {0, -1});
  model_.Node("Reshape", {"x", "s"}, {"y"});
  ASSERT_EQ(LoadBoth(), VTL_OK) << vtlGetLastError();
  EXPECT_EQ(OpNames(), (std::vector<std::string>{"x", "y"})) << "the shape constant is removed";
  EXPECT_EQ(TypeOf("y"), VTL_OP_FLATTEN);
  EXPECT_EQ(Record<VTL::UnaryOpParams>("y").input, Out("x"));
}

TEST_F(OnnxShape, ReshapeKeepsOtherShapes) {
  struct Case {
    const char* what;
    // A function rather than a list of values, because the shape may be an initializer or the
    // output of a node.
    void (*shape)(OnnxBuilder& model);
    std::vector<std::string> names;
  };
  // Each shape misses the flatten pattern in one way: the first value is 1 and not 0, there is a
  // third value after a matching start, or the values are not known at import because a node
  // computes them. All three stay ordinary Reshapes that read s.
  const Case cases[] = {
      {"[1, -1]",
       [](OnnxBuilder& m) {
         m.Int64s("s", {2}, {1, -1});
       },
       {"x", "s", "y"}},
      {"[0, -1, 5]: not exactly two values",
       [](OnnxBuilder& m) {
         m.Int32s("s", onnx::TensorProto::INT32, {3}, {0, -1, 5});
       },
       {"x", "s", "y"}},
      {"computed by Shape", [](OnnxBuilder& m) { m.Node("Shape", {"x"}, {"s"}); }, {"x", "s", "y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    model_.Input("x");
    // The last case adds a node that reads x, so the input is declared before this call.
    c.shape(model_);
    model_.Node("Reshape", {"x", "s"}, {"y"});
    ASSERT_EQ(LoadBoth(), VTL_OK) << vtlGetLastError();
    EXPECT_EQ(OpNames(), c.names);
    const auto& reshape = Record<VTL::ReshapeParams>("y");
    EXPECT_EQ(reshape.input, Out("x"));
    EXPECT_EQ(reshape.shape, Out("s"));
  }
}

// A shape that other nodes still read stays in the graph.
TEST_F(OnnxShape, ReshapeRemovesOnlyUnconsumedInitializerShapes) {
  model_.Input("x");
  // The same values 0, -1 come from three sources: a Constant with value_ints, a Constant with a
  // tensor, and an initializer. Each has an Identity as a second reader, so none of them may
  // disappear although all three Reshapes turn into flattens.
  Attr(model_.Node("Constant", {}, {"c"}), "value_ints", std::vector<int64_t>{0, -1});
  model_.Node("Reshape", {"x", "c"}, {"y1"});
  model_.Node("Identity", {"c"}, {"i"});
  onnx::TensorProto tensor;
  tensor.set_data_type(onnx::TensorProto::INT64);
  tensor.add_dims(2);
  tensor.add_int64_data(0);
  tensor.add_int64_data(-1);
  Attr(model_.Node("Constant", {}, {"t"}), "value", tensor);
  model_.Node("Reshape", {"x", "t"}, {"y3"});
  model_.Node("Identity", {"t"}, {"k"});
  model_.Int64s("s", {2}, {0, -1});
  // This reader comes before its Reshape, while those of c and t come after theirs, so both orders
  // are covered.
  model_.Node("Identity", {"s"}, {"j"});
  model_.Node("Reshape", {"x", "s"}, {"y2"});
  ASSERT_EQ(LoadBoth(), VTL_OK) << vtlGetLastError();
  // The initializer s has no place of its own in the node order; its operation appears directly
  // before j, the first node that reads it.
  EXPECT_EQ(OpNames(),
            (std::vector<std::string>{"x", "c", "y1", "i", "t", "y3", "k", "s", "j", "y2"}));
  EXPECT_EQ(TypeOf("y3"), VTL_OP_FLATTEN);
  EXPECT_EQ(TypeOf("y1"), VTL_OP_FLATTEN);
  EXPECT_EQ(TypeOf("y2"), VTL_OP_FLATTEN);
}

TEST_F(OnnxShape, SqueezeAndUnsqueezeTakeTheAxes) {
  model_.Input("x");
  Attr(model_.Node("Squeeze", {"x"}, {"s"}), "axes", std::vector<int64_t>{0});
  model_.Floats("w", {3}, {1, 2, 3});
  // The axes are positions in the result, so three values become 1, 1, 3 whichever order they are
  // given in. The initializer w gets a constant operation, which Squeeze does not provide, as
  // Refusals shows.
  Attr(model_.Node("Unsqueeze", {"w"}, {"u"}), "axes", std::vector<int64_t>{1, 0});
  ASSERT_EQ(LoadBoth(), VTL_OK) << vtlGetLastError();
  EXPECT_EQ(OpNames(), (std::vector<std::string>{"x", "s", "w", "u"}));
  EXPECT_EQ(Record<VTL::SqueezeParams>("s").axes, (std::vector<int32_t>{0}));
  EXPECT_EQ(Record<VTL::UnsqueezeParams>("u").input, Out("w"));
  EXPECT_EQ(Record<VTL::UnsqueezeParams>("u").axes, (std::vector<int32_t>{0, 1})) << "sorted";
}

TEST_F(OnnxShape, TransposeSwitchesBetweenNchwAndNhwc) {
  // The first Transpose makes the graph input NHWC.
  model_.Input("x");
  // Entry i of perm names the input axis that lands at position i. Thus 0, 3, 1, 2 brings the
  // channels of NHWC to the front, and 0, 2, 3, 1 on the next line moves them back to the end.
  Attr(model_.Node("Transpose", {"x"}, {"t1"}), "perm", std::vector<int64_t>{0, 3, 1, 2});
  Attr(model_.Node("Transpose", {"t1"}, {"t2"}), "perm", std::vector<int64_t>{0, 2, 3, 1});
  model_.Node("Relu", {"t2"}, {"r"});
  ASSERT_EQ(LoadBoth(), VTL_OK) << vtlGetLastError();
  EXPECT_EQ(Node("x")->op->GetOutputLayout(0), VTL_LAYOUT_NHWC);
  // Both Transposes become Identity operations on their direct input: no permuting operation is
  // created, and only the layout recorded on the output tells them apart.
  for (const auto& [name, input, layout] :
       {std::tuple{"t1", "x", VTL_LAYOUT_NCHW}, std::tuple{"t2", "t1", VTL_LAYOUT_NHWC}}) {
    SCOPED_TRACE(name);
    const vtl_op_desc identity = Describe(name);
    EXPECT_EQ(identity.op_type, VTL_OP_IDENTITY);
    EXPECT_EQ(identity.unary.input, Op(input));
    EXPECT_EQ(Node(name)->op->GetOutputLayout(0), layout);
    EXPECT_EQ(Node(name)->op->GetOutputDataType(0), VTL_DTYPE_FLOAT32);
  }
  // The pair cancels out, but it is not folded away: Relu still reads t2 and not x.
  EXPECT_EQ(InputsOf("r"), (std::vector<std::string>{"t2"}));
}

TEST_F(OnnxShape, ConcatNormalisesItsAxisAgainstFourAxes) {
  model_.Input("x");
  // An axis of -1 counts from the end of four axes: -1 + 4 = 3.
  Attr(model_.Node("Concat", {"x", "x"}, {"y"}), "axis", int64_t{-1});
  ASSERT_EQ(LoadBoth(), VTL_OK) << vtlGetLastError();
  // The record takes its axis as a tensor, so the attribute becomes a constant, which must stand
  // before the Concat that reads it.
  EXPECT_EQ(OpNames(), (std::vector<std::string>{"x", "y/axis", "y"}));
  EXPECT_EQ(ConstBytes("y/axis"), Bytes<int32_t>({3}));
  EXPECT_EQ(Describe("y/axis").constant.info.layout, VTL_LAYOUT_C);
  const auto& concat = Record<VTL::ConcatParams>("y");
  // The same input given twice is kept twice; merging the entries would halve the result along the
  // axis.
  EXPECT_EQ(concat.inputs, (std::vector<const VTL::AbstractTensor*>{Out("x"), Out("x")}));
  EXPECT_EQ(concat.axis, Out("y/axis"));
}

TEST_F(OnnxShape, SliceOfOneInputMakesItsIndexConstants) {
  model_.Input("x");
  auto& node = model_.Node("Slice", {"x"}, {"y"});
  // The two extremes do not fit int32 and are clamped to its limits instead of being refused,
  // unlike the axes, pads and block sizes in Refusals. They mean from the very start and to the
  // very end, and the clamped numbers keep that meaning.
  Attr(node, "starts", std::vector<int64_t>{0, -kInt64Max});
  Attr(node, "ends", std::vector<int64_t>{kInt64Max, 2});
  ASSERT_EQ(LoadBoth(), VTL_OK) << vtlGetLastError();
  EXPECT_EQ(OpNames(), (std::vector<std::string>{"x", "y/starts", "y/ends", "y/strides", "y"}));
  EXPECT_EQ(ConstBytes("y/starts"), Bytes<int32_t>({0, std::numeric_limits<int32_t>::min()}));
  EXPECT_EQ(ConstBytes("y/ends"), Bytes<int32_t>({std::numeric_limits<int32_t>::max(), 2}));
  // One-input Slice has no attribute for steps, so a stride of 1 is made for each start.
  EXPECT_EQ(ConstBytes("y/strides"), Bytes<int32_t>({1, 1}));
  const auto& slice = Record<VTL::SliceParams>("y");
  EXPECT_EQ(slice.input, Out("x"));
  // Without the attribute no y/axes constant is created and the pointer stays null.
  EXPECT_EQ(slice.axes, nullptr);
  EXPECT_EQ(slice.starts, Out("y/starts"));
  EXPECT_EQ(slice.ends, Out("y/ends"));
  EXPECT_EQ(slice.steps, Out("y/strides"));

  // The second half repeats the load with axes given, which adds one more constant ahead of the
  // other three.
  Reset();
  model_.Input("x");
  auto& with_axes = model_.Node("Slice", {"x"}, {"y"});
  Attr(with_axes, "starts", std::vector<int64_t>{1});
  Attr(with_axes, "ends", std::vector<int64_t>{2});
  Attr(with_axes, "axes", std::vector<int64_t>{3, 2});
  ASSERT_EQ(LoadBoth(), VTL_OK) << vtlGetLastError();
  EXPECT_EQ(OpNames(),
            (std::vector<std::string>{"x", "y/axes", "y/starts", "y/ends", "y/strides", "y"}));
  // Slice keeps its axes in the order given, whereas Unsqueeze sorts them, because each entry
  // belongs to the start and end at the same position.
  EXPECT_EQ(ConstBytes("y/axes"), Bytes<int32_t>({3, 2}));
  EXPECT_EQ(Record<VTL::SliceParams>("y").axes, Out("y/axes"));
}

TEST_F(OnnxShape, SliceOfFiveInputsTakesThemInOrder) {
  model_.Input("x");
  // All four tensors hold the same values, so only the pointer checks below can tell whether a
  // slot was mixed up with another.
  for (const char* name : {"starts", "ends", "axes", "steps"})
    model_.Int32s(name, onnx::TensorProto::INT32, {2}, {1, 2});
  // In this form the index tensors are used as they are, and axes is the fourth input, after ends.
  model_.Node("Slice", {"x", "starts", "ends", "axes", "steps"}, {"y"});
  ASSERT_EQ(LoadBoth(), VTL_OK) << vtlGetLastError();
  const auto& slice = Record<VTL::SliceParams>("y");
  EXPECT_EQ(slice.starts, Out("starts"));
  EXPECT_EQ(slice.ends, Out("ends"));
  EXPECT_EQ(slice.axes, Out("axes"));
  EXPECT_EQ(slice.steps, Out("steps"));
}

TEST_F(OnnxShape, PadReadsBeginsThenEnds) {
  struct Case {
    const char* what;
    const char* mode;  // null: no attribute
    float value;
    uint32_t want_mode;
  };
  // The stored codes are 1 for constant, 2 for edge and 3 for reflect. The comparison respects
  // case, so REFLECT matches nothing and falls back to 1, the same as a missing mode.
  const Case cases[] = {
      {"no mode", nullptr, 0.0f, 1},
      {"constant", "constant", 1.5f, 1},
      {"edge", "edge", 0.0f, 2},
      {"reflect", "reflect", 0.0f, 3},
      {"an unknown mode counts as constant", "REFLECT", 0.0f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    model_.Input("x");
    auto& node = model_.Node("Pad", {"x"}, {"y"});
    // All eight values differ, so a wrong split would show. The four begins come first, then the
    // four ends; axis 1, for example, gets 1 before and 5 after, not a neighbouring pair.
    Attr(node, "pads", std::vector<int64_t>{0, 1, 2, 3, 4, 5, 6, 7});
    if (c.mode) Attr(node, "mode", c.mode);
    // The attribute is left out for zero, so those cases also check that a missing value is stored
    // as 0.
    if (c.value != 0.0f) Attr(node, "value", c.value);
    ASSERT_EQ(LoadBoth(), VTL_OK) << vtlGetLastError();
    const auto& pad = Record<VTL::PadParams>("y");
    EXPECT_EQ(pad.input, Out("x"));
    EXPECT_EQ(pad.mode, c.want_mode);
    EXPECT_EQ(pad.value, c.value);
    EXPECT_EQ(pad.pads_begin, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(pad.pads_end, (std::vector<int32_t>{4, 5, 6, 7}));
  }
}

// Only the exact spelling CRD gives mode 1; lower-case crd is accepted but stored as 0. The block
// sizes 2, 3 and 4 differ so that a record read from the wrong node would show.
TEST_F(OnnxShape, DepthToSpaceModeAndBlockSizes) {
  model_.Input("x");
  auto& crd = model_.Node("DepthToSpace", {"x"}, {"crd"});
  Attr(crd, "mode", "CRD");
  Attr(crd, "blocksize", int64_t{2});
  auto& lower = model_.Node("DepthToSpace", {"x"}, {"lower"});
  Attr(lower, "mode", "crd");
  Attr(lower, "blocksize", int64_t{3});
  Attr(model_.Node("SpaceToDepth", {"x"}, {"s2d"}), "blocksize", int64_t{4});
  ASSERT_EQ(LoadBoth(), VTL_OK) << vtlGetLastError();
  EXPECT_EQ(Record<VTL::DepthToSpaceParams>("crd").mode, 1u);
  EXPECT_EQ(Record<VTL::DepthToSpaceParams>("crd").block_size, 2u);
  EXPECT_EQ(Record<VTL::DepthToSpaceParams>("lower").mode, 0u);
  EXPECT_EQ(Record<VTL::DepthToSpaceParams>("lower").block_size, 3u);
  EXPECT_EQ(Record<VTL::SpaceToDepthParams>("s2d").block_size, 4u);
  EXPECT_EQ(Record<VTL::SpaceToDepthParams>("s2d").input, Out("x"));
}

TEST_F(OnnxShape, Refusals) {
  // OneNode makes a model of one node from x to y and leaves its attributes to the function passed
  // in; an empty function therefore tests a missing attribute or input. Cases that need more nodes
  // or initializers build the model themselves.
  ExpectRefused({
      {"Squeeze without axes", [](OnnxBuilder& m) { OneNode(m, "Squeeze", [](auto&) {}); },
       VTL_ERROR_BAD_PARAMETER, "Error parsing y:Squeeze: Attribute not found: axes"},
      {"Unsqueeze of six axes",
       [](OnnxBuilder& m) {
         OneNode(m, "Unsqueeze", [](auto& n) {
           // Each axis would be plausible alone; the count of 6 is refused, as it is for
           // ReduceSum.
           Attr(n, "axes", std::vector<int64_t>{0, 1, 2, 3, 4, 5});
         });
       },
       VTL_ERROR_BAD_PARAMETER, "Error parsing y:Unsqueeze: Bad axes parameter: 6"},
      {"Squeeze of an initializer without a constant",
       [](OnnxBuilder& m) {
         m.Input("x");
         m.Floats("w", {3}, {1, 2, 3});
         // Unlike Unsqueeze, Squeeze makes no constant for an initializer, so w has no operation
         // to be found.
         Attr(m.Node("Squeeze", {"w"}, {"y"}), "axes", std::vector<int64_t>{0});
       },
       VTL_ERROR_INTERNAL, "Error parsing y:Squeeze: " + NotFound("w")},
      {"Squeeze axis beyond int32",
       [](OnnxBuilder& m) {
         // This is one below the int32 minimum of -2147483648.
         OneNode(m, "Squeeze", [](auto& n) { Attr(n, "axes", std::vector<int64_t>{-2147483649}); });
       },
       VTL_ERROR_INTERNAL, "Error parsing y:Squeeze: Could not apply narrow cast for -2147483649"},
      {"Transpose to NCHW of an NCHW input",
       [](OnnxBuilder& m) {
         m.Input("x");
         Attr(m.Node("Transpose", {"x"}, {"t"}), "perm", std::vector<int64_t>{0, 3, 1, 2});
         // The first Transpose already turned x into NHWC and t into NCHW. The same perm a second
         // time starts from NCHW, where it does not lead to a known layout.
         Attr(m.Node("Transpose", {"t"}, {"y"}), "perm", std::vector<int64_t>{0, 3, 1, 2});
       },
       VTL_ERROR_NOT_IMPLEMENTED,
       "Error parsing y:Transpose: Unsupported layout transition, input layout: NCHW, axes: [0, "
       "3, 1, 2]"},
      {"Transpose without perm", [](OnnxBuilder& m) { OneNode(m, "Transpose", [](auto&) {}); },
       VTL_ERROR_BAD_PARAMETER, "Attribute not found: perm"},
      {"Transpose of five entries on NHWC",
       [](OnnxBuilder& m) {
         m.Input("x");
         Attr(m.Node("Transpose", {"x"}, {"t"}), "perm", std::vector<int64_t>{0, 3, 1, 2});
         // The first Transpose settles x as NHWC, and the first four entries here would be
         // accepted from there. The fifth makes the list differ, so the perm has to match as a
         // whole.
         Attr(m.Node("Transpose", {"x"}, {"y"}), "perm", std::vector<int64_t>{0, 3, 1, 2, 4});
       },
       VTL_ERROR_NOT_IMPLEMENTED,
       "Error parsing y:Transpose: Unsupported layout transition, input layout: NHWC, axes: [0, "
       "3, 1, 2, 4]"},
      {"Transpose to NHWC of an NHWC input",
       [](OnnxBuilder& m) {
         m.Input("x");
         Attr(m.Node("Transpose", {"x"}, {"t"}), "perm", std::vector<int64_t>{0, 3, 1, 2});
         // This perm leads from NCHW to NHWC, but x is NHWC already because of the first
         // Transpose.
         Attr(m.Node("Transpose", {"x"}, {"y"}), "perm", std::vector<int64_t>{0, 2, 3, 1});
       },
       VTL_ERROR_NOT_IMPLEMENTED,
       "Error parsing y:Transpose: Unsupported layout transition, input layout: NHWC, axes: [0, "
       "2, 3, 1]"},
      {"Concat without axis", [](OnnxBuilder& m) { OneNode(m, "Concat", [](auto&) {}); },
       VTL_ERROR_BAD_PARAMETER, "Error parsing y:Concat: Attribute not found: axis"},
      {"Concat axis 4",
       [](OnnxBuilder& m) { OneNode(m, "Concat", [](auto& n) { Attr(n, "axis", int64_t{4}); }); },
       VTL_ERROR_UNSUPPORTED_DATA,
       "Error parsing y:Concat: Axis value 4 is out of the range: [-4, 4)"},
      {"Concat axis that wraps to 0",
       [](OnnxBuilder& m) {
         // Cut to 32 bits this would be 0, a valid axis, so the range check alone would not notice
         // it; the cast has to refuse it first.
         OneNode(m, "Concat", [](auto& n) { Attr(n, "axis", int64_t{4294967296}); });
       },
       VTL_ERROR_INTERNAL, "Error parsing y:Concat: Could not apply narrow cast for 4294967296"},
      {"Slice without starts",
       [](OnnxBuilder& m) {
         OneNode(m, "Slice", [](auto& n) { Attr(n, "ends", std::vector<int64_t>{1}); });
       },
       VTL_ERROR_BAD_PARAMETER, "Error parsing y:Slice: Attribute not found: starts"},
      {"Slice without ends",
       [](OnnxBuilder& m) {
         OneNode(m, "Slice", [](auto& n) { Attr(n, "starts", std::vector<int64_t>{1}); });
       },
       VTL_ERROR_BAD_PARAMETER, "Error parsing y:Slice: Attribute not found: ends"},
      {"Slice starts and ends of different counts",
       [](OnnxBuilder& m) {
         OneNode(m, "Slice", [](auto& n) {
           // Starts and ends are paired by position, so two starts cannot go with one end.
           Attr(n, "starts", std::vector<int64_t>{0, 0});
           Attr(n, "ends", std::vector<int64_t>{1});
         });
       },
       VTL_ERROR_INTERNAL,
       "Error parsing y:Slice: Attributes \"starts\" size: 2 and \"ends\" size: 1 mismatch."},
      {"Slice of three inputs",
       [](OnnxBuilder& m) {
         m.Input("x");
         m.Int32s("b", onnx::TensorProto::INT32, {1}, {0});
         m.Int32s("e", onnx::TensorProto::INT32, {1}, {1});
         // The tests above load a Slice with one input or with all five; starts and ends alone,
         // without axes and steps, are refused.
         m.Node("Slice", {"x", "b", "e"}, {"y"});
       },
       VTL_ERROR_BAD_PARAMETER, "Error parsing y:Slice: Bad abstract operation handle"},
      {"Pad of six values on NCHW",
       [](OnnxBuilder& m) {
         OneNode(m, "Pad", [](auto& n) {
           // Four axes need four begins and four ends, 8 values; 6 would fit a tensor of three
           // axes.
           Attr(n, "pads", std::vector<int64_t>{0, 0, 1, 0, 0, 1});
         });
       },
       VTL_ERROR_BAD_PARAMETER, "Error parsing y:Pad: Bad num_dims parameter: 6, expected: 8"},
      {"Pad without pads on NCHW", [](OnnxBuilder& m) { OneNode(m, "Pad", [](auto&) {}); },
       VTL_ERROR_BAD_PARAMETER, "Error parsing y:Pad: Bad num_dims parameter: 0, expected: 8"},
      {"negative pad",
       [](OnnxBuilder& m) {
         OneNode(m, "Pad", [](auto& n) {
           // -1 would fit int32, so this refusal shows that a pad has to be zero or more.
           Attr(n, "pads", std::vector<int64_t>{0, 0, -1, 0, 0, 0, 0, 0});
         });
       },
       VTL_ERROR_INTERNAL, "Error parsing y:Pad: Could not apply narrow cast for -1"},
      {"pad beyond int32",
       [](OnnxBuilder& m) {
         OneNode(m, "Pad", [](auto& n) {
           // 2147483648 would still fit an unsigned 32-bit number. Together with the case above,
           // this limits pads to 0 through 2147483647.
           Attr(n, "pads", std::vector<int64_t>{0, 0, 2147483648, 0, 0, 0, 0, 0});
         });
       },
       VTL_ERROR_INTERNAL, "Error parsing y:Pad: Could not apply narrow cast for 2147483648"},
      {"DepthToSpace without blocksize",
       [](OnnxBuilder& m) { OneNode(m, "DepthToSpace", [](auto& n) { Attr(n, "mode", "CRD"); }); },
       VTL_ERROR_BAD_PARAMETER, "Error parsing y:DepthToSpace: Attribute not found: blocksize"},
      {"negative blocksize",
       [](OnnxBuilder& m) {
         // The block size is stored unsigned, where -2 would wrap to 4294967294 if the cast let it
         // through.
         OneNode(m, "SpaceToDepth", [](auto& n) { Attr(n, "blocksize", int64_t{-2}); });
       },
       VTL_ERROR_INTERNAL, "Error parsing y:SpaceToDepth: Could not apply narrow cast for -2"},
      {"Reshape of one input", [](OnnxBuilder& m) { OneNode(m, "Reshape", [](auto&) {}); },
       VTL_ERROR_BAD_PARAMETER, "Error parsing y:Reshape: Expected 2 inputs, got 1: x"},
  });
}

}  // namespace
}  // namespace vtl_test
