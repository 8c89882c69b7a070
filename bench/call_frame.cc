// Cost of the exported call frame when nothing is logged or traced.
#include <benchmark/benchmark.h>

#include "api/call_frame.h"
#include "base/handles.h"
#include "graph/graph.h"

namespace {

// Switches logging off for a scope, to keep log output out of the timings. The destructor switches
// it on whatever the setting was before, so scopes should not nest.
struct Silent {
  Silent() { vtlSetLoggingEnabled(nullptr, VTL_FALSE); }
  ~Silent() { vtlSetLoggingEnabled(nullptr, VTL_TRUE); }
};

// A core as small as a graph query: fill a record from an object.
__attribute__((noinline)) void Core(vtl_strings* names, const char** items) {
  names->num_items = 1;
  names->items = items;
}

// Baseline for BM_FramedCore: the same core on the same record without the wrapper, so the
// difference between the two is the cost of the frame.
void BM_DirectCore(benchmark::State& state) {
  vtl_strings names{};
  const char* items[1] = {"x"};
  for (auto _ : state) {
    Core(&names, items);
    benchmark::DoNotOptimize(names);
  }
}
BENCHMARK(BM_DirectCore);

void BM_FramedCore(benchmark::State& state) {
  Silent silent;
  vtl_strings names{};
  const char* items[1] = {"x"};
  for (auto _ : state) {
    vtl_strings* out = &names;
    // The first callable describes the call for a log message; the second checks the parameter and
    // does the work.
    const vtl_status status = VTL::ApiCallWrapper(
        [&](VTL::LogMessage& l) { l << "vtlGetGraphOutputNames(graph=" << out << ", names" << out << ")"; },
        [&] {
          VTL::CheckParameter(out, "names", VTL_ERROR_BAD_PARAMETER);
          Core(out, items);
        });
    benchmark::DoNotOptimize(status);
  }
}
BENCHMARK(BM_FramedCore);

// An export against a direct call of its core, on a graph of one operation.
struct OneOpGraph {
  // Keeps only the graph handle; the operation's handle is dropped once the graph has its single
  // Placeholder.
  OneOpGraph() {
    vtlCreateGraph(nullptr, &handle);
    vtl_op_desc desc{};
    desc.op_type = VTL_OP_PLACEHOLDER;
    desc.op_name = "x";
    desc.placeholder.info = {VTL_DTYPE_FLOAT32, VTL_LAYOUT_C, {4, 0, 0, 0, 0}};
    vtl_op op;
    vtlCreateOperation(handle, &desc, &op);
  }
  ~OneOpGraph() { vtlReleaseGraph(handle); }
  vtl_graph handle = nullptr;
};

// Goes straight to the object behind the handle; set against BM_GraphOutputNamesExport it shows
// what the exported entry adds. The graph is built before the loop and so is not timed.
void BM_GraphOutputNamesCore(benchmark::State& state) {
  OneOpGraph graph;
  vtl_strings names{};
  for (auto _ : state) {
    VTL::FromHandle(graph.handle)->GetOutputNames(&names);
    benchmark::DoNotOptimize(names);
  }
}
BENCHMARK(BM_GraphOutputNamesCore);

void BM_GraphOutputNamesExport(benchmark::State& state) {
  Silent silent;
  OneOpGraph graph;
  vtl_strings names{};
  for (auto _ : state) benchmark::DoNotOptimize(vtlGetGraphOutputNames(graph.handle, &names));
}
BENCHMARK(BM_GraphOutputNamesExport);

void BM_GetLastError(benchmark::State& state) {
  Silent silent;
  for (auto _ : state) benchmark::DoNotOptimize(vtlGetLastError());
}
BENCHMARK(BM_GetLastError);

void BM_DisabledLogSite(benchmark::State& state) {
  Silent silent;
  int value = 7;
  for (auto _ : state) {
    VTL_LOG(VTL::LOG_DEBUG) << "value " << value;
    // Makes the compiler treat value as changed in each round, so it cannot be folded into the log
    // statement as the constant 7.
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_DisabledLogSite);

}  // namespace

BENCHMARK_MAIN();
