// Loading GraphDefs: a generated stack of convolutions of 10 and 100 MB in the binary and the
// text format, each beside the bare parse it must stay close to; and the cost per node of long
// chains of small nodes, of 10k and 100k nodes.
#include <benchmark/benchmark.h>
#include <google/protobuf/text_format.h>
#include <malloc.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "import/tf/graph_def.pb.h"
#include "vtl/vtl.h"

namespace {

using tensorflow::GraphDef;
using tensorflow::NodeDef;

constexpr int64_t kMegabyte = 1 << 20;
constexpr int64_t kChannels = 64;

NodeDef* AddNode(GraphDef& graph, const std::string& name, const std::string& op,
                 std::initializer_list<std::string> inputs) {
  NodeDef* node = graph.add_node();
  node->set_name(name);
  node->set_op(op);
  for (const std::string& input : inputs) node->add_input(input);
  return node;
}

void SetShape(tensorflow::TensorShapeProto* shape, std::initializer_list<int64_t> dims) {
  for (int64_t size : dims) shape->add_dim()->set_size(size);
}

NodeDef* AddConst(GraphDef& graph, const std::string& name, tensorflow::DataType dtype,
                  std::initializer_list<int64_t> dims, const std::string& content) {
  NodeDef* node = AddNode(graph, name, "Const", {});
  (*node->mutable_attr())["dtype"].set_type(dtype);
  tensorflow::TensorProto* tensor = (*node->mutable_attr())["value"].mutable_tensor();
  tensor->set_dtype(dtype);
  SetShape(tensor->mutable_tensor_shape(), dims);
  tensor->set_tensor_content(content);
  return node;
}

NodeDef* AddPlaceholder(GraphDef& graph) {
  NodeDef* input = AddNode(graph, "input", "Placeholder", {});
  (*input->mutable_attr())["dtype"].set_type(tensorflow::DT_FLOAT);
  SetShape((*input->mutable_attr())["shape"].mutable_shape(), {1, 32, 32, kChannels});
  return input;
}

// Appended rather than concatenated, which trips a false -Wrestrict of the release build.
std::string Named(const char* prefix, int64_t index) {
  std::string name(prefix);
  name += std::to_string(index);
  return name;
}

// Layers of 3x3 convolutions with 64 channels and a Relu, until the weights reach the size.
GraphDef ConvStack(int64_t bytes) {
  GraphDef graph;
  AddPlaceholder(graph);
  const int64_t weight_bytes = 3 * 3 * kChannels * kChannels * 4;
  std::string weights(static_cast<size_t>(weight_bytes), '\0');
  std::string last = "input";
  for (int64_t layer = 0; layer * weight_bytes < bytes; ++layer) {
    const std::string name = Named("layer", layer);
    // Different bytes in every layer, so that nothing is shared.
    std::memset(weights.data(), static_cast<int>(layer % 251), 64);
    AddConst(graph, name + "/weights", tensorflow::DT_FLOAT, {3, 3, kChannels, kChannels}, weights);
    NodeDef* conv = AddNode(graph, name + "/conv", "Conv2D", {last, name + "/weights"});
    (*conv->mutable_attr())["padding"].set_s("SAME");
    for (int i = 0; i < 4; ++i) (*conv->mutable_attr())["strides"].mutable_list()->add_i(1);
    AddNode(graph, name + "/relu", "Relu", {name + "/conv"});
    last = name + "/relu";
  }
  return graph;
}

std::string Text(const GraphDef& graph) {
  std::string text;
  google::protobuf::TextFormat::PrintToString(graph, &text);
  return text;
}

// One load and the release of its graph, which is not timed.
bool Load(benchmark::State& state, const std::string& bytes, vtl_graph_format format) {
  vtl_graph graph = nullptr;
  if (vtlLoadGraphFromBuffer(nullptr, bytes.size(), bytes.data(), format, &graph) != VTL_OK) {
    state.SkipWithError(vtlGetLastError());
    return false;
  }
  state.PauseTiming();
  vtlReleaseGraph(graph);
  state.ResumeTiming();
  return true;
}

void SetBytes(benchmark::State& state, const std::string& bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(bytes.size()));
}

