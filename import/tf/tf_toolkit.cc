// What every GraphDef converter shares: inputs, operations, attributes and code translations.
#include <cstring>
#include <string>

#include "base/exception.h"
#include "base/handles.h"
#include "base/std_errors.h"
#include "graph/op_desc.h"
#include "import/common/constants.h"
#include "import/common/narrow.h"
#include "import/common/values.h"
#include "import/tf/tf_importer.h"

namespace VTL {

// Gives converters the steps between a GraphDef node and a graph operation. A converter can take
// its producers from GetInputs, read attributes of the node at `current`, fill a description begun
// with MakeDesc and pass it to AddOperation. The forwarding map ties these steps together:
// GetInputs resolves references through it, so redirected nodes are seen by later consumers.
// Translations of types, formats and paddings throw on a value they do not know. The remaining
// helpers read constants back out of the graph.
vtl_op_desc MakeDesc(vtl_op_type type, const std::string& name) {
  vtl_op_desc desc{};
  desc.op_type = type;
  desc.op_name = name.c_str();
  return desc;
}

const InputNames& CheckInputCount(const tensorflow::NodeDef& node, size_t expected) {
  if (static_cast<size_t>(node.input_size()) != expected) {
    const std::vector<std::string> references(node.input().begin(), node.input().end());
    throw Exception(VTL_ERROR_INTERNAL) << "Expected " << expected << " inputs, got "
                                        << references.size() << ": " << Join{&references, ", "};
  }
  return node.input();
}

const InputNames& TfGraphImporter::CheckInputCount(size_t expected) const {
  return VTL::CheckInputCount(Node(), expected);
}

// Returns one node per reference, in input order; a reference listed twice appears twice. Reading
// inputs can add Port operations to the graph.
std::vector<GraphNode*> TfGraphImporter::GetInputs(size_t expected) {
  const InputNames& references = CheckInputCount(expected);
  std::vector<GraphNode*> inputs;
  inputs.reserve(expected);
  for (const std::string& reference : references) {
    const size_t colon = reference.find(':');
    // The first use of "split:1" creates its Port; later uses find an operation of that full name
    // and skip this block.
    if (colon != std::string::npos && !graph->HasOperation(reference)) {
      // Through the forwarding map, so that a reference to output 0 of a redirected node sees
      // the node it was redirected to.
      GraphNode* producer = UnorderedMapAt(forwarding, graph->FindNode(reference.substr(0, colon)));
      // "split:1" gives the producer "split" and port 1.
      const int port = Stoi(reference.substr(colon + 1));
      vtl_op_desc desc = MakeDesc(VTL_OP_PORT, reference);
      desc.port.input = ToHandle(producer->op.get());
      desc.port.port = static_cast<uint32_t>(port);
      AddOperation(desc);
    }
    // Here the full reference is looked up, so "split:1" finds its Port, while a plain name finds
    // the node itself. This relies on AddOperation having entered a new Port in the forwarding
    // map.
    inputs.push_back(UnorderedMapAt(forwarding, graph->FindNode(reference)));
  }
  return inputs;
}

GraphNode* TfGraphImporter::AddOperation(const vtl_op_desc& desc) {
  return AddForwardedOperation(*graph, forwarding, desc);
}

void TfGraphImporter::ForwardNode(GraphNode* from, GraphNode* to) {
  VTL::ForwardNode(forwarding, from, to);
}

// The result points into the GraphDef's own attribute map, or is null when the node has no such
// attribute.
const tensorflow::AttrValue* TfGraphImporter::FindAttribute(const std::string& name) const {
  const auto& attributes = Node().attr();
  auto found = attributes.find(name);
  return found == attributes.end() ? nullptr : &found->second;
}

const tensorflow::AttrValue& TfGraphImporter::GetAttribute(const std::string& name) const {
  const tensorflow::AttrValue* value = FindAttribute(name);
  if (!value) throw Exception(VTL_ERROR_INTERNAL) << "Attribute not found: " << name;
  return *value;
}

int32_t TfGraphImporter::GetInt32Attribute(const std::string& name) const {
  return NarrowCast<int32_t>(GetAttribute(name).i());
}

namespace {

std::vector<int32_t> ReadInt32List(const tensorflow::AttrValue& value, const std::string& name,
                                   size_t min_count) {
  std::vector<int32_t> values = ToInt32Vector(value.list());
  // Only a lower bound: longer lists pass, and a minimum of 0 accepts an empty one.
  if (values.size() < min_count)
    throw Exception(VTL_ERROR_BAD_PARAMETER) << "Bad " << name << " parameter: " << values.size();
  return values;
}

}  // namespace

std::vector<int32_t> TfGraphImporter::GetInt32ListAttribute(const std::string& name,
                                                            size_t min_count) const {
  return ReadInt32List(GetAttribute(name), name, min_count);
}

std::vector<int32_t> TfGraphImporter::FindInt32ListAttribute(const std::string& name,
                                                             size_t min_count) const {
  const tensorflow::AttrValue* value = FindAttribute(name);
  // An absent attribute skips the minimum count, but one that is present and too short still
  // throws.
  return value ? ReadInt32List(*value, name, min_count) : std::vector<int32_t>{};
}

bool TfGraphImporter::IsReferencedLater(const std::string& name) {
  if (!references_indexed_) {
    // One pass over every reference keeps each query constant-time.
    for (int32_t i = 0; i < graph_def->node_size(); ++i) {
      for (const std::string& reference : graph_def->node(i).input()) {
        // Indices ascend, so the last write leaves the highest one. "split:1" is entered both in
        // full and as "split", so a query for the producer's name also sees uses of its ports.
        last_reference_[reference] = i;
        const size_t colon = reference.find(':');
        if (colon != std::string::npos) last_reference_[reference.substr(0, colon)] = i;
      }
    }
    references_indexed_ = true;
  }
  auto found = last_reference_.find(name);
  // Strictly greater, so a use by the node being converted does not count: with the last reference
  // at 7 and `current` at 7 the answer is false.
  return found != last_reference_.end() && found->second > current;
}

bool TfGraphImporter::RemoveUnusedConstant(GraphNode* node) {
  // Nodes not yet converted have left no trace in the graph, so the GraphDef must be asked as well
  // as the graph's own consumers.
  if (IsReferencedLater(node->op->GetName())) return false;
  if (!RemoveIfUnconsumed(*graph, node)) return false;
  // The pointer serves only as a key here. Leaving the entry would keep a removed node in the map.
  forwarding.erase(node);
  return true;
}

vtl_layout ParseDataFormat(const std::string& format) {
  if (format == "NHWC") return VTL_LAYOUT_NHWC;
  if (format == "NCHW") return VTL_LAYOUT_NCHW;
  throw Exception(VTL_ERROR_UNSUPPORTED_DATA) << "Unsupported data format: " << format;
}

vtl_padding ParsePadding(const std::string& padding) {
  if (padding == "SAME") return VTL_PADDING_SAME_UPPER;
  if (padding == "VALID") return VTL_PADDING_VALID;
  if (padding == "EXPLICIT") return VTL_PADDING_EXPLICIT;
  throw Exception(VTL_ERROR_INTERNAL) << "Unknown padding: " << padding;
}

vtl_dtype FromTfDataType(int32_t type) {
  switch (type) {
    case tensorflow::DT_FLOAT:
      return VTL_DTYPE_FLOAT32;
    case tensorflow::DT_INT32:
      return VTL_DTYPE_INT32;
    case tensorflow::DT_HALF:
      return VTL_DTYPE_FLOAT16;
    default:
      throw Exception(VTL_ERROR_INTERNAL) << "Unsupported TF data type: " << type;
  }
}

std::vector<uint32_t> FromTfShape(const tensorflow::TensorShapeProto& shape) {
  std::vector<uint32_t> dims;
  dims.reserve(shape.dim_size());
  // Dimensions keep their order and number, so the rank survives: {-1, 224, 224, 3} becomes {0,
  // 224, 224, 3}.
  for (const auto& dim : shape.dim())
    dims.push_back(dim.size() < 0 ? 0 : NarrowCast<uint32_t>(dim.size()));
  return dims;
}

std::vector<int32_t> ToInt32Vector(const tensorflow::AttrValue::ListValue& list) {
  return NarrowVector<int32_t>(list.i());
}

namespace {

template <class T>
vtl_layout LayoutForRank(const std::vector<T>& dims, vtl_layout four_dims) {
  // Only the rank decides, not the sizes. Rank 3 and ranks above 4 have no layout here and throw.
  switch (dims.size()) {
    case 0:
      return VTL_LAYOUT_SCALAR;
    case 1:
      return VTL_LAYOUT_C;
    case 2:
      return VTL_LAYOUT_HW;
    case 4:
      return four_dims;
    default:
      throw Exception(VTL_ERROR_INTERNAL) << "Unknown data layout, shape: " << Join{&dims, ", "};
  }
}

template <class T>
std::vector<T> ReadWords(const ConstParams& params) {
  // The division drops an incomplete last word: 10 bytes give two 4-byte values.
  std::vector<T> values(params.data.size() / sizeof(T));
  // An empty vector may hand out a null pointer, which memcpy must not receive even for zero
  // bytes.
  if (!values.empty()) std::memcpy(values.data(), params.data.data(), values.size() * sizeof(T));
  return values;
}

}  // namespace

vtl_layout LayoutFromShape(const std::vector<uint32_t>& dims, vtl_layout four_dims) {
  return LayoutForRank(dims, four_dims);
}

vtl_layout LayoutFromShape(const std::vector<int32_t>& dims, vtl_layout four_dims) {
  return LayoutForRank(dims, four_dims);
}

const ConstParams& GetConstParams(const GraphNode& node) {
  return GetParamsAs<ConstParams>(*node.op);
}

std::vector<uint8_t> GetConstData(const GraphNode& node) {
  return GetConstParams(node).data;
}

// The stored bits are taken as they are, without looking at the constant's data type, so the
// caller has to know that it holds 32-bit integers.
std::vector<int32_t> GetConstInt32Data(const GraphNode& node) {
  return ReadWords<int32_t>(GetConstParams(node));
}

std::vector<uint32_t> GetConstUint32Data(const GraphNode& node) {
  return ReadWords<uint32_t>(GetConstParams(node));
}

void CheckInputDataNotEmpty(size_t size) {
  if (size == 0) throw Exception(VTL_ERROR_INTERNAL) << "Input data is empty";
}

float GetConstFirstAsFloat(const GraphNode& node) {
  const ConstParams& params = GetConstParams(node);
  const std::vector<uint8_t>& data = params.data;
  const vtl_dtype dtype = node.op->GetOutputDataType(0);
  const size_t element_size = dtype == VTL_DTYPE_FLOAT16 ? 2 : 4;
  // Data shorter than one element is reported as empty, so that the copies below stay inside the
  // buffer: 3 bytes of a float32 constant throw.
  CheckInputDataNotEmpty(data.size() < element_size ? 0 : data.size());
  float value = 0.0f;
  if (dtype == VTL_DTYPE_FLOAT16) {
    uint16_t half = 0;
    std::memcpy(&half, data.data(), sizeof(half));
    // HalfToFloat returns the float's bit pattern, so it is copied rather than converted: half
    // 0x3C00 becomes 0x3F800000, which is 1.0.
    const uint32_t bits = HalfToFloat(half);
    std::memcpy(&value, &bits, sizeof(value));
  } else if (dtype == VTL_DTYPE_INT32) {
    int32_t integer = 0;
    std::memcpy(&integer, data.data(), sizeof(integer));
    // A float holds integers exactly only up to 2^24 in magnitude; 16777217 becomes 16777216.
    value = static_cast<float>(integer);
  } else {
    std::memcpy(&value, data.data(), sizeof(value));
  }
  return value;
}

}  // namespace VTL
