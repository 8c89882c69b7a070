// The accelerator backend through the exported functions, on the simulated machines.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "api/handles.h"
#include "platform/oru/test_hooks.h"
#include "runtime/oru/oru_context.h"
#include "tests/support/log_capture.h"
#include "tests/support/oru_samples.h"
#include "tests/support/simulated_device.h"
#include "tests/support/status.h"

namespace {

using vtl_test::Fails;

vtl_tensor_info Info(vtl_dtype dtype, vtl_layout layout, std::vector<uint32_t> dims) {
  vtl_tensor_info info{};
  info.dtype = dtype;
  info.layout = layout;
  for (size_t i = 0; i < dims.size(); ++i) info.shape[i] = dims[i];
  return info;
}

const vtl_tensor_info kImage = Info(VTL_DTYPE_FLOAT32, VTL_LAYOUT_NHWC, {1, 8, 8, 3});
const vtl_tensor_info kTable = Info(VTL_DTYPE_UINT8, VTL_LAYOUT_C, {64});
const vtl_tensor_info kGain = Info(VTL_DTYPE_UINT32, VTL_LAYOUT_C, {1});

bool SameInfo(const vtl_tensor_info& a, const vtl_tensor_info& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// A context on the simulated accelerator and models made from containers.
class OruBackend : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(vtlCreateDefaultContext(nullptr, &context), VTL_OK) << vtlGetLastError();
  }
  void TearDown() override {
    for (vtl_tensor t : tensors) vtlReleaseTensor(t);
    for (vtl_model m : models) vtlReleaseModel(m);
    if (context) vtlReleaseContext(context);
  }

  VTL::ORU::Context& Context() {
    return static_cast<VTL::ORU::Context&>(*VTL::FromHandle(context));
  }

  // A model created by the context from a container, as vtlCreateModelFromGraph creates it.
  vtl_model AddModel(const vtlpack::Container& container = vtl_test::OruSampleContainer()) {
    auto model = std::make_unique<VTL::ORU::Model>(vtl_test::OpenContainer(container),
                                                   Context().SystemManager());
    Context().AddModel(*model);
    models.push_back(VTL::ToHandle(model.release()));
    return models.back();
  }
  vtl_tensor NewTensor(const vtl_tensor_info& info) {
    vtl_tensor tensor = nullptr;
    EXPECT_EQ(vtlCreateTensor(context, &info, VTL_ACCESS_MODE_READ_WRITE, &tensor), VTL_OK)
        << vtlGetLastError();
    tensors.push_back(tensor);
    return tensor;
  }
  void* Map(vtl_tensor tensor, size_t* size = nullptr) {
    void* data = nullptr;
    EXPECT_EQ(vtlMapTensor(tensor, &data, size), VTL_OK) << vtlGetLastError();
    return data;
  }
  // Binds a tensor to every input and output of the sample model.
  struct Bound {
    vtl_tensor image, same, table, gain;
  };
  Bound BindSample(vtl_model model) {
    Bound b{NewTensor(kImage), NewTensor(kImage), NewTensor(kTable), NewTensor(kGain)};
    EXPECT_EQ(vtlSetModelInput(model, "image", b.image), VTL_OK) << vtlGetLastError();
    EXPECT_EQ(vtlSetModelOutput(model, "same", b.same), VTL_OK) << vtlGetLastError();
    EXPECT_EQ(vtlSetModelOutput(model, "table", b.table), VTL_OK) << vtlGetLastError();
    EXPECT_EQ(vtlSetModelOutput(model, "gain", b.gain), VTL_OK) << vtlGetLastError();
    return b;
  }
  // Writes a pattern into the input, infers with the gain, checks every output.
  void InferAndCheck(vtl_model model, const Bound& b, uint8_t weight, uint32_t gain, uint8_t seed) {
    auto* image = static_cast<uint8_t*>(Map(b.image));
    for (size_t i = 0; i < vtl_test::kSampleImageBytes; ++i)
      image[i] = static_cast<uint8_t>(seed + i);
    ASSERT_EQ(vtlSetModelDynamicParam(model, "gain", static_cast<int32_t>(gain)), VTL_OK);
    ASSERT_EQ(vtlInfer(model), VTL_OK) << vtlGetLastError();
    EXPECT_EQ(std::memcmp(Map(b.same), image, vtl_test::kSampleImageBytes), 0);
    auto* table = static_cast<uint8_t*>(Map(b.table));
    for (int i = 0; i < 64; ++i) ASSERT_EQ(table[i], weight);
    uint32_t written;
    std::memcpy(&written, Map(b.gain), sizeof written);
    EXPECT_EQ(written, gain);
  }

