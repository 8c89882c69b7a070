// The accelerator's model: a scheduler graph loaded from a packaged-model container, its
// inputs and outputs as the runtime lists them, and one job per inference.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "import/qmodel/qmodel_reader.h"
#include "oru/dynamic_param_values.h"
#include "oru/graph.h"
#include "oru/sys_manager_ext.h"
#include "pim/attrs.h"
#include "runtime/model_base.h"

namespace VTL {
class Graph;
}

namespace VTL::ORU {

// The models a context created and that are still alive, in creation order. Shared by the
// context and its models, so that a released model leaves it whichever goes first.
class ModelList {
 public:
  void Add(class Model* model);
  void Remove(Model* model);
  std::vector<Model*> Models();

 private:
  std::mutex mutex_;
  std::vector<Model*> models_;
};

class Model : public ModelBase {
 public:
  // Loads the scheduler graph of the graph's packaged model.
  Model(Graph& graph, std::shared_ptr<::ORU::SysManagerExt> system_manager);
  // Loads the scheduler graph of a container.
  Model(std::shared_ptr<nalo::vtlQmodel::vtlQmodel> container,
        std::shared_ptr<::ORU::SysManagerExt> system_manager);
  ~Model() override;

  // Learns the inputs and outputs from the runtime graph's buffers; called when the context is
  // prepared. A later call replaces what an earlier one collected.
  void prepareInitialInfo();
  // Puts the model on its context's list until it is released.
  void JoinList(std::shared_ptr<ModelList> list);

  void SetDynamicParam(const char* key, uint32_t value) override;
  void GetDynamicParam(const char* key, uint32_t* value) override;

 protected:
  void DoSetInputInfo(const std::string& name, const vtl_tensor_info& info) override;
  void DoGetOutputInfo(TensorInfoMap& outputs) override;
  void DoInit(TensorInfoMap& outputs) override;
  vtl_memory_info DoGetMemoryInfo() override;
  void DoSetInput(const std::string& name, TensorBase& tensor) override;
  void DoSetOutput(const std::string& name, TensorBase& tensor) override;
  void DoPrepare() override;
  void DoInfer() override;
  void DoResetStates() override;

 private:
  using BufferMap = std::unordered_map<std::string, lode::TensorBuffer*>;

  void LoadModel(Graph& graph);
  void LoadContainer();
  void Bind(const BufferMap& buffers, const char* message, const std::string& name,
            TensorBase& tensor);

  std::shared_ptr<::ORU::SysManagerExt> system_manager_;
  std::shared_ptr<nalo::vtlQmodel::vtlQmodel> container_;
  // Before the graph, so that it outlives the loaded graph that uses its addresses.
  std::shared_ptr<pim::Attrs> attrs_;
  ::ORU::Graph graph_;
  std::vector<NamedTensorInfo> inputs_;
  std::vector<NamedTensorInfo> outputs_;
  BufferMap input_buffers_;
  BufferMap output_buffers_;
  std::shared_ptr<::ORU::DynamicParamValues> dynamic_params_;
  std::shared_ptr<ModelList> list_;
  // Expires first when the model is released; tensors bound to it then count as unbound.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace VTL::ORU
