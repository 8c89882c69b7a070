/* vtl: run trained neural networks on the HVQ accelerator.
 *
 * Every function returns a vtl_status (VTL_OK is 0) unless noted; on failure the calling
 * thread's last error (vtlGetLastError) holds the reason and an ERROR line is logged. A null
 * handle or out-pointer fails with VTL_ERROR_BAD_PARAMETER. Handles are opaque pointers to
 * objects the library allocated; each kind has a release function, and released objects must
 * not be used again. Operation handles (vtl_op) are the exception: they belong to their graph
 * and live and die with it.
 *
 * Typical road: vtlCreateDefaultContext, vtlLoadGraphFromFile (a .qmodel),
 * vtlCreateModelFromGraph, vtlPrepareContext, vtlCreateTensor and vtlSetModelInput or
 * vtlSetModelOutput for each name, vtlMapTensor to write the inputs, vtlInfer, vtlMapTensor to
 * read the outputs, then the releases. examples/run_model.c walks it.
 *
 * Threads: any thread may call any function, and the library takes no lock of its own except
 * around a model's dynamic parameters. Calls on different objects may overlap; calls on one
 * graph, context, model or tensor must not (vtlSetModelDynamicParam and
 * vtlGetModelDynamicParam may overlap anything on their model). A bound tensor must not be
 * mapped while its model's vtlInfer runs on another thread. The last error is per thread.
 * Registering and unregistering operation types are the exception: their rule is given where
 * they are declared. */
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
/* Opens a context on the machine's accelerator (params may be null; it is not read). Fails
 * with -120, a status without a name, when there is no supported accelerator ("HVQ not
 * available") or its runtime gives no system manager. */
VTL_API vtl_status vtlCreateDefaultContext(const vtl_context_params* params, vtl_context* context);
/* Starts the accelerator's runtime on the first call and learns the input and output names and
 * descriptions of every model created on the context so far; later calls do nothing. */
VTL_API vtl_status vtlPrepareContext(vtl_context context);
/* Returns at once: inference is synchronous, so there is nothing to wait for. */
VTL_API vtl_status vtlWaitDevice(vtl_context context);
/* Waits for the jobs the context submitted and releases it; its models and tensors stay the
 * caller's, to release before or after it. A failure shows only in the last error. */
VTL_API void vtlReleaseContext(vtl_context context);

/* Graphs. The `reserved` arguments are not read; pass NULL. */
/* Loads a graph from a file chosen by its extension (case matters): .qmodel (a packaged model)
 * and .jmodel (a scheduler graph description) give a graph of one packaged-model operation
 * (type VTL_OP_QMODEL); .onnx, .onnxtxt, .pb and .pbtxt graphs, whose importers every build
 * has, can be listed and joined but not run. A missing path fails with -130, another extension
 * with -180, a corrupt container with -140 and the reader's own message. A GraphDef whose
 * compressed constants (fewer listed values than elements) would together take more than the
 * build's VTL_IMPORT_EXPANSION_BYTES (1 GiB by default) beyond the values it holds fails with
 * -170 before any node is converted.
 * The path is read as Unicode code points, one per wchar_t, converted to UTF-8, and those bytes
 * are opened: a file whose name is not valid UTF-8 cannot be opened, and a path holding a
 * surrogate or a value above U+10FFFF fails with -140, "Failed to convert UTF-16 to UTF-8, error:
 * 84". */
VTL_API vtl_status vtlLoadGraphFromFile(void* reserved, const wchar_t* path, vtl_graph* graph);
/* As vtlLoadGraphFromFile, from `size` bytes in the given format. A packaged-model buffer (500)
 * is read in place and must stay unchanged until the graph and every model created from it are
 * released; a jmodel buffer (510) is kept by address likewise. An unknown format fails with
 * -140. */
VTL_API vtl_status vtlLoadGraphFromBuffer(void* reserved, size_t size, const void* buffer,
                                          vtl_graph_format format, vtl_graph* graph);
/* Creates an empty graph, to be filled with vtlCreateOperation. */
VTL_API vtl_status vtlCreateGraph(void* reserved, vtl_graph* graph);
/* Adds an operation built from the description and returns its handle, which the graph owns; the
 * name (required, unique in the graph) and any data are copied. A description the type refuses
 * (inputs of another data type or layout, bad fields, an unknown type) fails, mostly with -110
 * and a message that names the field. */
