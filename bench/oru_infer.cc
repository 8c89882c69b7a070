// What the library adds to one inference: vtlInfer on a small model against a bare job of the
// same stand-in graph, submitted and awaited directly. Logging and tracing are off.
//
// The argument picks how the stand-in finishes a job: 0 hands it to its worker thread (as the
// runtime does), 1 runs it at once on the caller's thread. The handoff costs tens of
// microseconds and varies more than the library's own share, so the share per inference is
// the difference of the two benchmarks at argument 1; BM_LibraryShare measures that difference
// directly, alternating both calls in one loop.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <sstream>

#include "base/handles.h"
#include "oru/sys_manager_ext.h"
#include "platform/oru/test_hooks.h"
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

// The stand-in graph of the description, submitted and awaited without the library.
struct BareJob {
  std::shared_ptr<::ORU::SysManagerExt> manager = NewManager();
  ORU::Graph graph{"empty", "", 0};
  ORU::DynamicParamValues params;

  BareJob() {
    std::istringstream description(kDescription);
    graph = manager->loadGraph(description, std::shared_ptr<pim::Attrs>(pim::Attrs::create()));
  }
  void Run() { manager->enqueueJob(&graph, &params).wait(); }
};

// The same graph packed, loaded through the exports and made into an accelerator model as the
// context makes it (no context opens without an accelerator), with tensors bound to its ports.
struct LibraryModel {
  vtl_model handle = nullptr;
  vtl_tensor_info info{VTL_DTYPE_UINT8, VTL_LAYOUT_C, {16}};
  VTL::ORU::Tensor x{info}, y{info};
  vtlpack::Bytes bytes;

  explicit LibraryModel(benchmark::State& state) {
    vtlSetLoggingEnabled(nullptr, VTL_FALSE);
    vtlSetPerformanceTraceEnabled(nullptr, VTL_FALSE);
    vtlpack::Entry entry;
    entry.type = 7;
    entry.data = vtlpack::Bytes(kDescription, kDescription + std::strlen(kDescription));
    vtlpack::Container container;
    container.entries = std::vector<vtlpack::Entry>{entry};
    bytes = vtlpack::BuildContainer(container);
    vtl_graph graph = nullptr;
    if (vtlLoadGraphFromBuffer(nullptr, bytes.size(), bytes.data(), VTL_GRAPH_FORMAT_QMODEL_BUFFER,
                               &graph) != VTL_OK) {
      state.SkipWithError(vtlGetLastError());
      return;
    }
    auto* model = new VTL::ORU::Model(*VTL::FromHandle(graph), NewManager());
    vtlReleaseGraph(graph);
    model->prepareInitialInfo();
    handle = VTL::ToHandle(static_cast<VTL::ModelBase*>(model));
    if (vtlSetModelInput(handle, "x", VTL::ToHandle(static_cast<VTL::TensorBase*>(&x))) != VTL_OK ||
        vtlSetModelOutput(handle, "y", VTL::ToHandle(static_cast<VTL::TensorBase*>(&y))) !=
            VTL_OK ||
        vtlInfer(handle) != VTL_OK) {
      state.SkipWithError(vtlGetLastError());
    }
  }
  ~LibraryModel() {
    if (handle) vtlReleaseModel(handle);
  }
};

// Sets how jobs finish for one benchmark run.
struct JobCompletion {
  explicit JobCompletion(int64_t immediate) { ORU::testing::SetImmediateJobs(immediate != 0); }
  ~JobCompletion() { ORU::testing::SetImmediateJobs(false); }
};

void BM_BareJob(benchmark::State& state) {
  JobCompletion completion(state.range(0));
  BareJob job;
  for (auto _ : state) job.Run();
}
BENCHMARK(BM_BareJob)->Arg(0)->Arg(1)->UseRealTime();

void BM_VtlInfer(benchmark::State& state) {
  JobCompletion completion(state.range(0));
  LibraryModel model(state);
  for (auto _ : state) benchmark::DoNotOptimize(vtlInfer(model.handle));
}
BENCHMARK(BM_VtlInfer)->Arg(0)->Arg(1)->UseRealTime();

// vtlInfer minus the bare job, both run at once, timed in alternating batches in one loop:
// the manual time per iteration is the difference, and the repetitions give its spread.
void BM_LibraryShare(benchmark::State& state) {
  JobCompletion completion(1);
  BareJob job;
  LibraryModel model(state);
  constexpr int kBatch = 1000;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    const auto start = Clock::now();
    for (int i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(vtlInfer(model.handle));
    const auto middle = Clock::now();
    for (int i = 0; i < kBatch; ++i) job.Run();
    const auto end = Clock::now();
    const std::chrono::duration<double> library = middle - start, bare = end - middle;
    state.SetIterationTime((library - bare).count() / kBatch);
  }
}
BENCHMARK(BM_LibraryShare)
    ->UseManualTime()
    ->Iterations(200)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
