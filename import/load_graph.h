// Loading a graph from a file by its extension, or from a buffer by its format code.
#pragma once

#include <cstddef>

#include <memory>

namespace VTL {
class Graph;
}  // namespace VTL
#include "vtl/vtl.h"

namespace VTL {

std::unique_ptr<Graph> LoadGraphFromFile(const wchar_t* path);
std::unique_ptr<Graph> LoadGraphFromBuffer(size_t size, const void* data, vtl_graph_format format);

}  // namespace VTL
