/*
 * Builds ONNX models in memory, one protobuf message at a time, and loads them into graphs that
 * tests can query by operation name. The builder's methods append to a single model and return
 * references into it, so a test can go on to alter what was just added, even into something
 * malformed. A finished model is turned into bytes or text and passed to the library's buffer
 * loader. The fixture holds at most one graph and releases it before the next load. Its lookups by
 * name share one function that records a test failure when the operation is missing.
 */
#include "tests/support/onnx_builder.h"

#include <google/protobuf/text_format.h>

#include "base/handles.h"
#include "ops/layout.h"
#include "ops/tensor_desc.h"

namespace vtl_test {
namespace {

// The graph owns the new tensor, and the reference stays usable while the model keeps it. Dims are
// not compared with the values added later, so a test can make the two disagree on purpose.
onnx::TensorProto& NewTensor(onnx::GraphProto& graph, const std::string& name, int32_t data_type,
                             const std::vector<int64_t>& dims) {
  onnx::TensorProto& tensor = *graph.add_initializer();
  tensor.set_name(name);
  tensor.set_data_type(data_type);
  for (int64_t d : dims) tensor.add_dims(d);
  return tensor;
}

// Protobuf does not link the type code to the value field, so each caller must fill the field that
// matches the type it passes.
onnx::AttributeProto& NewAttr(onnx::NodeProto& node, const std::string& name,
                              onnx::AttributeProto::AttributeType type) {
  onnx::AttributeProto& attribute = *node.add_attribute();
  attribute.set_name(name);
  attribute.set_type(type);
  return attribute;
}

}  // namespace

OnnxBuilder::OnnxBuilder() {
  model.set_ir_version(8);
  Opset("", 13);
}

// This also drops the entry the constructor added, which allows a model with no opset at all.
OnnxBuilder& OnnxBuilder::ClearOpsets() {
  model.clear_opset_import();
  return *this;
}

// Entries are appended, never replaced. To change the version of a domain already present, call
// ClearOpsets first, or the model lists that domain twice.
OnnxBuilder& OnnxBuilder::Opset(const std::string& domain, int64_t version) {
  onnx::OperatorSetIdProto& opset = *model.add_opset_import();
  opset.set_domain(domain);
  opset.set_version(version);
  return *this;
}

onnx::ValueInfoProto& OnnxBuilder::Input(const std::string& name, int32_t elem_type,
                                         const std::vector<int64_t>& dims) {
  onnx::ValueInfoProto& input = *Graph().add_input();
  input.set_name(name);
  // Asking for the mutable tensor type selects it in the type's oneof, so the input counts as a
  // tensor even when no shape follows.
  onnx::TypeProto::Tensor& tensor = *input.mutable_type()->mutable_tensor_type();
  tensor.set_elem_type(elem_type);
  // Empty dims leave the shape field unset, which in ONNX means an unknown rank and not a scalar.
  if (!dims.empty()) {
    onnx::TensorShapeProto& shape = *tensor.mutable_shape();
    for (int64_t d : dims) {
      // Only the marker value becomes symbolic; 0 or -1 is written as a literal size. All symbolic
      // dims share the name N, which in ONNX makes them the same unknown size.
      if (d == kSymbolicDim)
        shape.add_dim()->set_dim_param("N");
      else
        shape.add_dim()->set_dim_value(d);
    }
  }
  return input;
}

// Inputs and outputs are positional and are not checked against the names in the graph, so a node
// may refer to something that does not exist.
onnx::NodeProto& OnnxBuilder::Node(const std::string& op_type,
                                   const std::vector<std::string>& inputs,
                                   const std::vector<std::string>& outputs,
                                   const std::string& name) {
  onnx::NodeProto& node = *Graph().add_node();
  node.set_op_type(op_type);
  node.set_name(name);
  for (const auto& i : inputs) node.add_input(i);
  for (const auto& o : outputs) node.add_output(o);
  return node;
}

// The bytes are stored as given, and their count may differ from what the dims and the data type
// call for.
onnx::TensorProto& OnnxBuilder::Raw(const std::string& name, int32_t data_type,
                                    const std::vector<int64_t>& dims, const std::string& bytes) {
  onnx::TensorProto& tensor = NewTensor(Graph(), name, data_type, dims);
  tensor.set_raw_data(bytes);
  return tensor;
}

onnx::TensorProto& OnnxBuilder::Floats(const std::string& name, const std::vector<int64_t>& dims,
                                       const std::vector<float>& values) {
  onnx::TensorProto& tensor = NewTensor(Graph(), name, onnx::TensorProto::FLOAT, dims);
  for (float v : values) tensor.add_float_data(v);
  return tensor;
}

// Each element takes a whole int32 whatever its type. A float16 is given as its bit pattern, so
// 1.0 is passed as 0x3C00, or 15360.
onnx::TensorProto& OnnxBuilder::Int32s(const std::string& name, int32_t data_type,
                                       const std::vector<int64_t>& dims,
                                       const std::vector<int32_t>& values) {
  onnx::TensorProto& tensor = NewTensor(Graph(), name, data_type, dims);
  for (int32_t v : values) tensor.add_int32_data(v);
  return tensor;
}

onnx::TensorProto& OnnxBuilder::Int64s(const std::string& name, const std::vector<int64_t>& dims,
                                       const std::vector<int64_t>& values) {
  onnx::TensorProto& tensor = NewTensor(Graph(), name, onnx::TensorProto::INT64, dims);
  for (int64_t v : values) tensor.add_int64_data(v);
  return tensor;
}

std::string OnnxBuilder::Binary() const {
  return model.SerializeAsString();
}

std::string OnnxBuilder::Text() const {
  std::string text;
  google::protobuf::TextFormat::PrintToString(model, &text);
  return text;
}

// A plain int or double argument converts equally well to float and to int64_t, so the call is
// ambiguous and does not compile. Pass 1.0f or int64_t{1} to choose.
onnx::AttributeProto& Attr(onnx::NodeProto& node, const std::string& name, float value) {
  onnx::AttributeProto& a = NewAttr(node, name, onnx::AttributeProto::FLOAT);
  a.set_f(value);
  return a;
}

onnx::AttributeProto& Attr(onnx::NodeProto& node, const std::string& name, int64_t value) {
  onnx::AttributeProto& a = NewAttr(node, name, onnx::AttributeProto::INT);
  a.set_i(value);
  return a;
}

// The value ends at the first NUL character of the argument.
onnx::AttributeProto& Attr(onnx::NodeProto& node, const std::string& name, const char* value) {
  onnx::AttributeProto& a = NewAttr(node, name, onnx::AttributeProto::STRING);
  a.set_s(value);
  return a;
}

onnx::AttributeProto& Attr(onnx::NodeProto& node, const std::string& name,
                           const std::vector<float>& values) {
  onnx::AttributeProto& a = NewAttr(node, name, onnx::AttributeProto::FLOATS);
  for (float v : values) a.add_floats(v);
  return a;
}

onnx::AttributeProto& Attr(onnx::NodeProto& node, const std::string& name,
                           const std::vector<int64_t>& values) {
  onnx::AttributeProto& a = NewAttr(node, name, onnx::AttributeProto::INTS);
  for (int64_t v : values) a.add_ints(v);
  return a;
}

onnx::AttributeProto& Attr(onnx::NodeProto& node, const std::string& name,
                           const std::vector<std::string>& values) {
  onnx::AttributeProto& a = NewAttr(node, name, onnx::AttributeProto::STRINGS);
  for (const auto& v : values) a.add_strings(v);
  return a;
}

// The tensor is copied into the attribute, so later changes to the argument have no effect on the
// node.
onnx::AttributeProto& Attr(onnx::NodeProto& node, const std::string& name,
                           const onnx::TensorProto& value) {
  onnx::AttributeProto& a = NewAttr(node, name, onnx::AttributeProto::TENSOR);
  *a.mutable_t() = value;
  return a;
}

onnx::AttributeProto& AttrOfType(onnx::NodeProto& node, const std::string& name, int32_t type) {
  onnx::AttributeProto& a = *node.add_attribute();
  a.set_name(name);
  // The generated setter is meant for codes the schema defines. Any other code bypasses it, which
  // leaves the type field itself unset in the message.
  if (onnx::AttributeProto::AttributeType_IsValid(type))
    a.set_type(static_cast<onnx::AttributeProto::AttributeType>(type));
  else  // written as the wire holds it; the schema cannot store it
    a.mutable_unknown_fields()->AddVarint(onnx::AttributeProto::kTypeFieldNumber, type);
  return a;
}

vtl_status LoadOnnx(const onnx::ModelProto& model, vtl_graph_format format, vtl_graph* graph) {
  std::string bytes;
  if (format == VTL_GRAPH_FORMAT_ONNX_TEXT)
    google::protobuf::TextFormat::PrintToString(model, &bytes);
  else
    bytes = model.SerializeAsString();
  // A valid address even for an empty model.
  bytes.reserve(1);
  // The buffer is local and is freed when this function returns.
  return vtlLoadGraphFromBuffer(nullptr, bytes.size(), bytes.data(), format, graph);
}

OnnxImportTest::~OnnxImportTest() {
  Release();
}

// Clearing the handle makes a second call harmless, which matters because the destructor calls
// this again after any earlier release.
void OnnxImportTest::Release() {
  if (graph_) vtlReleaseGraph(graph_);
  graph_ = nullptr;
}

vtl_status OnnxImportTest::Load(vtl_graph_format format) {
  // The old graph goes first, even if the new load then fails. A refused load therefore leaves a
  // null handle unless the loader itself writes one.
  Release();
  return LoadOnnx(model_.model, format, &graph_);
}

vtl_status OnnxImportTest::LoadBoth() {
  const vtl_status text = Load(VTL_GRAPH_FORMAT_ONNX_TEXT);
  // The text is copied now because the binary load that follows may replace the last error.
  const std::string text_error = text == VTL_OK ? "" : vtlGetLastError();
  // This load releases the graph made from text, so later queries see the one loaded from the
  // binary form.
  const vtl_status binary = Load(VTL_GRAPH_FORMAT_ONNX_BUFFER);
  EXPECT_EQ(text, binary) << "text and binary differ";
  if (binary != VTL_OK) {
    EXPECT_EQ(text_error, vtlGetLastError()) << "text and binary differ";
  }
  return binary;
}

std::vector<vtl_op> OnnxImportTest::Ops() const {
  vtl_ops ops{};
  EXPECT_EQ(vtlGetGraphOperations(graph_, &ops), VTL_OK);
  return {ops.items, ops.items + ops.num_items};
}

// The handle is dereferenced without a check, so a graph must be loaded; Node tests for that
// before it calls this.
VTL::Graph& OnnxImportTest::G() const {
  return *VTL::FromHandle(graph_);
}

std::vector<std::string> OnnxImportTest::OpNames() const {
  std::vector<std::string> names;
  for (const VTL::GraphNode* node : G().order) names.push_back(node->op->GetName());
  return names;
}

// The failure recorded here does not stop the test, so callers must cope with null. Having no
// graph loaded is treated like a missing name.
VTL::GraphNode* OnnxImportTest::Node(const std::string& name) const {
  VTL::GraphNode* node = graph_ ? G().FindNode(name) : nullptr;
  if (!node) ADD_FAILURE() << "no operation " << name;
  return node;
}

vtl_op OnnxImportTest::Op(const std::string& name) const {
  VTL::GraphNode* node = Node(name);
  return node ? VTL::ToHandle(node->op.get()) : nullptr;
}

vtl_op_type OnnxImportTest::TypeOf(const std::string& name) const {
  VTL::GraphNode* node = Node(name);
  // The zero code returned for a missing operation is only a filler; the failure has already been
  // recorded by Node.
  return node ? node->op->GetType() : vtl_op_type{};
}

// An empty result can mean no inputs or no such operation, and only the latter also fails the
// test.
std::vector<std::string> OnnxImportTest::InputsOf(const std::string& name) const {
  std::vector<std::string> names;
  if (VTL::GraphNode* node = Node(name))
    for (const VTL::GraphNode* input : node->inputs) names.push_back(input->op->GetName());
  return names;
}

vtl_op_desc OnnxImportTest::Describe(const std::string& name) const {
  vtl_op_desc desc{};
  if (vtl_op op = Op(name)) {
    EXPECT_EQ(vtlGetOperationDesc(op, &desc), VTL_OK);
  }
  return desc;
}

std::vector<uint8_t> OnnxImportTest::ConstBytes(const std::string& name) const {
  const vtl_op_desc desc = Describe(name);
  EXPECT_EQ(desc.op_type, VTL_OP_CONST) << name;
  if (!desc.constant.data) return {};
  // The number of data bytes is worked out from the data type, layout and shape: a float32
  // constant of layout C with 4 elements gives 16.
  const VTL::TensorDesc tensor(
      desc.constant.info.dtype, desc.constant.info.layout,
      std::vector<uint32_t>(desc.constant.info.shape, desc.constant.info.shape + 5));
  const auto* data = static_cast<const uint8_t*>(desc.constant.data);
  // The bytes are copied out, so the result stays valid after the graph is released.
  return {data, data + tensor.byte_size};
}

}  // namespace vtl_test
