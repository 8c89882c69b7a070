/*
 * Serializes container values into the FlatBuffers bytes of a packaged model, and supplies the
 * metadata, type and file helpers that the manifest reader and the tool share. One builder is
 * handed through all the creation steps, and they pass offsets into it to each other. The work
 * runs from the inside out: strings, byte vectors and binaries are complete before the entry that
 * refers to them, and entries before the root table, because FlatBuffers does not allow building
 * one object inside another. An empty optional becomes offset 0, which leaves the field out, while
 * a present but empty value is still written.
 */
#include "tools/vtl-pack/qmodel_writer.h"

#include <fstream>
#include <stdexcept>

#include "import/qmodel/qmodel_generated.h"

namespace vtlpack {
namespace {

namespace fb = flatbuffers;
namespace qm = nalo::vtlQmodel;

fb::Offset<fb::Vector<uint8_t>> CreateBytes(fb::FlatBufferBuilder& builder,
                                            const std::optional<Bytes>& bytes) {
  return bytes ? builder.CreateVector(*bytes) : 0;
}

fb::Offset<fb::String> CreateText(fb::FlatBufferBuilder& builder,
                                  const std::optional<std::string>& text) {
  return text ? builder.CreateString(*text) : 0;
}

fb::Offset<fb::String> CreateMetadata(fb::FlatBufferBuilder& builder,
                                      const std::optional<Pairs>& pairs) {
  return pairs ? builder.CreateString(FormatMetadata(*pairs)) : 0;
}

// All children are created before the final call starts the entry's table; creating one while the
// table is open would trip the builder's nesting check.
fb::Offset<qm::QModelEntry> CreateEntry(fb::FlatBufferBuilder& builder, const Entry& entry) {
  fb::Offset<fb::Vector<fb::Offset<qm::QModelBinary>>> binaries = 0;
  if (entry.binaries) {
    std::vector<fb::Offset<qm::QModelBinary>> tables;
    for (const Binary& binary : *entry.binaries)
      tables.push_back(qm::CreateQModelBinary(builder, CreateBytes(builder, binary.data)));
    binaries = builder.CreateVector(tables);
  }
  auto data = CreateBytes(builder, entry.data);
  auto metadata = CreateMetadata(builder, entry.metadata);
  auto name = CreateText(builder, entry.name);
  return qm::CreateQModelEntry(builder, name, static_cast<qm::QModelEntryType>(entry.type),
                               metadata, data, binaries);
}

}  // namespace

Bytes BuildContainer(const Container& container) {
  // FlatBuffers identifiers have a fixed length of four characters; an empty one means that none
  // is written.
  if (!container.identifier.empty() && container.identifier.size() != fb::kFileIdentifierLength)
    throw std::runtime_error("file identifier must have 4 characters: " + container.identifier);
  fb::FlatBufferBuilder builder(1024);
  fb::Offset<fb::Vector<fb::Offset<qm::QModelEntry>>> entries = 0;
  if (container.entries) {
    std::vector<fb::Offset<qm::QModelEntry>> tables;
    for (const Entry& entry : *container.entries) tables.push_back(CreateEntry(builder, entry));
    entries = builder.CreateVector(tables);
  }
  auto reserved = CreateText(builder, container.reserved);
  auto metadata = CreateMetadata(builder, container.metadata);
  builder.Finish(qm::CreateQModelFile(builder, metadata, entries, reserved),
                 container.identifier.empty() ? nullptr : container.identifier.c_str());
  // Copies the bytes out, since the builder frees its buffer on return.
  return Bytes(builder.GetBufferPointer(), builder.GetBufferPointer() + builder.GetSize());
}

std::string FormatMetadata(const Pairs& pairs) {
  std::string text = "{";
  for (const auto& [key, value] : pairs) {
    // Nothing is escaped below, so a quote in a key or value would break the text apart.
    if (key.find('"') != std::string::npos || value.find('"') != std::string::npos)
      throw std::runtime_error("metadata must not hold double quotes: " + key);
    // Longer than the opening brace means that a pair is already there: {a: 1}, {b: ""} becomes
    // {"a": "1", "b": ""}.
    if (text.size() > 1) text += ", ";
    text += "\"" + key + "\": \"" + value + "\"";
  }
  return text + "}";
}

uint8_t ParseEntryType(const std::string& text) {
  for (qm::QModelEntryType type : qm::EnumValuesQModelEntryType())
    if (text == qm::EnumNameQModelEntryType(type)) return static_cast<uint8_t>(type);
  size_t used = 0;
  unsigned long number = 0;
  try {
    number = std::stoul(text, &used);
  } catch (const std::exception&) {
    // std::stoul throws for text without a number, such as "oru" or "", and for values too large
    // for its type; zero characters used marks both as failed.
    used = 0;
  }
  // The test for 0 is needed for the empty text, whose size also equals the count used. "7x" fails
  // because 1 of 2 characters is used, and "-1" because std::stoul wraps it far above 255.
  if (used == 0 || used != text.size() || number > 255)
    throw std::runtime_error("unknown entry type: " + text);
  return static_cast<uint8_t>(number);
}

Bytes ReadBinaryFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot open " + path.string());
  // A folder opens like a file; its first read fails with an exception of the stream buffer.
  try {
    // The extra parentheses keep this from being parsed as a function declaration.
    Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file.bad()) return bytes;
  } catch (const std::ios_base::failure& e) {
    throw std::runtime_error("cannot read " + path.string() + ": " + e.code().message());
  }
  throw std::runtime_error("cannot read " + path.string());
}

void WriteBinaryFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffered bytes, so the single check after it covers failures to open, to
  // write and to flush.
  file.close();
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace vtlpack
