// vtl-run end to end: a packed model run on the simulated accelerator, its command line, and the
// failures it reports in one line with the function, the status and the library's last error.
#include <gtest/gtest.h>

#include "tests/support/oru_samples.h"
#include "tests/support/program_run.h"
#include "tests/support/simulated_device.h"
#include "tests/support/temp_dir.h"

namespace vtl_test {
namespace {

// The arguments are one string that a shell splits, as the quoted ' 5' in a case below relies on;
// a path with spaces would need quotes of its own.
ProgramRun RunTool(const TempDir& dir, const std::string& arguments) {
  return RunProgram(dir, VTL_RUN_TOOL, arguments);
}

// A failure is one line of the tool's own; the library's log stays quiet.
void ExpectFailure(const ProgramRun& run, const std::string& line) {
  // Compares all of standard error, so a stray log line from the library fails the test as surely
  // as a wrong message.
  EXPECT_NE(run.exit_code, 0);
  EXPECT_EQ(run.err, "vtl-run: " + line + "\n");
}

TEST(VtlRun, HelpNamesEveryOption) {
  TempDir dir;
  // The third command line names a model that does not exist: parsing stops at -h, before the
  // model would be opened.
  for (const char* help : {"--help", "-h", "model.qmodel --iterations 2 -h"}) {
    const ProgramRun run = RunTool(dir, help);
    EXPECT_EQ(run.exit_code, 0) << help;
    EXPECT_EQ(run.err, "") << help;
    // Each fragment pairs an option with its placeholder, so renaming either in the help text must
    // be matched here.
    for (const char* option : {"usage: vtl-run MODEL", "--iterations N", "--input NAME=FILE",
                               "--output-dir DIR", "--log-level LEVEL", "-h, --help"})
      EXPECT_NE(run.out.find(option), std::string::npos) << help << ": " << option;
  }
}

TEST(VtlRun, CommandLinesItCannotTake) {
  // These messages come from parsing, before a model is loaded, so none of the named files has to
  // exist.
  TempDir dir;
  // The tool appends this hint to command-line errors alone; failures of files or of the library
  // are printed without it.
  const std::string help = " (vtl-run --help lists the options)";
  // The numbers fail for separate reasons: "x" has no digits, "5x" leaves a character over, "0" is
  // below the minimum, " 5" starts with a space that the parser does not skip, and 99999999999
  // does not fit an int.
  const std::pair<const char*, std::string> cases[] = {
      {"m.qmodel --iterations x", "--iterations takes a whole number of at least 1, not \"x\""},
      {"m.qmodel --iterations 5x", "--iterations takes a whole number of at least 1, not \"5x\""},
      {"m.qmodel --iterations 0", "--iterations takes a whole number of at least 1, not \"0\""},
      {"m.qmodel --iterations ' 5'", "--iterations takes a whole number of at least 1, not \" 5\""},
      {"m.qmodel --iterations 99999999999",
       "--iterations takes a whole number of at least 1, not \"99999999999\""},
      {"m.qmodel --iterations", "--iterations needs a value"},
      {"m.qmodel --input image", "--input takes NAME=FILE, not \"image\""},
      {"m.qmodel --log-level LOUD",
       "--log-level takes DEBUG, INFO, WARN, ERROR or NONE, not \"LOUD\""},
      {"m.qmodel --frobnicate", "unknown option --frobnicate"},
      {"a.qmodel b.qmodel", "one model at a time: a.qmodel and b.qmodel"},
      {"", "no model given"},
  };
  for (const auto& [arguments, message] : cases)
    ExpectFailure(RunTool(dir, arguments), message + help);
}

// Three stages of loading fail in turn: the file is absent, its extension is not one the library
// takes, and the extension is right but the content is no container. The line carries the
// function, the named status with its number, and the library's last error.
TEST(VtlRun, FilesItCannotLoad) {
  TempDir dir;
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
  const auto garbage = dir.Write("garbage.qmodel", std::string("not a container"));
  ExpectFailure(RunTool(dir, garbage.string()),
                "vtlLoadGraphFromFile failed: VTL_ERROR_INTERNAL (-140): ### Invalid qmodel "
                "file \"" +
                    garbage.string() + "\" detected!");
}

// A level on the command line opens the library's log; the tool's own line still ends it.
TEST(VtlRun, LogLevelOpensTheLibrarysLog) {
  TempDir dir;
  const auto missing = dir.path() / "absent.qmodel";
  // The level is given in lower case on purpose: the tool turns it into the table's spelling,
  // ERROR, before it puts it in the environment and restarts.
  const ProgramRun run = RunTool(dir, "--log-level error " + missing.string());
  // The library logs while the call is still running, and the tool prints after the call has
  // returned its status, so the log line comes first.
  EXPECT_EQ(run.err, "ERROR: Model file not found: " + missing.string() +
                         "\nvtl-run: vtlLoadGraphFromFile failed: VTL_ERROR_FILE_NOT_FOUND "
                         "(-130): Model file not found: " +
                         missing.string() + "\n");
  const ProgramRun debug = RunTool(dir, "--log-level DEBUG " + missing.string());
  // DEBUG may print other lines as well, so the test looks for the entry of this one call instead
  // of comparing all the text.
  EXPECT_NE(debug.err.find("DEBUG: vtlLoadGraphFromFile("), std::string::npos) << debug.err;
}

// A scheduler graph description alone is no packaged model: the tool lists its operation and
// fails where the accelerator needs the container.
TEST(VtlRunOnNoAccelerator, ReportsTheMissingAccelerator) {
  VTL_REQUIRE_SIMULATED_DEVICE();
  TempDir dir;
  const ProgramRun run =
      RunTool(dir, dir.Write("graph.jmodel", std::string(kSampleDescription)).string());
  // A .jmodel counts as a packaged model, so the tool prints its fixed one-operation listing. The
  // type appears as 3000 because TypeName falls back to the number when the name table has no
  // entry. The listing is on standard output even though the run then fails.
  EXPECT_EQ(run.out, "1 operations\n  (unnamed): 3000\n");
  // Status -120 has no entry among the status names, hence the "unknown status(-120)" form in
  // place of a name with its number.
  ExpectFailure(run, "vtlCreateDefaultContext failed: unknown status(-120): HVQ not available");
}

TEST(VtlRunOnHvq2, RefusesAGraphDescriptionAlone) {
  VTL_REQUIRE_SIMULATED_DEVICE();
  TempDir dir;
  // With an accelerator present the context is created, and the run gets one step further than in
  // the test above: the refusal comes from model creation.
  ExpectFailure(RunTool(dir, dir.Write("graph.jmodel", std::string(kSampleDescription)).string()),
                "vtlCreateModelFromGraph failed: VTL_ERROR_BAD_PARAMETER (-110): ORU: Model "
                "cannot be created by only an ORU model json file");
}

TEST(VtlRunOnHvq2, RunsAPackedModel) {
  VTL_REQUIRE_SIMULATED_DEVICE();
  TempDir dir;
  // The container is built in memory with the same writer that vtl-pack uses, so this test needs
  // no manifest and no run of that tool.
  const auto model = dir.Write("sample.qmodel", vtlpack::BuildContainer(OruSampleContainer()));
  const auto image = dir.Write("image.raw", std::vector<uint8_t>(kSampleImageBytes, 0x5A));
  const auto out = dir.path() / "out";
  const ProgramRun run =
      RunTool(dir, model.string() + " --iterations 3 --input image=" + image.string() +
                       " --output-dir " + out.string());
  // Stops here with the tool's message, since without a finished run the output files below would
  // be missing.
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "") << "the library's log is quiet unless asked for";
  // The shape 1 x 8 x 8 x 3 holds 192 float32 values of 4 bytes, which makes the 768 bytes that an
  // input file must have.
  EXPECT_NE(run.out.find("input image: float32 NHWC [1, 8, 8, 3]\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("output table: uint8 C [64]\n"), std::string::npos) << run.out;
  // The text is cut before the first time, which differs from run to run.
  EXPECT_NE(run.out.find("3 inferences: min "), std::string::npos) << run.out;
  EXPECT_NE(
      run.out.find("table: 64 bytes to " + (out / "table.raw").string() + ", first bytes 22 22 22"),
      std::string::npos)
      << run.out;
  // The outputs cover three origins: "same" gives back the image's bytes, "table" holds the weight
  // byte of this generation (0x22, as the printed bytes show), and "gain" is four zero bytes.
  EXPECT_EQ(ReadText(out / "same.raw"), std::string(kSampleImageBytes, 0x5A));
  EXPECT_EQ(ReadText(out / "table.raw"), std::string(64, static_cast<char>(kHvq2Weight)));
  EXPECT_EQ(ReadText(out / "gain.raw"), std::string(4, '\0'));
}

// Without --output-dir the outputs are shown, and no file appears in the working folder.
TEST(VtlRunOnHvq2, WritesNoFilesUnasked) {
  VTL_REQUIRE_SIMULATED_DEVICE();
  // Two folders: the model lives in one, and the other starts empty, so whatever appears in it was
  // put there by the tool.
  TempDir dir, work;
  const auto model = dir.Write("sample.qmodel", vtlpack::BuildContainer(OruSampleContainer()));
  // The shell changes to the empty folder before it starts the tool, so a file written under a
  // relative name would land there. The model's path must stay valid after that change.
  const ProgramRun run =
      RunProgram(dir, "cd " + work.path().string() + " && " VTL_RUN_TOOL, model.string());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The comma straight after "bytes" matters: with an output folder, " to FILE" would stand
  // between them.
  EXPECT_NE(run.out.find("table: 64 bytes, first bytes 22 22"), std::string::npos) << run.out;
  EXPECT_TRUE(std::filesystem::is_empty(work.path()));
}

TEST(VtlRunOnHvq2, ChecksTheInputFileSize) {
  VTL_REQUIRE_SIMULATED_DEVICE();
  TempDir dir;
  const auto model = dir.Write("sample.qmodel", vtlpack::BuildContainer(OruSampleContainer()));
  // Three bytes against the 768 of the image input; the size must match exactly, and a short file
  // is not padded.
  const auto image = dir.Write("image.raw", std::vector<uint8_t>(3, 0));
  ExpectFailure(RunTool(dir, model.string() + " --input image=" + image.string()),
                "input image takes 768 bytes, " + image.string() + " has 3");
}

// An input the model lacks and an output folder that cannot be made stop the tool before the
// first inference.
TEST(VtlRunOnHvq2, ChecksItsArgumentsBeforeRunning) {
  VTL_REQUIRE_SIMULATED_DEVICE();
  TempDir dir;
  const auto model = dir.Write("sample.qmodel", vtlpack::BuildContainer(OruSampleContainer()));
  const auto image = dir.Write("image.raw", std::vector<uint8_t>(kSampleImageBytes, 0)).string();
  const auto file = dir.Write("notes.txt", std::string("x")).string();
  // The exit code tells the kinds apart: 2 for an argument that does not fit the model, 1 for a
  // file or folder that fails.
  const struct {
    std::string arguments, line;
    int exit_code;
  } cases[] = {
      {"--input image=" + image + " --input imag=" + image,
       "--input imag: the model has no such input; its inputs are image (vtl-run --help lists "
       "the options)",
       2},
      {"--input image=" + dir.path().string(),
       "cannot read " + dir.path().string() + ": Is a directory", 1},
      {"--output-dir " + file, "cannot create the output directory " + file + ": Not a directory",
       1},
      {"--output-dir " + file + "/out",
       "cannot create the output directory " + file + "/out: Not a directory", 1},
  };
  for (const auto& c : cases) {
    const ProgramRun run = RunTool(dir, model.string() + " " + c.arguments);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.arguments;
    EXPECT_EQ(run.err, "vtl-run: " + c.line + "\n") << c.arguments;
    // The summary line with this word is printed after the inference loop, so its absence fits a
    // run that stopped earlier.
    EXPECT_EQ(run.out.find("inferences"), std::string::npos) << run.out;
  }
}

}  // namespace
}  // namespace vtl_test
