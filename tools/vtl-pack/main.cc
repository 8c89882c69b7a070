// vtl-pack: writes a packaged-model container from a JSON manifest. `vtl-pack --help` describes
// the manifest.
#include <cstdio>
#include <exception>
#include <string>

#include "tools/vtl-pack/qmodel_writer.h"

namespace {

// The field names must agree with the lists that manifest.cc passes to CheckFields, and the tests
// look for several of these fragments word for word.
constexpr const char* kHelp =
    "usage: vtl-pack MANIFEST.json OUTPUT.qmodel\n"
    "Writes the packaged-model container that the manifest describes to OUTPUT.qmodel.\n"
    "\n"
    "options:\n"
    "  -h, --help   this text\n"
    "\n"
    "The manifest is a JSON object; every field is optional; any other field is refused:\n"
    "  \"metadata\"   the container's metadata: an object of string values\n"
    "  \"entries\"    an array of entries, each an object of:\n"
    "    \"name\"       the entry's name\n"
    "    \"type\"       its type, by name (TVM, HVQ1 to HVQ4, ONNX, TENSORFLOW_PB, ORU, TVM2 to\n"
    "                 TVM4) or by number (0 to 255)\n"
    "    \"metadata\"   the entry's metadata: an object of string values; for an ORU entry,\n"
    "                 \"NAME_HVQ<n>\": \"I\" hands the runtime file I of \"binaries\" (from 0)\n"
    "                 as its attribute NAME on generation n; \"NAME\" alone means HVQ1\n"
    "    \"data\"       a file: the entry's main payload (for ORU, the scheduler's graph\n"
    "                 description)\n"
    "    \"binaries\"   an array of files, the entry's further binaries\n"
    "File names are relative to the manifest's folder.\n"
    "\n"
    "example:\n"
    "  {\"metadata\": {\"description\": \"my model\"},\n"
    "   \"entries\": [{\"name\": \"net\", \"type\": \"ORU\", \"metadata\": {\"weights\": \"0\"},\n"
    "                \"data\": \"graph.json\", \"binaries\": [\"weights.bin\"]}]}\n";

}  // namespace

// Exit status: 0 for success or help, 2 for a command line it cannot take, 1 when reading,
// building or writing fails.
int main(int argc, char** argv) {
  // The scan goes from left to right and its first hit decides: "m.json -h" prints the help, while
  // "--force -h" reports --force.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    // A lone "-" passes as a file name. Since no option takes a value, a file whose name starts
    // with a dash has to be written as ./-name.
    if (arg.size() > 1 && arg[0] == '-') {
      std::fprintf(stderr, "vtl-pack: unknown option %s (vtl-pack --help describes the use)\n",
                   arg.c_str());
      return 2;
    }
  }
  // argv[0] is counted too, so 3 means exactly two file names.
  if (argc != 3) {
    std::fprintf(stderr,
                 "vtl-pack: needs a manifest and an output file (vtl-pack --help describes "
                 "the use)\n");
    return 2;
  }
  try {
    // The inner calls finish first: the manifest and its payloads are read and the container is
    // built in memory before the output is opened and truncated. A refused manifest therefore
    // leaves an existing output file as it was.
    vtlpack::WriteBinaryFile(argv[2], vtlpack::BuildContainer(vtlpack::ReadManifest(argv[1])));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vtl-pack: %s\n", e.what());
    return 1;
  }
  return 0;
}
