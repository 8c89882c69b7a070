// What a model does after loading: its inputs and outputs, binding and inference.
#include <future>

#include "base/exception.h"
#include "ops/tensor_desc.h"
#include "runtime/oru/data_types.h"
#include "runtime/oru/oru_model.h"
#include "runtime/oru/oru_tensor.h"
#include "runtime/oru/trace_scope.h"
#include "runtime/string_list.h"

namespace VTL::ORU {

namespace {

// The standard error of a future without state, with the text callers see.
class NoStateError : public std::future_error {
 public:
  NoStateError() : std::future_error(std::future_errc::no_state) {}
  const char* what() const noexcept override { return "no state"; }
};

// Rebuilds the ordered records and the lookup by name from one list of runtime buffers. If two
// buffers share a name, the records keep both but the lookup keeps only the later one. The
// pointers stay the runtime's; nothing here owns them.
void Collect(const std::vector<lode::TensorBuffer*>& buffers, std::vector<NamedTensorInfo>& records,
             std::unordered_map<std::string, lode::TensorBuffer*>& by_name) {
  records.clear();
  by_name.clear();
  for (lode::TensorBuffer* buffer : buffers) {
    const pim::Tensor* tensor = buffer->get_tensor();
    const auto& shape = tensor->get_shape();
    // This has to come before the copy below, which writes one element of the info's shape array
    // per dimension.
    if (shape.size() > TensorDesc::kMaxDims) {
      throw Exception(VTL_ERROR_INTERNAL)
          << "ORU: Tensor " << tensor->get_name() << " has " << shape.size()
          << " dimensions, more than the " << TensorDesc::kMaxDims << " a tensor info holds";
    }
    vtl_tensor_info info{};
    for (size_t i = 0; i < shape.size(); ++i) info.shape[i] = static_cast<uint32_t>(shape[i]);
    info.dtype = FromRuntimeDataType(tensor->get_data_type());
    // The number of dimensions alone decides: a shape of 1, 224, 224, 3 becomes NHWC, and one of
    // five dimensions gets the undefined layout.
    info.layout = LayoutForRank(shape.size());
    records.push_back({tensor->get_name(), info});
    by_name[tensor->get_name()] = buffer;
  }
}

}  // namespace

void Model::prepareInitialInfo() {
  TraceScope scope("ORU.prepareInitialInfo");
  Collect(graph_.get_input_buffers(), inputs_, input_buffers_);
  Collect(graph_.get_output_buffers(), outputs_, output_buffers_);
  SetInputs(inputs_);
  std::vector<std::string> names;
  for (const auto& output : outputs_) names.push_back(output.name);
  vtl_strings list;
  MakeStringList(names, &list);
  // Frees the pointer array even if SetOutputNames throws. The strings themselves belong to names,
  // so the list is usable only until this function returns.
  std::unique_ptr<const char*, void (*)(void*)> items(list.items, std::free);
  SetOutputNames(&list);
}

void Model::DoSetInputInfo(const std::string&, const vtl_tensor_info&) {
  TraceScope scope("ORU.DoSetInputInfo");
}

// Reports what prepareInitialInfo collected, so it adds nothing before the context has been
// prepared.
void Model::DoGetOutputInfo(TensorInfoMap& outputs) {
  TraceScope scope("ORU.DoGetOutputInfo");
  for (const auto& output : outputs_) outputs[output.name] = output.info;
}

void Model::DoInit(TensorInfoMap&) {
  TraceScope scope("ORU.DoInit");
}

vtl_memory_info Model::DoGetMemoryInfo() {
  TraceScope scope("ORU.DoGetMemoryInfo");
  // A constant, whatever the size of the loaded model.
  return vtl_memory_info{1048576};
}

// Shared by inputs and outputs, which differ only in the lookup and the message. The name is
// checked before the tensor's type, so an unknown name is the error reported when both are wrong.
// The tensor receives alive_ as a weak pointer: it can tell when the model is gone without keeping
// it alive.
void Model::Bind(const BufferMap& buffers, const char* message, const std::string& name,
                 TensorBase& tensor) {
  auto it = buffers.find(name);
  if (it == buffers.end()) throw Exception(VTL_ERROR_BAD_PARAMETER) << message << name;
  auto* accelerator_tensor = dynamic_cast<Tensor*>(&tensor);
  if (!accelerator_tensor) {
    throw Exception(VTL_ERROR_BAD_PARAMETER) << "ORU: Tensor is not created by an ORU context";
  }
  accelerator_tensor->BindBuffer(name, it->second, alive_);
}

void Model::DoSetInput(const std::string& name, TensorBase& tensor) {
  TraceScope scope("ORU.DoSetInput");
  Bind(input_buffers_, "ORU: Input tensor name is not valid: ", name, tensor);
}

void Model::DoSetOutput(const std::string& name, TensorBase& tensor) {
  TraceScope scope("ORU.DoSetOutput");
  Bind(output_buffers_, "ORU: Output tensor name is not valid: ", name, tensor);
}

void Model::DoPrepare() {
  TraceScope scope("ORU.DoPrepare");
}

void Model::DoInfer() {
  TraceScope scope("ORU.DoInfer");
  // The job gets plain pointers to the graph and the parameters, both owned by this model. Waiting
  // below keeps the call from returning while the job may still use them.
  std::future<int32_t> done = system_manager_->enqueueJob(&graph_, dynamic_params_.get());
  // Waiting on a future without state is undefined behaviour, so this is tested first.
  if (!done.valid()) throw NoStateError();
  // The job's integer result carries nothing the library acts on.
  done.wait();
}

void Model::DoResetStates() {
  TraceScope scope("ORU.DoResetStates");
}

}  // namespace VTL::ORU
