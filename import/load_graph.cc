/*
 * Picks the loader for a model and hands the work to it: a file by its extension through a lookup
 * table, a buffer by its format code through a switch. Ownership of the loaded graph passes to the
 * caller.
 */
#include "import/load_graph.h"

#include <filesystem>
#include <string>
#include <unordered_map>

#include "base/exception.h"
#include "base/text_conversion.h"
#include "graph/graph.h"
#include "import/graph_loaders.h"

namespace VTL {
namespace {

const std::unordered_map<std::string, GraphFileLoader>& GraphFileLoaders() {
  static const std::unordered_map<std::string, GraphFileLoader> loaders = {
      {".pb", LoadTfFile},
      {".pbtxt", LoadTfTextFile},
      {".onnx", LoadOnnxFile},
      {".onnxtxt", LoadOnnxTextFile},
      {".qmodel", LoadQModelFromFile},
      {".jmodel", LoadJModelFromFile},
  };
  return loaders;
}

}  // namespace

std::unique_ptr<Graph> LoadGraphFromFile(const wchar_t* path) {
  // The path is opened as its UTF-8 bytes, never through a locale.
  const std::filesystem::path file(Utf16ToUtf8(path));
  std::error_code error;
  // The error_code overload does not throw, so a path that cannot be examined ends in the same
  // error as a missing file. This runs before the extension check, so a missing file of unknown
  // type reports as not found.
  std::filesystem::file_status status = std::filesystem::status(file, error);
  if (error || !std::filesystem::exists(status) || std::filesystem::is_directory(status))
    throw Exception(VTL_ERROR_FILE_NOT_FOUND) << "Model file not found: " << path;
  const auto& loaders = GraphFileLoaders();
  // The match is case-sensitive, includes the dot and sees only the last extension: net.v2.onnx
  // loads as .onnx, while net.ONNX is refused.
  auto loader = loaders.find(file.extension().string());
  if (loader == loaders.end())
    throw Exception(VTL_ERROR_UNSUPPORTED_DATA) << "Unsupported file type: " << path;
  return loader->second(path);
}

std::unique_ptr<Graph> LoadGraphFromBuffer(size_t size, const void* data, vtl_graph_format format) {
  switch (format) {
    case VTL_GRAPH_FORMAT_TF_BUFFER:
      return LoadTfBuffer(data, size);
    case VTL_GRAPH_FORMAT_TF_TEXT:
      // The explicit size means the text needs no terminating null.
      return LoadTfTextBuffer(std::string(static_cast<const char*>(data), size));
    case VTL_GRAPH_FORMAT_ONNX_BUFFER:
      return LoadOnnxBuffer(data, size);
    case VTL_GRAPH_FORMAT_ONNX_TEXT:
      return LoadOnnxTextBuffer(std::string(static_cast<const char*>(data), size));
    case VTL_GRAPH_FORMAT_QMODEL_BUFFER:
      return LoadQModelFromBuffer(data, size);
    case VTL_GRAPH_FORMAT_JMODEL_BUFFER:
      return LoadJModelFromBuffer(data, size);
    default:
      throw Exception(VTL_ERROR_INTERNAL)
          << "Unsupported buffer type: " << static_cast<int32_t>(format);
  }
}

}  // namespace VTL
