/* The description's layout as a C11 translation unit sees it. */
#include <stddef.h>

#include "vtl/vtl.h"

#define VTL_CHECK_OFFSET(member, offset) \
  _Static_assert(offsetof(vtl_op_desc, member) == (offset), #member " offset");
#include "op_desc_offsets.inc"
_Static_assert(sizeof(vtl_op_desc) == 88, "vtl_op_desc is 88 bytes");
_Static_assert(sizeof(((vtl_op_desc*)0)->conv_transpose) == 72, "the largest variant fills it");
_Static_assert(sizeof(((vtl_op_desc*)0)->reduce) == 48, "the reduce variant ends at 64");

int main(void) { return 0; }
