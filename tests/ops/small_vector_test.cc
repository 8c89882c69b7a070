// The inline vector of records and graph nodes: across the inline limit, moved and copied.
#include "ops/small_vector.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using VTL::SmallVector;

// Elements with and without their own memory: the second kind is moved by copying the bytes of
// the inline storage.
template <class T, size_t N, class Make>
void CheckAcrossTheInlineLimit(Make make) {
  for (size_t count : {0u, 1u, 2u, 3u, 9u}) {
    SmallVector<T, N> v;
    std::vector<T> expected;
    for (size_t i = 0; i < count; ++i) {
      v.push_back(make(i));
      expected.push_back(make(i));
    }
    EXPECT_EQ(v, expected) << count;
    SmallVector<T, N> copy = v;
    SmallVector<T, N> moved = std::move(v);
    EXPECT_TRUE(v.empty()) << count;
    EXPECT_EQ(moved, expected) << count;
    EXPECT_EQ(copy, expected) << count;
    copy = std::move(moved);
    EXPECT_EQ(copy, expected) << count;
    v = copy;
    EXPECT_EQ(v, expected) << count;
    v.push_back(make(100));
    expected.push_back(make(100));
    EXPECT_EQ(v, expected) << count;
  }
}

TEST(SmallVector, KeepsValuesAcrossTheInlineLimitAndThroughMoves) {
  CheckAcrossTheInlineLimit<std::string, 2>([](size_t i) { return "value " + std::to_string(i); });
  CheckAcrossTheInlineLimit<uint32_t, 2>([](size_t i) { return static_cast<uint32_t>(i * 7); });
  static int anchors[101];
  CheckAcrossTheInlineLimit<int*, 1>([](size_t i) { return &anchors[i]; });
}

TEST(SmallVector, EraseAssignAndBounds) {
  SmallVector<int, 2> v = {1, 2, 3, 2, 4};
  v.erase(std::remove(v.begin(), v.end(), 2), v.end());
  EXPECT_EQ(v, (std::vector<int>{1, 3, 4}));
  v.assign(2, 7);
  EXPECT_EQ(v, (std::vector<int>{7, 7}));
  v = std::vector<int>{5};
  EXPECT_EQ(v.at(0), 5);
  try {
    v.at(1);
    FAIL() << "read past the end";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "vector::_M_range_check: __n (which is 1) >= this->size() (which is 1)");
  }
  // Elements that own memory are released when the vector goes (ASan checks the leak).
  SmallVector<std::unique_ptr<int>, 1> owners;
  for (int i = 0; i < 3; ++i) owners.emplace_back(std::make_unique<int>(i));
  EXPECT_EQ(*owners.back(), 2);
}

}  // namespace
