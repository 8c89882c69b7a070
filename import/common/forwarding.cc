/*
 * Adds nodes during an import and records which node stands in for which. AddForwardedOperation
 * has to file both nodes before ForwardNode can link them, since an unfiled node throws.
 */
#include "import/common/forwarding.h"

#include "base/exception.h"
#include "graph/op_desc.h"

namespace VTL {

GraphNode* AddForwardedOperation(Graph& graph, NodeForwarding& forwarding,
                                 const vtl_op_desc& desc) {
  GraphNode* node = graph.GetNode(CreateOperationFromDesc(graph, desc));
  forwarding[node] = node;
  return node;
}

void ForwardNode(NodeForwarding& forwarding, GraphNode* from, GraphNode* to) {
  if (!forwarding.contains(from))
    throw Exception(VTL_ERROR_INTERNAL)
        << "Could not forward node: [from] " << from->op->GetName() << " not found";
  if (!forwarding.contains(to))
    throw Exception(VTL_ERROR_INTERNAL)
        << "Could not forward node: [to] " << to->op->GetName() << " not found";
  // Stores `to` itself, not the node that `to` resolves to at this moment.
  forwarding[from] = to;
}

std::vector<vtl_op> OpHandles(const std::vector<GraphNode*>& nodes) {
  std::vector<vtl_op> handles;
  handles.reserve(nodes.size());
  for (const GraphNode* node : nodes) handles.push_back(OpHandle(node));
  return handles;
}

}  // namespace VTL
