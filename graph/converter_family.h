// Members of a converter family: each is its record's instance of the family's template.
#pragma once

#include "graph/converters.h"
#include "ops/op_catalogue.h"

// Defines VTL::Create<Stem>FromDesc as family<VTL::<Stem>Params>; use inside namespace VTL.
#define VTL_FAMILY_MEMBER(family, Stem)                                       \
  AbstractOp* Create##Stem##FromDesc(Graph& graph, const vtl_op_desc& desc) { \
    return family<Stem##Params>(graph, desc);                                 \
  }

// The file that writes a family's template Create<family> hosts the family: it defines
// VTL_HOSTS_<family> as VTL_YES, then, inside namespace VTL, defines VTL_OP as
// VTL_HOSTED_FAMILY_MEMBER and includes the catalogue, which gives each member its converter.
#define VTL_HOSTED_FAMILY_MEMBER(E, code, name, Stem, family) \
  VTL_WHEN(VTL_HOSTS_##family)(VTL_FAMILY_MEMBER(Create##family, Stem))
