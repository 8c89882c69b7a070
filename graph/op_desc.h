// Creating operations from public descriptions, and the functions the converters share.
#pragma once

#include <cstdint>
#include <vector>

#include "base/exception.h"
#include "base/handles.h"
#include "graph/graph.h"
#include "ops/builders.h"
#include "ops/layout.h"
#include "vtl/vtl.h"

namespace VTL {

// Small allowed sets that several converters check against, in their message order.
extern const std::vector<vtl_dtype> FloatDataTypes;           // float32, float16
extern const std::vector<vtl_layout> ChannelLayouts;          // C
extern const std::vector<vtl_layout> ScalarOrChannelLayouts;  // Scalar, C

// A converter checks a description, builds its operation and adds it to the graph.
using OpConverter = AbstractOp* (*)(Graph& graph, const vtl_op_desc& desc);

// Dispatches by type code to the built-in converter or to a caller-defined type.
AbstractOp* CreateOperationFromDesc(Graph& graph, const vtl_op_desc& desc);

// Resolves the handles in order; the record's output lists end up holding the last input's
// port-0 data type and layout, and its inputs the port-0 tensors.
// A null array with a non-zero count is refused with -110 "Bad inputs parameter: <pointer>".
std::vector<GraphNode*> ResolveInputs(Graph& graph, BasicParams& params,
                                      std::vector<const AbstractTensor*>& inputs,
                                      const vtl_op* handles, uint64_t count);
template <class P>
std::vector<GraphNode*> ResolveInputs(Graph& graph, P& params, const vtl_op* handles,
                                      uint64_t count) {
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

// The output layout of a two-operand operation: the operand's with more axes, the second's on a tie.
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
AbstractOp* AddToGraph(Graph& graph, std::vector<GraphNode*> inputs, P&& params) {
  return graph.AddOperation(std::move(inputs), MakeOperation(std::move(params)))->op.get();
}

}  // namespace VTL
