/*
 * Checks the text printed for status, dtype, access mode, graph format and layout codes. Codes
 * without a name fall back to a text with their number, and its form depends on the type: status 5
 * gives "unknown status(5)" but layout 7 gives "Unknown(7)".
 */
#include <gtest/gtest.h>

#include <sstream>

#include "base/exception.h"

namespace {

template <class Code>
std::string Name(Code code) {
  std::ostringstream os;
  // Called by its qualified name because the codes are global C types: argument-dependent lookup
  // would not search namespace VTL for them.
  VTL::operator<<(os, code);
  return os.str();
}

TEST(Names, CodesAndFallbacks) {
  struct Case {
    std::string printed;
    const char* expected;
  };
  const Case cases[] = {
      {Name(static_cast<vtl_status>(0)), "VTL_OK"},
      {Name(static_cast<vtl_status>(-180)), "VTL_ERROR_UNSUPPORTED_DATA"},
      {Name(static_cast<vtl_status>(-120)), "unknown status(-120)"},
      {Name(static_cast<vtl_status>(5)), "unknown status(5)"},
      {Name(VTL_DTYPE_UINT16), "uint16"},
      {Name(static_cast<vtl_dtype>(0)), "unknown dtype 0"},
      {Name(static_cast<vtl_dtype>(102)), "unknown dtype 102"},
      {Name(VTL_ACCESS_MODE_DEVICE_ONLY), "DeviceOnly"},
      {Name(static_cast<vtl_access_mode>(-3)), "Unknown(-3)"},
      {Name(VTL_GRAPH_FORMAT_ONNX_TEXT), "onnx-text"},
      {Name(VTL_GRAPH_FORMAT_QMODEL_BUFFER), "Unknown(500)"},
      {Name(VTL_GRAPH_FORMAT_JMODEL_BUFFER), "Unknown(510)"},
      {Name(VTL_LAYOUT_UNDEFINED), "Undefined"},
      {Name(VTL_LAYOUT_HWIO), "HWIO"},
      {Name(static_cast<vtl_layout>(7)), "Unknown(7)"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.printed, c.expected);
}

}  // namespace
