// Cost per operation of building a graph through vtlCreateOperation: a Placeholder, then a chain
// of Clip operations. The cost per operation should not grow with the graph.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "vtl/vtl.h"

namespace {

vtl_op_desc Desc(vtl_op_type type, const char* name) {
  vtl_op_desc desc;
  std::memset(&desc, 0, sizeof(desc));
  desc.op_type = type;
  desc.op_name = name;
  return desc;
}

void BuildClipChain(benchmark::State& state) {
  const size_t count = static_cast<size_t>(state.range(0));
  std::vector<std::string> names(count);
  for (size_t i = 0; i < count; ++i) names[i] = "op" + std::to_string(i);
  for (auto _ : state) {
    vtl_graph graph = nullptr;
    vtlCreateGraph(nullptr, &graph);
    vtl_op_desc input = Desc(VTL_OP_PLACEHOLDER, names[0].c_str());
    input.placeholder.info = {VTL_DTYPE_FLOAT32, VTL_LAYOUT_NCHW, {1, 3, 224, 224, 0}};
    vtl_op last = nullptr;
    if (vtlCreateOperation(graph, &input, &last) != VTL_OK) state.SkipWithError(vtlGetLastError());
    for (size_t i = 1; i < count; ++i) {
      vtl_op_desc clip = Desc(VTL_OP_CLIP, names[i].c_str());
      clip.clip.input = last;
      clip.clip.min = 0.0f;
      clip.clip.max = 6.0f;
      if (vtlCreateOperation(graph, &clip, &last) != VTL_OK) {
        state.SkipWithError(vtlGetLastError());
        break;
      }
    }
    state.PauseTiming();
    vtlReleaseGraph(graph);
    state.ResumeTiming();
  }
  // Seconds per operation (printed with an SI prefix: "500n" is 500 ns).
  state.counters["per_op"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

BENCHMARK(BuildClipChain)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace

BENCHMARK_MAIN();
