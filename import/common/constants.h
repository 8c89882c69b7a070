// Constants that importers add, and their removal when a converter replaces one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "graph/graph.h"
#include "vtl/vtl.h"

namespace VTL {

// Adds a Const through the creation path; size 0 makes a constant without data. Non-empty data
// shorter than the tensor's byte size fails with -100 "Tensor <name> has <size> bytes of data,
// expected <needed>"; of longer data only the needed bytes are used.
GraphNode* AddConstNode(Graph& graph, const std::string& name, vtl_dtype dtype, vtl_layout layout,
                        const std::vector<uint32_t>& dims, const void* data, size_t size);

// Removes a replaced constant only when no operation consumes it; returns whether it did.
bool RemoveIfUnconsumed(Graph& graph, GraphNode* node);

}  // namespace VTL
