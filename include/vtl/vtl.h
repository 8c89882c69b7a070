/* vtl: run trained neural networks on the accelerator.
 *
 * Every function returns a vtl_status unless noted; on failure the calling thread's
 * last error (vtlGetLastError) holds the reason. Handles are opaque pointers. */
#ifndef VTL_VTL_H_
#define VTL_VTL_H_

#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

#ifdef __cplusplus
#define VTL_ENUM(name) enum name : int32_t
extern "C" {
#else
#define VTL_ENUM(name) enum name
#endif

#if defined(VTL_BUILDING_LIBRARY)
#define VTL_API __attribute__((visibility("default")))
#else
#define VTL_API
#endif

typedef struct vtl_context_t* vtl_context;
typedef struct vtl_graph_t* vtl_graph;
typedef struct vtl_model_t* vtl_model;
typedef struct vtl_tensor_t* vtl_tensor;
typedef struct vtl_op_t* vtl_op;

typedef VTL_ENUM(vtl_status_e){
  VTL_OK = 0,
  VTL_ERROR_BAD_MODEL = -100,
  VTL_ERROR_BAD_PARAMETER = -110,
  VTL_ERROR_FILE_NOT_FOUND = -130,
  VTL_ERROR_INTERNAL = -140,
  VTL_ERROR_MODEL_NOT_READY = -150,
  VTL_ERROR_NOT_IMPLEMENTED = -160,
  VTL_ERROR_OUT_OF_MEMORY = -170,
  VTL_ERROR_UNSUPPORTED_DATA = -180,
} vtl_status;

typedef VTL_ENUM(vtl_bool_e){
  VTL_FALSE = 0,
  VTL_TRUE = 1,
} vtl_bool;

typedef VTL_ENUM(vtl_dtype_e){
  VTL_DTYPE_UNDEFINED = 0,
  VTL_DTYPE_FLOAT32 = 100,
  VTL_DTYPE_FLOAT16 = 101,
  VTL_DTYPE_UINT8 = 110,
  VTL_DTYPE_INT8 = 111,
  VTL_DTYPE_UINT32 = 120,
  VTL_DTYPE_INT32 = 121,
  VTL_DTYPE_UINT16 = 130,
  VTL_DTYPE_INT16 = 131,
} vtl_dtype;

typedef VTL_ENUM(vtl_layout_e){
  VTL_LAYOUT_UNDEFINED = 0,
  VTL_LAYOUT_SCALAR = 200,
  VTL_LAYOUT_C = 210,
  VTL_LAYOUT_HW = 220,
  VTL_LAYOUT_NC = 221,
  VTL_LAYOUT_CHW = 230,
  VTL_LAYOUT_HWC = 231,
  VTL_LAYOUT_NCHW = 240,
  VTL_LAYOUT_NHWC = 241,
  VTL_LAYOUT_OIHW = 242,
  VTL_LAYOUT_HWIO = 243,
} vtl_layout;

typedef VTL_ENUM(vtl_access_mode_e){
  VTL_ACCESS_MODE_UNDEFINED = 0,
  VTL_ACCESS_MODE_READ_ONLY = 300,
  VTL_ACCESS_MODE_READ_WRITE = 310,
  VTL_ACCESS_MODE_WRITE_ONLY = 320,
  VTL_ACCESS_MODE_DEVICE_ONLY = 330,
} vtl_access_mode;

typedef VTL_ENUM(vtl_graph_format_e){
  VTL_GRAPH_FORMAT_UNDEFINED = 0,
  VTL_GRAPH_FORMAT_TF_BUFFER = 400,
  VTL_GRAPH_FORMAT_TF_TEXT = 410,
  VTL_GRAPH_FORMAT_ONNX_BUFFER = 420,
  VTL_GRAPH_FORMAT_ONNX_TEXT = 430,
  VTL_GRAPH_FORMAT_QMODEL_BUFFER = 500,
  VTL_GRAPH_FORMAT_JMODEL_BUFFER = 510,
} vtl_graph_format;

typedef VTL_ENUM(vtl_padding_e){
  VTL_PADDING_EXPLICIT = 605,
  VTL_PADDING_SAME_LOWER = 610,
  VTL_PADDING_SAME_UPPER = 615,
  VTL_PADDING_VALID = 620,
} vtl_padding;

/* Built-in operation types; caller-defined types get codes from 9001 upward. */
typedef VTL_ENUM(vtl_op_type_e){
  VTL_OP_ABS = 1010,
  VTL_OP_ACOS = 1020,
  VTL_OP_ADD = 1030,
  VTL_OP_AND = 1040,
  VTL_OP_ASIN = 1050,
  VTL_OP_ASSIGN = 1060,
  VTL_OP_ATAN = 1070,
  VTL_OP_AVG = 1080,
  VTL_OP_BATCH_NORM = 1090,
  VTL_OP_BIAS_ADD = 1100,
  VTL_OP_CAST = 1110,
  VTL_OP_CEIL = 1120,
  VTL_OP_CELU = 1130,
  VTL_OP_CLIP = 1140,
  VTL_OP_CONCAT = 1150,
  VTL_OP_CONST = 1160,
  VTL_OP_CONV2D = 1190,
  VTL_OP_CONV2D_DEPTHWISE = 1200,
  VTL_OP_CONV2D_TRANSPOSE = 1210,
  VTL_OP_COS = 1240,
  VTL_OP_DEPTH_TO_SPACE = 1250,
  VTL_OP_DIV = 1270,
  VTL_OP_EQUALS = 1290,
  VTL_OP_ELU = 1300,
  VTL_OP_EXP = 1310,
  VTL_OP_FILL = 1320,
  VTL_OP_FLATTEN = 1330,
  VTL_OP_FLOOR = 1340,
  VTL_OP_GEMM = 1360,
  VTL_OP_GREATER = 1370,
  VTL_OP_IDENTITY = 1380,
  VTL_OP_LEAKY_RELU = 1390,
  VTL_OP_LESS = 1400,
  VTL_OP_LRN = 1410,
  VTL_OP_LOG_SOFTMAX = 1420,
  VTL_OP_LOG = 1430,
  VTL_OP_MAX = 1440,
  VTL_OP_MIN = 1450,
  VTL_OP_MUL = 1460,
  VTL_OP_NEG = 1470,
  VTL_OP_NOT = 1480,
  VTL_OP_PAD = 1490,
  VTL_OP_OR = 1500,
  VTL_OP_PARAMETRIC_RELU = 1510,
  VTL_OP_PLACEHOLDER = 1520,
  VTL_OP_AVG_POOL = 1560,
  VTL_OP_GLOBAL_AVG_POOL = 1570,
  VTL_OP_MAX_POOL = 1580,
  VTL_OP_PORT = 1625,
  VTL_OP_POW = 1630,
  VTL_OP_QUANTIZE_LINEAR = 1640,
  VTL_OP_RECIP = 1650,
  VTL_OP_REDUCE_ADD = 1660,
  VTL_OP_REDUCE_ADD_SQUARE = 1670,
  VTL_OP_REDUCE_ARGMAX = 1680,
  VTL_OP_REDUCE_ARGMIN = 1690,
  VTL_OP_REDUCE_AVG = 1700,
  VTL_OP_REDUCE_L1 = 1710,
  VTL_OP_REDUCE_L2 = 1720,
  VTL_OP_REDUCE_LOGN_ADD = 1730,
  VTL_OP_REDUCE_LOGN_ADD_EXP = 1740,
  VTL_OP_REDUCE_MAX = 1750,
  VTL_OP_REDUCE_MIN = 1760,
  VTL_OP_REDUCE_MUL = 1770,
  VTL_OP_RELU = 1780,
  VTL_OP_RELU6 = 1790,
  VTL_OP_RESHAPE = 1800,
  VTL_OP_RESIZE_NEAREST = 1810,
  VTL_OP_RESIZE_BICUBIC = 1820,
  VTL_OP_RSQRT = 1870,
  VTL_OP_SELU = 1880,
  VTL_OP_SHAPE = 1890,
  VTL_OP_SIGMOID = 1900,
  VTL_OP_SIN = 1910,
  VTL_OP_SLICE = 1920,
  VTL_OP_SOFTMAX = 1930,
  VTL_OP_SOFTPLUS = 1950,
  VTL_OP_SOFTSIGN = 1960,
  VTL_OP_SPACE_TO_DEPTH = 1970,
  VTL_OP_SQRT = 1990,
  VTL_OP_SQUEEZE = 2000,
  VTL_OP_STACK = 2010,
  VTL_OP_SUB = 2020,
  VTL_OP_TAN = 2030,
  VTL_OP_TANH = 2040,
  VTL_OP_THRESHOLDED_RELU = 2050,
  VTL_OP_TOP_K = 2060,
  VTL_OP_TRANSPOSE = 2070,
  VTL_OP_UNSQUEEZE = 2080,
  VTL_OP_VARIABLE = 2090,
  VTL_OP_XOR = 2100,
  VTL_OP_FUSED_CONV = 2110,
  VTL_OP_FUSED_GEMM = 2120,
  VTL_OP_OUTPUT = 2130,
  VTL_OP_QMODEL = 3000,
} vtl_op_type;

typedef struct vtl_tensor_info {
  vtl_dtype dtype;
  vtl_layout layout;
  uint32_t shape[5]; /* the layout's axes in order; 0 marks an unspecified dimension */
} vtl_tensor_info;

typedef struct vtl_strings {
  size_t num_items;
  const char** items;
} vtl_strings;

typedef struct vtl_ops {
  size_t num_items;
  vtl_op* items;
} vtl_ops;

typedef struct vtl_memory_info {
  uint64_t total_size;
} vtl_memory_info;

typedef struct vtl_context_params {
  uint32_t device_idx;
} vtl_context_params;

/* Operation descriptions and caller-defined operation types. */
#include "vtl/vtl_op_desc.h"

/* Contexts */
VTL_API vtl_status vtlCreateDefaultContext(const vtl_context_params* params, vtl_context* context);
VTL_API vtl_status vtlPrepareContext(vtl_context context);
VTL_API vtl_status vtlWaitDevice(vtl_context context);
VTL_API void vtlReleaseContext(vtl_context context);

/* Graphs */
VTL_API vtl_status vtlLoadGraphFromFile(void* reserved, const wchar_t* path, vtl_graph* graph);
VTL_API vtl_status vtlLoadGraphFromBuffer(void* reserved, size_t size, const void* buffer,
                                          vtl_graph_format format, vtl_graph* graph);
VTL_API vtl_status vtlCreateGraph(void* reserved, vtl_graph* graph);
VTL_API vtl_status vtlCreateOperation(vtl_graph graph, const vtl_op_desc* op_desc, vtl_op* op);
VTL_API vtl_status vtlGetOperationDesc(vtl_op op, vtl_op_desc* op_desc);
VTL_API vtl_status vtlGetGraphOperations(vtl_graph graph, vtl_ops* ops);
VTL_API vtl_status vtlGetGraphInputNames(vtl_graph graph, vtl_strings* names);
VTL_API vtl_status vtlGetGraphOutputNames(vtl_graph graph, vtl_strings* names);
VTL_API vtl_status vtlConnectGraphs(vtl_graph head_graph, vtl_graph tail_graph,
                                    size_t num_connections, const char** head_outputs,
                                    const char** tail_inputs, vtl_graph* connected_graph);
VTL_API vtl_status vtlRegisterGraphOpType(void* reserved, const vtl_graph_op_type_spec* spec,
                                          vtl_op_type* op_type);
VTL_API vtl_status vtlUnregisterGraphOpType(void* reserved, vtl_op_type op_type);
VTL_API void vtlReleaseGraph(vtl_graph graph);

/* Models */
VTL_API vtl_status vtlCreateModelFromGraph(vtl_context context, vtl_graph graph, vtl_model* model,
                                           const vtl_strings* qos_strings,
                                           const int32_t* qos_values);
VTL_API vtl_status vtlPrepareModel(vtl_model model);
VTL_API vtl_status vtlGetModelInputNames(vtl_model model, vtl_strings* names);
VTL_API vtl_status vtlGetModelOutputNames(vtl_model model, vtl_strings* names);
VTL_API vtl_status vtlSetModelOutputNames(vtl_model model, const vtl_strings* names);
VTL_API vtl_status vtlGetModelInputInfo(vtl_model model, const char* name, vtl_tensor_info* info);
VTL_API vtl_status vtlSetModelInputInfo(vtl_model model, const char* name,
                                        const vtl_tensor_info* info);
VTL_API vtl_status vtlGetModelOutputInfo(vtl_model model, const char* name, vtl_tensor_info* info);
VTL_API vtl_status vtlGetModelMemoryInfo(vtl_model model, vtl_memory_info* info);
VTL_API vtl_status vtlSetModelInput(vtl_model model, const char* name, vtl_tensor input);
VTL_API vtl_status vtlSetModelOutput(vtl_model model, const char* name, vtl_tensor output);
/* Scale factors and quality of service are not supported by this backend (-180). */
VTL_API vtl_status vtlGetModelInputScaleFactor(vtl_model model, float* scales, size_t* num_scales);
VTL_API vtl_status vtlGetModelOutputScaleFactor(vtl_model model, float* scales, size_t* num_scales);
VTL_API vtl_status vtlGetModelQOS(vtl_model model, vtl_strings* keys, int32_t* values);
VTL_API vtl_status vtlSetModelDynamicParam(vtl_model model, const char* key, int32_t value);
VTL_API vtl_status vtlGetModelDynamicParam(vtl_model model, const char* key, int32_t* value);
VTL_API vtl_status vtlResetModelStates(vtl_model model);
VTL_API vtl_status vtlInfer(vtl_model model);
VTL_API void vtlReleaseModel(vtl_model model);

/* Tensors */
VTL_API vtl_status vtlCreateTensor(vtl_context context, const vtl_tensor_info* info,
                                   vtl_access_mode mode, vtl_tensor* tensor);
VTL_API vtl_status vtlGetTensorInfo(vtl_tensor tensor, vtl_tensor_info* info);
VTL_API vtl_status vtlMapTensor(vtl_tensor tensor, void** data, size_t* size);
VTL_API vtl_status vtlUnmapTensor(vtl_tensor tensor, void* data);
VTL_API vtl_status vtlCopyTensor(vtl_tensor src, vtl_tensor dst);
VTL_API void vtlReleaseTensor(vtl_tensor tensor);

/* Diagnostics */
VTL_API const char* vtlGetLastError(void);
VTL_API void vtlSetLoggingEnabled(void* reserved, vtl_bool enabled);
VTL_API void vtlSetPerformanceTraceEnabled(void* reserved, vtl_bool enabled);

#ifdef __cplusplus
}
#endif

#endif /* VTL_VTL_H_ */
