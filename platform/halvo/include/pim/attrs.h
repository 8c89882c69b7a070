// A set of named attribute values handed to the scheduler runtime when it loads a graph.
#pragma once

#include <any>
#include <map>
#include <memory>
#include <string>

#include "halvo/export.h"

namespace pim {

class HALVO_API Attrs {
 public:
  static std::unique_ptr<Attrs> create();
  ~Attrs();
  Attrs(const Attrs&) = delete;
  Attrs& operator=(const Attrs&) = delete;

  // Keeps `value` under `name`; a name set again keeps the later value.
  void set_attribute(const std::string& name, std::any value);

 private:
  Attrs();
  friend struct AttrsAccess;
  std::map<std::string, std::any> values_;
};

}  // namespace pim
