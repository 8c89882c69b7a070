// The GraphDef importer: its state, the toolkit every converter shares, and the converters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "graph/graph.h"
#include "import/common/forwarding.h"
#include "import/tf/graph_def.pb.h"
#include "ops/params.h"
#include "vtl/vtl.h"

namespace VTL {

// A node's input references, as the GraphDef holds them.
using InputNames = google::protobuf::RepeatedPtrField<std::string>;

class TfGraphImporter;

// Converts the node at the importer's `current` index; returns the number of nodes consumed.
using TfConverter = int32_t (*)(TfGraphImporter& importer);

// The converters by exact TensorFlow operation name, built once.
const std::map<std::string, TfConverter>& TfOpConverters();

std::unique_ptr<Graph> ImportTfGraph(const tensorflow::GraphDef& graph_def);
// Before any node converts: the compressed Consts of the whole GraphDef must fit the import's
// expansion limit together (ChargeExpansion, with the Const's "Error parsing " prefix), so that a
// refused model has expanded nothing.
void CheckConstantExpansion(const tensorflow::GraphDef& graph_def);

class TfGraphImporter {
 public:
  TfGraphImporter(const tensorflow::GraphDef& graph_def, Graph& graph);

  const tensorflow::GraphDef* graph_def;
  Graph* graph;
  // The node that later references to an added node receive.
  NodeForwarding forwarding;
  int32_t current = 0;
  int32_t remaining = 0;

  // Driver.
  const tensorflow::NodeDef& Node() const { return graph_def->node(current); }
  int32_t ConvertNode();
  int32_t CreateCustomOperation(vtl_op_type code);

  // Toolkit. Input counts: -140 "Expected <n> inputs, got <m>: <references>".
  const InputNames& CheckInputCount(size_t expected) const;
  // "name:k" becomes a Port named like the reference, on the node that name forwards to.
  std::vector<GraphNode*> GetInputs(size_t expected);
  GraphNode* AddOperation(const vtl_op_desc& desc);
  void ForwardNode(GraphNode* from, GraphNode* to);
  const tensorflow::AttrValue* FindAttribute(const std::string& name) const;
  // -140 "Attribute not found: <name>".
  const tensorflow::AttrValue& GetAttribute(const std::string& name) const;
  // A required integer attribute; outside int32 -140 "Could not apply narrow cast for <value>".
  int32_t GetInt32Attribute(const std::string& name) const;
  // A required integer list with at least `min_count` entries, else -110
  // "Bad <name> parameter: <count>"; another kind reads as an empty list.
  std::vector<int32_t> GetInt32ListAttribute(const std::string& name, size_t min_count) const;
  // The same for an optional list: empty when absent.
  std::vector<int32_t> FindInt32ListAttribute(const std::string& name, size_t min_count) const;
  // A later node of the GraphDef, not yet converted, names this node as an input.
  bool IsReferencedLater(const std::string& name);
  // Removes a replaced constant unless something in the graph or a later node consumes it.
  bool RemoveUnusedConstant(GraphNode* node);

  // Constants and variables.
  GraphNode* AddConstOperation(const std::string& name, vtl_dtype dtype, vtl_layout layout,
                               const std::vector<uint32_t>& shape,
                               const std::vector<uint8_t>& data);
  GraphNode* AddConstOperation(const std::string& name, vtl_dtype dtype, vtl_layout layout,
                               const std::vector<uint32_t>& shape, const void* data, size_t size);
  GraphNode* AddInt32ConstOperation(const std::string& name, const std::vector<int32_t>& values);
  int32_t ConvertConst();
  int32_t ConvertVariableV2();

  // Elementwise families, one routine per family over the operation type.
  int32_t ConvertUnaryOp(vtl_op_type type);
  int32_t ConvertBinaryOp(vtl_op_type type);

