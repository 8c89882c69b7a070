/*
 * Decides which layout changes are allowed and moves dimensions between layouts by matching the
 * role of each axis.
 */
#include "runtime/layout_conversion.h"

#include <array>

#include "base/exception.h"
#include "ops/layout.h"

namespace VTL {
namespace {

// Both layouts list their roles in the same order, so equal indexes mean the same axis; a negative
// position marks a role the layout lacks.
std::array<int64_t, 7> AxisRoles(const LayoutInfo& info) {
  return {info.n_axis, info.c_axis, info.extra_axis, info.h_axis,
          info.w_axis, info.i_axis, info.o_axis};
}

}  // namespace

void CheckLayoutConversion(vtl_layout source, vtl_layout target, int32_t status) {
  auto refuse = [&] {
    return Exception(status) << "Cannot convert " << source << " layout to " << target;
  };
  // Undefined is refused even when the target is undefined too.
  if (source == VTL_LAYOUT_UNDEFINED) throw refuse();
  const LayoutInfo& info = GetLayoutInfo(source);
  if (target != source && target != info.counterpart) throw refuse();
}

// From axis order n, c, h, w to n, h, w, c, {1, 3, 224, 224} becomes {1, 224, 224, 3}.
void ConvertShapeLayout(std::vector<uint32_t>& dims, vtl_layout source, vtl_layout target) {
  if (source == target) return;
  CheckLayoutConversion(source, target, VTL_ERROR_INTERNAL);
  const auto from = AxisRoles(GetLayoutInfo(source));
  const auto to = AxisRoles(GetLayoutInfo(target));
  std::vector<uint32_t> converted(GetLayoutNumDims(target), 0);
  for (size_t role = 0; role < from.size(); ++role)
    if (from[role] >= 0 && to[role] >= 0 && static_cast<size_t>(from[role]) < dims.size())
      converted[to[role]] = dims[from[role]];
  // A longer dims keeps its size and its trailing entries.
  if (dims.size() < converted.size()) dims.resize(converted.size());
  std::copy(converted.begin(), converted.end(), dims.begin());
}

}  // namespace VTL
