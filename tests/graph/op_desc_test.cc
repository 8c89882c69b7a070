// The creation path and the functions the converters share.
#include "graph/converters.h"
#include "tests/support/graph_builder.h"
#include "tests/support/status.h"
#include "tests/support/throws.h"

namespace vtl_test {
namespace {

using namespace VTL;

// Checks how operations are created from a description, and the helper functions that converters
// share. The creation tests pin down which refusal wins when several could apply, and how input
// handles are matched to nodes of the graph. They see failures as a status code with a message,
// whereas the helpers throw, with the code given by the caller in some of them. Inputs are created
// before the operations that use them, because a description refers to them by handle.
TEST_F(GraphTest, TypesWithoutAConverterAreRefused) {
  Placeholder("x");
  struct Case {
    int32_t type;
    std::string message;
  };
  // The first three codes are known by name and still refused. The others have no name, so the
  // message prints the number, including zero and negative values.
  const Case cases[] = {
      {2110, "Unsupported operation type: FusedConv"},
      {2120, "Unsupported operation type: FusedGemm"},
      {2130, "Unsupported operation type: Output"},
      {3000, "Unsupported operation type: 3000"},
      {0, "Unsupported operation type: 0"},
      // Beside the built-in codes: not a multiple of five, and just outside their range.
      {1001, "Unsupported operation type: 1001"},
      {995, "Unsupported operation type: 995"},
      {3005, "Unsupported operation type: 3005"},
      {-5, "Unsupported operation type: -5"},
      {9999999, "Unsupported operation type: 9999999"},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(
        Refuses(Desc(static_cast<vtl_op_type>(c.type), "op"), VTL_ERROR_BAD_PARAMETER, c.message))
        << c.type;
}

TEST_F(GraphTest, NullNameIsRefusedAfterTheTypeLookup) {
  EXPECT_TRUE(Refuses(Desc(VTL_OP_PLACEHOLDER, nullptr), VTL_ERROR_BAD_PARAMETER,
                      "Bad op_name parameter: NULL"));
  // Both faults are present here, a type that cannot be created and a null name, and the type is
  // the one reported.
  EXPECT_TRUE(Refuses(Desc(VTL_OP_FUSED_CONV, nullptr), VTL_ERROR_BAD_PARAMETER,
                      "Unsupported operation type: FusedConv"));
}

TEST_F(GraphTest, FirstNullInputIsReportedBeforeTheSecondIsLookedAt) {
  vtl_op_desc d = Desc(VTL_OP_ASSIGN, "a");
  // The variable is left null and must be refused first. Resolving the value earlier would read
  // through this made-up address.
  d.assign.value = reinterpret_cast<vtl_op>(0x10);  // would not be a valid operation
  EXPECT_TRUE(Refuses(d, VTL_ERROR_BAD_PARAMETER, "Bad abstract operation handle"));
}

TEST_F(GraphTest, InputsOfAnotherGraphResolveByName) {
  vtl_graph other = nullptr;
  ASSERT_EQ(vtlCreateGraph(nullptr, &other), VTL_OK);
  vtl_op_desc d = Desc(VTL_OP_PLACEHOLDER, "x");
  d.placeholder.info = Info(VTL_DTYPE_FLOAT32, VTL_LAYOUT_NC, 1, 4);
  vtl_op foreign = nullptr, stranger = nullptr;
  ASSERT_EQ(vtlCreateOperation(other, &d, &foreign), VTL_OK);
  d.op_name = "y";
  ASSERT_EQ(vtlCreateOperation(other, &d, &stranger), VTL_OK);
  vtl_op mine = Placeholder("x");
  vtl_op_desc clip = Desc(VTL_OP_CLIP, "clip");
  // The handle belongs to the other graph, but its operation is named x, so the new edge must lead
  // to this graph's own x.
  clip.clip.input = foreign;
  Create(clip);
  EXPECT_EQ(G().FindNode("clip")->inputs[0]->op.get(), FromHandle(mine));
  clip.op_name = "clip2";
  // This graph has no y, so the lookup by name finds nothing and creation is refused.
  clip.clip.input = stranger;
  EXPECT_TRUE(
      Refuses(clip, VTL_ERROR_INTERNAL,
              "Operation not found: y. Ensure the graph is valid and topologically sorted"));
  // The other graph is released last because foreign and stranger are handles to its operations
  // and are used up to this point.
  vtlReleaseGraph(other);
}

TEST(SharedConverterFunctions, NormalizeAxis) {
  // Negative axes count from the end by adding the rank: -1 + 4 = 3 and -4 + 4 = 0. The upper
  // bound is exclusive, so 4 is refused for rank 4.
  EXPECT_EQ(NormalizeAxis(-1, 4), 3);
  EXPECT_EQ(NormalizeAxis(-4, 4), 0);
  EXPECT_EQ(NormalizeAxis(3, 4), 3);
  EXPECT_TRUE(Throws([] { NormalizeAxis(4, 4); }, VTL_ERROR_UNSUPPORTED_DATA,
                     "Axis value 4 is out of the range: [-4, 4)"));
  EXPECT_TRUE(Throws([] { NormalizeAxis(-5, 4); }, VTL_ERROR_UNSUPPORTED_DATA,
                     "Axis value -5 is out of the range: [-4, 4)"));
  // Rank 0 has no valid axis, not even 0. The lower bound is printed as a minus sign before the
  // rank, hence -0.
  EXPECT_TRUE(Throws([] { NormalizeAxis(0, 0); }, VTL_ERROR_UNSUPPORTED_DATA,
                     "Axis value 0 is out of the range: [-0, 0)"));
}

TEST(SharedConverterFunctions, RemoveLayoutAxes) {
  EXPECT_EQ(RemoveLayoutAxes(VTL_LAYOUT_NCHW, {2, 3}), VTL_LAYOUT_NC);
  EXPECT_EQ(RemoveLayoutAxes(VTL_LAYOUT_NCHW, {0}), VTL_LAYOUT_CHW);
  // The result need not name the axes that are left: dropping 1 and 2 from NCHW leaves N and W,
  // yet the layout is NC.
  EXPECT_EQ(RemoveLayoutAxes(VTL_LAYOUT_NCHW, {1, 2}), VTL_LAYOUT_NC);
  EXPECT_EQ(RemoveLayoutAxes(VTL_LAYOUT_NHWC, {1, 2}), VTL_LAYOUT_NC);
  // Removing every axis is allowed and gives a scalar.
  EXPECT_EQ(RemoveLayoutAxes(VTL_LAYOUT_NCHW, {0, 1, 2, 3}), VTL_LAYOUT_SCALAR);
}

TEST(SharedConverterFunctions, ParameterChecks) {
  EXPECT_NO_THROW(CheckParameterEquals(uint64_t{4}, uint64_t{4}, "num_dims", -110));
  EXPECT_TRUE(Throws([] { CheckParameterEquals(uint64_t{3}, uint64_t{4}, "num_dims", -110); }, -110,
                     "Bad num_dims parameter: 3, expected: 4"));
  // The last argument is the error code to throw, so the same check can report -110 in one place
  // and -180 in another.
  EXPECT_TRUE(Throws([] { CheckParameterEquals(int32_t{-1}, int32_t{2}, "axis", -180); }, -180,
                     "Bad axis parameter: -1, expected: 2"));
  // This check is the reverse of the one above: it passes when the values differ and refuses the
  // one forbidden value.
  EXPECT_NO_THROW(CheckParameterDiffers(VTL_DTYPE_FLOAT32, VTL_DTYPE_INT32, "value.dtype", -110));
  EXPECT_TRUE(
      Throws([] { CheckParameterDiffers(VTL_DTYPE_INT32, VTL_DTYPE_INT32, "value.dtype", -110); },
             -110, "Bad value.dtype parameter: int32"));
  // The limit is inclusive: 5 axes of at most 5 pass, and 6 do not.
  EXPECT_NO_THROW(CheckAxisCount(5, 5, "num_axes"));
  EXPECT_TRUE(Throws([] { CheckAxisCount(6, 5, "num_axes"); }, -110, "Bad num_axes parameter: 6"));
}

TEST_F(GraphTest, ResolveInputs) {
  vtl_op a = Placeholder("a");
  vtl_op b = Placeholder("b", VTL_DTYPE_INT32, VTL_LAYOUT_NHWC);
  ConcatParams params;
  const vtl_op handles[] = {a, b};
  // One call does three jobs: it returns the nodes for the edges, stores their output tensors in
  // the record, and sets the record's output data type and layout.
  NodeList nodes = ResolveInputs(G(), params, handles, 2);
  EXPECT_EQ(nodes, (std::vector<GraphNode*>{G().FindNode("a"), G().FindNode("b")}));
  EXPECT_EQ(params.inputs, (std::vector<const AbstractTensor*>{FromHandle(a)->GetOutput(0),
                                                               FromHandle(b)->GetOutput(0)}));
  // The output takes int32 and NHWC from b, the last of the two inputs, and nothing from a. A
  // converter that needs other values must set them after this call.
  EXPECT_EQ(params.output_dtypes, std::vector<uint32_t>{VTL_DTYPE_INT32});
  EXPECT_EQ(params.output_layouts, std::vector<uint32_t>{VTL_LAYOUT_NHWC});
  // A null array is fine as long as the count is 0; with a count of 2 it is refused.
  EXPECT_TRUE(ResolveInputs(G(), params, nullptr, 0).empty());
  EXPECT_TRUE(Throws([&] { ResolveInputs(G(), params, nullptr, 2); }, VTL_ERROR_BAD_PARAMETER,
                     "Bad inputs parameter: " + kNullPointer));
}

}  // namespace
}  // namespace vtl_test
