// Constants and variables of a GraphDef, and the constants converters add of their own.
#include <algorithm>
#include <cstring>
#include <span>

#include "base/data_types.h"
#include "base/exception.h"
#include "base/handles.h"
#include "diagnostics/log.h"
#include "import/common/constants.h"
#include "import/common/narrow.h"
#include "import/common/node_loop.h"
#include "import/common/values.h"
#include "import/tf/tf_importer.h"
#include "ops/tensor_desc.h"

namespace VTL {
namespace {

// The typed list that holds a tensor's values of that data type, and the type each value takes
// in the constant's data.
template <class Visit>
void VisitTypedList(const tensorflow::TensorProto& tensor, vtl_dtype dtype, Visit&& visit) {
  // FromTfDataType yields only float32, int32 and float16, so the default case is the int32 one.
  // The second argument carries no value of interest: its type tells the visitor how wide each
  // stored element is.
  switch (dtype) {
    case VTL_DTYPE_FLOAT32:
      return visit(tensor.float_val(), float{});
    case VTL_DTYPE_FLOAT16:
      // Each entry holds one value's 16 bits.
      return visit(tensor.half_val(), uint16_t{});
    default:
      return visit(tensor.int_val(), int32_t{});
  }
}

// The compressed form of a typed list: fewer values than elements repeat the last, none leaves
// the zeros.
template <class Stored, class Values>
void ExpandValues(const Values& values, std::span<uint8_t> bytes) {
  const uint64_t element_count = bytes.size() / sizeof(Stored);
  // Values beyond the element count are ignored, so a list that is too long cannot write past the
  // buffer.
  const uint64_t given = std::min<uint64_t>(values.size(), element_count);
  if (given == 0) return;
  Stored value{};
  for (uint64_t i = 0; i < element_count; ++i) {
    // Past the given values, `value` keeps the last one read: 4 elements with the list {1, 2}
    // become 1, 2, 2, 2. For half data the cast cuts each 32-bit entry down to its 16 bits.
    if (i < given) value = static_cast<Stored>(values.Get(static_cast<int>(i)));
    // A byte copy, because the span promises no alignment for Stored.
    std::memcpy(bytes.data() + i * sizeof(Stored), &value, sizeof(Stored));
  }
}

// These names must stay the same as the ones ConvertConst only logs. If they differed,
// CompressedBytes would charge for a constant that is never expanded, or miss one that is.
bool IsModelInformation(const std::string& name) {
  return name == "Version" || name == "Description";
}

// The bytes that a Const converts to beyond the values its typed list holds: 0 for another
// node, for packed bytes and for a Const that its conversion refuses before it expands.
uint64_t CompressedBytes(const tensorflow::NodeDef& node) {
  if (node.op() != "Const" || IsModelInformation(node.name())) return 0;
  const auto value = node.attr().find("value");
  if (value == node.attr().end() || !value->second.tensor().tensor_content().empty()) return 0;
  const tensorflow::TensorProto& tensor = value->second.tensor();
  try {
    const vtl_dtype dtype = FromTfDataType(tensor.dtype());
    const std::vector<uint32_t> shape = FromTfShape(tensor.tensor_shape());
    // Built only for its element count and byte size; no node comes of it.
    const TensorDesc desc(dtype, LayoutFromShape(shape, VTL_LAYOUT_HWIO), shape);
    uint64_t given = 0;
    VisitTypedList(tensor, dtype, [&](const auto& values, auto) { given = values.size(); });
    // A float32 shape {1000} with one listed value counts 4000 - 1 * 4 = 3996 bytes. The min keeps
    // the unsigned subtraction from wrapping when the list holds more values than the shape has
    // elements.
    return desc.byte_size - std::min(given, desc.element_count) * GetElementSize(dtype);
  } catch (const Exception&) {
    // The error is dropped here because ConvertConst runs the same type and shape translation and
    // raises it when the loop reaches this node.
    return 0;
  }
}

}  // namespace

void CheckConstantExpansion(const tensorflow::GraphDef& graph_def) {
  // One total runs through the whole loop, so many small constants count together just as one
  // large one does.
  uint64_t total = 0;
  for (const tensorflow::NodeDef& node : graph_def.node()) {
    const uint64_t bytes = CompressedBytes(node);
    if (bytes == 0) continue;
    // The wrapper is used for its error prefix; the returned 1 is the node count its callback has
    // to supply, and nothing here reads it.
    ConvertNodeWithPrefix(node.name(), node.op(), [&] {
      ChargeExpansion(total, bytes, node.name());
      return 1;
    });
  }
}

GraphNode* TfGraphImporter::AddConstOperation(const std::string& name, vtl_dtype dtype,
                                              vtl_layout layout, const std::vector<uint32_t>& shape,
                                              const void* data, size_t size) {
  GraphNode* node = AddConstNode(*graph, name, dtype, layout, shape, data, size);
  // A new constant forwards to itself. GetInputs resolves each reference through this map, so a
  // node needs an entry before a later node can name it.
  forwarding[node] = node;
  return node;
}

GraphNode* TfGraphImporter::AddConstOperation(const std::string& name, vtl_dtype dtype,
                                              vtl_layout layout, const std::vector<uint32_t>& shape,
                                              const std::vector<uint8_t>& data) {
  return AddConstOperation(name, dtype, layout, shape, data.data(), data.size());
}

// Makes a rank 1 constant whose only dimension is the number of values: {0, 2, 1} gets the shape
// {3}.
GraphNode* TfGraphImporter::AddInt32ConstOperation(const std::string& name,
                                                   const std::vector<int32_t>& values) {
  const std::vector<uint8_t> bytes = ConvertValues(values, VTL_DTYPE_INT32);
  const uint32_t count = NarrowCast<uint32_t>(values.size());
  return AddConstOperation(name, VTL_DTYPE_INT32, VTL_LAYOUT_C, {count}, bytes);
}

int32_t TfGraphImporter::ConvertConst() {
  const tensorflow::NodeDef& node = Node();
  const tensorflow::TensorProto& tensor = GetAttribute("value").tensor();
  // Both information names are handled before any type is translated, since FromTfDataType refuses
  // the int64 and string tensors they carry. They add no node to the graph.
  if (node.name() == "Version") {
    if (tensor.int64_val_size() > 0) {
      VTL_LOG(LOG_INFO) << "Model version: " << static_cast<long long>(tensor.int64_val(0));
    }
    return 1;
  }
  if (node.name() == "Description") {
    if (tensor.string_val_size() > 0) {
      VTL_LOG(LOG_INFO) << "Model description: " << tensor.string_val(0);
    }
    return 1;
  }
  const vtl_dtype dtype = FromTfDataType(GetAttribute("dtype").type());
  const vtl_dtype tensor_dtype = FromTfDataType(tensor.dtype());
  // The tensor's own type must agree with the attribute, because `dtype` alone decides below which
  // typed list is read and how wide the elements are.
  if (dtype != tensor_dtype)
    throw Exception(VTL_ERROR_INTERNAL)
        << "Mismatching data type: " << dtype << " and tensor data type: " << tensor_dtype;
  const std::vector<uint32_t> shape = FromTfShape(tensor.tensor_shape());
  // The choice matters only for four dimensions; LayoutFromShape settles the smaller ranks without
  // it.
  const bool initial_value = node.name().find("/initial_value") != std::string::npos;
  const vtl_layout layout =
      LayoutFromShape(shape, initial_value ? VTL_LAYOUT_NHWC : VTL_LAYOUT_HWIO);
  const std::string& content = tensor.tensor_content();
  // Packed bytes take precedence: when they are present, the typed list is not read.
  if (!content.empty()) {
    AddConstOperation(node.name(), dtype, layout, shape, content.data(), content.size());
    return 1;
  }
  // The callback writes straight into the bytes it is handed, so the expanded data needs no
  // temporary buffer. The type of `stored` selects the element width for ExpandValues.
  GraphNode* constant =
      AddFilledConstNode(*graph, node.name(), dtype, layout, shape, [&](std::span<uint8_t> bytes) {
        VisitTypedList(tensor, dtype, [&](const auto& values, auto stored) {
          ExpandValues<decltype(stored)>(values, bytes);
        });
      });
  // This path does not go through AddConstOperation, so it makes the forwarding entry itself.
  forwarding[constant] = constant;
  return 1;
}

// Handles a VariableV2 and the Assign right behind it as one unit. The result is a single variable
// operation whose input is the assigned value, and returning 2 moves the driver past the Assign.
int32_t TfGraphImporter::ConvertVariableV2() {
  const tensorflow::NodeDef& variable = Node();
  // The bounds test has to come first, as the variable may be the last node.
  if (current + 1 >= graph_def->node_size() || graph_def->node(current + 1).op() != "Assign")
    throw Exception(VTL_ERROR_UNSUPPORTED_DATA) << "Expected Assign after Variable";
  const tensorflow::NodeDef& assign = graph_def->node(current + 1);
  // Input 0 names the variable and input 1 its value. The qualified call is needed because the
  // member function of the same name hides this one.
  const InputNames& references = VTL::CheckInputCount(assign, 2);
  if (references[0] != variable.name())
    throw Exception(VTL_ERROR_UNSUPPORTED_DATA)
        << "Assign after Variable has input: " << references[0]
        << ", expected: " << variable.name();
  GraphNode* value = graph->FindNode(references[1]);
  vtl_op_desc desc = MakeDesc(VTL_OP_VARIABLE, variable.name());
  desc.unary.input = ToHandle(value->op.get());
  AddOperation(desc);
  return 2;
}

}  // namespace VTL
