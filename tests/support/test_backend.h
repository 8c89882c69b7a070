// A small backend on the context, model and tensor bases, recording what the bases ask of it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/context_base.h"
#include "runtime/model_base.h"
#include "runtime/tensor_base.h"

namespace vtl_test {

// A tensor whose storage is an ordinary vector, so a test can look at the bytes without mapping
// it. The counters record calls to the hooks; a copy is counted on the source, not on the
// destination.
class TestTensor : public VTL::TensorBase {
 public:
  explicit TestTensor(const vtl_tensor_info* info);
  // Sized once by the constructor from the descriptor's byte_size. DoMap hands out a pointer into
  // it, so resizing it while mapped would leave that pointer dangling.
  std::vector<uint8_t> memory;
  int unmaps = 0;
  int copies = 0;

 protected:
  void* DoMap(size_t* size) override;
  void DoUnmap(void* data) override;
  void DoCopy(VTL::TensorBase& dst) override;
};

// What a test model declares and how it answers.
struct ModelSetup {
  std::vector<VTL::NamedTensorInfo> inputs;
  std::vector<VTL::NamedTensorInfo> outputs;
  bool propagates_layout = true;
  bool accepts_any_tensor = false;
  uint64_t memory_size = 1024;
  bool keeps_dynamic_params = false;  // else the base refuses them
};

// A model that logs its hook calls and answers from setup. The setup is read at each call, so a
// test can change the answers of a live model, but the inputs reach the base only through Declare.
class TestModel : public VTL::ModelBase {
 public:
  explicit TestModel(ModelSetup setup);
  ~TestModel() override;
  // Declares the setup's inputs, as a backend does when its context is prepared.
  void Declare() { SetInputs(setup.inputs); }

  ModelSetup setup;
  std::vector<std::string> calls;  // "DoInit", "DoSetInputInfo x", ...
  // One info for each "DoSetInputInfo" line in calls, in the same order.
  std::vector<vtl_tensor_info> inputs_seen;
  // Optional flag, set to true by the destructor, so it must outlive the model.
  bool* destroyed = nullptr;
  // Filled only while setup.keeps_dynamic_params is true.
  std::map<std::string, uint32_t> dynamic_params;

  void SetDynamicParam(const char* key, uint32_t value) override;
  void GetDynamicParam(const char* key, uint32_t* value) override;

 protected:
  void DoSetInputInfo(const std::string& name, const vtl_tensor_info& info) override;
  void CheckTensorInfo(VTL::TensorBase& tensor, const vtl_tensor_info& expected) override;
  bool PropagatesInputLayout() const override { return setup.propagates_layout; }
  void DoGetOutputInfo(VTL::TensorInfoMap& outputs) override;
  void DoInit(VTL::TensorInfoMap& outputs) override;
  vtl_memory_info DoGetMemoryInfo() override;
  void DoSetInput(const std::string& name, VTL::TensorBase& tensor) override;
  void DoSetOutput(const std::string& name, VTL::TensorBase& tensor) override;
  void DoPrepare() override { calls.push_back("DoPrepare"); }
  void DoInfer() override { calls.push_back("DoInfer"); }
  void DoResetStates() override { calls.push_back("DoResetStates"); }
};

// Creates test tensors and models. Set next_model before a model is created, since each one takes
// a copy of it.
class TestContext : public VTL::ContextBase {
 public:
  void WaitDevice() override { ++waits; }

  ModelSetup next_model;
  // Not owned: it points to the newest model and dangles once that model is destroyed.
  TestModel* last_model = nullptr;
  // The caller's pointers from the latest model creation, not copies of the arrays.
  const vtl_strings* qos_keys_seen = nullptr;
  const int32_t* qos_values_seen = nullptr;
  vtl_access_mode mode_seen = VTL_ACCESS_MODE_UNDEFINED;
  int waits = 0;

 protected:
  std::unique_ptr<VTL::TensorBase> DoCreateTensor(const vtl_tensor_info* info,
                                                  vtl_access_mode mode) override;
  std::unique_ptr<VTL::ModelBase> DoCreateModel(VTL::Graph& graph, const vtl_strings* qos_keys,
                                                const int32_t* qos_values) override;
};

// A tensor info from its parts.
vtl_tensor_info Info(vtl_dtype dtype, vtl_layout layout, std::vector<uint32_t> dims);

}  // namespace vtl_test
