/*
 * Gives the size in bytes of one element of a data type, or 0 for a code not listed.
 */
#include "base/data_types.h"

namespace VTL {

uint64_t GetElementSize(vtl_dtype dtype) {
  switch (dtype) {
    case VTL_DTYPE_FLOAT32:
    case VTL_DTYPE_UINT32:
    case VTL_DTYPE_INT32:
      return 4;
    case VTL_DTYPE_FLOAT16:
    case VTL_DTYPE_UINT16:
    case VTL_DTYPE_INT16:
      return 2;
    case VTL_DTYPE_UINT8:
    case VTL_DTYPE_INT8:
      return 1;
    default:
      return 0;
  }
}

}  // namespace VTL
