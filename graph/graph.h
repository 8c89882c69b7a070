// The graph container: its nodes by name, the consumers of each operation, the insertion order.
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "graph/arena.h"
#include "graph/name_index.h"
#include "ops/abstract_op.h"
#include "vtl/vtl.h"

namespace VTL {

class GraphNode;
// A node's inputs: most operations have one or two, kept inside the list.
using NodeList = SmallVector<GraphNode*, 2>;

class GraphNode {
 public:
  GraphNode(NodeList&& inputs, OpPtr&& op) : inputs(std::move(inputs)), op(std::move(op)) {}

  // Each reads output port 0 and returns what it read; failures are -110.
  vtl_dtype CheckSameDataType(const GraphNode& other) const;
  vtl_dtype CheckDataType(const std::vector<vtl_dtype>& allowed) const;
  vtl_layout CheckSameLayout(const GraphNode& other) const;
  vtl_layout CheckLayout(const std::vector<vtl_layout>& allowed) const;

  NodeList inputs;
  OpPtr op;
  // The operations that take this one as an input, once per input they fill.
  SmallVector<GraphNode*, 1> consumers;
};

// The graph's nodes, in blocks of graph memory: a node never moves once added, and its position
// finds it at once.
class NodeStore {
 public:
  static constexpr uint32_t kPerBlock = kBlockSize / sizeof(GraphNode);

  NodeStore() = default;
  NodeStore(const NodeStore&) = delete;
  NodeStore& operator=(const NodeStore&) = delete;
  ~NodeStore();

  GraphNode& operator[](uint32_t position) {
    return blocks_[position / kPerBlock][position % kPerBlock];
  }
  const GraphNode& operator[](uint32_t position) const {
    return blocks_[position / kPerBlock][position % kPerBlock];
  }
  size_t size() const { return size_; }
  GraphNode& emplace_back(NodeList&& inputs, OpPtr&& op);
  void pop_back();

 private:
  std::vector<GraphNode*> blocks_;
  size_t size_ = 0;
};

// An operation node prints as its name, ":" and its type's name, in messages too.
std::ostream& operator<<(std::ostream& os, const GraphNode& node);
inline void WriteValue(std::ostream& os, const GraphNode& v) {
  os << v;
}

// HashName for the standard maps. Not noexcept, so that they keep each key's hash with it.
struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view name) const { return static_cast<size_t>(HashName(name)); }
};

class Graph {
 public:
  Graph();
  Graph(const Graph&) = delete;
  Graph& operator=(const Graph&) = delete;
  ~Graph();

  // Checks the outputs and the name before anything changes; returns the node inside the graph.
  GraphNode* AddOperation(NodeList inputs, std::unique_ptr<AbstractOp> op);
  // The same for an operation built in the graph's own memory from `args`; memory of an
  // operation that is refused is taken back.
  template <class Op, class... Args>
  GraphNode* EmplaceOperation(NodeList&& inputs, Args&&... args) {
    static_assert(alignof(Op) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    void* memory = memory_.Allocate(sizeof(Op), alignof(Op));
    try {
      OpPtr op(new (memory) Op(std::forward<Args>(args)...));
      op->in_graph_memory = 1;
      return Place(std::move(inputs), std::move(op));
    } catch (...) {
      memory_.Unallocate(memory);
      throw;
    }
  }
  // An operation of the record's own type, built in the graph's memory.
  template <class P>
  requires std::derived_from<P, BasicParams> GraphNode* AddRecord(NodeList&& inputs, P&& record) {
    return EmplaceOperation<AbstractOpWithParams<P>>(std::move(inputs), std::move(record),
                                                     ParamsCode<P>::value);
  }
  GraphNode* FindNode(const std::string& name);
  // The node filed under that key (an operation's name, or an alias key of a join), or null.
  GraphNode* LookUp(std::string_view key) const;
  // Readies the index for adding an operation of that name.
  void PrepareToAdd(std::string_view name) const { index_.Prefetch(HashName(name)); }
  // Resolves an operation handle by its operation's name.
  GraphNode* GetNode(const AbstractOp* op);
  // The node at that position of the insertion order.
  GraphNode* GetNodeAt(uint64_t index);
  bool HasOperation(const std::string& name) const;
  // Removes a node added last by an importer that replaces it.
  void RemoveOperation(GraphNode* node);
  // The nodes in the graph.
  size_t GetNodeCount() const { return index_.size() + aliases_.size(); }

  void GetInputNames(vtl_strings* names);
  void GetOutputNames(vtl_strings* names);
  void GetOperations(vtl_ops* ops);
  std::string GetUniqueName() const;

  // Joining only: files the node under `key` instead of its name.
  void FileUnderAlias(GraphNode* node, const std::string& key);

  std::vector<GraphNode*> order;
  std::vector<const char*> input_names;
  std::vector<const char*> output_names;
  std::vector<vtl_op> op_handles;
  // While a join fills this graph: the connected operations by name, with the node that stands
  // in for each. Their consumers resolve to that node before any operation of the same name.
  std::unordered_map<std::string, GraphNode*, NameHash> connections;

 private:
  // Takes the inputs and the operation only when it adds them.
  GraphNode* Place(NodeList&& inputs, OpPtr&& op);
  // Takes the node just placed out again and refuses it.
  [[noreturn, gnu::noinline]] void RefuseTakenName(const GraphNode* previous);

  // Operations built in place; declared before the nodes, which destroy them first.
  Arena memory_;
  // Nodes never move once added: handles and input lists point at them.
  NodeStore storage_;
  NameIndex index_{storage_};
  // Nodes that a join filed under an alias key instead of their name.
  std::unordered_map<std::string, GraphNode*, NameHash, std::equal_to<>> aliases_;

  void HandOutNames(const std::vector<GraphNode*>& found, std::vector<const char*>& names,
                    vtl_strings* result);
};

}  // namespace VTL
