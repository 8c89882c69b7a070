// The GraphDef import driver: loaders, the node loop, the operation table and custom types.
#include <gtest/gtest.h>

#include "tests/support/status.h"
#include "tests/support/tf_builder.h"

namespace vtl_test {
namespace {

TEST(TfImportTest, ConstantsFeedTheElementwiseFamilies) {
  TfGraph g;
  g.FloatConst("a", {2}, {1.0f, 2.0f});
  g.FloatConst("b", {2}, {3.0f, 4.0f});
  g.Node("sum", "AddV2", {"a", "b"});
  g.Node("out", "Relu", {"sum"});
  for (vtl_graph_format format : kTfFormats) {
    TfLoaded loaded(g.def, format);
    ASSERT_EQ(loaded.status, VTL_OK) << vtlGetLastError();
    EXPECT_EQ(Operations(loaded.graph).size(), 4u);
  }
}

}  // namespace
}  // namespace vtl_test
