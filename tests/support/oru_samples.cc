/*
 * Builds packaged models in memory and loads them through the exported graph functions, from a
 * temporary file or from a buffer. SampleEntry fills one entry, ContainerOf wraps entries, and
 * Load serializes the container and asks the library for a graph. CreateModel goes through Load,
 * then creates the model and lets go of the graph handle.
 */
#include "tests/support/oru_samples.h"

#include <gtest/gtest.h>

#include "base/text_conversion.h"

namespace vtl_test {

const char* const kSampleDescription = R"({
  "inputs": [{"name": "image", "dtype": "float32", "shape": [1, 8, 8, 3]}],
  "outputs": [
    {"name": "same", "dtype": "float32", "shape": [1, 8, 8, 3], "from": "image"},
    {"name": "table", "dtype": "uint8", "shape": [64], "from_attribute": "weights"},
    {"name": "gain", "dtype": "uint32", "shape": [1], "from_param": "gain"}]})";

vtlpack::Entry SampleEntry(const std::string& description) {
  vtlpack::Entry entry;
  entry.name = "sample";
  entry.type = 7;
  entry.metadata = vtlpack::Pairs{{"weights", "0"}, {"weights_HVQ2", "1"}};
  entry.data = vtlpack::Bytes(description.begin(), description.end());
  // Order matters here: the metadata values "0" and "1" are positions in this list. Each blob has
  // 64 bytes to match the uint8 "table" output of shape [64].
  entry.binaries = std::vector<vtlpack::Binary>{{vtlpack::Bytes(64, kHvq1Weight)},
                                                {vtlpack::Bytes(64, kHvq2Weight)}};
  return entry;
}

vtlpack::Container ContainerOf(std::vector<vtlpack::Entry> entries) {
  vtlpack::Container container;
  container.entries = std::move(entries);
  return container;
}

vtlpack::Container OruSampleContainer() {
  return ContainerOf({SampleEntry()});
}

vtl_graph PackagedModels::Load(const vtlpack::Container& container, Source source) {
  vtl_graph graph = nullptr;
  vtl_status status;
  if (source == kFile) {
    // The counter gives each file its own name (0.qmodel, 1.qmodel), so a later load does not
    // overwrite an earlier one.
    const auto path =
        dir_.Write(std::to_string(files_++) + ".qmodel", vtlpack::BuildContainer(container));
    const std::wstring wide = VTL::Utf8ToUtf16(path.string());
    status = vtlLoadGraphFromFile(nullptr, wide.c_str(), &graph);
  } else {
    // Kept in buffers_ so that the bytes outlive this call.
    const vtlpack::Bytes& bytes = buffers_.emplace_back(vtlpack::BuildContainer(container));
    status = vtlLoadGraphFromBuffer(nullptr, bytes.size(), bytes.data(),
                                    VTL_GRAPH_FORMAT_QMODEL_BUFFER, &graph);
  }
  // A failed load is recorded without stopping the test, so the returned graph can be null.
  EXPECT_EQ(status, VTL_OK) << vtlGetLastError();
  return graph;
}

vtl_status PackagedModels::CreateModel(vtl_context context, const vtlpack::Container& container,
                                       vtl_model* model, Source source) {
  vtl_graph graph = Load(container, source);
  const vtl_status status = vtlCreateModelFromGraph(context, graph, model, nullptr, nullptr);
  if (graph) vtlReleaseGraph(graph);
  return status;
}

}  // namespace vtl_test