  vtl_context context = nullptr;
  std::vector<vtl_model> models;
  std::vector<vtl_tensor> tensors;
};

class OruBackendOnHvq2 : public OruBackend {
  void SetUp() override {
    VTL_REQUIRE_SIMULATED_DEVICE();
    OruBackend::SetUp();
  }
};
class OruBackendOnHvq1 : public OruBackendOnHvq2 {};
class OruBackendOnHvq2And4 : public OruBackendOnHvq2 {};

std::vector<std::string> Names(vtl_model model, bool inputs) {
  vtl_strings list{};
  EXPECT_EQ(inputs ? vtlGetModelInputNames(model, &list) : vtlGetModelOutputNames(model, &list),
            VTL_OK);
  std::vector<std::string> names(list.items, list.items + list.num_items);
  std::free(list.items);
  return names;
}

TEST_F(OruBackendOnHvq2, RunsThePackagedModel) {
  vtl_model model = AddModel();
  ASSERT_EQ(vtlPrepareContext(context), VTL_OK) << vtlGetLastError();
  EXPECT_EQ(Names(model, true), std::vector<std::string>{"image"});
  EXPECT_EQ(Names(model, false), (std::vector<std::string>{"same", "table", "gain"}));
  vtl_tensor_info info;
  ASSERT_EQ(vtlGetModelInputInfo(model, "image", &info), VTL_OK);
  EXPECT_TRUE(SameInfo(info, kImage));
  ASSERT_EQ(vtlGetModelOutputInfo(model, "table", &info), VTL_OK);
  EXPECT_TRUE(SameInfo(info, kTable));
  ASSERT_EQ(vtlGetModelOutputInfo(model, "gain", &info), VTL_OK);
  EXPECT_TRUE(SameInfo(info, kGain));
  vtl_memory_info memory{};
  ASSERT_EQ(vtlGetModelMemoryInfo(model, &memory), VTL_OK);
  EXPECT_EQ(memory.total_size, 1048576u);

  Bound b = BindSample(model);
  size_t size = 0;
  Map(b.image, &size);
  EXPECT_EQ(size, vtl_test::kSampleImageBytes);
  InferAndCheck(model, b, vtl_test::kHvq2Weight, 7, 1);
  InferAndCheck(model, b, vtl_test::kHvq2Weight, 0xFFFFFFFF, 9);
  EXPECT_EQ(vtlResetModelStates(model), VTL_OK);
  EXPECT_EQ(vtlWaitDevice(context), VTL_OK);
}

TEST_F(OruBackendOnHvq1, SelectsTheWeightsOfGeneration1) {
  vtl_model model = AddModel();
  ASSERT_EQ(vtlPrepareContext(context), VTL_OK) << vtlGetLastError();
  InferAndCheck(model, BindSample(model), vtl_test::kHvq1Weight, 3, 2);
}

TEST_F(OruBackendOnHvq2And4, OpensOnTheLowerGeneration) {
  vtl_model model = AddModel();
  ASSERT_EQ(vtlPrepareContext(context), VTL_OK) << vtlGetLastError();
  InferAndCheck(model, BindSample(model), vtl_test::kHvq2Weight, 5, 3);
}

TEST_F(OruBackendOnHvq2, PairsOfOtherGenerationsAreNotChecked) {
  vtlpack::Entry entry = vtl_test::SampleEntry();
  entry.metadata = vtlpack::Pairs{{"weights", "-1"}, {"weights_HVQ1", "x"}, {"weights_HVQ2", "1"}};
  vtl_model model = AddModel(vtl_test::ContainerOf({entry}));
  ASSERT_EQ(vtlPrepareContext(context), VTL_OK) << vtlGetLastError();
  InferAndCheck(model, BindSample(model), vtl_test::kHvq2Weight, 1, 4);
}

