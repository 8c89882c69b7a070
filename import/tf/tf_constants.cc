// Constants and variables of a GraphDef, and the constants converters add of their own.
#include <cstring>

#include "base/exception.h"
#include "base/handles.h"
#include "diagnostics/log.h"
#include "import/common/constants.h"
#include "import/common/narrow.h"
#include "import/common/values.h"
#include "import/tf/tf_importer.h"
#include "ops/tensor_desc.h"

namespace VTL {
namespace {

// The compressed form of a typed list: fewer values than elements repeat the last, none gives
// zeros.
template <class Stored, class Values>
std::vector<uint8_t> ExpandValues(const Values& values, uint64_t element_count) {
  std::vector<uint8_t> bytes(element_count * sizeof(Stored));
  const uint64_t given = std::min<uint64_t>(values.size(), element_count);
  for (uint64_t i = 0; i < element_count; ++i) {
    if (given == 0) break;
    const Stored value =
        static_cast<Stored>(values.Get(static_cast<int>(i < given ? i : given - 1)));
    std::memcpy(bytes.data() + i * sizeof(Stored), &value, sizeof(Stored));
  }
  return bytes;
}

std::vector<uint8_t> ReadTypedValues(const tensorflow::TensorProto& tensor, vtl_dtype dtype,
                                     uint64_t element_count) {
  switch (dtype) {
    case VTL_DTYPE_FLOAT32:
      return ExpandValues<float>(tensor.float_val(), element_count);
    case VTL_DTYPE_FLOAT16:
      // Each entry holds one value's 16 bits.
      return ExpandValues<uint16_t>(tensor.half_val(), element_count);
    default:
      return ExpandValues<int32_t>(tensor.int_val(), element_count);
  }
}

}  // namespace

GraphNode* TfGraphImporter::AddConstOperation(const std::string& name, vtl_dtype dtype,
                                              vtl_layout layout, const std::vector<uint32_t>& shape,
                                              const void* data, size_t size) {
  GraphNode* node = AddConstNode(*graph, name, dtype, layout, shape, data, size);
  forwarding[node] = node;
  return node;
}

GraphNode* TfGraphImporter::AddConstOperation(const std::string& name, vtl_dtype dtype,
                                              vtl_layout layout, const std::vector<uint32_t>& shape,
                                              const std::vector<uint8_t>& data) {
  return AddConstOperation(name, dtype, layout, shape, data.data(), data.size());
}

GraphNode* TfGraphImporter::AddInt32ConstOperation(const std::string& name,
                                                   const std::vector<int32_t>& values) {
  const std::vector<uint8_t> bytes = ConvertValues(values, VTL_DTYPE_INT32);
  const uint32_t count = NarrowCast<uint32_t>(values.size());
  return AddConstOperation(name, VTL_DTYPE_INT32, VTL_LAYOUT_C, {count}, bytes);
}

int32_t TfGraphImporter::ConvertConst() {
  const tensorflow::NodeDef& node = Node();
  const tensorflow::TensorProto& tensor = GetAttribute("value").tensor();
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
  if (dtype != tensor_dtype)
    throw Exception(VTL_ERROR_INTERNAL)
        << "Mismatching data type: " << dtype << " and tensor data type: " << tensor_dtype;
  const std::vector<uint32_t> shape = FromTfShape(tensor.tensor_shape());
  const bool initial_value = node.name().find("/initial_value") != std::string::npos;
  const vtl_layout layout =
      LayoutFromShape(shape, initial_value ? VTL_LAYOUT_NHWC : VTL_LAYOUT_HWIO);
  const std::string& content = tensor.tensor_content();
  if (!content.empty()) {
    AddConstOperation(node.name(), dtype, layout, shape, content.data(), content.size());
    return 1;
  }
  const TensorDesc desc(dtype, layout, shape);
  AddConstOperation(node.name(), dtype, layout, shape,
                    ReadTypedValues(tensor, dtype, desc.element_count));
  return 1;
}

int32_t TfGraphImporter::ConvertVariableV2() {
  const tensorflow::NodeDef& variable = Node();
  if (current + 1 >= graph_def->node_size() || graph_def->node(current + 1).op() != "Assign")
    throw Exception(VTL_ERROR_UNSUPPORTED_DATA) << "Expected Assign after Variable";
  const tensorflow::NodeDef& assign = graph_def->node(current + 1);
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
