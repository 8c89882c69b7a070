// Loading the scheduler graph and the extra binaries for the detected generation.
#include <algorithm>
#include <any>
#include <sstream>
#include <utility>

#include "base/exception.h"
#include "runtime/oru/entry_metadata.h"
#include "runtime/oru/hvq_detection.h"
#include "runtime/oru/oru_model.h"
#include "runtime/oru/trace_scope.h"

namespace VTL::ORU {

namespace {

// The generation given to an unknown platform: every metadata pair applies.
constexpr HvqGeneration kUnknownPlatform = 10;

// Indexed by the detected generation, 0 to 4, so it has to be read before 0 is replaced by
// kUnknownPlatform, which lies outside the table.
constexpr const char* kPlatformEvents[] = {"HVQ Platform Unknown", "HVQ Platform 1",
                                           "HVQ Platform 2", "HVQ Platform 3", "HVQ Platform 4"};

}  // namespace

void ModelList::Add(Model* model) {
  std::lock_guard<std::mutex> hold(mutex_);
  models_.push_back(model);
}

// The remaining models keep their order, and a model that is not on the list changes nothing.
void ModelList::Remove(Model* model) {
  std::lock_guard<std::mutex> hold(mutex_);
  models_.erase(std::remove(models_.begin(), models_.end(), model), models_.end());
}

// Returns a copy so that the lock is not held while the caller works through the models. The
// pointers do not own them.
std::vector<Model*> ModelList::Models() {
  std::lock_guard<std::mutex> hold(mutex_);
  return models_;
}

Model::~Model() {
  TraceScope("ORU.~Model");
  if (list_) list_->Remove(this);
}

// Keeps a share of the list, so the destructor can still take the model off it after the context
// is gone.
void Model::JoinList(std::shared_ptr<ModelList> list) {
  list_ = std::move(list);
  list_->Add(this);
}

// Detects the generation, finds the scheduler's entry, turns its metadata into attributes and only
// then loads the graph with them. An invalid index ends the load with an exception before graph_
// is replaced.
void Model::LoadContainer() {
  using nalo::vtlQmodel::QModelEntryType;
  HvqGeneration generation = DetectHvqGeneration();
  TraceEvent(kPlatformEvents[generation]);
  if (generation == 0) generation = kUnknownPlatform;

  // The last entry of the scheduler's type.
  uint32_t entry = container_->GetEntryCount();
  while (entry > 0 && container_->GetEntryType(entry - 1) != QModelEntryType::ORU) --entry;
  // The search leaves entry one past its match: with the match at index 1 it stops at 2, and the
  // decrement below gives 1. That leaves 0 free to mean that nothing matched.
  if (entry == 0) throw Exception(VTL_ERROR_BAD_MODEL) << "ORU: QModel does not contain ORU graph";
  --entry;

  attrs_ = pim::Attrs::create();
  if (!attrs_) throw Exception(VTL_ERROR_OUT_OF_MEMORY) << "ORU: Failed to allocate attributes";
  for (const auto& [key, value] : container_->GetEntryMetadata(entry)) {
    const AttributeKey attribute = ParseAttributeKey(key);
    // A key without a suffix counts as generation 1, so it is skipped on generation 2 just like
    // "weights_HVQ3".
    if (generation != kUnknownPlatform && attribute.generation != generation) continue;
    const int64_t index = ReadBinaryIndex(value);
    if (index < 0) {
      throw Exception(VTL_ERROR_BAD_MODEL)
          << "ORU: Failed to get extra binary index from QModel: " << key << ":" << value;
    }
    // Binary 0 holds the graph's description, so index 0 in the metadata means binary 1. With
    // three binaries the valid indices are 0 and 1.
    const int64_t binary = index + 1;
    // Compared in 64 bits before narrowing, since a huge index could otherwise wrap into the valid
    // range.
    if (binary >= int64_t{container_->GetBinaryCount(entry)}) {
      throw Exception(VTL_ERROR_BAD_MODEL)
          << "ORU: Extra binary index out of bounds: " << key << ":" << value;
    }
    const auto b = static_cast<uint32_t>(binary);
    const size_t size = container_->GetBinarySize(entry, b);
    const uint8_t* data = container_->GetBinaryData(entry, b);
    if (!data) {
      throw Exception(VTL_ERROR_BAD_MODEL)
          << "ORU: Failed to extract extra binary from QModel: " << key << ":" << value;
    }
    // The runtime reads the binary in place, inside the container's bytes.
    attrs_->set_attribute(attribute.name, std::any(std::pair<unsigned char*, size_t>(
                                              const_cast<uint8_t*>(data), size)));
  }

  const uint8_t* main_data = container_->GetBinaryData(entry, 0);
  std::istringstream description(main_data ? std::string(reinterpret_cast<const char*>(main_data),
                                                         container_->GetBinarySize(entry, 0))
                                           : std::string());
  graph_ = system_manager_->loadGraph(description, attrs_);
}

}  // namespace VTL::ORU
