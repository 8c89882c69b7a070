// The accelerator's context: opens only on a supported accelerator, shares the scheduler
// runtime's system manager with its models and prepares them once.
#pragma once

#include <memory>

#include "oru/sys_manager_ext.h"
#include "runtime/context_base.h"
#include "runtime/oru/oru_model.h"

namespace VTL::ORU {

class Context : public ContextBase {
 public:
  Context();
  ~Context() override;

  void WaitDevice() override;
  void Prepare() override;

  // Puts a model this context made on its list of models to prepare.
  void AddModel(Model& model);
  const std::shared_ptr<::ORU::SysManagerExt>& SystemManager() const { return system_manager_; }

 protected:
  std::unique_ptr<TensorBase> DoCreateTensor(const vtl_tensor_info* info,
                                             vtl_access_mode mode) override;
  std::unique_ptr<ModelBase> DoCreateModel(Graph& graph, const vtl_strings* qos_keys,
                                           const int32_t* qos_values) override;

 private:
  std::shared_ptr<::ORU::SysManagerExt> system_manager_;
  std::shared_ptr<ModelList> models_ = std::make_shared<ModelList>();
  bool prepared_ = false;
};

}  // namespace VTL::ORU
