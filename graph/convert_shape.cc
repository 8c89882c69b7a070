// Converters of the operations that rearrange or describe tensors. Operations carry no shape, so
// the work here is deriving the output layout where the axes change.
#include <algorithm>
#include <stdexcept>
#include <string>

#include "graph/converters.h"
#include "ops/layout.h"

namespace VTL {
namespace {

// Resolves a list of inputs; the first must be in the allowed sets and every further one must
// have the first one's layout and data type, which become the output's.
template <class P>
NodeList ResolveListedInputs(Graph& graph, P& params, const vtl_op_desc& desc, const auto& d,
                             const std::vector<vtl_layout>& layouts,
                             const std::vector<vtl_dtype>& dtypes) {
  // The callers must check that num_inputs is not zero first, because nodes[0] is read below
  // without a look at the length.
  params.name = desc.op_name;
  NodeList nodes = ResolveInputs(graph, params, d.inputs, d.num_inputs);
  nodes[0]->CheckLayout(layouts);
  nodes[0]->CheckDataType(dtypes);
  // Each further input is compared with the first and not with its neighbour. The allowed sets
  // therefore need testing only once.
  for (size_t i = 1; i < nodes.size(); ++i) {
    nodes[0]->CheckSameLayout(*nodes[i]);
    nodes[0]->CheckSameDataType(*nodes[i]);
  }
  return nodes;
}

// Shared by the axis of Concat and the axes of Slice, which are tensors of the graph and not
// numbers in the description. Only their layout and type can be checked here, not their values.
void CheckIndexInput(const GraphNode& node) {
  node.CheckLayout(ScalarOrChannelLayouts);
  node.CheckDataType(Int32DataTypes);
}

// The single input of a type that takes every layout and the default data types.
struct DataInput {
  // Callers unpack this with structured bindings as input, layout, dtype, so the order of the
  // fields is part of the contract: swapping two of them would bind the names to the wrong values.
  GraphNode* node;
  vtl_layout layout;
  vtl_dtype dtype;
};

DataInput ResolveDataInput(Graph& graph, vtl_op handle) {
  GraphNode* node = ResolveInput(graph, handle);
  const vtl_layout layout = node->CheckLayout(AllLayouts);
  // Braced initialisers are evaluated from left to right, and the layout was checked one line
  // earlier, so a wrong layout is reported before a wrong data type.
  return {node, layout, node->CheckDataType(FloatOrInt32DataTypes)};
}

// The first `count` axes of a description, normalised against `rank` and sorted.
std::vector<int32_t> SortedAxes(const int32_t (&axes)[5], uint64_t count, uint64_t rank) {
  // `count` must not exceed 5, the length of the array, which both callers check beforehand. Axes
  // 3 and 1 with rank 4 come back as 1, 3. Duplicates are kept, and CreateUnsqueezeFromDesc looks
  // for them itself.
  std::vector<int32_t> sorted;
  for (uint64_t i = 0; i < count; ++i) sorted.push_back(NormalizeAxis(axes[i], rank));
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

}  // namespace

AbstractOp* CreateConcatFromDesc(Graph& graph, const vtl_op_desc& desc) {
  const auto& d = desc.concat;
  // Has to come before ResolveListedInputs, which relies on at least one input.
  CheckParameter(d.num_inputs, "num_inputs", VTL_ERROR_BAD_PARAMETER);
  ConcatParams params;
  NodeList nodes =
      ResolveListedInputs(graph, params, desc, d, ChannelOrImageLayouts, FloatOrInt32DataTypes);
  GraphNode* axis = ResolveInput(graph, d.axis);
  CheckIndexInput(*axis);
  // The axis goes behind the listed inputs, so with three of them it is the fourth node. It is
  // added only after the comparison of the list, as it has its own layout and type rules.
  nodes.push_back(axis);
  params.axis = Port0(axis);
  return AddToGraph(graph, std::move(nodes), std::move(params));
}

AbstractOp* CreateStackFromDesc(Graph& graph, const vtl_op_desc& desc) {
  const auto& d = desc.stack;
  CheckParameter(d.num_inputs, "num_inputs", VTL_ERROR_BAD_PARAMETER);
  // Only stacking along axis 0 is supported, which is why a constant can be stored in the record
  // below.
  CheckParameterEquals(d.stack_axis, 0, "stack_axis", VTL_ERROR_UNSUPPORTED_DATA);
  StackParams params;
  NodeList nodes = ResolveListedInputs(graph, params, desc, d, ChannelLayouts, Int32DataTypes);
  params.axis = 0;
  return AddToGraph(graph, std::move(nodes), std::move(params));
}

// The target shape is an int32 tensor and so has its own type set instead of having to match the
// float input.
AbstractOp* CreateReshapeFromDesc(Graph& graph, const vtl_op_desc& desc) {
  return ConvertChecked<ReshapeParams>(graph, desc,
                                       {{desc.reshape.input, &DataLayouts, &FloatDataTypes},
                                        {desc.reshape.shape, &ChannelLayouts, &Int32DataTypes}});
}

AbstractOp* CreateShapeFromDesc(Graph& graph, const vtl_op_desc& desc) {
  const auto [input, layout, dtype] = ResolveDataInput(graph, desc.unary.input);
  ShapeParams params;
  SetOutput(params, desc, VTL_DTYPE_INT32, VTL_LAYOUT_C);
  params.input = Port0(input);
  // The output is an int32 list in layout C and no longer shows how the input's axes are arranged,
  // so the input's layout is kept separately.
  params.layout = layout;
  return AddToGraph(graph, {input}, std::move(params));
}

AbstractOp* CreateSliceFromDesc(Graph& graph, const vtl_op_desc& desc) {
  const auto& d = desc.slice;
  GraphNode* input = ResolveInput(graph, d.input);
  GraphNode* starts = ResolveInput(graph, d.starts);
  GraphNode* ends = ResolveInput(graph, d.ends);
  GraphNode* steps = ResolveInput(graph, d.steps);
  const vtl_layout layout = input->CheckLayout(AllLayouts);
  for (GraphNode* bound : {starts, ends, steps}) bound->CheckLayout(ScalarOrChannelLayouts);
  const vtl_dtype dtype = input->CheckDataType(FloatOrInt32DataTypes);
  for (GraphNode* bound : {starts, ends, steps}) bound->CheckDataType(Int32DataTypes);
  // The node order is input, axes if given, starts, ends, steps: five entries with axes and four
  // without. The position of starts thus depends on the optional input, while the record's fields
  // name each operand directly.
  NodeList nodes = {input};
  SliceParams params;
  if (d.axes) {
    GraphNode* axes = ResolveInput(graph, d.axes);
    CheckIndexInput(*axes);
    nodes.push_back(axes);
    params.axes = Port0(axes);
  }
  // Appended only now so that the optional axes stand directly after the input.
  for (GraphNode* bound : {starts, ends, steps}) nodes.push_back(bound);
  SetOutput(params, desc, dtype, layout);
  params.input = Port0(input);
  params.starts = Port0(starts);
  params.ends = Port0(ends);
  params.steps = Port0(steps);
  return AddToGraph(graph, std::move(nodes), std::move(params));
}

AbstractOp* CreatePadFromDesc(Graph& graph, const vtl_op_desc& desc) {
  const auto& d = desc.pad;
  const auto [input, layout, dtype] = ResolveDataInput(graph, d.input);
  PadParams params;
  SetOutput(params, desc, dtype, layout);
  params.input = Port0(input);
  params.mode = d.mode;
  params.value = d.value;
  // The layouts allowed above have at most four axes, so the arrays are never overrun.
  CheckParameterEquals(static_cast<uint64_t>(d.num_dims), GetLayoutNumDims(layout), "num_dims",
                       VTL_ERROR_BAD_PARAMETER);
  // num_dims equals the number of axes of the layout at this point, so a four-axis input copies
  // four values from each array.
  params.pads_begin.assign(d.pads_begin, d.pads_begin + d.num_dims);
  params.pads_end.assign(d.pads_end, d.pads_end + d.num_dims);
  return AddToGraph(graph, {input}, std::move(params));
}

AbstractOp* CreateFillFromDesc(Graph& graph, const vtl_op_desc& desc) {
  const auto& d = desc.fill;
  GraphNode* shape = ResolveInput(graph, d.shape);
  GraphNode* value = ResolveInput(graph, d.value);
  shape->CheckLayout(ChannelLayouts);
  value->CheckLayout(ScalarLayouts);
  shape->CheckDataType(Int32DataTypes);
  // The value tensor decides the output's data type, and the description supplies the layout.
  const vtl_dtype dtype = value->op->GetOutputDataType(0);
  CheckParameterDiffers(dtype, VTL_DTYPE_INT32, "value.dtype", VTL_ERROR_BAD_PARAMETER);
  FillParams params;
  // Any layout code is taken as given; 0 is refused when the operation is added.
  SetOutput(params, desc, dtype, d.layout);
  params.shape = Port0(shape);
  params.value = Port0(value);
  return AddToGraph(graph, {shape, value}, std::move(params));
}

AbstractOp* CreateSqueezeFromDesc(Graph& graph, const vtl_op_desc& desc) {
  const auto& d = desc.squeeze;
  const auto [input, layout, dtype] = ResolveDataInput(graph, d.input);
  SqueezeParams params;
  // Without axes the output layout stays undefined, which the graph accepts for this type.
  SetOutput(params, desc, dtype, VTL_LAYOUT_UNDEFINED);
  params.layout = layout;
  params.input = Port0(input);
  // The count must be known to fit the five-entry array before SortedAxes reads from it.
  CheckAxisCount(d.num_axes, 5, "num_axes");
  if (d.num_axes != 0) {
    params.axes = SortedAxes(d.axes, d.num_axes, GetLayoutNumDims(layout));
    // A layout without a name fails here as the name lookup fails.
    GetLayoutName(layout);
    // Only a failed axis removal is turned into the unsupported-data error. The name lookup stands
    // outside the block, so its exception passes through unchanged.
    try {
      params.output_layouts.assign(1, RemoveLayoutAxes(layout, params.axes));
    } catch (const std::out_of_range&) {
      throw Exception(VTL_ERROR_UNSUPPORTED_DATA) << "Layout is unsupported";
    }
  }
  return AddToGraph(graph, {input}, std::move(params));
}

AbstractOp* CreateUnsqueezeFromDesc(Graph& graph, const vtl_op_desc& desc) {
  const auto& d = desc.unsqueeze;
  const auto [input, layout, dtype] = ResolveDataInput(graph, d.input);
  UnsqueezeParams params;
  params.input = Port0(input);
  // Unlike in CreateSqueezeFromDesc, an empty list has no meaning here and is refused.
  if (d.num_axes == 0) throw Exception(VTL_ERROR_BAD_PARAMETER) << "Axes are required parameters ";
  CheckAxisCount(d.num_axes, 5, "num_axes");
  // The axes are positions in the output, so they are normalised against the output's rank: a
  // two-axis input with two new axes uses rank 4.
  params.axes = SortedAxes(d.axes, d.num_axes, GetLayoutNumDims(layout) + d.num_axes);
  // Sorting has put equal axes next to each other, so comparing neighbours finds every duplicate,
  // and it does so on normalised values.
  if (std::adjacent_find(params.axes.begin(), params.axes.end()) != params.axes.end())
    throw Exception(VTL_ERROR_BAD_PARAMETER) << "Axes should not contain any duplicate entries ";
  // Each new axis is a wildcard letter at its position of the growing name.
  std::string pattern = GetLayoutName(layout);
  for (int32_t axis : params.axes) pattern.insert(static_cast<size_t>(axis), 1, '?');
  const vtl_layout output = FindLayoutByPattern(pattern);
  if (output == VTL_LAYOUT_UNDEFINED)
    throw Exception(VTL_ERROR_UNSUPPORTED_DATA) << "Layout is unsupported ";
  SetOutput(params, desc, dtype, output);
  return AddToGraph(graph, {input}, std::move(params));
}

AbstractOp* CreateTransposeFromDesc(Graph& graph, const vtl_op_desc& desc) {
  const auto& d = desc.transpose;
  const auto [input, layout, dtype] = ResolveDataInput(graph, d.input);
  const LayoutInfo& info = GetLayoutInfo(layout);
  // The count must match before the loop below reads one entry of perm for each axis of the
  // layout.
  CheckParameterEquals(static_cast<uint64_t>(d.num_axes), info.num_dims, "num_inputs",
                       VTL_ERROR_BAD_PARAMETER);
  // The permutation read through the layout's dimension order names the output layout.
  const std::vector<int32_t>& order = GetLayoutDimOrder(layout);
  // Entry i is order[perm[i]]. With order 0, 2, 3, 1 and perm 0, 3, 1, 2 the result is 0, 1, 2, 3.
  std::vector<int32_t> composite;
  for (uint64_t i = 0; i < info.num_dims; ++i)
    composite.push_back(order[NormalizeAxis(d.perm[i], info.num_dims)]);
  const vtl_layout output = GetLayoutFromPermutation(composite);
  if (output == VTL_LAYOUT_UNDEFINED)
    throw Exception(VTL_ERROR_BAD_PARAMETER)
        << "Unsupported axes permutation: [" << Join{&composite, ", "} << "]";
  // A permutation that names a known layout is still refused unless that is the input's own layout
  // or its counterpart.
  if (output != layout && output != info.counterpart)
    throw Exception(VTL_ERROR_INTERNAL) << "Cannot convert " << layout << " layout to " << output;
  TransposeParams params;
  SetOutput(params, desc, dtype, output);
  params.input = Port0(input);
  return AddToGraph(graph, {input}, std::move(params));
}

}  // namespace VTL
