/*
 * Renders call arguments and the final status as text for the log lines around each wrapped call.
 * The Traced wrapper types select overloads that print what a pointer leads to, and a null pointer
 * becomes NULL instead of being followed.
 */
#include "api/call_frame.h"

namespace VTL {

void WriteValue(std::ostream& os, TracedBool v) {
  if (v.value == VTL_FALSE) {
    os << "VTL_FALSE";
  } else if (v.value == VTL_TRUE) {
    os << "VTL_TRUE";
  } else {
    // Other nonzero values count as true and keep their number: 7 prints as VTL_TRUE(7).
    os << "VTL_TRUE(" << static_cast<int32_t>(v.value) << ")";
  }
}

void WriteValue(std::ostream& os, TracedTensorInfo v) {
  if (!v.info) {
    os << "NULL";
  } else {
    WriteTensorInfo(os, *v.info);
  }
}

void WriteValue(std::ostream& os, TracedContextParams v) {
  if (!v.params) {
    os << "NULL";
  } else {
    os << "(device_idx: " << v.params->device_idx << ")";
  }
}

void WriteValue(std::ostream& os, TracedOpDesc v) {
  if (!v.desc) {
    os << "NULL";
    return;
  }
  os << "(op_type: " << v.desc->op_type << ", op_name: ";
  WriteCString(os, v.desc->op_name);
  os << ")";
}

void WriteValue(std::ostream& os, TracedStoredGraph v) {
  if (!v.graph) {
    os << "NULL";
  } else {
    WritePointer(os, *v.graph);
  }
}

// A failed log write is swallowed, since an exception leaving a noexcept function would end the
// process.
void WriteResultLine(int32_t status) noexcept {
  try {
    LogMessage(LOG_DEBUG) << "    returns " << static_cast<vtl_status>(status);
  } catch (...) {
  }
}

}  // namespace VTL
