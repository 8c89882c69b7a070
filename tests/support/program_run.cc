/*
 * Runs a command through the shell with both streams redirected to files, then returns their
 * contents with the exit code.
 */
#include "tests/support/program_run.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace vtl_test {

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

ProgramRun RunProgram(const TempDir& dir, const std::string& program,
                      const std::string& arguments) {
  const auto out = dir.path() / "stdout", err = dir.path() / "stderr";
  const std::string command =
      program + " " + arguments + " >" + out.string() + " 2>" + err.string();
  const int status = std::system(command.c_str());
  // The code is -1 when the shell could not be started or did not exit normally.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(out), ReadText(err)};
}

}  // namespace vtl_test
