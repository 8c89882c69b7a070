// The converters of the built-in types, one per record: VTL::Create<record stem>FromDesc.
#pragma once

#include "graph/op_desc.h"

namespace VTL {

#define VTL_OP(E, code, name, Stem, family) \
  AbstractOp* Create##Stem##FromDesc(Graph& graph, const vtl_op_desc& desc);
#include "ops/op_catalogue.def"

// The converter of caller-defined types.
AbstractOp* CreateCustomFromDesc(Graph& graph, const vtl_op_desc& desc);

}  // namespace VTL
