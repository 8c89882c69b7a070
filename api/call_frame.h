// The frame every exported function runs in: call line, body, result line, and every failure
// turned into a status and the thread's last error.
#pragma once

#include <exception>

#include "api/last_error.h"
#include "base/exception.h"
#include "diagnostics/log.h"

namespace VTL {

// Values written the way call lines show them.
struct TracedBool {
  vtl_bool value;
};
struct TracedTensorInfo {
  const vtl_tensor_info* info;
};
struct TracedContextParams {
  const vtl_context_params* params;
};
struct TracedOpDesc {
  const vtl_op_desc* desc;
};
struct TracedStoredGraph {
  const vtl_graph* graph;
};
void WriteValue(std::ostream& os, TracedBool v);
void WriteValue(std::ostream& os, TracedTensorInfo v);
void WriteValue(std::ostream& os, TracedContextParams v);
void WriteValue(std::ostream& os, TracedOpDesc v);
void WriteValue(std::ostream& os, TracedStoredGraph v);

void WriteResultLine(int32_t status) noexcept;

template <class TraceCall, class Body>
vtl_status ApiCallWrapper(LogLevel call_level, TraceCall&& trace_call, Body&& body) noexcept {
  int32_t status = VTL_OK;
  try {
    if (IsLogEnabled(call_level)) {
      LogMessage line(call_level);
      trace_call(line);
    }
    body();
  } catch (const Exception& e) {
    SetLastErrorFromException(e);
    status = e.GetStatus();
  } catch (const std::exception& e) {
    SetLastErrorFromException(e);
    status = VTL_ERROR_INTERNAL;
  } catch (...) {
    status = VTL_ERROR_INTERNAL;
  }
  if (IsLogEnabled(LOG_DEBUG)) WriteResultLine(status);
  return static_cast<vtl_status>(status);
}

template <class TraceCall, class Body>
vtl_status ApiCallWrapper(TraceCall&& trace_call, Body&& body) noexcept {
  return ApiCallWrapper(LOG_DEBUG, trace_call, body);
}

// The release functions report failures through the last error alone.
template <class TraceCall, class Body>
void ReleaseCallWrapper(TraceCall&& trace_call, Body&& body) noexcept {
  try {
    if (IsLogEnabled(LOG_DEBUG)) {
      LogMessage line(LOG_DEBUG);
      trace_call(line);
    }
    body();
  } catch (const std::exception& e) {
    SetLastErrorFromException(e);
  } catch (...) {
  }
}

}  // namespace VTL
