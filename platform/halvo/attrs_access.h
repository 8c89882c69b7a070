// Reading an attribute set: used by the scheduler runtime, not part of the installed headers.
#pragma once

#include <any>
#include <string>

#include "pim/attrs.h"

namespace pim {

struct HALVO_API AttrsAccess {
  // The value kept under `name`, or null.
  static const std::any* Find(const Attrs& attrs, const std::string& name);
};

}  // namespace pim
