// The ONNX model loaders: binary and text, from a file or from memory.
#include "graph/graph.h"
#include "import/common/proto_loading.h"
#include "import/graph_loaders.h"
#include "import/onnx/onnx_importer.h"

namespace VTL {

std::unique_ptr<Graph> LoadOnnxFile(const wchar_t* path) {
  onnx::ModelProto model;
  ParseBinaryFile(path, model);
  return ImportOnnxGraph(model);
}

std::unique_ptr<Graph> LoadOnnxTextFile(const wchar_t* path) {
  onnx::ModelProto model;
  ParseTextFile(path, model);
  return ImportOnnxGraph(model);
}

std::unique_ptr<Graph> LoadOnnxBuffer(const void* data, size_t size) {
  onnx::ModelProto model;
  ParseBinaryBuffer(data, size, model);
  return ImportOnnxGraph(model);
}

std::unique_ptr<Graph> LoadOnnxTextBuffer(const std::string& text) {
  onnx::ModelProto model;
  ParseTextBuffer(text, model);
  return ImportOnnxGraph(model);
}

}  // namespace VTL
