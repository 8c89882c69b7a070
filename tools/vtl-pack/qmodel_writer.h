// Builds packaged-model containers, from values or from a JSON manifest.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vtlpack {

using Bytes = std::vector<uint8_t>;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Every optional field left empty is left out of the container.
struct Binary {
  std::optional<Bytes> data;
};

struct Entry {
  std::optional<std::string> name;
  uint8_t type = 0;
  std::optional<Pairs> metadata;
  std::optional<Bytes> data;
  std::optional<std::vector<Binary>> binaries;
};

struct Container {
  std::optional<Pairs> metadata;
  std::optional<std::vector<Entry>> entries;
  std::optional<std::string> reserved;
  std::string identifier;  // four characters at bytes 4 to 7 when not empty
};

// Failures of the writer are std::runtime_error with a message for the user.
Bytes BuildContainer(const Container& container);

// {"key": "value", ...}; keys and values must not hold double quotes.
std::string FormatMetadata(const Pairs& pairs);

// An entry type given by its name ("ORU") or by its number (0 to 255).
uint8_t ParseEntryType(const std::string& text);

// Reads a manifest; file names in it are relative to the manifest's folder.
Container ReadManifest(const std::filesystem::path& manifest);

Bytes ReadBinaryFile(const std::filesystem::path& path);
void WriteBinaryFile(const std::filesystem::path& path, const Bytes& bytes);

}  // namespace vtlpack
