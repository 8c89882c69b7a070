// The data types, one row each: printed name and element size stand here only. The name
// writers, tensor descriptions, the runtime and the tools read them.
#pragma once

#include <cstdint>

#include "vtl/vtl.h"

namespace VTL {

struct DataTypeRow {
  vtl_dtype code;
  const char* printed_name;
  uint64_t element_size;  // in bytes
};

inline constexpr DataTypeRow kDataTypes[] = {
    {VTL_DTYPE_FLOAT32, "float32", 4}, {VTL_DTYPE_FLOAT16, "float16", 2},
    {VTL_DTYPE_UINT8, "uint8", 1},     {VTL_DTYPE_INT8, "int8", 1},
    {VTL_DTYPE_UINT32, "uint32", 4},   {VTL_DTYPE_INT32, "int32", 4},
    {VTL_DTYPE_UINT16, "uint16", 2},   {VTL_DTYPE_INT16, "int16", 2},
};

// Null for a code without a row, 0 included.
constexpr const DataTypeRow* FindDataType(vtl_dtype dtype) {
  for (const DataTypeRow& row : kDataTypes) {
    if (row.code == dtype) return &row;
  }
  return nullptr;
}

// Bytes per element of a data type, 0 for a code without one.
constexpr uint64_t GetElementSize(vtl_dtype dtype) {
  const DataTypeRow* row = FindDataType(dtype);
  return row ? row->element_size : 0;
}

}  // namespace VTL
