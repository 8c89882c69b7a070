// The import driver: the model header, the graph inputs' layout and the node loop.
#include "import/onnx/onnx_importer.h"

#include "base/exception.h"
#include "diagnostics/log.h"
#include "import/common/narrow.h"
#include "import/common/node_loop.h"
#include "ops/op_type_registry.h"

namespace VTL {
namespace {

// The attribute types a node may carry; the others hold graphs or several tensors.
bool IsAcceptedAttributeType(int32_t type) {
  switch (type) {
    case onnx::AttributeProto::FLOAT:
    case onnx::AttributeProto::INT:
    case onnx::AttributeProto::STRING:
    case onnx::AttributeProto::TENSOR:
    case onnx::AttributeProto::FLOATS:
    case onnx::AttributeProto::INTS:
    case onnx::AttributeProto::STRINGS:
      return true;
    default:
      return false;
  }
}

// The name the node goes by in messages, without the warning about further outputs.
const std::string& NodeOutputName(const onnx::NodeProto& node) {
  // A node without outputs falls back on its own name, so a message can still refer to it.
  return node.output_size() > 0 ? node.output(0) : node.name();
}

}  // namespace

std::string OnnxAttributeTypeName(int32_t type) {
  // Keyed by the numeric values of the protobuf enum; a number outside the table, such as 99,
  // yields "unknown(99)" instead of failing.
  static const std::unordered_map<int32_t, std::string> names = {
      {0, "undefined"},      {1, "float"},   {2, "int"},     {3, "string"},
      {4, "tensor"},         {5, "graph"},   {6, "floats"},  {7, "ints"},
      {8, "strings"},        {9, "tensors"}, {10, "graphs"}, {11, "sparse_tensor"},
      {12, "sparse_tensors"}};
  auto it = names.find(type);
  if (it != names.end()) return it->second;
  return "unknown(" + std::to_string(type) + ")";
}

std::unique_ptr<Graph> ImportOnnxGraph(const onnx::ModelProto& model) {
  if (model.graph().node_size() == 0)
    throw Exception(VTL_ERROR_BAD_MODEL) << "The graph has no nodes";
  // Owned here while the importer works on it by reference; if a converter throws, the unfinished
  // graph is released and the caller receives nothing.
  auto graph = std::make_unique<Graph>();
  OnnxGraphImporter importer(model, *graph);
  // Must precede the loop, because it creates the nodes for the graph inputs that converters look
  // up.
  importer.DetectLayout();
  while (importer.remaining > 0) {
    // A converter reports how many nodes it used, and both counters move by that amount. It must
    // return at least 1, or the loop would not advance.
    const int32_t consumed = importer.ConvertNode();
    importer.current += consumed;
    importer.remaining -= consumed;
  }
  return graph;
}

OnnxGraphImporter::OnnxGraphImporter(const onnx::ModelProto& model, Graph& graph)
    : graph_proto(&model.graph()), graph(&graph), remaining(model.graph().node_size()) {
  const auto& list = graph_proto->initializer();
  initializers_.reserve(list.size());
  // The table keeps pointers into the model, which therefore has to outlive the importer. If a
  // name occurs twice, try_emplace keeps the first tensor and its index.
  for (int i = 0; i < list.size(); ++i) initializers_.try_emplace(list[i].name(), &list[i], i);
  // Reserves two entries per node plus one per graph input: 10 nodes and 1 input reserve 21.
  forwarding.reserve(static_cast<size_t>(remaining) * 2 + graph_proto->input_size());
  ReadModelInfo(model);
}

void OnnxGraphImporter::ReadModelInfo(const onnx::ModelProto& model) {
  header.ir_version = model.ir_version();
  header.opsets.clear();
  for (const auto& opset : model.opset_import())
    header.opsets.push_back({opset.domain(), opset.version()});
  header.producer_name = model.producer_name();
  header.producer_version = model.producer_version();
  header.domain = model.domain();
  header.model_version = model.model_version();
  header.doc_string = model.doc_string();
  if (IsLogEnabled(LOG_INFO)) LogModelInfo();
}

int64_t OnnxGraphImporter::DefaultOpsetVersion() const {
  // ONNX spells its default domain either as the empty string or as "ai.onnx"; the first matching
  // entry wins.
  for (const Opset& opset : header.opsets)
    if (opset.domain.empty() || opset.domain == "ai.onnx") return opset.version;
  throw Exception(VTL_ERROR_BAD_MODEL) << "Model has no opset import for the default domain";
}

void OnnxGraphImporter::LogModelInfo() const {
  LogMessage message(LOG_INFO);
  message << "Model info: \n domain: " << header.domain << "\n"
          << " ir_version: " << header.ir_version << "\n"
          << " producer_name: " << header.producer_name << "\n"
          << " producer_version: " << header.producer_version << "\n"
          << " version: " << header.model_version << "\n"
          << " description: " << header.doc_string;
  for (const Opset& opset : header.opsets)
    message << "\n opset domain: " << opset.domain << " opset version: " << opset.version;
}

void OnnxGraphImporter::DetectLayout() {
  // Set before the early return below, so the layout is defined even when the graph has no real
  // inputs.
  layout = VTL_LAYOUT_NCHW;
  std::vector<const onnx::ValueInfoProto*> inputs;
  // A model may list its initializers among the graph inputs too; those are constants, not data to
  // be fed, and are left out.
  for (const auto& input : graph_proto->input())
    if (!LookupInitializer(input.name())) inputs.push_back(&input);
  if (inputs.empty()) return;
  static const std::vector<uint32_t> kToNchw = {0, 3, 1, 2};
  for (const auto& node : graph_proto->node()) {
    if (node.op_type() != "Transpose") continue;
    const onnx::AttributeProto* perm = FindAttribute(node, "perm");
    if (!perm)
      throw Exception(VTL_ERROR_BAD_PARAMETER) << "Attribute not found: "
                                               << "perm";
    // A transpose to NCHW anywhere in the graph is taken as the sign that the inputs arrive as
    // NHWC. One match settles it, so later nodes are not looked at.
    if (NarrowVector<uint32_t>(perm->ints()) == kToNchw) {
      layout = VTL_LAYOUT_NHWC;
      break;
    }
  }
  // Comes last, since the layout has to be decided before the inputs are added.
  for (const onnx::ValueInfoProto* input : inputs) AddGraphInput(*input);
}

int32_t OnnxGraphImporter::ConvertNode() {
  const onnx::NodeProto& node = GetNode();
  return ConvertNodeWithPrefix(NodeOutputName(node), node.op_type(), [&]() -> int32_t {
    // All attribute types are checked before a converter is chosen, so an unsupported one stops
    // the node even if its converter would not read it.
    for (const auto& attribute : node.attribute())
      if (!IsAcceptedAttributeType(attribute.type()))
        throw Exception(VTL_ERROR_INTERNAL)
            << "Unsupported attribute type: " << OnnxAttributeTypeName(attribute.type());
    const auto& converters = OnnxOpConverters();
    auto converter = converters.find(node.op_type());
    // A converter registered for the ONNX name takes precedence; only without one is the name
    // tried as a graph operation type, where a zero type means no match.
    if (converter != converters.end()) return converter->second(*this);
    if (const vtl_op_type type = FindGraphOpType(node.op_type()))
      return CreateCustomOperation(type);
    throw Exception(VTL_ERROR_NOT_IMPLEMENTED) << "Not implemented: " << node.op_type();
  });
}

int32_t OnnxGraphImporter::CreateCustomOperation(vtl_op_type type) {
  const std::vector<GraphNode*> inputs = GetInputs(-1);
  const onnx::NodeProto& node = GetNode();
  // The custom description receives only inputs, so attributes are refused, with their names
  // listed, rather than dropped.
  if (node.attribute_size() > 0) {
    std::vector<std::string> names;
    for (const auto& attribute : node.attribute()) names.push_back(attribute.name());
    throw Exception(VTL_ERROR_BAD_MODEL)
        << "Unexpected custom op attribute(s): " << Join{&names, ", "};
  }
  // Must stay alive until AddOperation below, because the description holds a pointer to its
  // elements.
  const std::vector<vtl_op> handles = OpHandles(inputs);
  vtl_op_desc desc{};
  desc.op_type = type;
  desc.op_name = GetOutputName(0).c_str();
  desc.custom.num_inputs = handles.size();
  // With no inputs the pointer is explicitly null, since data() of an empty vector need not be.
  desc.custom.inputs = handles.empty() ? nullptr : handles.data();
  AddOperation(desc);
  return 1;
}

}  // namespace VTL
