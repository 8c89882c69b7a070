// Describing an operation back as a public description.
#pragma once

#include "base/handles.h"
#include "ops/abstract_op.h"
#include "vtl/vtl.h"

namespace VTL {

// Writes the header and the variant of the nine describable built-in types and of
// caller-defined types; any other type fails with -160 after the header is written.
void GetOperationDesc(const AbstractOp& op, vtl_op_desc& desc);

}  // namespace VTL
