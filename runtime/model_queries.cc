// The model's names and descriptions, the requests it refuses, its QoS store and scales.
#include <algorithm>
#include <cstdlib>

#include "base/exception.h"
#include "runtime/model_base.h"
#include "runtime/string_list.h"

namespace VTL {
namespace {

// The priority values SetQos stores as given; any other is replaced by the default below.
constexpr int32_t kQosPriorities[] = {256, 384, 512, 640};
constexpr int32_t kDefaultQosPriority = 512;

[[noreturn]] void ThrowUnsupported(const char* message) {
  throw Exception(VTL_ERROR_UNSUPPORTED_DATA) << message;
}

void CheckScales(std::span<const float> scales, const char* empty_message, const char* name) {
  if (scales.empty()) throw Exception(VTL_ERROR_BAD_PARAMETER) << empty_message;
  CheckParameter(scales.data(), name, VTL_ERROR_BAD_PARAMETER);
}

// Hands out a pointer into the model's own vector, valid until the scales are set again or the
// model is destroyed.
void WriteScaleData(const std::vector<float>& scales, const float** data, size_t* count) {
  CheckParameter(data, "scale_ptr", VTL_ERROR_BAD_PARAMETER);
  *data = scales.data();
  // The count is optional, the data pointer is not.
  if (count) *count = scales.size();
}

}  // namespace

TensorInfoMap::value_type& ModelBase::FindTensorInfo(TensorInfoMap& table, const char*& name,
                                                     const char* kind) {
  if (table.empty())
    throw Exception(VTL_ERROR_BAD_PARAMETER) << "There are no " << kind << " nodes in this model";
  // A null name is accepted when the table has a single entry. The caller's pointer is then
  // redirected to that entry's key, which stays valid as long as the entry does.
  if (!name) {
    if (table.size() > 1) CheckParameter(name, "name", VTL_ERROR_BAD_PARAMETER);
    name = table.begin()->first.c_str();
  }
  auto it = table.find(name);
  if (it == table.end())
    throw Exception(VTL_ERROR_BAD_PARAMETER) << "Bad " << kind << " name: " << name;
  return *it;
}

// Read from the vector, which keeps the order the names were given in; the unordered tables do
// not.
void ModelBase::GetInputNames(vtl_strings* names) const {
  MakeStringList(input_names_, names);
}

void ModelBase::GetOutputNames(vtl_strings* names) const {
  MakeStringList(output_names_, names);
}

// Needs no Init, since the current input descriptions are in place as soon as the inputs are
// declared.
void ModelBase::GetInputInfo(const char* name, vtl_tensor_info* info) {
  CheckParameter(info, "info", VTL_ERROR_BAD_PARAMETER);
  *info = FindTensorInfo(current_inputs_, name, "input").second;
}

void ModelBase::GetOutputInfo(const char* name, vtl_tensor_info* info) {
  CheckParameter(info, "info", VTL_ERROR_BAD_PARAMETER);
  // Initialisation fills in the output descriptions, so this query can fail with the errors of
  // Init, such as an input with open dimensions.
  Init();
  *info = FindTensorInfo(output_infos_, name, "output").second;
}

void ModelBase::GetMemoryInfo(vtl_memory_info* info) {
  CheckParameter(info, "info", VTL_ERROR_BAD_PARAMETER);
  Init();
  *info = DoGetMemoryInfo();
}

void ModelBase::SetInputs(const std::vector<NamedTensorInfo>& inputs) {
  // All data types are checked before the first change, so a refused list leaves the model as it
  // was.
  for (const NamedTensorInfo& input : inputs)
    if (input.info.dtype == VTL_DTYPE_UNDEFINED)
      throw Exception(VTL_ERROR_INTERNAL) << "Data type is not specified: " << input.info;
  input_names_.clear();
  for (const NamedTensorInfo& input : inputs) {
    input_names_.push_back(input.name);
    declared_inputs_.emplace(input.name, input.info);
  }
  // Starts with every input as declared; SetInputInfo later changes this copy alone.
  current_inputs_ = declared_inputs_;
}

// This and the four methods below are defaults that throw; a backend supports a request by
// overriding its method.
void ModelBase::GetQos(vtl_strings*, int32_t*) {
  ThrowUnsupported("no support for QOS input ");
}

void ModelBase::SetDynamicParam(const char*, uint32_t) {
  ThrowUnsupported("no support for dynamic param input ");
}

void ModelBase::GetDynamicParam(const char*, uint32_t*) {
  ThrowUnsupported("no support for dynamic param input ");
}

void ModelBase::GetInputScales(float*, size_t*) {
  ThrowUnsupported("no support for get input scales ");
}

void ModelBase::GetOutputScales(float*, size_t*) {
  ThrowUnsupported("no support for get output scales ");
}

void ModelBase::CheckQosKey(const char* key) const {
  CheckParameter(key, "key", VTL_ERROR_BAD_PARAMETER);
  // Keys must match exactly one of the names set in the constructor, and the error lists them.
  if (std::find(qos_keys_.begin(), qos_keys_.end(), key) == qos_keys_.end())
    throw Exception(VTL_ERROR_BAD_PARAMETER)
        << "Bad QOS key: " << key << ", supported: " << Join{&qos_keys_, ", "};
}

void ModelBase::SetQos(const vtl_strings* keys, const int32_t* values) {
  // No keys means nothing to store, so values may be null in that case.
  if (!keys || keys->num_items == 0) return;
  CheckParameter(keys->items, "qos_strings->items", VTL_ERROR_BAD_PARAMETER);
  CheckParameter(values, "qos_values", VTL_ERROR_BAD_PARAMETER);
  // Entries are checked and stored one by one, so those ahead of an unknown key remain stored when
  // it throws.
  for (size_t i = 0; i < keys->num_items; ++i) {
    const char* key = keys->items[i];
    CheckQosKey(key);
    int32_t value = values[i];
    // An unlisted priority is replaced without an error: 400 becomes 512, while 640 is kept.
    // Values for other keys are stored as given.
    if (std::string_view(key) == "priority" &&
        std::find(std::begin(kQosPriorities), std::end(kQosPriorities), value) ==
            std::end(kQosPriorities))
      value = kDefaultQosPriority;
    qos_values_.emplace(key, value);
  }
}

// A supported key that was never set reads as 0.
void ModelBase::GetQosValue(const char* key, int32_t* value) {
  CheckQosKey(key);
  CheckParameter(value, "value", VTL_ERROR_BAD_PARAMETER);
  *value = qos_values_.emplace(key, 0).first->second;
}

void ModelBase::SetScales(std::span<const float> input_scales,
                          std::span<const float> output_scales) {
  // Both lists are checked before either is stored, so an empty output list does not leave new
  // input scales behind.
  CheckScales(input_scales, "There are no input scales in this model", "input_scales");
  CheckScales(output_scales, "There are no output scales in this model", "output_scales");
  // The values are copied, so the caller's arrays need not outlive the call.
  input_scales_.assign(input_scales.begin(), input_scales.end());
  output_scales_.assign(output_scales.begin(), output_scales.end());
}

void ModelBase::GetInputScaleData(const float** scales, size_t* count) const {
  WriteScaleData(input_scales_, scales, count);
}

void ModelBase::GetOutputScaleData(const float** scales, size_t* count) const {
  WriteScaleData(output_scales_, scales, count);
}

}  // namespace VTL
