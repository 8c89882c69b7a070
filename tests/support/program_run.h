// Runs a program of the build (a tool or the example) with a command line and keeps what it
// printed.
#pragma once

#include <string>

#include "tests/support/temp_dir.h"

namespace vtl_test {

struct ProgramRun {
  int exit_code;
  std::string out, err;
};

// Runs `program arguments` through the shell, its two streams kept in files of `dir`.
ProgramRun RunProgram(const TempDir& dir, const std::string& program, const std::string& arguments);

std::string ReadText(const std::filesystem::path& path);

}  // namespace vtl_test
