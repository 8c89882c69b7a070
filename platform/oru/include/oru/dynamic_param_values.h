// Named values that go with every job of a graph.
#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <shared_mutex>
#include <string>

#include "oru/export.h"

namespace ORU {

struct ORU_API DynamicParamValues {
  // Adds or replaces the value under `key`, taking the lock exclusively.
  void Set(const char* key, uint32_t value);
  // The value under `key`, read under the shared lock. A missing key throws std::out_of_range,
  // a value of another type std::runtime_error.
  uint32_t Get(const std::string& key);

  std::map<std::string, std::any> values;
  std::shared_mutex lock;
};

}  // namespace ORU
