// Exported context, model and tensor functions.
#include "api/call_frame.h"
#include "base/handles.h"
#include "runtime/context_base.h"
#include "runtime/model_base.h"
#include "runtime/tensor_base.h"

using namespace VTL;

namespace {

// Model functions whose call line shows only the model handle.
template <class Core>
vtl_status ModelCall(const char* call_text, vtl_model model, Core&& core) {
  // The caller's text runs up to and including "model=", and the handle and closing parenthesis
  // are added here, so further arguments do not appear in the line. The handle is checked inside
  // the wrapped body: a null model throws before core runs, and exceptions from core turn into a
  // status too.
  return ApiCallWrapper([&](LogMessage& l) { l << call_text << model << ")"; },
                        [&] { core(CheckModelHandle(model)); });
}

}  // namespace

extern "C" {

VTL_API vtl_status vtlPrepareContext(vtl_context context) {
  // The handle check sits inside the body so that its exception is caught by the wrapper: a null
  // context returns VTL_ERROR_BAD_PARAMETER and leaves "Bad context handle" as the last error.
  return ApiCallWrapper([&](LogMessage& l) { l << "vtlPrepareContext(context=" << context << ")"; },
                        [&] { CheckContextHandle(context).Prepare(); });
}

VTL_API vtl_status vtlWaitDevice(vtl_context context) {
  return ApiCallWrapper([&](LogMessage& l) { l << "vtlWaitDevice(context=" << context << ")"; },
                        [&] { CheckContextHandle(context).WaitDevice(); });
}

// Deletes through ContextBase although vtlCreateDefaultContext creates a derived context, so the
// base destructor must stay virtual for the derived part to be destroyed. A null handle is
// reported through the last error alone.
VTL_API void vtlReleaseContext(vtl_context context) {
  ReleaseCallWrapper([&](LogMessage& l) { l << "vtlReleaseContext(context=" << context << ")"; },
                     [&] { delete &CheckContextHandle(context); });
}

// Only the context handle is checked at this level; the graph handle, the output pointer and both
// QoS arrays reach CreateModel as the caller gave them. The QoS arguments do not appear in the
// call line.
VTL_API vtl_status vtlCreateModelFromGraph(vtl_context context, vtl_graph graph, vtl_model* model,
                                           const vtl_strings* qos_strings,
                                           const int32_t* qos_values) {
  return ApiCallWrapper(
      [&](LogMessage& l) {
        l << "vtlCreateModelFromGraph(context=" << context << ", graph=" << graph
          << ", model=" << model << ")";
      },
      [&] { CheckContextHandle(context).CreateModel(graph, model, qos_strings, qos_values); });
}

VTL_API vtl_status vtlPrepareModel(vtl_model model) {
  return ModelCall("vtlPrepareModel(model=", model, [&](ModelBase& m) { m.Prepare(); });
}

VTL_API vtl_status vtlGetModelInputNames(vtl_model model, vtl_strings* names) {
  return ModelCall("vtlGetModelInputNames(model=", model, [&](ModelBase& m) {
    // ModelCall has already resolved the model here, so when both arguments are null the last
    // error names the model and not names.
    CheckParameter(names, "names", VTL_ERROR_BAD_PARAMETER);
    m.GetInputNames(names);
  });
}

VTL_API vtl_status vtlGetModelOutputNames(vtl_model model, vtl_strings* names) {
  return ModelCall("vtlGetModelOutputNames(model=", model, [&](ModelBase& m) {
    CheckParameter(names, "names", VTL_ERROR_BAD_PARAMETER);
    m.GetOutputNames(names);
  });
}

VTL_API vtl_status vtlSetModelOutputNames(vtl_model model, const vtl_strings* names) {
  return ApiCallWrapper(
      [&](LogMessage& l) {
        l << "vtlSetModelOutputNames(model=" << model << "names=" << names << ")";
      },
      [&] {
        // The model is resolved first, which keeps the error order of the two name getters.
        // ModelCall is not used because the call line also shows the names pointer.
        ModelBase& m = CheckModelHandle(model);
        CheckParameter(names, "names", VTL_ERROR_BAD_PARAMETER);
        m.SetOutputNames(names);
      });
}

// The info struct is output, so the call line shows its address and not its contents. Neither name
// nor info is checked before GetInputInfo receives them.
VTL_API vtl_status vtlGetModelInputInfo(vtl_model model, const char* name, vtl_tensor_info* info) {
  return ApiCallWrapper(
      [&](LogMessage& l) {
        l << "vtlGetModelInputInfo(model=" << model << ", name=" << name << ", info=" << info
          << ")";
      },
      [&] { CheckModelHandle(model).GetInputInfo(name, info); });
}

VTL_API vtl_status vtlSetModelInputInfo(vtl_model model, const char* name,
                                        const vtl_tensor_info* info) {
  return ApiCallWrapper(
      [&](LogMessage& l) {
        // The info is input here, so its contents are logged; TracedTensorInfo prints NULL for a
        // null pointer, which can still occur because the line is written before the body runs.
        l << "vtlSetModelInputInfo(model=" << model << ", name=" << name
          << ", info=" << TracedTensorInfo{info} << ")";
      },
      [&] { CheckModelHandle(model).SetInputInfo(name, info); });
}

VTL_API vtl_status vtlGetModelOutputInfo(vtl_model model, const char* name, vtl_tensor_info* info) {
  return ApiCallWrapper(
      [&](LogMessage& l) {
        l << "vtlGetModelOutputInfo(model=" << model << ", info=" << info << ")";
      },
      [&] { CheckModelHandle(model).GetOutputInfo(name, info); });
}

// Only the model handle is checked here; info goes to GetMemoryInfo as given.
VTL_API vtl_status vtlGetModelMemoryInfo(vtl_model model, vtl_memory_info* info) {
  return ApiCallWrapper(
      [&](LogMessage& l) {
        l << "vtlGetModelMemoryInfo(model=" << model << ", info=" << info << ")";
      },
      [&] { CheckModelHandle(model).GetMemoryInfo(info); });
}

// The tensor is passed on as a raw handle: CheckTensorHandle is not called here, so a null input
// reaches SetInput. vtlSetModelOutput treats its tensor the same way.
VTL_API vtl_status vtlSetModelInput(vtl_model model, const char* name, vtl_tensor input) {
  return ApiCallWrapper(
      [&](LogMessage& l) {
        l << "vtlSetModelInput(model=" << model << ", name=" << name << ", input=" << input << ")";
      },
      [&] { CheckModelHandle(model).SetInput(name, input); });
}

VTL_API vtl_status vtlSetModelOutput(vtl_model model, const char* name, vtl_tensor output) {
  return ApiCallWrapper(
      [&](LogMessage& l) {
        l << "vtlSetModelOutput(model=" << model << ", name=" << name << ", output=" << output
          << ")";
      },
      [&] { CheckModelHandle(model).SetOutput(name, output); });
}

// Both output pointers go straight to GetInputScales, and the call line shows the model alone; the
// output variant below works alike.
VTL_API vtl_status vtlGetModelInputScaleFactor(vtl_model model, float* scales, size_t* num_scales) {
  return ModelCall("vtlGetModelInputScaleFactor(model=", model,
                   [&](ModelBase& m) { m.GetInputScales(scales, num_scales); });
}

VTL_API vtl_status vtlGetModelOutputScaleFactor(vtl_model model, float* scales,
                                                size_t* num_scales) {
  return ModelCall("vtlGetModelOutputScaleFactor(model=", model,
                   [&](ModelBase& m) { m.GetOutputScales(scales, num_scales); });
}

VTL_API vtl_status vtlGetModelQOS(vtl_model model, vtl_strings* keys, int32_t* values) {
  return ModelCall("vtlGetModelQOS(model=", model, [&](ModelBase& m) { m.GetQos(keys, values); });
}

VTL_API vtl_status vtlSetModelDynamicParam(vtl_model model, const char* key, int32_t value) {
  // The value travels bit for bit as the unsigned 32-bit value the model keeps.
  return ModelCall("vtlSetModelDynamicParam(model=", model,
                   [&](ModelBase& m) { m.SetDynamicParam(key, static_cast<uint32_t>(value)); });
}

VTL_API vtl_status vtlGetModelDynamicParam(vtl_model model, const char* key, int32_t* value) {
  return ModelCall("vtlGetModelDynamicParam(model=", model, [&](ModelBase& m) {
    // The mirror of vtlSetModelDynamicParam: the language lets an int32_t be written through its
    // unsigned counterpart, so the bits arrive unchanged. A value of -1 is passed in as 4294967295
    // and reads back as -1.
    m.GetDynamicParam(key, reinterpret_cast<uint32_t*>(value));
  });
}

VTL_API vtl_status vtlResetModelStates(vtl_model model) {
  return ModelCall("vtlResetModelStates(model=", model, [&](ModelBase& m) { m.ResetStates(); });
}

// Takes no tensors itself; they reach the model through vtlSetModelInput and vtlSetModelOutput.
VTL_API vtl_status vtlInfer(vtl_model model) {
  return ModelCall("vtlInfer(model=", model, [&](ModelBase& m) { m.Infer(); });
}

// Ends the model's life, so the handle must not be used afterwards. A null handle deletes nothing
// and is recorded as the last error.
VTL_API void vtlReleaseModel(vtl_model model) {
  ReleaseCallWrapper([&](LogMessage& l) { l << "vtlReleaseModel(model=" << model << ")"; },
                     [&] { delete &CheckModelHandle(model); });
}

// CreateTensor receives the output pointer and not just the description, so nothing is stored
// through it in this function, unlike in vtlCreateGraph.
VTL_API vtl_status vtlCreateTensor(vtl_context context, const vtl_tensor_info* info,
                                   vtl_access_mode mode, vtl_tensor* tensor) {
  return ApiCallWrapper(
      [&](LogMessage& l) {
        l << "vtlCreateTensor(context=" << context << ", info=" << TracedTensorInfo{info}
          << ", mode=" << mode << ", tensor=" << tensor << ")";
      },
      [&] { CheckContextHandle(context).CreateTensor(info, mode, tensor); });
}

VTL_API vtl_status vtlGetTensorInfo(vtl_tensor tensor, vtl_tensor_info* info) {
  return ApiCallWrapper(
      [&](LogMessage& l) {
        l << "vtlGetTensorInfo(tensor=" << tensor << ", info=" << TracedTensorInfo{info} << ")";
      },
      [&] { CheckTensorHandle(tensor).GetInfo(info); });
}

VTL_API vtl_status vtlMapTensor(vtl_tensor tensor, void** data, size_t* size) {
  return ApiCallWrapper(
      [&](LogMessage& l) { l << "vtlMapTensor(tensor=" << tensor << ", size=" << size << ")"; },
      [&] { CheckTensorHandle(tensor).Map(data, size); });
}

VTL_API vtl_status vtlUnmapTensor(vtl_tensor tensor, void* data) {
  return ApiCallWrapper(
      [&](LogMessage& l) { l << "vtlUnmapTensor(tensor=" << tensor << ", data=" << data << ")"; },
      [&] { CheckTensorHandle(tensor).Unmap(data); });
}

VTL_API vtl_status vtlCopyTensor(vtl_tensor src, vtl_tensor dst) {
  return ApiCallWrapper(
      [&](LogMessage& l) { l << "vtlCopyTensor(src=" << src << ", dst=" << dst << ")"; },
      [&] {
        // Called only for its exception: the result is dropped, and src is resolved again for the
        // copy. Either null handle gives the same text, "Bad tensor handle". Passing one tensor as
        // both src and dst is not stopped here, so Copy can receive the tensor itself as its
        // destination.
        CheckTensorHandle(src);
        TensorBase& destination = CheckTensorHandle(dst);
        CheckTensorHandle(src).Copy(destination);
      });
}

// As with contexts and models, the object is destroyed through its base type and a failure leaves
// no status, only the last error.
VTL_API void vtlReleaseTensor(vtl_tensor tensor) {
  ReleaseCallWrapper([&](LogMessage& l) { l << "vtlReleaseTensor(tensor=" << tensor << ")"; },
                     [&] { delete &CheckTensorHandle(tensor); });
}

}  // extern "C"
