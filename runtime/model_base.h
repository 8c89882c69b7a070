// The model behind a vtl_model handle: names, descriptions, bindings and the state that
// drives a backend through lazy initialisation, preparation and inference.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "vtl/vtl.h"

namespace VTL {

class TensorBase;

struct NamedTensorInfo {
  std::string name;
  vtl_tensor_info info;
};

using TensorInfoMap = std::unordered_map<std::string, vtl_tensor_info>;

enum ModelState : int32_t {
  MODEL_CREATED = 0,
  MODEL_INITIALISED = 1,
  MODEL_PREPARED = 2,
};

class ModelBase {
 public:
  ModelBase();
  virtual ~ModelBase();
  ModelBase(const ModelBase&) = delete;
  ModelBase& operator=(const ModelBase&) = delete;

  // Requests this layer answers as unsupported (-180).
  virtual void GetQos(vtl_strings* keys, int32_t* values);
  virtual void SetDynamicParam(const char* key, uint32_t value);
  virtual void GetDynamicParam(const char* key, uint32_t* value);
  virtual void GetInputScales(float* scales, size_t* num_scales);
  virtual void GetOutputScales(float* scales, size_t* num_scales);

  // Lifecycle and binding, behind the exported model functions.
  void Init();
  void Prepare();
  void Infer();
  void ResetStates();
  void SetInput(const char* name, vtl_tensor tensor);
  void SetOutput(const char* name, vtl_tensor tensor);
  void SetInputInfo(const char* name, const vtl_tensor_info* info);
  void SetOutputNames(const vtl_strings* names);

  // Names and descriptions.
  void GetInputNames(vtl_strings* names) const;
  void GetOutputNames(vtl_strings* names) const;
  void GetInputInfo(const char* name, vtl_tensor_info* info);
  void GetOutputInfo(const char* name, vtl_tensor_info* info);
  void GetMemoryInfo(vtl_memory_info* info);

  // For backends: declaring the inputs, dropping state and bindings.
  void SetInputs(const std::vector<NamedTensorInfo>& inputs);
  void Invalidate() { state_ = MODEL_CREATED; }
  void UnbindAll();
  // Finds a table's entry by name; a null name selects the only entry and is replaced by it.
  TensorInfoMap::value_type& FindTensorInfo(TensorInfoMap& table, const char*& name,
                                            const char* kind);

  // Quality-of-service store and scale lists, kept for backends.
  void CheckQosKey(const char* key) const;
  void SetQos(const vtl_strings* keys, const int32_t* values);
  void GetQosValue(const char* key, int32_t* value);
  void SetScales(std::span<const float> input_scales, std::span<const float> output_scales);
  void GetInputScaleData(const float** scales, size_t* count) const;
  void GetOutputScaleData(const float** scales, size_t* count) const;

  ModelState State() const { return state_; }
  const std::string& DumpPrefix() const { return dump_prefix_; }
  const std::vector<std::string>& InputNames() const { return input_names_; }
  const std::vector<std::string>& OutputNames() const { return output_names_; }
  const TensorInfoMap& CurrentInputs() const { return current_inputs_; }
  const TensorInfoMap& OutputInfos() const { return output_infos_; }

 protected:
  // Called for every input at initialisation, with its description in force.
  virtual void DoSetInputInfo(const std::string& name, const vtl_tensor_info& info) = 0;
  // Called when a bound tensor's description differs from the expected one; return to accept.
  virtual void CheckTensorInfo(TensorBase& tensor, const vtl_tensor_info& expected);
  // Whether a changed input layout carries over to the outputs.
  virtual bool PropagatesInputLayout() const;
  virtual void DoGetOutputInfo(TensorInfoMap& outputs) = 0;
  virtual void DoInit(TensorInfoMap& outputs) = 0;
  virtual vtl_memory_info DoGetMemoryInfo() = 0;
  virtual void DoSetInput(const std::string& name, TensorBase& tensor) = 0;
  virtual void DoSetOutput(const std::string& name, TensorBase& tensor) = 0;
  virtual void DoPrepare() = 0;
  virtual void DoInfer() = 0;
  virtual void DoResetStates() = 0;

 private:
  struct BindKind;
  void Bind(const BindKind& kind, const char* name, vtl_tensor tensor);
  static void CheckBound(const TensorInfoMap& table, const std::unordered_set<std::string>& bound,
                         const char* message);

  std::string dump_prefix_;
  std::vector<std::string> qos_keys_;
  std::map<std::string, int32_t> qos_values_;
  ModelState state_ = MODEL_CREATED;
  std::vector<std::string> input_names_;
  std::vector<std::string> output_names_;
  std::vector<float> input_scales_;
  std::vector<float> output_scales_;
  TensorInfoMap declared_inputs_;
  TensorInfoMap current_inputs_;
  TensorInfoMap output_infos_;
  std::unordered_set<std::string> bound_inputs_;
  std::unordered_set<std::string> bound_outputs_;
};

}  // namespace VTL
