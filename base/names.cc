// Printed names of the code sets, with their fallbacks for codes without a name.
#include <unordered_map>

#include "base/data_types.h"
#include "base/layouts.h"
#include "base/status_names.h"
#include "base/value_writers.h"

namespace VTL {
namespace {

using NameMap = std::unordered_map<int32_t, const char*>;

// A code without a name prints as Unknown(<code>).
std::ostream& WriteNamed(std::ostream& os, const char* name, int32_t code) {
  // Both overloads end here, with a null name selecting the fallback: code 350 without a name
  // prints as Unknown(350).
  if (name) return os << name;
  return os << "Unknown(" << code << ")";
}

std::ostream& WriteNamed(std::ostream& os, const NameMap& names, int32_t code) {
  // Uses find because the map is const and operator[] would insert missing codes.
  auto it = names.find(code);
  return WriteNamed(os, it == names.end() ? nullptr : it->second, code);
}

}  // namespace

// WriteResultLine casts its integer to vtl_status to reach this overload; a code without a name
// keeps its number in the text.
std::ostream& operator<<(std::ostream& os, const vtl_status& status) {
  if (const char* name = GetStatusName(status)) return os << name;
  return os << "unknown status(" << static_cast<int32_t>(status) << ")";
}

std::ostream& operator<<(std::ostream& os, vtl_dtype dtype) {
  // Code 0 has no row, so it prints as "unknown dtype 0".
  if (const DataTypeRow* row = FindDataType(dtype)) return os << row->printed_name;
  return os << "unknown dtype " << static_cast<int32_t>(dtype);
}

std::ostream& operator<<(std::ostream& os, vtl_access_mode mode) {
  // Built on the first call and only read afterwards; the language makes that first initialization
  // thread-safe.
  static const NameMap names = {{0, "Undefined"},
                                {300, "ReadOnly"},
                                {310, "ReadWrite"},
                                {320, "WriteOnly"},
                                {330, "DeviceOnly"}};
  return WriteNamed(os, names, mode);
}

std::ostream& operator<<(std::ostream& os, vtl_graph_format format) {
  static const NameMap names = {{0, "Undefined"},
                                {400, "tf-buffer"},
                                {410, "tf-text"},
                                {420, "onnx-buffer"},
                                {430, "onnx-text"}};
  return WriteNamed(os, names, format);
}

std::ostream& operator<<(std::ostream& os, vtl_layout layout) {
  // Handled first because the table has no row for it, and it would otherwise print as Unknown.
  if (layout == VTL_LAYOUT_UNDEFINED) return os << "Undefined";
  const LayoutRow* row = FindLayout(layout);
  // Reads printed_name and not axis_letters, which is null for the weight layouts, so OIHW still
  // prints by name.
  return WriteNamed(os, row ? row->printed_name : nullptr, layout);
}

}  // namespace VTL