VTL_API vtl_status vtlCreateOperation(vtl_graph graph, const vtl_op_desc* op_desc, vtl_op* op);
/* Fills a description of the operation; its name and data pointers belong to the operation.
 * Only Add, Div, Assign, Identity, Const, Placeholder, QuantizeLinear, TopK, Variable and
 * caller-defined types are described; any other type fails with -160, yet op_type and op_name
 * are filled. A caller-defined type's input array is the calling thread's, valid until the
 * thread describes the next one. */
VTL_API vtl_status vtlGetOperationDesc(vtl_op op, vtl_op_desc* op_desc);
/* The graph's operations in the order they were added. The array belongs to the graph and stays
 * valid until the next vtlGetGraphOperations on it or its release. */
VTL_API vtl_status vtlGetGraphOperations(vtl_graph graph, vtl_ops* ops);
/* The names of the graph's Placeholder operations. The array belongs to the graph and stays valid
 * until the next call of this function on it; the names until the graph's release. */
VTL_API vtl_status vtlGetGraphInputNames(vtl_graph graph, vtl_strings* names);
/* The names of the operations that nothing in the graph consumes; owned as
 * vtlGetGraphInputNames. */
VTL_API vtl_status vtlGetGraphOutputNames(vtl_graph graph, vtl_strings* names);
/* Builds a new graph of copies of both graphs' operations, in which each named tail input is
 * replaced by the head operation named beside it; tail names the tail lacks are ignored. The two
 * graphs stay unchanged and the caller's. An unknown head name or two operations of one name
 * fail with -140; a packaged-model operation cannot be copied (-160). */
VTL_API vtl_status vtlConnectGraphs(vtl_graph head_graph, vtl_graph tail_graph,
                                    size_t num_connections, const char** head_outputs,
                                    const char** tail_inputs, vtl_graph* connected_graph);
/* The operation-type registry is process-wide and not locked, by design. Registrations and
 * unregistrations must not overlap one another, on any two threads, nor any call on another
 * thread that uses the registry: one that creates, describes, joins or prints operations
 * (vtlCreateOperation, vtlGetOperationDesc, vtlConnectGraphs, the loaders, and any call while
 * the log is at DEBUG). A caller that registers or unregisters from several threads serialises
 * those calls itself. */
/* Registers a caller-defined operation type under a new code (9001 upward, never reused); the
 * name is copied, and the callback runs on the creating thread for every operation of the type.
 * A name already registered fails with -110. */
VTL_API vtl_status vtlRegisterGraphOpType(void* reserved, const vtl_graph_op_type_spec* spec,
                                          vtl_op_type* op_type);
/* Forgets a caller-defined type (an unknown code fails with -110). Operations of the type
 * already in graphs stay, but can no longer be described or joined. */
VTL_API vtl_status vtlUnregisterGraphOpType(void* reserved, vtl_op_type op_type);
/* Releases the graph with all its operations. Models created from it keep what they need. A
 * failure shows only in the last error. Up to 16 MiB of released graph memory is kept for the
 * graphs built next. */
VTL_API void vtlReleaseGraph(vtl_graph graph);

/* Models. Where a function takes an input or output name, NULL selects the only one. */
/* Creates a model on the context from a graph whose first operation is a packaged model loaded
 * from a .qmodel file or buffer: the accelerator runs nothing else. Any other graph fails with
 * -110, a container without a scheduler entry with -100; the model keeps the container, so the
 * graph may be released first. The quality-of-service arguments may be NULL. */
VTL_API vtl_status vtlCreateModelFromGraph(vtl_context context, vtl_graph graph, vtl_model* model,
                                           const vtl_strings* qos_strings,
                                           const int32_t* qos_values);
/* Checks that every input and output is bound; an unbound one fails with -150. vtlInfer does
 * this itself the first time. */
VTL_API vtl_status vtlPrepareModel(vtl_model model);
/* The names of the model's inputs, known once its context is prepared. The array is a new
 * allocation that the caller frees with free(); the names belong to the model. */
VTL_API vtl_status vtlGetModelInputNames(vtl_model model, vtl_strings* names);
/* The names of the model's outputs; owned as vtlGetModelInputNames. */
VTL_API vtl_status vtlGetModelOutputNames(vtl_model model, vtl_strings* names);
/* Replaces the model's list of outputs by the given names (copied). */
VTL_API vtl_status vtlSetModelOutputNames(vtl_model model, const vtl_strings* names);
/* Copies the named input's description; an unknown name fails with -110. */
VTL_API vtl_status vtlGetModelInputInfo(vtl_model model, const char* name, vtl_tensor_info* info);
/* Overrides the named input's description: only unspecified dimensions and the layout's
 * counterpart (NCHW for NHWC, CHW for HWC, OIHW for HWIO and back) may change. */
