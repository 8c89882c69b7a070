// The ONNX model loaders: binary and text, from a file or from memory.
#include <google/protobuf/arena.h>

#include "graph/graph.h"
#include "import/common/proto_loading.h"
#include "import/graph_loaders.h"
#include "import/onnx/onnx_importer.h"

namespace VTL {
namespace {

// The model's messages live in one arena: a model of many small nodes is parsed and released
// without a heap call per message, and its messages lie close together while they are walked.
template <class Parse>
std::unique_ptr<Graph> ParseAndImport(const Parse& parse) {
  google::protobuf::Arena arena;
  onnx::ModelProto& model = *google::protobuf::Arena::CreateMessage<onnx::ModelProto>(&arena);
  parse(model);
  return ImportOnnxGraph(model);
}

}  // namespace

std::unique_ptr<Graph> LoadOnnxFile(const wchar_t* path) {
  return ParseAndImport([&](onnx::ModelProto& model) { ParseBinaryFile(path, model); });
}

std::unique_ptr<Graph> LoadOnnxTextFile(const wchar_t* path) {
  return ParseAndImport([&](onnx::ModelProto& model) { ParseTextFile(path, model); });
}

std::unique_ptr<Graph> LoadOnnxBuffer(const void* data, size_t size) {
  return ParseAndImport([&](onnx::ModelProto& model) { ParseBinaryBuffer(data, size, model); });
}

std::unique_ptr<Graph> LoadOnnxTextBuffer(const std::string& text) {
  return ParseAndImport([&](onnx::ModelProto& model) { ParseTextBuffer(text, model); });
}

}  // namespace VTL
