// The names of the named status codes.
#pragma once

#include "vtl/vtl.h"

namespace VTL {

// Null for a code without a name.
constexpr const char* GetStatusName(vtl_status status) {
  switch (status) {
#define VTL_STATUS(E) \
  case E:             \
    return #E;
#include "base/status_names.def"
  }
  return nullptr;
}

}  // namespace VTL
