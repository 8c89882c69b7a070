// The four packaged-model loaders: a graph of one packaged-model operation.
#include <memory>
#include <string>

#include "base/exception.h"
#include "base/text_conversion.h"
#include "graph/graph.h"
#include "import/graph_loaders.h"
#include "import/qmodel/qmodel_reader.h"
#include "ops/builders.h"

namespace VTL {
namespace {

// The record is a temporary: the operation keeps it, so the container has one holder.
std::unique_ptr<Graph> GraphOfOneOperation(QModelParams&& params) {
  auto graph = std::make_unique<Graph>();
  graph->AddOperation({}, CreateQModelOperation(std::move(params)));
  return graph;
}

// The reader throws its messages as plain strings; they become the library's own failures, so
// that the caller's last error names the container's fault.
template <class... Source>
std::shared_ptr<nalo::vtlQmodel::vtlQmodel> OpenContainer(const Source&... source) {
  try {
    return std::make_shared<nalo::vtlQmodel::vtlQmodel>(source...);
  } catch (const std::string& message) {
    throw Exception(VTL_ERROR_INTERNAL) << message;
  }
}

}  // namespace

std::unique_ptr<Graph> LoadQModelFromFile(const wchar_t* path) {
  QModelParams params;
  // The library's own conversion: non-ASCII names open the file they name.
  const std::string narrow = Utf16ToUtf8(path);
  params.container = OpenContainer(narrow.c_str());
  params.is_qmodel = true;
  return GraphOfOneOperation(std::move(params));
}

std::unique_ptr<Graph> LoadQModelFromBuffer(const void* data, size_t size) {
  QModelParams params;
  params.is_qmodel = true;
  params.container = OpenContainer(data, size);
  return GraphOfOneOperation(std::move(params));
}

std::unique_ptr<Graph> LoadJModelFromFile(const wchar_t* path) {
  QModelParams params;
  params.is_qmodel = true;
  params.jmodel_path = path;
  return GraphOfOneOperation(std::move(params));
}

std::unique_ptr<Graph> LoadJModelFromBuffer(const void* data, size_t size) {
  QModelParams params;
  params.is_qmodel = true;
  params.jmodel_data = data;
  params.jmodel_size = size;
  return GraphOfOneOperation(std::move(params));
}

}  // namespace VTL
