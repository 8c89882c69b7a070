/* The public header compiles as C11 and its records have the documented sizes and offsets. */
#include <stddef.h>

#include "vtl/vtl.h"

/* Checked while compiling, so a mismatch stops the build. A code that changed its width would
   shift the fields behind it in the records below. */
_Static_assert(sizeof(vtl_status) == 4, "vtl_status is 32 bits");
_Static_assert(sizeof(vtl_dtype) == 4, "vtl_dtype is 32 bits");
_Static_assert(sizeof(vtl_layout) == 4, "vtl_layout is 32 bits");
_Static_assert(sizeof(vtl_op_type) == 4, "vtl_op_type is 32 bits");
/* The dtype takes 4 bytes, the layout 4 and the five shape entries 4 each: 4 + 4 + 20 = 28. */
_Static_assert(sizeof(vtl_tensor_info) == 28, "vtl_tensor_info is 28 bytes");
_Static_assert(offsetof(vtl_tensor_info, layout) == 4, "layout offset");
_Static_assert(offsetof(vtl_tensor_info, shape) == 8, "shape offset");
_Static_assert(sizeof(vtl_strings) == 16, "vtl_strings");
_Static_assert(offsetof(vtl_strings, items) == 8, "items offset");
_Static_assert(sizeof(vtl_ops) == 16, "vtl_ops");
_Static_assert(sizeof(vtl_memory_info) == 8, "vtl_memory_info");
_Static_assert(sizeof(vtl_context_params) == 4, "vtl_context_params");
_Static_assert(sizeof(vtl_op_desc) == 88, "vtl_op_desc is 88 bytes");
_Static_assert(offsetof(vtl_op_desc, op_name) == 8, "op_name offset");
_Static_assert(sizeof(vtl_graph_op_type_spec) == 24, "vtl_graph_op_type_spec");
_Static_assert(sizeof(vtl_custom_op_context) == 40, "vtl_custom_op_context");

int main(void) {
  vtl_tensor_info info = {VTL_DTYPE_FLOAT32, VTL_LAYOUT_NCHW, {1, 3, 8, 8, 0}};
  /* && binds tighter than ?:, so the exit code is 0 only when both values match. */
  return info.shape[0] == 1 && VTL_OP_QMODEL == 3000 ? 0 : 1;
}
