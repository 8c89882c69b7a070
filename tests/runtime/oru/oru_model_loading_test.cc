// Loading on a machine without a known accelerator, where no context opens: the model is made
// from a loaded graph as the context makes it, and every metadata pair applies.
#include <gtest/gtest.h>

#include "base/exception.h"
#include "base/handles.h"
#include "runtime/oru/hvq_detection.h"
#include "runtime/oru/oru_model.h"
#include "tests/support/oru_samples.h"

namespace {

TEST(OruModelLoading, AnUnknownPlatformAppliesEveryPair) {
  if (VTL::DetectHvqGeneration() != 0) GTEST_SKIP() << "runs where no accelerator is found";
  auto manager = std::make_shared<::ORU::SysManagerExt>(std::unique_ptr<pim::Attrs>());
  vtl_test::PackagedModels packaged;
  const struct {
    vtlpack::Pairs metadata;
    std::string error;
  } cases[] = {
      {{{"weights", "0"}, {"weights_HVQ2", "1"}}, ""},
      {{{"weights_HVQ3", "7"}}, "ORU: Extra binary index out of bounds: weights_HVQ3:7"},
      {{{"weights_HVQ1", "x"}},
       "ORU: Failed to get extra binary index from QModel: weights_HVQ1:x"},
  };
  for (const auto& c : cases) {
    vtlpack::Entry entry = vtl_test::SampleEntry();
    entry.metadata = c.metadata;
    vtl_graph graph =
        packaged.Load(vtl_test::ContainerOf({entry}), vtl_test::PackagedModels::kBuffer);
    ASSERT_NE(graph, nullptr);
    std::string error;
    try {
      VTL::ORU::Model model(*VTL::FromHandle(graph), manager);
    } catch (const VTL::Exception& e) {
      EXPECT_EQ(e.GetStatus(), VTL_ERROR_BAD_MODEL);
      error = e.what();
    }
    EXPECT_EQ(error, c.error);
    vtlReleaseGraph(graph);
  }
}

}  // namespace
