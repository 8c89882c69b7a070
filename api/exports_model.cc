// Exported context, model and tensor functions.
#include "api/call_frame.h"
#include "api/handles.h"

using namespace VTL;

namespace {

// Model functions whose call line shows only the model handle.
template <class Core>
vtl_status ModelCall(const char* call_text, vtl_model model, Core&& core) {
  return ApiCallWrapper([&](LogMessage& l) { l << call_text << model << ")"; },
                        [&] { core(CheckModelHandle(model)); });
}

}  // namespace

extern "C" {

VTL_API vtl_status vtlPrepareContext(vtl_context context) {
  return ApiCallWrapper([&](LogMessage& l) { l << "vtlPrepareContext(context=" << context << ")"; },
                        [&] {
                          CheckContextHandle(context);
                          ThrowNotImplemented("vtlPrepareContext");
                        });
}

VTL_API vtl_status vtlWaitDevice(vtl_context context) {
  return ApiCallWrapper([&](LogMessage& l) { l << "vtlWaitDevice(context=" << context << ")"; },
                        [&] {
                          CheckContextHandle(context);
                          ThrowNotImplemented("vtlWaitDevice");
                        });
}

VTL_API void vtlReleaseContext(vtl_context context) {
  ReleaseCallWrapper([&](LogMessage& l) { l << "vtlReleaseContext(context=" << context << ")"; },
                     [&] {
                       CheckContextHandle(context);
                       ThrowNotImplemented("vtlReleaseContext");
                     });
}

VTL_API vtl_status vtlCreateModelFromGraph(vtl_context context, vtl_graph graph, vtl_model* model,
                                           const vtl_strings*, const int32_t*) {
  return ApiCallWrapper(
      [&](LogMessage& l) {
        l << "vtlCreateModelFromGraph(context=" << context << ", graph=" << graph
          << ", model=" << model << ")";
      },
      [&] {
        CheckContextHandle(context);
        ThrowNotImplemented("vtlCreateModelFromGraph");
      });
}

VTL_API vtl_status vtlPrepareModel(vtl_model model) {
  return ModelCall("vtlPrepareModel(model=", model,
                   [&](ModelBase&) { ThrowNotImplemented("vtlPrepareModel"); });
}

VTL_API vtl_status vtlGetModelInputNames(vtl_model model, vtl_strings* names) {
  return ModelCall("vtlGetModelInputNames(model=", model, [&](ModelBase&) {
    CheckParameter(names, "names", VTL_ERROR_BAD_PARAMETER);
    ThrowNotImplemented("vtlGetModelInputNames");
  });
}

VTL_API vtl_status vtlGetModelOutputNames(vtl_model model, vtl_strings* names) {
  return ModelCall("vtlGetModelOutputNames(model=", model, [&](ModelBase&) {
    CheckParameter(names, "names", VTL_ERROR_BAD_PARAMETER);
    ThrowNotImplemented("vtlGetModelOutputNames");
  });
}

VTL_API vtl_status vtlSetModelOutputNames(vtl_model model, const vtl_strings* names) {
  return ApiCallWrapper(
      [&](LogMessage& l) {
        l << "vtlSetModelOutputNames(model=" << model << "names=" << names << ")";
      },
      [&] {
        CheckModelHandle(model);
        CheckParameter(names, "names", VTL_ERROR_BAD_PARAMETER);
        ThrowNotImplemented("vtlSetModelOutputNames");
      });
}

VTL_API vtl_status vtlGetModelInputInfo(vtl_model model, const char* name, vtl_tensor_info* info) {
  return ApiCallWrapper(
      [&](LogMessage& l) {
        l << "vtlGetModelInputInfo(model=" << model << ", name=" << name << ", info=" << info
          << ")";
      },
      [&] {
        CheckModelHandle(model);
        ThrowNotImplemented("vtlGetModelInputInfo");
      });
}

VTL_API vtl_status vtlSetModelInputInfo(vtl_model model, const char* name,
                                        const vtl_tensor_info* info) {
  return ApiCallWrapper(
      [&](LogMessage& l) {
        l << "vtlSetModelInputInfo(model=" << model << ", name=" << name
          << ", info=" << TracedTensorInfo{info} << ")";
      },
      [&] {
        CheckModelHandle(model);
        ThrowNotImplemented("vtlSetModelInputInfo");
      });
}

VTL_API vtl_status vtlGetModelOutputInfo(vtl_model model, const char*, vtl_tensor_info* info) {
  return ApiCallWrapper(
      [&](LogMessage& l) { l << "vtlGetModelOutputInfo(model=" << model << ", info=" << info << ")"; },
      [&] {
        CheckModelHandle(model);
        ThrowNotImplemented("vtlGetModelOutputInfo");
      });
}

VTL_API vtl_status vtlGetModelMemoryInfo(vtl_model model, vtl_memory_info* info) {
  return ApiCallWrapper(
      [&](LogMessage& l) { l << "vtlGetModelMemoryInfo(model=" << model << ", info=" << info << ")"; },
      [&] {
        CheckModelHandle(model);
        ThrowNotImplemented("vtlGetModelMemoryInfo");
      });
}

VTL_API vtl_status vtlSetModelInput(vtl_model model, const char* name, vtl_tensor input) {
  return ApiCallWrapper(
      [&](LogMessage& l) {
        l << "vtlSetModelInput(model=" << model << ", name=" << name << ", input=" << input << ")";
      },
      [&] {
        CheckModelHandle(model);
        ThrowNotImplemented("vtlSetModelInput");
      });
}

VTL_API vtl_status vtlSetModelOutput(vtl_model model, const char* name, vtl_tensor output) {
  return ApiCallWrapper(
      [&](LogMessage& l) {
        l << "vtlSetModelOutput(model=" << model << ", name=" << name << ", output=" << output
          << ")";
      },
      [&] {
        CheckModelHandle(model);
        ThrowNotImplemented("vtlSetModelOutput");
      });
}

VTL_API vtl_status vtlGetModelInputScaleFactor(vtl_model model, float*, size_t*) {
  return ModelCall("vtlGetModelInputScaleFactor(model=", model,
                   [&](ModelBase&) { ThrowNotImplemented("vtlGetModelInputScaleFactor"); });
}

VTL_API vtl_status vtlGetModelOutputScaleFactor(vtl_model model, float*, size_t*) {
  return ModelCall("vtlGetModelOutputScaleFactor(model=", model,
                   [&](ModelBase&) { ThrowNotImplemented("vtlGetModelOutputScaleFactor"); });
}

VTL_API vtl_status vtlGetModelQOS(vtl_model model, vtl_strings*, int32_t*) {
  return ModelCall("vtlGetModelQOS(model=", model,
                   [&](ModelBase&) { ThrowNotImplemented("vtlGetModelQOS"); });
}

VTL_API vtl_status vtlSetModelDynamicParam(vtl_model model, const char*, int32_t) {
  return ModelCall("vtlSetModelDynamicParam(model=", model,
                   [&](ModelBase&) { ThrowNotImplemented("vtlSetModelDynamicParam"); });
}

VTL_API vtl_status vtlGetModelDynamicParam(vtl_model model, const char*, int32_t*) {
  return ModelCall("vtlGetModelDynamicParam(model=", model,
                   [&](ModelBase&) { ThrowNotImplemented("vtlGetModelDynamicParam"); });
}

VTL_API vtl_status vtlResetModelStates(vtl_model model) {
  return ModelCall("vtlResetModelStates(model=", model,
                   [&](ModelBase&) { ThrowNotImplemented("vtlResetModelStates"); });
}

VTL_API vtl_status vtlInfer(vtl_model model) {
  return ModelCall("vtlInfer(model=", model, [&](ModelBase&) { ThrowNotImplemented("vtlInfer"); });
}

VTL_API void vtlReleaseModel(vtl_model model) {
  ReleaseCallWrapper([&](LogMessage& l) { l << "vtlReleaseModel(model=" << model << ")"; },
                     [&] {
                       CheckModelHandle(model);
                       ThrowNotImplemented("vtlReleaseModel");
                     });
}

VTL_API vtl_status vtlCreateTensor(vtl_context context, const vtl_tensor_info* info,
                                   vtl_access_mode mode, vtl_tensor* tensor) {
  return ApiCallWrapper(
      [&](LogMessage& l) {
        l << "vtlCreateTensor(context=" << context << ", info=" << TracedTensorInfo{info}
          << ", mode=" << mode << ", tensor=" << tensor << ")";
      },
      [&] {
        CheckContextHandle(context);
        ThrowNotImplemented("vtlCreateTensor");
      });
}

VTL_API vtl_status vtlGetTensorInfo(vtl_tensor tensor, vtl_tensor_info* info) {
  return ApiCallWrapper(
      [&](LogMessage& l) {
        l << "vtlGetTensorInfo(tensor=" << tensor << ", info=" << TracedTensorInfo{info} << ")";
      },
      [&] {
        CheckTensorHandle(tensor);
        ThrowNotImplemented("vtlGetTensorInfo");
      });
}

VTL_API vtl_status vtlMapTensor(vtl_tensor tensor, void** data, size_t* size) {
  return ApiCallWrapper(
      [&](LogMessage& l) { l << "vtlMapTensor(tensor=" << tensor << ", size=" << size << ")"; },
      [&] {
        CheckTensorHandle(tensor);
        (void)data;
        ThrowNotImplemented("vtlMapTensor");
      });
}

VTL_API vtl_status vtlUnmapTensor(vtl_tensor tensor, void* data) {
  return ApiCallWrapper(
      [&](LogMessage& l) { l << "vtlUnmapTensor(tensor=" << tensor << ", data=" << data << ")"; },
      [&] {
        CheckTensorHandle(tensor);
        ThrowNotImplemented("vtlUnmapTensor");
      });
}

VTL_API vtl_status vtlCopyTensor(vtl_tensor src, vtl_tensor dst) {
  return ApiCallWrapper(
      [&](LogMessage& l) { l << "vtlCopyTensor(src=" << src << ", dst=" << dst << ")"; },
      [&] {
        CheckTensorHandle(src);
        CheckTensorHandle(dst);
        ThrowNotImplemented("vtlCopyTensor");
      });
}

VTL_API void vtlReleaseTensor(vtl_tensor tensor) {
  ReleaseCallWrapper([&](LogMessage& l) { l << "vtlReleaseTensor(tensor=" << tensor << ")"; },
                     [&] {
                       CheckTensorHandle(tensor);
                       ThrowNotImplemented("vtlReleaseTensor");
                     });
}

}  // extern "C"
