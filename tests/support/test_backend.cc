/*
 * Implements a backend whose hooks do little work: the model logs hook calls by name, in the order
 * they arrive, and answers from its ModelSetup. The context creates tensors over plain vectors and
 * models from next_model, and notes the arguments it was given. Tests set the setup beforehand and
 * read the recorded fields afterwards.
 */
#include "tests/support/test_backend.h"

#include <algorithm>
#include <cstring>

#include "base/exception.h"

namespace vtl_test {

vtl_tensor_info Info(vtl_dtype dtype, vtl_layout layout, std::vector<uint32_t> dims) {
  // Starts zeroed, so axes beyond dims stay 0. dims must fit the fixed shape array.
  vtl_tensor_info info{};
  info.dtype = dtype;
  info.layout = layout;
  std::copy(dims.begin(), dims.end(), info.shape);
  return info;
}

TestTensor::TestTensor(const vtl_tensor_info* info) : VTL::TensorBase(info) {
  memory.resize(Desc().byte_size);
}

void* TestTensor::DoMap(size_t* size) {
  if (size) *size = memory.size();
  return memory.data();
}

void TestTensor::DoUnmap(void*) {
  ++unmaps;
}

void TestTensor::DoCopy(VTL::TensorBase& dst) {
  // The reference cast throws std::bad_cast when the destination is not a TestTensor.
  auto& target = dynamic_cast<TestTensor&>(dst);
  // Copies the smaller of the two sizes: 16 bytes into a 64-byte target leave its last 48
  // untouched.
  std::memcpy(target.memory.data(), memory.data(), std::min(memory.size(), target.memory.size()));
  ++copies;
}

TestModel::TestModel(ModelSetup model_setup) : setup(std::move(model_setup)) {}

TestModel::~TestModel() {
  if (destroyed) *destroyed = true;
}

void TestModel::SetDynamicParam(const char* key, uint32_t value) {
  if (!setup.keeps_dynamic_params) return VTL::ModelBase::SetDynamicParam(key, value);
  dynamic_params[key] = value;
}

// When the model keeps parameters, at() throws std::out_of_range for a key that was not set
// before.
void TestModel::GetDynamicParam(const char* key, uint32_t* value) {
  if (!setup.keeps_dynamic_params) return VTL::ModelBase::GetDynamicParam(key, value);
  *value = dynamic_params.at(key);
}

void TestModel::DoSetInputInfo(const std::string& name, const vtl_tensor_info& info) {
  calls.push_back("DoSetInputInfo " + name);
  inputs_seen.push_back(info);
}

void TestModel::CheckTensorInfo(VTL::TensorBase& tensor, const vtl_tensor_info& expected) {
  if (!setup.accepts_any_tensor) VTL::ModelBase::CheckTensorInfo(tensor, expected);
}

void TestModel::DoGetOutputInfo(VTL::TensorInfoMap& outputs) {
  calls.push_back("DoGetOutputInfo");
  for (const auto& output : setup.outputs) outputs[output.name] = output.info;
}

void TestModel::DoInit(VTL::TensorInfoMap&) {
  calls.push_back("DoInit");
}

vtl_memory_info TestModel::DoGetMemoryInfo() {
  return {setup.memory_size};
}

void TestModel::DoSetInput(const std::string& name, VTL::TensorBase&) {
  calls.push_back("DoSetInput " + name);
}

void TestModel::DoSetOutput(const std::string& name, VTL::TensorBase&) {
  calls.push_back("DoSetOutput " + name);
}

std::unique_ptr<VTL::TensorBase> TestContext::DoCreateTensor(const vtl_tensor_info* info,
                                                             vtl_access_mode mode) {
  mode_seen = mode;
  return std::make_unique<TestTensor>(info);
}

std::unique_ptr<VTL::ModelBase> TestContext::DoCreateModel(VTL::Graph&, const vtl_strings* qos_keys,
                                                           const int32_t* qos_values) {
  qos_keys_seen = qos_keys;
  qos_values_seen = qos_values;
  // The setup is copied, so later changes to next_model do not reach this model.
  auto model = std::make_unique<TestModel>(next_model);
  // Taken before ownership moves to the caller.
  last_model = model.get();
  return model;
}

}  // namespace vtl_test
