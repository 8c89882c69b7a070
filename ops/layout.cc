#include "ops/layout.h"

#include <cctype>
#include <unordered_map>

#include "base/std_errors.h"

namespace VTL {
namespace {

// Names in the order the pattern lookup tries them.
const std::vector<std::pair<vtl_layout, std::string>>& LayoutNamesInSearchOrder() {
  static const std::vector<std::pair<vtl_layout, std::string>> names = {
      {VTL_LAYOUT_SCALAR, ""}, {VTL_LAYOUT_NCHW, "NCHW"}, {VTL_LAYOUT_NC, "NC"},
      {VTL_LAYOUT_CHW, "CHW"}, {VTL_LAYOUT_HW, "HW"},     {VTL_LAYOUT_NHWC, "NHWC"},
      {VTL_LAYOUT_HWC, "HWC"}, {VTL_LAYOUT_C, "C"}};
  return names;
}

const std::unordered_map<int32_t, std::string>& LayoutNameTable() {
  static const std::unordered_map<int32_t, std::string> table = [] {
    std::unordered_map<int32_t, std::string> t;
    for (const auto& [code, name] : LayoutNamesInSearchOrder()) t.emplace(code, name);
    return t;
  }();
  return table;
}

const std::unordered_map<std::string, vtl_layout>& LayoutCodeByName() {
  static const std::unordered_map<std::string, vtl_layout> table = [] {
    std::unordered_map<std::string, vtl_layout> t;
    for (const auto& [code, name] : LayoutNameTable())
      t.emplace(name, static_cast<vtl_layout>(code));
    return t;
  }();
  return table;
}

const std::unordered_map<int32_t, std::vector<int32_t>>& LayoutDimOrderTable() {
  static const std::unordered_map<int32_t, std::vector<int32_t>> table = {
      {VTL_LAYOUT_SCALAR, {}},         {VTL_LAYOUT_C, {0}},
      {VTL_LAYOUT_NC, {0, 1}},         {VTL_LAYOUT_HW, {0, 1}},
      {VTL_LAYOUT_CHW, {0, 1, 2}},     {VTL_LAYOUT_HWC, {2, 0, 1}},
      {VTL_LAYOUT_NCHW, {0, 3, 1, 2}}, {VTL_LAYOUT_NHWC, {0, 1, 2, 3}},
      {VTL_LAYOUT_OIHW, {2, 3, 1, 0}}, {VTL_LAYOUT_HWIO, {0, 1, 2, 3}}};
  return table;
}

}  // namespace

const LayoutInfo& GetLayoutInfo(vtl_layout layout) {
  // num_dims, spatial, N, C, extra, H, W, I, O, counterpart
  static const std::unordered_map<int32_t, LayoutInfo> table = {
      {VTL_LAYOUT_SCALAR, {0, 0, -1, -1, -1, -1, -1, -1, -1, VTL_LAYOUT_UNDEFINED}},
      {VTL_LAYOUT_C, {1, 0, -1, 0, -1, -1, -1, -1, -1, VTL_LAYOUT_UNDEFINED}},
      {VTL_LAYOUT_NC, {2, 0, 0, 1, -1, -1, -1, -1, -1, VTL_LAYOUT_UNDEFINED}},
      {VTL_LAYOUT_HW, {2, 2, -1, -1, -1, 0, 1, -1, -1, VTL_LAYOUT_UNDEFINED}},
      {VTL_LAYOUT_CHW, {3, 2, -1, 0, -1, 1, 2, -1, -1, VTL_LAYOUT_HWC}},
      {VTL_LAYOUT_HWC, {3, 2, -1, 2, -1, 0, 1, -1, -1, VTL_LAYOUT_CHW}},
      {VTL_LAYOUT_NCHW, {4, 2, 0, 1, -1, 2, 3, -1, -1, VTL_LAYOUT_NHWC}},
      {VTL_LAYOUT_NHWC, {4, 2, 0, 3, -1, 1, 2, -1, -1, VTL_LAYOUT_NCHW}},
      {VTL_LAYOUT_OIHW, {4, 2, -1, -1, -1, 2, 3, 1, 0, VTL_LAYOUT_HWIO}},
      {VTL_LAYOUT_HWIO, {4, 2, -1, -1, -1, 0, 1, 2, 3, VTL_LAYOUT_OIHW}}};
  return UnorderedMapAt(table, static_cast<int32_t>(layout));
}

const std::string& GetLayoutName(vtl_layout layout) {
  return UnorderedMapAt(LayoutNameTable(), static_cast<int32_t>(layout));
}

const std::vector<int32_t>& GetLayoutDimOrder(vtl_layout layout) {
  return UnorderedMapAt(LayoutDimOrderTable(), static_cast<int32_t>(layout));
}

vtl_layout GetLayoutFromName(const std::string& name) {
  if (name == "NW") return VTL_LAYOUT_NC;
  return UnorderedMapAt(LayoutCodeByName(), name);
}

vtl_layout GetLayoutFromPermutation(const std::vector<int32_t>& order) {
  static constexpr vtl_layout kSearchOrder[] = {VTL_LAYOUT_NCHW, VTL_LAYOUT_NHWC, VTL_LAYOUT_OIHW,
                                                VTL_LAYOUT_C,    VTL_LAYOUT_NC,   VTL_LAYOUT_HW,
                                                VTL_LAYOUT_CHW,  VTL_LAYOUT_HWC};
  for (vtl_layout layout : kSearchOrder) {
    if (GetLayoutDimOrder(layout) == order) return layout;
  }
  return VTL_LAYOUT_UNDEFINED;
}

vtl_layout FindLayoutByPattern(const std::string& pattern) {
  for (const auto& [code, name] : LayoutNamesInSearchOrder()) {
    if (name.size() != pattern.size()) continue;
    bool match = true;
    for (size_t i = 0; i < name.size() && match; ++i) {
      match = pattern[i] == '?' ? std::isalnum(static_cast<unsigned char>(name[i])) != 0
                                : pattern[i] == name[i];
    }
    if (match) return GetLayoutFromName(name);
  }
  return VTL_LAYOUT_UNDEFINED;
}

}  // namespace VTL
