/* Operation descriptions and caller-defined operation types; included by vtl/vtl.h.
 *
 * A description names its inputs by operation handle; unless a variant says otherwise an input
 * is output port 0 of that operation. Two-element arrays hold the height entry first. */
#ifndef VTL_VTL_OP_DESC_H_
#define VTL_VTL_OP_DESC_H_

typedef struct vtl_op_desc {
  vtl_op_type op_type;
  const char* op_name;
  union {
    unsigned char bytes[72]; /* first, so that an empty initialiser zeroes the whole union */
    /* One-input types; also GlobalAvgPool, Shape and Variable. */
    struct {
      vtl_op input;
    } unary;
    /* Two-input element-wise types. */
    struct {
      vtl_op input1;
      vtl_op input2;
    } binary;
    struct {
      vtl_op input;
      float alpha;
    } celu, elu, leaky_relu, thresholded_relu;
    struct {
      vtl_op input;
      float alpha;
      float gamma;
    } selu;
    struct {
      vtl_op input;
      uint32_t block_size;
      uint32_t mode; /* 0 depth-column-row, 1 column-row-depth */
    } depth_to_space;
    struct {
      vtl_op input;
      uint32_t block_size;
    } space_to_depth;
    struct {
      vtl_op input;
      uint32_t size;
      float alpha;
      float beta;
      float bias;
      vtl_bool flag;
    } lrn;
    /* The twelve reductions. */
    struct {
      vtl_op input;
      vtl_bool keep_dims;
      uint32_t reserved1;
      size_t num_axes; /* 0 to 5; 0 reduces every axis */
      int32_t axes[5];
      uint32_t reserved2;
    } reduce;
    struct {
      vtl_op input;
      int32_t axis;
      uint32_t k;
    } top_k;
    /* Conv2d and Conv2dDepthwise. */
    struct {
      vtl_op input;
      vtl_op weights;
      vtl_padding padding;
      int32_t strides[2];
      int32_t dilations[2];
      int32_t pads_begin[2];
      int32_t pads_end[2];
      uint32_t groups;
    } conv;
    struct {
      vtl_op input;
      vtl_op weights;
      vtl_padding padding;
      int32_t strides[2];
      int32_t dilations[2];
      int32_t pads_begin[2];
      int32_t pads_end[2];
      uint32_t groups;
      int32_t output_shape[2];
      int32_t output_padding[2];
    } conv_transpose;
    /* AvgPool and MaxPool. */
    struct {
      vtl_op input;
      vtl_padding padding;
      int32_t kernel_size[2];
      int32_t strides[2];
      int32_t dilations[2];
      int32_t pads_begin[2];
      int32_t pads_end[2];
      uint32_t ceil_mode;
    } pool;
    struct {
      vtl_op input;
      vtl_op sizes;  /* null when not given */
      vtl_op scales; /* null when not given */
    } resize;
    struct {
      size_t num_inputs;
      const vtl_op* inputs;
      vtl_op axis; /* an operation whose output holds the axis */
    } concat;
    struct {
      size_t num_inputs;
      const vtl_op* inputs;
      int32_t stack_axis;
    } stack;
    struct {
      vtl_op input;
      vtl_op shape; /* an operation whose output holds the new shape */
    } reshape;
    struct {
      vtl_op input;
      vtl_op axes; /* null when not given */
      vtl_op starts;
      vtl_op ends;
      vtl_op steps;
    } slice;
    struct {
      vtl_op input;
      uint32_t mode; /* 1 constant, 2 edge, 3 reflect */
      float value;
      size_t num_dims;
      int32_t pads_begin[5];
      int32_t pads_end[5];
    } pad;
    struct {
      vtl_op shape;
      vtl_op value; /* a Scalar operation */
      vtl_layout layout;
    } fill;
    struct {
      vtl_op input;
      size_t num_axes;
      int32_t axes[5];
    } squeeze, unsqueeze;
    struct {
      vtl_op input;
      size_t num_axes;
      int32_t perm[5];
    } transpose;
    struct {
      vtl_tensor_info info;
      const void* data; /* null, or the elements: element count times element size bytes */
    } constant;
    struct {
      vtl_tensor_info info;
    } placeholder;
    /* Passes output `port` of its input on as its own output 0. */
    struct {
      vtl_op input;
      uint32_t port;
    } port;
    struct {
      vtl_op variable;
      vtl_op value;
    } assign;
    struct {
      vtl_op input;
      vtl_op mean;
      vtl_op variance;
      vtl_op scale;
      vtl_op bias;
      float epsilon;
    } batch_norm;
    struct {
      vtl_op input;
      vtl_op bias;
    } bias_add;
    struct {
      vtl_op input;
      vtl_dtype dtype; /* the target data type */
    } cast;
    struct {
      vtl_op input;
      float min;
      float max;
    } clip;
    struct {
      vtl_op a;
      vtl_op b;
      vtl_op c; /* null when there is no addend */
      float alpha;
      float beta;
      vtl_bool trans_a;
      vtl_bool trans_b;
    } gemm;
    struct {
      vtl_op input;
      vtl_op scale;
      vtl_op zero_point;
    } quantize_linear;
    /* Caller-defined types. */
    struct {
      uint64_t num_inputs;
      const vtl_op* inputs; /* may be null when num_inputs is 0 */
      uint64_t data_size;
      const void* data; /* attribute bytes, copied; null means none */
    } custom;
  };
} vtl_op_desc;

typedef struct vtl_custom_op_context {
  uint64_t num_inputs;
  const vtl_tensor_info* inputs; /* data type and layout of each input; shapes are 0 */
  const void* data;              /* the attribute bytes, null when there are none */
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
