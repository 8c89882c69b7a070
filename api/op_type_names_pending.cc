// Placeholder until the operation catalogue provides the names: prints the code.
#include "api/exception.h"

namespace VTL {

std::ostream& operator<<(std::ostream& os, vtl_op_type type) {
  return os << static_cast<int32_t>(type);
}

}  // namespace VTL
