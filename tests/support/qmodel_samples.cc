/*
 * Builds container fixtures in two ways: SampleContainer fills the writer's structures, while the
 * root functions lay out bytes by hand through Put. EmptyRoot, MisalignedRoot and OddVtableRoot
 * differ only in the two offsets they hand to FieldlessRoot.
 */
#include "tests/support/qmodel_samples.h"

#include <cstring>

namespace vtl_test {
namespace {

vtlpack::Bytes Text(const std::string& text) {
  return vtlpack::Bytes(text.begin(), text.end());
}

// Grows the buffer with zeros when the value ends past it, and writes in host byte order. memcpy
// allows unaligned offsets, which the odd vtable needs.
template <class T>
void Put(std::vector<uint8_t>& bytes, size_t offset, T value) {
  if (bytes.size() < offset + sizeof value) bytes.resize(offset + sizeof value);
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

}  // namespace

vtlpack::Container SampleContainer() {
  vtlpack::Entry graph;
  graph.name = "graph";
  graph.type = 7;
  graph.metadata = vtlpack::Pairs{{"weights", "0"}, {"weights_HVQ2", "1"}};
  graph.data = Text("GRAPH");
  graph.binaries = std::vector<vtlpack::Binary>{{Text("W0")}, {vtlpack::Bytes{}}, {}};
  vtlpack::Entry odd_type;
  odd_type.type = 200;
  odd_type.data = vtlpack::Bytes{};
  vtlpack::Container container;
  container.metadata = vtlpack::Pairs{{"producer", "test"}, {"version", "1"}};
  container.entries = std::vector<vtlpack::Entry>{graph, vtlpack::Entry{}, odd_type};
  return container;
}

// Layouts below: root offset at 0, the vtable from byte 4 on, the table after it.
std::vector<uint8_t> FieldlessRoot(uint32_t table, uint32_t vtable) {
  std::vector<uint8_t> bytes(table + 4, 0);
  Put<uint32_t>(bytes, 0, table);
  Put<uint16_t>(bytes, vtable, 4);      // vtable size
  Put<uint16_t>(bytes, vtable + 2, 4);  // table size
  // The distance from the table back to its vtable: 8 - 4 = 4 for EmptyRoot, 12 - 5 = 7 for
  // OddVtableRoot.
  Put<int32_t>(bytes, table, static_cast<int32_t>(table - vtable));
  return bytes;
}

std::vector<uint8_t> EmptyRoot() {
  return FieldlessRoot(8, 4);
}

std::vector<uint8_t> RootWithReserved(const std::string& text, bool terminated) {
  std::vector<uint8_t> bytes;
  Put<uint32_t>(bytes, 0, 16);
  Put<uint16_t>(bytes, 4, 10);  // three slots
  Put<uint16_t>(bytes, 6, 8);
  Put<uint16_t>(bytes, 8, 0);
  Put<uint16_t>(bytes, 10, 0);
  Put<uint16_t>(bytes, 12, 4);  // reserved at table + 4
  Put<int32_t>(bytes, 16, 12);
  // Counted from the field's own position: 20 + 4 = 24.
  Put<uint32_t>(bytes, 20, 4);  // the string at 24
  Put<uint32_t>(bytes, 24, static_cast<uint32_t>(text.size()));
  bytes.insert(bytes.end(), text.begin(), text.end());
  // Without this byte the buffer ends at the last character, while the stored length stays the
  // same.
  if (terminated) bytes.push_back(0);
  return bytes;
}

std::vector<uint8_t> MisalignedRoot() {
  return FieldlessRoot(10, 4);
}

std::vector<uint8_t> OddVtableRoot() {
  return FieldlessRoot(12, 5);
}

}  // namespace vtl_test
