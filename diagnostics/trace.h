// Performance events: begin and end of the backend's operations.
#pragma once

#include <atomic>
#include <sstream>
#include <string>

namespace vtl::tracelogging {

extern std::atomic<bool> EnvironmentEnabled;
extern std::atomic<bool> ApiEnabled;

bool IsEnabledByEnvironment();
void SetEnabled(bool enabled);
// Whether an event written now would reach a listener.
bool IsTracing();

// Writes one event named `name` with `arg` when tracing is on; when it is off, writes nothing.
struct Trace : std::stringstream {
  explicit Trace(std::string event_name) : name(std::move(event_name)) {}
  ~Trace() override;
  std::string name;
};

// Streams its arguments into the end trace and writes the begin event when it goes out of scope.
// Usage: Trace end("ORU.DoInfer"); TraceBlock("ORU.DoInfer", &end) << arguments;
struct TraceBlock : Trace {
  TraceBlock(const std::string& operation, Trace* end_trace);
  ~TraceBlock() override;
  Trace* end;
};

}  // namespace vtl::tracelogging
