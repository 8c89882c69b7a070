// How each kind of value is written into a message or a trace line.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "vtl/vtl.h"

namespace VTL {

// A list streamed with a separator between neighbours.
template <class T>
struct Join {
  // Both pointers are borrowed, so the vector and the separator must outlive the streaming.
  const std::vector<T>* items;
  const char* separator;
};
// Lets Join{&items, ", "} deduce T, which an aggregate cannot do by itself before C++20.
template <class T>
Join(const std::vector<T>*, const char*) -> Join<T>;

// A null string, narrow or wide, is written as NULL.
std::ostream& WriteCString(std::ostream& os, const char* text);
std::ostream& WriteWideString(std::ostream& os, const wchar_t* text);
std::ostream& WritePointer(std::ostream& os, const void* pointer);
std::ostream& WriteTensorInfo(std::ostream& os, const vtl_tensor_info& info);

std::ostream& operator<<(std::ostream& os, const vtl_status& status);
std::ostream& operator<<(std::ostream& os, vtl_access_mode mode);
std::ostream& operator<<(std::ostream& os, vtl_dtype dtype);
std::ostream& operator<<(std::ostream& os, vtl_graph_format format);
std::ostream& operator<<(std::ostream& os, vtl_layout layout);
// Defined with the catalogue and the registry of caller-defined types (ops/op_type_names.cc).
std::ostream& operator<<(std::ostream& os, vtl_op_type type);
std::ostream& operator<<(std::ostream& os, const vtl_tensor_info& info);

inline void WriteValue(std::ostream& os, const char* v) {
  WriteCString(os, v);
}
// Without this overload a char* would match the T* template exactly, better than const char*, and
// print as an address. The wchar_t* overload exists for the same reason.
inline void WriteValue(std::ostream& os, char* v) {
  WriteCString(os, v);
}
inline void WriteValue(std::ostream& os, const wchar_t* v) {
  WriteWideString(os, v);
}
inline void WriteValue(std::ostream& os, wchar_t* v) {
  WriteWideString(os, v);
}
inline void WriteValue(std::ostream& os, const std::string& v) {
  os << v;
}
inline void WriteValue(std::ostream& os, std::string_view v) {
  os << v;
}
inline void WriteValue(std::ostream& os, char v) {
  os << v;
}
// One overload for each integer type from int up, so that size_t or int64_t finds an exact match
// whichever type it names. Smaller ones such as bool and short promote to int, so true prints as
// 1.
inline void WriteValue(std::ostream& os, int v) {
  os << v;
}
inline void WriteValue(std::ostream& os, long v) {
  os << v;
}
inline void WriteValue(std::ostream& os, long long v) {
  os << v;
}
inline void WriteValue(std::ostream& os, unsigned v) {
  os << v;
}
inline void WriteValue(std::ostream& os, unsigned long v) {
  os << v;
}
inline void WriteValue(std::ostream& os, unsigned long long v) {
  os << v;
}
inline void WriteValue(std::ostream& os, float v) {
  os << v;
}
inline void WriteValue(std::ostream& os, double v) {
  os << v;
}
// A literal nullptr converts equally well to several pointer types and would be ambiguous without
// this overload. It prints sixteen zeros, unlike a null char*, which prints NULL.
inline void WriteValue(std::ostream& os, std::nullptr_t) {
  WritePointer(os, nullptr);
}
inline void WriteValue(std::ostream& os, const vtl_tensor_info& v) {
  WriteTensorInfo(os, v);
}
inline void WriteValue(std::ostream& os, const vtl_status& v) {
  os << v;
}
inline void WriteValue(std::ostream& os, vtl_access_mode v) {
  os << v;
}
inline void WriteValue(std::ostream& os, vtl_dtype v) {
  os << v;
}
inline void WriteValue(std::ostream& os, vtl_graph_format v) {
  os << v;
}
inline void WriteValue(std::ostream& os, vtl_layout v) {
  os << v;
}
inline void WriteValue(std::ostream& os, vtl_op_type v) {
  os << v;
}
// Takes the pointers that have no overload of their own and prints the address, never the object.
template <class T>
void WriteValue(std::ostream& os, T* v) {
  WritePointer(os, reinterpret_cast<const void*>(v));
}
template <class T>
void WriteValue(std::ostream& os, const Join<T>& join) {
  // Items 1, 2, 3 with the separator ", " give "1, 2, 3"; an empty vector writes nothing.
  bool first = true;
  for (const T& item : *join.items) {
    if (!first) WriteCString(os, join.separator);
    first = false;
    // For built-in item types, lookup finds only the overloads declared above this template, so a
    // new one must go before it.
    WriteValue(os, item);
  }
}

}  // namespace VTL
