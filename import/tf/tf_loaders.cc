// The GraphDef loaders: binary and text, from files and buffers.
#include "graph/graph.h"
#include "import/common/proto_loading.h"
#include "import/graph_loaders.h"
#include "import/tf/tf_importer.h"

namespace VTL {

// Each loader parses its input, binary or text, from a path or from memory, into a local GraphDef
// and passes it to ImportTfGraph, so the four differ only in the parser they call and the parsed
// message is gone once they return.
std::unique_ptr<Graph> LoadTfFile(const wchar_t* path) {
  tensorflow::GraphDef graph_def;
  ParseBinaryFile(path, graph_def);
  return ImportTfGraph(graph_def);
}

std::unique_ptr<Graph> LoadTfTextFile(const wchar_t* path) {
  tensorflow::GraphDef graph_def;
  ParseTextFile(path, graph_def);
  return ImportTfGraph(graph_def);
}

std::unique_ptr<Graph> LoadTfBuffer(const void* data, size_t size) {
  tensorflow::GraphDef graph_def;
  ParseBinaryBuffer(data, size, graph_def);
  return ImportTfGraph(graph_def);
}

std::unique_ptr<Graph> LoadTfTextBuffer(const std::string& text) {
  tensorflow::GraphDef graph_def;
  ParseTextBuffer(text, graph_def);
  return ImportTfGraph(graph_def);
}

}  // namespace VTL
