// Converters of the convolutions, poolings and resizes: the geometry is stored, never evaluated.
#include <type_traits>

#include "graph/converter_family.h"

namespace VTL {
namespace {

// Turns the fixed two-entry array of a description into the vector that the records hold.
std::vector<int32_t> Pair(const int32_t (&values)[2]) {
  return {values[0], values[1]};
}

// An unset (0) entry counts as 1.
std::vector<int32_t> PairOrOnes(const int32_t (&values)[2]) {
  // Each entry is replaced on its own, so 0, 2 becomes 1, 2.
  return {values[0] ? values[0] : 1, values[1] ? values[1] : 1};
}

// Both entries 0 means "not given".
std::vector<int32_t> PairOrEmpty(const int32_t (&values)[2]) {
  // A single 0 is kept as a value: 0, 3 stays 0, 3, and only 0, 0 gives an empty vector.
  if (values[0] == 0 && values[1] == 0) return {};
  return Pair(values);
}

// Explicit pads are kept only with the explicit padding code.
template <class P, class Variant>
void SetPadding(P& params, const Variant& d) {
  // The padding code is stored in every case. With any code but the explicit one, pads in the
  // description are ignored and the record's pad fields are not touched.
  params.padding = d.padding;
  if (d.padding != VTL_PADDING_EXPLICIT) return;
  params.pads_begin = Pair(d.pads_begin);
  params.pads_end = Pair(d.pads_end);
}

// The three convolutions share the conv fields; conv_transpose starts with the same ones.
template <class P, class Variant>
void FillConvolution(P& params, const Variant& d) {
  // The fields are read through `d`, whose type differs between the conv and conv_transpose
  // variants.
  SetPadding(params, d);
  params.strides = Pair(d.strides);
  // Decided at compile time, so the other convolutions' types need not have these two fields at
  // all.
  if constexpr (std::is_same_v<P, Conv2DTransposeParams>) {
    params.output_shape = PairOrEmpty(d.output_shape);
    params.output_padding = PairOrEmpty(d.output_padding);
  }
  // Refused before the default below is applied, so a depthwise record ends up with 1 whether the
  // description said 0 or 1.
  if constexpr (std::is_same_v<P, Conv2DDepthwiseParams>) {
    if (d.groups > 1)
      throw Exception(VTL_ERROR_BAD_PARAMETER) << "Number of groups must be left 0 or set to 1.";
  }
  // For the other convolutions 0 becomes 1 and any other count is kept.
  params.groups = d.groups ? d.groups : 1;
  params.dilations = PairOrOnes(d.dilations);
}

template <class P, class Variant>
AbstractOp* CreateConvolution(Graph& graph, const vtl_op_desc& desc, const Variant& d) {
  // The weights need a filter layout and the data type of the input, which comes first in the
  // table for that reason.
  return ConvertChecked<P>(
      graph, desc,
      {{d.input, &ImageLayouts, &FloatDataTypes}, {d.weights, &FilterLayouts, kSameDataType}}, {},
      [&](P& params) { FillConvolution(params, d); });
}

template <class P>
void FillPool(P& params, const vtl_op_desc& desc) {
  const auto& d = desc.pool;
  params.ceil_mode = d.ceil_mode;
  SetPadding(params, d);
  // Kernel size and strides have no default, in contrast to the dilations, where an unset entry
  // becomes 1.
  if (d.kernel_size[0] == 0 && d.kernel_size[1] == 0)
    throw Exception(VTL_ERROR_BAD_PARAMETER) << "Kernel size must be specified.";
  params.kernel_size = Pair(d.kernel_size);
  if (d.strides[0] == 0 && d.strides[1] == 0)
    throw Exception(VTL_ERROR_BAD_PARAMETER) << "Strides must be specified.";
  params.strides = Pair(d.strides);
  params.dilations = PairOrOnes(d.dilations);
}

template <class P>
AbstractOp* CreatePool(Graph& graph, const vtl_op_desc& desc) {
  return ConvertChecked<P>(graph, desc, {{desc.pool.input, &ImageLayouts, &FloatDataTypes}}, {},
                           [&](P& params) { FillPool(params, desc); });
}

// Exactly one of sizes and scales gives the target.
template <class P>
AbstractOp* CreateResize(Graph& graph, const vtl_op_desc& desc) {
  const auto& d = desc.resize;
  GraphNode* input = ResolveInput(graph, d.input);
  // A null handle means the input was not given and is kept as a null node, which the checks below
  // build on.
  GraphNode* sizes = d.sizes ? ResolveInput(graph, d.sizes) : nullptr;
  GraphNode* scales = d.scales ? ResolveInput(graph, d.scales) : nullptr;
  if (sizes && scales)
    throw Exception(VTL_ERROR_BAD_PARAMETER) << "Only size OR scales are supported";
  // After both checks exactly one of the two pointers is set. The else branch below can therefore
  // use `scales` without a test of its own.
  if (!sizes && !scales)
    throw Exception(VTL_ERROR_BAD_PARAMETER) << "Sizes or scales must be specified.";
  const vtl_layout layout = input->CheckLayout(ImageLayouts);
  const vtl_dtype dtype = input->CheckDataType(FloatDataTypes);
  if (sizes) {
    sizes->CheckLayout(ChannelLayouts);
    sizes->CheckDataType(Int32DataTypes);
  } else {
    scales->CheckLayout(ChannelLayouts);
    // Scales may be int32 or float32, whereas sizes have to be int32.
    scales->CheckDataType(Int32OrFloat32DataTypes);
  }
  P params;
  SetOutput(params, desc, dtype, layout);
  params.input = Port0(input);
  // The field of the input that was not given stays null, which tells the two ways of stating the
  // target apart.
  params.sizes = sizes ? Port0(sizes) : nullptr;
  params.scales = scales ? Port0(scales) : nullptr;
  // The second node is whichever of the two was given, so its position alone does not show whether
  // it holds sizes or scales.
  return AddToGraph(graph, {input, sizes ? sizes : scales}, std::move(params));
}

}  // namespace

AbstractOp* CreateConvFromDesc(Graph& g, const vtl_op_desc& d) {
  return CreateConvolution<ConvParams>(g, d, d.conv);
}
AbstractOp* CreateConv2DDepthwiseFromDesc(Graph& g, const vtl_op_desc& d) {
  return CreateConvolution<Conv2DDepthwiseParams>(g, d, d.conv);
}
// Reads conv_transpose instead of conv, since the output shape and output padding are found only
// there.
AbstractOp* CreateConv2DTransposeFromDesc(Graph& g, const vtl_op_desc& d) {
  return CreateConvolution<Conv2DTransposeParams>(g, d, d.conv_transpose);
}

// These names match the CreatePool and CreateResize templates above. The definitions must stand
// before the catalogue is included, because its entries are expanded through VTL_OP.
#define VTL_HOSTS_Pool VTL_YES
#define VTL_HOSTS_Resize VTL_YES
#define VTL_OP VTL_HOSTED_FAMILY_MEMBER
#include "ops/op_catalogue.def"

// The description supplies just an input handle, so padding and dilations are fixed here instead
// of going through FillPool, which would insist on a kernel size and strides.
AbstractOp* CreateGlobalAvgPoolFromDesc(Graph& graph, const vtl_op_desc& desc) {
  GlobalAvgPoolParams params;
  params.padding = VTL_PADDING_VALID;
  params.dilations = {1, 1};
  return ConvertChecked(graph, desc, {{desc.unary.input, &ImageLayouts, &FloatDataTypes}},
                        std::move(params));
}

}  // namespace VTL
