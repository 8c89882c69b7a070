#include <gtest/gtest.h>

#include <cstring>

#include "api/exception.h"
#include "platform/halvo/test_hooks.h"
#include "platform/oru/test_hooks.h"
#include "runtime/oru/oru_model.h"
#include "runtime/oru/oru_tensor.h"
#include "tests/support/oru_samples.h"

namespace VTL::ORU {
namespace {

using vtl_test::ContainerOf;
using vtl_test::SampleEntry;

// Models loaded on this machine as the tests find it: without the simulated devices, no
// accelerator is found, and every metadata pair applies.
class OruModelLoading : public ::testing::Test {
 protected:
  std::unique_ptr<Model> Load(const vtlpack::Container& container) {
    return std::make_unique<Model>(vtl_test::OpenContainer(container), manager);
  }
  // "status message" of a failed load, or "loaded".
  std::string LoadError(const vtlpack::Container& container) {
    try {
      Load(container);
    } catch (const Exception& e) {
      return std::to_string(e.GetStatus()) + " " + e.what();
    } catch (const std::runtime_error& e) {
      return std::string("runtime ") + e.what();
    }
    return "loaded";
  }
  static vtlpack::Entry WithMetadata(vtlpack::Pairs pairs) {
    vtlpack::Entry entry = SampleEntry();
    entry.metadata = std::move(pairs);
    return entry;
  }

  std::shared_ptr<::ORU::SysManagerExt> manager =
      std::make_shared<::ORU::SysManagerExt>(std::unique_ptr<pim::Attrs>());
};

TEST_F(OruModelLoading, FailuresOfTheContainer) {
  vtlpack::Entry onnx = SampleEntry();
  onnx.type = 5;
  vtlpack::Entry empty_binary = SampleEntry();
  (*empty_binary.binaries)[0].data.reset();
  vtlpack::Entry no_main = SampleEntry();
  no_main.data.reset();
  struct Case {
    vtlpack::Container container;
    std::string error;
  } cases[] = {
      {ContainerOf({}), "-100 ORU: QModel does not contain ORU graph"},
      {ContainerOf({onnx, onnx}), "-100 ORU: QModel does not contain ORU graph"},
      {ContainerOf({WithMetadata({{"weights", "-1"}})}),
       "-100 ORU: Failed to get extra binary index from QModel: weights:-1"},
      {ContainerOf({WithMetadata({{"weights", "none"}})}),
       "-100 ORU: Failed to get extra binary index from QModel: weights:none"},
      {ContainerOf({WithMetadata({{"weights", "2"}})}),
       "-100 ORU: Extra binary index out of bounds: weights:2"},
      {ContainerOf({WithMetadata({{"weights", "99999999999999999999"}})}),
       "-100 ORU: Extra binary index out of bounds: weights:99999999999999999999"},
      {ContainerOf({WithMetadata({{"a", "5"}, {"b", "-1"}})}),
       "-100 ORU: Extra binary index out of bounds: a:5"},
      {ContainerOf({empty_binary}),
       "-100 ORU: Failed to extract extra binary from QModel: weights:0"},
      {ContainerOf({no_main}), "runtime graph description: malformed JSON"},
  };
  for (const auto& c : cases) {
    const std::string error = LoadError(c.container);
    EXPECT_EQ(error.substr(0, c.error.size()), c.error);
  }
  EXPECT_EQ(::ORU::testing::LiveLoadedGraphs(), 0);
}

TEST_F(OruModelLoading, FailuresOfTheRuntimes) {
  pim::testing::SetAttrsCreateFails(true);
  EXPECT_EQ(LoadError(vtl_test::OruSampleContainer()), "-170 ORU: Failed to allocate attributes");
  pim::testing::SetAttrsCreateFails(false);
  ::ORU::testing::SetLoadGraphFailure("refused");
  EXPECT_EQ(LoadError(vtl_test::OruSampleContainer()), "runtime refused");
  ::ORU::testing::SetLoadGraphFailure(nullptr);
}

TEST_F(OruModelLoading, TheLastSchedulerEntryIsLoaded) {
  vtlpack::Entry bad = SampleEntry("not json");
  vtlpack::Entry other = SampleEntry();
  other.type = 1;
  EXPECT_EQ(LoadError(ContainerOf({other, bad, other, SampleEntry()})), "loaded");
  EXPECT_NE(LoadError(ContainerOf({SampleEntry(), bad})), "loaded");
}

TEST_F(OruModelLoading, IndexFormsAndEmptyMetadata) {
  EXPECT_EQ(LoadError(ContainerOf({WithMetadata({{"weights", "0x1"}})})), "loaded");
  EXPECT_EQ(LoadError(ContainerOf({WithMetadata({{"weights", "  1"}})})), "loaded");
  vtlpack::Entry plain = SampleEntry(R"({"inputs": [], "outputs": []})");
  plain.metadata.reset();
  EXPECT_EQ(LoadError(ContainerOf({plain})), "loaded");
}

TEST_F(OruModelLoading, TheModelKeepsWhatTheRuntimeUses) {
  const int attrs = pim::testing::LiveAttrs();
  auto model = Load(vtl_test::OruSampleContainer());
  EXPECT_EQ(pim::testing::LiveAttrs(), attrs + 1);
  EXPECT_EQ(::ORU::testing::LiveLoadedGraphs(), 1);
  model.reset();
  EXPECT_EQ(pim::testing::LiveAttrs(), attrs);
  EXPECT_EQ(::ORU::testing::LiveLoadedGraphs(), 0);
}

}  // namespace
}  // namespace VTL::ORU
