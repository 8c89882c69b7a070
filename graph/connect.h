// Joining two graphs into a new one by copying their operations.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "graph/graph.h"

namespace VTL {

// Copies the head's operations, then the tail's; each tail operation named in tail_inputs is
// replaced by the head operation named in the same entry of head_outputs.
std::unique_ptr<Graph> ConnectGraphs(const Graph& head, const Graph& tail, size_t num_connections,
                                     const char* const* head_outputs,
                                     const char* const* tail_inputs);

// Joining only: the node of `graph` that stands for a tensor's producer (null for null).
GraphNode* ResolveJoinInput(Graph& graph, const AbstractTensor* tensor);
// Joining only: files the node under another key of the graph's `nodes`.
void RenameNode(Graph& graph, GraphNode* node, const std::string& key);

// Copies one operation of another graph into `graph`, its inputs re-pointed at `graph`'s nodes.
using CloneFunction = AbstractOp* (*)(Graph& graph, const GraphNode& source);

// The clone operation of a built-in type; null for a type without one.
CloneFunction FindCloneFunction(vtl_op_type type);
AbstractOp* CloneCustomOperation(Graph& graph, const GraphNode& source);

}  // namespace VTL
