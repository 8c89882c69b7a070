/*
 * Builds a joined graph by copying the head's operations in order, then the tail's, leaving out
 * each tail operation that a pair replaces. A replaced name is recorded in the new graph's
 * `connections`, which ResolveJoinInput consults while later tail operations are copied, so their
 * inputs land on the head's node. Both orders must therefore list producers before consumers. The
 * source graphs are only read, and a failure throws and discards the partial result.
 */
#include "graph/connect.h"

#include <sstream>

#include "ops/op_type_registry.h"

namespace VTL {
namespace {

[[noreturn]] void ThrowNotFound(const std::string& what) {
  throw Exception(VTL_ERROR_INTERNAL)
      << "Operation not found: " << what << ". Ensure the graph is valid and topologically sorted";
}

std::string AliasKey(const Graph& graph, const std::string& name) {
  return graph.GetUniqueName() + "/" + name;
}

// An operation that cannot be copied fails the join rather than vanish from the result.
void CopyOperation(Graph& graph, const GraphNode& node) {
  const vtl_op_type type = node.op->GetType();
  if (CloneFunction clone = FindCloneFunction(type)) {
    clone(graph, node);
  } else if (IsGraphOpTypeRegistered(type)) {
    // A caller-defined type has no clone function of its own, so its type must still be registered
    // when graphs are joined.
    CloneCustomOperation(graph, node);
  } else {
    throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Operation cannot be copied: " << node;
  }
}

const char* Entry(const char* const* names, size_t i, const char* array_name) {
  if (!names[i]) {
    throw Exception(VTL_ERROR_BAD_PARAMETER)
        << "Bad " << array_name << "[" << i << "] parameter: " << names[i];
  }
  return names[i];
}

// The index of the first pair whose tail name is the operation's name, or num_connections.
size_t FindPair(const std::string& name, size_t num_connections, const char* const* tail_inputs) {
  // Entries are checked for null only as the scan reaches them, and the first match wins when a
  // tail name is listed twice.
  for (size_t i = 0; i < num_connections; ++i) {
    if (name == Entry(tail_inputs, i, "tail_inputs")) return i;
  }
  return num_connections;
}

}  // namespace

GraphNode* ResolveJoinInput(Graph& graph, const AbstractTensor* tensor) {
  if (!tensor) return nullptr;
  const std::string& name = tensor->owner->GetName();
  if (!graph.connections.empty()) {
    // Connections come first: the head may hold an operation with the same name as the replaced
    // tail one, and the plain lookup would then pick the wrong node.
    auto connected = graph.connections.find(name);
    if (connected != graph.connections.end()) return connected->second;
  }
  if (GraphNode* node = graph.LookUp(name)) return node;
  return graph.FindNode(AliasKey(graph, name));
}

void RenameNode(Graph& graph, GraphNode* node, const std::string& key) {
  // The node must still be filed under its own operation's name; otherwise the error identifies it
  // by address.
  if (graph.LookUp(node->op->GetName()) != node) {
    std::ostringstream address;
    WritePointer(address, node);
    ThrowNotFound(address.str());
  }
  // The new key is checked first, so a refused rename leaves the node where it was.
  if (graph.LookUp(key)) {
    throw Exception(VTL_ERROR_INTERNAL) << "Operation is already in graph under the key: " << key;
  }
  graph.FileUnderAlias(node, key);
}

std::unique_ptr<Graph> ConnectGraphs(const Graph& head, const Graph& tail, size_t num_connections,
                                     const char* const* head_outputs,
                                     const char* const* tail_inputs) {
  auto graph = std::make_unique<Graph>();
  const std::vector<GraphNode*> head_order = head.order;
  for (const GraphNode* node : head_order) CopyOperation(*graph, *node);

  // Names of connected head operations that were re-filed under an alias key: still taken.
  std::unordered_map<std::string, const GraphNode*, NameHash> refiled;
  const std::vector<GraphNode*> tail_order = tail.order;
  for (const GraphNode* node : tail_order) {
    const std::string& name = node->op->GetName();
    const size_t pair = FindPair(name, num_connections, tail_inputs);
    if (pair < num_connections) {
      const std::string head_name = Entry(head_outputs, pair, "head_outputs");
      GraphNode* replacement = graph->LookUp(head_name);
      if (!replacement) ThrowNotFound(head_name);
      // With the pair head "relu", tail "x" and a graph whose unique name is G, the copied "relu"
      // moves to the key "G/x", and a later tail operation reading "x" is given that node.
      RenameNode(*graph, replacement, AliasKey(*graph, name));
      refiled.emplace(replacement->op->GetName(), replacement);
      graph->connections[name] = replacement;
      continue;
    }
    auto taken = refiled.empty() ? refiled.end() : refiled.find(name);
    // In the same example, a tail operation that is itself named "relu" and not replaced is
    // refused here.
    if (taken != refiled.end()) {
      throw Exception(VTL_ERROR_INTERNAL)
          << "Operation is already in graph: " << *node << ", prev: " << *taken->second;
    }
    CopyOperation(*graph, *node);
  }
  // The redirections serve only the copying above, so the finished graph carries none.
  graph->connections.clear();
  return graph;
}

}  // namespace VTL
