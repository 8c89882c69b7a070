// Building graphs from descriptions: a Placeholder followed by a chain of Add and Relu operations,
// each created through vtlCreateOperation.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "vtl/vtl.h"

namespace {

// Keeps logging off while the chain is built; the destructor turns it on regardless of the earlier
// setting.
struct Silent {
  Silent() { vtlSetLoggingEnabled(nullptr, VTL_FALSE); }
  ~Silent() { vtlSetLoggingEnabled(nullptr, VTL_TRUE); }
};

// Turns a failed creation into null, which BuildChain uses as its signal to stop.
vtl_op Create(vtl_graph graph, vtl_op_desc& desc) {
  vtl_op op = nullptr;
  if (vtlCreateOperation(graph, &desc, &op) != VTL_OK) return nullptr;
  return op;
}

// Adds the input to the running value, then rectifies it: count operations after the input.
bool BuildChain(vtl_graph graph, const std::vector<std::string>& names) {
  vtl_op_desc desc{};
  desc.op_type = VTL_OP_PLACEHOLDER;
  desc.op_name = "input";
  desc.placeholder.info = vtl_tensor_info{VTL_DTYPE_FLOAT32, VTL_LAYOUT_NCHW, {1, 16, 32, 32, 0}};
  const vtl_op input = Create(graph, desc);
  vtl_op last = input;
  // Testing last ends the chain at the first failure, a failed Placeholder included, so no
  // operation gets a null input.
  for (size_t i = 0; i < names.size() && last; ++i) {
    // Clears the fields of the operation before, so an Add's inputs do not linger in the Relu that
    // follows.
    desc = vtl_op_desc{};
    desc.op_name = names[i].c_str();
    // Even positions add, odd ones rectify: add_2 takes relu_1 and the input, then relu_3 takes
    // add_2.
    if (i % 2 == 0) {
      desc.op_type = VTL_OP_ADD;
      desc.binary.input1 = last;
      desc.binary.input2 = input;
    } else {
      desc.op_type = VTL_OP_RELU;
      desc.unary.input = last;
    }
    last = Create(graph, desc);
  }
  return last != nullptr;
}

void BM_AddReluChain(benchmark::State& state) {
  Silent silent;
  std::vector<std::string> names(static_cast<size_t>(state.range(0)));
  for (size_t i = 0; i < names.size(); ++i)
    names[i] = (i % 2 ? "relu_" : "add_") + std::to_string(i);
  for (auto _ : state) {
    vtl_graph graph = nullptr;
    vtlCreateGraph(nullptr, &graph);
    if (!BuildChain(graph, names)) state.SkipWithError(vtlGetLastError());
    state.PauseTiming();
    vtlReleaseGraph(graph);
    state.ResumeTiming();
  }
  // Counts the named operations only, leaving out the Placeholder.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AddReluChain)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
