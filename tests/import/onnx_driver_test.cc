// The ONNX import driver through the exports: loading, the node loop and its failures.
#include <gtest/gtest.h>

#include "tests/support/onnx_builder.h"
#include "tests/support/status.h"

namespace vtl_test {
namespace {

using Driver = OnnxImportTest;

TEST_F(Driver, ImportsNodesInOrderInBothFormats) {
  model_.Input("x");
  model_.Node("Relu", {"x"}, {"r"});
  model_.Node("Add", {"r", "x"}, {"sum"});
  for (vtl_graph_format format : {VTL_GRAPH_FORMAT_ONNX_BUFFER, VTL_GRAPH_FORMAT_ONNX_TEXT}) {
    ASSERT_EQ(Load(format), VTL_OK) << vtlGetLastError();
    EXPECT_EQ(OpNames(), (std::vector<std::string>{"x", "r", "sum"}));
    EXPECT_EQ(TypeOf("r"), VTL_OP_RELU);
    const vtl_op_desc add = Describe("sum");
    EXPECT_EQ(add.op_type, VTL_OP_ADD);
    EXPECT_EQ(add.binary.input1, Op("r"));
    EXPECT_EQ(add.binary.input2, Op("x"));
  }
}

TEST_F(Driver, UnknownOperatorIsNotImplemented) {
  model_.Input("x");
  model_.Node("Foo", {"x"}, {"y"});
  EXPECT_TRUE(
      Fails(LoadBoth(), VTL_ERROR_NOT_IMPLEMENTED, "Error parsing y:Foo: Not implemented: Foo"));
  EXPECT_EQ(graph_, nullptr);
}

}  // namespace
}  // namespace vtl_test
