// Follows a packaged model down the whole road on the simulated HVQ2: the container is loaded
// from a buffer and described, and where it loads, a model is made from it, prepared, given a
// tensor for every input and output, run, and released.
//
// An input whose first byte is odd holds the parts of one scheduler entry, separated by lines
// "---": the graph description, the entry's metadata (one key=value a line) and one binary a
// part; the container writer packs them. Any other input is the container's bytes. The last
// byte chooses the order of releasing (the graph and context first, or the tensors first) and
// gives the byte written into the inputs and the dynamic parameter "gain".
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/graph_walk.h"
#include "tools/vtl-pack/qmodel_writer.h"
#include "vtl/vtl.h"

namespace {

volatile size_t sink;

std::vector<std::string_view> Split(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> parts;
  for (size_t at; (at = text.find(separator)) != std::string_view::npos;) {
    parts.push_back(text.substr(0, at));
    text.remove_prefix(at + separator.size());
  }
  parts.push_back(text);
  return parts;
}

// The container of an entry given in parts; the writer refuses some metadata (std::runtime_error).
vtlpack::Bytes Pack(std::string_view parts_text) {
  const std::vector<std::string_view> parts = Split(parts_text, "\n---\n");
  vtlpack::Entry entry;
  entry.name = "fuzzed";
  entry.type = vtlpack::ParseEntryType("ORU");
  entry.data = vtlpack::Bytes(parts[0].begin(), parts[0].end());
  if (parts.size() > 1) {
    vtlpack::Pairs pairs;
    for (std::string_view line : Split(parts[1], "\n")) {
      const size_t eq = line.find('=');
      if (eq == std::string_view::npos) {
        pairs.emplace_back(line, "");
      } else {
        pairs.emplace_back(line.substr(0, eq), line.substr(eq + 1));
      }
    }
    entry.metadata = std::move(pairs);
  }
  if (parts.size() > 2) {
    entry.binaries.emplace();
    for (size_t i = 2; i < parts.size(); ++i)
      entry.binaries->push_back({vtlpack::Bytes(parts[i].begin(), parts[i].end())});
  }
  vtlpack::Container container;
  container.entries = std::vector<vtlpack::Entry>{std::move(entry)};
  return vtlpack::BuildContainer(container);
}

std::vector<std::string> ModelNames(vtl_model model, bool inputs) {
  vtl_strings list{};
  if ((inputs ? vtlGetModelInputNames(model, &list) : vtlGetModelOutputNames(model, &list)) !=
      VTL_OK)
    return {};
  std::vector<std::string> names(list.items, list.items + list.num_items);
  std::free(list.items);
  return names;
}

// A word that may alias the bytes of a buffer.
using Word [[gnu::may_alias]] = uint64_t;

// Writes `fill` into every mapped byte of the tensor, or reads every one. Kept out of coverage,
// which learns nothing from the loop and would make reading a buffer of 1 GiB take seconds.
[[clang::no_sanitize("coverage")]] void TouchMapped(vtl_tensor tensor, bool write, uint8_t fill) {
  void* data = nullptr;
  size_t size = 0;
  if (vtlMapTensor(tensor, &data, &size) != VTL_OK) return;
  auto* bytes = static_cast<unsigned char*>(data);
  if (bytes && write) {
    std::memset(bytes, fill, size);
  } else if (bytes) {
    size_t sum = 0;
    size_t i = 0;
    if (reinterpret_cast<uintptr_t>(bytes) % alignof(Word) == 0) {
      const auto* words = reinterpret_cast<const Word*>(bytes);
      for (; i + sizeof(Word) <= size; i += sizeof(Word)) sum += words[i / sizeof(Word)];
    }
    for (; i < size; ++i) sum += bytes[i];
    sink = sink + sum;
  }
  vtlUnmapTensor(tensor, data);
}

// A model made from the graph on a new context, prepared, bound, run and released.
void Road(vtl_graph graph, bool graph_first, uint8_t fill) {
  vtl_context context = nullptr;
  if (vtlCreateDefaultContext(nullptr, &context) != VTL_OK) {
    std::fprintf(stderr, "no context, run under umockdev-run on HVQ2: %s\n", vtlGetLastError());
    std::abort();
  }
  vtl_model model = nullptr;
  const vtl_status created = vtlCreateModelFromGraph(context, graph, &model, nullptr, nullptr);
  if (graph_first) vtlReleaseGraph(graph);
  std::vector<vtl_tensor> tensors;
  if (created == VTL_OK) {
    vtlPrepareContext(context);
    vtlSetModelDynamicParam(model, "gain", fill);
    vtl_memory_info memory{};
    vtlGetModelMemoryInfo(model, &memory);
    for (bool input : {true, false}) {
      for (const std::string& name : ModelNames(model, input)) {
        vtl_tensor_info info{};
        if ((input ? vtlGetModelInputInfo : vtlGetModelOutputInfo)(model, name.c_str(), &info) !=
            VTL_OK)
          continue;
        vtl_tensor tensor = nullptr;
        if (vtlCreateTensor(context, &info, VTL_ACCESS_MODE_READ_WRITE, &tensor) != VTL_OK)
          continue;
        tensors.push_back(tensor);
        (input ? vtlSetModelInput : vtlSetModelOutput)(model, name.c_str(), tensor);
        TouchMapped(tensor, true, fill);
      }
    }
    vtlInfer(model);
    for (vtl_tensor tensor : tensors) TouchMapped(tensor, false, fill);
  }
  if (graph_first) {
    vtlReleaseContext(context);
    if (model) vtlReleaseModel(model);
    for (vtl_tensor tensor : tensors) vtlReleaseTensor(tensor);
  } else {
    for (vtl_tensor tensor : tensors) vtlReleaseTensor(tensor);
    if (model) vtlReleaseModel(model);
    vtlReleaseContext(context);
    vtlReleaseGraph(graph);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vtlSetLoggingEnabled(nullptr, VTL_FALSE);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vtlpack::Bytes packed;
  const uint8_t* bytes = data;
  size_t length = size;
  if (size && (data[0] & 1)) {
    try {
      packed = Pack(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    } catch (const std::runtime_error&) {
      return 0;
    }
    bytes = packed.data();
    length = packed.size();
  }
  vtl_graph graph = vtl_fuzz::LoadBuffer(bytes, length, VTL_GRAPH_FORMAT_QMODEL_BUFFER);
  if (!graph) return 0;
  vtl_fuzz::WalkGraph(graph);
  const uint8_t last = size ? data[size - 1] : 0;
  Road(graph, last & 1, last);
  return 0;
}
