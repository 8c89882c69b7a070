// Exported loading of graphs from files and buffers.
#include "api/call_frame.h"

using namespace VTL;

extern "C" {

VTL_API vtl_status vtlLoadGraphFromFile(void*, const wchar_t* path, vtl_graph* graph) {
  return ApiCallWrapper(
      [&](LogMessage& l) { l << "vtlLoadGraphFromFile(path=" << path << ", graph=" << graph << ")"; },
      [&] {
        CheckParameter(path, "path", VTL_ERROR_BAD_PARAMETER);
        CheckParameter(graph, "graph", VTL_ERROR_BAD_PARAMETER);
        ThrowNotImplemented("vtlLoadGraphFromFile");
      });
}

VTL_API vtl_status vtlLoadGraphFromBuffer(void*, size_t size, const void* buffer,
                                          vtl_graph_format format, vtl_graph* graph) {
  return ApiCallWrapper(
      [&](LogMessage& l) {
        l << "vtlLoadGraphFromBuffer(size=" << size << ", buffer=" << buffer
          << ", format=" << format << ", graph=" << graph << ")";
      },
      [&] {
        CheckParameter(buffer, "handle", VTL_ERROR_BAD_PARAMETER);
        CheckParameter(graph, "graph", VTL_ERROR_BAD_PARAMETER);
        ThrowNotImplemented("vtlLoadGraphFromBuffer");
      });
}

}  // extern "C"
