// Models created from graphs through vtlCreateModelFromGraph, on the simulated HVQ2.
#include <gtest/gtest.h>

#include "api/handles.h"
#include "graph/graph.h"
#include "ops/abstract_op.h"
#include "ops/params.h"
#include "tests/support/oru_samples.h"
#include "tests/support/simulated_device.h"
#include "tests/support/status.h"

namespace {

using vtl_test::Fails;

// A graph holding one packaged-model operation, as the packaged-model loaders make it.
vtl_graph QModelGraph(std::shared_ptr<nalo::vtlQmodel::vtlQmodel> container,
                      bool is_qmodel = true) {
  vtl_graph graph;
  EXPECT_EQ(vtlCreateGraph(nullptr, &graph), VTL_OK);
  // The operation is built directly, not through a loader, so that a test can combine parameters
  // freely: a null container, or a container with is_qmodel turned off.
  VTL::QModelParams params;
  params.is_qmodel = is_qmodel;
  params.container = std::move(container);
  // The operation takes no inputs, and the graph becomes the owner of it. The caller releases the
  // returned graph.
  VTL::FromHandle(graph)->AddOperation(
      {}, std::make_unique<VTL::AbstractOpWithParams<VTL::QModelParams>>(params, VTL_OP_QMODEL));
  return graph;
}

class OruModelGraphOnHvq2 : public ::testing::Test {
 protected:
  void SetUp() override {
    VTL_REQUIRE_SIMULATED_DEVICE();
    ASSERT_EQ(vtlCreateDefaultContext(nullptr, &context), VTL_OK) << vtlGetLastError();
  }
  void TearDown() override {
    // Null when SetUp could not create a context, as TearDown runs in that case too.
    if (context) vtlReleaseContext(context);
  }
  vtl_context context = nullptr;
};

TEST_F(OruModelGraphOnHvq2, CreatesTheModelOfAPackagedModelGraph) {
  vtl_graph graph = QModelGraph(vtl_test::OpenContainer(vtl_test::OruSampleContainer()));
  vtl_model model = nullptr;
  ASSERT_EQ(vtlCreateModelFromGraph(context, graph, &model, nullptr, nullptr), VTL_OK)
      << vtlGetLastError();
  // The model keeps the container after the graph is gone.
  vtlReleaseGraph(graph);
  // Preparing after the graph is released is the point of the test: the model must hold its own
  // share of the container, not rely on the graph's.
  ASSERT_EQ(vtlPrepareContext(context), VTL_OK) << vtlGetLastError();
  vtl_strings names{};
  ASSERT_EQ(vtlGetModelOutputNames(model, &names), VTL_OK);
  EXPECT_EQ(names.num_items, 3u);
  // The array belongs to the caller and is released with std::free, here without reading the
  // names.
  std::free(names.items);
  vtlReleaseModel(model);
}

TEST_F(OruModelGraphOnHvq2, RefusesOtherGraphs) {
  vtl_model model = nullptr;
  vtl_graph empty;
  ASSERT_EQ(vtlCreateGraph(nullptr, &empty), VTL_OK);
  EXPECT_TRUE(Fails(vtlCreateModelFromGraph(context, empty, &model, nullptr, nullptr),
                    VTL_ERROR_INTERNAL,
                    "Operation not found: 0. Ensure the graph is valid and topologically sorted"));
  vtlReleaseGraph(empty);
  // is_qmodel is true but the container is null, which is how a graph made from only a JSON
  // description looks, so that message is expected.
  vtl_graph jmodel = QModelGraph(nullptr);
  EXPECT_TRUE(Fails(vtlCreateModelFromGraph(context, jmodel, &model, nullptr, nullptr),
                    VTL_ERROR_BAD_PARAMETER,
                    "ORU: Model cannot be created by only an ORU model json file"));
  vtlReleaseGraph(jmodel);
  // The container is complete and would load, as in the test above, so the refusal comes from the
  // is_qmodel flag alone.
  vtl_graph plain = QModelGraph(vtl_test::OpenContainer(vtl_test::OruSampleContainer()), false);
  EXPECT_TRUE(Fails(vtlCreateModelFromGraph(context, plain, &model, nullptr, nullptr),
                    VTL_ERROR_BAD_PARAMETER,
                    "ORU: Model cannot be created by a non-QModel graph object"));
  vtlReleaseGraph(plain);
  // One variable serves all three attempts, so a single check shows that no refusal wrote a model
  // handle.
  EXPECT_EQ(model, nullptr);
}

}  // namespace
