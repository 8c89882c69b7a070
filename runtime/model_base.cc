/*
 * Drives a model from created through initialised to prepared, calling the backend's Do... hooks
 * at each step. Later operations trigger the earlier ones: binding initialises, and inference
 * prepares, which in turn requires every input and output to be bound. Changing an input
 * description or the output names returns the model to created, so the next use initialises it
 * again. Inputs are kept both as declared and as currently overridden, and the difference between
 * the two decides whether output layouts change.
 */
#include "runtime/model_base.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <utility>

#include "base/exception.h"
#include "base/handles.h"
#include "base/std_errors.h"
#include "ops/layout.h"
#include "runtime/layout_conversion.h"
#include "runtime/tensor_base.h"

namespace VTL {
namespace {

// Compares just the dimensions the expected layout uses; with a four-dimension layout, shape[4]
// and beyond are ignored.
bool SameTensorInfo(const vtl_tensor_info& tensor, const vtl_tensor_info& expected) {
  uint64_t n = GetLayoutNumDims(expected.layout);
  return tensor.dtype == expected.dtype && tensor.layout == expected.layout &&
         std::equal(expected.shape, expected.shape + n, tensor.shape);
}

std::string ReadDumpPrefix() {
  const char* prefix = std::getenv("VTL_NODE_OUTPUT_DUMP_PREFIX");
  return prefix ? prefix : "";
}

}  // namespace

// What differs between binding an input and binding an output.
struct ModelBase::BindKind {
  // These are member pointers that Bind applies to its own object, so one body serves inputs and
  // outputs.
  TensorInfoMap ModelBase::*table;
  std::unordered_set<std::string> ModelBase::*bound;
  void (ModelBase::*bind)(const std::string&, TensorBase&);
  const char* word;
};

ModelBase::ModelBase() : dump_prefix_(ReadDumpPrefix()), qos_keys_{"fps", "latency", "priority"} {}

ModelBase::~ModelBase() = default;

void ModelBase::Init() {
  if (state_ != MODEL_CREATED) return;
  for (const auto& [name, info] : current_inputs_) {
    uint64_t n = GetLayoutNumDims(info.layout);
    // A zero stands for a dimension left open, which must be fixed through SetInputInfo before
    // initialisation can succeed.
    if (std::find(info.shape, info.shape + n, 0u) != info.shape + n)
      throw Exception(VTL_ERROR_MODEL_NOT_READY)
          << "Input " << name << " has unspecified dimensions: " << info;
    DoSetInputInfo(name, info);
  }
  // Holds the declared and the current layout of the first input found whose layout was
  // overridden.
  std::optional<std::pair<vtl_layout, vtl_layout>> changed;
  if (PropagatesInputLayout()) {
    for (const auto& [name, info] : current_inputs_) {
      vtl_layout declared = UnorderedMapAt(declared_inputs_, name).layout;
      if (declared != info.layout) {
        changed.emplace(declared, info.layout);
        break;
      }
    }
  }
  DoGetOutputInfo(output_infos_);
  // If an input declared as n, c, h, w is now n, h, w, c, outputs reported as n, c, h, w are
  // relabelled n, h, w, c. Outputs in other layouts stay as they are. This comes before DoInit so
  // that the backend sees the final descriptions.
  if (PropagatesInputLayout() && changed)
    for (auto& [name, info] : output_infos_)
      if (info.layout == changed->first) info.layout = changed->second;
  DoInit(output_infos_);
  // Set last, so a hook that throws leaves the model in created and the next call starts over.
  state_ = MODEL_INITIALISED;
}

void ModelBase::CheckBound(const TensorInfoMap& table, const std::unordered_set<std::string>& bound,
                           const char* message) {
  if (table.size() == bound.size()) return;
  // The scan finds an entry without a binding so that the error can name it.
  for (const auto& entry : table)
    if (!bound.contains(entry.first))
      throw Exception(VTL_ERROR_MODEL_NOT_READY) << message << entry.first;
}

void ModelBase::Prepare() {
  if (state_ == MODEL_PREPARED) return;
  // Must come before the binding checks, because it fills in the output descriptions.
  Init();
  CheckBound(current_inputs_, bound_inputs_, "Input tensor is not set: ");
  CheckBound(output_infos_, bound_outputs_, "Output tensor is not set: ");
  DoPrepare();
  state_ = MODEL_PREPARED;
}

void ModelBase::Infer() {
  Prepare();
  DoInfer();
}

void ModelBase::ResetStates() {
  Prepare();
  DoResetStates();
}

void ModelBase::Bind(const BindKind& kind, const char* name, vtl_tensor tensor) {
  // Output descriptions exist only after initialisation. On a prepared model this returns at once,
  // and the new binding leaves the state prepared.
  Init();
  auto& entry = FindTensorInfo(this->*kind.table, name, kind.word);
  CheckParameter(tensor, kind.word, VTL_ERROR_BAD_PARAMETER);
  TensorBase& bound = *FromHandle(tensor);
  // A mismatch is not final: CheckTensorInfo throws by default, but a backend may override it and
  // return, and binding then goes on.
  if (!SameTensorInfo(bound.Info(), entry.second)) CheckTensorInfo(bound, entry.second);
  (this->*kind.bind)(entry.first, bound);
  (this->*kind.bound).insert(entry.first);
}

void ModelBase::SetInput(const char* name, vtl_tensor tensor) {
  // Uses the current descriptions, so a tensor is compared with the override in force.
  static const BindKind kind{&ModelBase::current_inputs_, &ModelBase::bound_inputs_,
                             &ModelBase::DoSetInput, "input"};
  Bind(kind, name, tensor);
}

void ModelBase::SetOutput(const char* name, vtl_tensor tensor) {
  static const BindKind kind{&ModelBase::output_infos_, &ModelBase::bound_outputs_,
                             &ModelBase::DoSetOutput, "output"};
  Bind(kind, name, tensor);
}

void ModelBase::CheckTensorInfo(TensorBase& tensor, const vtl_tensor_info& expected) {
  throw Exception(VTL_ERROR_BAD_PARAMETER)
      << "Bad tensor info: " << tensor.Info() << ", expected: " << expected;
}

bool ModelBase::PropagatesInputLayout() const {
  return true;
}

void ModelBase::SetInputInfo(const char* name, const vtl_tensor_info* info) {
  state_ = MODEL_CREATED;
  CheckParameter(info, "info", VTL_ERROR_BAD_PARAMETER);
  // Looks up the declared entry, so repeated overrides are each measured against the original
  // description and not against the previous override.
  const auto& entry = FindTensorInfo(declared_inputs_, name, "input");
  const std::string& declared_name = entry.first;
  const vtl_tensor_info& declared = entry.second;
  auto refuse = [&] {
    return Exception(VTL_ERROR_BAD_PARAMETER) << "Cannot override input " << declared_name
                                              << " info " << declared << " with " << *info;
  };
  if (info->dtype != declared.dtype) throw refuse();
  GetLayoutInfo(info->layout);
  std::vector<uint32_t> dims(std::begin(declared.shape), std::end(declared.shape));
  // Brings the declared shape into the requested axis order before comparing. A layout that is
  // neither the declared one nor its counterpart fails inside, with VTL_ERROR_INTERNAL.
  ConvertShapeLayout(dims, declared.layout, info->layout);
  // Declared zeros accept any size: with the same layout, {0, 3, 224, 224} allows {4, 3, 224, 224}
  // but refuses {4, 1, 224, 224}.
  for (uint64_t i = 0; i < GetLayoutNumDims(info->layout); ++i)
    if (dims[i] != 0 && dims[i] != info->shape[i]) throw refuse();
  current_inputs_[declared_name] = *info;
}

void ModelBase::SetOutputNames(const vtl_strings* names) {
  // The whole list is checked before anything is cleared, so a null item leaves the model
  // unchanged. An empty list skips the checks and removes all outputs.
  if (names->num_items != 0) {
    CheckParameter(names->items, "names->items", VTL_ERROR_BAD_PARAMETER);
    for (size_t i = 0; i < names->num_items; ++i) {
      std::string item = "names->items[" + std::to_string(i) + "]";
      CheckParameter(names->items[i], item.c_str(), VTL_ERROR_BAD_PARAMETER);
    }
  }
  state_ = MODEL_CREATED;
  output_infos_.clear();
  output_names_.clear();
  for (size_t i = 0; i < names->num_items; ++i) {
    // The blank description is a placeholder until DoGetOutputInfo is given the table during Init.
    output_infos_.emplace(names->items[i], vtl_tensor_info{});
    output_names_.emplace_back(names->items[i]);
  }
}

void ModelBase::UnbindAll() {
  // With both sets empty, the next Prepare asks for every input and output to be bound again.
  bound_inputs_.clear();
  bound_outputs_.clear();
  state_ = MODEL_INITIALISED;
}

}  // namespace VTL
