// The ONNX loaders until their importer arrives: each refuses its format.
#include "api/exception.h"
#include "graph/graph.h"
#include "import/graph_loaders.h"

namespace VTL {
namespace {

template <vtl_graph_format kFormat>
[[noreturn]] void RefuseFormat() {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << kFormat;
}

}  // namespace

std::unique_ptr<Graph> LoadOnnxFile(const wchar_t*) {
  RefuseFormat<VTL_GRAPH_FORMAT_ONNX_BUFFER>();
}
std::unique_ptr<Graph> LoadOnnxTextFile(const wchar_t*) {
  RefuseFormat<VTL_GRAPH_FORMAT_ONNX_TEXT>();
}
std::unique_ptr<Graph> LoadOnnxBuffer(const void*, size_t) {
  RefuseFormat<VTL_GRAPH_FORMAT_ONNX_BUFFER>();
}
std::unique_ptr<Graph> LoadOnnxTextBuffer(const std::string&) {
  RefuseFormat<VTL_GRAPH_FORMAT_ONNX_TEXT>();
}

}  // namespace VTL
