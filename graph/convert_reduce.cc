// Converters of the reductions and of TopK.
#include <iterator>

#include "graph/converter_family.h"
#include "ops/layout.h"

namespace VTL {
namespace {

// `max_axes` limits how many axes a member reduces at once (0: no limit).
template <class P>
void FillReduction(P& params, const vtl_op_desc& desc, uint64_t max_axes) {
  const auto& d = desc.reduce;
  const vtl_layout layout = static_cast<vtl_layout>(params.output_layouts.at(0));
  params.keep_dims = d.keep_dims != 0;
  params.layout = layout;
  CheckAxisCount(d.num_axes, std::size(d.axes), "num_axes");
  if (max_axes != 0 && d.num_axes > max_axes)
    throw Exception(VTL_ERROR_UNSUPPORTED_DATA) << "Unsupported multiple axes";
  if (d.num_axes == 0) {
    params.axes = GetLayoutDimOrder(layout);
  } else {
    const uint64_t rank = GetLayoutNumDims(layout);
    for (uint64_t i = 0; i < d.num_axes; ++i) params.axes.push_back(NormalizeAxis(d.axes[i], rank));
  }
  params.output_layouts.assign(1,
                               params.keep_dims ? layout : RemoveLayoutAxes(layout, params.axes));
}

// The record arrives at FillReduction with the input's layout as its output's.
template <class P>
AbstractOp* CreateReduction(Graph& graph, const vtl_op_desc& desc, uint64_t max_axes) {
  return ConvertChecked<P>(graph, desc, {{desc.reduce.input, &DataLayouts, &FloatDataTypes}}, {},
                           [&](P& params) { FillReduction(params, desc, max_axes); });
}

template <class P>
AbstractOp* CreateReduce(Graph& graph, const vtl_op_desc& desc) {
  return CreateReduction<P>(graph, desc, 0);
}

// Argmax and Argmin find one index along a single axis.
template <class P>
AbstractOp* CreateArgReduce(Graph& graph, const vtl_op_desc& desc) {
  return CreateReduction<P>(graph, desc, 1);
}

}  // namespace

#define VTL_HOSTS_Reduce VTL_YES
#define VTL_HOSTS_ArgReduce VTL_YES
#define VTL_OP VTL_HOSTED_FAMILY_MEMBER
#include "ops/op_catalogue.def"

// Two outputs: the values as the input, the indices as int32 in the input's layout.
AbstractOp* CreateTopKFromDesc(Graph& graph, const vtl_op_desc& desc) {
  const auto& d = desc.top_k;
  TopKParams params;
  params.name = desc.op_name;
  GraphNode* input = ResolveInput(graph, d.input);
  params.output_dtypes.push_back(input->op->GetOutputDataType(0));
  params.output_dtypes.push_back(VTL_DTYPE_INT32);
  params.k = d.k;
  const vtl_layout layout = input->op->GetOutputLayout(0);
  params.layout = layout;
  params.axis = NormalizeAxis(d.axis, GetLayoutNumDims(layout));
  params.output_layouts.assign(2, layout);
  input->CheckLayout(AllLayouts);
  input->CheckDataType(FloatOrInt32DataTypes);
  params.input = Port0(input);
  return AddToGraph(graph, {input}, std::move(params));
}

}  // namespace VTL
