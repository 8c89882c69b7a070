/*
 * Turns int32 or float numbers into the raw bytes of one of three element types, with table-driven
 * float16 conversion in both directions. The tables are computed at compile time and never change,
 * so the conversions share no mutable state. Both ConvertValues overloads go through Convert,
 * which reaches float16 by way of float32 bits and FloatToHalf.
 */
#include "import/common/values.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/exception.h"

namespace VTL {
namespace {

// `base` and `shift` are indexed by a float's sign and exponent bits, `exponent` and `offset` by a
// half's. `mantissa` holds subnormal halves in its first 1024 entries and the rest in the second
// 1024; `offset` selects the part.
struct HalfTables {
  std::array<uint16_t, 512> base{};
  std::array<uint8_t, 512> shift{};
  std::array<uint32_t, 2048> mantissa{};
  std::array<uint32_t, 64> exponent{};
  std::array<uint16_t, 64> offset{};
};

constexpr HalfTables MakeHalfTables() {
  HalfTables t;
  for (int i = 0; i < 256; ++i) {
    const int e = i - 127;
    uint16_t base = 0;
    uint8_t shift = 24;
    // Below 2^-24, the smallest half, the result is a signed zero: base stays 0 and a shift of 24
    // clears the 23-bit mantissa.
    if (e < -24) {
    } else if (e < -14) {
      // A subnormal half has no implicit leading one, so base supplies it as a real bit. For
      // 2^-15, e is -15: base is 0x200 and shift 14, which leaves nine mantissa bits below it.
      base = static_cast<uint16_t>(0x0400 >> (-e - 14));
      shift = static_cast<uint8_t>(-e - 1);
    } else if (e <= 15) {
      base = static_cast<uint16_t>((e + 15) << 10);
      shift = 13;
    } else if (e <= 127) {
      // Too large for a half: the shift of 24 drops the mantissa, so 65536 becomes infinity and
      // not a NaN.
      base = 0x7C00;
    } else {
      base = 0x7C00;
      shift = 13;
    }
    t.base[i] = base;
    t.base[i | 256] = static_cast<uint16_t>(base | 0x8000);
    t.shift[i] = t.shift[i | 256] = shift;
  }
  for (uint32_t i = 1; i < 1024; ++i) {
    uint32_t m = i;
    uint32_t k = 0;
    // Shifts the leading one up to the implicit position and lowers the exponent to match. For i =
    // 1, k is 10 and the entry is 103 << 23, which is 2^-24.
    while (!(m & 0x400)) {
      m <<= 1;
      ++k;
    }
    t.mantissa[i] = ((i << (13 + k)) & ~0x800000u) | ((113 - k) << 23);
  }
  for (uint32_t i = 1024; i < 2048; ++i) t.mantissa[i] = (112u << 23) + ((i - 1024) << 13);
  for (uint32_t i = 1; i < 31; ++i) t.exponent[i] = i << 23;
  t.exponent[31] = 143u << 23;
  t.exponent[32] = 1u << 31;
  for (uint32_t i = 33; i < 63; ++i) t.exponent[i] = (1u << 31) + ((i - 32) << 23);
  t.exponent[63] = (1u << 31) + (143u << 23);
  for (uint32_t i = 0; i < 64; ++i) t.offset[i] = (i == 0 || i == 32) ? 0 : 1024;
  return t;
}

constexpr HalfTables kHalf = MakeHalfTables();

int32_t FloatToInt32(float value) {
  // No caller passes values outside int32; they saturate (a NaN gives 0) instead of being
  // undefined.
  if (std::isnan(value)) return 0;
  if (value <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  // 2147483647 has no exact float, so the test uses 2^31, the first float out of range.
  if (value >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

template <class T>
void Append(std::vector<uint8_t>& bytes, T value) {
  uint8_t raw[sizeof(T)];
  std::memcpy(raw, &value, sizeof(T));
  bytes.insert(bytes.end(), raw, raw + sizeof(T));
}

template <class T>
std::vector<uint8_t> Convert(const std::vector<T>& values, vtl_dtype dtype) {
  if (dtype == VTL_DTYPE_UNDEFINED) throw Exception(VTL_ERROR_BAD_PARAMETER) << "Undefined dtype";
  std::vector<uint8_t> bytes;
  switch (dtype) {
    case VTL_DTYPE_FLOAT32:
      bytes.reserve(values.size() * 4);
      for (T v : values) Append(bytes, static_cast<float>(v));
      break;
    case VTL_DTYPE_FLOAT16:
      bytes.reserve(values.size() * 2);
      for (T v : values) Append(bytes, FloatToHalf(std::bit_cast<uint32_t>(static_cast<float>(v))));
      break;
    case VTL_DTYPE_INT32:
      bytes.reserve(values.size() * 4);
      for (T v : values) {
        // An int32 is copied as it is; going through float would turn 16777217 into 16777216.
        if constexpr (std::is_same_v<T, float>)
          Append(bytes, FloatToInt32(v));
        else
          Append(bytes, v);
      }
      break;
    default:
      throw Exception(VTL_ERROR_INTERNAL) << "Unsupported data type " << dtype;
  }
  return bytes;
}

}  // namespace

uint16_t FloatToHalf(uint32_t float_bits) {
  const uint32_t i = float_bits >> 23;
  const uint32_t m = float_bits & 0x7FFFFF;
  const uint16_t half = static_cast<uint16_t>(kHalf.base[i] + (m >> kHalf.shift[i]));
  // A NaN whose payload lies in the dropped bits would read as infinity: keep it quiet NaN.
  const bool lost_nan = (i & 255) == 255 && m != 0 && (m >> 13) == 0;
  // For 0x7F800001 the tables give 0x7C00, an infinity; the extra bit makes it 0x7E00.
  return static_cast<uint16_t>(half | (lost_nan ? 0x200 : 0));
}

uint32_t HalfToFloat(uint16_t half_bits) {
  const uint32_t e = half_bits >> 10;
  // The two entries add up to the float's bits. For 0x3C00, e is 15, and (112 << 23) + (15 << 23)
  // is 0x3F800000, which is 1.0.
  return kHalf.mantissa[kHalf.offset[e] + (half_bits & 0x3FF)] + kHalf.exponent[e];
}

std::vector<uint8_t> ConvertValues(const std::vector<int32_t>& values, vtl_dtype dtype) {
  return Convert(values, dtype);
}

std::vector<uint8_t> ConvertValues(const std::vector<float>& values, vtl_dtype dtype) {
  return Convert(values, dtype);
}

}  // namespace VTL
