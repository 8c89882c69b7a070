// What both GraphDef fuzz targets share: a bound on the constants an input may ask for, and
// describing every operation of each graph that loads.
#pragma once

#include <google/protobuf/stubs/logging.h>

#include <cstddef>
#include <cstdint>

#include "fuzz/graph_walk.h"
#include "import/tf/graph_def.pb.h"
#include "vtl/vtl.h"

namespace vtl_fuzz {

// A few bytes may describe a constant of any size, which the importer then fills; inputs asking
// for more than this many elements only measure the allocator.
constexpr uint64_t kMaxConstElements = uint64_t{1} << 22;

inline bool AsksForHugeConstants(const tensorflow::GraphDef& graph_def) {
  for (const tensorflow::NodeDef& node : graph_def.node()) {
    auto value = node.attr().find("value");
    if (value == node.attr().end()) continue;
    uint64_t elements = 1;
    for (const auto& dim : value->second.tensor().tensor_shape().dim()) {
      const uint64_t size = dim.size() < 0 ? 0 : static_cast<uint64_t>(dim.size());
      if (size > kMaxConstElements) return true;
      elements *= size;
      if (elements > kMaxConstElements) return true;
    }
  }
  return false;
}

inline void Initialize() {
  vtlSetLoggingEnabled(nullptr, VTL_FALSE);
  // The text parser reports every refused input on standard error.
  google::protobuf::SetLogHandler(nullptr);
}

}  // namespace vtl_fuzz
