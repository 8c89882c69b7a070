// Initializers as constants, tensor reading, the data type map and the constant builders.
#include <algorithm>
#include <bit>
#include <cstring>

#include "base/data_types.h"
#include "base/exception.h"
#include "import/common/constants.h"
#include "import/common/narrow.h"
#include "import/common/values.h"
#include "import/onnx/onnx_importer.h"
#include "ops/layout.h"
#include "ops/tensor_desc.h"

namespace VTL {
namespace {

// Turns the tensors stored in an ONNX model into constant nodes of the graph, and reads their
// values for converters that need them directly. Reading goes through ReadTensor, which yields the
// tensor's info and a view of its bytes: the model's own raw bytes where they can be used as they
// are, otherwise a buffer filled from the typed fields or from narrowed int64 values.
// GetOrAddInitializer makes the constant and records it in `forwarding`, which later name
// resolution relies on. The layout of a four-axis tensor depends on the node at `current`, so
// these methods must run while the node that uses the tensor is being converted.
template <class T>
void AppendBytes(std::vector<uint8_t>& bytes, T value) {
  uint8_t raw[sizeof(T)];
  std::memcpy(raw, &value, sizeof(T));
  bytes.insert(bytes.end(), raw, raw + sizeof(T));
}

// Each value narrowed to T and appended in T's little-endian bytes.
template <class T, class Range>
void AppendNarrowed(std::vector<uint8_t>& bytes, const Range& values) {
  bytes.reserve(bytes.size() + values.size() * sizeof(T));
  for (const auto& value : values) AppendBytes(bytes, NarrowCast<T>(value));
}

// Used when the tensor has no raw bytes. The data type selects the field, and several types share
// int32_data: three UINT8 values there become 3 bytes, three FLOAT16 values become 6. A type
// without a case here is refused even if FromOnnxDataType knows it, so INT8 works as raw data but
// not as typed values.
void ReadTypedField(const onnx::TensorProto& tensor, bool allow_empty,
                    std::vector<uint8_t>& bytes) {
  const std::string& name = tensor.name();
  switch (tensor.data_type()) {
    case onnx::TensorProto::FLOAT:
      CheckTensorNotEmpty(allow_empty, tensor.float_data().empty(), name);
      bytes.resize(tensor.float_data_size() * sizeof(float));
      // An empty field may have a null data pointer, which memcpy must not receive even for zero
      // bytes.
      if (!bytes.empty()) std::memcpy(bytes.data(), tensor.float_data().data(), bytes.size());
      break;
    case onnx::TensorProto::UINT8:
      CheckTensorNotEmpty(allow_empty, tensor.int32_data().empty(), name);
      AppendNarrowed<uint8_t>(bytes, tensor.int32_data());
      break;
    case onnx::TensorProto::INT32:
      CheckTensorNotEmpty(allow_empty, tensor.int32_data().empty(), name);
      AppendNarrowed<int32_t>(bytes, tensor.int32_data());
      break;
    case onnx::TensorProto::INT64:
      CheckTensorNotEmpty(allow_empty, tensor.int64_data().empty(), name);
      // Narrowed to four bytes per value, as in ReadRawInt64, because ReadTensor reports every
      // INT64 tensor as int32.
      AppendNarrowed<int32_t>(bytes, tensor.int64_data());
      break;
    case onnx::TensorProto::FLOAT16:
      CheckTensorNotEmpty(allow_empty, tensor.int32_data().empty(), name);
      // Each int32 entry carries the bit pattern of one half float, so the low 16 bits are the
      // value and no numeric conversion takes place.
      AppendNarrowed<uint16_t>(bytes, tensor.int32_data());
      break;
    default:
      throw Exception(VTL_ERROR_UNSUPPORTED_DATA)
          << "Unsupported data type: " << tensor.data_type();
  }
}

// INT64 raw data: the tensor's values, each narrowed to int32. Data too short for them is
// refused like any short data, in the model's own bytes.
void ReadRawInt64(const onnx::TensorProto& tensor, std::vector<uint8_t>& bytes) {
  const std::string& raw = tensor.raw_data();
  // Starting at 1 makes a tensor without dims need one value. Dims {2, 3} give a count of 6 and 48
  // needed bytes; raw data beyond that is not read.
  uint64_t count = 1;
  bool overflow = false;
  for (int64_t dim : tensor.dims())
    overflow |= dim < 0 || __builtin_mul_overflow(count, static_cast<uint64_t>(dim), &count);
  uint64_t needed = 0;
  // After an overflow or a negative dim, `count` is meaningless, so it is replaced below by the
  // number of whole values the raw data holds, which keeps the loop inside the data.
  overflow |= __builtin_mul_overflow(count, sizeof(int64_t), &needed);
  // Dims that do not fit fail where the dims are read.
  if (overflow)
    count = raw.size() / sizeof(int64_t);
  else if (raw.size() < needed)
    throw Exception(VTL_ERROR_BAD_MODEL) << "Tensor " << tensor.name() << " has " << raw.size()
                                         << " bytes of data, expected " << needed;
  bytes.reserve(count * sizeof(int32_t));
  for (uint64_t i = 0; i < count; ++i) {
    int64_t value;
    // Copied out because the raw bytes are a string's characters and need not be aligned for
    // int64_t.
    std::memcpy(&value, raw.data() + i * sizeof(int64_t), sizeof(int64_t));
    AppendBytes(bytes, NarrowCast<int32_t>(value));
  }
}

}  // namespace

// INT64 has no mapping, so a graph input of that type is refused. ReadTensor does not ask for it,
// since it has already narrowed such values to int32.
vtl_dtype FromOnnxDataType(int32_t code) {
  switch (code) {
    case onnx::TensorProto::FLOAT:
      return VTL_DTYPE_FLOAT32;
    case onnx::TensorProto::UINT8:
      return VTL_DTYPE_UINT8;
    case onnx::TensorProto::INT8:
      return VTL_DTYPE_INT8;
    case onnx::TensorProto::UINT16:
      return VTL_DTYPE_UINT16;
    case onnx::TensorProto::INT16:
      return VTL_DTYPE_INT16;
    case onnx::TensorProto::INT32:
      return VTL_DTYPE_INT32;
    case onnx::TensorProto::FLOAT16:
      return VTL_DTYPE_FLOAT16;
    case onnx::TensorProto::UINT32:
      return VTL_DTYPE_UINT32;
    default:
      throw Exception(VTL_ERROR_INTERNAL) << "Unsupported ONNX data type: " << code;
  }
}

// The data must hold at least one element, which ReadInitializerValues ensures for the tensors it
// returns.
float ReadScalarAsFloat(const void* data, vtl_dtype dtype) {
  switch (dtype) {
    case VTL_DTYPE_FLOAT32: {
      float value;
      std::memcpy(&value, data, sizeof(value));
      return value;
    }
    case VTL_DTYPE_FLOAT16: {
      uint16_t half;
      std::memcpy(&half, data, sizeof(half));
      // The bits are reinterpreted, not converted: 0x3F800000 must become 1.0, not 1065353216.0.
      return std::bit_cast<float>(HalfToFloat(half));
    }
    default:
      throw Exception(VTL_ERROR_UNSUPPORTED_DATA) << "Unsupported data type: " << dtype;
  }
}

void CheckTensorNotEmpty(bool allow_empty, bool field_is_empty, const std::string& name) {
  if (field_is_empty && !allow_empty)
    throw Exception(VTL_ERROR_BAD_MODEL) << "Tensor " << name << " is empty";
}

// Adds the constants for those inputs of the current node that are initializers, and tells for
// each whether it holds data. Inputs named after other nodes' outputs are skipped. The result is
// keyed by node pointer, so its iteration order says nothing about the order of the inputs.
std::map<GraphNode*, bool> OnnxGraphImporter::AddInitializerInputs(bool allow_empty) {
  // The node's initializer inputs, taken in the model's initializer order.
  std::vector<std::pair<int, const onnx::TensorProto*>> found;
  for (const std::string& name : GetNode().input()) {
    auto it = initializers_.find(name);
    if (it != initializers_.end()) found.push_back({it->second.second, it->second.first});
  }
  // Sorting by model position fixes the order in which constants enter the graph and brings
  // repeats together for std::unique. Inputs at positions 5, 2, 5 are added as 2, 5.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  std::map<GraphNode*, bool> result;
  for (const auto& [position, tensor] : found) {
    const auto [node, has_data] = GetOrAddInitializer(tensor->name(), *tensor, allow_empty);
    result.try_emplace(node, has_data);
  }
  return result;
}

bool OnnxGraphImporter::HasData(const onnx::TensorProto& tensor) {
  // Raw bytes count for any type; otherwise the field checked must be the one ReadTypedField
  // reads, where the remaining supported types share int32_data.
  if (!tensor.raw_data().empty()) return true;
  switch (tensor.data_type()) {
    case onnx::TensorProto::FLOAT:
      return !tensor.float_data().empty();
    case onnx::TensorProto::INT64:
      return !tensor.int64_data().empty();
    default:
      return !tensor.int32_data().empty();
  }
}

std::pair<GraphNode*, bool> OnnxGraphImporter::GetOrAddInitializer(const std::string& name,
                                                                   const onnx::TensorProto& tensor,
                                                                   bool allow_empty) {
  // An initializer used by several nodes becomes one constant. The first use fixes its layout, and
  // `allow_empty` has no effect on later uses because the tensor is not read again.
  if (GraphNode* node = graph->LookUp(name)) return {node, HasData(tensor)};
  // Raw bytes go from the model to the constant in the one copy the creation makes.
  std::vector<uint8_t> converted;
  // This view may point into `converted`, so that buffer has to live until the constant has been
  // created.
  std::string_view bytes;
  const vtl_tensor_info info = ReadTensor(tensor, allow_empty, converted, bytes);
  // The number of dims comes from the layout, not from the model, because a one-dim tensor with a
  // single element has the scalar layout.
  const std::vector<uint32_t> dims(info.shape, info.shape + GetLayoutNumDims(info.layout));
  GraphNode* node =
      AddConstNode(*graph, name, info.dtype, info.layout, dims, bytes.data(), bytes.size());
  // The node stands for itself until it is forwarded to another; ResolveInput expects an entry for
  // each node it finds.
  forwarding[node] = node;
  // A Constant node's value tensor comes here too; later nodes may read it, so it is never removed.
  if (LookupInitializer(name) == &tensor) initializer_consts_.insert(node);
  return {node, !bytes.empty()};
}

OnnxTensorData OnnxGraphImporter::ReadInitializer(const onnx::TensorProto& tensor,
                                                  bool allow_empty) const {
  OnnxTensorData result;
  std::string_view bytes;
  result.info = ReadTensor(tensor, allow_empty, result.data, bytes);
  // Converted values already sit in result.data, and assigning a vector from its own elements is
  // not allowed. Only a view into the model needs the copy.
  if (bytes.data() != reinterpret_cast<const char*>(result.data.data()))
    result.data.assign(bytes.begin(), bytes.end());
  return result;
}

OnnxTensorData OnnxGraphImporter::ReadInitializerValues(const std::string& name) const {
  OnnxTensorData tensor = ReadInitializer(FindInitializer(name), false);
  const vtl_tensor_info& info = tensor.info;
  const TensorDesc desc(info.dtype, info.layout,
                        {info.shape, info.shape + GetLayoutNumDims(info.layout)});
  // A shape such as {0, 4} needs no bytes, yet callers read the first value, so one whole element
  // is the minimum. For INT64 the size is measured after narrowing, at four bytes per value.
  const uint64_t needed = std::max(desc.byte_size, GetElementSize(info.dtype));
  if (tensor.data.size() < needed)
    throw Exception(VTL_ERROR_BAD_MODEL) << "Tensor " << name << " has " << tensor.data.size()
                                         << " bytes of data, expected " << needed;
  return tensor;
}

vtl_tensor_info OnnxGraphImporter::ReadTensor(const onnx::TensorProto& tensor, bool allow_empty,
                                              std::vector<uint8_t>& converted,
                                              std::string_view& bytes) const {
  if (tensor.data_location() == onnx::TensorProto::EXTERNAL)
    throw Exception(VTL_ERROR_UNSUPPORTED_DATA)
        << "Tensor " << tensor.name() << " has unsupported external data";
  vtl_tensor_info info{};
  // Must come before the shape is filled: it refuses more than four dims, which bounds the writes
  // to info.shape below.
  info.layout = GetInitializerLayout(tensor);
  const bool is_int64 = tensor.data_type() == onnx::TensorProto::INT64;
  if (!tensor.raw_data().empty() && !is_int64) {
    bytes = tensor.raw_data();
  } else {
    if (!tensor.raw_data().empty())
      ReadRawInt64(tensor, converted);
    else
      ReadTypedField(tensor, allow_empty, converted);
    // The view is taken only after the buffer is complete, because appending can move its storage.
    bytes = std::string_view(reinterpret_cast<const char*>(converted.data()), converted.size());
  }
  info.dtype = is_int64 ? VTL_DTYPE_INT32 : FromOnnxDataType(tensor.data_type());
  for (int i = 0; i < tensor.dims_size(); ++i) info.shape[i] = NarrowCast<uint32_t>(tensor.dims(i));
  return info;
}

vtl_layout OnnxGraphImporter::GetInitializerLayout(const onnx::TensorProto& tensor) const {
  switch (tensor.dims_size()) {
    case 0:
      return VTL_LAYOUT_SCALAR;
    case 1:
      // A single value in a list counts as a scalar: dims {1} give the scalar layout, dims {2}
      // give layout C.
      return tensor.dims(0) < 2 ? VTL_LAYOUT_SCALAR : VTL_LAYOUT_C;
    case 2:
      return VTL_LAYOUT_NC;
    case 3:
      return VTL_LAYOUT_CHW;
    case 4: {
      const std::string& op = GetNode().op_type();
      // Only the operator type is checked, not which input the tensor is, so any four-axis
      // initializer of a convolution is taken as a kernel.
      return op == "Conv" || op == "ConvTranspose" ? VTL_LAYOUT_OIHW : VTL_LAYOUT_NCHW;
    }
    default:
      throw Exception(VTL_ERROR_UNSUPPORTED_DATA)
          << "Tensor has unsupported number of dims: " << tensor.dims_size();
  }
}

// The other overloads end here. The node gets a forwarding entry but is not listed in
// initializer_consts_, so RemoveUnusedInitializers leaves it alone.
GraphNode* OnnxGraphImporter::AddConstOperation(const std::string& name, vtl_dtype dtype,
                                                vtl_layout layout, std::vector<uint32_t> shape,
                                                std::vector<uint8_t> values) {
  GraphNode* node = AddConstNode(*graph, name, dtype, layout, shape, values.data(), values.size());
  forwarding[node] = node;
  return node;
}

// The floats are copied bit for bit and `dtype` only labels them, so it has to match four-byte
// float values.
GraphNode* OnnxGraphImporter::AddConstOperation(const std::string& name, vtl_dtype dtype,
                                                vtl_layout layout, std::vector<uint32_t> shape,
                                                std::vector<float> values) {
  std::vector<uint8_t> bytes(values.size() * sizeof(float));
  if (!bytes.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
  return AddConstOperation(name, dtype, layout, std::move(shape), std::move(bytes));
}

GraphNode* OnnxGraphImporter::AddConstOperation(const std::string& name, vtl_dtype dtype,
                                                vtl_layout layout, std::vector<uint32_t> shape,
                                                std::vector<int32_t> values) {
  std::vector<uint8_t> bytes(values.size() * sizeof(int32_t));
  if (!bytes.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
  return AddConstOperation(name, dtype, layout, std::move(shape), std::move(bytes));
}

// The values {0, 2, 3, 1} give shape {4} and 16 bytes. One value still has layout C here, while a
// one-element initializer would be a scalar.
GraphNode* OnnxGraphImporter::AddInt32VectorConst(const std::string& name,
                                                  const std::vector<int32_t>& values) {
  std::vector<uint8_t> bytes = ConvertValues(values, VTL_DTYPE_INT32);
  const uint32_t count = NarrowCast<uint32_t>(values.size());
  return AddConstOperation(name, VTL_DTYPE_INT32, VTL_LAYOUT_C, {count}, std::move(bytes));
}

}  // namespace VTL
