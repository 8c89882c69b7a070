/*
 * Checks which log lines appear at each level and how their text is built. The environment
 * variable is tested by starting the probe program in a process of its own, which reads the
 * variable afresh, and comparing its output with the line constants. The remaining tests write
 * messages in this process and read them back through LogCapture.
 */
#include "diagnostics/log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/log_capture.h"

namespace {

using vtl_test::LogCapture;

// Runs the probe program with VTL_LOG_LEVEL set (or unset) and returns what it wrote to stderr.
std::string RunProbe(const char* level, const std::string& steps) {
  // The quotes carry an empty value or a leading space through the shell intact, so a level must
  // not contain a single quote. Without a level, env -u also removes a value inherited from the
  // test run.
  std::string command = level ? std::string("env VTL_LOG_LEVEL='") + level + "' "
                              : std::string("env -u VTL_LOG_LEVEL ");
  // popen reads standard output only, so stderr has to be redirected into it.
  command += std::string(VTL_LOG_PROBE) + " " + steps + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[512];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  EXPECT_EQ(pclose(pipe), 0);
  return out;
}

const std::string kNull = "0000000000000000";
const std::string kCallLine = "DEBUG: vtlCreateGraph(graph=" + kNull + ")\n";
const std::string kErrorLine = "ERROR: Bad graph parameter: " + kNull + "\n";
const std::string kResultLine = "DEBUG:     returns VTL_ERROR_BAD_PARAMETER\n";
const std::string kContextLine = "INFO: vtlCreateDefaultContext(params=NULL, context=" + kNull + ")\n";
const std::string kContextError = "ERROR: Bad context parameter: " + kNull + "\n";
const std::string kContextResult = "DEBUG:     returns VTL_ERROR_BAD_PARAMETER\n";

TEST(Logger, LevelFromEnvironmentAtLoad) {
  const std::string at_info = kErrorLine + kContextLine + kContextError;
  const std::string at_debug = kCallLine + kErrorLine + kResultLine + kContextLine + kContextError +
                               kContextResult;
  struct Case {
    const char* level;
    std::string expected;
  };
  // Case does not matter, but spaces do: " DEBUG" falls back to INFO like an unset, empty or
  // unknown value. The warning and error rows look alike because these calls write no WARN line.
  const Case cases[] = {
      {nullptr, at_info},          {"", at_info},          {"verbose", at_info},
      {" DEBUG", at_info},         {"debug", at_debug},    {"Debug", at_debug},
      {"DEBUG", at_debug},         {"warning", kErrorLine + kContextError},
      {"Warn", kErrorLine + kContextError}, {"error", kErrorLine + kContextError},
      {"NONE", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunProbe(c.level, "create-null context-null"), c.expected)
        << (c.level ? c.level : "(unset)");
  }
}

TEST(Logger, SwitchingOffAndOn) {
  // The line of "off" is written while logging is still on, and that of "on" is missing because
  // logging is still off at that point. Only the second create-null is logged.
  EXPECT_EQ(RunProbe("DEBUG", "off create-null on create-null"),
            "DEBUG: vtlSetLoggingEnabled(enabled=VTL_FALSE)\n" + kCallLine + kErrorLine +
                kResultLine);
  // Switching on returns to the level from the environment and does not raise it.
  EXPECT_EQ(RunProbe("ERROR", "off create-null on create-null"), kErrorLine);
  EXPECT_EQ(RunProbe("NONE", "on create-null"), "");
}

TEST(Logger, LinesAndLevels) {
  LogCapture capture(VTL::LOG_DEBUG);
  VTL::LogMessage(static_cast<VTL::LogLevel>(7)) << "odd";
  const char* null_text = nullptr;
  const wchar_t* null_wide = nullptr;
  VTL::LogMessage(VTL::LOG_WARN) << null_text << " " << null_wide;
  VTL::LogMessage(VTL::LOG_INFO) << "two\nlines";
  VTL::LogMessage(VTL::LOG_INFO) << "bad \xff utf-8";
  VTL::LogMessage(VTL::LOG_INFO) << "after";
  // The message with the invalid byte is dropped whole, and the one after it is written as usual.
  EXPECT_EQ(capture.Take(), "Unknown(7): odd\nWARN: NULL NULL\nINFO: two\nlines\nINFO: after\n");
}

TEST(Logger, DisabledSiteFormatsNothing) {
  LogCapture capture(VTL::LOG_ERROR);
  int formatted = 0;
  const auto count = [&] { return ++formatted; };
  // At a disabled level the right-hand side is not evaluated, so count() runs once in total and
  // prints 1. Logged expressions must not have side effects that the program needs.
  VTL_LOG(VTL::LOG_INFO) << count();
  VTL_LOG(VTL::LOG_ERROR) << count();
  EXPECT_EQ(formatted, 1);
  EXPECT_EQ(capture.Take(), "ERROR: 1\n");
}

}  // namespace
