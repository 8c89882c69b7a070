// vtl-run end to end: a packed model run on the simulated accelerator, and the failures it
// reports with the function, the status and the library's last error.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "tests/support/oru_samples.h"
#include "tests/support/simulated_device.h"
#include "tests/support/temp_dir.h"

namespace vtl_test {
namespace {

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

struct ToolRun {
  int exit_code;
  std::string out, err;
};

// Runs vtl-run with the arguments, its output and errors kept in the folder.
ToolRun RunTool(const TempDir& dir, const std::string& arguments) {
  const auto out = dir.path() / "stdout", err = dir.path() / "stderr";
  const std::string command =
      std::string(VTL_RUN_TOOL) + " " + arguments + " >" + out.string() + " 2>" + err.string();
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(out), ReadText(err)};
}

// The tool's own last line on the error stream, after what the library logs.
void ExpectFailure(const ToolRun& run, const std::string& line) {
  EXPECT_NE(run.exit_code, 0);
  const std::string last = "vtl-run: " + line + "\n";
  EXPECT_TRUE(run.err.size() >= last.size() &&
              run.err.compare(run.err.size() - last.size(), last.size(), last) == 0)
      << run.err;
}

TEST(VtlRun, CommandLinesAndFilesItCannotTake) {
  TempDir dir;
  ExpectFailure(RunTool(dir, "--iterations x"),
                "--iterations takes a number, not x\nusage: vtl-run MODEL [--iterations N] "
                "[--input NAME=FILE]... [--output-dir DIR]");
  const auto missing = dir.path() / "absent.qmodel";
  ExpectFailure(RunTool(dir, missing.string()),
                "vtlLoadGraphFromFile failed: VTL_ERROR_FILE_NOT_FOUND (-130): Model file not "
                "found: " +
                    missing.string());
  const auto text = dir.Write("notes.txt", std::string("x"));
  ExpectFailure(RunTool(dir, text.string()),
                "vtlLoadGraphFromFile failed: VTL_ERROR_UNSUPPORTED_DATA (-180): Unsupported "
                "file type: " +
                    text.string());
}

// A scheduler graph description alone is no packaged model: the tool lists its operation and
// fails where the accelerator needs the container.
TEST(VtlRunOnNoAccelerator, ReportsTheMissingAccelerator) {
  VTL_REQUIRE_SIMULATED_DEVICE();
  TempDir dir;
  const ToolRun run =
      RunTool(dir, dir.Write("graph.jmodel", std::string(kSampleDescription)).string());
  EXPECT_EQ(run.out, "1 operations\n  (unnamed): 3000\n");
  ExpectFailure(run, "vtlCreateDefaultContext failed: unknown status(-120): HVQ not available");
}

TEST(VtlRunOnHvq2, RefusesAGraphDescriptionAlone) {
  VTL_REQUIRE_SIMULATED_DEVICE();
  TempDir dir;
  ExpectFailure(RunTool(dir, dir.Write("graph.jmodel", std::string(kSampleDescription)).string()),
                "vtlCreateModelFromGraph failed: VTL_ERROR_BAD_PARAMETER (-110): ORU: Model "
                "cannot be created by only an ORU model json file");
}

TEST(VtlRunOnHvq2, RunsAPackedModel) {
  VTL_REQUIRE_SIMULATED_DEVICE();
  TempDir dir;
  const auto model = dir.Write("sample.qmodel", vtlpack::BuildContainer(OruSampleContainer()));
  const auto image = dir.Write("image.raw", std::vector<uint8_t>(kSampleImageBytes, 0x5A));
  const auto out = dir.path() / "out";
  const ToolRun run =
      RunTool(dir, model.string() + " --iterations 3 --input image=" + image.string() +
                       " --output-dir " + out.string());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("input image: float32 NHWC [1, 8, 8, 3]\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("output table: uint8 C [64]\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("3 inferences: min "), std::string::npos) << run.out;
  EXPECT_EQ(ReadText(out / "same.raw"), std::string(kSampleImageBytes, 0x5A));
  EXPECT_EQ(ReadText(out / "table.raw"), std::string(64, static_cast<char>(kHvq2Weight)));
  EXPECT_EQ(ReadText(out / "gain.raw"), std::string(4, '\0'));
}

TEST(VtlRunOnHvq2, ChecksTheInputFileSize) {
  VTL_REQUIRE_SIMULATED_DEVICE();
  TempDir dir;
  const auto model = dir.Write("sample.qmodel", vtlpack::BuildContainer(OruSampleContainer()));
  const auto image = dir.Write("image.raw", std::vector<uint8_t>(3, 0));
  ExpectFailure(RunTool(dir, model.string() + " --input image=" + image.string()),
                "input image takes 768 bytes, " + image.string() + " has 3");
}

}  // namespace
}  // namespace vtl_test
