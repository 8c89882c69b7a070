// Feeds arbitrary bytes to the packaged-model buffer loader and reads every
// answer of the container of each graph that loads.
#include <cstddef>
#include <cstdint>

#include "base/handles.h"
#include "fuzz/graph_walk.h"
#include "graph/graph.h"
#include "import/qmodel/qmodel_reader.h"
#include "ops/params.h"
#include "vtl/vtl.h"

namespace {

void WalkContainer(nalo::vtlQmodel::vtlQmodel& container) {
  volatile size_t sink = container.GetMetadata().size();
  uint32_t entries = container.GetEntryCount();
  // One past the end checks the out-of-range answers too.
  for (uint32_t e = 0; e <= entries; ++e) {
    const char* name = container.GetEntryName(e);
    while (name && *name) sink = sink + static_cast<unsigned char>(*name++);
    sink = sink + static_cast<size_t>(container.GetEntryType(e));
    sink = sink + container.GetEntryMetadata(e).size();
    uint32_t binaries = container.GetBinaryCount(e);
    for (uint32_t b = 0; b <= binaries; ++b) {
      const uint8_t* data = container.GetBinaryData(e, b);
      uint32_t size = container.GetBinarySize(e, b);
      // Touch both ends of every payload.
      if (data && size) sink = sink + data[0] + data[size - 1];
    }
  }
  (void)sink;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vtlSetLoggingEnabled(nullptr, VTL_FALSE);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vtl_graph graph = vtl_fuzz::LoadBuffer(data, size, VTL_GRAPH_FORMAT_QMODEL_BUFFER);
  if (!graph) return 0;
  const VTL::Graph& loaded = *VTL::FromHandle(graph);
  const auto& params = dynamic_cast<const VTL::QModelParams&>(loaded.order.at(0)->op->GetParams());
  WalkContainer(*params.container);
  vtlReleaseGraph(graph);
  return 0;
}
