// vtl-pack: manifests, entry types and metadata texts, and the tool end to end.
#include <gtest/gtest.h>

#include "import/qmodel/qmodel_reader.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"
#include "tools/vtl-pack/qmodel_writer.h"

namespace vtl_test {
namespace {

// Names are matched first and by exact case, so "ORU" and "TENSORFLOW_PB" give their enum values;
// text that matches no name is then read as a decimal number.
TEST(VtlPack, EntryTypesByNameOrNumber) {
  EXPECT_EQ(vtlpack::ParseEntryType("ORU"), 7);
  EXPECT_EQ(vtlpack::ParseEntryType("TENSORFLOW_PB"), 6);
  EXPECT_EQ(vtlpack::ParseEntryType("200"), 200);
  // "oru" misses the names by case and is no number; "256" is past the upper bound; "-1" wraps to
  // a huge unsigned value in std::stoul and fails the same bound; "7x" leaves one character
  // unread; the empty text makes std::stoul throw.
  for (const char* bad : {"oru", "256", "-1", "7x", ""})
    EXPECT_THROW(vtlpack::ParseEntryType(bad), std::runtime_error) << bad;
}

TEST(VtlPack, MetadataText) {
  // Pairs keep their order, and an empty value is still written as "".
  EXPECT_EQ(vtlpack::FormatMetadata({{"a", "1"}, {"b", ""}}), R"({"a": "1", "b": ""})");
  EXPECT_EQ(vtlpack::FormatMetadata({}), "{}");
  // The text is assembled without escaping, so a quote inside a value would end the string early;
  // it is refused instead.
  EXPECT_THROW(vtlpack::FormatMetadata({{"a", "say \"hi\""}}), std::runtime_error);
}

// The container is read back with the importer's reader, so the test holds writer and reader to
// one format, down to the numbering of the binaries.
TEST(VtlPack, ToolWritesTheManifestsContainer) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "bin");
  dir.Write("graph.json", std::string("{\"nodes\": []}"));
  dir.Write("bin/w0.bin", std::vector<uint8_t>{1, 2, 3});
  // File names resolve against the manifest's folder, which is why "graph.json" and "bin/w0.bin"
  // are given relative to it. The second entry has a type given by number and nothing else.
  std::filesystem::path manifest = dir.Write("manifest.json", std::string(R"({
    "metadata": {"zeta": "last", "alpha": "first"},
    "entries": [
      {"name": "net", "type": "ORU", "metadata": {"weights_HVQ2": "0"},
       "data": "graph.json", "binaries": ["bin/w0.bin"]},
      {"type": 9}
    ]})"));
  std::filesystem::path output = dir.path() / "out.qmodel";
  const ProgramRun run = RunProgram(dir, VTL_PACK_TOOL, manifest.string() + " " + output.string());
  // The checks below need the output file, so a failed run ends the test here and shows the tool's
  // message.
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out + run.err, "");
  nalo::vtlQmodel::vtlQmodel reader(output.c_str());
  // ASSERT rather than EXPECT: the calls below index entries 0 and 1.
  ASSERT_EQ(reader.GetEntryCount(), 2u);
  EXPECT_STREQ(reader.GetEntryName(0), "net");
  EXPECT_EQ(reader.GetEntryType(0), nalo::vtlQmodel::QModelEntryType::ORU);
  EXPECT_EQ(reader.GetEntryMetadata(0).at("weights_HVQ2"), "0");
  // Binary 0 is the entry's main payload, here the 13 characters of graph.json; the files of
  // "binaries" follow from index 1.
  EXPECT_EQ(reader.GetBinarySize(0, 0), 13u);
  ASSERT_EQ(reader.GetBinarySize(0, 1), 3u);
  EXPECT_EQ(reader.GetBinaryData(0, 1)[2], 3);
  EXPECT_EQ(static_cast<int>(reader.GetEntryType(1)), 9);
  // An entry without "data" has no main payload, and the reader answers with a null pointer.
  EXPECT_EQ(reader.GetBinaryData(1, 0), nullptr);
  EXPECT_EQ(reader.GetMetadata().at("zeta"), "last");
}

TEST(VtlPack, ManifestErrors) {
  TempDir dir;
  // The cases fail at different stages: opening a payload, checking a value's kind, looking up a
  // type, parsing the text. All must reach the caller as std::runtime_error, which the JSON
  // library's own exceptions do not derive from, so ReadManifest has to convert them.
  const std::pair<const char*, const char*> cases[] = {
      {"missing payload", R"({"entries": [{"data": "absent.bin"}]})"},
      {"metadata value not a string", R"({"metadata": {"a": 1}})"},
      {"unknown type", R"({"entries": [{"type": "GPU"}]})"},
      {"not JSON", R"({"entries": [)"},
      {"binaries not a list", R"({"entries": [{"binaries": "x.bin"}]})"},
  };
  for (const auto& [name, text] : cases) {
    std::filesystem::path manifest = dir.Write("m.json", std::string(text));
    EXPECT_THROW(vtlpack::ReadManifest(manifest), std::runtime_error) << name;
  }
  // Here the manifest itself cannot be opened, which fails before any parsing.
  EXPECT_THROW(vtlpack::ReadManifest(dir.path() / "none.json"), std::runtime_error);
}

