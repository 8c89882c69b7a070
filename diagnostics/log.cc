#include "diagnostics/log.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "base/text_conversion.h"

namespace VTL {

int32_t ReadLogLevelFromEnvironment() {
  const char* value = std::getenv("VTL_LOG_LEVEL");
  if (!value) return LOG_INFO;
  const LogLevelName* found = FindLogLevel(value);
  return found ? found->level : LOG_INFO;
}

// Order matters: the effective level starts from the configured one.
const int32_t ConfiguredLogLevel = ReadLogLevelFromEnvironment();
std::atomic<int32_t> EffectiveLogLevel{ConfiguredLogLevel};

int32_t SetLoggingEnabled(bool enabled) {
  const int32_t level = enabled ? ConfiguredLogLevel : LOG_NONE;
  EffectiveLogLevel.store(level, std::memory_order_relaxed);
  return level;
}

std::ostream& operator<<(std::ostream& os, LogLevel level) {
  switch (level) {
    case LOG_DEBUG:
      return os << "DEBUG";
    case LOG_INFO:
      return os << "INFO";
    case LOG_WARN:
      return os << "WARN";
    case LOG_ERROR:
      return os << "ERROR";
    case LOG_NONE:
      return os << "NONE";
  }
  return os << "Unknown(" << static_cast<uint32_t>(level) << ")";
}

void WriteLogLine(const std::string& line) {
  // One write per line keeps lines of different threads apart; a failed write loses this line only.
  const char* data = line.data();
  size_t left = line.size();
  while (left > 0) {
    const ssize_t written = ::write(STDERR_FILENO, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
}

LogMessage::LogMessage(LogLevel level) {
  stream_ << level;
  WriteCString(stream_, ": ");
}

LogMessage::~LogMessage() {
  try {
    WriteCString(stream_, "\n");
    const std::string line = stream_.str();
    // Lines that are not valid UTF-8 are not written.
    if (IsValidUtf8(line)) WriteLogLine(line);
  } catch (...) {
    // The line is lost; the caller carries on.
  }
}

}  // namespace VTL
