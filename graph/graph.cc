/*
 * Stores a graph's operations as nodes, finds them by name and keeps consumer lists in step with
 * input lists. AddOperation and EmplaceOperation both go through Place, which checks the
 * operation, stores it, files its name and then links it to its inputs. A node is filed in index_
 * under its own name or in aliases_ under a join's key, and LookUp reads both. The storage keeps
 * the places of removed nodes, while `order` drops them. The name and handle lists given to
 * callers point into the graph's own vectors, which later calls overwrite.
 */
#include "graph/graph.h"

#include <algorithm>
#include <sstream>

#include "base/exception.h"
#include "base/handles.h"

namespace VTL {

namespace {

template <class T>
bool Contains(const std::vector<T>& set, T value) {
  return std::find(set.begin(), set.end(), value) != set.end();
}

[[noreturn, gnu::noinline]] void RefuseAdding(const char* why) {
  throw Exception(VTL_ERROR_INTERNAL) << why;
}

[[noreturn]] void ThrowNotFound(const auto& what) {
  throw Exception(VTL_ERROR_INTERNAL)
      << "Operation not found: " << what << ". Ensure the graph is valid and topologically sorted";
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const GraphNode& node) {
  return os << node.op->GetName() << ":" << node.op->GetType();
}

namespace {

// The refusals stand apart, so that the checks that pass stay short.
[[noreturn, gnu::noinline]] void ThrowMismatch(const char* what, const GraphNode& node,
                                               const GraphNode& other, const auto& mine,
                                               const auto& theirs) {
  throw Exception(VTL_ERROR_BAD_PARAMETER)
      << what << " mismatch for " << node.op->GetName() << " and " << other.op->GetName() << ": "
      << mine << " and " << theirs;
}

template <class T>
[[noreturn, gnu::noinline]] void ThrowNotAllowed(const char* what, const GraphNode& node, T value,
                                                 const std::vector<T>& allowed) {
  throw Exception(VTL_ERROR_BAD_PARAMETER) << "Bad " << node.op->GetName() << " " << what << ": "
                                           << value << ", supported: " << Join{&allowed, " or "};
}

}  // namespace

// This node comes first in the message and `other` second, so the caller's choice of receiver
// decides how a mismatch reads.
vtl_dtype GraphNode::CheckSameDataType(const GraphNode& other) const {
  const vtl_dtype mine = op->GetOutputDataType(0);
  const vtl_dtype theirs = other.op->GetOutputDataType(0);
  if (mine != theirs) ThrowMismatch("Data type", *this, other, mine, theirs);
  return mine;
}

vtl_dtype GraphNode::CheckDataType(const std::vector<vtl_dtype>& allowed) const {
  const vtl_dtype dtype = op->GetOutputDataType(0);
  if (!Contains(allowed, dtype)) ThrowNotAllowed("data type", *this, dtype, allowed);
  return dtype;
}

vtl_layout GraphNode::CheckSameLayout(const GraphNode& other) const {
  const vtl_layout mine = op->GetOutputLayout(0);
  const vtl_layout theirs = other.op->GetOutputLayout(0);
  if (mine != theirs) ThrowMismatch("Layout", *this, other, mine, theirs);
  return mine;
}

vtl_layout GraphNode::CheckLayout(const std::vector<vtl_layout>& allowed) const {
  const vtl_layout layout = op->GetOutputLayout(0);
  if (!Contains(allowed, layout)) ThrowNotAllowed("layout", *this, layout, allowed);
  return layout;
}

// The nodes are destroyed, last one first, before the blocks that hold them are released.
NodeStore::~NodeStore() {
  while (size_ != 0) pop_back();
  for (GraphNode* block : blocks_) ReleaseBlock(block);
}

GraphNode& NodeStore::emplace_back(NodeList&& inputs, OpPtr&& op) {
  // The blocks are full when size_ equals their joint capacity: with ten nodes to a block, at size
  // 10 with one block. After a pop_back from 11 to 10 there are two blocks, so the spare one is
  // used again.
  if (size_ == blocks_.size() * kPerBlock) {
    ReserveOneMore(blocks_);
    blocks_.push_back(static_cast<GraphNode*>(AcquireBlock()));
  }
  // operator[] gives the address for the new node, so its block must already be in blocks_. size_
  // rises after the constructor is done, so that a node that failed to build is never destroyed.
  GraphNode* node =
      new (&(*this)[static_cast<uint32_t>(size_)]) GraphNode(std::move(inputs), std::move(op));
  ++size_;
  return *node;
}

// The store must not be empty, as size_ is unsigned and would wrap. The block stays in blocks_ for
// the next node.
void NodeStore::pop_back() {
  --size_;
  (*this)[static_cast<uint32_t>(size_)].~GraphNode();
}

Graph::Graph() = default;

Graph::~Graph() = default;

GraphNode* Graph::AddOperation(NodeList inputs, std::unique_ptr<AbstractOp> op) {
  // Ownership passes to an OpPtr first, so the operation is still released if Place refuses it.
  OpPtr owned(op.release());
  return Place(std::move(inputs), std::move(owned));
}

GraphNode* Graph::Place(NodeList&& inputs, OpPtr&& op) {
  const BasicParams& params = op->GetParams();
  for (uint32_t dtype : params.output_dtypes)
    if (dtype == 0) RefuseAdding("Unspecified operation output data type");
  // For a type that may leave its layouts unset, the first zero ends the loop, since no later
  // layout could be refused either.
  const bool zero_layout_allowed = OutputLayoutMayBeUnset(op->GetType());
  for (uint32_t layout : params.output_layouts) {
    if (layout != 0) continue;
    if (zero_layout_allowed) break;
    RefuseAdding("Unspecified operation output layout");
  }
  // The hash is taken while `op` still owns the operation; after emplace_back the name is reached
  // through the node.
  const uint64_t hash = HashName(op->GetName());
  // Positions stay below kNotPlaced, so a placed operation can't be mistaken for an unplaced one.
  // Removed nodes still count here, because their places are not reused.
  if (storage_.size() >= AbstractOp::kNotPlaced)
    throw Exception(VTL_ERROR_OUT_OF_MEMORY) << "Graph is full";
  const uint32_t position = static_cast<uint32_t>(storage_.size());
  GraphNode& node = storage_.emplace_back(std::move(inputs), std::move(op));
  // One probe both refuses a taken name and files the new one.
  GraphNode* previous = aliases_.empty() ? nullptr : LookUp(node.op->GetName());
  // Insert reads the name through the storage, so the node has to be stored already. If an alias
  // holds the name, Insert is skipped; in both cases of a taken name the index is unchanged and
  // just the stored node must go.
  if (!previous) previous = index_.Insert(position, hash);
  if (previous) RefuseTakenName(previous);
  node.op->graph_position = position;
  order.push_back(&node);
  for (GraphNode* input : node.inputs) input->consumers.push_back(&node);
  return &node;
}

void Graph::RefuseTakenName(const GraphNode* previous) {
  // The message is built before pop_back because it prints the refused node, which is still the
  // last one in the storage.
  Exception refused =
      Exception(VTL_ERROR_INTERNAL)
      << "Operation is already in graph: " << storage_[static_cast<uint32_t>(storage_.size() - 1)]
      << ", prev: " << *previous;
  storage_.pop_back();
  throw refused;
}

// A node's own name wins over an alias key. A node filed under an alias is not found by its own
// name.
GraphNode* Graph::LookUp(std::string_view key) const {
  if (GraphNode* node = index_.Find(key, HashName(key))) return node;
  if (aliases_.empty()) return nullptr;
  auto alias = aliases_.find(key);
  return alias == aliases_.end() ? nullptr : alias->second;
}

GraphNode* Graph::FindNode(const std::string& name) {
  GraphNode* node = LookUp(name);
  if (!node) ThrowNotFound(name);
  return node;
}

GraphNode* Graph::GetNode(const AbstractOp* op) {
  if (!op) throw Exception(VTL_ERROR_BAD_PARAMETER) << "Bad abstract operation handle";
  // An operation of this graph that is filed under its name is the node that its name finds.
  const uint32_t position = op->graph_position;
  // The position may have been set by another graph, so the pointer comparison decides. An
  // operation at position 3 elsewhere fails it here and is looked up by name, which may find this
  // graph's node of the same name.
  if (position < storage_.size() && storage_[position].op.get() == op) return &storage_[position];
  return FindNode(op->GetName());
}

// The index counts along `order`, so it differs from the storage position once an earlier node has
// been removed.
GraphNode* Graph::GetNodeAt(uint64_t index) {
  if (index >= order.size()) ThrowNotFound(index);
  return order[index];
}

// The key must be new to aliases_: emplace keeps an existing entry, and the node would then be
// filed nowhere.
void Graph::FileUnderAlias(GraphNode* node, const std::string& key) {
  index_.Erase(node, HashName(node->op->GetName()));
  // Its name may now find another node, so handles resolve by name again.
  node->op->graph_position = AbstractOp::kNotPlaced;
  aliases_.emplace(key, node);
}

bool Graph::HasOperation(const std::string& name) const {
  return LookUp(name) != nullptr;
}

void Graph::RemoveOperation(GraphNode* node) {
  // The search runs from the back, where a node added last is found at once.
  auto in_order = std::find(order.rbegin(), order.rend(), node);
  // The base of a reverse iterator lies one past its element, so the step by one is needed: for c
  // in a, b, c the base is the end, and next's base is c itself.
  if (in_order != order.rend()) order.erase(std::next(in_order).base());
  // No consumer list may keep a pointer to the removed node.
  for (GraphNode* input : node->inputs) {
    auto& list = input->consumers;
    // An input used twice lists the node twice; the first pass removes both entries and the second
    // finds none.
    list.erase(std::remove(list.begin(), list.end(), node), list.end());
  }
  // This must precede the reset of the operation, as the name is needed for the hash and the index
  // compares names through the operation. Erase returns false for a node filed under an alias,
  // which is then searched for by pointer.
  if (!index_.Erase(node, HashName(node->op->GetName())))
    std::erase_if(aliases_, [&](const auto& entry) { return entry.second == node; });
  // The node's place in the storage stays; its operation goes now.
  node->inputs.clear();
  node->consumers.clear();
  node->op.reset();
}

// The strings belong to the operations and the array to the graph, so the caller frees neither.
// With nothing found, num_items becomes 0 and `items` is left as it was.
void Graph::HandOutNames(const std::vector<GraphNode*>& found, std::vector<const char*>& names,
                         vtl_strings* result) {
  result->num_items = found.size();
  if (found.empty()) return;
  names.clear();
  names.resize(found.size());
  for (size_t i = 0; i < found.size(); ++i) names[i] = found[i]->op->GetName().c_str();
  result->items = names.data();
}

void Graph::GetInputNames(vtl_strings* names) {
  std::vector<GraphNode*> found;
  for (GraphNode* node : order)
    if (node->op->GetType() == VTL_OP_PLACEHOLDER) found.push_back(node);
  HandOutNames(found, input_names, names);
}

// A node that no other takes as input is an output, so a placeholder without consumers appears
// among both inputs and outputs.
void Graph::GetOutputNames(vtl_strings* names) {
  std::vector<GraphNode*> found;
  for (GraphNode* node : order)
    if (node->consumers.empty()) found.push_back(node);
  HandOutNames(found, output_names, names);
}

void Graph::GetOperations(vtl_ops* ops) {
  op_handles.clear();
  for (GraphNode* node : order) op_handles.push_back(ToHandle(node->op.get()));
  ops->num_items = op_handles.size();
  ops->items = op_handles.data();
  // A vector that has never held a handle may have null data, so a graph without operations can be
  // refused here.
  if (!ops->items) CheckParameter(ops->items, "ops->items", VTL_ERROR_BAD_PARAMETER);
}

// The name comes from the graph's address, so it is unique among graphs alive at the same time; a
// later graph at the same address gets it again.
std::string Graph::GetUniqueName() const {
  std::ostringstream name;
  name << "VTLGraph_";
  WritePointer(name, this);
  return name.str();
}

}  // namespace VTL
