// vtl-pack: writes a packaged-model container from a JSON manifest.
#include <cstdio>
#include <exception>

#include "tools/vtl-pack/qmodel_writer.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s MANIFEST.json OUTPUT.qmodel\n", argv[0]);
    return 2;
  }
  try {
    vtlpack::WriteBinaryFile(argv[2], vtlpack::BuildContainer(vtlpack::ReadManifest(argv[1])));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vtl-pack: %s\n", e.what());
    return 1;
  }
  return 0;
}
