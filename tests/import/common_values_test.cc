// Float16 arithmetic and the conversion of values to the bytes of a data type.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "import/common/values.h"
#include "tests/support/throws.h"

namespace vtl_test {
namespace {

// FloatToHalf takes the float's bit pattern, not its value.
uint16_t Half(float value) {
  return VTL::FloatToHalf(std::bit_cast<uint32_t>(value));
}

TEST(HalfTest, FloatToHalfTruncates) {
  // 65520 lies halfway between 65504, the largest finite half, and 65536: rounding to nearest
  // would give infinity, truncating gives 0x7BFF. 2^-24 is the smallest subnormal, so 2^-25 falls
  // to zero, and 2^-14 is the smallest normal value. 1.00185546875 is 1 + 1.9/1024 and keeps only
  // 1/1024.
  const std::pair<float, uint16_t> cases[] = {
      {1.0f, 0x3C00},
      {-2.0f, 0xC000},
      {65520.0f, 0x7BFF},
      {1.0e6f, 0x7C00},
      {-1.0e6f, 0xFC00},
      {std::ldexp(1.0f, -25), 0x0000},
      {-std::ldexp(1.0f, -24), 0x8001},
      {std::ldexp(1.0f, -14), 0x0400},
      {1.00185546875f, 0x3C01},  // truncated, not rounded up
      {INFINITY, 0x7C00},
      {-INFINITY, 0xFC00},
      {-0.0f, 0x8000},
  };
  for (const auto& [value, half] : cases) EXPECT_EQ(Half(value), half) << value;
}

TEST(HalfTest, NanStaysNan) {
  // A payload only in the dropped bits, one in the kept bits, and the sign.
  for (uint32_t bits : {0x7F800001u, 0x7F801000u, 0x7FC00000u, 0xFF800001u, 0x7FA00000u}) {
    // The mantissa loses its low 13 bits. For 0x7F800001 that leaves nothing, and with no bit set
    // in its place the result would be 0x7C00, which is infinity.
    const uint16_t half = VTL::FloatToHalf(bits);
    EXPECT_EQ(half & 0x7C00, 0x7C00) << std::hex << bits;
    EXPECT_NE(half & 0x03FF, 0) << std::hex << bits;
    EXPECT_EQ(half >> 15, bits >> 31) << std::hex << bits;
  }
  // The mantissa 0x200000 shifted right by 13 is 0x100, and 0x7C00 + 0x100 is 0x7D00.
  EXPECT_EQ(VTL::FloatToHalf(0x7FA00000u), 0x7D00);  // a kept payload is unchanged
}

TEST(HalfTest, EveryHalfRoundTrips) {
  for (uint32_t h = 0; h < 65536; ++h) {
    const uint32_t bits = VTL::HalfToFloat(static_cast<uint16_t>(h));
    // Covers all 65536 patterns, NaN payloads and negative zero included, and stops at the first
    // mismatch.
    ASSERT_EQ(VTL::FloatToHalf(bits), h) << std::hex << h;
    const float value = std::bit_cast<float>(bits);
    // NaN has all exponent bits set and a nonzero mantissa; with a zero mantissa it would be
    // infinity.
    const bool is_nan = (h & 0x7C00) == 0x7C00 && (h & 0x3FF);
    ASSERT_EQ(std::isnan(value), is_nan) << std::hex << h;
  }
  // The round trip alone would miss an error that both directions share, so these values are
  // fixed. Subnormals count in steps of 2^-24, so 0x03FF is 1023 steps.
  const std::pair<uint16_t, float> exact[] = {
      {0x0001, std::ldexp(1.0f, -24)},
      {0x03FF, std::ldexp(1023.0f, -24)},
      {0x3C00, 1.0f},
      {0x7C00, INFINITY},
      {0xFC00, -INFINITY},
      {0x8000, -0.0f},
      {0x7BFF, 65504.0f},
  };
  // Compares bits, because 0.0 and -0.0 are equal as floats.
  for (const auto& [half, value] : exact)
    EXPECT_EQ(VTL::HalfToFloat(half), std::bit_cast<uint32_t>(value)) << std::hex << half;
}

TEST(ConvertValuesTest, BytesPerDataType) {
  using Bytes = std::vector<uint8_t>;
  const std::vector<int32_t> ints = {1, 2, 3};
  EXPECT_EQ(VTL::ConvertValues(ints, VTL_DTYPE_INT32), (Bytes{1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}));
  // Little-endian halves: 1.0 is 0x3C00, stored as 00 3C; 2.0 is 0x4000 and 3.0 is 0x4200.
  EXPECT_EQ(VTL::ConvertValues(ints, VTL_DTYPE_FLOAT16),
            (Bytes{0x00, 0x3C, 0x00, 0x40, 0x00, 0x42}));
  EXPECT_EQ(VTL::ConvertValues(std::vector<int32_t>{1}, VTL_DTYPE_FLOAT32),
            (Bytes{0x00, 0x00, 0x80, 0x3F}));
  // int32 to float rounds to nearest, ties to even: 2^24 + 1 gives 2^24.
  EXPECT_EQ(VTL::ConvertValues(std::vector<int32_t>{16777217}, VTL_DTYPE_FLOAT32),
            VTL::ConvertValues(std::vector<float>{16777216.0f}, VTL_DTYPE_FLOAT32));
  // Fractions are cut toward zero: -2.75 gives -2, where rounding down would give -3.
  EXPECT_EQ(VTL::ConvertValues(std::vector<float>{-2.75f, 2.75f}, VTL_DTYPE_INT32),
            VTL::ConvertValues(std::vector<int32_t>{-2, 2}, VTL_DTYPE_INT32));
  EXPECT_EQ(VTL::ConvertValues(std::vector<float>{1.5f}, VTL_DTYPE_FLOAT16), (Bytes{0x00, 0x3E}));
  EXPECT_TRUE(VTL::ConvertValues(std::vector<float>{}, VTL_DTYPE_FLOAT32).empty());
}

TEST(ConvertValuesTest, RefusesOtherDataTypes) {
  const std::vector<float> values = {1.0f};
  EXPECT_TRUE(Throws([&] { VTL::ConvertValues(values, VTL_DTYPE_UNDEFINED); },
                     VTL_ERROR_BAD_PARAMETER, "Undefined dtype"));
  // The list is empty, so the type is refused even with no value to convert.
  EXPECT_TRUE(Throws([&] { VTL::ConvertValues(std::vector<int32_t>{}, VTL_DTYPE_UINT8); },
                     VTL_ERROR_INTERNAL, "Unsupported data type uint8"));
  // A number outside the named types still gets a readable message.
  EXPECT_TRUE(Throws([&] { VTL::ConvertValues(values, static_cast<vtl_dtype>(7)); },
                     VTL_ERROR_INTERNAL, "Unsupported data type unknown dtype 7"));
}

}  // namespace
}  // namespace vtl_test
