// Describing an operation back as a public description.
#include <cstring>

#include "graph/describe.h"
#include "ops/op_type_registry.h"

namespace VTL {
namespace {

// The inputs of the caller-defined operation this thread described last.
thread_local std::vector<vtl_op> described_custom_inputs;

vtl_op Producer(const AbstractTensor* tensor) {
  const AbstractTensor* output = AsAbstractTensor(tensor);
  return output ? ToHandle(output->owner) : nullptr;
}

// Data type, layout and the stored dimensions of the record's single output.
template <class P>
vtl_tensor_info InfoOf(const P& params) {
  vtl_tensor_info info{};
  info.dtype = static_cast<vtl_dtype>(params.output_dtypes.at(0));
  info.layout = static_cast<vtl_layout>(params.output_layouts.at(0));
  for (size_t i = 0; i < params.shape.size() && i < 5; ++i) info.shape[i] = params.shape[i];
  return info;
}

template <class P>
void DescribeBinary(const AbstractOp& op, vtl_op_desc& desc) {
  const P& params = GetParamsAs<P>(op);
  desc.binary.input1 = Producer(params.input1);
  desc.binary.input2 = Producer(params.input2);
}

}  // namespace

void GetOperationDesc(const AbstractOp& op, vtl_op_desc& desc) {
  desc.op_type = op.GetType();
  desc.op_name = op.GetName().c_str();
  std::memset(desc.bytes, 0, sizeof(desc.bytes));
  switch (op.GetType()) {
    case VTL_OP_ADD:
      return DescribeBinary<AddParams>(op, desc);
    case VTL_OP_DIV:
      return DescribeBinary<DivParams>(op, desc);
    case VTL_OP_ASSIGN: {
      const auto& p = GetParamsAs<AssignParams>(op);
      desc.assign.variable = Producer(p.variable);
      desc.assign.value = Producer(p.value);
      return;
    }
    case VTL_OP_IDENTITY:
      desc.unary.input = Producer(GetParamsAs<IdentityParams>(op).input);
      return;
    case VTL_OP_CONST: {
      const auto& p = GetParamsAs<ConstParams>(op);
      desc.constant.info = InfoOf(p);
      desc.constant.data = p.data.empty() ? nullptr : p.data.data();
      return;
    }
    case VTL_OP_PLACEHOLDER:
      desc.placeholder.info = InfoOf(GetParamsAs<PlaceholderParams>(op));
      return;
    case VTL_OP_QUANTIZE_LINEAR: {
      const auto& p = GetParamsAs<QuantizeLinearParams>(op);
      desc.quantize_linear.input = Producer(p.input);
      desc.quantize_linear.scale = Producer(p.scale);
      desc.quantize_linear.zero_point = Producer(p.zero_point);
      return;
    }
    case VTL_OP_TOP_K: {
      const auto& p = GetParamsAs<TopKParams>(op);
      desc.top_k.input = Producer(p.input);
      desc.top_k.axis = p.axis;
      desc.top_k.k = p.k;
      return;
    }
    case VTL_OP_VARIABLE:
      desc.unary.input = Producer(GetParamsAs<VariableParams>(op).value);
      return;
    default:
      break;
  }
  if (!IsGraphOpTypeRegistered(op.GetType()))
    throw Exception(VTL_ERROR_NOT_IMPLEMENTED)
        << "Cannot get description for operation: " << op.GetName() << ":" << op.GetType();
  const auto& p = GetParamsAs<CustomParams>(op);
  described_custom_inputs.clear();
  for (const AbstractTensor* input : p.inputs) described_custom_inputs.push_back(Producer(input));
  desc.custom.num_inputs = described_custom_inputs.size();
  desc.custom.inputs = described_custom_inputs.data();
}

}  // namespace VTL