// The floor of the binary load: the bare parse and one copy of every constant's bytes into
// memory of its own, as the graph keeps them. Freeing both is not timed, as the graph's release
// is not timed in the load.
void BM_BinaryParseAndCopy(benchmark::State& state) {
  const std::string bytes = ConvStack(state.range(0) * kMegabyte).SerializeAsString();
  for (auto _ : state) {
    auto graph = std::make_unique<GraphDef>();
    graph->ParseFromArray(bytes.data(), static_cast<int>(bytes.size()));
    std::vector<std::string> copies;
    copies.reserve(static_cast<size_t>(graph->node_size()));
    for (const NodeDef& node : graph->node()) {
      auto value = node.attr().find("value");
      if (value != node.attr().end()) copies.push_back(value->second.tensor().tensor_content());
    }
    benchmark::DoNotOptimize(copies.data());
    state.PauseTiming();
    graph.reset();
    copies.clear();
    state.ResumeTiming();
  }
  SetBytes(state, bytes);
}
BENCHMARK(BM_BinaryParseAndCopy)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_BinaryLoad(benchmark::State& state) {
  const std::string bytes = ConvStack(state.range(0) * kMegabyte).SerializeAsString();
  for (auto _ : state)
    if (!Load(state, bytes, VTL_GRAPH_FORMAT_TF_BUFFER)) break;
  SetBytes(state, bytes);
}
BENCHMARK(BM_BinaryLoad)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// The floor of the text load: the bare parse.
void BM_TextParse(benchmark::State& state) {
  const std::string text = Text(ConvStack(state.range(0) * kMegabyte));
  for (auto _ : state) {
    GraphDef graph;
    google::protobuf::TextFormat::ParseFromString(text, &graph);
    benchmark::DoNotOptimize(graph.node_size());
  }
  SetBytes(state, text);
}
BENCHMARK(BM_TextParse)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_TextLoad(benchmark::State& state) {
  const std::string text = Text(ConvStack(state.range(0) * kMegabyte));
  for (auto _ : state)
    if (!Load(state, text, VTL_GRAPH_FORMAT_TF_TEXT)) break;
  SetBytes(state, text);
}
BENCHMARK(BM_TextLoad)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// Chains of small nodes, in blocks of four: StridedSlices over the whole tensor with their three
// constants (which the import replaces and removes), or Relus.
GraphDef SliceChain(int64_t nodes) {
  GraphDef graph;
  AddPlaceholder(graph);
  std::string last = "input";
  const std::string begin(16, '\0');
  std::string end(16, '\0');
  for (int i = 0; i < 4; ++i) end[i * 4] = 1;
  const std::string strides = end;
  for (int64_t block = 0; 4 * block + 1 < nodes; ++block) {
    const std::string name = Named("s", block);
    AddConst(graph, name + "/b", tensorflow::DT_INT32, {4}, begin);
    AddConst(graph, name + "/e", tensorflow::DT_INT32, {4}, end);
    AddConst(graph, name + "/s", tensorflow::DT_INT32, {4}, strides);
    NodeDef* slice =
        AddNode(graph, name, "StridedSlice", {last, name + "/b", name + "/e", name + "/s"});
    for (const char* mask : {"begin_mask", "end_mask"}) (*slice->mutable_attr())[mask].set_i(15);
    for (const char* mask : {"ellipsis_mask", "new_axis_mask", "shrink_axis_mask"})
      (*slice->mutable_attr())[mask].set_i(0);
    last = name;
  }
  return graph;
}

GraphDef ReluChain(int64_t nodes) {
  GraphDef graph;
  AddPlaceholder(graph);
  std::string last = "input";
  for (int64_t i = 1; i < nodes; ++i) {
    const std::string name = Named("r", i);
    AddNode(graph, name, "Relu", {last});
    last = name;
  }
  return graph;
}

template <GraphDef (*kChain)(int64_t)>
void BM_PerNode(benchmark::State& state) {
  const GraphDef graph = kChain(state.range(0));
  const std::string bytes = graph.SerializeAsString();
  for (auto _ : state)
    if (!Load(state, bytes, VTL_GRAPH_FORMAT_TF_BUFFER)) break;
  state.counters["per_node"] = benchmark::Counter(
      static_cast<double>(graph.node_size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PerNode<SliceChain>)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PerNode<ReluChain>)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Freed memory stays with the process, so that every run meets warm pages and the figures
  // compare parsing and copying, not the kernel's page faults.
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, -1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
