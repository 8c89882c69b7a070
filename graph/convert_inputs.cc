// Converters of the operations that start a graph or pass values on: Const, Placeholder, Port,
// Assign and Variable.
#include <limits>

#include "base/data_types.h"
#include "graph/converters.h"
#include "ops/layout.h"

namespace VTL {
namespace {

// A size of 0 from GetElementSize marks a data type without a known size. Throwing here keeps
// CreateConstFromDesc from working out a byte count with it.
uint64_t ElementSize(vtl_dtype dtype) {
  const uint64_t size = GetElementSize(dtype);
  if (size == 0) throw Exception(VTL_ERROR_INTERNAL) << "Unsupported tensor data type: " << dtype;
  return size;
}

// The dimensions that the layout uses: GetLayoutNumDims gives 5 for an unknown code.
uint64_t UsedDims(const vtl_tensor_info& info) {
  // The cap holds callers to the first five entries of info.shape, whatever count the layout
  // reports.
  const uint64_t used = GetLayoutNumDims(info.layout);
  return used < 5 ? used : 5;
}

}  // namespace

AbstractOp* CreateConstFromDesc(Graph& graph, const vtl_op_desc& desc) {
  const vtl_tensor_info& info = desc.constant.info;
  ConstParams params;
  SetOutput(params, desc, info.dtype, info.layout);
  // Starting at 1 makes a layout without axes count as one element. A shape of 2, 3, 4 gives 24
  // elements, or 96 bytes with 4-byte elements.
  uint64_t elements = 1;
  bool too_large = false;
  for (uint64_t i = 0; i < UsedDims(info); ++i) {
    // A constant needs every used dimension, even when it brings no data.
    if (info.shape[i] == 0)
      throw Exception(VTL_ERROR_BAD_PARAMETER) << "Shape has unspecified dimensions: " << info;
    params.shape.push_back(info.shape[i]);
    // Once a product overflows the flag stays set, and the short-circuit skips the remaining
    // products. The error waits for the data branch below, because a constant without data needs
    // no byte count.
    too_large = too_large || __builtin_mul_overflow(elements, info.shape[i], &elements);
  }
  if (desc.constant.data) {
    uint64_t bytes = 0;
    const uint64_t element_size = ElementSize(info.dtype);
    if (too_large || __builtin_mul_overflow(elements, element_size, &bytes))
      throw Exception(VTL_ERROR_BAD_PARAMETER) << "Bad shape parameter: " << info;
    // The bytes are copied into the record, so the caller's buffer must hold at least `bytes`
    // bytes during this call only.
    const auto* data = static_cast<const uint8_t*>(desc.constant.data);
    params.data.assign(data, data + bytes);
  }
  GraphNode* node = graph.AddRecord({}, std::move(params));
  // Checked on the node in the graph: a refused constant stays in it.
  node->CheckLayout(AllLayouts);
  node->CheckDataType(AllDataTypes);
  return node->op.get();
}

AbstractOp* CreatePlaceholderFromDesc(Graph& graph, const vtl_op_desc& desc) {
  const vtl_tensor_info& info = desc.placeholder.info;
  PlaceholderParams params;
  SetOutput(params, desc, info.dtype, info.layout);
  // Unlike in CreateConstFromDesc, a dimension of 0 is accepted and stored as it is.
  params.shape.assign(info.shape, info.shape + UsedDims(info));
  GraphNode* node = graph.AddRecord({}, std::move(params));
  // Checked on the node in the graph: a refused placeholder stays in it.
  node->CheckLayout(AllLayouts);
  node->CheckDataType(FloatOrInt32DataTypes);
  return node->op.get();
}

AbstractOp* CreatePortFromDesc(Graph& graph, const vtl_op_desc& desc) {
  GraphNode* input = ResolveInput(graph, desc.port.input);
  input->CheckLayout(AllLayouts);
  input->CheckDataType(FloatOrInt32DataTypes);
  const uint32_t port = desc.port.port;
  PortParams params;
  params.name = desc.op_name;
  // Type and layout come from the chosen port, not from port 0: port 1 of a TopK, for instance, is
  // its int32 index output.
  params.output_dtypes.assign(1, input->op->GetOutputDataType(port));
  params.output_layouts.assign(1, input->op->GetOutputLayout(port));
  params.input = input->op->GetOutput(port);
  params.port = port;
  return AddToGraph(graph, {input}, std::move(params));
}

// The value must share the variable's data type, while its layout is left unchecked.
AbstractOp* CreateAssignFromDesc(Graph& graph, const vtl_op_desc& desc) {
  return ConvertChecked<AssignParams>(graph, desc,
                                      {{desc.assign.variable, &AllLayouts, &FloatOrInt32DataTypes},
                                       {desc.assign.value, kLayoutUnchecked, kSameDataType}});
}

AbstractOp* CreateVariableFromDesc(Graph& graph, const vtl_op_desc& desc) {
  return ConvertChecked<VariableParams>(graph, desc,
                                        {{desc.unary.input, &AllLayouts, &FloatOrInt32DataTypes}});
}

}  // namespace VTL
