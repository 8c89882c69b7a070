// Importing ONNX models from a buffer: large models of raw float weights against a bare parse
// plus one copy of every initializer, and the cost per node of long chains.
#include <benchmark/benchmark.h>
#include <onnx/onnx_pb.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "vtl/vtl.h"

namespace {

// Formatted, not concatenated: g++ 12 warns falsely about string concatenation inlined here.
std::string Numbered(char prefix, size_t i) {
  char text[32];
  std::snprintf(text, sizeof text, "%c%zu", prefix, i);
  return text;
}

// A chain of Add layers over one input, each adding an initializer of `weight_floats` raw floats.
std::string ChainModel(size_t layers, size_t weight_floats) {
  onnx::ModelProto model;
  model.set_ir_version(8);
  model.add_opset_import()->set_version(13);
  onnx::GraphProto& graph = *model.mutable_graph();
  onnx::ValueInfoProto& input = *graph.add_input();
  input.set_name("x");
  input.mutable_type()->mutable_tensor_type()->set_elem_type(onnx::TensorProto::FLOAT);
  input.mutable_type()->mutable_tensor_type()->mutable_shape()->add_dim()->set_dim_value(
      static_cast<int64_t>(weight_floats));
  const std::vector<float> values(weight_floats, 0.5f);
  std::string last = "x";
  for (size_t i = 0; i < layers; ++i) {
    const std::string name = Numbered('w', i);
    onnx::TensorProto& weight = *graph.add_initializer();
    weight.set_name(name);
    weight.set_data_type(onnx::TensorProto::FLOAT);
    weight.add_dims(static_cast<int64_t>(weight_floats));
    weight.set_raw_data(values.data(), values.size() * sizeof(float));
    onnx::NodeProto& node = *graph.add_node();
    node.set_op_type("Add");
    node.add_input(last);
    node.add_input(name);
    last = Numbered('y', i);
    node.add_output(last);
  }
  return model.SerializeAsString();
}

std::string LargeModel(size_t megabytes) {
  return ChainModel(50, megabytes * 1024 * 1024 / 50 / sizeof(float));
}

void Import(benchmark::State& state, const std::string& bytes) {
  vtlSetLoggingEnabled(nullptr, VTL_FALSE);
  for (auto _ : state) {
    vtl_graph graph = nullptr;
    if (vtlLoadGraphFromBuffer(nullptr, bytes.size(), bytes.data(), VTL_GRAPH_FORMAT_ONNX_BUFFER,
                               &graph) != VTL_OK)
      state.SkipWithError(vtlGetLastError());
    state.PauseTiming();
    vtlReleaseGraph(graph);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// The floor an importer cannot beat: the parse and one copy of each initializer's bytes.
void BM_ParseAndCopy(benchmark::State& state) {
  const std::string bytes = LargeModel(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    onnx::ModelProto model;
    if (!model.ParseFromArray(bytes.data(), static_cast<int>(bytes.size())))
      state.SkipWithError("parse failed");
    std::vector<std::vector<uint8_t>> copies;
    for (const auto& tensor : model.graph().initializer()) {
      const auto* raw = reinterpret_cast<const uint8_t*>(tensor.raw_data().data());
      copies.emplace_back(raw, raw + tensor.raw_data().size());
    }
    benchmark::DoNotOptimize(copies.data());
    // Released untimed, as the imported graph is.
    state.PauseTiming();
    copies.clear();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ParseAndCopy)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_ImportLarge(benchmark::State& state) {
  Import(state, LargeModel(static_cast<size_t>(state.range(0))));
}
BENCHMARK(BM_ImportLarge)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// Many nodes with small initializers: the cost per node must not grow with the node count.
void BM_ImportNodes(benchmark::State& state) {
  const size_t nodes = static_cast<size_t>(state.range(0));
  Import(state, ChainModel(nodes, 4));
  state.counters["per_node"] =
      benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_ImportNodes)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
