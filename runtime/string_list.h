// Name lists handed to callers.
#pragma once

#include <string>
#include <vector>

#include "vtl/vtl.h"

namespace VTL {

// Fills a list with a new malloc'ed array pointing into names; the caller frees the array.
void MakeStringList(const std::vector<std::string>& names, vtl_strings* list);

}  // namespace VTL
