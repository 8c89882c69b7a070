// Converters of the element-wise, activation and normalisation operations.
#include "graph/converter_family.h"
#include "ops/layout.h"

namespace VTL {
namespace {

// The two-input types: the inputs' layouts may differ, their data types may not.
template <class P>
AbstractOp* CreateBinary(Graph& graph, const vtl_op_desc& desc) {
  GraphNode* first = ResolveInput(graph, desc.binary.input1);
  GraphNode* second = ResolveInput(graph, desc.binary.input2);
  const vtl_layout first_layout = first->op->GetOutputLayout(0);
  const vtl_layout second_layout = second->op->GetOutputLayout(0);
  first->CheckLayout(AllLayouts);
  second->CheckLayout(AllLayouts);
  const vtl_dtype dtype = first->CheckDataType(FloatOrInt32DataTypes);
  first->CheckSameDataType(*second);
  const vtl_layout layout = LayoutWithMoreAxes(first_layout, second_layout);
  P params;
  SetOutput(params, desc, dtype, layout);
  params.input1 = Port0(first);
  params.input2 = Port0(second);
  return AddToGraph(graph, {first, second}, std::move(params));
}

// The one-input types: the output keeps the input's data type and, unless the type fixes one,
// its layout. `params` arrives with the type's own fields filled.
template <class P>
AbstractOp* ConvertUnary(Graph& graph, const vtl_op_desc& desc, P params = {},
                         vtl_layout fixed_layout = VTL_LAYOUT_UNDEFINED) {
  params.name = desc.op_name;
  // Every one-input variant starts with its input handle.
  GraphNode* input = ResolveInput(graph, desc.unary.input);
  const vtl_layout layout = input->op->GetOutputLayout(0);
  params.output_layouts.assign(1, fixed_layout != VTL_LAYOUT_UNDEFINED ? fixed_layout : layout);
  params.output_dtypes.assign(1, input->op->GetOutputDataType(0));
  input->CheckLayout(AllLayouts);
  input->CheckDataType(FloatOrInt32DataTypes);
  params.input = Port0(input);
  return AddToGraph(graph, {input}, std::move(params));
}

template <class P>
AbstractOp* CreateUnary(Graph& graph, const vtl_op_desc& desc) {
  return ConvertUnary<P>(graph, desc);
}

template <class P>
AbstractOp* CreateFlattened(Graph& graph, const vtl_op_desc& desc) {
  return ConvertUnary<P>(graph, desc, {}, VTL_LAYOUT_NC);
}

// Celu, Elu, LeakyRelu and ThresholdedRelu share a variant layout: input, then alpha.
template <class P>
AbstractOp* CreateAlpha(Graph& graph, const vtl_op_desc& desc) {
  P params;
  params.alpha = desc.celu.alpha;
  return ConvertUnary(graph, desc, std::move(params));
}

}  // namespace

#define VTL_HOSTS_Binary VTL_YES
#define VTL_HOSTS_Unary VTL_YES
#define VTL_HOSTS_Flattened VTL_YES
#define VTL_HOSTS_Alpha VTL_YES
#define VTL_OP VTL_HOSTED_FAMILY_MEMBER
#include "ops/op_catalogue.def"

AbstractOp* CreateSeluFromDesc(Graph& graph, const vtl_op_desc& desc) {
  SeluParams params;
  params.alpha = desc.selu.alpha;
  params.gamma = desc.selu.gamma;
  return ConvertUnary(graph, desc, std::move(params));
}

// Block size and mode are stored as given; nothing reads them here.
AbstractOp* CreateDepthToSpaceFromDesc(Graph& graph, const vtl_op_desc& desc) {
  DepthToSpaceParams params;
  params.block_size = desc.depth_to_space.block_size;
  params.mode = desc.depth_to_space.mode;
  return ConvertUnary(graph, desc, std::move(params));
}

AbstractOp* CreateSpaceToDepthFromDesc(Graph& graph, const vtl_op_desc& desc) {
  SpaceToDepthParams params;
  params.block_size = desc.space_to_depth.block_size;
  return ConvertUnary(graph, desc, std::move(params));
}

AbstractOp* CreateLRNFromDesc(Graph& graph, const vtl_op_desc& desc) {
  const auto& d = desc.lrn;
  LRNParams params;
  params.size = d.size;
  params.alpha = d.alpha;
  params.beta = d.beta;
  params.bias = d.bias;
  params.flag = d.flag != 0;
  return ConvertUnary(graph, desc, std::move(params));
}

}  // namespace VTL
