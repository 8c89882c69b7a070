// The graph container: its nodes by name, the consumers of each operation, the insertion order.
#pragma once

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ops/abstract_op.h"
#include "vtl/vtl.h"

namespace VTL {

// Allowed sets of the node checks, in the order their messages list them.
extern const std::vector<vtl_layout> AllLayouts;
extern const std::vector<vtl_layout> DataLayouts;
extern const std::vector<vtl_dtype> DefaultDataTypes;

class GraphNode {
 public:
  GraphNode(std::vector<GraphNode*> inputs, std::unique_ptr<AbstractOp> op)
      : inputs(std::move(inputs)), op(std::move(op)) {}

  // Each reads output port 0 and returns what it read; failures are -110.
  vtl_dtype CheckSameDataType(const GraphNode& other) const;
  vtl_dtype CheckDataType(const std::vector<vtl_dtype>& allowed) const;
  vtl_layout CheckSameLayout(const GraphNode& other) const;
  vtl_layout CheckLayout(const std::vector<vtl_layout>& allowed) const;

  std::vector<GraphNode*> inputs;
  std::unique_ptr<AbstractOp> op;
};

// An operation node prints as its name, ":" and its type's name, in messages too.
std::ostream& operator<<(std::ostream& os, const GraphNode& node);
inline void WriteValue(std::ostream& os, const GraphNode& v) {
  os << v;
}

// FNV-1a over the name's bytes. Not noexcept, so that the maps keep each key's hash with it and
// neither lookups nor rehashing compute it again.
struct NameHash {
  size_t operator()(std::string_view name) const;
};

class Graph {
 public:
  Graph();
  Graph(const Graph&) = delete;
  Graph& operator=(const Graph&) = delete;
  ~Graph();

  // Checks the outputs and the name before anything changes; returns the node inside the graph.
  GraphNode* AddOperation(std::vector<GraphNode*> inputs, std::unique_ptr<AbstractOp> op);
  GraphNode* FindNode(const std::string& name);
  // Resolves an operation handle by its operation's name.
  GraphNode* GetNode(const AbstractOp* op);
  // The node at that position of the insertion order.
  GraphNode* GetNodeAt(uint64_t index);
  bool HasOperation(const std::string& name) const;
  // Removes a node added last by an importer that replaces it.
  void RemoveOperation(GraphNode* node);

  void GetInputNames(vtl_strings* names);
  void GetOutputNames(vtl_strings* names);
  void GetOperations(vtl_ops* ops);
  std::string GetUniqueName() const;

  // The map nodes of a graph come from its own pool: they stay close together in memory.
  std::pmr::unsynchronized_pool_resource pool;
  std::pmr::unordered_map<std::string, GraphNode, NameHash> nodes;
  std::pmr::unordered_map<std::string, std::vector<GraphNode*>, NameHash> consumers;
  std::vector<GraphNode*> order;
  std::vector<const char*> input_names;
  std::vector<const char*> output_names;
  std::vector<vtl_op> op_handles;
  // While a join fills this graph: the connected operations by name, with the node that stands
  // in for each. Their consumers resolve to that node before any operation of the same name.
  std::unordered_map<std::string, GraphNode*, NameHash> connections;

 private:
  void HandOutNames(const std::vector<GraphNode*>& found, std::vector<const char*>& names,
                    vtl_strings* result);
};

}  // namespace VTL
