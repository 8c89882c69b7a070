/* A complete program on vtl's C API.
 *
 *   run_model [MODEL]
 *
 * Builds a small graph (an input and a ReLU of it) and lists its operations. Given a model file,
 * loads it and lists it too; when the file is a packaged model (.qmodel) and the machine has an
 * HVQ accelerator, runs it once on a patterned input and prints the first bytes of each output.
 * Every object is released on every path, failed or not. */
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include <vtl/vtl.h>

/* Reports a failed call with the library's reason; returns whether the call succeeded. */
static int ok(vtl_status status, const char* call) {
  if (status == VTL_OK) return 1;
  fprintf(stderr, "%s failed (%d): %s\n", call, (int)status, vtlGetLastError());
  return 0;
}

/* The graph's operations, one per line. The list belongs to the graph. Only some types can be
 * described; the others still report their type code and name with -160. */
static int list_operations(vtl_graph graph, int* packaged) {
  vtl_ops ops;
  if (!ok(vtlGetGraphOperations(graph, &ops), "vtlGetGraphOperations")) return 0;
  printf("%zu operations\n", ops.num_items);
  *packaged = 0;
  for (size_t i = 0; i < ops.num_items; ++i) {
    vtl_op_desc desc;
    memset(&desc, 0, sizeof desc);
    vtl_status status = vtlGetOperationDesc(ops.items[i], &desc);
    if (status != VTL_OK && status != VTL_ERROR_NOT_IMPLEMENTED)
      return ok(status, "vtlGetOperationDesc");
    printf("  %s: type %d\n", desc.op_name && *desc.op_name ? desc.op_name : "(unnamed)",
           (int)desc.op_type);
    if (i == 0 && desc.op_type == VTL_OP_QMODEL) *packaged = 1;
  }
  return 1;
}

/* An input of 1x4x4x3 float32 values and its ReLU, built operation by operation. */
static int build_graph(void) {
  vtl_graph graph = NULL;
  int done = 0, packaged = 0;
  vtl_op input = NULL, relu = NULL;
  vtl_op_desc desc;
  if (!ok(vtlCreateGraph(NULL, &graph), "vtlCreateGraph")) return 0;

  memset(&desc, 0, sizeof desc);
  desc.op_type = VTL_OP_PLACEHOLDER;
  desc.op_name = "image";
  desc.placeholder.info.dtype = VTL_DTYPE_FLOAT32;
  desc.placeholder.info.layout = VTL_LAYOUT_NHWC;
  desc.placeholder.info.shape[0] = 1;
  desc.placeholder.info.shape[1] = 4;
  desc.placeholder.info.shape[2] = 4;
  desc.placeholder.info.shape[3] = 3;
  if (!ok(vtlCreateOperation(graph, &desc, &input), "vtlCreateOperation")) goto release;

  memset(&desc, 0, sizeof desc);
  desc.op_type = VTL_OP_RELU;
  desc.op_name = "relu";
  desc.unary.input = input;
  if (!ok(vtlCreateOperation(graph, &desc, &relu), "vtlCreateOperation")) goto release;

  printf("built graph: ");
  done = list_operations(graph, &packaged);
release:
  vtlReleaseGraph(graph); /* its operations go with it */
  return done;
}

/* The model's inputs or outputs: the calls that list, describe and bind one side. */
typedef struct model_side {
  const char* kind;
  vtl_status (*get_names)(vtl_model, vtl_strings*);
  vtl_status (*get_info)(vtl_model, const char*, vtl_tensor_info*);
  vtl_status (*bind)(vtl_model, const char*, vtl_tensor);
  vtl_access_mode mode;
} model_side;

static const model_side kInputs = {"input", vtlGetModelInputNames, vtlGetModelInputInfo,
                                   vtlSetModelInput, VTL_ACCESS_MODE_WRITE_ONLY};
static const model_side kOutputs = {"output", vtlGetModelOutputNames, vtlGetModelOutputInfo,
                                    vtlSetModelOutput, VTL_ACCESS_MODE_READ_ONLY};

/* Creates a tensor for each input (or output) and binds it by name; the tensors go to `tensors`
 * for the caller to release. The name array is the caller's to free; the names are the model's. */
