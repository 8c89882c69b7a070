// Members of a converter family: each is its record's instance of the family's template.
#pragma once

#include "graph/converters.h"

// Defines VTL::Create<Stem>FromDesc as family<VTL::<Stem>Params>; use inside namespace VTL.
#define VTL_FAMILY_MEMBER(family, Stem)                                       \
  AbstractOp* Create##Stem##FromDesc(Graph& graph, const vtl_op_desc& desc) { \
    return family<Stem##Params>(graph, desc);                                 \
  }
