// The tensor base through the exports: its description, map, unmap and copy checks.
#include <gtest/gtest.h>

#include "tests/runtime/runtime_fixture.h"

namespace vtl_test {
namespace {

using TensorBaseTest = RuntimeTest;

// Creation stops at the first axis whose size is 0: shape [1, 0, 4, 0] lacks axes 1 and 3, and
// only 1 is named. With the unknown layout 999 all five entries are still checked, so the 0 at
// axis 4 is found. In the last case no axis is 0, but the product of the sizes is far beyond 64
// bits, and the message prints the whole description instead of an axis.
TEST_F(TensorBaseTest, ConstructionNamesTheFirstUnspecifiedAxis) {
  struct Case {
    vtl_tensor_info info;
    vtl_status status;
    std::string message;
  };
  const Case cases[] = {
      {Info(VTL_DTYPE_FLOAT32, VTL_LAYOUT_NHWC, {1, 0, 4, 0}), VTL_ERROR_BAD_PARAMETER,
       "Tensor dimension 1 is not specified"},
      {Info(VTL_DTYPE_UNDEFINED, VTL_LAYOUT_C, {4}), VTL_ERROR_INTERNAL,
       "Unsupported tensor data type: unknown dtype 0"},
      {Info(VTL_DTYPE_INT8, static_cast<vtl_layout>(999), {1, 2, 3, 4, 0}), VTL_ERROR_BAD_PARAMETER,
       "Tensor dimension 4 is not specified"},
      {Info(VTL_DTYPE_FLOAT32, VTL_LAYOUT_NCHW, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 2}),
       VTL_ERROR_BAD_PARAMETER,
       "Tensor size overflows: (float32, NCHW, [4294967295, 4294967295, 4294967295, 2])"},
  };
  for (const Case& c : cases) {
    vtl_tensor tensor = nullptr;
    EXPECT_TRUE(Fails(vtlCreateTensor(Context(), &c.info, VTL_ACCESS_MODE_READ_WRITE, &tensor),
                      c.status, c.message));
    // The handle started as null and must still be null after a refusal.
    EXPECT_EQ(tensor, nullptr);
  }
}

// A scalar uses no axis, so the 0 that is refused for other layouts passes here, and the unused 7
// does not enlarge the tensor: the mapped size is one int32, 4 bytes.
TEST_F(TensorBaseTest, ScalarHasNoUsedDimensions) {
  vtl_tensor_info info = Info(VTL_DTYPE_INT32, VTL_LAYOUT_SCALAR, {0, 7});
  vtl_tensor tensor = MakeTensor(info);
  vtl_tensor_info got{};
  ASSERT_EQ(vtlGetTensorInfo(tensor, &got), VTL_OK);
  // The whole struct is compared, so the shape entries a scalar ignores must also come back as
  // they were given.
  EXPECT_EQ(std::memcmp(&got, &info, sizeof got), 0);
  size_t size = 0;
  void* data = nullptr;
  ASSERT_EQ(vtlMapTensor(tensor, &data, &size), VTL_OK);
  EXPECT_EQ(size, 4u);
}

TEST_F(TensorBaseTest, InfoMapAndUnmap) {
  vtl_tensor tensor = MakeTensor(Info(VTL_DTYPE_FLOAT16, VTL_LAYOUT_HW, {3, 5}));
  // The cast is unchecked and relies on MakeTensor creating TestTensor objects; it gives access to
  // the backend's memory and call counters.
  auto& backend = static_cast<TestTensor&>(*VTL::FromHandle(tensor));
  EXPECT_TRUE(Fails(vtlGetTensorInfo(tensor, nullptr), VTL_ERROR_BAD_PARAMETER,
                    "Tensor info must not be NULL"));
  EXPECT_TRUE(Fails(vtlMapTensor(tensor, nullptr, nullptr), VTL_ERROR_BAD_PARAMETER,
                    "Bad data parameter: " + kNullPointer));
  void* data = nullptr;
  // The size pointer is optional, while the data pointer is not.
  ASSERT_EQ(vtlMapTensor(tensor, &data, nullptr), VTL_OK);
  EXPECT_EQ(data, backend.memory.data());
  size_t size = 0;
  ASSERT_EQ(vtlMapTensor(tensor, &data, &size), VTL_OK);
  // 3 x 5 elements of 2 bytes each make 30 bytes.
  EXPECT_EQ(size, 30u);
  EXPECT_TRUE(
      Fails(vtlUnmapTensor(tensor, nullptr), VTL_ERROR_BAD_PARAMETER, "Bad data parameter"));
  EXPECT_EQ(vtlUnmapTensor(tensor, data), VTL_OK);
  // Two unmap calls were made but one is counted: the null pointer was refused before it reached
  // the backend.
  EXPECT_EQ(backend.unmaps, 1);
}

TEST_F(TensorBaseTest, CopyComparesDescriptions) {
  struct Case {
    const char* name;
    vtl_tensor_info src;
    vtl_tensor_info dst;
    bool accepted;
  };
  vtl_tensor_info nchw = Info(VTL_DTYPE_FLOAT32, VTL_LAYOUT_NCHW, {1, 3, 2, 2});
  vtl_tensor_info nchw_extra = nchw;
  // NCHW has four axes, so the fifth shape entry must not affect the comparison.
  nchw_extra.shape[4] = 8;
  const Case cases[] = {
      {"equal", nchw, nchw, true},
      {"differs beyond the axes", nchw, nchw_extra, true},
      {"scalars", Info(VTL_DTYPE_INT8, VTL_LAYOUT_SCALAR, {1}),
       Info(VTL_DTYPE_INT8, VTL_LAYOUT_SCALAR, {5}), true},
      {"layouts differ", nchw, Info(VTL_DTYPE_FLOAT32, VTL_LAYOUT_NHWC, {1, 2, 2, 3}), false},
      {"data types differ", nchw, Info(VTL_DTYPE_INT32, VTL_LAYOUT_NCHW, {1, 3, 2, 2}), false},
      {"dimensions differ", nchw, Info(VTL_DTYPE_FLOAT32, VTL_LAYOUT_NCHW, {1, 3, 2, 1}), false},
  };
  for (const Case& c : cases) {
    vtl_tensor src = MakeTensor(c.src);
    vtl_tensor dst = MakeTensor(c.dst);
    vtl_status got = vtlCopyTensor(src, dst);
    if (c.accepted) {
      EXPECT_EQ(got, VTL_OK) << c.name << ": " << vtlGetLastError();
    } else {
      // The expected text is built with the library's own writer, so the test fixes the wording
      // around the descriptions but not their format.
      std::ostringstream message;
      message << "Copy: mismatching tensors: src: ";
      VTL::WriteTensorInfo(message, c.src) << ", dst: ";
      VTL::WriteTensorInfo(message, c.dst);
      EXPECT_TRUE(Fails(got, VTL_ERROR_BAD_PARAMETER, message.str())) << c.name;
    }
    // The copy is counted on the source tensor. Both tensors are made anew for each case, so the
    // count is 1 after an accepted copy and 0 after a refused one.
    EXPECT_EQ(static_cast<TestTensor&>(*VTL::FromHandle(src)).copies, c.accepted ? 1 : 0);
  }
  EXPECT_TRUE(Fails(vtlCopyTensor(MakeTensor(nchw), nullptr), VTL_ERROR_BAD_PARAMETER,
                    "Bad tensor handle"));
}

TEST(TensorBaseSetDesc, RefusesUnspecifiedDimensionAfterTakingTheDescription) {
  // A valid description lets the constructor pass, which leaves SetDesc as the only call that can
  // throw the expected exception.
  vtl_tensor_info info = Info(VTL_DTYPE_FLOAT32, VTL_LAYOUT_C, {4});
  TestTensor tensor(&info);
  VTL::TensorDesc desc(VTL_DTYPE_FLOAT32, VTL_LAYOUT_NHWC, {1, 0, 4, 3});
  try {
    tensor.SetDesc(std::move(desc));
    FAIL();
  } catch (const VTL::Exception& e) {
    EXPECT_EQ(e.GetStatus(), VTL_ERROR_BAD_PARAMETER);
    EXPECT_STREQ(e.what(), "Bad shape: (float32, NHWC, [1, ?, 4, 3])");
  }
  // The tensor began with layout C, so NHWC shows that SetDesc stores the new description before
  // it checks it, and the exception does not restore the old one.
  EXPECT_EQ(tensor.Info().layout, VTL_LAYOUT_NHWC);
}

}  // namespace
}  // namespace vtl_test
