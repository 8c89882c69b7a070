// Builds ONNX models for tests and loads them through the exports.
#pragma once

#include <gtest/gtest.h>
#include <onnx/onnx_pb.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "graph/graph.h"
#include "vtl/vtl.h"

namespace vtl_test {

// A dim given as this value is symbolic ("N").
inline constexpr int64_t kSymbolicDim = std::numeric_limits<int64_t>::min();

class OnnxBuilder {
 public:
  // ir_version 8 and the default domain at opset 13.
  OnnxBuilder();

  onnx::GraphProto& Graph() { return *model.mutable_graph(); }
  OnnxBuilder& ClearOpsets();
  OnnxBuilder& Opset(const std::string& domain, int64_t version);

  // A graph input of a tensor type; without dims it has no shape.
  onnx::ValueInfoProto& Input(const std::string& name, int32_t elem_type = onnx::TensorProto::FLOAT,
                              const std::vector<int64_t>& dims = {1, 3, 8, 8});
  onnx::NodeProto& Node(const std::string& op_type, const std::vector<std::string>& inputs,
                        const std::vector<std::string>& outputs, const std::string& name = "");

  // Initializers: raw bytes, or the typed fields.
  onnx::TensorProto& Raw(const std::string& name, int32_t data_type,
                         const std::vector<int64_t>& dims, const std::string& bytes);
  template <class T>
  onnx::TensorProto& RawValues(const std::string& name, int32_t data_type,
                               const std::vector<int64_t>& dims, const std::vector<T>& values) {
    std::string bytes(values.size() * sizeof(T), '\0');
    if (!values.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
    return Raw(name, data_type, dims, bytes);
  }
  onnx::TensorProto& Floats(const std::string& name, const std::vector<int64_t>& dims,
                            const std::vector<float>& values);
  // int32_data, for INT32, UINT8, FLOAT16 and the like.
  onnx::TensorProto& Int32s(const std::string& name, int32_t data_type,
                            const std::vector<int64_t>& dims, const std::vector<int32_t>& values);
  onnx::TensorProto& Int64s(const std::string& name, const std::vector<int64_t>& dims,
                            const std::vector<int64_t>& values);

  std::string Binary() const;
  std::string Text() const;

  onnx::ModelProto model;
};

// Attributes of every type a node may carry.
onnx::AttributeProto& Attr(onnx::NodeProto& node, const std::string& name, float value);
onnx::AttributeProto& Attr(onnx::NodeProto& node, const std::string& name, int64_t value);
onnx::AttributeProto& Attr(onnx::NodeProto& node, const std::string& name, const char* value);
onnx::AttributeProto& Attr(onnx::NodeProto& node, const std::string& name,
                           const std::vector<float>& values);
onnx::AttributeProto& Attr(onnx::NodeProto& node, const std::string& name,
                           const std::vector<int64_t>& values);
onnx::AttributeProto& Attr(onnx::NodeProto& node, const std::string& name,
                           const std::vector<std::string>& values);
onnx::AttributeProto& Attr(onnx::NodeProto& node, const std::string& name,
                           const onnx::TensorProto& value);
// An attribute of any type code, without a value; a code the schema does not know only reaches
// the binary form.
onnx::AttributeProto& AttrOfType(onnx::NodeProto& node, const std::string& name, int32_t type);

// Loads a model through vtlLoadGraphFromBuffer as binary (420) or printed text (430).
vtl_status LoadOnnx(const onnx::ModelProto& model, vtl_graph_format format, vtl_graph* graph);

// A loaded graph, released at the end, and its operations as described through the exports.
class OnnxImportTest : public testing::Test {
 protected:
  ~OnnxImportTest() override;

  // Loads the builder's model in the format; a success keeps the graph.
  vtl_status Load(vtl_graph_format format = VTL_GRAPH_FORMAT_ONNX_BUFFER);
  // Loads both ways and expects the same status and last error from each; returns the status.
  vtl_status LoadBoth();
  std::vector<vtl_op> Ops() const;
  // The graph behind the handle, its operations' names in order, and one operation by name
  // (a missing one fails the test and gives null).
  VTL::Graph& G() const;
  std::vector<std::string> OpNames() const;
  VTL::GraphNode* Node(const std::string& name) const;
  vtl_op Op(const std::string& name) const;
  vtl_op_type TypeOf(const std::string& name) const;
  // The names of the operation's input operations, in order.
  std::vector<std::string> InputsOf(const std::string& name) const;
  // Through vtlGetOperationDesc, for the types it describes (Const, Placeholder, Add...).
  vtl_op_desc Describe(const std::string& name) const;
  // A Const's data bytes (empty without data).
  std::vector<uint8_t> ConstBytes(const std::string& name) const;
  void Release();

  OnnxBuilder model_;
  vtl_graph graph_ = nullptr;
};

}  // namespace vtl_test
