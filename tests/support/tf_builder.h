// A small builder of GraphDefs, and loading one through the buffer export as binary or text.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "import/tf/graph_def.pb.h"
#include "vtl/vtl.h"

namespace vtl_test {

// One node under construction; each setter adds an attribute and returns the builder.
class TfNode {
 public:
  explicit TfNode(tensorflow::NodeDef* node) : node_(node) {}

  TfNode& Int(const std::string& name, int64_t value);
  TfNode& Float(const std::string& name, float value);
  TfNode& String(const std::string& name, const std::string& value);
  TfNode& Bool(const std::string& name, bool value);
  TfNode& Type(const std::string& name, tensorflow::DataType value);
  TfNode& Shape(const std::string& name, const std::vector<int64_t>& dims);
  TfNode& Ints(const std::string& name, const std::vector<int64_t>& values);
  TfNode& Shapes(const std::string& name, const std::vector<std::vector<int64_t>>& shapes);
  TfNode& Tensor(const std::string& name, const tensorflow::TensorProto& tensor);

  tensorflow::NodeDef& def() { return *node_; }

 private:
  tensorflow::AttrValue& Attr(const std::string& name) { return (*node_->mutable_attr())[name]; }
  tensorflow::NodeDef* node_;
};

tensorflow::TensorShapeProto MakeShape(const std::vector<int64_t>& dims);
// A tensor with its bytes in tensor_content.
tensorflow::TensorProto ContentTensor(tensorflow::DataType dtype, const std::vector<int64_t>& dims,
                                      const std::string& bytes);
// The bytes of a few values as stored.
std::string FloatBytes(const std::vector<float>& values);
std::string Int32Bytes(const std::vector<int32_t>& values);
template <class T>
std::vector<uint8_t> BytesOf(const std::vector<T>& values) {
  std::vector<uint8_t> bytes(values.size() * sizeof(T));
  if (!bytes.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

class TfGraph {
 public:
  TfNode Node(const std::string& name, const std::string& op,
              std::initializer_list<std::string> inputs = {});
  TfNode Node(const std::string& name, const std::string& op,
              const std::vector<std::string>& inputs);
  // A float32 NHWC Placeholder unless told otherwise.
  TfNode Placeholder(const std::string& name, const std::vector<int64_t>& dims = {1, 8, 8, 3},
                     tensorflow::DataType dtype = tensorflow::DT_FLOAT);
  // A Const holding the tensor, with the matching "dtype".
  TfNode Const(const std::string& name, const tensorflow::TensorProto& tensor);
  TfNode FloatConst(const std::string& name, const std::vector<int64_t>& dims,
                    const std::vector<float>& values);
  TfNode Int32Const(const std::string& name, const std::vector<int64_t>& dims,
                    const std::vector<int32_t>& values);

  std::string Binary() const;
  std::string Text() const;

  tensorflow::GraphDef def;
};

// The two buffer formats every GraphDef test loads.
inline constexpr vtl_graph_format kTfFormats[] = {VTL_GRAPH_FORMAT_TF_BUFFER,
                                                  VTL_GRAPH_FORMAT_TF_TEXT};

// A graph loaded from a buffer, released with it.
class TfLoaded {
 public:
  TfLoaded(const tensorflow::GraphDef& def, vtl_graph_format format);
  explicit TfLoaded(const std::string& bytes, vtl_graph_format format);
  ~TfLoaded();
  TfLoaded(const TfLoaded&) = delete;
  TfLoaded& operator=(const TfLoaded&) = delete;

  vtl_status status = VTL_OK;
  vtl_graph graph = nullptr;
};

// The graph's operations in insertion order, as handles.
std::vector<vtl_op> Operations(vtl_graph graph);
// An operation by its name, or null.
vtl_op FindOperation(vtl_graph graph, const std::string& name);

}  // namespace vtl_test
