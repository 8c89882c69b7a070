// Conversions between handles and the objects behind them, and the null checks of handles.
#pragma once

#include "vtl/vtl.h"

namespace VTL {

class Graph;
class AbstractOp;
class ContextBase;
class ModelBase;
class TensorBase;

inline Graph* FromHandle(vtl_graph h) { return reinterpret_cast<Graph*>(h); }
inline AbstractOp* FromHandle(vtl_op h) { return reinterpret_cast<AbstractOp*>(h); }
inline ContextBase* FromHandle(vtl_context h) { return reinterpret_cast<ContextBase*>(h); }
inline ModelBase* FromHandle(vtl_model h) { return reinterpret_cast<ModelBase*>(h); }
inline TensorBase* FromHandle(vtl_tensor h) { return reinterpret_cast<TensorBase*>(h); }

inline vtl_graph ToHandle(Graph* p) { return reinterpret_cast<vtl_graph>(p); }
inline vtl_op ToHandle(AbstractOp* p) { return reinterpret_cast<vtl_op>(p); }
inline vtl_context ToHandle(ContextBase* p) { return reinterpret_cast<vtl_context>(p); }
inline vtl_model ToHandle(ModelBase* p) { return reinterpret_cast<vtl_model>(p); }
inline vtl_tensor ToHandle(TensorBase* p) { return reinterpret_cast<vtl_tensor>(p); }

Graph& CheckGraphHandle(vtl_graph graph);        // -110 "Bad graph handle"
AbstractOp& CheckOpHandle(vtl_op op);            // -110 "Bad abstract operation handle"
ContextBase& CheckContextHandle(vtl_context c);  // -110 "Bad context handle"
ModelBase& CheckModelHandle(vtl_model model);    // -110 "Bad model parameter: <pointer>"
TensorBase& CheckTensorHandle(vtl_tensor t);     // -110 "Bad tensor handle"

}  // namespace VTL
