// GraphDef reductions: axes from a constant, the keep_dims rule, and the refusals that reach
// through from creation.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/tf_convert_test.h"

namespace vtl_test {
namespace {

using Vec = std::vector<int32_t>;

// The operation name is also used as the node name below, so each may appear only once.
const std::pair<const char*, vtl_op_type> kReductions[] = {
    {"Sum", VTL_OP_REDUCE_ADD},          {"ArgMax", VTL_OP_REDUCE_ARGMAX},
    {"ArgMin", VTL_OP_REDUCE_ARGMIN},    {"Mean", VTL_OP_REDUCE_AVG},
    {"EuclideanNorm", VTL_OP_REDUCE_L2}, {"Max", VTL_OP_REDUCE_MAX},
    {"Min", VTL_OP_REDUCE_MIN},          {"Prod", VTL_OP_REDUCE_MUL},
};

TEST(TfConvertReduceTest, AxesAndKeptDimensions) {
  TfGraph g;
  g.Placeholder("x");
  // A single axis keeps the table check simple: axis -1 can only mean axis 0.
  g.Placeholder("c", {5});
  // The axis is a scalar here and a vector in the next constant, so both forms are covered.
  g.Int32Const("one", {}, {-1});
  g.Int32Const("two", {2}, {1, 2});
  for (const auto& [op, type] : kReductions) g.Node(op, op, {"c", "one"});
  g.Node("kept", "Mean", {"x", "two"}).Bool("keep_dims", true);
  g.Node("dropped", "Mean", {"x", "two"}).Bool("keep_dims", false);
  // An integer 1 is not a boolean attribute, so it counts as not set and the dimensions are
  // dropped.
  g.Node("not_a_bool", "Sum", {"x", "two"}).Int("keep_dims", 1);
  ForEachFormat(g, [](vtl_graph graph) {
    for (const auto& [op, type] : kReductions) {
      EXPECT_EQ(OpNamed(graph, op).GetType(), type) << op;
      const auto& record = RecordOf<VTL::ReduceOpParams>(graph, op);
      // The negative axis is stored normalized: -1 + 1 dimension = 0.
      EXPECT_EQ(record.axes, (Vec{0})) << op;
      // These nodes set no keep_dims, so false is the default.
      EXPECT_FALSE(record.keep_dims) << op;
      EXPECT_EQ(ProducerOf(record.input), "c");
    }
    EXPECT_TRUE(RecordOf<VTL::ReduceAvgParams>(graph, "kept").keep_dims);
    EXPECT_EQ(RecordOf<VTL::ReduceAvgParams>(graph, "kept").axes, (Vec{1, 2}));
    // Reducing axes 1 and 2 with keep_dims leaves four dimensions and the NHWC layout; without it
    // only batch and channels remain, hence NC.
    EXPECT_EQ(OpNamed(graph, "kept").GetOutputLayout(0), VTL_LAYOUT_NHWC);
    EXPECT_EQ(OpNamed(graph, "dropped").GetOutputLayout(0), VTL_LAYOUT_NC);
    EXPECT_FALSE(RecordOf<VTL::ReduceAddParams>(graph, "not_a_bool").keep_dims);
  });
}

TEST(TfConvertReduceTest, Refusals) {
  // Makes a builder for a given operation and axes. The axes are captured by value because the
  // builder runs after this call has returned.
  const auto reduce = [](const char* op, Vec axes) {
    return [op, axes](TfGraph& g) {
      g.Placeholder("x");
      // The cast avoids a narrowing conversion from size_t inside the braces.
      g.Int32Const("axes", {static_cast<int64_t>(axes.size())}, axes);
      g.Node("r", op, {"x", "axes"});
    };
  };
  // Sixteen axes are refused for their count, although every one of them is a valid 0. Axis 4 is
  // the first value past the end for a four-dimensional input, whose valid range is -4 to 3.
  const TfRefusal cases[] = {
      {"sixteen axes", reduce("Sum", Vec(16, 0)), VTL_ERROR_BAD_PARAMETER,
       "Bad num_axes parameter: 16"},
      {"two axes of an index reduction", reduce("ArgMax", {1, 2}), VTL_ERROR_UNSUPPORTED_DATA,
       "Unsupported multiple axes"},
      {"an axis beyond the input", reduce("Max", {4}), VTL_ERROR_UNSUPPORTED_DATA,
       "Axis value 4 is out of the range: [-4, 4)"},
      {"computed axes",
       [](TfGraph& g) {
         // The axes have a valid type and shape, so what is refused is that their values are not
         // known at load time.
         g.Placeholder("x");
         g.Placeholder("axes", {1}, tensorflow::DT_INT32);
         g.Node("r", "Mean", {"x", "axes"});
       },
       VTL_ERROR_INTERNAL, "Requested params for Const, having params for Placeholder"},
  };
  ExpectRefusals(cases);
}

}  // namespace
}  // namespace vtl_test
