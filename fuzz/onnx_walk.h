// What the ONNX fuzz targets share: one caller-defined type, and a walk over a loaded graph.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "vtl/vtl.h"

namespace onnx_fuzz {

// Registers "FuzzOp" (one output like its first input, or a float32 C without inputs) and
// switches logging off.
inline void Initialize() {
  vtlSetLoggingEnabled(nullptr, VTL_FALSE);
  const vtl_graph_op_type_spec spec{"FuzzOp", nullptr, [](const vtl_custom_op_context* c) {
                                      if (c->num_inputs > 0)
                                        c->add_output(c->inputs[0].dtype, c->inputs[0].layout);
                                      else
                                        c->add_output(VTL_DTYPE_FLOAT32, VTL_LAYOUT_C);
                                    }};
  vtl_op_type type{};
  vtlRegisterGraphOpType(nullptr, &spec, &type);
}

inline void TouchText(volatile size_t& sink, const char* text) {
  if (text) sink = sink + std::strlen(text);
}

// Loads the bytes in the format and reads back every operation, description and name.
inline void LoadAndWalk(const uint8_t* data, size_t size, vtl_graph_format format) {
  static const uint8_t empty = 0;
  vtl_graph graph = nullptr;
  if (vtlLoadGraphFromBuffer(nullptr, size, size ? data : &empty, format, &graph) != VTL_OK) return;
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
  vtlReleaseGraph(graph);
}

}  // namespace onnx_fuzz
