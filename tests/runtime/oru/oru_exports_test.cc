// The accelerator backend end to end through the exported functions, on the simulated machines:
// packaged models written with the container writer, loaded, created, prepared and run.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "base/handles.h"
#include "platform/halvo/test_hooks.h"
#include "platform/oru/test_hooks.h"
#include "tests/support/log_capture.h"
#include "tests/support/oru_samples.h"
#include "tests/support/simulated_device.h"
#include "tests/support/status.h"
#include "tests/support/test_backend.h"

namespace {

using vtl_test::ContainerOf;
using vtl_test::Fails;
using vtl_test::PackagedModels;
using vtl_test::SampleEntry;

// Value-initialization zeroes the shape entries beyond dims. SameInfo compares whole structs, so
// leftover values there would make equal infos differ. Callers pass no more dims than shape can
// hold.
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

// Compares every byte, unused shape entries included, so both sides must have been zeroed before
// they were filled.
bool SameInfo(const vtl_tensor_info& a, const vtl_tensor_info& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Replaces the sample's metadata as a whole; none of its own pairs remain beside the given ones.
vtlpack::Entry WithMetadata(vtlpack::Pairs pairs) {
  vtlpack::Entry entry = SampleEntry();
  entry.metadata = std::move(pairs);
  return entry;
}

// Copies the names into strings before the array goes, because the caller owns the array and
// releases it with std::free. The list starts out zeroed, so a failed call, which is only recorded
// as a test failure, gives an empty result.
std::vector<std::string> Names(vtl_model model, bool inputs) {
  vtl_strings list{};
  EXPECT_EQ(inputs ? vtlGetModelInputNames(model, &list) : vtlGetModelOutputNames(model, &list),
            VTL_OK);
  std::vector<std::string> names(list.items, list.items + list.num_items);
  std::free(list.items);
  return names;
}

// A context on the simulated accelerator and models created in it from packaged models.
class OruBackend : public ::testing::Test {
 protected:
  void SetUp() override {
    VTL_REQUIRE_SIMULATED_DEVICE();
    ASSERT_EQ(vtlCreateDefaultContext(nullptr, &context), VTL_OK) << vtlGetLastError();
  }
  // Runs after failed tests too. The context is null when it could not be created or when a test
  // released it itself, and models already given to Release are no longer in the list.
  void TearDown() override {
    for (vtl_tensor t : tensors) vtlReleaseTensor(t);
    for (vtl_model m : models) vtlReleaseModel(m);
    if (context) vtlReleaseContext(context);
  }

  vtl_model NewModel(const vtlpack::Container& container = vtl_test::OruSampleContainer(),
                     PackagedModels::Source source = PackagedModels::kFile) {
    vtl_model model = nullptr;
    EXPECT_EQ(packaged.CreateModel(context, container, &model, source), VTL_OK)
        << vtlGetLastError();
    // Only a model that was really created is recorded, so TearDown has no null handles to
    // release.
    if (model) models.push_back(model);
    return model;
  }
  // Takes the model off the list so that TearDown does not release it a second time. The model
  // must come from NewModel and still be listed, since erasing the end iterator is undefined.
  void Release(vtl_model model) {
    vtlReleaseModel(model);
    models.erase(std::find(models.begin(), models.end(), model));
  }
  vtl_tensor NewTensor(const vtl_tensor_info& info) {
    vtl_tensor tensor = nullptr;
    EXPECT_EQ(vtlCreateTensor(context, &info, VTL_ACCESS_MODE_READ_WRITE, &tensor), VTL_OK)
        << vtlGetLastError();
    // Recorded for TearDown, which lets tests create tensors inline, as in a call to
    // vtlSetModelInput, without keeping the handle.
    tensors.push_back(tensor);
    return tensor;
  }
  static void* Map(vtl_tensor tensor, size_t* size = nullptr) {
    void* data = nullptr;
    EXPECT_EQ(vtlMapTensor(tensor, &data, size), VTL_OK) << vtlGetLastError();
    return data;
  }
  // A tensor bound to every input and output of the sample model.
  struct Bound {
    vtl_tensor image, same, table, gain;
  };
  // The model must have been prepared first: before that it has no input or output nodes, and
  // binding is refused. The image input and the "same" output share one description because the
  // sample model copies the one to the other.
  Bound BindSample(vtl_model model) {
    Bound b{NewTensor(kImage), NewTensor(kImage), NewTensor(kTable), NewTensor(kGain)};
    EXPECT_EQ(vtlSetModelInput(model, "image", b.image), VTL_OK) << vtlGetLastError();
    EXPECT_EQ(vtlSetModelOutput(model, "same", b.same), VTL_OK) << vtlGetLastError();
    EXPECT_EQ(vtlSetModelOutput(model, "table", b.table), VTL_OK) << vtlGetLastError();
    EXPECT_EQ(vtlSetModelOutput(model, "gain", b.gain), VTL_OK) << vtlGetLastError();
    return b;
  }
  // Writes a pattern into the input, infers with the gain, checks every output.
  static void InferAndCheck(vtl_model model, const Bound& b, uint8_t weight, uint32_t gain,
                            uint8_t seed) {
    // The tensors must be bound to the model by now, since an unbound tensor maps to a null
    // pointer. The ASSERT macros below leave only this helper, not the test that called it.
    auto* image = static_cast<uint8_t*>(Map(b.image));
    // The cast keeps the low byte, so the pattern wraps: with seed 9, byte 0 holds 9 and byte 247
    // holds 0. Callers that infer twice use different seeds, so output left over from the first
    // run fails the second check.
    for (size_t i = 0; i < vtl_test::kSampleImageBytes; ++i)
      image[i] = static_cast<uint8_t>(seed + i);
    ASSERT_EQ(vtlUnmapTensor(b.image, image), VTL_OK);
    // The parameter is signed but the output is compared unsigned. 0xFFFFFFFF goes in as -1 and
    // has to come back with all 32 bits set.
    ASSERT_EQ(vtlSetModelDynamicParam(model, "gain", static_cast<int32_t>(gain)), VTL_OK);
    ASSERT_EQ(vtlInfer(model), VTL_OK) << vtlGetLastError();
    EXPECT_EQ(std::memcmp(Map(b.same), image, vtl_test::kSampleImageBytes), 0);
    auto* table = static_cast<uint8_t*>(Map(b.table));
    // Each byte of the table is the weight of the binary that was loaded, which shows which
    // generation's metadata pair was applied.
    for (int i = 0; i < 64; ++i) ASSERT_EQ(table[i], weight) << i;
    uint32_t written;
    // Copied out with memcpy, as the mapped buffer is raw bytes and need not be read through a
    // uint32_t pointer.
    std::memcpy(&written, Map(b.gain), sizeof written);
    EXPECT_EQ(written, gain);
  }

  // The sample model from start to finish: its names and descriptions, then two inferences.
  void RunSample(PackagedModels::Source source, uint8_t weight) {
    vtl_model model = NewModel(vtl_test::OruSampleContainer(), source);
    ASSERT_NE(model, nullptr);
    // Names, descriptions and bindings are available only after this step; a model that was not
    // prepared lists no names.
    ASSERT_EQ(vtlPrepareContext(context), VTL_OK) << vtlGetLastError();
    EXPECT_EQ(Names(model, true), std::vector<std::string>{"image"});
    EXPECT_EQ(Names(model, false), (std::vector<std::string>{"same", "table", "gain"}));
    const struct {
      const char* name;
      vtl_tensor_info info;
    } ports[] = {{"image", kImage}, {"same", kImage}, {"table", kTable}, {"gain", kGain}};
    for (const auto& port : ports) {
      vtl_tensor_info info;
      // Compares the text. Two const char pointers compared directly would only tell whether they
      // are the same address.
      const bool input = port.name == std::string("image");
      ASSERT_EQ(input ? vtlGetModelInputInfo(model, port.name, &info)
                      : vtlGetModelOutputInfo(model, port.name, &info),
                VTL_OK)
          << port.name;
      EXPECT_TRUE(SameInfo(info, port.info)) << port.name;
    }
    vtl_memory_info memory{};
    ASSERT_EQ(vtlGetModelMemoryInfo(model, &memory), VTL_OK);
    EXPECT_EQ(memory.total_size, 1048576u);

    Bound b = BindSample(model);
    // Starts at 0 because mapping an unbound tensor leaves the size untouched; the expected byte
    // count can therefore come only from a bound buffer.
    size_t size = 0;
    Map(b.image, &size);
    EXPECT_EQ(size, vtl_test::kSampleImageBytes);
    InferAndCheck(model, b, weight, 7, 1);
    // The second run uses a gain with every bit set and a new seed, so neither the old gain nor
    // the old image can satisfy the checks.
    InferAndCheck(model, b, weight, 0xFFFFFFFF, 9);
    EXPECT_EQ(vtlResetModelStates(model), VTL_OK);
    EXPECT_EQ(vtlWaitDevice(context), VTL_OK);
  }

  PackagedModels packaged;
  vtl_context context = nullptr;
  std::vector<vtl_model> models;
  std::vector<vtl_tensor> tensors;
};

// The three suites share the whole fixture and differ only in name, because their tests expect
// different devices: generation 2, generation 1, and 2 together with 4.
class OruBackendOnHvq2 : public OruBackend {};
class OruBackendOnHvq1 : public OruBackend {};
class OruBackendOnHvq2And4 : public OruBackend {};

TEST_F(OruBackendOnHvq2, RunsAPackagedModelFile) {
  RunSample(PackagedModels::kFile, vtl_test::kHvq2Weight);
}

TEST_F(OruBackendOnHvq2, RunsAPackagedModelBuffer) {
  RunSample(PackagedModels::kBuffer, vtl_test::kHvq2Weight);
}

TEST_F(OruBackendOnHvq1, SelectsTheWeightsOfGeneration1) {
  RunSample(PackagedModels::kFile, vtl_test::kHvq1Weight);
}

// With generations 2 and 4 both present, the table must hold the generation 2 weight, in line with
// detection reporting the lowest one.
TEST_F(OruBackendOnHvq2And4, OpensOnTheLowerGeneration) {
  RunSample(PackagedModels::kFile, vtl_test::kHvq2Weight);
}

TEST_F(OruBackendOnHvq2, PairsOfOtherGenerationsAreNotChecked) {
  // Three of these pairs would fail if they were read: "-1" and "x" give no index and 7 is out of
  // bounds. Creation succeeds because only the _HVQ2 pair applies here. The key without a suffix
  // counts as generation 1.
  vtl_model model = NewModel(ContainerOf({WithMetadata(
      {{"weights", "-1"}, {"weights_HVQ1", "x"}, {"weights_HVQ3", "7"}, {"weights_HVQ2", "1"}})}));
  ASSERT_EQ(vtlPrepareContext(context), VTL_OK) << vtlGetLastError();
  InferAndCheck(model, BindSample(model), vtl_test::kHvq2Weight, 1, 4);
}

// What vtlCreateModelFromGraph reports for containers it cannot load, and the containers it
// loads although they look odd. A failed creation leaves nothing loaded behind.
TEST_F(OruBackendOnHvq2, LoadingFailures) {
  vtlpack::Entry onnx = SampleEntry();
  // An entry of this type is not taken for a graph, so a container holding nothing else reports
  // that it has no ORU graph.
  onnx.type = 5;
  // The second binary stays in the list but has no data. Index 1 is then within bounds and passes
  // that check, and the failure comes later, when the binary is extracted.
  vtlpack::Entry empty_binary = SampleEntry();
  (*empty_binary.binaries)[1].data.reset();
  vtlpack::Entry no_main = SampleEntry();
  no_main.data.reset();
  vtlpack::Entry bad = SampleEntry("not json");
  // Neither inputs, outputs nor metadata: an entry that asks for no extra binaries still loads.
  vtlpack::Entry plain = SampleEntry(R"({"inputs": [], "outputs": []})");
  plain.metadata.reset();
  // Faults in metadata or binaries give VTL_ERROR_BAD_MODEL, faults in the description
  // VTL_ERROR_INTERNAL. Messages repeat the pair as written, and the first failing pair is the one
  // reported: a_HVQ2:5 before b_HVQ2:-1. The sample holds two binaries, so index 2 is the first
  // out of bounds. "0x1" reads as 0 and " +1" as 1, and both load.
  const struct {
    vtlpack::Container container;
    vtl_status status;
    std::string message;
  } cases[] = {
      {ContainerOf({}), VTL_ERROR_BAD_MODEL, "ORU: QModel does not contain ORU graph"},
      {ContainerOf({onnx, onnx}), VTL_ERROR_BAD_MODEL, "ORU: QModel does not contain ORU graph"},
      {ContainerOf({WithMetadata({{"weights_HVQ2", "-1"}})}), VTL_ERROR_BAD_MODEL,
       "ORU: Failed to get extra binary index from QModel: weights_HVQ2:-1"},
      {ContainerOf({WithMetadata({{"weights_HVQ2", "none"}})}), VTL_ERROR_BAD_MODEL,
       "ORU: Failed to get extra binary index from QModel: weights_HVQ2:none"},
      {ContainerOf({WithMetadata({{"weights_HVQ2", "2"}})}), VTL_ERROR_BAD_MODEL,
       "ORU: Extra binary index out of bounds: weights_HVQ2:2"},
      {ContainerOf({WithMetadata({{"weights_HVQ2", "99999999999999999999"}})}), VTL_ERROR_BAD_MODEL,
       "ORU: Extra binary index out of bounds: weights_HVQ2:99999999999999999999"},
      {ContainerOf({WithMetadata({{"a_HVQ2", "5"}, {"b_HVQ2", "-1"}})}), VTL_ERROR_BAD_MODEL,
       "ORU: Extra binary index out of bounds: a_HVQ2:5"},
      {ContainerOf({empty_binary}), VTL_ERROR_BAD_MODEL,
       "ORU: Failed to extract extra binary from QModel: weights_HVQ2:1"},
      {ContainerOf({no_main}), VTL_ERROR_INTERNAL, "graph description: malformed JSON"},
      {ContainerOf({SampleEntry(), bad}), VTL_ERROR_INTERNAL, "graph description: malformed JSON"},
      // The last scheduler entry is the one loaded.
      {ContainerOf({onnx, bad, onnx, SampleEntry()}), VTL_OK, ""},
      {ContainerOf({WithMetadata({{"weights_HVQ2", "0x1"}})}), VTL_OK, ""},
      {ContainerOf({WithMetadata({{"weights_HVQ2", " +1"}})}), VTL_OK, ""},
      {ContainerOf({plain}), VTL_OK, ""},
  };
  for (const auto& c : cases) {
    vtl_model model = nullptr;
    const vtl_status status = packaged.CreateModel(context, c.container, &model);
    EXPECT_EQ(status, c.status) << c.message;
    if (status != VTL_OK) {
      // Only the beginning is compared, since a message may go on with details, such as those of a
      // JSON error.
      EXPECT_EQ(std::string(vtlGetLastError()).substr(0, c.message.size()), c.message);
      EXPECT_EQ(model, nullptr);
    }
    if (model) vtlReleaseModel(model);
    // Checked after the release, so it covers both outcomes: a failed creation must leave no graph
    // loaded, and a released model must unload its own.
    EXPECT_EQ(ORU::testing::LiveLoadedGraphs(), 0) << c.message;
  }
}

TEST_F(OruBackendOnHvq2, FailuresOfTheRuntimes) {
  vtl_model model = nullptr;
  // The hooks keep their setting until they are changed again, so each one is switched off before
  // the next step. The checks in between are EXPECTs, which let the test go on to the reset even
  // when they fail.
  pim::testing::SetAttrsCreateFails(true);
  EXPECT_TRUE(Fails(packaged.CreateModel(context, vtl_test::OruSampleContainer(), &model),
                    VTL_ERROR_OUT_OF_MEMORY, "ORU: Failed to allocate attributes"));
  pim::testing::SetAttrsCreateFails(false);
  ORU::testing::SetLoadGraphFailure("refused");
  EXPECT_TRUE(Fails(packaged.CreateModel(context, vtl_test::OruSampleContainer(), &model),
                    VTL_ERROR_INTERNAL, "refused"));
  ORU::testing::SetLoadGraphFailure(nullptr);
  EXPECT_EQ(model, nullptr);

  model = NewModel();
  EXPECT_EQ(vtlPrepareContext(context), VTL_OK);
  BindSample(model);
  ORU::testing::SetInvalidFutures(true);
  EXPECT_TRUE(Fails(vtlInfer(model), VTL_ERROR_INTERNAL, "no state"));
  ORU::testing::SetInvalidFutures(false);
  // The same model must infer again once futures are valid, so a failed inference does not leave
  // it unusable.
  EXPECT_EQ(vtlInfer(model), VTL_OK);
}

// Graphs whose buffers do not fit the simulated device's memory, each a tensor of nearly 4 GiB:
// refused like any graph the runtime cannot load, before anything is allocated.
TEST_F(OruBackendOnHvq2, GraphsBeyondTheDeviceMemory) {
  const uint64_t memory = ORU::testing::DeviceMemory();
  const std::string tensor = R"({"name": "same", "dtype": "uint16", "shape": [2147483447, 1, 1]})";
  const struct {
    std::string description;
    // A uint16 takes 2 bytes, so one tensor needs 2147483447 * 2 = 4294966894 bytes. The second
    // case counts inputs and outputs together, two plus one, hence three times that.
    uint64_t bytes;
  } cases[] = {
      {R"({"inputs": [)" + tensor + R"(], "outputs": []})", 4294966894},
      {R"({"inputs": [)" + tensor + ", " + tensor + R"(], "outputs": [)" + tensor + "]}",
       3 * uint64_t{4294966894}},
  };
  for (const auto& c : cases) {
    // A precondition of the test: if the device could hold the graph, the load would succeed and
    // the refusal could not be seen.
    ASSERT_LT(memory, c.bytes) << "the build's device memory holds the graph";
    // Taken before the attempt and compared afterwards, which shows that the size is checked
    // before any tensor memory is allocated.
    const uint64_t allocated = pim::testing::TensorBytesAllocated();
    vtl_model model = nullptr;
    EXPECT_TRUE(Fails(packaged.CreateModel(context, ContainerOf({SampleEntry(c.description)}),
                                           &model, PackagedModels::kBuffer),
                      VTL_ERROR_INTERNAL,
                      "graph description: the buffers take " + std::to_string(c.bytes) +
                          " bytes, more than the " + std::to_string(memory) +
                          " bytes of device memory"));
    EXPECT_EQ(model, nullptr);
    EXPECT_EQ(pim::testing::TensorBytesAllocated(), allocated);
    EXPECT_EQ(ORU::testing::LiveLoadedGraphs(), 0);
  }
}

TEST_F(OruBackendOnHvq2, TheModelKeepsWhatTheRuntimeUses) {
  // The count is compared with this starting value, as other attributes may already be alive. The
  // model holds one set and gives it back when released.
  const int attrs = pim::testing::LiveAttrs();
  vtl_model model = NewModel();
  EXPECT_EQ(pim::testing::LiveAttrs(), attrs + 1);
  EXPECT_EQ(ORU::testing::LiveLoadedGraphs(), 1);
  Release(model);
  EXPECT_EQ(pim::testing::LiveAttrs(), attrs);
  EXPECT_EQ(ORU::testing::LiveLoadedGraphs(), 0);
}

TEST_F(OruBackendOnHvq2, RefusesGraphsWithoutAPackagedModel) {
  vtl_model model = nullptr;
  vtl_graph graph;
  // An empty graph fails at the lookup of its first operation, before anything asks what kind of
  // operation it is, hence the internal error and not a bad parameter.
  ASSERT_EQ(vtlCreateGraph(nullptr, &graph), VTL_OK);
  EXPECT_TRUE(Fails(vtlCreateModelFromGraph(context, graph, &model, nullptr, nullptr),
                    VTL_ERROR_INTERNAL,
                    "Operation not found: 0. Ensure the graph is valid and topologically sorted"));
  // A placeholder is a valid operation but not a packaged model, so this graph gets past the
  // lookup and is refused for its kind.
  vtl_op_desc desc{};
  desc.op_type = VTL_OP_PLACEHOLDER;
  desc.op_name = "x";
  desc.placeholder.info = kImage;
  vtl_op op;
  ASSERT_EQ(vtlCreateOperation(graph, &desc, &op), VTL_OK) << vtlGetLastError();
  EXPECT_TRUE(Fails(vtlCreateModelFromGraph(context, graph, &model, nullptr, nullptr),
                    VTL_ERROR_BAD_PARAMETER,
                    "ORU: Model cannot be created by a non-QModel graph object"));
  vtlReleaseGraph(graph);

  // Here the graph is loaded from the bare JSON description, without a container around it. It
  // counts as a packaged-model graph but brings no binaries, and gets its own message.
  const std::string description = vtl_test::kSampleDescription;
  ASSERT_EQ(vtlLoadGraphFromBuffer(nullptr, description.size(), description.data(),
                                   VTL_GRAPH_FORMAT_JMODEL_BUFFER, &graph),
            VTL_OK);
  EXPECT_TRUE(Fails(vtlCreateModelFromGraph(context, graph, &model, nullptr, nullptr),
                    VTL_ERROR_BAD_PARAMETER,
                    "ORU: Model cannot be created by only an ORU model json file"));
  vtlReleaseGraph(graph);
  EXPECT_EQ(model, nullptr);
}

TEST_F(OruBackendOnHvq2, PreparesOnceAndOnlyTheModelsMadeBefore) {
  vtl_model released = NewModel();
  vtl_model kept = NewModel();
  Release(released);
  // Two models were created and one is already released, so a rise of exactly one after two
  // preparations proves two things: the released model is skipped, and the kept one is not
  // initialized again.
  const int init_calls = ORU::testing::InitCalls();
  ASSERT_EQ(vtlPrepareContext(context), VTL_OK);
  ASSERT_EQ(vtlPrepareContext(context), VTL_OK);
  EXPECT_EQ(ORU::testing::InitCalls(), init_calls + 1);
  EXPECT_EQ(Names(kept, true).size(), 1u);

  // Created after the preparation, so it has no names yet and refuses bindings. Creating a model
  // does not prepare it.
  vtl_model late = NewModel();
  EXPECT_TRUE(Names(late, true).empty());
  EXPECT_TRUE(Fails(vtlSetModelInput(late, "image", NewTensor(kImage)), VTL_ERROR_BAD_PARAMETER,
                    "There are no input nodes in this model"));
}

TEST_F(OruBackendOnHvq2, ModelsOutliveTheirContext) {
  vtl_model model = NewModel();
  ASSERT_EQ(vtlPrepareContext(context), VTL_OK);
  Bound b = BindSample(model);
  vtlReleaseContext(context);
  // Cleared so that TearDown does not release the context again. The model and its bound tensors
  // must still work without the test's handle to it.
  context = nullptr;
  InferAndCheck(model, b, vtl_test::kHvq2Weight, 11, 5);
}

TEST_F(OruBackendOnHvq2, RuntimeTensorsTheLibraryCannotDescribe) {
  const std::string bad_type =
      R"({"inputs": [{"name": "x", "dtype": {"kind": 4, "bit_width": 8}, "shape": [2]}]})";
  const std::string six_dims =
      R"({"inputs": [{"name": "big", "dtype": "uint8", "shape": [1, 1, 1, 1, 1, 2]}]})";
  // Created before the faulty model, so it is already collected when preparation fails on the
  // other one.
  vtl_model good = NewModel();
  NewModel(ContainerOf({SampleEntry(bad_type)}));
  EXPECT_TRUE(Fails(vtlPrepareContext(context), VTL_ERROR_INTERNAL,
                    "Data type is not specified: (unknown dtype 0, C, [2])"));
  // A second preparation collects the first model again without listing a name twice.
  EXPECT_EQ(vtlPrepareContext(context), VTL_ERROR_INTERNAL);
  // Three outputs and one input, as after a single preparation; a name added on each attempt would
  // double these counts.
  EXPECT_EQ(Names(good, false).size(), 3u);
  EXPECT_EQ(Names(good, true).size(), 1u);

  // The model with the bad type stays in the first context and would make each preparation there
  // fail first, so the six-dimension case needs a context of its own. The member is swapped
  // because NewModel uses it, and put back at the end for TearDown to release.
  vtl_context first = context;
  ASSERT_EQ(vtlCreateDefaultContext(nullptr, &context), VTL_OK);
  vtl_model big = NewModel(ContainerOf({SampleEntry(six_dims)}));
  EXPECT_TRUE(Fails(vtlPrepareContext(context), VTL_ERROR_INTERNAL,
                    "ORU: Tensor big has 6 dimensions, more than the 5 a tensor info holds"));
  Release(big);
  vtlReleaseContext(context);
  context = first;
}

TEST_F(OruBackendOnHvq2, Tensors) {
  vtl_tensor unbound = NewTensor(kImage);
  // Points to itself so that it is not null beforehand; the null seen after mapping must have been
  // written by the call. The 123 in size shows the opposite, that the size is left alone.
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
  // Both tensors are unbound here, and the message names the destination, so that side is checked
  // first. The source is reported only once the destination has a buffer, as in the copy to b.same
  // further down.
  EXPECT_TRUE(Fails(vtlCopyTensor(unbound, NewTensor(kImage)), VTL_ERROR_INTERNAL,
                    "Destination tensor is not allocated"));

  vtl_model model = NewModel();
  ASSERT_EQ(vtlPrepareContext(context), VTL_OK);
  Bound b = BindSample(model);
  // Binding a second tensor to the same input does not detach the first: both map to the one
  // buffer the runtime holds for "image".
  vtl_tensor second = NewTensor(kImage);
  ASSERT_EQ(vtlSetModelInput(model, "image", second), VTL_OK);
  EXPECT_EQ(Map(second), Map(b.image));
  EXPECT_TRUE(
      Fails(vtlCopyTensor(unbound, b.same), VTL_ERROR_INTERNAL, "Source tensor is not allocated"));
  std::memset(Map(b.image), 0x3C, vtl_test::kSampleImageBytes);
  ASSERT_EQ(vtlCopyTensor(b.image, b.same), VTL_OK);
  EXPECT_EQ(static_cast<uint8_t*>(Map(b.same))[100], 0x3C);
  // A tensor another backend made cannot take the runtime's buffer.
  vtl_test::TestTensor foreign(&kImage);
  EXPECT_TRUE(Fails(
      vtlSetModelInput(model, "image", VTL::ToHandle(static_cast<VTL::TensorBase*>(&foreign))),
      VTL_ERROR_BAD_PARAMETER, "ORU: Tensor is not created by an ORU context"));

  // A tensor bound to a released model is unbound again.
  Release(model);
  // The tensors outlive the model they were bound to. They stay valid handles and TearDown
  // releases them, but they map to null because the buffers belonged to the model.
  EXPECT_EQ(Map(b.image), nullptr);
  EXPECT_TRUE(Fails(vtlCopyTensor(b.image, b.same), VTL_ERROR_INTERNAL,
                    "Destination tensor is not allocated"));
}

TEST_F(OruBackendOnHvq2, DynamicParameters) {
  vtl_model model = NewModel();
  int32_t value = 0;
  // The empty string is an ordinary key with its own value, unaffected by what is stored under
  // "k". Setting a key again replaces its value.
  ASSERT_EQ(vtlSetModelDynamicParam(model, "", 5), VTL_OK);
  ASSERT_EQ(vtlSetModelDynamicParam(model, "k", 1), VTL_OK);
  ASSERT_EQ(vtlSetModelDynamicParam(model, "k", -1), VTL_OK);
  ASSERT_EQ(vtlGetModelDynamicParam(model, "k", &value), VTL_OK);
  EXPECT_EQ(value, -1);
  ASSERT_EQ(vtlGetModelDynamicParam(model, "", &value), VTL_OK);
  EXPECT_EQ(value, 5);
  EXPECT_TRUE(Fails(vtlSetModelDynamicParam(model, nullptr, 1), VTL_ERROR_BAD_PARAMETER,
                    "Key pointer is invalid"));
  // With both pointers null the key is reported, so it is checked before the value pointer.
  EXPECT_TRUE(Fails(vtlGetModelDynamicParam(model, nullptr, nullptr), VTL_ERROR_BAD_PARAMETER,
                    "Key pointer is invalid"));
  EXPECT_TRUE(Fails(vtlGetModelDynamicParam(model, "k", nullptr), VTL_ERROR_BAD_PARAMETER,
                    "Value pointer is invalid"));
  // A recognizable value, to show that a failed lookup does not write to the output.
  value = 42;
  vtl_test::LogCapture capture(VTL::LOG_NONE);
  // Keys are case-sensitive: "k" is set but "K" is not found. The failed lookup also logs a line
  // of its own, which the capture compares in full, line end included.
  EXPECT_TRUE(Fails(vtlGetModelDynamicParam(model, "K", &value), VTL_ERROR_BAD_PARAMETER,
                    "failed to get ORU dynamic key: K"));
  EXPECT_EQ(capture.Take(), "invalid map<K, T> key\n");
  EXPECT_EQ(value, 42);
}

// Inference on two models from several threads while others set and read parameters.
TEST_F(OruBackendOnHvq2, ConcurrentInferenceAndParameters) {
  vtl_model pair[2] = {NewModel(),
                       NewModel(vtl_test::OruSampleContainer(), PackagedModels::kBuffer)};
  ASSERT_EQ(vtlPrepareContext(context), VTL_OK);
  Bound bound[2] = {BindSample(pair[0]), BindSample(pair[1])};
  // The threads only set this flag, and it is checked once after they have all been joined. It is
  // atomic because several of them may write it at the same time.
  std::atomic<bool> failed{false};
  std::vector<std::thread> threads;
  for (int m = 0; m < 2; ++m) {
    // m is captured by value because the loop changes it while the threads run. Everything else is
    // captured by reference and lives until the join.
    threads.emplace_back([&, m] {
      for (int i = 0; i < 200; ++i) {
        if (vtlInfer(pair[m]) != VTL_OK) failed = true;
        uint32_t gain;
        std::memcpy(&gain, Map(bound[m].gain), sizeof gain);
        // The setters write only 0 to 499, so a gain of 1000 or more would be a mixed-up or
        // half-written value. Reading needs no fixed order between the threads, just a plausible
        // number.
        if (gain >= 1000) failed = true;
      }
    });
    threads.emplace_back([&, m] {
      for (int32_t i = 0; i < 500; ++i) {
        if (vtlSetModelDynamicParam(pair[m], "gain", i % 1000) != VTL_OK) failed = true;
      }
    });
    threads.emplace_back([&, m] {
      for (int32_t i = 0; i < 500; ++i) {
        int32_t value;
        // A read may come before the first set, when the key does not exist yet, so a failed call
        // is accepted and only an impossible value counts.
        if (vtlGetModelDynamicParam(pair[m], "gain", &value) == VTL_OK && value >= 1000)
          failed = true;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_FALSE(failed);
  // Afterwards each model still gives its own results.
  for (int m = 0; m < 2; ++m) {
    // The threads stop at 499, so 999 can only come from this call and not from a parameter left
    // behind by them.
    InferAndCheck(pair[m], bound[m], vtl_test::kHvq2Weight, 999, 6);
  }
}

// Machines without a supported accelerator.
void ExpectNoContext() {
  VTL_REQUIRE_SIMULATED_DEVICE();
  // Starts null and must still be null afterwards, so a refused creation hands out no context.
  vtl_context context = nullptr;
  EXPECT_TRUE(Fails(vtlCreateDefaultContext(nullptr, &context), static_cast<vtl_status>(-120),
                    "HVQ not available"));
  EXPECT_EQ(context, nullptr);
}
TEST(OruContextOnNoAccelerator, IsRefused) {
  ExpectNoContext();
}
// Generation 3 is recognized by detection, yet no context opens on it: the result is the same as
// with no accelerator at all.
TEST(OruContextOnHvq3, IsRefused) {
  ExpectNoContext();
}

}  // namespace
