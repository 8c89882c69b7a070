// Resize by opset, and Upsample as the input's shape times whole scale factors.
#include "graph/op_desc.h"
#include "import/common/narrow.h"
#include "import/onnx/onnx_importer.h"

namespace VTL {
namespace {

// Resize's inputs by role; the opset decides which position holds which.
enum ResizeSlot : int64_t { kX, kRoi, kScales, kSizes };

// Used for messages and handed to ResolveOptionalInputs; the function-local static is built once,
// on the first call.
const std::map<int64_t, std::string>& ResizeSlotNames() {
  static const std::map<int64_t, std::string> names = {
      {kX, "X"}, {kRoi, "roi"}, {kScales, "scales"}, {kSizes, "sizes"}};
  return names;
}

// The positions of an opset's Resize inputs: before opset 11 the second input is the scales,
// and there is no roi or sizes.
const std::vector<OnnxGraphImporter::OptionalSlot>& ResizeSlots(int64_t version) {
  // The number beside each role tells whether this opset has it: X and scales are 1 here, roi and
  // sizes 0. The absent roles are still listed, so the slot map can be asked about them.
  static const std::vector<OnnxGraphImporter::OptionalSlot> opset10 = {
      {kX, 1}, {kScales, 1}, {kRoi, 0}, {kSizes, 0}};
  static const std::vector<OnnxGraphImporter::OptionalSlot> opset11 = {
      {kX, 1}, {kRoi, 1}, {kScales, 1}, {kSizes, 1}};
  if (version < 10)
    throw Exception(VTL_ERROR_BAD_MODEL)  // the pieces join without a blank
        << "Operation Resize"
        << "does not exist in the opset " << version;
  // Opset 10 has its own table; 11 and later share the other, so version 13 also reads X, roi,
  // scales, sizes.
  return version == 10 ? opset10 : opset11;
}

// Rejects an input that the model supplies but the created operation has no field for or would
// leave unread.
void CheckAbsent(const std::map<int64_t, GraphNode*>& slots, ResizeSlot slot) {
  if (MapAt(slots, slot))
    throw Exception(VTL_ERROR_UNSUPPORTED_DATA)
        << "Input " << ResizeSlotNames().at(slot) << " is not supported";
}

// Returns the node of a role that the conversion cannot do without, so callers need no null test.
GraphNode* CheckPresent(const std::map<int64_t, GraphNode*>& slots, ResizeSlot slot) {
  GraphNode* node = MapAt(slots, slot);
  if (!node)
    throw Exception(VTL_ERROR_BAD_MODEL)
        << "Input " << ResizeSlotNames().at(slot) << " does not exist";
  return node;
}

}  // namespace

int32_t OnnxGraphImporter::ConvertResize() {
  const std::string& name = GetOutputName(0);
  const std::map<GraphNode*, bool> initializers = AddInitializerInputs(true);
  const int64_t version = DefaultOpsetVersion();
  const std::vector<OptionalSlot>& positions = ResizeSlots(version);
  // The count of input names decides how the target size is given: four means by sizes, otherwise
  // by scales.
  const size_t count = GetInputNames(0).size();
  const std::map<int64_t, GraphNode*> slots =
      ResolveOptionalInputs(initializers, positions, ResizeSlotNames());
  if (version > 10) CheckAbsent(slots, kRoi);
  // With four inputs sizes is the one used, so a scales node beside it is refused rather than
  // ignored.
  if (count == 4) CheckAbsent(slots, kScales);
  GraphNode* input = CheckPresent(slots, kX);
  GraphNode* target = CheckPresent(slots, count == 4 ? kSizes : kScales);
  const std::string& mode = GetAttribute("mode").s();
  vtl_op_desc desc{};
  if (mode == "cubic")
    desc.op_type = VTL_OP_RESIZE_BICUBIC;
  else if (mode == "nearest")
    desc.op_type = VTL_OP_RESIZE_NEAREST;
  else
    throw Exception(VTL_ERROR_UNSUPPORTED_DATA) << "Unsupported interpolation mode: " << mode;
  desc.op_name = name.c_str();
  desc.resize.input = OpHandle(input);
  (count == 4 ? desc.resize.sizes : desc.resize.scales) = OpHandle(target);
  AddOperation(desc);
  return 1;
}

int32_t OnnxGraphImporter::ConvertUpsample() {
  const std::string& name = GetOutputName(0);
  GraphNode* input = GetInputs(1)[0];
  const auto& factors = GetAttribute("scales").floats();
  // One factor per axis is needed, because the constant below is declared with the shape {4}.
  CheckParameterEquals(uint64_t(factors.size()), uint64_t{4}, "scales", VTL_ERROR_BAD_PARAMETER);
  // The factors become int32 to match the type of the constant. For an input of 1, 3, 20, 20 and
  // factors 1, 1, 2, 2, the product below is 1, 3, 40, 40.
  std::vector<int32_t> scales = NarrowVector<int32_t>(factors);
  // The helpers are named after the input, the resize after the node.
  const std::string& input_name = input->op->GetName();
  // Kept in a local string because the description holds only a character pointer, which must stay
  // valid until AddOperation has run.
  const std::string shape_name = input_name + "/Shape";
  vtl_op_desc shape{};
  shape.op_type = VTL_OP_SHAPE;
  shape.op_name = shape_name.c_str();
  shape.unary.input = OpHandle(input);
  GraphNode* shape_node = AddOperation(shape);
  GraphNode* scale_node = AddConstOperation(input_name + "/Scale", VTL_DTYPE_INT32, VTL_LAYOUT_C,
                                            {4}, std::move(scales));
  const std::string size_name = name + "/Size";
  vtl_op_desc size{};
  size.op_type = VTL_OP_MUL;
  size.op_name = size_name.c_str();
  size.binary.input1 = OpHandle(shape_node);
  size.binary.input2 = OpHandle(scale_node);
  GraphNode* size_node = AddOperation(size);
  vtl_op_desc resize{};
  resize.op_type = VTL_OP_RESIZE_NEAREST;
  // The last operation carries the node's output name; for input "x" and output "y" the chain is
  // x/Shape, x/Scale, y/Size and y.
  resize.op_name = name.c_str();
  resize.resize.input = OpHandle(input);
  resize.resize.sizes = OpHandle(size_node);
  AddOperation(resize);
  return 1;
}

}  // namespace VTL
