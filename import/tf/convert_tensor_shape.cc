// Tensor and shape converters of a GraphDef: tensors brought in, moved, joined and selected.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "base/exception.h"
#include "import/tf/convert_common.h"
#include "import/tf/tf_importer.h"
#include "ops/layout.h"
#include "ops/tensor_desc.h"

namespace VTL {
namespace {

constexpr int32_t kWholeAxis = std::numeric_limits<int32_t>::max();
// Mask bits are shifted by the entry index, and the description holds five axes at most.
constexpr size_t kMaxSliceEntries = 5;
// The most values of a Fill's shape that its refusal lists.
constexpr size_t kMaxListedShape = 1024;

// Squeeze, Unsqueeze and Transpose share one shape of fields: at most five axes are copied and
// the real count is passed on, so that creation refuses a longer list.
template <class Variant, size_t N>
void SetAxes(Variant& d, GraphNode* input, const std::vector<int32_t>& values, int32_t (&axes)[N]) {
  d.input = OpHandle(input);
  d.num_axes = CopyAxes(values, axes);
}

// "N" of ConcatV2 and Pack: at least one tensor, so the count of inputs cannot overflow.
size_t ReadTensorCount(const TfGraphImporter& importer) {
  const int32_t count = importer.GetInt32Attribute("N");
  if (count < 1) throw Exception(VTL_ERROR_BAD_PARAMETER) << "Bad N parameter: " << count;
  return static_cast<size_t>(count);
}

// A list of bound values outside [least, most] entries: -110 "Bad <name> parameter: <count>".
void CheckSliceList(const std::vector<int32_t>& values, const char* name, size_t least,
                    size_t most = std::numeric_limits<size_t>::max()) {
  if (values.size() < least || values.size() > most)
    throw Exception(VTL_ERROR_BAD_PARAMETER) << "Bad " << name << " parameter: " << values.size();
}

}  // namespace

int32_t TfGraphImporter::ConvertPlaceholder() {
  const tensorflow::TensorShapeProto* shape = nullptr;
  if (const tensorflow::AttrValue* given = FindAttribute("shape")) {
    shape = &given->shape();
  } else {
    const auto& shapes = GetAttribute("_output_shapes").list().shape();
    if (shapes.empty())
      throw Exception(VTL_ERROR_INTERNAL) << "Attribute not found: _output_shapes";
    shape = &shapes[0];
  }
  const std::vector<uint32_t> dims = FromTfShape(*shape);
  const vtl_layout layout = LayoutFromShape(dims, VTL_LAYOUT_NHWC);
  const vtl_dtype dtype = FromTfDataType(GetAttribute("dtype").type());
  vtl_op_desc desc = MakeDesc(VTL_OP_PLACEHOLDER, Node().name());
  desc.placeholder.info = TensorDesc(dtype, layout, dims).info;
  AddOperation(desc);
  return 1;
}

int32_t TfGraphImporter::ConvertIdentity() {
  return ConvertUnaryOp(VTL_OP_IDENTITY);
}

int32_t TfGraphImporter::ConvertAssign() {
  const std::vector<GraphNode*> inputs = GetInputs(2);
  vtl_op_desc desc = MakeDesc(VTL_OP_ASSIGN, Node().name());
  desc.assign.variable = OpHandle(inputs[0]);
  desc.assign.value = OpHandle(inputs[1]);
  AddOperation(desc);
  return 1;
}

int32_t TfGraphImporter::ConvertReshape() {
  const std::vector<GraphNode*> inputs = GetInputs(2);
  vtl_op_desc desc = MakeDesc(VTL_OP_RESHAPE, Node().name());
  desc.reshape.input = OpHandle(inputs[0]);
  desc.reshape.shape = OpHandle(inputs[1]);
  AddOperation(desc);
  return 1;
}

int32_t TfGraphImporter::ConvertSqueeze() {
  const std::vector<GraphNode*> inputs = GetInputs(1);
  vtl_op_desc desc = MakeDesc(VTL_OP_SQUEEZE, Node().name());
  SetAxes(desc.squeeze, inputs[0], ToInt32Vector(GetAttribute("squeeze_dims").list()),
          desc.squeeze.axes);
  AddOperation(desc);
  return 1;
}

int32_t TfGraphImporter::ConvertExpandDims() {
  const std::vector<GraphNode*> inputs = GetInputs(2);
  vtl_op_desc desc = MakeDesc(VTL_OP_UNSQUEEZE, Node().name());
  SetAxes(desc.unsqueeze, inputs[0], GetConstInt32Data(*inputs[1]), desc.unsqueeze.axes);
  AddOperation(desc);
  return 1;
}

int32_t TfGraphImporter::ConvertTranspose() {
  const std::vector<GraphNode*> inputs = GetInputs(2);
  vtl_op_desc desc = MakeDesc(VTL_OP_TRANSPOSE, Node().name());
  SetAxes(desc.transpose, inputs[0], GetConstInt32Data(*inputs[1]), desc.transpose.perm);
  AddOperation(desc);
  return 1;
}

int32_t TfGraphImporter::ConvertConcatV2() {
  const size_t count = ReadTensorCount(*this);
  // The last input is the axis tensor.
  const std::vector<vtl_op> handles = OpHandles(GetInputs(count + 1));
  vtl_op_desc desc = MakeDesc(VTL_OP_CONCAT, Node().name());
  desc.concat.num_inputs = count;
  desc.concat.inputs = handles.data();
  desc.concat.axis = handles[count];
  AddOperation(desc);
  return 1;
}

int32_t TfGraphImporter::ConvertPack() {
  const size_t count = ReadTensorCount(*this);
  const std::vector<vtl_op> handles = OpHandles(GetInputs(count));
  vtl_op_desc desc = MakeDesc(VTL_OP_STACK, Node().name());
  desc.stack.num_inputs = count;
  desc.stack.inputs = handles.data();
  desc.stack.stack_axis = GetInt32Attribute("axis");
  AddOperation(desc);
  return 1;
}

int32_t TfGraphImporter::ConvertFill() {
  const std::vector<GraphNode*> inputs = GetInputs(2);
  // The value must be a constant, though its data is not needed.
  GetConstParams(*inputs[1]);
  // The output takes the layout of the rank that the shape constant gives. A long shape is named
  // by its count: listed, a compressed constant's values would take gigabytes of message.
  const size_t rank = GetConstParams(*inputs[0]).data.size() / sizeof(int32_t);
  if (rank > kMaxListedShape)
    throw Exception(VTL_ERROR_INTERNAL) << "Unknown data layout, shape of " << rank << " values";
  const vtl_layout layout = LayoutFromShape(GetConstInt32Data(*inputs[0]), VTL_LAYOUT_NHWC);
  vtl_op_desc desc = MakeDesc(VTL_OP_FILL, Node().name());
  desc.fill.shape = OpHandle(inputs[0]);
  desc.fill.value = OpHandle(inputs[1]);
  desc.fill.layout = layout;
  AddOperation(desc);
  return 1;
}

int32_t TfGraphImporter::ConvertTopKV2() {
  const std::vector<GraphNode*> inputs = GetInputs(2);
  const std::vector<uint32_t> k = GetConstUint32Data(*inputs[1]);
  CheckInputDataNotEmpty(k.size());
  vtl_op_desc desc = MakeDesc(VTL_OP_TOP_K, Node().name());
  desc.top_k.input = OpHandle(inputs[0]);
  desc.top_k.axis = static_cast<int32_t>(GetLayoutNumDims(inputs[0]->op->GetOutputLayout(0))) - 1;
  desc.top_k.k = k[0];
  AddOperation(desc);
  return 1;
}

int32_t TfGraphImporter::ConvertStridedSlice() {
  const std::vector<GraphNode*> inputs = GetInputs(4);
  GraphNode* x = inputs[0];
  const std::vector<int32_t> begin = GetConstInt32Data(*inputs[1]);
  const std::vector<int32_t> end = GetConstInt32Data(*inputs[2]);
  const std::vector<int32_t> strides = GetConstInt32Data(*inputs[3]);
  for (const std::vector<int32_t>* bound : {&begin, &end, &strides})
    CheckInputDataNotEmpty(bound->size());
  CheckSliceList(begin, "begin", 0, kMaxSliceEntries);
  CheckSliceList(end, "end", begin.size());
  CheckSliceList(strides, "strides", begin.size());
  const int32_t begin_mask = GetInt32Attribute("begin_mask");
  const int32_t end_mask = GetInt32Attribute("end_mask");
  const int32_t ellipsis_mask = GetInt32Attribute("ellipsis_mask");
  if (GetInt32Attribute("new_axis_mask") != 0)
    throw Exception(VTL_ERROR_UNSUPPORTED_DATA) << "Non-zero new_axis_mask is unsupported";
  if (GetInt32Attribute("shrink_axis_mask") != 0)
    throw Exception(VTL_ERROR_UNSUPPORTED_DATA) << "Non-zero shrink_axis_mask is unsupported";

  const int32_t rank = static_cast<int32_t>(GetLayoutNumDims(x->op->GetOutputLayout(0)));
  std::vector<int32_t> axes(static_cast<size_t>(rank));
  std::iota(axes.begin(), axes.end(), 0);
  std::vector<int32_t> starts, ends, steps;
  const int32_t entries = static_cast<int32_t>(begin.size());
  for (int32_t e = 0; e < entries; ++e) {
    const int32_t bit = 1 << e;
    if (ellipsis_mask & bit) {
      for (int32_t i = 0; i < rank - entries + 1; ++i) {
        starts.push_back(0);
        ends.push_back(kWholeAxis);
        steps.push_back(1);
      }
      continue;
    }
    starts.push_back(begin_mask & bit ? 0 : begin[e]);
    ends.push_back(end_mask & bit ? kWholeAxis : end[e]);
    steps.push_back(strides[e]);
  }

  // The bounds give way to the constants below, each once, unless something still needs them.
  std::vector<GraphNode*> bounds;
  for (GraphNode* bound : {inputs[1], inputs[2], inputs[3]})
    if (bound != x && std::find(bounds.begin(), bounds.end(), bound) == bounds.end())
      bounds.push_back(bound);
  for (GraphNode* bound : bounds) RemoveUnusedConstant(bound);

  const std::string& name = Node().name();
  GraphNode* axes_node = AddInt32ConstOperation(name + "/axes", axes);
  GraphNode* starts_node = AddInt32ConstOperation(name + "/starts", starts);
  GraphNode* ends_node = AddInt32ConstOperation(name + "/ends", ends);
  GraphNode* steps_node = AddInt32ConstOperation(name + "/strides", steps);
  vtl_op_desc desc = MakeDesc(VTL_OP_SLICE, name);
  desc.slice.input = OpHandle(x);
  desc.slice.axes = OpHandle(axes_node);
  desc.slice.starts = OpHandle(starts_node);
  desc.slice.ends = OpHandle(ends_node);
  desc.slice.steps = OpHandle(steps_node);
  AddOperation(desc);
  return 1;
}

}  // namespace VTL