static int bind_all(vtl_context context, vtl_model model, const model_side* side,
                    vtl_tensor* tensors, size_t capacity, size_t* count) {
  vtl_strings names = {0, NULL};
  int done = 1;
  if (!ok(side->get_names(model, &names), "listing the model's names")) return 0;
  for (size_t i = 0; done && i < names.num_items; ++i) {
    const char* name = names.items[i];
    vtl_tensor_info info;
    if (*count == capacity) {
      fprintf(stderr, "the model has more than %zu inputs and outputs\n", capacity);
      done = 0;
    } else if (ok(side->get_info(model, name, &info), "describing a tensor") &&
               ok(vtlCreateTensor(context, &info, side->mode, &tensors[*count]),
                  "vtlCreateTensor")) {
      done = ok(side->bind(model, name, tensors[(*count)++]), "binding a tensor");
      if (done) printf("%s %s bound\n", side->kind, name);
    } else {
      done = 0;
    }
  }
  free((void*)names.items);
  return done;
}

/* Fills a tensor with a byte pattern, or prints its first bytes. */
static int touch(vtl_tensor tensor, int fill) {
  void* data = NULL;
  size_t size = 0;
  if (!ok(vtlMapTensor(tensor, &data, &size), "vtlMapTensor")) return 0;
  unsigned char* bytes = data;
  if (fill) {
    for (size_t i = 0; i < size; ++i) bytes[i] = (unsigned char)(i * 7 + 1);
  } else {
    printf("  %zu bytes:", size);
    for (size_t i = 0; i < size && i < 8; ++i) printf(" %02x", bytes[i]);
    printf("\n");
  }
  return ok(vtlUnmapTensor(tensor, data), "vtlUnmapTensor");
}

/* Runs a packaged-model graph once. Returns 1 when it ran, 0 on failure, 2 when the machine has
 * no accelerator (-120). */
static int run(vtl_graph graph) {
  enum { kMaxTensors = 64 };
  vtl_context context = NULL;
  vtl_model model = NULL;
  vtl_tensor tensors[kMaxTensors];
  size_t count = 0, inputs = 0;
  int done = 0;
  vtl_status status = vtlCreateDefaultContext(NULL, &context);
  if (status == -120) {
    printf("no HVQ accelerator on this machine: %s\n", vtlGetLastError());
    return 2;
  }
  if (!ok(status, "vtlCreateDefaultContext")) return 0;
  if (!ok(vtlCreateModelFromGraph(context, graph, &model, NULL, NULL), "vtlCreateModelFromGraph") ||
      !ok(vtlPrepareContext(context), "vtlPrepareContext") ||
      !bind_all(context, model, &kInputs, tensors, kMaxTensors, &count))
    goto release;
  inputs = count;
  if (!bind_all(context, model, &kOutputs, tensors, kMaxTensors, &count)) goto release;
  for (size_t i = 0; i < inputs; ++i)
    if (!touch(tensors[i], 1)) goto release;
  if (!ok(vtlInfer(model), "vtlInfer")) goto release;
  printf("inference done\n");
  for (size_t i = inputs; i < count; ++i)
    if (!touch(tensors[i], 0)) goto release;
  done = 1;
release:
  /* Tensors before the model, the model before its context. */
  for (size_t i = 0; i < count; ++i) vtlReleaseTensor(tensors[i]);
  if (model) vtlReleaseModel(model);
  if (context) vtlReleaseContext(context);
  return done;
}

/* The API takes paths as wide strings. */
static wchar_t* widen(const char* path) {
  size_t length = mbstowcs(NULL, path, 0);
  if (length == (size_t)-1) return NULL;
  wchar_t* wide = malloc((length + 1) * sizeof *wide);
  if (wide) mbstowcs(wide, path, length + 1);
  return wide;
}

static int load_and_run(const char* path) {
  vtl_graph graph = NULL;
  int done = 0, packaged = 0;
  wchar_t* wide = widen(path);
  if (!wide) {
    fprintf(stderr, "cannot convert the path %s\n", path);
    return 0;
  }
  if (ok(vtlLoadGraphFromFile(NULL, wide, &graph), "vtlLoadGraphFromFile")) {
    printf("loaded %s: ", path);
    done = list_operations(graph, &packaged);
    if (done && packaged) done = run(graph) != 0;
  }
  if (graph) vtlReleaseGraph(graph);
  free(wide);
  return done;
}

int main(int argc, char** argv) {
  if (argc > 2) {
    fprintf(stderr, "usage: run_model [MODEL]\n");
    return 2;
  }
  setlocale(LC_ALL, ""); /* paths are converted to wide strings in the user's encoding */
  /* The program reports failures itself; the library's log lines would repeat them. */
  vtlSetLoggingEnabled(NULL, VTL_FALSE);
  if (!build_graph()) return 1;
  if (argc == 2 && !load_and_run(argv[1])) return 1;
  return 0;
}