VTL_API vtl_status vtlSetModelInputInfo(vtl_model model, const char* name,
                                        const vtl_tensor_info* info);
/* Copies the named output's description; an unknown name fails with -110. */
VTL_API vtl_status vtlGetModelOutputInfo(vtl_model model, const char* name, vtl_tensor_info* info);
/* The device memory the model needs, in bytes. */
VTL_API vtl_status vtlGetModelMemoryInfo(vtl_model model, vtl_memory_info* info);
/* Binds a tensor of the model's context to the named input: the tensor's memory becomes the
 * runtime's buffer for it. The tensor stays the caller's and must outlive its use by vtlInfer. */
VTL_API vtl_status vtlSetModelInput(vtl_model model, const char* name, vtl_tensor input);
/* Binds a tensor to the named output, as vtlSetModelInput. */
VTL_API vtl_status vtlSetModelOutput(vtl_model model, const char* name, vtl_tensor output);
/* Scale factors and quality of service are not supported by this backend (-180). */
VTL_API vtl_status vtlGetModelInputScaleFactor(vtl_model model, float* scales, size_t* num_scales);
VTL_API vtl_status vtlGetModelOutputScaleFactor(vtl_model model, float* scales, size_t* num_scales);
VTL_API vtl_status vtlGetModelQOS(vtl_model model, vtl_strings* keys, int32_t* values);
/* Sets a dynamic parameter that every later inference passes to the runtime; a key the runtime
 * refuses fails with -110. May be called from any thread, also while vtlInfer runs. */
VTL_API vtl_status vtlSetModelDynamicParam(vtl_model model, const char* key, int32_t value);
/* Reads a dynamic parameter; a key never set fails with -110. */
VTL_API vtl_status vtlGetModelDynamicParam(vtl_model model, const char* key, int32_t* value);
/* Prepares the model as vtlPrepareModel; the accelerator keeps no states to reset. */
VTL_API vtl_status vtlResetModelStates(vtl_model model);
/* Runs one inference and returns when it has finished, preparing the model first if needed (an
 * unbound input or output fails with -150). Read the outputs with vtlMapTensor afterwards. */
VTL_API vtl_status vtlInfer(vtl_model model);
/* Releases the model. Tensors bound to it stay the caller's but must not be mapped or copied
 * afterwards. A failure shows only in the last error. */
VTL_API void vtlReleaseModel(vtl_model model);

/* Tensors */
/* Creates a tensor of the description on the context. It has no memory until it is bound to a
 * model's input or output; the access mode is not acted on. */
VTL_API vtl_status vtlCreateTensor(vtl_context context, const vtl_tensor_info* info,
                                   vtl_access_mode mode, vtl_tensor* tensor);
/* Copies the tensor's description. */
VTL_API vtl_status vtlGetTensorInfo(vtl_tensor tensor, vtl_tensor_info* info);
/* Gives the address of the tensor's memory and, when `size` is not NULL, its byte count. The
 * memory belongs to the model the tensor is bound to; an unbound tensor gives NULL. */
VTL_API vtl_status vtlMapTensor(vtl_tensor tensor, void** data, size_t* size);
/* Ends an access begun by vtlMapTensor; `data` is the address it gave. */
VTL_API vtl_status vtlUnmapTensor(vtl_tensor tensor, void* data);
/* Copies the contents of one bound tensor into another of the same description and size;
 * mismatching tensors fail with -110, unbound ones with -140. */
VTL_API vtl_status vtlCopyTensor(vtl_tensor src, vtl_tensor dst);
/* Releases the tensor, bound or not. A failure shows only in the last error. */
VTL_API void vtlReleaseTensor(vtl_tensor tensor);

/* Diagnostics */
/* The message of the calling thread's latest failure ("" before the first). A successful call
 * does not clear it. The text belongs to the library and stays valid until the thread's next
 * failure; never NULL. */
VTL_API const char* vtlGetLastError(void);
/* Switches the log on standard error off, or back to the level VTL_LOG_LEVEL chose when the
 * library was loaded (DEBUG, INFO, WARN, ERROR or NONE; INFO when unset). What the protobuf
 * library reports while a model is parsed is part of this log; its other messages go to the
 * protobuf log handler installed before the library was loaded. */
VTL_API void vtlSetLoggingEnabled(void* reserved, vtl_bool enabled);
/* Switches the performance events on or off, whatever VTL_TL_ENABLE said at load. */
VTL_API void vtlSetPerformanceTraceEnabled(void* reserved, vtl_bool enabled);

#ifdef __cplusplus
}
#endif

#endif /* VTL_VTL_H_ */
