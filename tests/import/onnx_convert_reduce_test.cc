// The reductions, ArgMax and ArgMin imported from ONNX nodes.
#include "tests/support/onnx_convert_test.h"

namespace vtl_test {
namespace {

using OnnxReduce = OnnxConvertTest;

// Builds a one-node model per operator and reads the stored record back. ArgMax and ArgMin can
// share the table because they too take their axis from axes and store a ReduceOpParams record.
TEST_F(OnnxReduce, EachOperatorGivesItsReduction) {
  const std::pair<const char*, vtl_op_type> names[] = {
      {"ReduceSum", VTL_OP_REDUCE_ADD},
      {"ReduceSumSquare", VTL_OP_REDUCE_ADD_SQUARE},
      {"ArgMax", VTL_OP_REDUCE_ARGMAX},
      {"ArgMin", VTL_OP_REDUCE_ARGMIN},
      {"ReduceMean", VTL_OP_REDUCE_AVG},
      {"ReduceL1", VTL_OP_REDUCE_L1},
      {"ReduceL2", VTL_OP_REDUCE_L2},
      {"ReduceLogSum", VTL_OP_REDUCE_LOGN_ADD},
      {"ReduceLogSumExp", VTL_OP_REDUCE_LOGN_ADD_EXP},
      {"ReduceMax", VTL_OP_REDUCE_MAX},
      {"ReduceMin", VTL_OP_REDUCE_MIN},
      {"ReduceProd", VTL_OP_REDUCE_MUL},
  };
  for (const auto& [op_type, type] : names) {
    SCOPED_TRACE(op_type);
    // Each pass names its tensors x and y again, so the fixture starts afresh before the model is
    // filled.
    Reset();
    model_.Input("x");
    // A single axis suits the whole table: ArgMax refuses a longer list, as Refusals shows.
    Attr(model_.Node(op_type, {"x"}, {"y"}), "axes", std::vector<int64_t>{1});
    ASSERT_EQ(LoadBoth(), VTL_OK) << vtlGetLastError();
    EXPECT_EQ(TypeOf("y"), type);
    const auto& reduce = Record<VTL::ReduceOpParams>("y");
    EXPECT_EQ(reduce.input, Out("x"));
    EXPECT_EQ(reduce.axes, (std::vector<int32_t>{1}));
    EXPECT_TRUE(reduce.keep_dims) << "keepdims defaults to 1";
  }
}

TEST_F(OnnxReduce, AxesAndKeepDimsPassToCreation) {
  struct Case {
    const char* what;
    std::vector<int64_t> axes;
    int64_t keepdims;
    std::vector<int32_t> stored;
    vtl_layout layout;
  };
  // With four axes, -4 becomes -4 + 4 = 0, and dropping axis 0 of NCHW leaves CHW. The empty list
  // expands to all four axes in the stored order 0, 3, 1, 2, which the comparison below takes
  // literally; with keepdims 1 the layout stays NCHW.
  const Case cases[] = {
      {"a negative axis, normalised by creation", {-4}, 0, {0}, VTL_LAYOUT_CHW},
      {"no axes reduce every axis", {}, 1, {0, 3, 1, 2}, VTL_LAYOUT_NCHW},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    model_.Input("x");
    auto& node = model_.Node("ReduceMean", {"x"}, {"y"});
    Attr(node, "axes", c.axes);
    Attr(node, "keepdims", c.keepdims);
    ASSERT_EQ(LoadBoth(), VTL_OK) << vtlGetLastError();
    const auto& reduce = Record<VTL::ReduceOpParams>("y");
    EXPECT_EQ(reduce.axes, c.stored);
    EXPECT_EQ(reduce.keep_dims, c.keepdims != 0);
    EXPECT_EQ(Node("y")->op->GetOutputLayout(0), c.layout);
  }
}

// Each entry holds a label, a function that fills the model, the expected status and the expected
// text, which names the output and operator of the refused node.
TEST_F(OnnxReduce, Refusals) {
  ExpectRefused({
      {"no axes, even with axis",
       [](OnnxBuilder& m) {
         m.Input("x");
         // Setting axis changes nothing: the attribute looked up is axes, and its absence is what
         // gets reported.
         Attr(m.Node("ArgMax", {"x"}, {"y"}), "axis", int64_t{1});
       },
       VTL_ERROR_BAD_PARAMETER, "Error parsing y:ArgMax: Attribute not found: axes"},
      {"ArgMax over two axes",
       [](OnnxBuilder& m) {
         m.Input("x");
         Attr(m.Node("ArgMax", {"x"}, {"y"}), "axes", std::vector<int64_t>{1, 2});
       },
       VTL_ERROR_UNSUPPORTED_DATA, "Error parsing y:ArgMax: Unsupported multiple axes"},
      {"more axes than a description holds",
       [](OnnxBuilder& m) {
         m.Input("x");
         // The list is refused for its length, and the message quotes that count, 6, not one of
         // the values.
         Attr(m.Node("ReduceSum", {"x"}, {"y"}), "axes", std::vector<int64_t>{0, 1, 2, 3, 0, 1});
       },
       VTL_ERROR_BAD_PARAMETER, "Error parsing y:ReduceSum: Bad axes parameter: 6"},
      {"an axis beyond int32",
       [](OnnxBuilder& m) {
         m.Input("x");
         // 2147483648 is one more than the largest int32.
         Attr(m.Node("ReduceSum", {"x"}, {"y"}), "axes", std::vector<int64_t>{2147483648});
       },
       VTL_ERROR_INTERNAL, "Error parsing y:ReduceSum: Could not apply narrow cast for 2147483648"},
      {"keepdims beyond int32",
       [](OnnxBuilder& m) {
         m.Input("x");
         auto& n = m.Node("ReduceSum", {"x"}, {"y"});
         // This is 2 to the power 32, whose low 32 bits are zero, so a plain cast would silently
         // read it as keepdims 0. The valid axes leave keepdims as the only cause of refusal.
         Attr(n, "keepdims", int64_t{4294967296});
         Attr(n, "axes", std::vector<int64_t>{1});
       },
       VTL_ERROR_INTERNAL, "Error parsing y:ReduceSum: Could not apply narrow cast for 4294967296"},
      {"an axis out of range",
       [](OnnxBuilder& m) {
         m.Input("x");
         // Four axes allow -4 to 3, so 4 is the first value past the end.
         Attr(m.Node("ReduceMax", {"x"}, {"y"}), "axes", std::vector<int64_t>{4});
       },
       VTL_ERROR_UNSUPPORTED_DATA,
       "Error parsing y:ReduceMax: Axis value 4 is out of the range: [-4, 4)"},
      {"axes as an initializer input",
       [](OnnxBuilder& m) {
         m.Input("x");
         m.Int64s("axes", {1}, {1});
         // The axes attribute is valid here; the second input alone causes the refusal, because
         // the initializer has no operation to be found under its name.
         Attr(m.Node("ReduceSum", {"x", "axes"}, {"y"}), "axes", std::vector<int64_t>{1});
       },
       VTL_ERROR_INTERNAL, "Error parsing y:ReduceSum: " + NotFound("axes")},
      {"axes as an earlier node's output",
       [](OnnxBuilder& m) {
         m.Input("x");
         m.Node("Shape", {"x"}, {"s"});
         // Here the second input does have an operation, s, so the lookup succeeds and the input
         // count is refused instead.
         Attr(m.Node("ReduceSum", {"x", "s"}, {"y"}), "axes", std::vector<int64_t>{1});
       },
       VTL_ERROR_BAD_PARAMETER, "Error parsing y:ReduceSum: Expected 1 inputs, got 2: x, s"},
  });
}

}  // namespace
}  // namespace vtl_test