TEST(VtlPack, HelpDescribesTheManifest) {
  TempDir dir;
  // Help wins at a later position too: in "m.json -h" the option scan runs before the arguments
  // are counted or a file is opened, so m.json need not exist.
  for (const char* help : {"--help", "-h", "m.json -h"}) {
    const ProgramRun run = RunProgram(dir, VTL_PACK_TOOL, help);
    EXPECT_EQ(run.exit_code, 0) << help;
    // Looks for fragments rather than the whole text, so the wording around the field names can
    // change freely.
    for (const char* field :
         {"usage: vtl-pack MANIFEST.json OUTPUT.qmodel", "\"metadata\"", "\"entries\"", "\"name\"",
          "\"type\"", "\"data\"", "\"binaries\"", "_HVQ<n>"})
      EXPECT_NE(run.out.find(field), std::string::npos) << help << ": " << field;
  }
}

// Every failure is one line that names the problem.
TEST(VtlPack, ToolFailuresAreOneLine) {
  TempDir dir;
  const auto missing = dir.path() / "none.json";
  // This manifest is valid JSON with known fields; the failure comes from the payload it names.
  const auto payload = dir.Write("m.json", std::string(R"({"entries": [{"data": "absent.bin"}]})"));
  // "--force a b" also has the wrong number of arguments, but the option scan comes first and its
  // message wins. In the last two cases the manifest is read completely before the output is
  // opened, so out.qmodel is not written.
  const std::pair<std::string, std::string> cases[] = {
      {"", "needs a manifest and an output file (vtl-pack --help describes the use)"},
      {"a.json b c", "needs a manifest and an output file (vtl-pack --help describes the use)"},
      {"--force a b", "unknown option --force (vtl-pack --help describes the use)"},
      {missing.string() + " out.qmodel", "cannot open " + missing.string()},
      {payload.string() + " out.qmodel", "cannot open " + (dir.path() / "absent.bin").string()},
  };
  for (const auto& [arguments, message] : cases) {
    const ProgramRun run = RunProgram(dir, VTL_PACK_TOOL, arguments);
    EXPECT_NE(run.exit_code, 0) << arguments;
    // Comparing the whole of standard error, newline included, is what proves that there is one
    // line and nothing around it.
    EXPECT_EQ(run.err, "vtl-pack: " + message + "\n") << arguments;
  }
}

// A manifest the tool cannot take is refused in one line, and no container is written.
TEST(VtlPack, ToolRefusesManifestsItCannotTake) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "folder");
  dir.Write("graph.json", std::string("{}"));
  const std::string folder = (dir.path() / "folder").string();
  // Entry indices in messages count from 0, so the second entry is entries[1]. The empty text is a
  // marker: the loop below then passes the folder itself as the manifest.
  const std::pair<const char*, std::string> cases[] = {
      {R"({"entriez": []})",
       R"(unknown field "entriez" in the manifest (known: "metadata", "entries"))"},
      {R"({"entries": [{"name": "a"}, {"name": "b", "binary": []}]})",
       R"(unknown field "binary" in entries[1] (known: "name", "type", "metadata", "data", )"
       R"("binaries"))"},
      {R"({"entries": [{"data": "folder"}]})", "cannot read " + folder + ": Is a directory"},
      {R"({"entries": [{"data": "graph.json", "binaries": ["folder"]}]})",
       "cannot read " + folder + ": Is a directory"},
      {"", "cannot read " + dir.path().string() + ": Is a directory"},  // the manifest itself
      {R"({"entries": {"net": {"name": "net"}}})", "entries must be an array of entries"},
  };
  const auto output = dir.path() / "out.qmodel";
  for (const auto& [text, message] : cases) {
    // A non-empty text becomes m.json; the empty one selects the temporary folder, which opens
    // like a file and fails on its first read.
    const auto manifest = *text ? dir.Write("m.json", std::string(text)) : dir.path();
    const ProgramRun run =
        RunProgram(dir, VTL_PACK_TOOL, manifest.string() + " " + output.string());
    // Status 1 stands for a manifest or file failure; 2 is kept for a command line the tool cannot
    // take.
    EXPECT_EQ(run.exit_code, 1) << text;
    EXPECT_EQ(run.err, "vtl-pack: " + message + "\n") << text;
    // The container is built in memory before the output file is opened, so a refused manifest
    // must leave no file, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(output)) << text;
  }
}

}  // namespace
}  // namespace vtl_test
