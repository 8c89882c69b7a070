// The description's layout as C++ sees it.
#include <cstddef>

#include "vtl/vtl.h"

#define VTL_CHECK_OFFSET(member, offset) \
  static_assert(offsetof(vtl_op_desc, member) == (offset), #member " offset");
#include "tests/graph/op_desc_offsets.inc"
static_assert(sizeof(vtl_op_desc) == 88);
static_assert(sizeof(vtl_op_desc::conv_transpose) == 72);
