// What the ONNX fuzz targets share: one caller-defined type, and the walk of every target.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fuzz/graph_walk.h"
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

}  // namespace onnx_fuzz
