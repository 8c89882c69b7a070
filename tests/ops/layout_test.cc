/*
 * Checks the layout lookups in both directions: from a layout code to its rank, axes, name and
 * dimension order, and back from a name, a permutation or a pattern to a code. A miss in the
 * forward tables or by name is a std::out_of_range with one fixed text, which Failure hands back
 * for comparison. A miss by permutation or pattern is an ordinary result, VTL_LAYOUT_UNDEFINED.
 */
#include "ops/layout.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

std::string Failure(auto&& lookup) {
  try {
    lookup();
  } catch (const std::out_of_range& e) {
    return e.what();
  }
  return "";
}

TEST(Layout, Lookups) {
  EXPECT_EQ(VTL::GetLayoutNumDims(VTL_LAYOUT_UNDEFINED), 0u);
  EXPECT_EQ(VTL::GetLayoutNumDims(VTL_LAYOUT_HWC), 3u);
  // A code outside the enumeration counts as five dimensions instead of failing.
  EXPECT_EQ(VTL::GetLayoutNumDims(static_cast<vtl_layout>(999)), 5u);
  const VTL::LayoutInfo& hwc = VTL::GetLayoutInfo(VTL_LAYOUT_HWC);
  EXPECT_EQ(hwc.c_axis, 2);
  EXPECT_EQ(hwc.h_axis, 0);
  EXPECT_EQ(hwc.w_axis, 1);
  EXPECT_EQ(hwc.extra_axis, -1);
  EXPECT_EQ(hwc.counterpart, VTL_LAYOUT_CHW);
  EXPECT_EQ(VTL::GetLayoutInfo(VTL_LAYOUT_OIHW).o_axis, 0);
  EXPECT_EQ(VTL::GetLayoutName(VTL_LAYOUT_SCALAR), "");
  EXPECT_EQ(VTL::GetLayoutName(VTL_LAYOUT_NHWC), "NHWC");
  EXPECT_EQ(VTL::GetLayoutFromName("NW"), VTL_LAYOUT_NC);
  EXPECT_EQ(VTL::GetLayoutFromName("NC"), VTL_LAYOUT_NC);
  EXPECT_EQ(VTL::GetLayoutDimOrder(VTL_LAYOUT_OIHW), (std::vector<int32_t>{2, 3, 1, 0}));
  const std::string missing = "invalid unordered_map<K, T> key";
  EXPECT_EQ(Failure([] { VTL::GetLayoutInfo(VTL_LAYOUT_UNDEFINED); }), missing);
  // OIHW has axes and a dimension order but no name entry, so it fails in both name directions.
  EXPECT_EQ(Failure([] { VTL::GetLayoutName(VTL_LAYOUT_OIHW); }), missing);
  EXPECT_EQ(Failure([] { VTL::GetLayoutDimOrder(static_cast<vtl_layout>(5)); }), missing);
  EXPECT_EQ(Failure([] { VTL::GetLayoutFromName("OIHW"); }), missing);
}

TEST(Layout, ReverseLookups) {
  struct Perm {
    std::vector<int32_t> order;
    vtl_layout layout;
  };
  const Perm perms[] = {{{0, 1, 2, 3}, VTL_LAYOUT_NHWC}, {{0, 2, 3, 1}, VTL_LAYOUT_UNDEFINED},
                        {{2, 0, 1}, VTL_LAYOUT_HWC},     {{0, 1}, VTL_LAYOUT_NC},
                        {{}, VTL_LAYOUT_UNDEFINED},      {{0, 3, 1, 2}, VTL_LAYOUT_NCHW},
                        {{2, 3, 1, 0}, VTL_LAYOUT_OIHW}, {{0}, VTL_LAYOUT_C}};
  for (const Perm& p : perms) EXPECT_EQ(VTL::GetLayoutFromPermutation(p.order), p.layout);
  struct Pattern {
    const char* pattern;
    vtl_layout layout;
  };
  // Each question mark stands for one letter. Several layouts can fit, and the expected winner is
  // fixed: three marks fit both CHW and HWC, and CHW is returned.
  const Pattern patterns[] = {{"??", VTL_LAYOUT_NC},    {"???", VTL_LAYOUT_CHW},
                              {"????", VTL_LAYOUT_NCHW}, {"?", VTL_LAYOUT_C},
                              {"", VTL_LAYOUT_SCALAR},   {"?HW", VTL_LAYOUT_CHW},
                              {"HW?", VTL_LAYOUT_HWC},   {"?C", VTL_LAYOUT_NC},
                              {"C?", VTL_LAYOUT_UNDEFINED}, {"N?HW", VTL_LAYOUT_NCHW},
                              {"?????", VTL_LAYOUT_UNDEFINED}};
  for (const Pattern& p : patterns) EXPECT_EQ(VTL::FindLayoutByPattern(p.pattern), p.layout) << p.pattern;
}

}  // namespace
