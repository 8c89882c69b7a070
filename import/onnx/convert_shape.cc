// Reshape, Squeeze, Unsqueeze, Transpose, Concat, Slice, Pad, DepthToSpace and SpaceToDepth.
#include <cstring>

#include "graph/op_desc.h"
#include "import/common/narrow.h"
#include "import/onnx/onnx_importer.h"
#include "ops/layout.h"

namespace VTL {
namespace {

// A shape constant of exactly [0, -1] in int32: the flattening idiom.
bool IsFlattenShape(const AbstractOp& op) {
  // The values must be known at import time, so a shape computed by another operation never
  // matches.
  if (op.GetType() != VTL_OP_CONST) return false;
  const ConstParams& params = GetParamsAs<ConstParams>(op);
  // The size test makes sure that exactly two values, 8 bytes, are there before they are copied
  // out.
  if (op.GetOutputDataType(0) != VTL_DTYPE_INT32 || params.data.size() != 2 * sizeof(int32_t))
    return false;
  int32_t values[2];
  // Copied rather than read through a cast pointer, which keeps the access free of alignment and
  // aliasing rules.
  std::memcpy(values, params.data.data(), sizeof(values));
  return values[0] == 0 && values[1] == -1;
}

// Squeeze and Unsqueeze: one input and the required "axes".
int32_t ConvertAxesOp(OnnxGraphImporter& importer, vtl_op_type type) {
  vtl_op_desc desc{};
  desc.op_type = type;
  desc.op_name = importer.GetOutputName(0).c_str();
  if (type == VTL_OP_UNSQUEEZE) importer.AddInitializerInputs(false);
  auto& squeeze = desc.squeeze;
  squeeze.input = OpHandle(importer.GetInputs(1)[0]);
  OnnxGraphImporter::CopyAxes(NarrowVector<int32_t>(importer.GetAttribute("axes").ints()),
                              squeeze.axes, squeeze.num_axes, "axes");
  importer.AddOperation(desc);
  return 1;
}

// Shared by DepthToSpace and SpaceToDepth; the 64-bit attribute is narrowed to the width of the
// description's field.
uint32_t BlockSize(const OnnxGraphImporter& importer) {
  return NarrowCast<uint32_t>(importer.GetAttribute("blocksize").i());
}

}  // namespace

int32_t OnnxGraphImporter::ConvertReshape() {
  const std::string& name = GetOutputName(0);
  AddInitializerInputs(false);
  const std::vector<GraphNode*> inputs = GetInputs(2);
  vtl_op_desc desc{};
  desc.op_name = name.c_str();
  // Flatten takes only the data input, so the shape constant is not passed on; for example, 2, 3,
  // 4, 5 with [0, -1] becomes 2, 60.
  if (IsFlattenShape(*inputs[1]->op)) {
    desc.op_type = VTL_OP_FLATTEN;
    desc.unary.input = OpHandle(inputs[0]);
    AddOperation(desc);
    // Done after the operation is added, when it is settled that this node does not use the shape
    // constant.
    RemoveUnusedInitializers({inputs[1]});
    return 1;
  }
  desc.op_type = VTL_OP_RESHAPE;
  desc.reshape.input = OpHandle(inputs[0]);
  desc.reshape.shape = OpHandle(inputs[1]);
  AddOperation(desc);
  return 1;
}

int32_t OnnxGraphImporter::ConvertSqueeze() {
  return ConvertAxesOp(*this, VTL_OP_SQUEEZE);
}

int32_t OnnxGraphImporter::ConvertUnsqueeze() {
  return ConvertAxesOp(*this, VTL_OP_UNSQUEEZE);
}

// Only a switch between NCHW and NHWC is supported: it relabels the data without moving it.
int32_t OnnxGraphImporter::ConvertTranspose() {
  const std::string& name = GetOutputName(0);
  GraphNode* input = GetInputs(1)[0];
  const std::vector<int32_t> perm = NarrowVector<int32_t>(GetAttribute("perm").ints());
  static const std::vector<int32_t> kToNchw = {0, 3, 1, 2};
  static const std::vector<int32_t> kToNhwc = {0, 2, 3, 1};
  const vtl_layout from = input->op->GetOutputLayout(0);
  // Stays undefined unless one of the two pairs below matches, and so doubles as the mark of an
  // unsupported transition.
  vtl_layout to = VTL_LAYOUT_UNDEFINED;
  // Both the permutation and the input's present layout must agree. An NHWC input of 1, 224, 224,
  // 3 under 0, 3, 1, 2 reads as 1, 3, 224, 224, which is NCHW; the same permutation on an NCHW
  // input is refused.
  if (from == VTL_LAYOUT_NHWC && perm == kToNchw) to = VTL_LAYOUT_NCHW;
  if (from == VTL_LAYOUT_NCHW && perm == kToNhwc) to = VTL_LAYOUT_NHWC;
  if (to == VTL_LAYOUT_UNDEFINED)
    throw Exception(VTL_ERROR_NOT_IMPLEMENTED)
        << "Unsupported layout transition, input layout: " << from << ", axes: ["
        << Join{&perm, ", "} << "]";
  // The output keeps the input's data type and differs only in its layout, so an identity record
  // is enough.
  IdentityParams params;
  params.name = name;
  params.output_dtypes.assign(1, input->op->GetOutputDataType(0));
  params.output_layouts.assign(1, to);
  params.input = input->op->GetOutput(0);
  GraphNode* node = graph->AddRecord({input}, std::move(params));
  // The record goes straight into the graph instead of through AddOperation, so its forwarding
  // entry is made here; it starts out standing for itself.
  forwarding[node] = node;
  return 1;
}

int32_t OnnxGraphImporter::ConvertConcat() {
  const std::string& name = GetOutputName(0);
  AddInitializerInputs(false);
  // The description below points into this vector, so it has to live until AddOperation returns.
  const std::vector<vtl_op> inputs = OpHandles(GetInputs(-1));
  // Normalised against four axes whatever the inputs' layouts.
  const int32_t axis =
      NormalizeOnnxAxis(NarrowCast<int32_t>(GetAttribute("axis").i()), VTL_LAYOUT_NCHW);
  // The operation takes its axis as an input handle, so the attribute is turned into a constant
  // named after the node.
  GraphNode* axis_node = AddInt32VectorConst(name + "/axis", {axis});
  vtl_op_desc desc{};
  desc.op_type = VTL_OP_CONCAT;
  desc.op_name = name.c_str();
  desc.concat.num_inputs = inputs.size();
  desc.concat.inputs = inputs.data();
  desc.concat.axis = OpHandle(axis_node);
  AddOperation(desc);
  return 1;
}

int32_t OnnxGraphImporter::ConvertSlice() {
  const std::string& name = GetOutputName(0);
  AddInitializerInputs(false);
  const std::vector<GraphNode*> inputs = GetInputs(-1);
  vtl_op_desc desc{};
  desc.op_type = VTL_OP_SLICE;
  desc.op_name = name.c_str();
  auto& slice = desc.slice;
  // A single input means that the bounds are attributes, and constants are made for them; five
  // inputs mean that they are already nodes.
  if (inputs.size() == 1) {
    // The ONNX idiom of the largest 64-bit integer for "to the end" arrives as the largest int32.
    const std::vector<int32_t> starts = SaturateVector<int32_t>(GetAttribute("starts").ints());
    const std::vector<int32_t> ends = SaturateVector<int32_t>(GetAttribute("ends").ints());
    // Each start is paired with the end at the same index, so the lists must be equally long.
    if (starts.size() != ends.size())
      throw Exception(VTL_ERROR_INTERNAL) << "Attributes \"starts\" size: " << starts.size()
                                          << " and \"ends\" size: " << ends.size() << " mismatch.";
    // Without axes the handle stays empty, as the description was initialised.
    if (const onnx::AttributeProto* axes = FindAttribute(GetNode(), "axes"))
      slice.axes =
          OpHandle(AddInt32VectorConst(name + "/axes", SaturateVector<int32_t>(axes->ints())));
    slice.input = OpHandle(inputs[0]);
    slice.starts = OpHandle(AddInt32VectorConst(name + "/starts", starts));
    slice.ends = OpHandle(AddInt32VectorConst(name + "/ends", ends));
    // The attribute form has no steps, so each sliced axis gets a step of 1: two starts give {1,
    // 1}.
    slice.steps =
        OpHandle(AddInt32VectorConst(name + "/strides", std::vector<int32_t>(starts.size(), 1)));
  } else if (inputs.size() == 5) {
    // The input order is data, starts, ends, axes, steps, so axes is read from index 3, ahead of
    // steps.
    slice.input = OpHandle(inputs[0]);
    slice.starts = OpHandle(inputs[1]);
    slice.ends = OpHandle(inputs[2]);
    slice.axes = OpHandle(inputs[3]);
    slice.steps = OpHandle(inputs[4]);
  }
  // Any other count leaves the handles empty, which creation refuses.
  AddOperation(desc);
  return 1;
}

int32_t OnnxGraphImporter::ConvertPad() {
  vtl_op_desc desc{};
  desc.op_type = VTL_OP_PAD;
  desc.op_name = GetOutputName(0).c_str();
  AddInitializerInputs(false);
  GraphNode* input = GetInputs(1)[0];
  const onnx::NodeProto& node = GetNode();
  const onnx::AttributeProto* pads_attribute = FindAttribute(node, "pads");
  const std::vector<uint32_t> pads =
      pads_attribute ? NarrowVector<uint32_t>(pads_attribute->ints()) : std::vector<uint32_t>{};
  const uint64_t num_dims = GetLayoutNumDims(input->op->GetOutputLayout(0));
  // Guards the indexing in the loop below: a four-axis layout needs 8 values. A missing "pads"
  // gives an empty list, which fails here for a layout with axes.
  CheckParameterEquals(uint64_t{pads.size()}, 2 * num_dims, "num_dims", VTL_ERROR_BAD_PARAMETER);
  auto& pad = desc.pad;
  pad.input = OpHandle(input);
  // The default, which also stays in force when "mode" is neither "reflect" nor "edge".
  pad.mode = 1;
  if (const onnx::AttributeProto* mode = FindAttribute(node, "mode")) {
    if (mode->s() == "reflect") pad.mode = 3;
    if (mode->s() == "edge") pad.mode = 2;
  }
  if (const onnx::AttributeProto* value = FindAttribute(node, "value")) pad.value = value->f();
  pad.num_dims = num_dims;
  // ONNX lists all begins, then all ends.
  for (uint64_t i = 0; i < num_dims; ++i) {
    // For four axes, pads of 0, 0, 1, 2, 0, 0, 3, 4 give the begins 0, 0, 1, 2 and the ends 0, 0,
    // 3, 4.
    pad.pads_begin[i] = NarrowCast<int32_t>(pads[i]);
    pad.pads_end[i] = NarrowCast<int32_t>(pads[num_dims + i]);
  }
  AddOperation(desc);
  return 1;
}

int32_t OnnxGraphImporter::ConvertDepthToSpace() {
  vtl_op_desc desc{};
  desc.op_type = VTL_OP_DEPTH_TO_SPACE;
  desc.op_name = GetOutputName(0).c_str();
  desc.depth_to_space.input = OpHandle(GetInputs(1)[0]);
  const onnx::AttributeProto* mode = FindAttribute(GetNode(), "mode");
  // The condition is the whole "present and equal to CRD" test, so a missing mode or another
  // string gives 0.
  desc.depth_to_space.mode = mode && mode->s() == "CRD" ? 1 : 0;
  desc.depth_to_space.block_size = BlockSize(*this);
  AddOperation(desc);
  return 1;
}

int32_t OnnxGraphImporter::ConvertSpaceToDepth() {
  vtl_op_desc desc{};
  desc.op_type = VTL_OP_SPACE_TO_DEPTH;
  desc.op_name = GetOutputName(0).c_str();
  desc.space_to_depth.input = OpHandle(GetInputs(1)[0]);
  // Only the block size is read here; unlike DepthToSpace, this description gets no mode.
  desc.space_to_depth.block_size = BlockSize(*this);
  AddOperation(desc);
  return 1;
}

}  // namespace VTL
