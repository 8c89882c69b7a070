// Feeds arbitrary bytes to the binary GraphDef loader and describes every operation of each
// graph that loads.
#include "fuzz/tf_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vtl_fuzz::Initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tensorflow::GraphDef graph_def;
  if (graph_def.ParseFromArray(data, static_cast<int>(size)) &&
      vtl_fuzz::AsksForHugeConstants(graph_def))
    return 0;
  vtl_fuzz::LoadAndWalk(data, size, VTL_GRAPH_FORMAT_TF_BUFFER);
  return 0;
}
