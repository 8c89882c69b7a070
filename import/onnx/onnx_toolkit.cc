// Node access, name resolution, forwarding, padding and graph inputs.
#include <algorithm>

#include "base/exception.h"
#include "base/std_errors.h"
#include "diagnostics/log.h"
#include "graph/op_desc.h"
#include "import/common/constants.h"
#include "import/common/narrow.h"
#include "import/onnx/onnx_importer.h"
#include "ops/layout.h"
#include "ops/tensor_desc.h"

namespace VTL {
namespace {

// Gives converters their common tools: reading the node at `current`, turning input names into
// graph nodes, adding nodes, and decoding pads, axes and graph inputs. A name is first found in
// the graph and then followed through `forwarding`, so a reference to a replaced node reaches its
// replacement. That works only if each added node has a forwarding entry, which is why converters
// add nodes through the importer and not directly to the graph. Optional inputs build on this:
// they are resolved, checked for content, and unused empty constants are removed at the end.
[[noreturn]] void ThrowBadListParameter(const std::string& name, size_t count) {
  throw Exception(VTL_ERROR_BAD_PARAMETER) << "Bad " << name << " parameter: " << count;
}

}  // namespace

// There is no range check here: `current + offset` must be the index of an existing node, so a
// converter that looks ahead has to compare with the node count first.
const onnx::NodeProto& OnnxGraphImporter::GetNode(int32_t offset) const {
  return graph_proto->node(current + offset);
}

const onnx::AttributeProto* OnnxGraphImporter::FindAttribute(const onnx::NodeProto& node,
                                                             const std::string& name) {
  // The first attribute of that name wins. The pointer refers to the model's own message and lives
  // as long as the model.
  for (const auto& attribute : node.attribute())
    if (attribute.name() == name) return &attribute;
  return nullptr;
}

const onnx::AttributeProto& OnnxGraphImporter::GetAttribute(const std::string& name) const {
  const onnx::AttributeProto* attribute = FindAttribute(GetNode(), name);
  if (!attribute) throw Exception(VTL_ERROR_BAD_PARAMETER) << "Attribute not found: " << name;
  return *attribute;
}

const std::string& OnnxGraphImporter::GetOutputName(int32_t offset) {
  const onnx::NodeProto& node = GetNode(offset);
  // The level is tested first so that the names are copied only when the warning is really
  // written.
  if (node.output_size() > 1 && IsLogEnabled(LOG_WARN)) {
    const std::vector<std::string> outputs(node.output().begin(), node.output().end());
    LogMessage(LOG_WARN) << "Operation " << node.name() << ":" << node.op_type()
                         << " has more than 1 output: [" << Join{&outputs, ", "} << "]";
  }
  return node.output_size() > 0 ? node.output(0) : node.name();
}

std::vector<std::string> OnnxGraphImporter::GetInputNames(int32_t offset) const {
  const onnx::NodeProto& node = GetNode(offset);
  return {node.input().begin(), node.input().end()};
}

// The count is checked after resolving, so Ports may already have been added when it throws. An
// empty `names` always means the current node's inputs and cannot ask for no inputs.
std::vector<GraphNode*> OnnxGraphImporter::GetInputs(int32_t expected,
                                                     const std::vector<std::string>& names) {
  // The node's own names are read in place.
  const auto resolve = [&](const auto& list) {
    std::vector<GraphNode*> nodes;
    nodes.reserve(list.size());
    for (const std::string& name : list) nodes.push_back(ResolveInput(name));
    if (expected >= 0 && nodes.size() != static_cast<size_t>(expected)) {
      const std::vector<std::string> texts(list.begin(), list.end());
      throw Exception(VTL_ERROR_BAD_PARAMETER) << "Expected " << expected << " inputs, got "
                                               << texts.size() << ": " << Join{&texts, ", "};
    }
    return nodes;
  };
  return names.empty() ? resolve(GetNode().input()) : resolve(names);
}

// For "split:2" without an operation of that name, a Port named "split:2" is added that reads port
// 2 of "split:0". The next reference finds this Port by its name, so each output gets only one.
GraphNode* OnnxGraphImporter::ResolveInput(const std::string& name) {
  const size_t colon = name.find(':');
  if (colon != std::string::npos && !graph->HasOperation(name)) {
    const std::string producer = name.substr(0, colon) + ":0";
    const int32_t port = Stoi(name.substr(colon + 1));
    vtl_op_desc desc{};
    desc.op_type = VTL_OP_PORT;
    // The description borrows the name's characters, so `name` must outlive the AddOperation call.
    desc.op_name = name.c_str();
    desc.port.input = OpHandle(graph->FindNode(producer));
    desc.port.port = static_cast<uint32_t>(port);
    AddOperation(desc);
  }
  return UnorderedMapAt(forwarding, graph->FindNode(name));
}

const onnx::TensorProto* OnnxGraphImporter::LookupInitializer(const std::string& name) const {
  auto it = initializers_.find(name);
  return it == initializers_.end() ? nullptr : it->second.first;
}

const onnx::TensorProto& OnnxGraphImporter::FindInitializer(const std::string& name) const {
  const onnx::TensorProto* tensor = LookupInitializer(name);
  if (!tensor) throw Exception(VTL_ERROR_BAD_MODEL) << "Initializer not found :" << name;
  return *tensor;
}

GraphNode* OnnxGraphImporter::AddOperation(const vtl_op_desc& desc) {
  return AddForwardedOperation(*graph, forwarding, desc);
}

void OnnxGraphImporter::ForwardNode(GraphNode* from, GraphNode* to) {
  // The qualifier is needed because the member function hides the free function of the same name.
  VTL::ForwardNode(forwarding, from, to);
}

std::vector<uint32_t> ReadOnnxShape(const onnx::TensorShapeProto& shape) {
  std::vector<uint32_t> dims;
  dims.reserve(shape.dim_size());
  for (const auto& dim : shape.dim()) {
    // A symbolic dim and an explicit 0 look the same afterwards: {N, 3, 224, 224} is read as {0,
    // 3, 224, 224}.
    if (dim.has_dim_value())
      dims.push_back(NarrowCast<uint32_t>(dim.dim_value()));
    else if (dim.has_dim_param())
      dims.push_back(0);
    else
      throw Exception(VTL_ERROR_BAD_PARAMETER) << "Error parsing input shape";
  }
  return dims;
}

GraphNode* OnnxGraphImporter::AddGraphInput(const onnx::ValueInfoProto& input) {
  // An input that is not a tensor gets the default message, whose element type 0 is then refused
  // by FromOnnxDataType.
  const onnx::TypeProto::Tensor& tensor = input.type().has_tensor_type()
                                              ? input.type().tensor_type()
                                              : onnx::TypeProto::Tensor::default_instance();
  const std::vector<uint32_t> dims = ReadOnnxShape(tensor.shape());
  vtl_layout input_layout;
  switch (dims.size()) {
    case 0:
      input_layout = VTL_LAYOUT_SCALAR;
      break;
    case 1:
      input_layout = VTL_LAYOUT_C;
      break;
    case 2:
      input_layout = VTL_LAYOUT_HW;
      break;
    case 4:
      // The member `layout` must be settled before four-axis inputs are added.
      input_layout = layout;
      break;
    default:
      throw Exception(VTL_ERROR_NOT_IMPLEMENTED)
          << "Unknown layout, shape: (" << Join{&dims, ", "} << ")";
  }
  vtl_op_desc desc{};
  desc.op_type = VTL_OP_PLACEHOLDER;
  desc.op_name = input.name().c_str();
  desc.placeholder.info.dtype = FromOnnxDataType(tensor.elem_type());
  desc.placeholder.info.layout = input_layout;
  // Ranks above four were refused by the switch, so at most four entries are written; the others
  // stay zero.
  std::copy(dims.begin(), dims.end(), desc.placeholder.info.shape);
  return AddOperation(desc);
}

// `initializer_nodes` is the result of AddInitializerInputs for the same node. Fewer inputs than
// slots are accepted, and a slot without an input gets no entry at all, so callers must handle a
// missing key as well as a null.
std::map<int64_t, GraphNode*> OnnxGraphImporter::ResolveOptionalInputs(
    const std::map<GraphNode*, bool>& initializer_nodes, const std::vector<OptionalSlot>& slots,
    const std::map<int64_t, std::string>& slot_names) {
  const std::vector<GraphNode*> inputs = GetInputs(-1);
  if (inputs.size() > slots.size())
    throw Exception(VTL_ERROR_BAD_MODEL) << "Unexpected number of inputs: " << inputs.size();
  std::map<int64_t, GraphNode*> result;
  std::vector<GraphNode*> empty;
  for (size_t i = 0; i < inputs.size(); ++i) {
    const OptionalSlot& slot = slots[i];
    GraphNode* node = inputs[i];
    if (slot.status == 0) {
      result[slot.slot] = nullptr;
      continue;
    }
    auto initializer = initializer_nodes.find(node);
    bool is_empty = false;
    if (initializer != initializer_nodes.end()) {
      is_empty = !initializer->second;
      if (!is_empty) {
        const OnnxTensorData data = ReadInitializerValues(node->op->GetName());
        // A first value of zero also counts as empty: {0.0, 2.0} gives null just like a tensor
        // without data. Only the first value is looked at, and a type other than float32 or
        // float16 throws.
        is_empty = ReadScalarAsFloat(data.data.data(), data.info.dtype) == 0.0f;
      }
    }
    if (!is_empty) {
      result[slot.slot] = node;
      continue;
    }
    VTL_LOG(LOG_WARN) << MapAt(slot_names, slot.slot)
                      << " is empty. Ignore it and remove from graph";
    result[slot.slot] = nullptr;
    empty.push_back(node);
  }
  // Decided for every slot first: one constant may stand in several of them.
  RemoveUnusedInitializers(empty);
  return result;
}

std::vector<GraphNode*> OnnxGraphImporter::RemoveUnusedInitializers(
    const std::vector<GraphNode*>& nodes) {
  std::vector<GraphNode*> removed;
  for (GraphNode* node : nodes) {
    // This also handles repeats: a removed node has left the set, so its second appearance is
    // skipped before the graph is asked about it.
    if (!initializer_consts_.contains(node)) continue;
    if (!RemoveIfUnconsumed(*graph, node)) continue;
    initializer_consts_.erase(node);
    forwarding.erase(node);
    removed.push_back(node);
  }
  return removed;
}

// The parameter `layout` hides the member of that name. An auto_pad mode wins over "pads" and
// returns with both vectors untouched; NOTSET, an empty text or no auto_pad leads to the explicit
// pads.
void OnnxGraphImporter::GetPadding(vtl_layout layout, vtl_padding& padding,
                                   std::vector<uint32_t>& pads_begin,
                                   std::vector<uint32_t>& pads_end) {
  padding = VTL_PADDING_EXPLICIT;
  if (const onnx::AttributeProto* auto_pad = FindAttribute(GetNode(), "auto_pad")) {
    const std::string& text = auto_pad->s();
    if (text == "VALID") {
      padding = VTL_PADDING_VALID;
      return;
    }
    if (text == "SAME_UPPER") {
      padding = VTL_PADDING_SAME_UPPER;
      return;
    }
    if (text == "SAME_LOWER") {
      padding = VTL_PADDING_SAME_LOWER;
      return;
    }
    if (text != "NOTSET" && !text.empty())
      throw Exception(VTL_ERROR_INTERNAL) << "Unknown padding: " << text;
  }
  const size_t spatial = GetLayoutInfo(layout).num_spatial_dims;
  const onnx::AttributeProto* pads = FindAttribute(GetNode(), "pads");
  const size_t count = pads ? static_cast<size_t>(pads->ints_size()) : 0;
  // Descriptions carry two spatial axes.
  if (spatial < 2 || (pads && count < 2 * spatial)) ThrowBadListParameter("pads", count);
  if (!pads) {
    pads_begin.assign(spatial, 0);
    pads_end.assign(spatial, 0);
    return;
  }
  const std::vector<uint32_t> values = NarrowVector<uint32_t>(pads->ints());
  // ONNX lists all begins before all ends: with two spatial axes, {1, 2, 3, 4} gives begins {1, 2}
  // and ends {3, 4}.
  pads_begin.assign(values.begin(), values.begin() + spatial);
  pads_end.assign(values.begin() + spatial, values.end());
}

void OnnxGraphImporter::ReadAttributePair(const onnx::AttributeProto& attribute,
                                          int32_t (&values)[2]) {
  const std::vector<uint32_t> list = NarrowVector<uint32_t>(attribute.ints());
  // Checked here so the error names the attribute; CopyPair alone would fail with the plain range
  // error of at().
  if (list.size() < 2) ThrowBadListParameter(attribute.name(), list.size());
  CopyPair(list, values);
}

void OnnxGraphImporter::CopyPair(const std::vector<uint32_t>& values, int32_t (&out)[2]) {
  out[0] = NarrowCast<int32_t>(values.at(0));
  out[1] = NarrowCast<int32_t>(values.at(1));
}

void OnnxGraphImporter::CopyAxes(const std::vector<int32_t>& axes, int32_t (&out)[5], size_t& count,
                                 const char* name) {
  // Must precede the copy, since `out` has room for five. Entries past `count` keep their old
  // contents.
  CheckAxisCount(axes.size(), 5, name);
  std::copy(axes.begin(), axes.end(), out);
  count = axes.size();
}

// For a four-axis layout, -1 becomes 3 and -4 becomes 0.
int32_t NormalizeOnnxAxis(int32_t axis, vtl_layout layout) {
  return NormalizeAxis(axis, GetLayoutNumDims(layout));
}

}  // namespace VTL
