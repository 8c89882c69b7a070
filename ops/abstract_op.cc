/*
 * Throws the error for CheckPort's failed range test.
 */
#include "ops/abstract_op.h"

namespace VTL {

void ThrowBadPort(uint32_t port, uint32_t count) {
  // With count 0, even port 0 lands here.
  throw Exception(VTL_ERROR_BAD_PARAMETER)
      << "Bad port index: " << port << ", must less than: " << count;
}

}  // namespace VTL
