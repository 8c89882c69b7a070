// Packaged models for the accelerator backend: a scheduler entry whose metadata selects
// different weights for HVQ1 and HVQ2, and models made from them through the exports.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tools/vtl-pack/qmodel_writer.h"
#include "vtl/vtl.h"

namespace vtl_test {

// The scheduler graph: "same" copies "image", "table" the attribute "weights", "gain" the
// dynamic parameter "gain".
extern const char* const kSampleDescription;
inline constexpr size_t kSampleImageBytes = 1 * 8 * 8 * 3 * 4;
inline constexpr uint8_t kHvq1Weight = 0x11;
inline constexpr uint8_t kHvq2Weight = 0x22;

// One scheduler entry (type 7) with the description and two extra binaries of 64 bytes each
// (HVQ1's and HVQ2's weights), selected by the keys "weights" and "weights_HVQ2".
vtlpack::Entry SampleEntry(const std::string& description = kSampleDescription);
vtlpack::Container OruSampleContainer();
vtlpack::Container ContainerOf(std::vector<vtlpack::Entry> entries);

// Containers loaded through the exports: written to a file and loaded from it, or loaded from
// bytes that live as long as this object (the loaded container reads them in place).
class PackagedModels {
 public:
  enum Source { kFile, kBuffer };

  // The graph of a container; a failed load is a test failure and gives null.
  vtl_graph Load(const vtlpack::Container& container, Source source = kFile);
  // vtlCreateModelFromGraph on the container's graph, which is released again.
  vtl_status CreateModel(vtl_context context, const vtlpack::Container& container, vtl_model* model,
                         Source source = kFile);

 private:
  TempDir dir_;
  int files_ = 0;
  std::deque<vtlpack::Bytes> buffers_;
};

}  // namespace vtl_test
