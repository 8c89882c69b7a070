// Joining two graphs of 100 thousand operations each, against building the same joined graph
// from descriptions. Joining should cost no more than twice the building.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "vtl/vtl.h"

namespace {

constexpr size_t kOps = 100000;

vtl_op_desc Desc(vtl_op_type type, const char* name) {
  vtl_op_desc desc;
  std::memset(&desc, 0, sizeof(desc));
  desc.op_type = type;
  desc.op_name = name;
  return desc;
}

// A Placeholder named names[0], then Clips over the rest of the names.
void AddChain(vtl_graph graph, const std::vector<std::string>& names, size_t first, size_t count,
              vtl_op input) {
  vtl_op last = input;
  for (size_t i = first; i < first + count; ++i) {
    vtl_op_desc desc;
    if (!last) {
      desc = Desc(VTL_OP_PLACEHOLDER, names[i].c_str());
      desc.placeholder.info = {VTL_DTYPE_FLOAT32, VTL_LAYOUT_NCHW, {1, 3, 224, 224, 0}};
    } else {
      desc = Desc(VTL_OP_CLIP, names[i].c_str());
      desc.clip.input = last;
      desc.clip.min = 0.0f;
      desc.clip.max = 6.0f;
    }
    vtlCreateOperation(graph, &desc, &last);
  }
}

std::vector<std::string> Names() {
  std::vector<std::string> names(2 * kOps);
  for (size_t i = 0; i < names.size(); ++i) names[i] = "op" + std::to_string(i);
  return names;
}

void PerOp(benchmark::State& state, size_t ops) {
  state.counters["per_op"] = benchmark::Counter(
      static_cast<double>(ops), benchmark::Counter::kIsIterationInvariantRate |
                                    benchmark::Counter::kInvert);
}

// The graph a join produces, built directly: head chain, then the tail's Clips on its end.
void BuildJoinedGraph(benchmark::State& state) {
  const std::vector<std::string> names = Names();
  for (auto _ : state) {
    vtl_graph graph = nullptr;
    vtlCreateGraph(nullptr, &graph);
    AddChain(graph, names, 0, 2 * kOps, nullptr);
    state.PauseTiming();
    vtlReleaseGraph(graph);
    state.ResumeTiming();
  }
  PerOp(state, 2 * kOps);
}
BENCHMARK(BuildJoinedGraph)->Unit(benchmark::kMillisecond)->Iterations(4);

void JoinTwoGraphs(benchmark::State& state) {
  const std::vector<std::string> names = Names();
  vtl_graph head = nullptr, tail = nullptr;
  vtlCreateGraph(nullptr, &head);
  vtlCreateGraph(nullptr, &tail);
  AddChain(head, names, 0, kOps, nullptr);
  AddChain(tail, names, kOps, kOps, nullptr);
  const char* head_output = names[kOps - 1].c_str();
  const char* tail_input = names[kOps].c_str();
  for (auto _ : state) {
    vtl_graph joined = nullptr;
    if (vtlConnectGraphs(head, tail, 1, &head_output, &tail_input, &joined) != VTL_OK) {
      state.SkipWithError(vtlGetLastError());
      break;
    }
    state.PauseTiming();
    vtlReleaseGraph(joined);
    state.ResumeTiming();
  }
  PerOp(state, 2 * kOps);
  vtlReleaseGraph(head);
  vtlReleaseGraph(tail);
}
BENCHMARK(JoinTwoGraphs)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace

BENCHMARK_MAIN();
