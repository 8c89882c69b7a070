// The loaders of every model input, one per file extension and buffer format.
#pragma once

#include <cstddef>
#include <string>

#include <memory>

namespace VTL {
class Graph;
}  // namespace VTL

namespace VTL {

using GraphFileLoader = std::unique_ptr<Graph> (*)(const wchar_t* path);

std::unique_ptr<Graph> LoadTfFile(const wchar_t* path);
std::unique_ptr<Graph> LoadTfTextFile(const wchar_t* path);
std::unique_ptr<Graph> LoadOnnxFile(const wchar_t* path);
std::unique_ptr<Graph> LoadOnnxTextFile(const wchar_t* path);
std::unique_ptr<Graph> LoadQModelFromFile(const wchar_t* path);
std::unique_ptr<Graph> LoadJModelFromFile(const wchar_t* path);

std::unique_ptr<Graph> LoadTfBuffer(const void* data, size_t size);
std::unique_ptr<Graph> LoadTfTextBuffer(const std::string& text);
std::unique_ptr<Graph> LoadOnnxBuffer(const void* data, size_t size);
std::unique_ptr<Graph> LoadOnnxTextBuffer(const std::string& text);
// The caller's bytes are read in place and must outlive the graph and its models.
std::unique_ptr<Graph> LoadQModelFromBuffer(const void* data, size_t size);
// The bytes are only referenced, never read.
std::unique_ptr<Graph> LoadJModelFromBuffer(const void* data, size_t size);

}  // namespace VTL
