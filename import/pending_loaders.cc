// The GraphDef loaders until their importer arrives: each refuses its format.
#include "base/exception.h"
#include "graph/graph.h"
#include "import/graph_loaders.h"

namespace VTL {
namespace {

// [[noreturn]] lets each loader below end without returning a graph. Their arguments are never
// looked at, so a null path or an empty buffer gets the same refusal.
template <vtl_graph_format kFormat>
[[noreturn]] void RefuseFormat() {
  throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << kFormat;
}

}  // namespace

// Reports the same format value as LoadTfBuffer.
std::unique_ptr<Graph> LoadTfFile(const wchar_t*) {
  RefuseFormat<VTL_GRAPH_FORMAT_TF_BUFFER>();
}
std::unique_ptr<Graph> LoadTfTextFile(const wchar_t*) {
  RefuseFormat<VTL_GRAPH_FORMAT_TF_TEXT>();
}
std::unique_ptr<Graph> LoadTfBuffer(const void*, size_t) {
  RefuseFormat<VTL_GRAPH_FORMAT_TF_BUFFER>();
}
std::unique_ptr<Graph> LoadTfTextBuffer(const std::string&) {
  RefuseFormat<VTL_GRAPH_FORMAT_TF_TEXT>();
}

}  // namespace VTL
