/*
 * Answers layout queries from the kLayouts table; in the searches by name, order or pattern, the
 * first fitting row in table order wins. A row's index in the table also indexes two arrays built
 * from it on first use, so names and orders go out as references that stay valid while the program
 * runs. Lookups by code or exact name throw when nothing fits, while the permutation and pattern
 * searches return VTL_LAYOUT_UNDEFINED.
 */
#include "ops/layout.h"

#include <array>
#include <cctype>
#include <iterator>

#include "base/std_errors.h"

namespace VTL {
namespace {

constexpr size_t kNumLayouts = std::size(kLayouts);

const LayoutRow& Row(vtl_layout layout) {
  const LayoutRow* row = FindLayout(layout);
  if (!row) ThrowInvalidUnorderedMapKey();
  return *row;
}

// The row must be an element of kLayouts itself, not a copy, or the pointer difference has no
// meaning.
size_t IndexOf(const LayoutRow& row) {
  return static_cast<size_t>(&row - kLayouts);
}

// The rows' names and orders as the lookups hand them out, built once from the table.
const std::array<std::string, kNumLayouts>& AxisLetterNames() {
  static const std::array<std::string, kNumLayouts> names = [] {
    std::array<std::string, kNumLayouts> a;
    for (const LayoutRow& row : kLayouts) {
      // A row without letters keeps an empty string here; GetLayoutName throws for it before
      // reading the array.
      if (row.axis_letters) a[IndexOf(row)] = row.axis_letters;
    }
    return a;
  }();
  return names;
}

const std::array<std::vector<int32_t>, kNumLayouts>& DimOrders() {
  static const std::array<std::vector<int32_t>, kNumLayouts> orders = [] {
    std::array<std::vector<int32_t>, kNumLayouts> a;
    for (const LayoutRow& row : kLayouts) {
      a[IndexOf(row)].assign(row.dim_order, row.dim_order + row.info.num_dims);
    }
    return a;
  }();
  return orders;
}

// A '?' stands for exactly one letter or digit, and the whole name must be used up: "N?" fits
// "NC", but neither "N" nor "NCHW".
bool MatchesPattern(const std::string& pattern, const char* name) {
  size_t i = 0;
  for (; i < pattern.size() && name[i]; ++i) {
    // std::isalnum is undefined for negative values, which a plain char may hold, hence the cast.
    const bool match = pattern[i] == '?' ? std::isalnum(static_cast<unsigned char>(name[i])) != 0
                                         : pattern[i] == name[i];
    if (!match) return false;
  }
  return i == pattern.size() && !name[i];
}

}  // namespace

const LayoutInfo& GetLayoutInfo(vtl_layout layout) {
  return Row(layout).info;
}

const std::string& GetLayoutName(vtl_layout layout) {
  const LayoutRow& row = Row(layout);
  if (!row.axis_letters) ThrowInvalidUnorderedMapKey();
  return AxisLetterNames()[IndexOf(row)];
}

const std::vector<int32_t>& GetLayoutDimOrder(vtl_layout layout) {
  return DimOrders()[IndexOf(Row(layout))];
}

vtl_layout GetLayoutFromName(const std::string& name) {
  // "NW" is a second name for the NC layout, answered before the table is searched.
  if (name == "NW") return VTL_LAYOUT_NC;
  for (const LayoutRow& row : kLayouts) {
    if (row.axis_letters && name == row.axis_letters) return row.code;
  }
  ThrowInvalidUnorderedMapKey();
}

// An empty order is no permutation: Scalar is never the answer.
vtl_layout GetLayoutFromPermutation(const std::vector<int32_t>& order) {
  if (order.empty()) return VTL_LAYOUT_UNDEFINED;
  for (const LayoutRow& row : kLayouts) {
    if (order == DimOrders()[IndexOf(row)]) return row.code;
  }
  return VTL_LAYOUT_UNDEFINED;
}

vtl_layout FindLayoutByPattern(const std::string& pattern) {
  for (const LayoutRow& row : kLayouts) {
    if (row.axis_letters && MatchesPattern(pattern, row.axis_letters)) return row.code;
  }
  return VTL_LAYOUT_UNDEFINED;
}

}  // namespace VTL
