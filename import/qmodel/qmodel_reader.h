// Reader of packaged-model containers: verified once when opened, then read in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "import/qmodel/qmodel_generated.h"

namespace nalo::vtlQmodel {

using MetadataMap = std::map<std::string, std::string>;

// Construction failures are thrown as plain std::string messages.
class vtlQmodel {
 public:
  // Reads the whole named file into owned bytes and verifies them.
  explicit vtlQmodel(const char* path);
  // Verifies the caller's bytes in place; they must outlive the reader unchanged.
  vtlQmodel(const void* data, size_t size);
  vtlQmodel(const vtlQmodel&) = delete;
  vtlQmodel& operator=(const vtlQmodel&) = delete;
  virtual ~vtlQmodel();

  virtual MetadataMap GetMetadata();
  virtual uint32_t GetEntryCount() const;
  virtual uint32_t GetBinaryCount(uint32_t entry) const;
  virtual const uint8_t* GetBinaryData(uint32_t entry, uint32_t index) const;
  virtual uint32_t GetBinarySize(uint32_t entry, uint32_t index) const;
  virtual const char* GetEntryName(uint32_t entry) const;
  virtual QModelEntryType GetEntryType(uint32_t entry) const;
  virtual MetadataMap GetEntryMetadata(uint32_t entry) const;

 private:
  const QModelEntry* Entry(uint32_t entry) const;
  const flatbuffers::Vector<uint8_t>* Payload(uint32_t entry, uint32_t index) const;

  std::unique_ptr<uint8_t[]> owned_;
  const QModelFile* root_ = nullptr;
  MetadataMap metadata_;
};

// Whether `size` bytes at `data` hold a valid container.
bool IsValidContainer(const uint8_t* data, size_t size);

// Adds the quoted key/value pairs of a flat JSON object to an empty map; the first key wins.
void ParseFlatJsonObject(const char* text, MetadataMap& map);

}  // namespace nalo::vtlQmodel
