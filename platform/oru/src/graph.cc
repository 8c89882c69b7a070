/*
 * Implements the graph handle and the count of living contents. The handle owns its content
 * through a pointer, so moving a graph keeps its buffers at the same addresses and leaves the
 * source without content.
 */
#include "oru/graph.h"

#include "src/graph_content.h"
#include "src/live_counts.h"

namespace ORU {

Graph::Content::Content() {
  ++testing::live_loaded_graphs;
}
Graph::Content::~Content() {
  --testing::live_loaded_graphs;
}

Graph::Graph(const std::string& name, const std::string& path, int32_t flags)
    : name_(name), path_(path), flags_(flags) {}
// The moves and the destructor are defaulted here because they need the complete Content type,
// which the public header only declares.
Graph::Graph(Graph&& other) noexcept = default;
Graph& Graph::operator=(Graph&& other) noexcept = default;
Graph::~Graph() = default;

namespace {
// The pointers are borrowed; the content keeps ownership.
std::vector<lode::TensorBuffer*> Pointers(const std::vector<std::unique_ptr<OruTensorBuffer>>& v) {
  std::vector<lode::TensorBuffer*> pointers;
  for (const auto& buffer : v) pointers.push_back(buffer.get());
  return pointers;
}
}  // namespace

std::vector<lode::TensorBuffer*> Graph::get_input_buffers() const {
  return content_ ? Pointers(content_->inputs) : std::vector<lode::TensorBuffer*>{};
}

std::vector<lode::TensorBuffer*> Graph::get_output_buffers() const {
  return content_ ? Pointers(content_->outputs) : std::vector<lode::TensorBuffer*>{};
}

}  // namespace ORU
