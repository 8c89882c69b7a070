// The layout table holds together: what a new row gets wrong shows here.
#include "base/layouts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

TEST(LayoutTable, RowsAgreeWithThemselves) {
  for (const VTL::LayoutRow& row : VTL::kLayouts) {
    SCOPED_TRACE(row.printed_name);
    EXPECT_EQ(VTL::FindLayout(row.code), &row) << "one row per code";
    const VTL::LayoutInfo& info = row.info;
    ASSERT_LE(info.num_dims, 4u);
    // Each role sits on its own axis within the layout.
    std::vector<int64_t> axes;
    for (int64_t axis : {info.n_axis, info.c_axis, info.extra_axis, info.h_axis, info.w_axis,
                         info.i_axis, info.o_axis}) {
      if (axis < 0) continue;
      EXPECT_LT(axis, static_cast<int64_t>(info.num_dims));
      axes.push_back(axis);
    }
    std::sort(axes.begin(), axes.end());
    EXPECT_EQ(std::adjacent_find(axes.begin(), axes.end()), axes.end());
    EXPECT_EQ(axes.size(), info.num_dims);
    // The dimension order lists every axis once.
    std::vector<int32_t> order(row.dim_order, row.dim_order + info.num_dims);
    std::sort(order.begin(), order.end());
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], static_cast<int32_t>(i));
    // Counterparts come in pairs of the same axis count.
    if (info.counterpart != VTL_LAYOUT_UNDEFINED) {
      const VTL::LayoutRow* other = VTL::FindLayout(info.counterpart);
      ASSERT_NE(other, nullptr);
      EXPECT_EQ(other->info.counterpart, row.code);
      EXPECT_EQ(other->info.num_dims, info.num_dims);
    }
  }
}

}  // namespace
