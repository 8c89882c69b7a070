// Operations of caller-defined types: the registered callback declares their outputs.
#include <utility>

#include "graph/converters.h"
#include "ops/op_type_registry.h"

namespace VTL {
namespace {

// What the running callback of this thread reports.
struct CustomOpStatus {
  // 0 means that no error was reported; the message counts only beside a non-zero status.
  int32_t status = 0;
  std::string message;
};

thread_local CustomOpStatus custom_op_status;
// The record that the running callback fills. It is kept per thread because add_output receives
// only a dtype and a layout, nothing that tells which operation is being created.
thread_local CustomParams current_custom_params;

// A callback may itself create a caller-defined operation on this thread: the enclosing
// creation's record and status are put back when the inner one ends.
class SavedCustomOpState {
 public:
  SavedCustomOpState()
      : status_(std::exchange(custom_op_status.status, 0)),
        message_(custom_op_status.message),
        params_(std::move(current_custom_params)) {}
  ~SavedCustomOpState() {
    custom_op_status.status = status_;
    custom_op_status.message = std::move(message_);
    current_custom_params = std::move(params_);
  }
  SavedCustomOpState(const SavedCustomOpState&) = delete;
  SavedCustomOpState& operator=(const SavedCustomOpState&) = delete;

 private:
  int32_t status_;
  std::string message_;
  CustomParams params_;
};

// What a callback reports through its context, on the calling thread.
void SetCustomOpError(vtl_status status, const char* message) {
  // The first error wins, so a follow-up failure cannot hide its cause.
  if (custom_op_status.status != 0) return;
  custom_op_status.status = status;
  // The status is already stored, so a failed allocation here loses only the text.
  try {
    custom_op_status.message = message ? message : "";
  } catch (...) {
  }
}

void AddCustomOpOutput(vtl_dtype dtype, vtl_layout layout) {
  // Exceptions become a status instead of passing through the caller's callback. If the layout
  // fails to append after its dtype, the lists differ in length, but the recorded error makes
  // CreateCustomFromDesc throw before the record is used.
  try {
    current_custom_params.output_dtypes.push_back(dtype);
    current_custom_params.output_layouts.push_back(layout);
  } catch (const std::exception& e) {
    SetCustomOpError(VTL_ERROR_INTERNAL, e.what());
  } catch (...) {
    SetCustomOpError(VTL_ERROR_INTERNAL, "Unknown error");
  }
}

}  // namespace

AbstractOp* CreateCustomFromDesc(Graph& graph, const vtl_op_desc& desc) {
  CustomParams params;
  params.name = desc.op_name;
  NodeList inputs = ResolveInputs(graph, params, desc.custom.inputs, desc.custom.num_inputs);
  params.output_dtypes.clear();
  params.output_layouts.clear();
  if (desc.custom.data) {
    const auto* bytes = static_cast<const uint8_t*>(desc.custom.data);
    params.attributes.assign(bytes, bytes + desc.custom.data_size);
  }
  std::vector<vtl_tensor_info> infos(inputs.size(), vtl_tensor_info{});
  for (size_t i = 0; i < inputs.size(); ++i) {
    // The callback sees only output 0 of each input, and the other fields of its info stay zero.
    infos[i].dtype = inputs[i]->op->GetOutputDataType(0);
    infos[i].layout = inputs[i]->op->GetOutputLayout(0);
  }
  vtl_custom_op_context context{};
  context.num_inputs = inputs.size();
  context.inputs = infos.data();
  // Taken before `params` is moved below, so this pointer relies on the move handing the buffer
  // over unchanged.
  context.data = params.attributes.empty() ? nullptr : params.attributes.data();
  context.add_output = AddCustomOpOutput;
  context.set_error = SetCustomOpError;
  const GraphOpTypeEntry& entry = GetGraphOpType(desc.op_type);

  int32_t status = 0;
  std::string message;
  {
    // Must come before the next line, since the constructor moves the enclosing record out of
    // current_custom_params. Status, message and record are taken out before the scope ends,
    // because the destructor overwrites them; it also runs when the callback throws.
    SavedCustomOpState saved;
    current_custom_params = std::move(params);
    entry.spec.callback(&context);
    status = custom_op_status.status;
    if (status != 0) message = custom_op_status.message;
    params = std::move(current_custom_params);
  }
  // Thrown after the scope, with the enclosing creation's state back in place and this operation
  // not yet added to the graph.
  if (status != 0) throw Exception(status) << message;
  return graph
      .EmplaceOperation<AbstractCustomOp>(std::move(inputs), std::move(params), desc.op_type)
      ->op.get();
}

}  // namespace VTL
