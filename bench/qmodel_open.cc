// Opening a 256 MiB container, from a buffer and from a file, against copying and reading
// the same bytes plainly.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "import/qmodel/qmodel_reader.h"
#include "tools/vtl-pack/qmodel_writer.h"

namespace {

// 64 << 20 is 67,108,864 bytes; the entry's data and its three binaries each take that much.
constexpr size_t kPayload = size_t{64} << 20;  // four payloads of 64 MiB

// Holds the container twice, in memory and as a temporary file with the same bytes, so the buffer
// and file benchmarks work on identical input.
struct Sample {
  Sample() {
    vtlpack::Entry entry;
    entry.name = "net";
    entry.type = 7;
    entry.metadata = vtlpack::Pairs{{"weights", "0"}, {"bias", "1"}, {"extra", "2"}};
    entry.data = vtlpack::Bytes(kPayload, 1);
    entry.binaries = std::vector<vtlpack::Binary>(3, vtlpack::Binary{vtlpack::Bytes(kPayload, 2)});
    vtlpack::Container container;
    container.entries = std::vector<vtlpack::Entry>{entry};
    bytes = vtlpack::BuildContainer(container);
    // mkstemp overwrites the six X characters in place, so the name must be a writable array and
    // path is copied only after the call.
    char name[] = "/tmp/vtl-bench-XXXXXX";
    int fd = mkstemp(name);
    path = name;
    // A short write counts as failure too, so no benchmark runs on a truncated file.
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      std::abort();
    close(fd);
  }
  ~Sample() { std::filesystem::remove(path); }
  vtlpack::Bytes bytes;
  std::string path;
};

// Built on the first call and kept until exit. Each benchmark calls this before its loop, which
// keeps building the container out of the timing.
Sample& TheSample() {
  static Sample sample;
  return sample;
}

void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TheSample().bytes.size()));
}

void BM_MemcpyBaseline(benchmark::State& state) {
  const auto& bytes = TheSample().bytes;
  auto copy = std::make_unique_for_overwrite<uint8_t[]>(bytes.size());
  // Touches the new pages now, so that their page faults don't fall into the first timed copy.
  std::memset(copy.get(), 0, bytes.size());
  for (auto _ : state) {
    std::memcpy(copy.get(), bytes.data(), bytes.size());
    // Makes the compiler treat the copy as observed; it could otherwise drop a memcpy whose result
    // is not read.
    benchmark::ClobberMemory();
  }
  SetBytes(state);
}

void BM_OpenFromBuffer(benchmark::State& state) {
  const auto& bytes = TheSample().bytes;
  // The reader is destroyed in each iteration, so the time covers teardown as well as opening.
  for (auto _ : state) {
    nalo::vtlQmodel::vtlQmodel reader(bytes.data(), bytes.size());
    benchmark::DoNotOptimize(reader.GetEntryCount());
  }
  SetBytes(state);
}

// Allocation and release of the buffer are inside the loop and count towards the time, unlike in
// BM_MemcpyBaseline.
void BM_ReadBaseline(benchmark::State& state) {
  const std::string& path = TheSample().path;
  for (auto _ : state) {
    int fd = open(path.c_str(), O_RDONLY);
    off_t size = lseek(fd, 0, SEEK_END);
    lseek(fd, 0, SEEK_SET);
    auto data = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(size));
    // read may return fewer bytes than asked, so each pass continues at the offset reached.
    for (off_t done = 0; done < size;)
      done += read(fd, data.get() + done, static_cast<size_t>(size - done));
    close(fd);
    benchmark::DoNotOptimize(data.get());
  }
  SetBytes(state);
}

void BM_OpenFromFile(benchmark::State& state) {
  const std::string& path = TheSample().path;
  for (auto _ : state) {
    nalo::vtlQmodel::vtlQmodel reader(path.c_str());
    benchmark::DoNotOptimize(reader.GetEntryCount());
  }
  SetBytes(state);
}

BENCHMARK(BM_MemcpyBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenFromBuffer)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ReadBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenFromFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
BENCHMARK_MAIN();
