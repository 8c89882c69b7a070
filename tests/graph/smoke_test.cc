/*
 * Builds a placeholder feeding a clip to [0, 6], then checks the new handle, its type and the
 * operation count.
 */
#include "tests/support/graph_builder.h"

namespace vtl_test {

TEST_F(GraphTest, PlaceholderThenClip) {
  vtl_op input = Placeholder("x");
  vtl_op_desc clip = Desc(VTL_OP_CLIP, "clip");
  clip.clip.input = input;
  clip.clip.min = 0.0f;
  clip.clip.max = 6.0f;
  vtl_op op = Create(clip);
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(VTL::FromHandle(op)->GetType(), VTL_OP_CLIP);
  EXPECT_EQ(OpCount(), 2u);
}

}  // namespace vtl_test
