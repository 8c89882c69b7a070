// The ONNX importer: the import context that every converter receives, and its toolkit.
#pragma once

#include <onnx/onnx_pb.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "graph/graph.h"
#include "import/common/forwarding.h"
#include "vtl/vtl.h"

namespace VTL {

class OnnxGraphImporter;

// Converts the node at the importer's position; returns the number of nodes it consumed.
using OnnxConverter = int32_t (*)(OnnxGraphImporter& importer);

// The converters by ONNX operator name, compared exactly.
const std::unordered_map<std::string, OnnxConverter>& OnnxOpConverters();

// An attribute type code as messages name it ("float", "graph", "unknown(13)").
std::string OnnxAttributeTypeName(int32_t type);

// A tensor read from the model: its info and its element bytes, little-endian.
struct OnnxTensorData {
  vtl_tensor_info info{};
  std::vector<uint8_t> data;
};

// The whole import of a parsed model; no partly built graph escapes.
std::unique_ptr<Graph> ImportOnnxGraph(const onnx::ModelProto& model);

// -140 "Unsupported ONNX data type: <code>" for a code without a data type of ours.
vtl_dtype FromOnnxDataType(int32_t code);
// The first value of float32 or float16 data; -180 "Unsupported data type: <name>" otherwise.
float ReadScalarAsFloat(const void* data, vtl_dtype dtype);
// -100 "Tensor <name> is empty" when the field is empty and empty tensors are refused.
void CheckTensorNotEmpty(bool allow_empty, bool field_is_empty, const std::string& name);
// The axis in [0, r) for the layout's axis count r; -180 outside [-r, r).
int32_t NormalizeOnnxAxis(int32_t axis, vtl_layout layout);
// Each dim narrowed to 32 bits, a symbolic dim as 0; -110 "Error parsing input shape" for neither.
std::vector<uint32_t> ReadOnnxShape(const onnx::TensorShapeProto& shape);

class OnnxGraphImporter {
 public:
  struct Opset {
    std::string domain;
    int64_t version = 0;
  };
  struct ModelHeader {
    int64_t ir_version = 0;
    std::vector<Opset> opsets;
    std::string producer_name;
    std::string producer_version;
    std::string domain;
    int64_t model_version = 0;
    std::string doc_string;
  };
  // A positional input of an operator whose inputs an opset may omit; status 0 ignores it.
  struct OptionalSlot {
    int64_t slot;
    int32_t status;
  };

  OnnxGraphImporter(const onnx::ModelProto& model, Graph& graph);

  // The opset version of the default domain ("" or "ai.onnx"), the first such entry;
  // -100 "Model has no opset import for the default domain" without one.
  int64_t DefaultOpsetVersion() const;

  // Driver.
  void ReadModelInfo(const onnx::ModelProto& model);
  void LogModelInfo() const;
  void DetectLayout();
  int32_t ConvertNode();
  int32_t CreateCustomOperation(vtl_op_type type);

  // Node access; offsets count from the node being converted.
  const onnx::NodeProto& GetNode(int32_t offset = 0) const;
  static const onnx::AttributeProto* FindAttribute(const onnx::NodeProto& node,
                                                   const std::string& name);
  // The current node's attribute; -110 "Attribute not found: <name>" when absent.
  const onnx::AttributeProto& GetAttribute(const std::string& name) const;
  // The first output's name, or the node's name without outputs; warns of further outputs.
  const std::string& GetOutputName(int32_t offset);
  std::vector<std::string> GetInputNames(int32_t offset) const;
  // Resolves names (the current node's inputs when empty) through forwarding; a name:k reference
  // without an operation of its own adds a Port. expected -1 checks no count.
  std::vector<GraphNode*> GetInputs(int32_t expected, const std::vector<std::string>& names = {});
  // -100 "Initializer not found :<name>".
  const onnx::TensorProto& FindInitializer(const std::string& name) const;
  // The initializer of that name, or null; the first entry of a name wins.
  const onnx::TensorProto* LookupInitializer(const std::string& name) const;

  // Graph building.
  GraphNode* AddOperation(const vtl_op_desc& desc);
  void ForwardNode(GraphNode* from, GraphNode* to);
  GraphNode* AddGraphInput(const onnx::ValueInfoProto& input);
  // Input i goes to slots[i]; an ignored slot or an empty initializer gives null (the latter is
  // removed from the graph when nothing else consumes it).
  std::map<int64_t, GraphNode*> ResolveOptionalInputs(
      const std::map<GraphNode*, bool>& initializer_nodes, const std::vector<OptionalSlot>& slots,
      const std::map<int64_t, std::string>& slot_names);
  // Removes each distinct node once, only a constant made from an initializer that no operation
  // consumes, and drops its forwarding entry; returns the nodes removed.
  std::vector<GraphNode*> RemoveUnusedInitializers(const std::vector<GraphNode*>& nodes);

