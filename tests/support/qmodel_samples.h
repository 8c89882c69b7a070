// Containers for tests: one built with the writer, and small hand-made byte layouts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/vtl-pack/qmodel_writer.h"

namespace vtl_test {

// Global metadata; entry 0 "graph" of type ORU with metadata, main data "GRAPH" and binaries
// "W0", present-but-empty and absent; entry 1 without any field; entry 2 of type 200 with an
// empty main payload.
vtlpack::Container SampleContainer();

// A root table without fields at `table`, its vtable at `vtable`.
std::vector<uint8_t> FieldlessRoot(uint32_t table, uint32_t vtable);
// The smallest valid container: a root table without fields.
std::vector<uint8_t> EmptyRoot();
// A root whose only field is the reserved string; `terminated` decides whether its zero byte
// lies inside the buffer.
std::vector<uint8_t> RootWithReserved(const std::string& text, bool terminated);
// A root table at an offset not divisible by 4.
std::vector<uint8_t> MisalignedRoot();
// A root whose vtable lies at an odd offset.
std::vector<uint8_t> OddVtableRoot();

}  // namespace vtl_test
