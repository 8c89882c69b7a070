/* Operation descriptions and caller-defined operation types; included by vtl/vtl.h. */
#ifndef VTL_VTL_OP_DESC_H_
#define VTL_VTL_OP_DESC_H_

typedef struct vtl_op_desc {
  vtl_op_type op_type;
  const char* op_name;
  union {
    struct {
      uint64_t num_inputs;
      const vtl_op* inputs;
      uint64_t data_size;
      const void* data;
    } custom;
    unsigned char bytes[72];
  };
} vtl_op_desc;

typedef struct vtl_custom_op_context {
  uint64_t num_inputs;
  const vtl_tensor_info* inputs;
  const void* data;
  void (*add_output)(vtl_dtype dtype, vtl_layout layout);
  void (*set_error)(vtl_status status, const char* message);
} vtl_custom_op_context;

typedef void (*vtl_custom_op_callback)(const vtl_custom_op_context* context);

typedef struct vtl_graph_op_type_spec {
  const char* op_type_name;
  void* reserved;
  vtl_custom_op_callback callback;
} vtl_graph_op_type_spec;

#endif /* VTL_VTL_OP_DESC_H_ */
