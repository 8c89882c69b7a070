// The log levels, and the names that VTL_LOG_LEVEL gives them (vtl-run's --log-level too).
#pragma once

#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

namespace VTL {

enum LogLevel : int32_t {
  LOG_DEBUG = 0,
  LOG_INFO = 1,
  LOG_WARN = 2,
  LOG_ERROR = 3,
  LOG_NONE = 4,
};

struct LogLevelName {
  const char* name;
  LogLevel level;
};
inline constexpr LogLevelName kLogLevelNames[] = {{"DEBUG", LOG_DEBUG},  {"INFO", LOG_INFO},
                                                  {"WARNING", LOG_WARN}, {"WARN", LOG_WARN},
                                                  {"ERROR", LOG_ERROR},  {"NONE", LOG_NONE}};

// The entry that names the level, in any case; null for any other text.
inline const LogLevelName* FindLogLevel(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const LogLevelName& entry : kLogLevelNames)
    if (upper == entry.name) return &entry;
  return nullptr;
}

}  // namespace VTL