  // Attribute values and layout arithmetic.
  // From "auto_pad" and "pads" for the layout's spatial axes; pads are filled for 605 only.
  // -110 "Bad pads parameter: <count>" below two values per spatial axis or two spatial axes.
  void GetPadding(vtl_layout layout, vtl_padding& padding, std::vector<uint32_t>& pads_begin,
                  std::vector<uint32_t>& pads_end);
  // The first two entries of an unsigned list attribute as int32;
  // -110 "Bad <name> parameter: <count>" below two entries.
  static void ReadAttributePair(const onnx::AttributeProto& attribute, int32_t (&values)[2]);
  // The first two values as int32 (narrowed).
  static void CopyPair(const std::vector<uint32_t>& values, int32_t (&out)[2]);
  // Copies axes into a description's fixed array; -110 "Bad <name> parameter: <count>" above five.
  static void CopyAxes(const std::vector<int32_t>& axes, int32_t (&out)[5], size_t& count,
                       const char* name);

  // Initializers.
  std::map<GraphNode*, bool> AddInitializerInputs(bool allow_empty);
  std::pair<GraphNode*, bool> GetOrAddInitializer(const std::string& name,
                                                  const onnx::TensorProto& tensor,
                                                  bool allow_empty);
  OnnxTensorData ReadInitializer(const onnx::TensorProto& tensor, bool allow_empty) const;
  // The named initializer read as for a Const, for a converter that reads its values directly:
  // data shorter than its dims need, or than one element, fails -100 "Tensor <name> has <n> bytes
  // of data, expected <m>".
  OnnxTensorData ReadInitializerValues(const std::string& name) const;
  vtl_layout GetInitializerLayout(const onnx::TensorProto& tensor) const;
  // Whether the initializer holds at least one byte of data, as ReadInitializer reports it.
  static bool HasData(const onnx::TensorProto& tensor);

  // Constant builders; the values' native bytes are the constant's data.
  GraphNode* AddConstOperation(const std::string& name, vtl_dtype dtype, vtl_layout layout,
                               std::vector<uint32_t> shape, std::vector<uint8_t> values);
  GraphNode* AddConstOperation(const std::string& name, vtl_dtype dtype, vtl_layout layout,
                               std::vector<uint32_t> shape, std::vector<float> values);
  GraphNode* AddConstOperation(const std::string& name, vtl_dtype dtype, vtl_layout layout,
                               std::vector<uint32_t> shape, std::vector<int32_t> values);
  // An int32 constant of layout C holding the values.
  GraphNode* AddInt32VectorConst(const std::string& name, const std::vector<int32_t>& values);

  // Converters: families are one routine per type code.
  int32_t ConvertUnaryOp(vtl_op_type type);
  int32_t ConvertBinaryOp(vtl_op_type type);
  // Celu, Elu, LeakyRelu and ThresholdedRelu: one input and a required "alpha".
  int32_t ConvertAlphaActivation(vtl_op_type type);
  int32_t ConvertConv();
  int32_t ConvertPoolOp(vtl_op_type type);
  int32_t ConvertGlobalAveragePool();
  int32_t ConvertReduceOp(vtl_op_type type);
  int32_t ConvertReshape();
  int32_t ConvertSqueeze();
  int32_t ConvertUnsqueeze();
  int32_t ConvertTranspose();
  int32_t ConvertConcat();
  int32_t ConvertSlice();
  int32_t ConvertPad();
  int32_t ConvertDepthToSpace();
  int32_t ConvertSpaceToDepth();
  int32_t ConvertGemm();
  int32_t ConvertMatMul();
  int32_t ConvertConvTranspose();
  int32_t ConvertBatchNormalization();
  int32_t ConvertLRN();
  int32_t ConvertQuantizeLinear();
  int32_t ConvertResize();
  int32_t ConvertUpsample();
  int32_t ConvertConstant();
  int32_t ConvertCast();
  int32_t ConvertClip();
  int32_t ConvertSelu();
  int32_t ConvertTopK();

  // The model's graph (its default instance when the model has none).
  const onnx::GraphProto* graph_proto;
  // 240 or 241: the layout of four-axis graph inputs.
  vtl_layout layout = VTL_LAYOUT_NCHW;
  Graph* graph;
  int32_t current = 0;
  int32_t remaining = 0;
  // For every node the importer added, the node a later reference to it resolves to.
  NodeForwarding forwarding;
  ModelHeader header;

 private:
  // One input reference, resolved through forwarding (adding its Port when it needs one).
  GraphNode* ResolveInput(const std::string& name);
  // The tensor's info; its data is `bytes`, which points into the model when the raw bytes need no
  // conversion and into `converted` otherwise.
  vtl_tensor_info ReadTensor(const onnx::TensorProto& tensor, bool allow_empty,
                             std::vector<uint8_t>& converted, std::string_view& bytes) const;

  // Initializers by name (the model's own text), first entry first, with their position in the
  // model's list.
  std::unordered_map<std::string_view, std::pair<const onnx::TensorProto*, int>> initializers_;
  // The constants made from initializers: the only nodes the importer ever removes.
  std::unordered_set<GraphNode*> initializer_consts_;
};

}  // namespace VTL
