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
  const vtl_dtype dtype = first->CheckDataType(DefaultDataTypes);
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
AbstractOp* CreateUnary(Graph& graph, const vtl_op_desc& desc, P params = {},
                        vtl_layout fixed_layout = VTL_LAYOUT_UNDEFINED) {
  params.name = desc.op_name;
  // Every one-input variant starts with its input handle.
  GraphNode* input = ResolveInput(graph, desc.unary.input);
  const vtl_layout layout = input->op->GetOutputLayout(0);
  params.output_layouts.assign(1, fixed_layout != VTL_LAYOUT_UNDEFINED ? fixed_layout : layout);
  params.output_dtypes.assign(1, input->op->GetOutputDataType(0));
  input->CheckLayout(AllLayouts);
  input->CheckDataType(DefaultDataTypes);
  params.input = Port0(input);
  return AddToGraph(graph, {input}, std::move(params));
}

template <class P>
AbstractOp* CreatePlainUnary(Graph& graph, const vtl_op_desc& desc) {
  return CreateUnary<P>(graph, desc);
}

template <class P>
AbstractOp* CreateFlattened(Graph& graph, const vtl_op_desc& desc) {
  return CreateUnary<P>(graph, desc, {}, VTL_LAYOUT_NC);
}

// Celu, Elu, LeakyRelu and ThresholdedRelu share a variant layout: input, then alpha.
template <class P>
AbstractOp* CreateWithAlpha(Graph& graph, const vtl_op_desc& desc) {
  P params;
  params.alpha = desc.celu.alpha;
  return CreateUnary(graph, desc, std::move(params));
}

}  // namespace

VTL_FAMILY_MEMBER(CreateBinary, Add)
VTL_FAMILY_MEMBER(CreateBinary, And)
VTL_FAMILY_MEMBER(CreateBinary, Avg)
VTL_FAMILY_MEMBER(CreateBinary, Div)
VTL_FAMILY_MEMBER(CreateBinary, Equals)
VTL_FAMILY_MEMBER(CreateBinary, Greater)
VTL_FAMILY_MEMBER(CreateBinary, Less)
VTL_FAMILY_MEMBER(CreateBinary, Max)
VTL_FAMILY_MEMBER(CreateBinary, Min)
VTL_FAMILY_MEMBER(CreateBinary, Mul)
VTL_FAMILY_MEMBER(CreateBinary, Or)
VTL_FAMILY_MEMBER(CreateBinary, PRelu)
VTL_FAMILY_MEMBER(CreateBinary, Pow)
VTL_FAMILY_MEMBER(CreateBinary, Sub)
VTL_FAMILY_MEMBER(CreateBinary, Xor)

VTL_FAMILY_MEMBER(CreatePlainUnary, Abs)
VTL_FAMILY_MEMBER(CreatePlainUnary, Acos)
VTL_FAMILY_MEMBER(CreatePlainUnary, Asin)
VTL_FAMILY_MEMBER(CreatePlainUnary, Atan)
VTL_FAMILY_MEMBER(CreatePlainUnary, Ceil)
VTL_FAMILY_MEMBER(CreatePlainUnary, Cos)
VTL_FAMILY_MEMBER(CreatePlainUnary, Exp)
VTL_FAMILY_MEMBER(CreatePlainUnary, Floor)
VTL_FAMILY_MEMBER(CreatePlainUnary, Identity)
VTL_FAMILY_MEMBER(CreatePlainUnary, LogSoftmax)
VTL_FAMILY_MEMBER(CreatePlainUnary, Log)
VTL_FAMILY_MEMBER(CreatePlainUnary, Neg)
VTL_FAMILY_MEMBER(CreatePlainUnary, Not)
VTL_FAMILY_MEMBER(CreatePlainUnary, Recip)
VTL_FAMILY_MEMBER(CreatePlainUnary, Relu)
VTL_FAMILY_MEMBER(CreatePlainUnary, Relu6)
VTL_FAMILY_MEMBER(CreatePlainUnary, Rsqrt)
VTL_FAMILY_MEMBER(CreatePlainUnary, Sigmoid)
VTL_FAMILY_MEMBER(CreatePlainUnary, Sin)
VTL_FAMILY_MEMBER(CreatePlainUnary, Softmax)
VTL_FAMILY_MEMBER(CreatePlainUnary, Softplus)
VTL_FAMILY_MEMBER(CreatePlainUnary, Softsign)
VTL_FAMILY_MEMBER(CreatePlainUnary, Sqrt)
VTL_FAMILY_MEMBER(CreatePlainUnary, Tan)
VTL_FAMILY_MEMBER(CreatePlainUnary, Tanh)

VTL_FAMILY_MEMBER(CreateFlattened, Flatten)

VTL_FAMILY_MEMBER(CreateWithAlpha, Celu)
VTL_FAMILY_MEMBER(CreateWithAlpha, Elu)
VTL_FAMILY_MEMBER(CreateWithAlpha, LeakyRelu)
VTL_FAMILY_MEMBER(CreateWithAlpha, ThresholdedRelu)

AbstractOp* CreateSeluFromDesc(Graph& graph, const vtl_op_desc& desc) {
  SeluParams params;
  params.alpha = desc.selu.alpha;
  params.gamma = desc.selu.gamma;
  return CreateUnary(graph, desc, std::move(params));
}

// Block size and mode are stored as given; nothing reads them here.
AbstractOp* CreateDepthToSpaceFromDesc(Graph& graph, const vtl_op_desc& desc) {
  DepthToSpaceParams params;
  params.block_size = desc.depth_to_space.block_size;
  params.mode = desc.depth_to_space.mode;
  return CreateUnary(graph, desc, std::move(params));
}

AbstractOp* CreateSpaceToDepthFromDesc(Graph& graph, const vtl_op_desc& desc) {
  SpaceToDepthParams params;
  params.block_size = desc.space_to_depth.block_size;
  return CreateUnary(graph, desc, std::move(params));
}

AbstractOp* CreateLRNFromDesc(Graph& graph, const vtl_op_desc& desc) {
  const auto& d = desc.lrn;
  LRNParams params;
  params.size = d.size;
  params.alpha = d.alpha;
  params.beta = d.beta;
  params.bias = d.bias;
  params.flag = d.flag != 0;
  return CreateUnary(graph, desc, std::move(params));
}

}  // namespace VTL
