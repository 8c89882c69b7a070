// Constant, Cast, Clip, Selu and TopK.
#include <cstring>

#include "base/data_types.h"
#include "base/exception.h"
#include "import/common/narrow.h"
#include "import/onnx/onnx_importer.h"
#include "ops/layout.h"

namespace VTL {
namespace {

// A Constant's single value as a Scalar, its list of values as a one-axis constant.
template <class T>
void AddValueConstant(OnnxGraphImporter& importer, const std::string& name, vtl_dtype dtype,
                      std::vector<T> values, bool list) {
  // The shape stays empty for a scalar, while three listed values give {3}. It is built before
  // `values` is moved from, since the size would be lost afterwards.
  std::vector<uint32_t> shape;
  if (list) shape.push_back(NarrowCast<uint32_t>(values.size()));
  importer.AddConstOperation(name, dtype, list ? VTL_LAYOUT_C : VTL_LAYOUT_SCALAR, std::move(shape),
                             std::move(values));
}

float ReadBound(const OnnxGraphImporter& importer, const std::string& name) {
  // The bound becomes a plain number at import time, so the operation gets no input for it. The
  // dtype stored with the tensor decides how its bytes are read.
  const OnnxTensorData tensor = importer.ReadInitializerValues(name);
  return ReadScalarAsFloat(tensor.data.data(), tensor.info.dtype);
}

// k of a two-input TopK: the first value of an int32 initializer, never negative.
uint32_t ReadK(const OnnxGraphImporter& importer, const std::string& name) {
  const OnnxTensorData tensor = importer.ReadInitializerValues(name);
  if (tensor.info.dtype != VTL_DTYPE_INT32)
    throw Exception(VTL_ERROR_UNSUPPORTED_DATA) << "Unsupported data type: " << tensor.info.dtype;
  int32_t k = 0;
  std::memcpy(&k, tensor.data.data(), sizeof(k));
  // NarrowCast checks the sign as well as the round trip: -1 would otherwise pass as 4294967295.
  return NarrowCast<uint32_t>(k);
}

}  // namespace

// Tests the value attributes one after another and adds a constant named after output 0. The
// return value of 1 is the number of nodes consumed. Apart from a whole tensor in `value`, numbers
// end up as float32 or int32.
int32_t OnnxGraphImporter::ConvertConstant() {
  const std::string& name = GetOutputName(0);
  const onnx::NodeProto& node = GetNode();
  // The first value attribute present decides, in this order.
  if (FindAttribute(node, "sparse_value"))
    throw Exception(VTL_ERROR_UNSUPPORTED_DATA) << "Sparse tensor is not supported";
  if (const onnx::AttributeProto* value = FindAttribute(node, "value")) {
    GetOrAddInitializer(name, value->t(), false);
    return 1;
  }
  if (const onnx::AttributeProto* value = FindAttribute(node, "value_float")) {
    AddValueConstant(*this, name, VTL_DTYPE_FLOAT32, std::vector<float>{value->f()}, false);
    return 1;
  }
  if (const onnx::AttributeProto* value = FindAttribute(node, "value_floats")) {
    AddValueConstant(*this, name, VTL_DTYPE_FLOAT32, NarrowVector<float>(value->floats()), true);
    return 1;
  }
  if (const onnx::AttributeProto* value = FindAttribute(node, "value_int")) {
    // The attribute is 64-bit, so 3000000000 throws here instead of wrapping to -1294967296.
    AddValueConstant(*this, name, VTL_DTYPE_INT32,
                     std::vector<int32_t>{NarrowCast<int32_t>(value->i())}, false);
    return 1;
  }
  if (const onnx::AttributeProto* value = FindAttribute(node, "value_ints")) {
    AddValueConstant(*this, name, VTL_DTYPE_INT32, NarrowVector<int32_t>(value->ints()), true);
    return 1;
  }
  if (FindAttribute(node, "value_string") || FindAttribute(node, "value_strings"))
    throw Exception(VTL_ERROR_UNSUPPORTED_DATA) << "String tensor is not supported ";
  // Reached when the node has none of the attributes tested above; the message names only `value`.
  throw Exception(VTL_ERROR_BAD_PARAMETER) << "Attribute not found: value";
}

int32_t OnnxGraphImporter::ConvertCast() {
  vtl_op_desc desc{};
  desc.op_type = VTL_OP_CAST;
  // op_name is a bare pointer into the output name, so that string has to stay alive until
  // AddOperation has used it.
  desc.op_name = GetOutputName(0).c_str();
  GraphNode* input = GetInputs(1)[0];
  // `to` holds an ONNX type code, which is mapped to the library's dtype before the check below.
  // With an int32 input a float32 target throws, while a float32 input passes the check with any
  // target.
  const vtl_dtype target = FromOnnxDataType(NarrowCast<int32_t>(GetAttribute("to").i()));
  // Integers are cast to integers only.
  if (input->op->GetOutputDataType(0) == VTL_DTYPE_INT32 && target != VTL_DTYPE_INT32)
    throw Exception(VTL_ERROR_BAD_PARAMETER)
        << "Bad "
        << "to"
        << " parameter: " << target << ", expected: " << VTL_DTYPE_INT32;
  desc.cast.input = OpHandle(input);
  desc.cast.dtype = target;
  AddOperation(desc);
  return 1;
}

// The bounds are attributes of one input, or initializers of inputs 1 and 2.
int32_t OnnxGraphImporter::ConvertClip() {
  vtl_op_desc desc{};
  desc.op_type = VTL_OP_CLIP;
  desc.op_name = GetOutputName(0).c_str();
  // The number of inputs alone selects the form. Two inputs, such as a tensor and its minimum,
  // match neither and throw.
  const std::vector<std::string> names = GetInputNames(0);
  auto& clip = desc.clip;
  if (names.size() == 1) {
    clip.input = OpHandle(GetInputs(1)[0]);
    clip.min = GetAttribute("min").f();
    clip.max = GetAttribute("max").f();
  } else if (names.size() == 3) {
    // Only the first name is looked up as a node; the bounds are read as numbers.
    clip.input = OpHandle(GetInputs(-1, {names[0]})[0]);
    clip.min = ReadBound(*this, names[1]);
    clip.max = ReadBound(*this, names[2]);
  } else {
    throw Exception(VTL_ERROR_BAD_MODEL) << "Unexpected number of inputs: " << names.size();
  }
  AddOperation(desc);
  return 1;
}

int32_t OnnxGraphImporter::ConvertSelu() {
  vtl_op_desc desc{};
  desc.op_type = VTL_OP_SELU;
  desc.op_name = GetOutputName(0).c_str();
  desc.selu.input = OpHandle(GetInputs(1)[0]);
  // No default is filled in here: alpha and gamma are taken as GetAttribute returns them.
  desc.selu.alpha = GetAttribute("alpha").f();
  desc.selu.gamma = GetAttribute("gamma").f();
  AddOperation(desc);
  return 1;
}

// k is an attribute of one input, or an initializer of input 1; the axis defaults to the last.
int32_t OnnxGraphImporter::ConvertTopK() {
  vtl_op_desc desc{};
  desc.op_type = VTL_OP_TOP_K;
  desc.op_name = GetOutputName(0).c_str();
  AddInitializerInputs(false);
  const std::vector<std::string> names = GetInputNames(0);
  // Kept as a pointer because an absent axis and an explicit 0 mean different things; it is tested
  // again once the input's layout is known.
  const onnx::AttributeProto* axis_attribute = FindAttribute(GetNode(), "axis");
  // Narrowed before the inputs are read; the attribute says whether it is set (g++ 12 warns
  // falsely on an optional here).
  const int32_t axis = axis_attribute ? NarrowCast<int32_t>(axis_attribute->i()) : 0;
  GraphNode* input = nullptr;
  auto& top_k = desc.top_k;
  if (names.size() == 1) {
    input = GetInputs(1)[0];
    // A negative k throws here, and so does one above 4294967295.
    top_k.k = NarrowCast<uint32_t>(GetAttribute("k").i());
  } else if (names.size() == 2) {
    input = GetInputs(-1, {names[0]})[0];
    top_k.k = ReadK(*this, names[1]);
  } else {
    throw Exception(VTL_ERROR_BAD_MODEL) << "Unexpected number of inputs: " << names.size();
  }
  top_k.input = OpHandle(input);
  // An explicit axis is passed on unchanged, even a negative one. Without it, an input of four
  // dimensions gives 3; the cast comes before the subtraction to keep the result signed.
  top_k.axis = axis_attribute
                   ? axis
                   : static_cast<int32_t>(GetLayoutNumDims(input->op->GetOutputLayout(0))) - 1;
  AddOperation(desc);
  return 1;
}

}  // namespace VTL
