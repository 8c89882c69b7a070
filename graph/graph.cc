#include "graph/graph.h"

#include <algorithm>
#include <sstream>

#include "base/exception.h"
#include "base/handles.h"

namespace VTL {

const std::vector<vtl_layout> AllLayouts = {
    VTL_LAYOUT_NHWC, VTL_LAYOUT_NCHW, VTL_LAYOUT_HWIO, VTL_LAYOUT_OIHW, VTL_LAYOUT_CHW,
    VTL_LAYOUT_HWC,  VTL_LAYOUT_NC,   VTL_LAYOUT_HW,   VTL_LAYOUT_C,    VTL_LAYOUT_SCALAR};
const std::vector<vtl_layout> DataLayouts = {VTL_LAYOUT_NHWC, VTL_LAYOUT_NCHW, VTL_LAYOUT_CHW,
                                             VTL_LAYOUT_HWC,  VTL_LAYOUT_NC,   VTL_LAYOUT_HW,
                                             VTL_LAYOUT_C};
const std::vector<vtl_dtype> DefaultDataTypes = {VTL_DTYPE_FLOAT32, VTL_DTYPE_FLOAT16,
                                                 VTL_DTYPE_INT32};

namespace {

template <class T>
bool Contains(const std::vector<T>& set, T value) {
  return std::find(set.begin(), set.end(), value) != set.end();
}

[[noreturn]] void ThrowNotFound(const auto& what) {
  throw Exception(VTL_ERROR_INTERNAL)
      << "Operation not found: " << what << ". Ensure the graph is valid and topologically sorted";
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const GraphNode& node) {
  return os << node.op->GetName() << ":" << node.op->GetType();
}

vtl_dtype GraphNode::CheckSameDataType(const GraphNode& other) const {
  const vtl_dtype mine = op->GetOutputDataType(0);
  const vtl_dtype theirs = other.op->GetOutputDataType(0);
  if (mine != theirs)
    throw Exception(VTL_ERROR_BAD_PARAMETER)
        << "Data type mismatch for " << op->GetName() << " and " << other.op->GetName() << ": "
        << mine << " and " << theirs;
  return mine;
}

vtl_dtype GraphNode::CheckDataType(const std::vector<vtl_dtype>& allowed) const {
  const vtl_dtype dtype = op->GetOutputDataType(0);
  if (!Contains(allowed, dtype))
    throw Exception(VTL_ERROR_BAD_PARAMETER) << "Bad " << op->GetName() << " data type: " << dtype
                                             << ", supported: " << Join{&allowed, " or "};
  return dtype;
}

vtl_layout GraphNode::CheckSameLayout(const GraphNode& other) const {
  const vtl_layout mine = op->GetOutputLayout(0);
  const vtl_layout theirs = other.op->GetOutputLayout(0);
  if (mine != theirs)
    throw Exception(VTL_ERROR_BAD_PARAMETER)
        << "Layout mismatch for " << op->GetName() << " and " << other.op->GetName() << ": " << mine
        << " and " << theirs;
  return mine;
}

vtl_layout GraphNode::CheckLayout(const std::vector<vtl_layout>& allowed) const {
  const vtl_layout layout = op->GetOutputLayout(0);
  if (!Contains(allowed, layout))
    throw Exception(VTL_ERROR_BAD_PARAMETER) << "Bad " << op->GetName() << " layout: " << layout
                                             << ", supported: " << Join{&allowed, " or "};
  return layout;
}

size_t NameHash::operator()(std::string_view name) const {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : name) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return static_cast<size_t>(hash);
}

Graph::Graph() : nodes(8, &pool), consumers(8, &pool) {
  nodes.max_load_factor(1.0f);
  consumers.max_load_factor(1.0f);
}

Graph::~Graph() = default;

GraphNode* Graph::AddOperation(std::vector<GraphNode*> inputs, std::unique_ptr<AbstractOp> op) {
  GraphNode node(std::move(inputs), std::move(op));
  const AbstractOp& added = *node.op;
  const BasicParams& params = added.GetParams();
  for (uint32_t dtype : params.output_dtypes)
    if (dtype == 0) throw Exception(VTL_ERROR_INTERNAL) << "Unspecified operation output data type";
  const bool zero_layout_allowed =
      added.GetType() == VTL_OP_SQUEEZE || added.GetType() == VTL_OP_UNSQUEEZE;
  for (uint32_t layout : params.output_layouts) {
    if (layout != 0) continue;
    if (zero_layout_allowed) break;
    throw Exception(VTL_ERROR_INTERNAL) << "Unspecified operation output layout";
  }
  // One lookup both refuses a taken name and inserts; a refused node is left in `node`.
  auto [slot, inserted_now] = nodes.try_emplace(added.GetName(), std::move(node));
  if (!inserted_now)
    throw Exception(VTL_ERROR_INTERNAL)
        << "Operation is already in graph: " << node << ", prev: " << slot->second;
  GraphNode* inserted = &slot->second;
  order.push_back(inserted);
  for (GraphNode* input : inserted->inputs) consumers[input->op->GetName()].push_back(inserted);
  consumers[inserted->op->GetName()].clear();
  return inserted;
}

GraphNode* Graph::FindNode(const std::string& name) {
  auto it = nodes.find(name);
  if (it == nodes.end()) ThrowNotFound(name);
  return &it->second;
}

GraphNode* Graph::GetNode(const AbstractOp* op) {
  if (!op) throw Exception(VTL_ERROR_BAD_PARAMETER) << "Bad abstract operation handle";
  return FindNode(op->GetName());
}

GraphNode* Graph::GetNodeAt(uint64_t index) {
  if (index >= order.size()) ThrowNotFound(index);
  return order[index];
}

bool Graph::HasOperation(const std::string& name) const {
  return nodes.count(name) != 0;
}

void Graph::RemoveOperation(GraphNode* node) {
  auto in_order = std::find(order.rbegin(), order.rend(), node);
  if (in_order != order.rend()) order.erase(std::next(in_order).base());
  // No consumer list may keep a pointer to the destroyed node.
  for (GraphNode* input : node->inputs) {
    auto list = consumers.find(input->op->GetName());
    if (list == consumers.end()) continue;
    std::erase(list->second, node);
  }
  consumers.erase(node->op->GetName());
  auto it = nodes.find(node->op->GetName());
  if (it == nodes.end() || &it->second != node)
    it = std::find_if(nodes.begin(), nodes.end(), [&](const auto& e) { return &e.second == node; });
  if (it != nodes.end()) nodes.erase(it);
}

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

void Graph::GetOutputNames(vtl_strings* names) {
  std::vector<GraphNode*> found;
  for (GraphNode* node : order) {
    auto list = consumers.find(node->op->GetName());
    if (list == consumers.end()) ThrowNotFound(node->op->GetName());
    if (list->second.empty()) found.push_back(node);
  }
  HandOutNames(found, output_names, names);
}

void Graph::GetOperations(vtl_ops* ops) {
  op_handles.clear();
  for (GraphNode* node : order) op_handles.push_back(ToHandle(node->op.get()));
  ops->num_items = op_handles.size();
  ops->items = op_handles.data();
  if (!ops->items) CheckParameter(ops->items, "ops->items", VTL_ERROR_BAD_PARAMETER);
}

std::string Graph::GetUniqueName() const {
  std::ostringstream name;
  name << "VTLGraph_";
  WritePointer(name, this);
  return name.str();
}

}  // namespace VTL