TEST_F(OruBackendOnHvq2, PreparesOnceAndOnlyTheModelsMadeBefore) {
  vtl_model released = AddModel();
  vtl_model kept = AddModel();
  vtlReleaseModel(released);
  models.erase(models.begin());
  const int init_calls = ORU::testing::InitCalls();
  ASSERT_EQ(vtlPrepareContext(context), VTL_OK);
  ASSERT_EQ(vtlPrepareContext(context), VTL_OK);
  EXPECT_EQ(ORU::testing::InitCalls(), init_calls + 1);
  EXPECT_EQ(Names(kept, true).size(), 1u);

  vtl_model late = AddModel();
  EXPECT_TRUE(Names(late, true).empty());
  EXPECT_TRUE(Fails(vtlSetModelInput(late, "image", NewTensor(kImage)), VTL_ERROR_BAD_PARAMETER,
                    "There are no input nodes in this model"));
}

TEST_F(OruBackendOnHvq2, ModelsOutliveTheirContext) {
  vtl_model model = AddModel();
  ASSERT_EQ(vtlPrepareContext(context), VTL_OK);
  Bound b = BindSample(model);
  vtlReleaseContext(context);
  context = nullptr;
  InferAndCheck(model, b, vtl_test::kHvq2Weight, 11, 5);
}

TEST_F(OruBackendOnHvq2, RuntimeTensorsTheLibraryCannotDescribe) {
  const std::string bad_type =
      R"({"inputs": [{"name": "x", "dtype": {"kind": 4, "bit_width": 8}, "shape": [2]}]})";
  const std::string six_dims =
      R"({"inputs": [{"name": "big", "dtype": "uint8", "shape": [1, 1, 1, 1, 1, 2]}]})";
  vtl_model good = AddModel();
  AddModel(vtl_test::ContainerOf({vtl_test::SampleEntry(bad_type)}));
  EXPECT_TRUE(Fails(vtlPrepareContext(context), VTL_ERROR_INTERNAL,
                    "Data type is not specified: (unknown dtype 0, C, [2])"))
      << vtlGetLastError();
  // A second preparation collects the first model again without listing a name twice.
  EXPECT_EQ(vtlPrepareContext(context), VTL_ERROR_INTERNAL);
  EXPECT_EQ(Names(good, false).size(), 3u);
  EXPECT_EQ(Names(good, true).size(), 1u);

  vtl_context other;
  ASSERT_EQ(vtlCreateDefaultContext(nullptr, &other), VTL_OK);
  std::swap(context, other);
  AddModel(vtl_test::ContainerOf({vtl_test::SampleEntry(six_dims)}));
  EXPECT_TRUE(Fails(vtlPrepareContext(context), VTL_ERROR_INTERNAL,
                    "ORU: Tensor big has 6 dimensions, more than the 5 a tensor info holds"));
  vtlReleaseModel(models.back());
  models.pop_back();
  vtlReleaseContext(context);
  context = other;
}

TEST_F(OruBackendOnHvq2, Tensors) {
  vtl_tensor unbound = NewTensor(kImage);
  void* data = &data;
  size_t size = 123;
  ASSERT_EQ(vtlMapTensor(unbound, &data, &size), VTL_OK);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, 123u);
  EXPECT_EQ(vtlUnmapTensor(unbound, &size), VTL_OK);
  vtl_tensor_info no_type = kImage;
  no_type.dtype = VTL_DTYPE_UNDEFINED;
  vtl_tensor t;
  EXPECT_TRUE(Fails(vtlCreateTensor(context, &no_type, VTL_ACCESS_MODE_UNDEFINED, &t),
                    VTL_ERROR_INTERNAL, "Unsupported tensor data type: unknown dtype 0"));
  EXPECT_TRUE(Fails(vtlCopyTensor(unbound, NewTensor(kImage)), VTL_ERROR_INTERNAL,
                    "Destination tensor is not allocated"));

  vtl_model model = AddModel();
  ASSERT_EQ(vtlPrepareContext(context), VTL_OK);
  Bound b = BindSample(model);
  vtl_tensor second = NewTensor(kImage);
  ASSERT_EQ(vtlSetModelInput(model, "image", second), VTL_OK);
  EXPECT_EQ(Map(second), Map(b.image));
  EXPECT_TRUE(
      Fails(vtlCopyTensor(unbound, b.same), VTL_ERROR_INTERNAL, "Source tensor is not allocated"));
  std::memset(Map(b.image), 0x3C, vtl_test::kSampleImageBytes);
  ASSERT_EQ(vtlCopyTensor(b.image, b.same), VTL_OK);
  EXPECT_EQ(static_cast<uint8_t*>(Map(b.same))[100], 0x3C);

  // A tensor bound to a released model is unbound again.
  vtlReleaseModel(model);
  models.clear();
  EXPECT_EQ(Map(b.image), nullptr);
  EXPECT_TRUE(Fails(vtlCopyTensor(b.image, b.same), VTL_ERROR_INTERNAL,
                    "Destination tensor is not allocated"));
}

