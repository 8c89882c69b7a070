// A performance-event scope of the accelerator backend: "<name>: Begin" when it opens,
// "<name>: End" when it closes, also when the operation fails.
#pragma once

#include <optional>

#include "diagnostics/trace.h"

namespace VTL::ORU {

class TraceScope {
 public:
  // The events are built only while tracing is on, so a scope costs next to nothing otherwise.
  explicit TraceScope(const char* name) {
    if (vtl::tracelogging::IsTracing()) {
      end_.emplace(name);
      vtl::tracelogging::TraceBlock(name, &*end_);
    }
  }
  TraceScope(const TraceScope&) = delete;
  TraceScope& operator=(const TraceScope&) = delete;

 private:
  std::optional<vtl::tracelogging::Trace> end_;
};

// A single event, opened and closed at once.
inline void TraceEvent(const char* name) {
  if (vtl::tracelogging::IsTracing()) vtl::tracelogging::Trace event(name);
}

}  // namespace VTL::ORU
