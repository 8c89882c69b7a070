// Packaged models for the accelerator backend: a scheduler entry whose metadata selects
// different weights for HVQ1 and HVQ2.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "import/qmodel/qmodel_reader.h"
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

// A container reader over bytes it keeps alive.
std::shared_ptr<nalo::vtlQmodel::vtlQmodel> OpenContainer(const vtlpack::Container& container);

}  // namespace vtl_test
