// Copying operations into another graph: the record is copied whole, only its input references
// are re-pointed at the producers' copies.
#include "graph/connect.h"
#include "graph/input_refs.h"
#include "ops/op_type_registry.h"

namespace VTL {
namespace {

// Re-points the copy's references into `graph`; absent optional inputs stay null.
template <class P>
NodeList RepointInputs(Graph& graph, P& copy) {
  NodeList inputs;
  ForEachInputRef(copy, [&](Ref& ref) {
    if (!ref) return;
    GraphNode* node = ResolveJoinInput(graph, ref);
    inputs.push_back(node);
    ref = node->op->GetOutput(SelectedPort(copy));
  });
  return inputs;
}

template <class P>
AbstractOp* CloneOperation(Graph& graph, const GraphNode& source) {
  P copy = GetParamsAs<P>(*source.op);
  NodeList inputs = RepointInputs(graph, copy);
  return graph.AddRecord(std::move(inputs), std::move(copy))->op.get();
}

}  // namespace

AbstractOp* CloneCustomOperation(Graph& graph, const GraphNode& source) {
  CustomParams copy = GetParamsAs<CustomParams>(*source.op);
  NodeList inputs = RepointInputs(graph, copy);
  return graph
      .EmplaceOperation<AbstractCustomOp>(std::move(inputs), std::move(copy), source.op->GetType())
      ->op.get();
}

CloneFunction FindCloneFunction(vtl_op_type type) {
  static constexpr OpCodeTable<CloneFunction> table = [] {
    OpCodeTable<CloneFunction> filled;
#define VTL_OP(E, code, name, Stem, family) filled[code] = &CloneOperation<Stem##Params>;
#include "ops/op_catalogue.def"
    return filled;
  }();
  return table.Find(type);
}

}  // namespace VTL
