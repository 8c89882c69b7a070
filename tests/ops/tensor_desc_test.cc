// Tensor descriptions: strides, element counts and byte sizes.
#include "ops/tensor_desc.h"

#include <gtest/gtest.h>

#include "base/exception.h"

namespace {

// A description's input and the figures expected from it. The rank follows the layout and not the
// length of dims, so the two may differ.
struct Case {
  vtl_dtype dtype;
  vtl_layout layout;
  std::vector<uint32_t> dims;
  uint64_t rank;
  std::vector<uint64_t> strides;
  uint64_t elements;
  uint64_t bytes;
};

TEST(TensorDesc, Figures) {
  // Strides are built from the last dimension backwards: {1, 4, 4, 3} gives 1, then 3, 4 * 3 = 12
  // and 4 * 12 = 48. Dimensions absent from dims count as zero, so {1, 3} read as NCHW has no
  // elements. An undefined layout has rank 0 and ignores dims, leaving one element.
  const Case cases[] = {
      {VTL_DTYPE_FLOAT32, VTL_LAYOUT_NHWC, {1, 4, 4, 3}, 4, {48, 12, 3, 1}, 48, 192},
      {VTL_DTYPE_INT8, VTL_LAYOUT_HW, {3, 5}, 2, {5, 1}, 15, 15},
      {VTL_DTYPE_FLOAT16, VTL_LAYOUT_SCALAR, {}, 0, {}, 1, 2},
      {VTL_DTYPE_UINT32, VTL_LAYOUT_UNDEFINED, {9}, 0, {}, 1, 4},
      {VTL_DTYPE_INT16,
       static_cast<vtl_layout>(777),
       {1, 2, 3, 4, 5},
       5,
       {120, 60, 20, 5, 1},
       120,
       240},
      {VTL_DTYPE_UINT8, VTL_LAYOUT_NCHW, {1, 3}, 4, {0, 0, 0, 1}, 0, 0},
      // Beyond 32 bits: 2^16 * 2^16 * 2 elements.
      {VTL_DTYPE_FLOAT32,
       VTL_LAYOUT_CHW,
       {65536, 65536, 2},
       3,
       {131072, 2, 1},
       1ull << 33,
       1ull << 35},
  };
  for (const Case& c : cases) {
    VTL::TensorDesc desc(c.dtype, c.layout, c.dims);
    EXPECT_EQ(desc.rank, c.rank);
    EXPECT_EQ(desc.strides, c.strides);
    EXPECT_EQ(desc.element_count, c.elements);
    EXPECT_EQ(desc.byte_size, c.bytes);
  }
}

TEST(TensorDesc, Refusals) {
  struct Refusal {
    vtl_dtype dtype;
    std::vector<uint32_t> dims;
    int32_t status;
    const char* message;
  };
  // The two overflow cases fail at different steps. For int8 the element count itself passes 64
  // bits at the factor 2; for float32 the count still fits, and the factor of 4 bytes overflows.
  const Refusal cases[] = {
      {VTL_DTYPE_UNDEFINED,
       {2},
       VTL_ERROR_INTERNAL,
       "Unsupported tensor data type: unknown dtype 0"},
      {VTL_DTYPE_INT8,
       {1, 1, 1, 1, 1, 1},
       VTL_ERROR_BAD_PARAMETER,
       "Bad dims parameter: 6 dimensions, at most 5"},
      {VTL_DTYPE_INT8,
       {0xFFFFFFFF, 0xFFFFFFFF, 2},
       VTL_ERROR_BAD_PARAMETER,
       "Tensor size overflows: (int8, CHW, [4294967295, 4294967295, 2])"},
      {VTL_DTYPE_FLOAT32,
       {0xFFFFFFFF, 0xFFFFFFFF, 1},
       VTL_ERROR_BAD_PARAMETER,
       "Tensor size overflows: (float32, CHW, [4294967295, 4294967295, 1])"},
  };
  for (const Refusal& c : cases) {
    try {
      VTL::TensorDesc desc(c.dtype, VTL_LAYOUT_CHW, c.dims);
      ADD_FAILURE() << c.message;
    } catch (const VTL::Exception& e) {
      EXPECT_EQ(e.GetStatus(), c.status);
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(TensorDesc, UpdateRecomputes) {
  VTL::TensorDesc desc(VTL_DTYPE_FLOAT32, VTL_LAYOUT_NC, {2, 3});
  desc.info.shape[1] = 5;
  // Changing info leaves the derived figures stale until Update runs; then 2 * 5 elements of 4
  // bytes give 40.
  desc.Update();
  EXPECT_EQ(desc.strides, (std::vector<uint64_t>{5, 1}));
  EXPECT_EQ(desc.byte_size, 40u);
  desc.info.dtype = VTL_DTYPE_UNDEFINED;
  desc.info.shape[0] = 3;
  // A throwing Update is not rolled back: the count is already 3 * 5 = 15, while the byte size is
  // still that of the former shape.
  EXPECT_THROW(desc.Update(), VTL::Exception);
  EXPECT_EQ(desc.element_count, 15u) << "counts are stored before the data type is checked";
  EXPECT_EQ(desc.byte_size, 40u);
}

}  // namespace
