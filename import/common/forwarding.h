// What both importers keep of the nodes they add: each added node resolves to itself until a
// converter forwards it to the node that stands in for it (a Relu6's bound, a Conv's BiasAdd).
#pragma once

#include <unordered_map>
#include <vector>

#include "base/handles.h"
#include "graph/graph.h"
#include "vtl/vtl.h"

namespace VTL {

using NodeForwarding = std::unordered_map<GraphNode*, GraphNode*>;

// Creates the operation through the creation path and files its node as resolving to itself.
GraphNode* AddForwardedOperation(Graph& graph, NodeForwarding& forwarding, const vtl_op_desc& desc);
// Later references to `from` resolve to `to`; both must be nodes the importer added.
void ForwardNode(NodeForwarding& forwarding, GraphNode* from, GraphNode* to);

inline vtl_op OpHandle(const GraphNode* node) {
  return ToHandle(node->op.get());
}
std::vector<vtl_op> OpHandles(const std::vector<GraphNode*>& nodes);

}  // namespace VTL
