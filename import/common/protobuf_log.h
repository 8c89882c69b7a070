// What protobuf logs while the library parses goes to the library's logger; the rest of the
// process keeps the handler it had before the library was loaded.
#pragma once

#include <google/protobuf/stubs/logging.h>

#include <string>

namespace VTL {

// While one lives on a thread, protobuf's messages on that thread are the library's log lines.
class ProtobufLogScope {
 public:
  ProtobufLogScope();
  ~ProtobufLogScope();
  ProtobufLogScope(const ProtobufLogScope&) = delete;
  ProtobufLogScope& operator=(const ProtobufLogScope&) = delete;
};

// The handler installed in protobuf from the library's load to its unload. Outside a scope it
// hands the message to the handler installed before it, or drops it when that one dropped all.
void RouteProtobufLog(google::protobuf::LogLevel level, const char* filename, int line,
                      const std::string& message);

// Puts `previous` back if `ours` is still protobuf's handler; a handler set after ours stays.
void RestoreProtobufLogHandler(google::protobuf::LogHandler* ours,
                               google::protobuf::LogHandler* previous);

}  // namespace VTL
