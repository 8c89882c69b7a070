// Converters of BatchNorm, BiasAdd, Cast, Clip, Gemm and QuantizeLinear.
#include "graph/converters.h"
#include "ops/layout.h"

namespace VTL {
namespace {

// The only type accepted for a zero point, equal to the output type that
// CreateQuantizeLinearFromDesc sets.
const std::vector<vtl_dtype> QuantizedDataTypes = {VTL_DTYPE_UINT8};

}  // namespace

// All five handles are resolved before any check, so a handle that cannot be resolved is reported
// ahead of a wrong layout or data type.
AbstractOp* CreateBatchNormFromDesc(Graph& graph, const vtl_op_desc& desc) {
  const auto& d = desc.batch_norm;
  GraphNode* input = ResolveInput(graph, d.input);
  GraphNode* mean = ResolveInput(graph, d.mean);
  GraphNode* variance = ResolveInput(graph, d.variance);
  GraphNode* scale = ResolveInput(graph, d.scale);
  GraphNode* bias = ResolveInput(graph, d.bias);
  const vtl_layout layout = input->CheckLayout(AllLayouts);
  // Layouts of all the statistics are checked before any data type, and within each loop the order
  // is mean, variance, scale, bias. This order decides which error a description with several
  // mistakes produces.
  for (GraphNode* statistic : {mean, variance, scale, bias}) statistic->CheckLayout(ChannelLayouts);
  const vtl_dtype dtype = input->CheckDataType(FloatDataTypes);
  // Only the input is tested against the float set; equality with it carries that limit over to
  // the statistics.
  for (GraphNode* statistic : {mean, variance, scale, bias}) input->CheckSameDataType(*statistic);
  BatchNormParams params;
  SetOutput(params, desc, dtype, layout);
  params.input = Port0(input);
  params.mean = Port0(mean);
  params.variance = Port0(variance);
  params.scale = Port0(scale);
  params.bias = Port0(bias);
  params.epsilon = d.epsilon;
  // The node list and the record's fields describe the same five operands, so an operand added to
  // one has to be added to the other.
  return AddToGraph(graph, {input, mean, variance, scale, bias}, std::move(params));
}

// The output takes layout and data type from the input; the bias only has to fit, with a channel
// layout and the same type.
AbstractOp* CreateBiasAddFromDesc(Graph& graph, const vtl_op_desc& desc) {
  GraphNode* input = ResolveInput(graph, desc.bias_add.input);
  GraphNode* bias = ResolveInput(graph, desc.bias_add.bias);
  const vtl_layout layout = input->CheckLayout(DataLayouts);
  bias->CheckLayout(ChannelLayouts);
  const vtl_dtype dtype = input->CheckDataType(FloatDataTypes);
  input->CheckSameDataType(*bias);
  BiasAddParams params;
  SetOutput(params, desc, dtype, layout);
  params.input = Port0(input);
  params.bias = Port0(bias);
  return AddToGraph(graph, {input, bias}, std::move(params));
}

AbstractOp* CreateCastFromDesc(Graph& graph, const vtl_op_desc& desc) {
  GraphNode* input = ResolveInput(graph, desc.cast.input);
  const vtl_layout layout = input->CheckLayout(AllLayouts);
  // The checked type is dropped, as the output type comes from the description.
  input->CheckDataType(DefaultDataTypes);
  CastParams params;
  // Any target code is taken as given; 0 is refused when the operation is added.
  SetOutput(params, desc, desc.cast.dtype, layout);
  params.input = Port0(input);
  return AddToGraph(graph, {input}, std::move(params));
}

// Input and output share layout and data type, and the two bounds go into the record without a
// comparison between them.
AbstractOp* CreateClipFromDesc(Graph& graph, const vtl_op_desc& desc) {
  GraphNode* input = ResolveInput(graph, desc.clip.input);
  const vtl_layout layout = input->CheckLayout(AllLayouts);
  const vtl_dtype dtype = input->CheckDataType(FloatDataTypes);
  ClipParams params;
  SetOutput(params, desc, dtype, layout);
  params.input = Port0(input);
  params.min = desc.clip.min;
  params.max = desc.clip.max;
  return AddToGraph(graph, {input}, std::move(params));
}

AbstractOp* CreateGemmFromDesc(Graph& graph, const vtl_op_desc& desc) {
  const auto& d = desc.gemm;
  GraphNode* a = ResolveInput(graph, d.a);
  GraphNode* b = ResolveInput(graph, d.b);
  const vtl_layout a_layout = a->CheckLayout(AllLayouts);
  const vtl_layout b_layout = b->CheckLayout(AllLayouts);
  const vtl_dtype dtype = a->CheckDataType(FloatDataTypes);
  a->CheckSameDataType(*b);
  // Both layouts have passed their checks by now, and the one with more axes becomes the output's.
  const vtl_layout layout = LayoutWithMoreAxes(a_layout, b_layout);
  GemmParams params;
  SetOutput(params, desc, dtype, layout);
  // Kept as a variable rather than written into the final call because the optional operand may
  // still be appended: two entries without it, three with it.
  std::vector<GraphNode*> inputs = {a, b};
  params.a = Port0(a);
  params.b = Port0(b);
  if (d.c) {
    GraphNode* c = ResolveInput(graph, d.c);
    c->CheckLayout(AllLayouts);
    // Only the type has to agree with the first operand; the layout of this operand may differ and
    // does not affect the output.
    a->CheckSameDataType(*c);
    inputs.push_back(c);
    params.c = Port0(c);
  }
  params.alpha = d.alpha;
  params.beta = d.beta;
  // Any non-zero flag is stored as true.
  params.trans_a = d.trans_a != 0;
  params.trans_b = d.trans_b != 0;
  return AddToGraph(graph, std::move(inputs), std::move(params));
}

AbstractOp* CreateQuantizeLinearFromDesc(Graph& graph, const vtl_op_desc& desc) {
  const auto& d = desc.quantize_linear;
  GraphNode* input = ResolveInput(graph, d.input);
  GraphNode* scale = ResolveInput(graph, d.scale);
  GraphNode* zero_point = ResolveInput(graph, d.zero_point);
  const vtl_layout layout = input->CheckLayout(AllLayouts);
  scale->CheckLayout(ScalarOrChannelLayouts);
  zero_point->CheckLayout(ScalarOrChannelLayouts);
  // Restricts the input to float types, which the scale then has to match. The result is not kept,
  // since the output is fixed to uint8 below.
  input->CheckDataType(FloatDataTypes);
  zero_point->CheckDataType(QuantizedDataTypes);
  input->CheckSameDataType(*scale);
  QuantizeLinearParams params;
  // Only the layout is inherited from the input.
  SetOutput(params, desc, VTL_DTYPE_UINT8, layout);
  params.input = Port0(input);
  params.scale = Port0(scale);
  params.zero_point = Port0(zero_point);
  return AddToGraph(graph, {input, scale, zero_point}, std::move(params));
}

}  // namespace VTL
