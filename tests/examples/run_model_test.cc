// The example program end to end: the graph it builds, a model it only lists, and a packaged
// model it runs where the machine has the accelerator. Under the sanitizers a leak on any of
// these paths fails the program.
#include <gtest/gtest.h>

#include "tests/support/oru_samples.h"
#include "tests/support/program_run.h"
#include "tests/support/simulated_device.h"
#include "tests/support/temp_dir.h"

namespace vtl_test {
namespace {

constexpr const char* kBuiltGraph =
    "built graph: 2 operations\n  image: type 1520\n  relu: type 1780\n";

ProgramRun RunExample(const TempDir& dir, const std::string& arguments) {
  return RunProgram(dir, VTL_EXAMPLE_PROGRAM, arguments);
}

TEST(RunModelExample, BuildsAndListsAGraph) {
  TempDir dir;
  const ProgramRun run = RunExample(dir, "");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, kBuiltGraph);
}

TEST(RunModelExample, ReportsWhatItCannotLoad) {
  TempDir dir;
  const auto garbage = dir.Write("garbage.qmodel", std::string("not a container"));
  const ProgramRun run = RunExample(dir, garbage.string());
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, kBuiltGraph);
  EXPECT_EQ(run.err, "vtlLoadGraphFromFile failed (-140): ### Invalid qmodel file \"" +
                         garbage.string() + "\" detected!\n");
}

TEST(RunModelExampleOnNoAccelerator, ListsThePackagedModelWithoutRunningIt) {
  VTL_REQUIRE_SIMULATED_DEVICE();
  TempDir dir;
  const auto model = dir.Write("sample.qmodel", vtlpack::BuildContainer(OruSampleContainer()));
  const ProgramRun run = RunExample(dir, model.string());
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, std::string(kBuiltGraph) + "loaded " + model.string() +
                         ": 1 operations\n  (unnamed): type 3000\n"
                         "no HVQ accelerator on this machine: HVQ not available\n");
}

TEST(RunModelExampleOnHvq2, RunsThePackagedModel) {
  VTL_REQUIRE_SIMULATED_DEVICE();
  TempDir dir;
  const auto model = dir.Write("sample.qmodel", vtlpack::BuildContainer(OruSampleContainer()));
  const ProgramRun run = RunExample(dir, model.string());
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // The sample copies its input, shows the HVQ2 weights and its gain parameter (0).
  EXPECT_EQ(run.out, std::string(kBuiltGraph) + "loaded " + model.string() +
                         ": 1 operations\n  (unnamed): type 3000\n"
                         "input image bound\noutput same bound\noutput table bound\n"
                         "output gain bound\ninference done\n"
                         "  768 bytes: 01 08 0f 16 1d 24 2b 32\n"
                         "  64 bytes: 22 22 22 22 22 22 22 22\n"
                         "  4 bytes: 00 00 00 00\n");
}

// A graph description is no packaged model: model creation fails and everything is released.
TEST(RunModelExampleOnHvq2, ReportsAModelItCannotCreate) {
  VTL_REQUIRE_SIMULATED_DEVICE();
  TempDir dir;
  const ProgramRun run =
      RunExample(dir, dir.Write("graph.jmodel", std::string(kSampleDescription)).string());
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err,
            "vtlCreateModelFromGraph failed (-110): ORU: Model cannot be created by only an "
            "ORU model json file\n");
}

}  // namespace
}  // namespace vtl_test
