/*
 * Assembles TensorFlow GraphDefs node by node and loads them through the buffer export. TfGraph
 * appends a node and returns a TfNode that points at it, so the chained setters write straight
 * into the graph. TfLoaded serializes the finished graph as binary or text and holds the resulting
 * handle until its destructor releases it. Operations and FindOperation then look into what was
 * loaded.
 */
#include "tests/support/tf_builder.h"

#include <google/protobuf/text_format.h>

#include <cstring>

#include "base/handles.h"
#include "graph/graph.h"

namespace vtl_test {

// Attr creates the attribute if the name is new. An AttrValue holds one kind of value, so setting
// another kind under the same name replaces the first.
TfNode& TfNode::Int(const std::string& name, int64_t value) {
  Attr(name).set_i(value);
  return *this;
}

TfNode& TfNode::Float(const std::string& name, float value) {
  Attr(name).set_f(value);
  return *this;
}

TfNode& TfNode::String(const std::string& name, const std::string& value) {
  Attr(name).set_s(value);
  return *this;
}

TfNode& TfNode::Bool(const std::string& name, bool value) {
  Attr(name).set_b(value);
  return *this;
}

TfNode& TfNode::Type(const std::string& name, tensorflow::DataType value) {
  Attr(name).set_type(value);
  return *this;
}

TfNode& TfNode::Shape(const std::string& name, const std::vector<int64_t>& dims) {
  *Attr(name).mutable_shape() = MakeShape(dims);
  return *this;
}

TfNode& TfNode::Ints(const std::string& name, const std::vector<int64_t>& values) {
  // An existing list is extended, not replaced: {1, 2} followed by {3} under one name gives 1, 2,
  // 3.
  auto* list = Attr(name).mutable_list();
  for (int64_t value : values) list->add_i(value);
  return *this;
}

TfNode& TfNode::Shapes(const std::string& name, const std::vector<std::vector<int64_t>>& shapes) {
  auto* list = Attr(name).mutable_list();
  for (const auto& dims : shapes) *list->add_shape() = MakeShape(dims);
  return *this;
}

TfNode& TfNode::Tensor(const std::string& name, const tensorflow::TensorProto& tensor) {
  *Attr(name).mutable_tensor() = tensor;
  return *this;
}

// Sizes are stored unchecked, so -1 can stand for an unknown axis. Empty dims give a shape without
// axes, which is a scalar.
tensorflow::TensorShapeProto MakeShape(const std::vector<int64_t>& dims) {
  tensorflow::TensorShapeProto shape;
  for (int64_t size : dims) shape.add_dim()->set_size(size);
  return shape;
}

// The byte count is not compared with dtype and dims, so the caller has to keep them consistent,
// or can make them differ on purpose.
tensorflow::TensorProto ContentTensor(tensorflow::DataType dtype, const std::vector<int64_t>& dims,
                                      const std::string& bytes) {
  tensorflow::TensorProto tensor;
  tensor.set_dtype(dtype);
  *tensor.mutable_tensor_shape() = MakeShape(dims);
  tensor.set_tensor_content(bytes);
  return tensor;
}

namespace {

template <class T>
std::string Bytes(const std::vector<T>& values) {
  std::string bytes(values.size() * sizeof(T), '\0');
  // An empty vector may return a null data(), which memcpy must not receive even for zero bytes.
  if (!values.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

}  // namespace

std::string FloatBytes(const std::vector<float>& values) {
  return Bytes(values);
}
std::string Int32Bytes(const std::vector<int32_t>& values) {
  return Bytes(values);
}

TfNode TfGraph::Node(const std::string& name, const std::string& op,
                     std::initializer_list<std::string> inputs) {
  // The explicit vector selects the other overload; passing the list itself would call this one
  // again without end.
  return Node(name, op, std::vector<std::string>(inputs));
}

TfNode TfGraph::Node(const std::string& name, const std::string& op,
                     const std::vector<std::string>& inputs) {
  // Protobuf keeps the address of a repeated message stable as more are added, so an earlier
  // TfNode stays usable after further Node calls, as long as def lives and its nodes are not
  // removed.
  tensorflow::NodeDef* node = def.add_node();
  node->set_name(name);
  node->set_op(op);
  for (const std::string& input : inputs) node->add_input(input);
  return TfNode(node);
}

TfNode TfGraph::Placeholder(const std::string& name, const std::vector<int64_t>& dims,
                            tensorflow::DataType dtype) {
  return Node(name, "Placeholder").Type("dtype", dtype).Shape("shape", dims);
}

TfNode TfGraph::Const(const std::string& name, const tensorflow::TensorProto& tensor) {
  // The attribute is taken from the tensor, so the two types agree.
  return Node(name, "Const").Type("dtype", tensor.dtype()).Tensor("value", tensor);
}

TfNode TfGraph::FloatConst(const std::string& name, const std::vector<int64_t>& dims,
                           const std::vector<float>& values) {
  return Const(name, ContentTensor(tensorflow::DT_FLOAT, dims, FloatBytes(values)));
}

TfNode TfGraph::Int32Const(const std::string& name, const std::vector<int64_t>& dims,
                           const std::vector<int32_t>& values) {
  return Const(name, ContentTensor(tensorflow::DT_INT32, dims, Int32Bytes(values)));
}

std::string TfGraph::Binary() const {
  return def.SerializeAsString();
}

std::string TfGraph::Text() const {
  std::string text;
  google::protobuf::TextFormat::PrintToString(def, &text);
  return text;
}

// The lambda runs at once because the delegated constructor needs finished bytes. A format other
// than text gets the binary serialization.
TfLoaded::TfLoaded(const tensorflow::GraphDef& def, vtl_graph_format format)
    : TfLoaded(format == VTL_GRAPH_FORMAT_TF_TEXT
                   ? [&] {
                       std::string text;
                       google::protobuf::TextFormat::PrintToString(def, &text);
                       return text;
                     }()
                   : def.SerializeAsString(),
               format) {}

TfLoaded::TfLoaded(const std::string& bytes, vtl_graph_format format) {
  static const char empty = 0;
  status = vtlLoadGraphFromBuffer(nullptr, bytes.size(), bytes.empty() ? &empty : bytes.data(),
                                  format, &graph);
}

TfLoaded::~TfLoaded() {
  vtlReleaseGraph(graph);
}

std::vector<vtl_op> Operations(vtl_graph graph) {
  vtl_ops ops{};
  // A failed query gives an empty list, which looks the same as a graph without operations.
  if (vtlGetGraphOperations(graph, &ops) != VTL_OK) return {};
  // Copies the handles out of the returned array, not the operations behind them.
  return std::vector<vtl_op>(ops.items, ops.items + ops.num_items);
}

vtl_op FindOperation(vtl_graph graph, const std::string& name) {
  VTL::Graph& g = *VTL::FromHandle(graph);
  // Checked first, so that FindNode's result is dereferenced only for a name the graph has. The
  // graph handle itself must not be null.
  if (!g.HasOperation(name)) return nullptr;
  return VTL::ToHandle(g.FindNode(name)->op.get());
}

}  // namespace vtl_test
