// Creating operations from public descriptions, and the functions the converters share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <vector>

#include "base/exception.h"
#include "base/handles.h"
#include "graph/allowed_sets.h"
#include "graph/graph.h"
#include "graph/input_refs.h"
#include "ops/layout.h"
#include "vtl/vtl.h"

namespace VTL {

// A converter checks a description, builds its operation and adds it to the graph.
using OpConverter = AbstractOp* (*)(Graph& graph, const vtl_op_desc& desc);

// Dispatches by type code to the built-in converter or to a caller-defined type.
AbstractOp* CreateOperationFromDesc(Graph& graph, const vtl_op_desc& desc);

// Resolves the handles in order; the record's output lists end up holding the last input's
// port-0 data type and layout, and its inputs the port-0 tensors.
// A null array with a non-zero count is refused with -110 "Bad inputs parameter: <pointer>".
NodeList ResolveInputs(Graph& graph, BasicParams& params,
                       std::vector<const AbstractTensor*>& inputs, const vtl_op* handles,
                       uint64_t count);
template <class P>
NodeList ResolveInputs(Graph& graph, P& params, const vtl_op* handles, uint64_t count) {
  return ResolveInputs(graph, params, params.inputs, handles, count);
}

// The axis in [0, rank); -180 "Axis value <a> is out of the range: [-<r>, <r>)".
int32_t NormalizeAxis(int32_t axis, uint64_t rank);

// The layout that remains when the given axes are dropped.
vtl_layout RemoveLayoutAxes(vtl_layout layout, std::vector<int32_t> axes);

// "Bad <name> parameter: <value>, expected: <expected>".
void CheckParameterEquals(uint64_t value, uint64_t expected, const char* name, int32_t status);
void CheckParameterEquals(int32_t value, int32_t expected, const char* name, int32_t status);

// "Bad <name> parameter: <data type name>" when the data type is the forbidden one.
void CheckParameterDiffers(vtl_dtype dtype, vtl_dtype forbidden, const char* name, int32_t status);

// The output layout of a two-operand operation: the operand's with more axes, the second's on a
// tie.
inline vtl_layout LayoutWithMoreAxes(vtl_layout first, vtl_layout second) {
  return GetLayoutNumDims(first) > GetLayoutNumDims(second) ? first : second;
}

// Refuses a count above the fixed arrays of a description.
void CheckAxisCount(uint64_t count, uint64_t capacity, const char* name);

// The node of an input handle (GetNode), and its tensor at port 0.
inline GraphNode* ResolveInput(Graph& graph, vtl_op handle) {
  return graph.GetNode(FromHandle(handle));
}
inline const AbstractTensor* Port0(GraphNode* node) {
  return node->op->GetOutput(0);
}

// The record's name and its single output.
inline void SetOutput(BasicParams& params, const vtl_op_desc& desc, vtl_dtype dtype,
                      vtl_layout layout) {
  params.name = desc.op_name;
  params.output_dtypes.assign(1, dtype);
  params.output_layouts.assign(1, layout);
}

// Builds the operation from the record and adds it with its input nodes.
template <class P>
AbstractOp* AddToGraph(Graph& graph, NodeList&& inputs, P&& params) {
  return graph.AddRecord(std::move(inputs), std::move(params))->op.get();
}

// An input of the common converter body: its handle, the layouts it may have and the data types
// it may have; kLayoutUnchecked and kSameDataType (the first input's) in their place.
struct CheckedInput {
  vtl_op handle;
  const std::vector<vtl_layout>* layouts;
  const std::vector<vtl_dtype>* dtypes;
};
inline constexpr const std::vector<vtl_layout>* kLayoutUnchecked = nullptr;
inline constexpr const std::vector<vtl_dtype>* kSameDataType = nullptr;

// The common converter body: resolves every input, checks their layouts, then their data types,
// and gives the record the first input's data type and layout as its single output and the
// inputs' port-0 tensors as its input references, one input for each. `fill` then completes the
// record (it may refuse), and the operation is added.
template <class P, size_t N, class Fill>
AbstractOp* ConvertChecked(Graph& graph, const vtl_op_desc& desc, const CheckedInput (&inputs)[N],
                           P&& params, Fill&& fill) {
  static_assert(std::tuple_size_v<decltype(P::kInputs)> == N, "one input per input reference");
  NodeList nodes;
  nodes.reserve(N);
  for (const CheckedInput& input : inputs) nodes.push_back(ResolveInput(graph, input.handle));
  for (size_t i = 0; i < N; ++i)
    if (inputs[i].layouts) nodes[i]->CheckLayout(*inputs[i].layouts);
  for (size_t i = 0; i < N; ++i) {
    if (inputs[i].dtypes)
      nodes[i]->CheckDataType(*inputs[i].dtypes);
    else
      nodes[0]->CheckSameDataType(*nodes[i]);
  }
  const AbstractOp& first = *nodes[0]->op;
  SetOutput(params, desc, first.GetOutputDataType(0), first.GetOutputLayout(0));
  size_t next = 0;
  ForEachInputRef(params, [&](Ref& ref) { ref = Port0(nodes[next++]); });
  fill(params);
  return AddToGraph(graph, std::move(nodes), std::move(params));
}
template <class P, size_t N>
AbstractOp* ConvertChecked(Graph& graph, const vtl_op_desc& desc, const CheckedInput (&inputs)[N],
                           P params = {}) {
  return ConvertChecked(graph, desc, inputs, std::move(params), [](P&) {});
}

}  // namespace VTL
