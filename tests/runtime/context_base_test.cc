// The context base through the exports.
#include <gtest/gtest.h>

#include "tests/runtime/runtime_fixture.h"

namespace vtl_test {
namespace {

using ContextBaseTest = RuntimeTest;

// The context is valid in the first two calls, so they show the order of the later checks: with
// everything else null the model place is refused, and only once it is given does the null graph
// matter.
TEST_F(ContextBaseTest, CreateModelChecksModelPlaceFirst) {
  vtl_model model = nullptr;
  EXPECT_TRUE(Fails(vtlCreateModelFromGraph(Context(), nullptr, nullptr, nullptr, nullptr),
                    VTL_ERROR_BAD_PARAMETER, "Bad model parameter: " + kNullPointer));
  EXPECT_TRUE(Fails(vtlCreateModelFromGraph(Context(), nullptr, &model, nullptr, nullptr),
                    VTL_ERROR_BAD_PARAMETER, "Bad graph handle"));
  EXPECT_TRUE(Fails(vtlCreateModelFromGraph(nullptr, AnyGraph(), &model, nullptr, nullptr),
                    VTL_ERROR_BAD_PARAMETER, "Bad context handle"));
  EXPECT_EQ(model, nullptr);
}

// The length of the values array is known only from the key list. Without keys the backend
// therefore sees a null values pointer, while with keys both pointers arrive as the caller passed
// them.
TEST_F(ContextBaseTest, QosValuesReachTheBackendOnlyWithKeys) {
  const int32_t values[] = {30};
  const char* keys[] = {"fps"};
  vtl_strings list{1, keys};
  vtl_model model = nullptr;
  ASSERT_EQ(vtlCreateModelFromGraph(Context(), AnyGraph(), &model, nullptr, values), VTL_OK);
  EXPECT_EQ(context_.qos_values_seen, nullptr);
  vtlReleaseModel(model);
  ASSERT_EQ(vtlCreateModelFromGraph(Context(), AnyGraph(), &model, &list, values), VTL_OK);
  EXPECT_EQ(context_.qos_keys_seen, &list);
  EXPECT_EQ(context_.qos_values_seen, values);
  // The handle stands for the ModelBase part of the backend model, hence the cast before
  // comparing.
  EXPECT_EQ(VTL::FromHandle(model), static_cast<VTL::ModelBase*>(context_.last_model));
  vtlReleaseModel(model);
}

TEST_F(ContextBaseTest, CreateTensorChecksInfoFirst) {
  vtl_tensor_info info = Info(VTL_DTYPE_FLOAT32, VTL_LAYOUT_C, {4});
  vtl_tensor tensor = nullptr;
  EXPECT_TRUE(Fails(vtlCreateTensor(Context(), nullptr, VTL_ACCESS_MODE_READ_ONLY, nullptr),
                    VTL_ERROR_BAD_PARAMETER, "Bad info parameter: " + kNullPointer));
  // The info is valid now, so the missing place for the tensor is what gets refused.
  EXPECT_TRUE(Fails(vtlCreateTensor(Context(), &info, VTL_ACCESS_MODE_READ_ONLY, nullptr),
                    VTL_ERROR_BAD_PARAMETER, "Bad tensor parameter: " + kNullPointer));
  ASSERT_EQ(vtlCreateTensor(Context(), &info, static_cast<vtl_access_mode>(12345), &tensor),
            VTL_OK);
  EXPECT_EQ(context_.mode_seen, 12345) << "the mode is passed on unchecked";
  vtlReleaseTensor(tensor);
}

TEST_F(ContextBaseTest, PrepareAndWait) {
  EXPECT_EQ(vtlPrepareContext(Context()), VTL_OK);
  EXPECT_EQ(vtlWaitDevice(Context()), VTL_OK);
  EXPECT_EQ(context_.waits, 1);
  EXPECT_TRUE(Fails(vtlPrepareContext(nullptr), VTL_ERROR_BAD_PARAMETER, "Bad context handle"));
}

TEST_F(ContextBaseTest, ReleaseDestroysTheContext) {
  // Releasing destroys the object, so this needs a heap context of its own instead of the
  // fixture's member.
  auto* context = new TestContext;
  vtlReleaseContext(VTL::ToHandle(static_cast<VTL::ContextBase*>(context)));
  // The refusal of a null handle is observed through the last error message.
  vtlReleaseContext(nullptr);
  EXPECT_STREQ(vtlGetLastError(), "Bad context handle");
}

}  // namespace
}  // namespace vtl_test
