// Exported diagnostic switches and the last error.
#include "api/call_frame.h"
#include "diagnostics/trace.h"

using namespace VTL;

extern "C" {

// The returned pointer leads into the calling thread's stored text, so a later failure on that
// thread can invalidate it; callers who need the text longer must copy it.
VTL_API const char* vtlGetLastError(void) {
  try {
    if (IsLogEnabled(LOG_DEBUG)) LogMessage(LOG_DEBUG) << "vtlGetLastError()";
    return GetLastErrorMessage().c_str();
  } catch (...) {
    return "(Unable to retrieve message)";
  }
}

VTL_API void vtlSetLoggingEnabled(void*, vtl_bool enabled) {
  try {
    if (IsLogEnabled(LOG_DEBUG)) {
      LogMessage(LOG_DEBUG) << "vtlSetLoggingEnabled(enabled=" << TracedBool{enabled} << ")";
    }
  } catch (...) {
  }
  // Set outside the try block, so a failed call line cannot block the switch. Nonzero values
  // enable it, 2 as well as VTL_TRUE.
  SetLoggingEnabled(enabled != VTL_FALSE);
}

VTL_API void vtlSetPerformanceTraceEnabled(void*, vtl_bool enabled) {
  try {
    if (IsLogEnabled(LOG_DEBUG)) {
      LogMessage(LOG_DEBUG) << "vtlSetPerformanceTraceEnabled(enabled=" << TracedBool{enabled}
                            << ")";
    }
  } catch (...) {
  }
  vtl::tracelogging::SetEnabled(enabled != VTL_FALSE);
}

}  // extern "C"