TEST_F(OruBackendOnHvq2, DynamicParameters) {
  vtl_model model = AddModel();
  int32_t value = 0;
  ASSERT_EQ(vtlSetModelDynamicParam(model, "", 5), VTL_OK);
  ASSERT_EQ(vtlSetModelDynamicParam(model, "k", 1), VTL_OK);
  ASSERT_EQ(vtlSetModelDynamicParam(model, "k", -1), VTL_OK);
  ASSERT_EQ(vtlGetModelDynamicParam(model, "k", &value), VTL_OK);
  EXPECT_EQ(value, -1);
  ASSERT_EQ(vtlGetModelDynamicParam(model, "", &value), VTL_OK);
  EXPECT_EQ(value, 5);
  EXPECT_TRUE(Fails(vtlSetModelDynamicParam(model, nullptr, 1), VTL_ERROR_BAD_PARAMETER,
                    "Key pointer is invalid"));
  EXPECT_TRUE(Fails(vtlGetModelDynamicParam(model, nullptr, nullptr), VTL_ERROR_BAD_PARAMETER,
                    "Key pointer is invalid"));
  EXPECT_TRUE(Fails(vtlGetModelDynamicParam(model, "k", nullptr), VTL_ERROR_BAD_PARAMETER,
                    "Value pointer is invalid"));
  value = 42;
  vtl_test::LogCapture capture(VTL::LOG_NONE);
  EXPECT_TRUE(Fails(vtlGetModelDynamicParam(model, "K", &value), VTL_ERROR_BAD_PARAMETER,
                    "failed to get ORU dynamic key: K"));
  EXPECT_EQ(capture.Take(), "invalid map<K, T> key\n");
  EXPECT_EQ(value, 42);
}

TEST_F(OruBackendOnHvq2, InferenceFailures) {
  vtl_model model = AddModel();
  EXPECT_EQ(vtlPrepareContext(context), VTL_OK);
  BindSample(model);
  ORU::testing::SetInvalidFutures(true);
  EXPECT_TRUE(Fails(vtlInfer(model), VTL_ERROR_INTERNAL, "no state"));
  ORU::testing::SetInvalidFutures(false);
  EXPECT_EQ(vtlInfer(model), VTL_OK);
}

// Inference on two models from several threads while others set and read parameters.
TEST_F(OruBackendOnHvq2, ConcurrentInferenceAndParameters) {
  vtl_model a = AddModel();
  vtl_model b = AddModel();
  ASSERT_EQ(vtlPrepareContext(context), VTL_OK);
  Bound bound[2] = {BindSample(a), BindSample(b)};
  vtl_model pair[2] = {a, b};
  std::atomic<bool> failed{false};
  std::vector<std::thread> threads;
  for (int m = 0; m < 2; ++m) {
    threads.emplace_back([&, m] {
      for (int i = 0; i < 200; ++i) {
        if (vtlInfer(pair[m]) != VTL_OK) failed = true;
        uint32_t gain;
        std::memcpy(&gain, Map(bound[m].gain), sizeof gain);
        if (gain >= 1000) failed = true;
      }
    });
    for (int t = 0; t < 2; ++t) {
      threads.emplace_back([&, m, t] {
        for (int32_t i = 0; i < 500; ++i) {
          int32_t value;
          if (t == 0 && vtlSetModelDynamicParam(pair[m], "gain", i % 1000) != VTL_OK) failed = true;
          if (t == 1 && vtlGetModelDynamicParam(pair[m], "gain", &value) == VTL_OK && value >= 1000)
            failed = true;
        }
      });
    }
  }
  for (auto& t : threads) t.join();
  EXPECT_FALSE(failed);
}

// Machines without a supported accelerator.
void ExpectNoContext() {
  VTL_REQUIRE_SIMULATED_DEVICE();
  vtl_context context = nullptr;
  EXPECT_TRUE(Fails(vtlCreateDefaultContext(nullptr, &context), static_cast<vtl_status>(-120),
                    "HVQ not available"));
  EXPECT_EQ(context, nullptr);
}
TEST(OruContextOnNoAccelerator, IsRefused) {
  ExpectNoContext();
}
TEST(OruContextOnHvq3, IsRefused) {
  ExpectNoContext();
}

}  // namespace
