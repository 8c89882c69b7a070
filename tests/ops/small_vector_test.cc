// The inline vector of records and graph nodes: across the inline limit, moved and copied.
#include "ops/small_vector.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using VTL::SmallVector;

TEST(SmallVector, KeepsValuesAcrossTheInlineLimitAndThroughMoves) {
  for (size_t count : {0u, 1u, 2u, 3u, 9u}) {
    SmallVector<std::string, 2> v;
    std::vector<std::string> expected;
    for (size_t i = 0; i < count; ++i) {
      v.push_back("value " + std::to_string(i));
      expected.push_back("value " + std::to_string(i));
    }
    EXPECT_EQ(v, expected) << count;
    SmallVector<std::string, 2> copy = v;
    SmallVector<std::string, 2> moved = std::move(v);
    EXPECT_TRUE(v.empty()) << count;
    EXPECT_EQ(moved, expected) << count;
    EXPECT_EQ(copy, expected) << count;
    copy = std::move(moved);
    EXPECT_EQ(copy, expected) << count;
    v = copy;
    EXPECT_EQ(v, expected) << count;
  }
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
