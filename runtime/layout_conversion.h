// Changes between a layout and its counterpart.
#pragma once

#include <cstdint>
#include <vector>

#include "vtl/vtl.h"

namespace VTL {

// Fails with `status` unless target is source or its counterpart layout.
void CheckLayoutConversion(vtl_layout source, vtl_layout target, int32_t status);
// Reorders dims from one layout's axes into the other's, by axis roles.
void ConvertShapeLayout(std::vector<uint32_t>& dims, vtl_layout source, vtl_layout target);

}  // namespace VTL
