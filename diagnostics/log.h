// Log lines "LEVEL: text" on standard error, at the level chosen by VTL_LOG_LEVEL.
#pragma once

#include <atomic>
#include <cstdint>
#include <ostream>
#include <sstream>

#include "base/exception.h"
#include "diagnostics/log_levels.h"

namespace VTL {

std::ostream& operator<<(std::ostream& os, LogLevel level);

extern const int32_t ConfiguredLogLevel;
extern std::atomic<int32_t> EffectiveLogLevel;

int32_t ReadLogLevelFromEnvironment();
int32_t SetLoggingEnabled(bool enabled);

inline bool IsLogEnabled(int32_t level) {
  return EffectiveLogLevel.load(std::memory_order_relaxed) <= level;
}

// One line under construction; written when it goes out of scope. The caller tests the level.
class LogMessage {
 public:
  explicit LogMessage(LogLevel level);
  ~LogMessage();
  LogMessage(const LogMessage&) = delete;
  LogMessage& operator=(const LogMessage&) = delete;

  template <class T>
  LogMessage& operator<<(const T& value) {
    WriteValue(stream_, value);
    return *this;
  }

 private:
  std::ostringstream stream_;
};

// Writes one finished line (with its line feed) to standard error in one write.
void WriteLogLine(const std::string& line);

}  // namespace VTL

// Streams a line only when the level lets it through: VTL_LOG(VTL::LOG_INFO) << "text";
#define VTL_LOG(level)               \
  if (!::VTL::IsLogEnabled(level)) { \
  } else                             \
    ::VTL::LogMessage(level)
