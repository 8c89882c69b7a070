// Constants added by importers: data checks and removal of unconsumed ones.
#include <gtest/gtest.h>

#include "graph/op_desc.h"
#include "import/common/constants.h"
#include "ops/params.h"
#include "tests/support/graph_builder.h"
#include "tests/support/throws.h"

namespace vtl_test {
namespace {

class ConstNodeTest : public GraphTest {
 protected:
  // The caller gives size apart from dims, so a test can claim more or fewer bytes than the shape
  // needs.
  VTL::GraphNode* Add(const std::string& name, std::vector<uint32_t> dims, size_t size,
                      vtl_layout layout = VTL_LAYOUT_C) {
    return VTL::AddConstNode(G(), name, VTL_DTYPE_INT32, layout, dims, data_, size);
  }
  const VTL::ConstParams& Params(VTL::GraphNode* node) {
    // The cast to a reference throws std::bad_cast if the node holds another kind of parameters,
    // so a wrong operation fails the test.
    return dynamic_cast<const VTL::ConstParams&>(node->op->GetParams());
  }
  // The int32 values 1 to 4 in little-endian order.
  uint8_t data_[16] = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0};
};

TEST_F(ConstNodeTest, UsesTheNeededBytes) {
  EXPECT_EQ(Params(Add("a", {2}, 8)).data, std::vector<uint8_t>(data_, data_ + 8));
  // Two int32 elements need 8 bytes, so the other 8 of the 16 offered are dropped.
  EXPECT_EQ(Params(Add("longer", {2}, 16)).data, std::vector<uint8_t>(data_, data_ + 8));
  EXPECT_EQ(Params(Add("scalar", {}, 4, VTL_LAYOUT_SCALAR)).data,
            std::vector<uint8_t>(data_, data_ + 4));
  // A size of 0 is accepted although the shape needs 12 bytes: the node is created with empty
  // data.
  EXPECT_TRUE(Params(Add("none", {3}, 0)).data.empty());
  EXPECT_EQ(OpCount(), 4u);
}

TEST_F(ConstNodeTest, RefusesShortData) {
  EXPECT_TRUE(Throws([&] { Add("short", {3}, 8); }, VTL_ERROR_BAD_MODEL,
                     "Tensor short has 8 bytes of data, expected 12"));
  EXPECT_TRUE(Throws([&] { Add("scalar", {}, 2, VTL_LAYOUT_SCALAR); }, VTL_ERROR_BAD_MODEL,
                     "Tensor scalar has 2 bytes of data, expected 4"));
  // The byte size is computed in 64 bits: no wrap makes a huge tensor look small.
  EXPECT_TRUE(Throws(
      [&] {
        // 65536 * 65536 * 4 is 2^34, whose low 32 bits are all zero, so a 32-bit product would be
        // 0 and 16 bytes would seem enough.
        Add("huge", {65536, 65536}, 16, VTL_LAYOUT_HW);
      },
      VTL_ERROR_BAD_MODEL, "Tensor huge has 16 bytes of data, expected 17179869184"));
  // The refused calls left no half-made operation in the graph.
  EXPECT_EQ(OpCount(), 0u);
  // Creation's own checks still apply.
  EXPECT_TRUE(Throws([&] { Add("zero", {0}, 0); }, VTL_ERROR_BAD_PARAMETER,
                     "Shape has unspecified dimensions: (int32, C, [?])"));
}

TEST_F(ConstNodeTest, RemovesOnlyUnconsumedConstants) {
  VTL::GraphNode* used = Add("used", {2}, 8);
  VTL::GraphNode* unused = Add("unused", {2}, 8);
  vtl_op_desc p = Desc(VTL_OP_PLACEHOLDER, "p");
  p.placeholder.info = Info(VTL_DTYPE_INT32, VTL_LAYOUT_C, 2);
  Create(p);
  vtl_op_desc add = Desc(VTL_OP_ADD, "add");
  add.binary.input1 = VTL::ToHandle(G().FindNode("p")->op.get());
  // This input is what makes "used" consumed; "unused" feeds nothing and can go.
  add.binary.input2 = VTL::ToHandle(used->op.get());
  Create(add);
  EXPECT_FALSE(VTL::RemoveIfUnconsumed(G(), used));
  EXPECT_TRUE(VTL::RemoveIfUnconsumed(G(), unused));
  EXPECT_TRUE(G().HasOperation("used"));
  EXPECT_FALSE(G().HasOperation("unused"));
}

}  // namespace
}  // namespace vtl_test
