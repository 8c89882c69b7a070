// What every fuzz target does with its bytes: load them in a format, then read back every
// operation, description and name that the loaded graph hands out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "vtl/vtl.h"

namespace vtl_fuzz {

// The graph of the bytes, or null when they are refused. An empty input is still a valid
// pointer, since a null buffer is refused before any parsing.
inline vtl_graph LoadBuffer(const uint8_t* data, size_t size, vtl_graph_format format) {
  static const uint8_t empty = 0;
  vtl_graph graph = nullptr;
  if (vtlLoadGraphFromBuffer(nullptr, size, size ? data : &empty, format, &graph) != VTL_OK)
    return nullptr;
  return graph;
}

inline void TouchText(volatile size_t& sink, const char* text) {
  if (text) sink = sink + std::strlen(text);
}

inline void WalkGraph(vtl_graph graph) {
  volatile size_t sink = 0;
  vtl_ops ops{};
  if (vtlGetGraphOperations(graph, &ops) == VTL_OK) {
    for (size_t i = 0; i < ops.num_items; ++i) {
      vtl_op_desc desc{};
      if (vtlGetOperationDesc(ops.items[i], &desc) != VTL_OK) continue;
      TouchText(sink, desc.op_name);
      sink = sink + static_cast<size_t>(desc.op_type);
      if (desc.op_type == VTL_OP_CONST && desc.constant.data)
        sink = sink + *static_cast<const uint8_t*>(desc.constant.data);
    }
  }
  for (auto names : {vtlGetGraphInputNames, vtlGetGraphOutputNames}) {
    vtl_strings list{};
    if (names(graph, &list) != VTL_OK) continue;
    for (size_t i = 0; i < list.num_items; ++i) TouchText(sink, list.items[i]);
  }
}

inline void LoadAndWalk(const uint8_t* data, size_t size, vtl_graph_format format) {
  if (vtl_graph graph = LoadBuffer(data, size, format)) {
    WalkGraph(graph);
    vtlReleaseGraph(graph);
  }
}

}  // namespace vtl_fuzz
