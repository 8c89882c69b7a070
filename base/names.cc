// Printed names of the code sets, with their fallbacks for codes without a name.
#include <unordered_map>

#include "base/exception.h"

namespace VTL {
namespace {

using NameMap = std::unordered_map<int32_t, const char*>;

std::ostream& WriteNamed(std::ostream& os, const NameMap& names, int32_t code) {
  auto it = names.find(code);
  if (it != names.end()) return os << it->second;
  return os << "Unknown(" << code << ")";
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const vtl_status& status) {
  switch (status) {
#define VTL_STATUS(E) \
  case E:             \
    return os << #E;
#include "base/status_names.def"
  }
  return os << "unknown status(" << static_cast<int32_t>(status) << ")";
}

std::ostream& operator<<(std::ostream& os, vtl_dtype dtype) {
  switch (dtype) {
    case VTL_DTYPE_FLOAT32: return os << "float32";
    case VTL_DTYPE_FLOAT16: return os << "float16";
    case VTL_DTYPE_UINT8: return os << "uint8";
    case VTL_DTYPE_INT8: return os << "int8";
    case VTL_DTYPE_UINT32: return os << "uint32";
    case VTL_DTYPE_INT32: return os << "int32";
    case VTL_DTYPE_UINT16: return os << "uint16";
    case VTL_DTYPE_INT16: return os << "int16";
    case VTL_DTYPE_UNDEFINED: break;
  }
  return os << "unknown dtype " << static_cast<int32_t>(dtype);
}

std::ostream& operator<<(std::ostream& os, vtl_access_mode mode) {
  static const NameMap names = {{0, "Undefined"},
                                {300, "ReadOnly"},
                                {310, "ReadWrite"},
                                {320, "WriteOnly"},
                                {330, "DeviceOnly"}};
  return WriteNamed(os, names, mode);
}

std::ostream& operator<<(std::ostream& os, vtl_graph_format format) {
  static const NameMap names = {
      {0, "Undefined"}, {400, "tf-buffer"}, {410, "tf-text"}, {420, "onnx-buffer"}, {430, "onnx-text"}};
  return WriteNamed(os, names, format);
}

std::ostream& operator<<(std::ostream& os, vtl_layout layout) {
  static const NameMap names = {{0, "Undefined"}, {200, "Scalar"}, {210, "C"},    {220, "HW"},
                                {221, "NC"},      {230, "CHW"},    {231, "HWC"},  {240, "NCHW"},
                                {241, "NHWC"},    {242, "OIHW"},   {243, "HWIO"}};
  return WriteNamed(os, names, layout);
}

}  // namespace VTL
