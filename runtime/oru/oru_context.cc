/*
 * Opens the accelerator and creates the tensors and models that use it. The constructor makes one
 * system manager, which every model created here shares, and each model joins a common list.
 * Prepare initialises the manager and then has the listed models collect their inputs and outputs,
 * so models should be created before it is called.
 */
#include "runtime/oru/oru_context.h"

#include <new>

#include "base/exception.h"
#include "diagnostics/log.h"
#include "runtime/oru/hvq_detection.h"
#include "runtime/oru/oru_tensor.h"
#include "runtime/oru/trace_scope.h"

namespace VTL::ORU {

Context::Context() {
  const HvqGeneration generation = DetectHvqGeneration();
  // Model loading knows the binaries of every generation; the context opens on 1 and 2 only.
  if (generation != 1 && generation != 2) throw Exception(-120) << "HVQ not available";
  TraceEvent("HVQ device found");
  TraceScope scope("ORU.Context");
  system_manager_.reset(new (std::nothrow)::ORU::SysManagerExt(std::unique_ptr<pim::Attrs>()));
  if (!system_manager_) throw Exception(-120) << "ORU: Failed to get system manager";
}

Context::~Context() {
  TraceScope scope("ORU.~Context");
  // Outstanding jobs finish before the context gives up its share of the manager; models still
  // alive hold shares of their own.
  system_manager_->waitForAllResults();
  system_manager_.reset();
}

void Context::WaitDevice() {}

std::unique_ptr<TensorBase> Context::DoCreateTensor(const vtl_tensor_info* info, vtl_access_mode) {
  TraceScope scope("ORU.DoCreateTensor");
  return std::make_unique<Tensor>(*info);
}

std::unique_ptr<ModelBase> Context::DoCreateModel(Graph& graph, const vtl_strings* qos_keys,
                                                  const int32_t*) {
  TraceScope scope("ORU.DoCreateModel");
  if (qos_keys) {
    VTL_LOG(LOG_INFO) << "QOS config not available for ORU backend";
  }
  // Only the allocation is reported as such; failures of loading propagate unchanged.
  std::unique_ptr<Model> model(new (std::nothrow) Model(graph, system_manager_));
  if (!model) throw Exception(VTL_ERROR_OUT_OF_MEMORY) << "ORU: Failed to allocate model";
  // Joined only after loading has succeeded, so the list does not receive a partly built model.
  model->JoinList(models_);
  return model;
}

void Context::Prepare() {
  TraceScope scope("ORU.Prepare");
  if (prepared_) return;
  system_manager_->init();
  for (Model* model : models_->Models()) model->prepareInitialInfo();
  // Set last, so if a step above throws, the next call repeats the whole sequence.
  prepared_ = true;
}

}  // namespace VTL::ORU
