// The step of an importer's node loop that converts one node.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace VTL {

// Runs one node's conversion and returns the number of nodes it consumed. A failure keeps its
// status (-140 for a standard exception) and gains "Error parsing <name>:<op>: "; a result below
// 1 fails the same way with -140 "Converter consumed no nodes", so the loop never stalls.
int32_t ConvertNodeWithPrefix(const std::string& name, const std::string& op,
                              const std::function<int32_t()>& convert);

}  // namespace VTL
