// Constants that importers add, and their removal when a converter replaces one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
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

// Adds a Const as AddConstNode does without data, then gives it the tensor's byte size of zeroed
// data, which `fill` writes in place: the constant's own data is the only copy.
GraphNode* AddFilledConstNode(Graph& graph, const std::string& name, vtl_dtype dtype,
                              vtl_layout layout, const std::vector<uint32_t>& dims,
                              const std::function<void(std::span<uint8_t>)>& fill);

// Removes a replaced constant only when no operation consumes it; returns whether it did.
bool RemoveIfUnconsumed(Graph& graph, GraphNode* node);

// The most bytes that the constants of one import may take beyond the bytes the model holds for
// them: the build's VTL_IMPORT_EXPANSION_BYTES until a test sets another.
uint64_t ImportExpansionLimit();

// Adds the bytes that constant `name` takes beyond the model's own to an import's running total.
// Past the limit -170 "Tensor <name> would take the expanded constants to <total> bytes, more
// than the <limit> bytes that one import may expand", and the total stays as it was.
void ChargeExpansion(uint64_t& total, uint64_t bytes, const std::string& name);

namespace testing {
void SetImportExpansionLimit(uint64_t bytes);
}  // namespace testing

}  // namespace VTL
