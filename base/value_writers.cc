/*
 * Formats strings, pointers and tensor descriptions for a stream, with NULL in place of a null
 * string. Wide text passes through Utf16ToUtf8, so invalid text throws.
 */
#include "base/value_writers.h"

#include <cstdio>

#include "base/layouts.h"
#include "base/text_conversion.h"

namespace VTL {

std::ostream& WriteCString(std::ostream& os, const char* text) {
  return os << (text ? text : "NULL");
}

std::ostream& WriteWideString(std::ostream& os, const wchar_t* text) {
  if (!text) return os << "NULL";
  return os << Utf16ToUtf8(text);
}

std::ostream& WritePointer(std::ostream& os, const void* pointer) {
  char digits[17];
  // Sixteen digits and the terminator fill the buffer; formatting outside the stream leaves its
  // flags alone.
  std::snprintf(digits, sizeof digits, "%016llX",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(pointer)));
  return os << digits;
}

std::ostream& WriteTensorInfo(std::ostream& os, const vtl_tensor_info& info) {
  os << "(" << info.dtype << ", " << info.layout << ", [";
  const uint64_t num_dims = GetLayoutNumDims(info.layout);
  for (uint64_t i = 0; i < num_dims && i < 5; ++i) {
    if (i) os << ", ";
    // A zero extent prints as a question mark: 4 and 0 give [4, ?].
    if (info.shape[i] == 0) {
      os << "?";
    } else {
      os << info.shape[i];
    }
  }
  return os << "])";
}

std::ostream& operator<<(std::ostream& os, const vtl_tensor_info& info) {
  return WriteTensorInfo(os, info);
}

}  // namespace VTL
