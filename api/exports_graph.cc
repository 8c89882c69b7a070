// Exported graph functions: creating graphs and operations, listing, joining, caller-defined types.
#include "api/call_frame.h"
#include "base/handles.h"
#include "graph/connect.h"
#include "graph/describe.h"
#include "graph/graph.h"
#include "graph/op_desc.h"
#include "ops/op_type_registry.h"

using namespace VTL;

extern "C" {

// The unnamed first parameter is ignored and stays out of the call line. The caller owns the new
// graph and gives it back through vtlReleaseGraph.
VTL_API vtl_status vtlCreateGraph(void*, vtl_graph* graph) {
  return ApiCallWrapper([&](LogMessage& l) { l << "vtlCreateGraph(graph=" << graph << ")"; },
                        [&] {
                          // Checked before the graph is allocated, so a null output pointer cannot
                          // leak one.
                          CheckParameter(graph, "graph", VTL_ERROR_BAD_PARAMETER);
                          *graph = ToHandle(new Graph());
                        });
}

VTL_API vtl_status vtlCreateOperation(vtl_graph graph, const vtl_op_desc* op_desc, vtl_op* op) {
  return ApiCallWrapper(
      [&](LogMessage& l) {
        // Call lines are written before the parameter checks run, so the descriptor may still be
        // null here; TracedOpDesc prints NULL in that case and the type and name otherwise.
        l << "vtlCreateOperation(graph=" << graph << ", op_desc=" << TracedOpDesc{op_desc}
          << ", op=" << op << ")";
      },
      [&] {
        // With several bad arguments the first failing check decides the last error: op_desc, then
        // op, then the graph handle, which is resolved only in the creation call below.
        CheckParameter(op_desc, "op_desc", VTL_ERROR_BAD_PARAMETER);
        CheckParameter(op, "op", VTL_ERROR_BAD_PARAMETER);
        *op = ToHandle(CreateOperationFromDesc(CheckGraphHandle(graph), *op_desc));
      });
}

VTL_API vtl_status vtlGetOperationDesc(vtl_op op, vtl_op_desc* op_desc) {
  return ApiCallWrapper(
      [&](LogMessage& l) { l << "vtlGetOperationDesc(op=" << op << ", op_desc=" << op_desc << ")"; },
      [&] {
        // This check fires before CheckOpHandle can, so a null op is reported as a bad "op"
        // parameter and not as a bad abstract operation handle.
        CheckParameter(op, "op", VTL_ERROR_BAD_PARAMETER);
        CheckParameter(op_desc, "op_desc", VTL_ERROR_BAD_PARAMETER);
        GetOperationDesc(CheckOpHandle(op), *op_desc);
      });
}

VTL_API vtl_status vtlGetGraphOperations(vtl_graph graph, vtl_ops* ops) {
  return ApiCallWrapper(
      [&](LogMessage& l) { l << "vtlGetGraphOperations(graph=" << graph << ", ops=" << ops << ")"; },
      [&] {
        // The graph is resolved before ops is checked, the reverse of vtlCreateOperation: if both
        // are null, the last error is "Bad graph handle".
        Graph& target = CheckGraphHandle(graph);
        CheckParameter(ops, "ops", VTL_ERROR_BAD_PARAMETER);
        target.GetOperations(ops);
      });
}

VTL_API vtl_status vtlGetGraphInputNames(vtl_graph graph, vtl_strings* names) {
  return ApiCallWrapper(
      [&](LogMessage& l) { l << "vtlGetGraphInputs(graph=" << graph << ", names" << names << ")"; },
      [&] {
        // As in vtlGetGraphOperations, a null graph is reported ahead of a null output pointer,
        // and GetInputNames runs only once both have passed.
        Graph& target = CheckGraphHandle(graph);
        CheckParameter(names, "names", VTL_ERROR_BAD_PARAMETER);
        target.GetInputNames(names);
      });
}

VTL_API vtl_status vtlGetGraphOutputNames(vtl_graph graph, vtl_strings* names) {
  return ApiCallWrapper(
      [&](LogMessage& l) {
        l << "vtlGetGraphOutputNames(graph=" << graph << ", names" << names << ")";
      },
      [&] {
        // Same order as for the input names: graph first, then the output pointer.
        Graph& target = CheckGraphHandle(graph);
        CheckParameter(names, "names", VTL_ERROR_BAD_PARAMETER);
        target.GetOutputNames(names);
      });
}

VTL_API vtl_status vtlConnectGraphs(vtl_graph head_graph, vtl_graph tail_graph,
                                    size_t num_connections, const char** head_outputs,
                                    const char** tail_inputs, vtl_graph* connected_graph) {
  return ApiCallWrapper(
      [&](LogMessage& l) {
        l << "vtlConnectGraphs(head_graph=" << head_graph << ", tail_graph=" << tail_graph
          << ", num_connections=" << num_connections << ", head_outputs=" << head_outputs
          << ", tail_inputs=" << tail_inputs << ")"
          << ", connected_graph=" << TracedStoredGraph{connected_graph};
      },
      [&] {
        // A count of 0 fails this check just as a null pointer does, so joining graphs without a
        // connection ends in VTL_ERROR_BAD_PARAMETER.
        CheckParameter(num_connections, "num_connections", VTL_ERROR_BAD_PARAMETER);
        CheckParameter(head_outputs, "head_outputs", VTL_ERROR_BAD_PARAMETER);
        CheckParameter(tail_inputs, "tail_inputs", VTL_ERROR_BAD_PARAMETER);
        CheckParameter(connected_graph, "connected_graph", VTL_ERROR_BAD_PARAMETER);
        // Both sources are taken by const reference and are not released here. The joined graph is
        // a separate object handed over by release(), so the caller still owns head and tail and
        // must release the result as well.
        const Graph& head = CheckGraphHandle(head_graph);
        const Graph& tail = CheckGraphHandle(tail_graph);
        *connected_graph =
            ToHandle(ConnectGraphs(head, tail, num_connections, head_outputs, tail_inputs).release());
      });
}

VTL_API vtl_status vtlRegisterGraphOpType(void*, const vtl_graph_op_type_spec* spec,
                                          vtl_op_type* op_type) {
  return ApiCallWrapper(
      [&](LogMessage& l) {
        l << "vtlRegisterGraphOpType(spec=" << spec << ", op_type=" << op_type << ")";
      },
      [&] {
        // Both pointers are checked before registering; otherwise a null op_type would leave a
        // registered type whose code the caller never receives.
        CheckParameter(spec, "spec", VTL_ERROR_BAD_PARAMETER);
        CheckParameter(op_type, "op_type", VTL_ERROR_BAD_PARAMETER);
        *op_type = RegisterGraphOpType(*spec);
      });
}

// The code is passed on without a check of its own; an exception from UnregisterGraphOpType
// becomes the returned status and the last error.
VTL_API vtl_status vtlUnregisterGraphOpType(void*, vtl_op_type op_type) {
  return ApiCallWrapper(
      [&](LogMessage& l) { l << "vtlUnregisterGraphOpType(op_type=" << op_type << ")"; },
      [&] { UnregisterGraphOpType(op_type); });
}

// There is no status to return, so a null handle shows only as "Bad graph handle" in the last
// error; it is not silently accepted the way delete accepts null. After a successful call the
// handle dangles and must not be used again.
VTL_API void vtlReleaseGraph(vtl_graph graph) {
  ReleaseCallWrapper([&](LogMessage& l) { l << "vtlReleaseGraph(graph=" << graph << ")"; },
                     [&] { delete &CheckGraphHandle(graph); });
}

}  // extern "C"
