// Narrowing of model values: the round-trip rule, signs, floats and whole lists.
#include <gtest/gtest.h>

#include <google/protobuf/repeated_field.h>

#include <cmath>
#include <limits>

#include "import/common/narrow.h"
#include "tests/support/throws.h"

namespace vtl_test {
namespace {

// The value is given as text because it is compared with the message, where floats print with six
// significant digits.
template <class F>
testing::AssertionResult NarrowFails(F&& f, const std::string& value) {
  return Throws(f, VTL_ERROR_INTERNAL, "Could not apply narrow cast for " + value);
}

TEST(NarrowCastTest, KeepsValuesThatFit) {
  // Written as a subtraction because 2147483648 does not fit an int, so its negation would have a
  // wider type.
  EXPECT_EQ(VTL::NarrowCast<int32_t>(int64_t{-2147483648}), -2147483647 - 1);
  EXPECT_EQ(VTL::NarrowCast<int32_t>(int64_t{2147483647}), 2147483647);
  EXPECT_EQ(VTL::NarrowCast<uint32_t>(int64_t{4294967295}), 4294967295u);
  EXPECT_EQ(VTL::NarrowCast<uint8_t>(int32_t{255}), 255);
  EXPECT_EQ(VTL::NarrowCast<uint16_t>(int32_t{65535}), 65535);
  // A float passes when it is a whole number in range; 2.5 is refused below.
  EXPECT_EQ(VTL::NarrowCast<int32_t>(-3.0f), -3);
  EXPECT_EQ(VTL::NarrowCast<int32_t>(uint32_t{7}), 7);
  EXPECT_EQ(VTL::NarrowCast<float>(2.5f), 2.5f);
}

TEST(NarrowCastTest, RefusesValuesThatChange) {
  EXPECT_TRUE(NarrowFails([] { VTL::NarrowCast<int32_t>(int64_t{2147483648}); }, "2147483648"));
  EXPECT_TRUE(NarrowFails([] { VTL::NarrowCast<uint32_t>(int64_t{-1}); }, "-1"));
  EXPECT_TRUE(NarrowFails([] { VTL::NarrowCast<uint32_t>(int64_t{4294967296}); }, "4294967296"));
  EXPECT_TRUE(NarrowFails([] { VTL::NarrowCast<uint8_t>(int32_t{256}); }, "256"));
  EXPECT_TRUE(NarrowFails([] { VTL::NarrowCast<uint16_t>(int32_t{-1}); }, "-1"));
  // Same width: the bits survive the round trip, the sign does not.
  EXPECT_TRUE(NarrowFails([] { VTL::NarrowCast<uint32_t>(int32_t{-1}); }, "-1"));
  // As int32 these bits are -1, and casting back gives 4294967295 again, so comparing the round
  // trip alone would accept it; the change of sign is what tells.
  EXPECT_TRUE(NarrowFails([] { VTL::NarrowCast<int32_t>(uint32_t{4294967295}); }, "4294967295"));
  // The low 32 bits of 2^63 are all zero, so here the round trip gives 0 and differs.
  EXPECT_TRUE(
      NarrowFails([] { VTL::NarrowCast<int32_t>(uint64_t{1} << 63); }, "9223372036854775808"));
}

// Converting an out-of-range float to an integer is undefined behaviour in C++, so the range has
// to be checked before the cast.
TEST(NarrowCastTest, FloatsAreRangeCheckedFirst) {
  EXPECT_TRUE(NarrowFails([] { VTL::NarrowCast<int32_t>(2.5f); }, "2.5"));
  // 2^31 is one above the largest int32.
  EXPECT_TRUE(NarrowFails([] { VTL::NarrowCast<int32_t>(2147483648.0f); }, "2.14748e+09"));
  EXPECT_TRUE(NarrowFails([] { VTL::NarrowCast<int32_t>(-1e20f); }, "-1e+20"));
  EXPECT_TRUE(NarrowFails([] { VTL::NarrowCast<int32_t>(INFINITY); }, "inf"));
  EXPECT_TRUE(NarrowFails([] { VTL::NarrowCast<int32_t>(NAN); }, "nan"));
  // NaN is unequal even to itself, so it is refused although the type does not change.
  EXPECT_TRUE(NarrowFails([] { VTL::NarrowCast<float>(NAN); }, "nan"));
  // -2^31 is exact as a float and is the smallest int32, so the lower bound is inclusive.
  EXPECT_EQ(VTL::NarrowCast<int32_t>(-2147483648.0f), std::numeric_limits<int32_t>::min());
}

TEST(NarrowVectorTest, NarrowsInOrderAndStopsAtTheFirstFailure) {
  google::protobuf::RepeatedField<int64_t> field;
  for (int64_t v : {0, 3, 1, 2}) field.Add(v);
  EXPECT_EQ(VTL::NarrowVector<uint32_t>(field), (std::vector<uint32_t>{0, 3, 1, 2}));
  // With two bad values in the list, the message has to name the first.
  field.Add(-5);
  field.Add(-6);
  EXPECT_TRUE(NarrowFails([&] { VTL::NarrowVector<uint32_t>(field); }, "-5"));
  EXPECT_EQ(VTL::NarrowVector<int32_t>(std::vector<float>{1.0f, -4.0f}),
            (std::vector<int32_t>{1, -4}));
  EXPECT_TRUE(VTL::NarrowVector<int32_t>(std::vector<int64_t>{}).empty());
}

TEST(SaturateVectorTest, ClampsToTheRange) {
  // Unlike NarrowVector, out-of-range values become the nearest limit instead of an error; -7 fits
  // and stays.
  EXPECT_EQ(VTL::SaturateVector<int32_t>(std::vector<int64_t>{
                std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min(), -7}),
            (std::vector<int32_t>{2147483647, -2147483647 - 1, -7}));
}

}  // namespace
}  // namespace vtl_test
