// What the library adds to one inference: vtlInfer on a small model against a bare job of the
// same stand-in graph, submitted and awaited directly. Logging and tracing are off.
#include <benchmark/benchmark.h>

#include <cstring>
#include <sstream>

#include "api/handles.h"
#include "oru/sys_manager_ext.h"
#include "runtime/oru/oru_model.h"
#include "runtime/oru/oru_tensor.h"
#include "runtime/tensor_base.h"
#include "tools/vtl-pack/qmodel_writer.h"
#include "vtl/vtl.h"

namespace {

const char* kDescription = R"({
  "inputs": [{"name": "x", "dtype": "uint8", "shape": [16]}],
  "outputs": [{"name": "y", "dtype": "uint8", "shape": [16], "from": "x"}]})";

std::shared_ptr<::ORU::SysManagerExt> NewManager() {
  return std::make_shared<::ORU::SysManagerExt>(std::unique_ptr<pim::Attrs>());
}

void BM_BareJob(benchmark::State& state) {
  auto manager = NewManager();
  std::istringstream description(kDescription);
  ORU::Graph graph =
      manager->loadGraph(description, std::shared_ptr<pim::Attrs>(pim::Attrs::create()));
  ORU::DynamicParamValues params;
  for (auto _ : state) manager->enqueueJob(&graph, &params).wait();
}
BENCHMARK(BM_BareJob)->UseRealTime();

void BM_VtlInfer(benchmark::State& state) {
  vtlSetLoggingEnabled(nullptr, VTL_FALSE);
  vtlSetPerformanceTraceEnabled(nullptr, VTL_FALSE);
  vtlpack::Entry entry;
  entry.type = 7;
  entry.data = vtlpack::Bytes(kDescription, kDescription + std::strlen(kDescription));
  vtlpack::Container container;
  container.entries = std::vector<vtlpack::Entry>{entry};
  auto bytes = vtlpack::BuildContainer(container);
  auto reader = std::make_shared<nalo::vtlQmodel::vtlQmodel>(bytes.data(), bytes.size());
  auto* model = new VTL::ORU::Model(reader, NewManager());
  model->prepareInitialInfo();
  vtl_model handle = VTL::ToHandle(model);

  // Tensors come from a context; without an accelerator, the model's tensors are made directly.
  vtl_tensor_info info{};
  info.dtype = VTL_DTYPE_UINT8;
  info.layout = VTL_LAYOUT_C;
  info.shape[0] = 16;
  VTL::ORU::Tensor x(info), y(info);
  if (vtlSetModelInput(handle, "x", VTL::ToHandle(static_cast<VTL::TensorBase*>(&x))) != VTL_OK ||
      vtlSetModelOutput(handle, "y", VTL::ToHandle(static_cast<VTL::TensorBase*>(&y))) != VTL_OK ||
      vtlInfer(handle) != VTL_OK) {
    state.SkipWithError(vtlGetLastError());
  }
  for (auto _ : state) benchmark::DoNotOptimize(vtlInfer(handle));
  vtlReleaseModel(handle);
}
BENCHMARK(BM_VtlInfer)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
