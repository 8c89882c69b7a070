/*
 * Opens a FlatBuffers container from a file or from the caller's memory, verifies it, and answers
 * queries straight from its bytes. Both constructors set root_ only after IsValidContainer has
 * passed, so the accessors can follow offsets without checking them again. Entry and Payload hold
 * the index checks for the public getters and turn a bad index into null. Returned pointers lead
 * into the container's bytes and live only as long as those do.
 */
#include "import/qmodel/qmodel_reader.h"

#include <cstring>
#include <fstream>
#include <limits>

namespace nalo::vtlQmodel {
namespace {

// The verifier's own limit; it asserts on larger buffers.
constexpr size_t kMaxContainerSize = FLATBUFFERS_MAX_BUFFER_SIZE - 1;

std::string Quoted(const char* path) {
  return std::string("\"") + path + "\"";
}

}  // namespace

bool IsValidContainer(const uint8_t* data, size_t size) {
  // The root offset takes the first four bytes, so they must exist before ReadScalar reads them.
  if (size <= 4 || size > kMaxContainerSize) return false;
  uint32_t root_offset = flatbuffers::ReadScalar<uint32_t>(data);
  if (root_offset == 0 || root_offset >= (1u << 31) || root_offset >= size) return false;
  flatbuffers::Verifier::Options options;
  options.max_depth = 64;
  options.max_tables = 1000000;
  options.check_alignment = true;
  flatbuffers::Verifier verifier(data, size, options);
  return VerifyQModelFileBuffer(verifier);
}

vtlQmodel::vtlQmodel(const char* path) {
  std::ifstream file(path, std::ios::binary);
  // The concatenation yields a std::string, the one type that OpenContainer catches.
  if (!file.is_open()) throw "### Failed to open qmodel file " + Quoted(path);
  const std::string invalid = "### Invalid qmodel file " + Quoted(path) + " detected!";
  file.seekg(0, std::ios::end);
  std::streamoff end = file.tellg();
  file.seekg(0, std::ios::beg);
  // tellg gives -1 on failure, so the sign is tested before the cast to unsigned. An empty file
  // passes here and is refused by IsValidContainer.
  if (end < 0 || static_cast<uint64_t>(end) > kMaxContainerSize || !file) throw invalid;
  size_t size = static_cast<size_t>(end);
  owned_ = std::make_unique_for_overwrite<uint8_t[]>(size);
  file.read(reinterpret_cast<char*>(owned_.get()), static_cast<std::streamsize>(size));
  // Only bytes that were really read may reach the verifier.
  if (static_cast<size_t>(file.gcount()) != size || !IsValidContainer(owned_.get(), size)) {
    owned_.reset();
    throw invalid;
  }
  root_ = GetQModelFile(owned_.get());
}

vtlQmodel::vtlQmodel(const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  // The explicit std::string matters: a bare literal would be thrown as const char* and slip past
  // OpenContainer's handler.
  if (!IsValidContainer(bytes, size)) throw std::string("### Invalid qmodel buffer \"");
  root_ = GetQModelFile(bytes);
}

vtlQmodel::~vtlQmodel() = default;

// Fills metadata_ on first use and returns a copy. Text that yields no pairs leaves the cache
// empty and is parsed again on the next call.
MetadataMap vtlQmodel::GetMetadata() {
  if (metadata_.empty() && root_->metadata())
    ParseFlatJsonObject(root_->metadata()->c_str(), metadata_);
  return metadata_;
}

uint32_t vtlQmodel::GetEntryCount() const {
  return root_->entries() ? root_->entries()->size() : 0;
}

const QModelEntry* vtlQmodel::Entry(uint32_t entry) const {
  // A container without an entry list counts zero entries, so the null list is never dereferenced.
  return entry < GetEntryCount() ? root_->entries()->Get(entry) : nullptr;
}

uint32_t vtlQmodel::GetBinaryCount(uint32_t entry) const {
  const QModelEntry* e = Entry(entry);
  if (!e) return 0;
  // The entry's own data counts as binary 0, even when absent. With three additional binaries the
  // count is 4, and indices 1 to 3 map to list positions 0 to 2.
  return 1 + (e->binaries() ? e->binaries()->size() : 0);
}

const flatbuffers::Vector<uint8_t>* vtlQmodel::Payload(uint32_t entry, uint32_t index) const {
  // A bad entry has a count of 0, so this test also guarantees that e is not null below, and that
  // the list exists for an index above 0.
  if (index >= GetBinaryCount(entry)) return nullptr;
  const QModelEntry* e = Entry(entry);
  return index == 0 ? e->data() : e->binaries()->Get(index - 1)->data();
}

const uint8_t* vtlQmodel::GetBinaryData(uint32_t entry, uint32_t index) const {
  const auto* payload = Payload(entry, index);
  return payload ? payload->data() : nullptr;
}

uint32_t vtlQmodel::GetBinarySize(uint32_t entry, uint32_t index) const {
  const auto* payload = Payload(entry, index);
  return payload ? payload->size() : 0;
}

const char* vtlQmodel::GetEntryName(uint32_t entry) const {
  const QModelEntry* e = Entry(entry);
  return e && e->name() ? e->name()->c_str() : nullptr;
}

QModelEntryType vtlQmodel::GetEntryType(uint32_t entry) const {
  const QModelEntry* e = Entry(entry);
  // An entry out of range also reads as TVM; compare with GetEntryCount to tell the two apart.
  return e ? e->type() : QModelEntryType::TVM;
}

MetadataMap vtlQmodel::GetEntryMetadata(uint32_t entry) const {
  MetadataMap map;
  const QModelEntry* e = Entry(entry);
  if (e && e->metadata()) ParseFlatJsonObject(e->metadata()->c_str(), map);
  return map;
}

// Takes quotes four at a time as key and value, ignoring what stands between them:
// {"a":"x","b":"y"} gives a=x and b=y. Values must therefore be quoted and hold no escaped quotes.
// An incomplete last pair is dropped.
void ParseFlatJsonObject(const char* text, MetadataMap& map) {
  if (!map.empty()) return;
  const char* p = std::strchr(text, '{');
  while (p) {
    const char* key_open = std::strchr(p, '"');
    if (!key_open) return;
    const char* key_close = std::strchr(key_open + 1, '"');
    if (!key_close) return;
    const char* value_open = std::strchr(key_close + 1, '"');
    if (!value_open) return;
    const char* value_close = std::strchr(value_open + 1, '"');
    if (!value_close) return;
    map.emplace(std::string(key_open + 1, key_close), std::string(value_open + 1, value_close));
    p = value_close + 1;
  }
}

}  // namespace nalo::vtlQmodel
