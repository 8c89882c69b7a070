#include "import/common/protobuf_log.h"

#include <atomic>

#include "diagnostics/log.h"

namespace VTL {
namespace {

thread_local int scope_depth = 0;

// Null when the application had told protobuf to drop its messages.
std::atomic<google::protobuf::LogHandler*> previous_handler{nullptr};

LogLevel ToLogLevel(google::protobuf::LogLevel level) {
  switch (level) {
    case google::protobuf::LOGLEVEL_INFO:
      return LOG_INFO;
    case google::protobuf::LOGLEVEL_WARNING:
      return LOG_WARN;
    default:
      return LOG_ERROR;
  }
}

// Protobuf keeps one handler per process, set without a lock: only at load and unload.
struct Installation {
  Installation() {
    previous_handler.store(google::protobuf::SetLogHandler(&RouteProtobufLog),
                           std::memory_order_release);
  }
  ~Installation() {
    RestoreProtobufLogHandler(&RouteProtobufLog, previous_handler.load(std::memory_order_acquire));
  }
} installation;

}  // namespace

ProtobufLogScope::ProtobufLogScope() {
  ++scope_depth;
}

ProtobufLogScope::~ProtobufLogScope() {
  --scope_depth;
}

void RouteProtobufLog(google::protobuf::LogLevel level, const char* filename, int line,
                      const std::string& message) {
  if (scope_depth > 0) {
    VTL_LOG(ToLogLevel(level)) << message;
  } else if (auto* previous = previous_handler.load(std::memory_order_acquire)) {
    previous(level, filename, line, message);
  }
}

void RestoreProtobufLogHandler(google::protobuf::LogHandler* ours,
                               google::protobuf::LogHandler* previous) {
  // There is no way to read the handler without setting one: set, look, and undo if needed.
  google::protobuf::LogHandler* current = google::protobuf::SetLogHandler(previous);
  if (current != ours) google::protobuf::SetLogHandler(current);
}

}  // namespace VTL
