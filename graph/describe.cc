// Describing an operation back as a public description.
#include <cstring>
#include <unordered_map>

#include "graph/describe.h"
#include "graph/input_refs.h"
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

// The fields a described type writes beyond its input handles.
void DescribeFields(const BasicParams&, vtl_op_desc&) {}
void DescribeFields(const ConstParams& p, vtl_op_desc& desc) {
  desc.constant.info = InfoOf(p);
  desc.constant.data = p.data.empty() ? nullptr : p.data.data();
}
void DescribeFields(const PlaceholderParams& p, vtl_op_desc& desc) {
  desc.placeholder.info = InfoOf(p);
}
void DescribeFields(const TopKParams& p, vtl_op_desc& desc) {
  desc.top_k.axis = p.axis;
  desc.top_k.k = p.k;
}

// The variant of a built-in type starts with its input handles, in the order of the record's.
template <class P>
void Describe(const AbstractOp& op, vtl_op_desc& desc) {
  const P& params = GetParamsAs<P>(op);
  size_t slot = 0;
  ForEachInputRef(params, [&](Ref input) {
    const vtl_op handle = Producer(input);
    std::memcpy(desc.bytes + slot++ * sizeof(handle), &handle, sizeof(handle));
  });
  DescribeFields(params, desc);
}

using Describer = void (*)(const AbstractOp& op, vtl_op_desc& desc);

// The describable built-in types.
const std::unordered_map<int32_t, Describer> kDescribers = {
    {VTL_OP_ADD, &Describe<AddParams>},
    {VTL_OP_DIV, &Describe<DivParams>},
    {VTL_OP_ASSIGN, &Describe<AssignParams>},
    {VTL_OP_IDENTITY, &Describe<IdentityParams>},
    {VTL_OP_CONST, &Describe<ConstParams>},
    {VTL_OP_PLACEHOLDER, &Describe<PlaceholderParams>},
    {VTL_OP_QUANTIZE_LINEAR, &Describe<QuantizeLinearParams>},
    {VTL_OP_TOP_K, &Describe<TopKParams>},
    {VTL_OP_VARIABLE, &Describe<VariableParams>},
};

}  // namespace

void GetOperationDesc(const AbstractOp& op, vtl_op_desc& desc) {
  desc.op_type = op.GetType();
  desc.op_name = op.GetName().c_str();
  std::memset(desc.bytes, 0, sizeof(desc.bytes));
  auto describer = kDescribers.find(op.GetType());
  if (describer != kDescribers.end()) return describer->second(op, desc);
  if (!IsGraphOpTypeRegistered(op.GetType()))
    throw Exception(VTL_ERROR_NOT_IMPLEMENTED)
        << "Cannot get description for operation: " << op.GetName() << ":" << op.GetType();
  described_custom_inputs.clear();
  ForEachInputRef(GetParamsAs<CustomParams>(op),
                  [](Ref input) { described_custom_inputs.push_back(Producer(input)); });
  desc.custom.num_inputs = described_custom_inputs.size();
  desc.custom.inputs = described_custom_inputs.data();
}

}  // namespace VTL
