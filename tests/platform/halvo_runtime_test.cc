/*
 * Tests the runtime's tensors, buffers and attribute sets directly, without loading a graph.
 * Buffer wraps a new tensor in a buffer, whose bytes the tests then reach through get_data. The
 * live-object counters and the creation switch are shared by the whole process, so counts are
 * compared with a starting value and the switch is turned back.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "lode/tensor_buffer.h"
#include "oru/oru_tensor_buffer.h"
#include "pim/attrs.h"
#include "platform/halvo/attrs_access.h"
#include "platform/halvo/test_hooks.h"

namespace {

using Bytes = std::pair<unsigned char*, size_t>;

std::unique_ptr<ORU::OruTensorBuffer> Buffer(std::vector<int32_t> shape, pim::DataType type) {
  return std::make_unique<ORU::OruTensorBuffer>(pim::Tensor::create("t", shape, type));
}

TEST(HalvoRuntime, BufferSizeFollowsShapeAndWidth) {
  struct Case {
    std::vector<int32_t> shape;
    pim::DataType type;
    // The size is elements times bit width, rounded up to whole bytes: three 4-bit elements take
    // 12 bits, so 2 bytes. A shape without dimensions holds one element.
    size_t bytes;
  } cases[] = {
      {{1, 8, 8, 3}, {4, 32}, 768}, {{64}, {1, 8}, 64}, {{}, {0, 16}, 2},
      {{3, 0}, {4, 32}, 0},         {{3}, {1, 4}, 2},   {{2, 2, 2, 2, 2, 2}, {0, 8}, 64},
  };
  for (const auto& c : cases) {
    auto buffer = Buffer(c.shape, c.type);
    auto [data, size] = buffer->get_data({});
    EXPECT_EQ(size, c.bytes);
    // The pointer must be valid even for the {3, 0} shape, whose size is zero.
    ASSERT_NE(data, nullptr);
    for (size_t i = 0; i < size; ++i) EXPECT_EQ(data[i], 0);
    EXPECT_EQ(buffer->get_tensor()->get_shape(), c.shape);
  }
  EXPECT_THROW(Buffer({2, -1}, {4, 32}), std::invalid_argument);
}

TEST(HalvoRuntime, ElementAddressesAndCopies) {
  auto a = Buffer({2, 3}, {0, 16});
  auto [base, size] = a->get_data({});
  auto [element, rest] = a->get_data({1, 2});
  // Index {1, 2} in a 2 by 3 shape is element 1 * 3 + 2 = 5, at byte 10 for 16-bit elements; 2 of
  // the 12 bytes remain.
  EXPECT_EQ(element, base + 10);
  EXPECT_EQ(rest, 2u);
  EXPECT_THROW(a->get_data({2, 0}), std::out_of_range);
  // An index list must be empty, meaning the start, or have one entry per dimension.
  EXPECT_THROW(a->get_data({1}), std::out_of_range);

  std::memset(base, 0x5A, size);
  // A copy needs equal byte sizes, not equal shapes or kinds: 2 by 3 and 6 both take 12 bytes,
  // while 7 elements take 14.
  auto b = Buffer({6}, {1, 16});
  lode::TensorBuffer::copy_tensor_buffer(a.get(), b.get());
  EXPECT_EQ(std::memcmp(b->get_data({}).first, base, size), 0);
  auto c = Buffer({7}, {1, 16});
  EXPECT_THROW(lode::TensorBuffer::copy_tensor_buffer(a.get(), c.get()), std::invalid_argument);
}

TEST(HalvoRuntime, AttributeSetKeepsTheLastValuePerName) {
  auto attrs = pim::Attrs::create();
  ASSERT_TRUE(attrs);
  unsigned char bytes[4] = {};
  attrs->set_attribute("w", Bytes{bytes, 4});
  attrs->set_attribute("w", Bytes{bytes + 1, 3});
  auto* value = pim::AttrsAccess::Find(*attrs, "w");
  ASSERT_TRUE(value);
  EXPECT_EQ(std::any_cast<Bytes>(*value).second, 3u);
  EXPECT_EQ(pim::AttrsAccess::Find(*attrs, "x"), nullptr);
}

TEST(HalvoRuntime, HooksFailCreationAndCountObjects) {
  const int attrs = pim::testing::LiveAttrs();
  const int tensors = pim::testing::LiveTensors();
  const int buffers = pim::testing::LiveTensorBuffers();
  {
    auto set = pim::Attrs::create();
    auto buffer = Buffer({4}, {1, 8});
    EXPECT_EQ(pim::testing::LiveAttrs(), attrs + 1);
    EXPECT_EQ(pim::testing::LiveTensors(), tensors + 1);
    EXPECT_EQ(pim::testing::LiveTensorBuffers(), buffers + 1);
  }
  EXPECT_EQ(pim::testing::LiveAttrs(), attrs);
  EXPECT_EQ(pim::testing::LiveTensors(), tensors);
  EXPECT_EQ(pim::testing::LiveTensorBuffers(), buffers);
  pim::testing::SetAttrsCreateFails(true);
  EXPECT_EQ(pim::Attrs::create(), nullptr);
  // Left on, the switch would make later tests receive null attribute sets.
  pim::testing::SetAttrsCreateFails(false);
  EXPECT_NE(pim::Attrs::create(), nullptr);
}

}  // namespace
