// Numbers to the bytes of float32, float16 or int32, with the library's float16 arithmetic.
#pragma once

#include <cstdint>
#include <vector>

#include "vtl/vtl.h"

namespace VTL {

// Truncates toward zero; a NaN stays a NaN.
uint16_t FloatToHalf(uint32_t float_bits);
// Exact for every half value.
uint32_t HalfToFloat(uint16_t half_bits);

// One element per value, little-endian. -110 "Undefined dtype" for 0; -140
// "Unsupported data type <name>" for any type but float32, float16 and int32.
std::vector<uint8_t> ConvertValues(const std::vector<int32_t>& values, vtl_dtype dtype);
std::vector<uint8_t> ConvertValues(const std::vector<float>& values, vtl_dtype dtype);

}  // namespace VTL
