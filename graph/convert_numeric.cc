// Converters of the numeric operations outside the element-wise families: BatchNorm, BiasAdd,
// Cast, Clip, Gemm and QuantizeLinear.
#include "graph/converters.h"
#include "ops/layout.h"

namespace VTL {

// The input leads the table because the four statistics are held to its data type. They must also
// have a channel layout, whatever the layout of the input.
AbstractOp* CreateBatchNormFromDesc(Graph& graph, const vtl_op_desc& desc) {
  const auto& d = desc.batch_norm;
  BatchNormParams params;
  params.epsilon = d.epsilon;
  return ConvertChecked(graph, desc,
                        {{d.input, &AllLayouts, &FloatDataTypes},
                         {d.mean, &ChannelLayouts, kSameDataType},
                         {d.variance, &ChannelLayouts, kSameDataType},
                         {d.scale, &ChannelLayouts, kSameDataType},
                         {d.bias, &ChannelLayouts, kSameDataType}},
                        std::move(params));
}

AbstractOp* CreateBiasAddFromDesc(Graph& graph, const vtl_op_desc& desc) {
  return ConvertChecked<BiasAddParams>(graph, desc,
                                       {{desc.bias_add.input, &DataLayouts, &FloatDataTypes},
                                        {desc.bias_add.bias, &ChannelLayouts, kSameDataType}});
}

// The callback replaces the output data type that was taken over from the input, so it has to run
// after the input has been processed. The layout stays that of the input.
AbstractOp* CreateCastFromDesc(Graph& graph, const vtl_op_desc& desc) {
  return ConvertChecked<CastParams>(
      graph, desc, {{desc.cast.input, &AllLayouts, &FloatOrInt32DataTypes}}, {},
      // Any target code is taken as given; 0 is refused when the operation is added.
      [&](CastParams& params) { params.output_dtypes.assign(1, desc.cast.dtype); });
}

// The bounds are stored as given and are not compared with each other here.
AbstractOp* CreateClipFromDesc(Graph& graph, const vtl_op_desc& desc) {
  ClipParams params;
  params.min = desc.clip.min;
  params.max = desc.clip.max;
  return ConvertChecked(graph, desc, {{desc.clip.input, &AllLayouts, &FloatDataTypes}},
                        std::move(params));
}

AbstractOp* CreateGemmFromDesc(Graph& graph, const vtl_op_desc& desc) {
  const auto& d = desc.gemm;
  GraphNode* a = ResolveInput(graph, d.a);
  GraphNode* b = ResolveInput(graph, d.b);
  const vtl_layout a_layout = a->CheckLayout(AllLayouts);
  const vtl_layout b_layout = b->CheckLayout(AllLayouts);
  const vtl_dtype dtype = a->CheckDataType(FloatDataTypes);
  a->CheckSameDataType(*b);
  // The output takes the layout of the operand with more axes, so a two-axis operand beside a
  // one-axis one decides it. The optional third input has no part in this choice.
  const vtl_layout layout = LayoutWithMoreAxes(a_layout, b_layout);
  GemmParams params;
  SetOutput(params, desc, dtype, layout);
  NodeList inputs = {a, b};
  params.a = Port0(a);
  params.b = Port0(b);
  // A null handle means that there is no third input: params.c is then left untouched and the node
  // list keeps two entries instead of three.
  if (d.c) {
    GraphNode* c = ResolveInput(graph, d.c);
    c->CheckLayout(AllLayouts);
    // Comparing with the first operand is enough, since the second was already matched against it.
    a->CheckSameDataType(*c);
    inputs.push_back(c);
    params.c = Port0(c);
  }
  params.alpha = d.alpha;
  params.beta = d.beta;
  // The flags arrive as numbers, and any non-zero value counts as true.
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
  // The returned type is not needed, because the output is uint8 whatever float type the input
  // has. The scale follows the input's type and the zero point the output's.
  input->CheckDataType(FloatDataTypes);
  zero_point->CheckDataType(UInt8DataTypes);
  input->CheckSameDataType(*scale);
  QuantizeLinearParams params;
  SetOutput(params, desc, VTL_DTYPE_UINT8, layout);
  params.input = Port0(input);
  params.scale = Port0(scale);
  params.zero_point = Port0(zero_point);
  return AddToGraph(graph, {input, scale, zero_point}, std::move(params));
}

}  // namespace VTL
