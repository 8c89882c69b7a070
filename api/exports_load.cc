// Exported loading of graphs from files and buffers.
#include "api/call_frame.h"
#include "base/handles.h"
#include "graph/graph.h"
#include "import/load_graph.h"

using namespace VTL;

extern "C" {

VTL_API vtl_status vtlLoadGraphFromFile(void*, const wchar_t* path, vtl_graph* graph) {
  return ApiCallWrapper(
      [&](LogMessage& l) { l << "vtlLoadGraphFromFile(path=" << path << ", graph=" << graph << ")"; },
      [&] {
        // Both pointers are checked before loading starts, so a null graph fails without the file
        // being loaded. On success release() passes ownership to the caller, who ends it with
        // vtlReleaseGraph.
        CheckParameter(path, "path", VTL_ERROR_BAD_PARAMETER);
        CheckParameter(graph, "graph", VTL_ERROR_BAD_PARAMETER);
        *graph = ToHandle(LoadGraphFromFile(path).release());
      });
}

// Size and format are not checked in this function; LoadGraphFromBuffer receives them as given,
// and an exception it throws becomes the status.
VTL_API vtl_status vtlLoadGraphFromBuffer(void*, size_t size, const void* buffer,
                                          vtl_graph_format format, vtl_graph* graph) {
  return ApiCallWrapper(
      [&](LogMessage& l) {
        l << "vtlLoadGraphFromBuffer(size=" << size << ", buffer=" << buffer
          << ", format=" << format << ", graph=" << graph << ")";
      },
      [&] {
        CheckParameter(buffer, "handle", VTL_ERROR_BAD_PARAMETER);
        // Rejecting a null output pointer here avoids loading a graph that could not be handed
        // back.
        CheckParameter(graph, "graph", VTL_ERROR_BAD_PARAMETER);
        *graph = ToHandle(LoadGraphFromBuffer(size, buffer, format).release());
      });
}

}  // extern "C"
