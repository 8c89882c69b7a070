// Cost per operation of building a graph through vtlCreateOperation: a Placeholder, then a chain
// of Clip operations, or of Add and Relu operations in turn; of releasing it; and of joining two
// such graphs. Beside the time: heap bytes, allocations and page faults per operation of a build.
// Graph memory that a released graph left for the next is not requested again, so at the small
// sizes the bytes are those beyond it; at a million they are nearly the graph's whole size.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "vtl/vtl.h"

namespace {

std::atomic<size_t> allocations{0};
std::atomic<size_t> allocated_bytes{0};

}  // namespace

// Every allocation of the program is counted, the library's included. GCC cannot see that the
// replaced operators pair malloc with free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  allocated_bytes.fetch_add(size, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) {
  return operator new(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
  std::free(p);
}

namespace {

vtl_op_desc Desc(vtl_op_type type, const char* name) {
  vtl_op_desc desc;
  std::memset(&desc, 0, sizeof(desc));
  desc.op_type = type;
  desc.op_name = name;
  return desc;
}

// Short names ("op17"), or names padded to `length` characters with a common prefix.
std::vector<std::string> Names(size_t count, size_t length = 0) {
  std::vector<std::string> names(count);
  for (size_t i = 0; i < count; ++i) {
    std::string suffix = "op" + std::to_string(i);
    names[i] = length > suffix.size() ? std::string(length - suffix.size(), 'n') + suffix : suffix;
  }
  return names;
}

// Adds a Placeholder named names[first], then count - 1 operations whose descriptions `next`
// gives from the name, the Placeholder, the operation before and the position.
template <class Next>
bool AddChain(vtl_graph graph, const std::vector<std::string>& names, size_t first, size_t count,
              Next next) {
  vtl_op_desc placeholder = Desc(VTL_OP_PLACEHOLDER, names[first].c_str());
  placeholder.placeholder.info = {VTL_DTYPE_FLOAT32, VTL_LAYOUT_NCHW, {1, 3, 224, 224, 0}};
  vtl_op input = nullptr;
  if (vtlCreateOperation(graph, &placeholder, &input) != VTL_OK) return false;
  vtl_op last = input;
  for (size_t i = 1; i < count; ++i) {
    const vtl_op_desc desc = next(names[first + i].c_str(), input, last, i);
    if (vtlCreateOperation(graph, &desc, &last) != VTL_OK) return false;
  }
  return true;
}

// Page faults of the process so far: memory touched for the first time, which on some machines
// costs more than the work of an operation.
size_t PageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<size_t>(usage.ru_minflt + usage.ru_majflt);
}

// Seconds per operation (printed with an SI prefix: "500n" is 500 ns).
void CountPerOperation(benchmark::State& state, size_t count) {
  state.counters["per_op"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

// range(0) operations; range(1) the length of the names (0: short names). One build before the
// measured ones warms the allocator and the caches of the size.
template <class Next>
void BuildChain(benchmark::State& state, Next next) {
  const size_t count = static_cast<size_t>(state.range(0));
  const std::vector<std::string> names = Names(count, static_cast<size_t>(state.range(1)));
  auto build = [&] {
    vtl_graph graph = nullptr;
    vtlCreateGraph(nullptr, &graph);
    if (!AddChain(graph, names, 0, count, next)) state.SkipWithError(vtlGetLastError());
    return graph;
  };
  vtlReleaseGraph(build());
  size_t builds = 0, allocs = 0, bytes = 0, faults = 0;
  for (auto _ : state) {
    const size_t allocs_before = allocations.load(), bytes_before = allocated_bytes.load();
    const size_t faults_before = PageFaults();
    vtl_graph graph = build();
    faults += PageFaults() - faults_before;
    allocs += allocations.load() - allocs_before;
    bytes += allocated_bytes.load() - bytes_before;
    ++builds;
    state.PauseTiming();
    vtlReleaseGraph(graph);
    state.ResumeTiming();
  }
  CountPerOperation(state, count);
  const double ops = static_cast<double>(builds * count);
  state.counters["allocs_per_op"] = static_cast<double>(allocs) / ops;
  state.counters["bytes_per_op"] = static_cast<double>(bytes) / ops;
  state.counters["faults_per_op"] = static_cast<double>(faults) / ops;
}

// The release of a built graph alone, per operation.
template <class Next>
void ReleaseChain(benchmark::State& state, Next next) {
  const size_t count = static_cast<size_t>(state.range(0));
  const std::vector<std::string> names = Names(count);
  for (auto _ : state) {
    state.PauseTiming();
    vtl_graph graph = nullptr;
    vtlCreateGraph(nullptr, &graph);
    if (!AddChain(graph, names, 0, count, next)) state.SkipWithError(vtlGetLastError());
    state.ResumeTiming();
    vtlReleaseGraph(graph);
  }
  CountPerOperation(state, count);
}

vtl_op_desc NextClip(const char* name, vtl_op, vtl_op last, size_t) {
  vtl_op_desc clip = Desc(VTL_OP_CLIP, name);
  clip.clip.input = last;
  clip.clip.min = 0.0f;
  clip.clip.max = 6.0f;
  return clip;
}

void BuildClipChain(benchmark::State& state) {
  BuildChain(state, NextClip);
}
// Small graphs are built many times; large ones four times, after the warm-up build.
BENCHMARK(BuildClipChain)->Args({10000, 0})->Args({10000, 48})->Unit(benchmark::kMillisecond);
BENCHMARK(BuildClipChain)
    ->Args({200000, 0})
    ->Args({1000000, 0})
    ->Args({1000000, 48})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);

void ReleaseClipChain(benchmark::State& state) {
  ReleaseChain(state, NextClip);
}
BENCHMARK(ReleaseClipChain)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReleaseClipChain)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(4);

// Each Add takes the operation before and the Placeholder; each Relu rectifies the Add before it.
void BuildAddReluChain(benchmark::State& state) {
  BuildChain(state, [](const char* name, vtl_op input, vtl_op last, size_t i) {
    if (i % 2 == 0) {
      vtl_op_desc relu = Desc(VTL_OP_RELU, name);
      relu.unary.input = last;
      return relu;
    }
    vtl_op_desc add = Desc(VTL_OP_ADD, name);
    add.binary.input1 = last;
    add.binary.input2 = input;
    return add;
  });
}
BENCHMARK(BuildAddReluChain)->Args({10000, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BuildAddReluChain)->Args({1000000, 0})->Unit(benchmark::kMillisecond)->Iterations(4);

// Two Clip chains of 100 thousand operations joined into one; compare BuildClipChain/200000,
// which builds the same graph from descriptions.
void JoinClipChains(benchmark::State& state) {
  constexpr size_t kHalf = 100000;
  const std::vector<std::string> names = Names(2 * kHalf);
  vtl_graph head = nullptr, tail = nullptr;
  vtlCreateGraph(nullptr, &head);
  vtlCreateGraph(nullptr, &tail);
  if (!AddChain(head, names, 0, kHalf, NextClip) || !AddChain(tail, names, kHalf, kHalf, NextClip))
    state.SkipWithError(vtlGetLastError());
  const char* head_output = names[kHalf - 1].c_str();
  const char* tail_input = names[kHalf].c_str();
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
  CountPerOperation(state, 2 * kHalf);
  vtlReleaseGraph(head);
  vtlReleaseGraph(tail);
}
BENCHMARK(JoinClipChains)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace

BENCHMARK_MAIN();
