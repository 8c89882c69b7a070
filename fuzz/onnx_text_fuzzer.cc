// Feeds arbitrary bytes to the ONNX text buffer loader and reads back every graph that loads.
#include <cstddef>
#include <cstdint>

#include "fuzz/onnx_walk.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  onnx_fuzz::Initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vtl_fuzz::LoadAndWalk(data, size, VTL_GRAPH_FORMAT_ONNX_TEXT);
  return 0;
}
