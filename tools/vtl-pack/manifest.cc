// The JSON manifest of vtl-pack:
// {"metadata": {"key": "value"},
//  "entries": [{"name": "net", "type": "ORU", "metadata": {"weights": "0"},
//               "data": "graph.json", "binaries": ["weights.bin"]}]}
#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/vtl-pack/qmodel_writer.h"

namespace vtlpack {
namespace {

using Json = nlohmann::ordered_json;

// A misspelt field would otherwise be dropped without a word.
void CheckFields(const Json& object, std::initializer_list<const char*> known,
                 const std::string& where) {
  for (const auto& [key, value] : object.items()) {
    // The comparison is between a C string and a std::string, so it goes by text and not by
    // pointer.
    if (std::find(known.begin(), known.end(), key) != known.end()) continue;
    // Collects the known fields for the message; for the manifest this gives "metadata",
    // "entries", with a comma before all but the first.
    std::string names;
    for (const char* field : known)
      names += (names.empty() ? "\"" : ", \"") + std::string(field) + '"';
    throw std::runtime_error("unknown field \"" + key + "\" in " + where + " (known: " + names +
                             ")");
  }
}

Pairs ReadPairs(const Json& object, const char* where) {
  if (!object.is_object()) throw std::runtime_error(std::string(where) + " must be an object");
  Pairs pairs;
  // ordered_json iterates in the order of the file, where the library's default type would sort
  // the keys; "zeta" before "alpha" stays that way in the container.
  for (const auto& [key, value] : object.items()) {
    // A number is refused rather than converted: {"a": 1} has to be written {"a": "1"}.
    if (!value.is_string())
      throw std::runtime_error(std::string(where) + " value of " + key + " must be a string");
    pairs.emplace_back(key, value.get<std::string>());
  }
  return pairs;
}

Bytes ReadPayload(const Json& name, const std::filesystem::path& folder) {
  if (!name.is_string()) throw std::runtime_error("file names must be strings");
  // An absolute name replaces the folder in this join, so such files are read from where they say.
  return ReadBinaryFile(folder / name.get<std::string>());
}

// Fields that are absent stay empty optionals, which the writer leaves out of the container. The
// index serves the error message.
Entry ReadEntry(const Json& json, size_t index, const std::filesystem::path& folder) {
  if (!json.is_object()) throw std::runtime_error("an entry must be an object");
  // Comes before the payloads are read, so a misspelt field is reported ahead of a missing file.
  CheckFields(json, {"name", "type", "metadata", "data", "binaries"},
              "entries[" + std::to_string(index) + "]");
  Entry entry;
  // A name that is no string makes the JSON library throw; ReadManifest catches that and adds the
  // manifest's path.
  if (json.contains("name")) entry.name = json.at("name").get<std::string>();
  if (json.contains("type")) {
    const Json& type = json.at("type");
    // A number is turned back into text so that both forms pass through the same checks: 9 becomes
    // "9", and 7.5 becomes "7.5", which is refused because the parser stops at the dot.
    entry.type = ParseEntryType(type.is_string() ? type.get<std::string>() : type.dump());
  }
  if (json.contains("metadata")) entry.metadata = ReadPairs(json.at("metadata"), "entry metadata");
  if (json.contains("data")) entry.data = ReadPayload(json.at("data"), folder);
  if (json.contains("binaries")) {
    const Json& files = json.at("binaries");
    if (!files.is_array()) throw std::runtime_error("binaries must be an array of file names");
    // Set before the loop, so that "binaries": [] gives an empty list and not an absent one.
    entry.binaries.emplace();
    for (const Json& file : files) entry.binaries->push_back(Binary{ReadPayload(file, folder)});
  }
  return entry;
}

}  // namespace

Container ReadManifest(const std::filesystem::path& manifest) {
  const Bytes text = ReadBinaryFile(manifest);
  Json json;
  try {
    json = Json::parse(text);
  } catch (const Json::exception& e) {
    throw std::runtime_error(manifest.string() + ": " + e.what());
  }
  // CheckFields and the lookups below are about named fields, so an array or a plain value is
  // turned away first.
  if (!json.is_object()) throw std::runtime_error("the manifest must be an object");
  CheckFields(json, {"metadata", "entries"}, "the manifest");
  // For a bare "m.json" this is empty, and joining a name to an empty path gives the name itself,
  // relative to the working folder.
  const std::filesystem::path folder = manifest.parent_path();
  Container container;
  try {
    if (json.contains("metadata")) container.metadata = ReadPairs(json.at("metadata"), "metadata");
    if (json.contains("entries")) {
      const Json& entries = json.at("entries");
      if (!entries.is_array()) throw std::runtime_error("entries must be an array of entries");
      // As with an entry's binaries, an empty "entries" list stays distinct from a missing one.
      container.entries.emplace();
      // The index passed on is the number of entries stored so far, so the first entry is 0.
      for (const Json& entry : entries)
        container.entries->push_back(ReadEntry(entry, container.entries->size(), folder));
    }
  } catch (const Json::exception& e) {
    // JSON exceptions from wrongly typed values gain the manifest's path here; the
    // std::runtime_error messages of the readers pass through unchanged.
    throw std::runtime_error(manifest.string() + ": " + e.what());
  }
  return container;
}

}  // namespace vtlpack
