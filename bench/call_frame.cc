// Cost of the exported call frame when nothing is logged or traced.
#include <benchmark/benchmark.h>

#include "api/call_frame.h"

namespace {

struct Silent {
  Silent() { vtlSetLoggingEnabled(nullptr, VTL_FALSE); }
  ~Silent() { vtlSetLoggingEnabled(nullptr, VTL_TRUE); }
};

// A core as small as a graph query: fill a record from an object.
__attribute__((noinline)) void Core(vtl_strings* names, const char** items) {
  names->num_items = 1;
  names->items = items;
}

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
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_DisabledLogSite);

}  // namespace

BENCHMARK_MAIN();
