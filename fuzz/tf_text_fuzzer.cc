// Feeds arbitrary text to the text GraphDef loader and describes every operation of each graph
// that loads.
#include <google/protobuf/text_format.h>

#include <string>

#include "fuzz/tf_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vtl_fuzz::Initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tensorflow::GraphDef graph_def;
  google::protobuf::TextFormat::Parser parser;
  parser.SetRecursionLimit(100);
  if (parser.ParseFromString(std::string(reinterpret_cast<const char*>(data), size), &graph_def) &&
      vtl_fuzz::AsksForHugeConstants(graph_def))
    return 0;
  vtl_fuzz::LoadAndWalk(data, size, VTL_GRAPH_FORMAT_TF_TEXT);
  return 0;
}