  // Tensor and shape converters.
  int32_t ConvertPlaceholder();
  int32_t ConvertIdentity();
  int32_t ConvertAssign();
  int32_t ConvertReshape();
  int32_t ConvertSqueeze();
  int32_t ConvertExpandDims();
  int32_t ConvertTranspose();
  int32_t ConvertConcatV2();
  int32_t ConvertPack();
  int32_t ConvertFill();
  int32_t ConvertTopKV2();
  int32_t ConvertStridedSlice();

  // Layer and activation converters.
  int32_t ConvertConv2DBackpropInput();
  int32_t ConvertFusedBatchNorm();
  int32_t ConvertBiasAdd();
  int32_t ConvertDepthToSpace();
  int32_t ConvertSpaceToDepth();
  int32_t ConvertElu();
  int32_t ConvertLeakyRelu();
  int32_t ConvertSelu();
  int32_t ConvertThresholdedRelu();
  int32_t ConvertRelu6();

  // Convolution, pooling, reduction and resize families.
  int32_t ConvertConvOp(vtl_op_type type);
  int32_t ConvertPoolOp(vtl_op_type type);
  int32_t ConvertReduceOp(vtl_op_type type);
  int32_t ConvertResizeOp(vtl_op_type type);

  // Pads.
  int32_t ConvertPad();
  int32_t ConvertPadV2();

 private:
  // For each name, the index of the last node that references it; built on first use.
  std::unordered_map<std::string, int32_t> last_reference_;
  bool references_indexed_ = false;
};

// -140 "Expected <n> inputs, got <m>: <references>" for any node.
const InputNames& CheckInputCount(const tensorflow::NodeDef& node, size_t expected);

// "NHWC" 241, "NCHW" 240; else -180 "Unsupported data format: <s>".
vtl_layout ParseDataFormat(const std::string& format);
// "SAME" 615, "VALID" 620, "EXPLICIT" 605; else -140 "Unknown padding: <s>".
vtl_padding ParsePadding(const std::string& padding);
// float 100, int32 121, half 101; else -140 "Unsupported TF data type: <t>".
vtl_dtype FromTfDataType(int32_t type);
// Unknown (negative) sizes become 0; sizes beyond 32 bits fail the narrow cast.
std::vector<uint32_t> FromTfShape(const tensorflow::TensorShapeProto& shape);
// Each value outside int32 fails the narrow cast.
std::vector<int32_t> ToInt32Vector(const tensorflow::AttrValue::ListValue& list);

// The layout of a tensor by its rank: 0 Scalar, 1 C, 2 HW, 4 `four_dims`; else -140
// "Unknown data layout, shape: <dims>".
vtl_layout LayoutFromShape(const std::vector<uint32_t>& dims, vtl_layout four_dims);
vtl_layout LayoutFromShape(const std::vector<int32_t>& dims, vtl_layout four_dims);

// The record of a Const node; -140 "Requested params for Const, having params for <type>".
const ConstParams& GetConstParams(const GraphNode& node);
// A copy of its bytes, or the bytes read four at a time.
std::vector<uint8_t> GetConstData(const GraphNode& node);
std::vector<int32_t> GetConstInt32Data(const GraphNode& node);
std::vector<uint32_t> GetConstUint32Data(const GraphNode& node);
// Its first element in its own data type as a float (float16 widened, int32 converted);
// -140 "Input data is empty" for a constant without data.
float GetConstFirstAsFloat(const GraphNode& node);
// -140 "Input data is empty".
void CheckInputDataNotEmpty(size_t size);

// Copies at most the array's capacity and returns the real count, which creation refuses
// when it exceeds the capacity.
template <size_t N>
size_t CopyAxes(const std::vector<int32_t>& values, int32_t (&axes)[N]) {
  for (size_t i = 0; i < values.size() && i < N; ++i) axes[i] = values[i];
  return values.size();
}

// A description with its per-type part zeroed. It points at the name, which must outlive it.
vtl_op_desc MakeDesc(vtl_op_type type, const std::string& name);
vtl_op_desc MakeDesc(vtl_op_type type, std::string&& name) = delete;

}  // namespace VTL
