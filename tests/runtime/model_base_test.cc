// The model base through the exports: lookups, overrides, binding, states and refusals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "tests/runtime/runtime_fixture.h"

namespace vtl_test {
namespace {

const vtl_tensor_info kNhwc = Info(VTL_DTYPE_FLOAT32, VTL_LAYOUT_NHWC, {1, 224, 224, 3});
// The 10 in the last place lets tests tell through shape[3] that the dimensions were not permuted.
const vtl_tensor_info kOutNhwc = Info(VTL_DTYPE_FLOAT32, VTL_LAYOUT_NHWC, {1, 7, 7, 10});
const vtl_tensor_info kOutNc = Info(VTL_DTYPE_FLOAT32, VTL_LAYOUT_NC, {1, 10});

// With exactly one input and one output, a null name is enough to find either of them.
ModelSetup OneInOneOut(vtl_tensor_info input = kNhwc) {
  ModelSetup setup;
  setup.inputs = {{"in", input}};
  setup.outputs = {{"out", kOutNhwc}};
  return setup;
}

class ModelBaseTest : public RuntimeTest {
 protected:
  // A model with its only input and output bound to matching tensors.
  TestModel& BoundModel(vtl_model* handle, ModelSetup setup = OneInOneOut()) {
    TestModel& model = MakeModel(setup, handle);
    // Binding initialises the model, so it comes back in MODEL_INITIALISED, not yet prepared. The
    // checks are EXPECT because gtest's ASSERT macros need a function returning void.
    EXPECT_EQ(vtlSetModelInput(*handle, nullptr, MakeTensor(setup.inputs[0].info)), VTL_OK);
    EXPECT_EQ(vtlSetModelOutput(*handle, "out", MakeTensor(setup.outputs[0].info)), VTL_OK);
    return model;
  }
};

TEST_F(ModelBaseTest, NullModelHandleIsNamedAsParameter) {
  EXPECT_TRUE(
      Fails(vtlInfer(nullptr), VTL_ERROR_BAD_PARAMETER, "Bad model parameter: " + kNullPointer));
}

TEST_F(ModelBaseTest, NamesAndInfosBeforeInputsAreDeclared) {
  // Creating through the export alone leaves the inputs undeclared, which is the state under test.
  context_.next_model = OneInOneOut();
  vtl_model model = nullptr;
  ASSERT_EQ(vtlCreateModelFromGraph(Context(), AnyGraph(), &model, nullptr, nullptr), VTL_OK);
  // Starts with a wrong count and a non-null pointer, so the checks below prove that the call
  // writes both fields even when there is nothing to list.
  vtl_strings names{7, reinterpret_cast<const char**>(&names)};
  EXPECT_EQ(vtlGetModelInputNames(model, &names), VTL_OK);
  EXPECT_EQ(names.num_items, 0u);
  EXPECT_EQ(names.items, nullptr);
  vtl_tensor_info info{};
  EXPECT_TRUE(Fails(vtlGetModelInputInfo(model, "in", &info), VTL_ERROR_BAD_PARAMETER,
                    "There are no input nodes in this model"));
  vtlReleaseModel(model);
}

// A null name is accepted only where the choice is unambiguous: it finds the single input of
// one_model, but is refused for the two inputs of two_model. Names are matched with their case.
TEST_F(ModelBaseTest, LookupByName) {
  ModelSetup two = OneInOneOut();
  two.inputs.push_back({"mask", Info(VTL_DTYPE_INT32, VTL_LAYOUT_C, {5})});
  vtl_model one_model, two_model;
  MakeModel(OneInOneOut(), &one_model);
  MakeModel(two, &two_model);
  vtl_tensor_info info{};
  ASSERT_EQ(vtlGetModelInputInfo(one_model, nullptr, &info), VTL_OK);
  EXPECT_EQ(info.shape[1], 224u);
  ASSERT_EQ(vtlGetModelInputInfo(two_model, "mask", &info), VTL_OK);
  EXPECT_EQ(info.dtype, VTL_DTYPE_INT32);
  EXPECT_TRUE(Fails(vtlGetModelInputInfo(two_model, nullptr, &info), VTL_ERROR_BAD_PARAMETER,
                    "Bad name parameter: NULL"));
  EXPECT_TRUE(Fails(vtlGetModelInputInfo(two_model, "Mask", &info), VTL_ERROR_BAD_PARAMETER,
                    "Bad input name: Mask"));
  // "in" exists as an input, so this shows that output lookup does not search the inputs.
  EXPECT_TRUE(Fails(vtlGetModelOutputInfo(two_model, "in", &info), VTL_ERROR_BAD_PARAMETER,
                    "Bad output name: in"));
  EXPECT_TRUE(Fails(vtlGetModelInputInfo(two_model, "mask", nullptr), VTL_ERROR_BAD_PARAMETER,
                    "Bad info parameter: " + kNullPointer));
}

TEST_F(ModelBaseTest, InputNamesInDeclarationOrderInNewArrays) {
  ModelSetup setup = OneInOneOut();
  // Put in front of "in" on purpose: declaration order and alphabetical order agree here, but an
  // implementation that appended or reversed would be noticed.
  setup.inputs.insert(setup.inputs.begin(), {"first", kNhwc});
  vtl_model model;
  MakeModel(setup, &model);
  vtl_strings a{}, b{};
  ASSERT_EQ(vtlGetModelInputNames(model, &a), VTL_OK);
  ASSERT_EQ(vtlGetModelInputNames(model, &b), VTL_OK);
  ASSERT_EQ(a.num_items, 2u);
  EXPECT_STREQ(a.items[0], "first");
  EXPECT_STREQ(a.items[1], "in");
  // Each call allocates a new array, which the caller releases with free. The strings are shared:
  // EXPECT_EQ compares their addresses, and they must not be freed along with the array.
  EXPECT_NE(a.items, b.items);
  EXPECT_EQ(a.items[0], b.items[0]);
  std::free(a.items);
  std::free(b.items);
}

// An override must keep the data type. Within the same layout it may only fill a dimension
// declared as 0, so [0, 224, 224, 3] takes a batch of 4 while [1, 224, 224, 3] refuses a batch of
// 2. Changing to the counterpart layout needs the dimensions permuted to match, as from NHWC [1,
// 224, 224, 3] to NCHW [1, 3, 224, 224]. A layout that cannot be converted gives an internal error
// instead of a bad parameter.
TEST_F(ModelBaseTest, OverridingInputInfo) {
  struct Case {
    const char* name;
    vtl_tensor_info declared;
    vtl_tensor_info given;
    vtl_status status;
    std::string message;
  };
  const Case cases[] = {
      {"counterpart layout with permuted dims", kNhwc,
       Info(VTL_DTYPE_FLOAT32, VTL_LAYOUT_NCHW, {1, 3, 224, 224}), VTL_OK, ""},
      {"counterpart layout, dims not permuted", kNhwc,
       Info(VTL_DTYPE_FLOAT32, VTL_LAYOUT_NCHW, {1, 224, 224, 3}), VTL_ERROR_BAD_PARAMETER,
       "Cannot override input in info (float32, NHWC, [1, 224, 224, 3]) with (float32, NCHW, [1, "
       "224, 224, 3])"},
      {"not the counterpart", kNhwc, Info(VTL_DTYPE_FLOAT32, VTL_LAYOUT_HWC, {224, 224, 3}),
       VTL_ERROR_INTERNAL, "Cannot convert NHWC layout to HWC"},
      {"other data type", kNhwc, Info(VTL_DTYPE_FLOAT16, VTL_LAYOUT_NHWC, {1, 224, 224, 3}),
       VTL_ERROR_BAD_PARAMETER,
       "Cannot override input in info (float32, NHWC, [1, 224, 224, 3]) with (float16, NHWC, [1, "
       "224, 224, 3])"},
      {"layout outside the table", kNhwc, Info(VTL_DTYPE_FLOAT32, VTL_LAYOUT_UNDEFINED, {}),
       VTL_ERROR_INTERNAL, "invalid unordered_map<K, T> key"},
      {"declared dimension changed", kNhwc,
       Info(VTL_DTYPE_FLOAT32, VTL_LAYOUT_NHWC, {2, 224, 224, 3}), VTL_ERROR_BAD_PARAMETER,
       "Cannot override input in info (float32, NHWC, [1, 224, 224, 3]) with (float32, NHWC, [2, "
       "224, 224, 3])"},
      {"unspecified batch set", Info(VTL_DTYPE_FLOAT32, VTL_LAYOUT_NHWC, {0, 224, 224, 3}),
       Info(VTL_DTYPE_FLOAT32, VTL_LAYOUT_NHWC, {4, 224, 224, 3}), VTL_OK, ""},
      {"declared undefined layout", Info(VTL_DTYPE_FLOAT32, VTL_LAYOUT_UNDEFINED, {}),
       Info(VTL_DTYPE_FLOAT32, VTL_LAYOUT_C, {3}), VTL_ERROR_INTERNAL,
       "Cannot convert Undefined layout to C"},
  };
  for (const Case& c : cases) {
    vtl_model model;
    // Every case gets its own model, so an accepted override cannot influence the next case.
    TestModel& backend = MakeModel(OneInOneOut(c.declared), &model);
    vtl_status got = vtlSetModelInputInfo(model, nullptr, &c.given);
    vtl_tensor_info now{};
    ASSERT_EQ(vtlGetModelInputInfo(model, "in", &now), VTL_OK);
    if (c.status == VTL_OK) {
      EXPECT_EQ(got, VTL_OK) << c.name << ": " << vtlGetLastError();
      // The whole struct is compared, including shape entries beyond the axes of the layout, so
      // the override has to be stored exactly as given.
      EXPECT_EQ(std::memcmp(&now, &c.given, sizeof now), 0) << c.name;
    } else {
      EXPECT_TRUE(Fails(got, c.status, c.message)) << c.name;
      // A refused override leaves the declared info in force.
      EXPECT_EQ(std::memcmp(&now, &c.declared, sizeof now), 0) << c.name;
    }
    // Neither overriding nor reading an input info initialises the model.
    EXPECT_EQ(backend.State(), VTL::MODEL_CREATED) << c.name;
  }
  vtl_model model;
  MakeModel(OneInOneOut(), &model);
  EXPECT_TRUE(Fails(vtlSetModelInputInfo(model, "in", nullptr), VTL_ERROR_BAD_PARAMETER,
                    "Bad info parameter: " + kNullPointer));
}

// The input goes from NHWC to NCHW. If the backend propagates layouts, the NHWC output is
// relabelled NCHW as well, whereas the NC output has no part in that change and stays. Only the
// label moves: out remains [1, 7, 7, 10].
TEST_F(ModelBaseTest, ChangedInputLayoutCarriesOverToOutputs) {
  for (bool propagates : {true, false}) {
    ModelSetup setup = OneInOneOut();
    setup.outputs.push_back({"logits", kOutNc});
    setup.propagates_layout = propagates;
    vtl_model model;
    MakeModel(setup, &model);
    vtl_tensor_info nchw = Info(VTL_DTYPE_FLOAT32, VTL_LAYOUT_NCHW, {1, 3, 224, 224});
    ASSERT_EQ(vtlSetModelInputInfo(model, "in", &nchw), VTL_OK);
    vtl_tensor_info out{}, logits{};
    ASSERT_EQ(vtlGetModelOutputInfo(model, "out", &out), VTL_OK);
    ASSERT_EQ(vtlGetModelOutputInfo(model, "logits", &logits), VTL_OK);
    EXPECT_EQ(out.layout, propagates ? VTL_LAYOUT_NCHW : VTL_LAYOUT_NHWC);
    EXPECT_EQ(out.shape[3], 10u) << "dimensions stay as the backend gave them";
    EXPECT_EQ(logits.layout, VTL_LAYOUT_NC);
  }
}

// A dimension of 0 means unspecified and is printed as "?". Binding, preparing and inferring all
// initialise first, so each of them meets the same refusal.
TEST_F(ModelBaseTest, UnspecifiedInputDimensionRefusedAtInitialisation) {
  vtl_tensor_info batchless = Info(VTL_DTYPE_FLOAT32, VTL_LAYOUT_NHWC, {0, 224, 224, 3});
  vtl_model model;
  TestModel& backend = MakeModel(OneInOneOut(batchless), &model);
  const std::string message =
      "Input in has unspecified dimensions: (float32, NHWC, [?, 224, 224, 3])";
  EXPECT_TRUE(
      Fails(vtlSetModelInput(model, "in", MakeTensor(kNhwc)), VTL_ERROR_MODEL_NOT_READY, message));
  EXPECT_TRUE(Fails(vtlPrepareModel(model), VTL_ERROR_MODEL_NOT_READY, message));
  EXPECT_TRUE(Fails(vtlInfer(model), VTL_ERROR_MODEL_NOT_READY, message));
  // The dimension check comes before the first backend call, so the backend never sees an
  // incomplete input info.
  EXPECT_TRUE(backend.calls.empty());
  vtl_tensor_info batch4 = Info(VTL_DTYPE_FLOAT32, VTL_LAYOUT_NHWC, {4, 224, 224, 3});
  // Filling in the batch is enough to recover; the same model can then be initialised.
  ASSERT_EQ(vtlSetModelInputInfo(model, "in", &batch4), VTL_OK);
  EXPECT_EQ(vtlSetModelInput(model, "in", MakeTensor(batch4)), VTL_OK) << vtlGetLastError();
  // The backend receives the overridden info, not the declared one with its batch of 0.
  EXPECT_EQ(backend.inputs_seen.back().shape[0], 4u);
}

TEST_F(ModelBaseTest, BindingChecksTheTensor) {
  vtl_model model;
  TestModel& backend = MakeModel(OneInOneOut(), &model);
  EXPECT_TRUE(Fails(vtlSetModelInput(model, "in", nullptr), VTL_ERROR_BAD_PARAMETER,
                    "Bad input parameter: " + kNullPointer));
  EXPECT_TRUE(Fails(vtlSetModelOutput(model, "out", nullptr), VTL_ERROR_BAD_PARAMETER,
                    "Bad output parameter: " + kNullPointer));
  EXPECT_TRUE(Fails(vtlSetModelInput(model, "nope", MakeTensor(kNhwc)), VTL_ERROR_BAD_PARAMETER,
                    "Bad input name: nope"));
  vtl_tensor_info nchw = Info(VTL_DTYPE_FLOAT32, VTL_LAYOUT_NCHW, {1, 3, 224, 224});
  EXPECT_TRUE(Fails(vtlSetModelInput(model, "in", MakeTensor(nchw)), VTL_ERROR_BAD_PARAMETER,
                    "Bad tensor info: (float32, NCHW, [1, 3, 224, 224]), expected: (float32, "
                    "NHWC, [1, 224, 224, 3])"));
  vtl_tensor_info extra = kNhwc;
  // NHWC has four axes, so the comparison ignores shape[4]. Comparing the structs byte by byte
  // would refuse this tensor.
  extra.shape[4] = 9;  // beyond the layout's axes
  EXPECT_EQ(vtlSetModelInput(model, nullptr, MakeTensor(extra)), VTL_OK);
  EXPECT_EQ(backend.calls.back(), "DoSetInput in");
  // Switched on after the model has been initialised, so the backend's permission has to be looked
  // up at each binding for the next call to succeed.
  backend.setup.accepts_any_tensor = true;
  EXPECT_EQ(vtlSetModelInput(model, "in", MakeTensor(nchw)), VTL_OK);
}

TEST_F(ModelBaseTest, PreparationNeedsEveryBinding) {
  vtl_model model;
  TestModel& backend = MakeModel(OneInOneOut(), &model);
  // Initialisation happens before the bindings are checked, so the failed call still moves the
  // model forward to MODEL_INITIALISED.
  EXPECT_TRUE(
      Fails(vtlPrepareModel(model), VTL_ERROR_MODEL_NOT_READY, "Input tensor is not set: in"));
  EXPECT_EQ(backend.State(), VTL::MODEL_INITIALISED);
  // Two bindings of the same input must not pass for one input and one output. A plain counter
  // would reach 2 here and let the inference below go ahead without an output tensor.
  ASSERT_EQ(vtlSetModelInput(model, "in", MakeTensor(kNhwc)), VTL_OK);
  ASSERT_EQ(vtlSetModelInput(model, "in", MakeTensor(kNhwc)), VTL_OK);  // rebinding counts once
  EXPECT_TRUE(Fails(vtlInfer(model), VTL_ERROR_MODEL_NOT_READY, "Output tensor is not set: out"));
  ASSERT_EQ(vtlSetModelOutput(model, "out", MakeTensor(kOutNhwc)), VTL_OK);
  // Inference prepares the model itself once both bindings are present.
  EXPECT_EQ(vtlInfer(model), VTL_OK);
  EXPECT_EQ(backend.State(), VTL::MODEL_PREPARED);
}

TEST_F(ModelBaseTest, LazyInitialisationAndPreparationRunOnce) {
  vtl_model model;
  TestModel& backend = BoundModel(&model);
  ASSERT_EQ(vtlInfer(model), VTL_OK);
  ASSERT_EQ(vtlInfer(model), VTL_OK);
  ASSERT_EQ(vtlResetModelStates(model), VTL_OK);
  ASSERT_EQ(vtlPrepareModel(model), VTL_OK);
  // The first three calls and "DoSetInput in" come from binding the input, "DoSetOutput out" from
  // binding the output. The first inference adds DoPrepare and DoInfer, the second only DoInfer.
  // The last vtlPrepareModel adds nothing, because the model is already prepared.
  const std::vector<std::string> expected = {
      "DoSetInputInfo in", "DoGetOutputInfo", "DoInit",  "DoSetInput in", "DoSetOutput out",
      "DoPrepare",         "DoInfer",         "DoInfer", "DoResetStates"};
  EXPECT_EQ(backend.calls, expected);
}

TEST_F(ModelBaseTest, InputOverrideReinitialisesAndKeepsBindings) {
  vtl_model model;
  TestModel& backend = BoundModel(&model);
  ASSERT_EQ(vtlInfer(model), VTL_OK);
  // Drops the log of the first initialisation, so that only the repeated work is compared below.
  backend.calls.clear();
  vtl_tensor_info wrong = Info(VTL_DTYPE_FLOAT16, VTL_LAYOUT_NHWC, {1, 224, 224, 3});
  EXPECT_EQ(vtlSetModelInputInfo(model, "in", &wrong), VTL_ERROR_BAD_PARAMETER);
  EXPECT_EQ(backend.State(), VTL::MODEL_CREATED) << "a failing override also drops the state";
  ASSERT_EQ(vtlInfer(model), VTL_OK);
  // There is no DoSetInput or DoSetOutput in this list: the earlier bindings still count, and the
  // backend is not handed the tensors again. A backend must therefore hold on to them across a
  // second DoInit.
  const std::vector<std::string> expected = {"DoSetInputInfo in", "DoGetOutputInfo", "DoInit",
                                             "DoPrepare", "DoInfer"};
  EXPECT_EQ(backend.calls, expected);
}

TEST_F(ModelBaseTest, BindingKeepsAPreparedModelPrepared) {
  vtl_model model;
  TestModel& backend = BoundModel(&model);
  ASSERT_EQ(vtlPrepareModel(model), VTL_OK);
  // Replacing a tensor keeps the preparation, so the next inference need not repeat it.
  ASSERT_EQ(vtlSetModelInput(model, "in", MakeTensor(kNhwc)), VTL_OK);
  EXPECT_EQ(backend.State(), VTL::MODEL_PREPARED);
  // Unbinding steps back only to MODEL_INITIALISED, since the infos are still valid but the
  // bindings are not. Invalidate below goes all the way back to MODEL_CREATED.
  backend.UnbindAll();
  EXPECT_EQ(backend.State(), VTL::MODEL_INITIALISED);
  EXPECT_TRUE(Fails(vtlInfer(model), VTL_ERROR_MODEL_NOT_READY, "Input tensor is not set: in"));
  backend.Invalidate();
  EXPECT_EQ(backend.State(), VTL::MODEL_CREATED);
}

TEST_F(ModelBaseTest, SettingOutputNames) {
  vtl_model model;
  TestModel& backend = BoundModel(&model);
  ASSERT_EQ(vtlPrepareModel(model), VTL_OK);
  // The null sits in the second entry, so the message has to name index 1.
  const char* with_null[] = {"a", nullptr};
  vtl_strings bad_entry{2, with_null};
  EXPECT_TRUE(Fails(vtlSetModelOutputNames(model, &bad_entry), VTL_ERROR_BAD_PARAMETER,
                    "Bad names->items[1] parameter: NULL"));
  // Null items are refused because the count is 1; with a count of 0 the same pointer is accepted
  // further down.
  vtl_strings null_items{1, nullptr};
  EXPECT_TRUE(Fails(vtlSetModelOutputNames(model, &null_items), VTL_ERROR_BAD_PARAMETER,
                    "Bad names->items parameter: " + kNullPointer));
  EXPECT_EQ(backend.State(), VTL::MODEL_PREPARED) << "refused lists change nothing";

  // Repeated names are accepted. The name list keeps both entries, while the infos are keyed by
  // name and end up with a single "x".
  const char* repeated[] = {"x", "x"};
  vtl_strings names{2, repeated};
  ASSERT_EQ(vtlSetModelOutputNames(model, &names), VTL_OK);
  // New output names invalidate what the backend prepared, so the next use has to initialise
  // again.
  EXPECT_EQ(backend.State(), VTL::MODEL_CREATED);
  vtl_strings got{};
  ASSERT_EQ(vtlGetModelOutputNames(model, &got), VTL_OK);
  ASSERT_EQ(got.num_items, 2u);
  EXPECT_STREQ(got.items[1], "x");
  std::free(got.items);
  EXPECT_EQ(backend.OutputInfos().size(), 1u);
  // The info of "out" is not carried over to the new name; the entry for "x" starts out all zero.
  vtl_tensor_info zero{};
  EXPECT_EQ(std::memcmp(&backend.OutputInfos().at("x"), &zero, sizeof zero), 0);

  vtl_strings none{0, nullptr};
  ASSERT_EQ(vtlSetModelOutputNames(model, &none), VTL_OK);
  // got still holds the array freed above, and the call overwrites that pointer with null instead
  // of reading it.
  ASSERT_EQ(vtlGetModelOutputNames(model, &got), VTL_OK);
  EXPECT_EQ(got.num_items, 0u);
  EXPECT_EQ(got.items, nullptr);
}

TEST_F(ModelBaseTest, MemoryInfoAndOutputInfoInitialise) {
  vtl_model model;
  TestModel& backend = MakeModel(OneInOneOut(), &model);
  vtl_tensor_info info{};
  EXPECT_TRUE(Fails(vtlGetModelOutputInfo(model, "out", nullptr), VTL_ERROR_BAD_PARAMETER,
                    "Bad info parameter: " + kNullPointer));
  EXPECT_TRUE(Fails(vtlGetModelMemoryInfo(model, nullptr), VTL_ERROR_BAD_PARAMETER,
                    "Bad info parameter: " + kNullPointer));
  EXPECT_TRUE(backend.calls.empty()) << "null pointers are refused before initialising";
  vtl_memory_info memory{};
  // A memory query needs an initialised model and brings it to that state itself, without
  // requiring bindings or preparation.
  ASSERT_EQ(vtlGetModelMemoryInfo(model, &memory), VTL_OK);
  EXPECT_EQ(memory.total_size, 1024u);
  EXPECT_EQ(backend.State(), VTL::MODEL_INITIALISED);
  ASSERT_EQ(vtlGetModelOutputInfo(model, nullptr, &info), VTL_OK);
  EXPECT_EQ(info.shape[3], 10u);
}

TEST_F(ModelBaseTest, UnsupportedRequests) {
  vtl_model model;
  MakeModel(OneInOneOut(), &model);
  int32_t value = 0;
  // Each call is wrapped in a lambda so that it runs inside the loop, right before its error is
  // checked. The null pointers among the arguments do not matter: a backend without the feature
  // reports that first. The trailing spaces belong to the messages.
  const std::pair<std::function<vtl_status()>, const char*> cases[] = {
      {[&] { return vtlGetModelQOS(model, nullptr, nullptr); }, "no support for QOS input "},
      {[&] { return vtlSetModelDynamicParam(model, "k", 1); },
       "no support for dynamic param input "},
      {[&] { return vtlGetModelDynamicParam(model, "k", &value); },
       "no support for dynamic param input "},
      {[&] { return vtlGetModelInputScaleFactor(model, nullptr, nullptr); },
       "no support for get input scales "},
      {[&] { return vtlGetModelOutputScaleFactor(model, nullptr, nullptr); },
       "no support for get output scales "},
  };
  for (const auto& [call, message] : cases)
    EXPECT_TRUE(Fails(call(), VTL_ERROR_UNSUPPORTED_DATA, message)) << message;
}

TEST_F(ModelBaseTest, DynamicParameterTravelsBitForBit) {
  ModelSetup setup = OneInOneOut();
  // Without this setting the backend refuses dynamic parameters as unsupported.
  setup.keeps_dynamic_params = true;
  vtl_model model;
  TestModel& backend = MakeModel(setup, &model);
  ASSERT_EQ(vtlSetModelDynamicParam(model, "k", -2), VTL_OK);
  // -2 is stored as the unsigned 32-bit value 4294967294 and turns back into -2 on reading, so no
  // range check or clamping may come between the two.
  EXPECT_EQ(backend.dynamic_params.at("k"), 0xFFFFFFFEu);
  int32_t value = 0;
  ASSERT_EQ(vtlGetModelDynamicParam(model, "k", &value), VTL_OK);
  EXPECT_EQ(value, -2);
}

TEST_F(ModelBaseTest, DeclaringInputs) {
  vtl_model model;
  TestModel& backend = MakeModel(OneInOneOut(), &model);
  vtl_tensor_info nchw = Info(VTL_DTYPE_FLOAT32, VTL_LAYOUT_NCHW, {1, 3, 224, 224});
  // This override is set only so that the end of the test can show it being discarded.
  ASSERT_EQ(vtlSetModelInputInfo(model, "in", &nchw), VTL_OK);
  try {
    // Called directly and not through an export, so the failure arrives as an exception instead of
    // a status. The refused entry must not be left behind, which the name check after the block
    // confirms.
    backend.SetInputs({{"late", Info(VTL_DTYPE_UNDEFINED, VTL_LAYOUT_C, {2})}});
    FAIL();
  } catch (const VTL::Exception& e) {
    EXPECT_EQ(e.GetStatus(), VTL_ERROR_INTERNAL);
    EXPECT_STREQ(e.what(), "Data type is not specified: (unknown dtype 0, C, [2])");
  }
  EXPECT_EQ(backend.InputNames(), std::vector<std::string>{"in"});
  // "in" is declared a second time with a different info, and "extra" is new. The first
  // declaration wins for "in", "extra" is appended, and the override set above is lost.
  backend.SetInputs({{"in", kOutNhwc}, {"extra", kOutNc}});
  EXPECT_EQ(backend.InputNames(), (std::vector<std::string>{"in", "extra"}));
  vtl_tensor_info info{};
  ASSERT_EQ(vtlGetModelInputInfo(model, "in", &info), VTL_OK);
  EXPECT_EQ(std::memcmp(&info, &kNhwc, sizeof info), 0) << "declared entry kept, override gone";
}

TEST_F(ModelBaseTest, QosStoreAndScales) {
  TestModel& model = MakeModel(OneInOneOut());
  const char* keys[] = {"priority", "fps"};
  int32_t values[] = {300, 30};
  vtl_strings list{2, keys};
  model.SetQos(&list, values);
  values[0] = 256;
  model.SetQos(&list, values);
  int32_t got = 0;
  model.GetQosValue("priority", &got);
  // The result is neither the later value 256 nor the sum 556 of the two calls, so neither plain
  // replacement nor plain addition of repeated keys would pass.
  EXPECT_EQ(got, 512);
  // "latency" was not set and reads as 0, overwriting the 512 left in got, whereas "gops" is
  // refused as a name.
  model.GetQosValue("latency", &got);
  EXPECT_EQ(got, 0);
  EXPECT_THROW(model.GetQosValue("gops", &got), VTL::Exception);
  vtl_strings null_items{1, nullptr};
  EXPECT_THROW(model.SetQos(&null_items, values), VTL::Exception);

  const float in[] = {0.5f}, out[] = {2.0f, 4.0f};
  // Both directions need at least one scale; an empty list on either side is refused.
  EXPECT_THROW(model.SetScales({}, out), VTL::Exception);
  EXPECT_THROW(model.SetScales(in, {}), VTL::Exception);
  model.SetScales(in, out);
  const float* data = nullptr;
  size_t count = 0;
  // The two lists differ in length, one input scale against two output scales, so a count of 2
  // shows that the right one is returned.
  model.GetOutputScaleData(&data, &count);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(data[1], 4.0f);
  try {
    // A null place for the pointer is refused even though the count has a valid one.
    model.GetInputScaleData(nullptr, &count);
    FAIL();
  } catch (const VTL::Exception& e) {
    EXPECT_EQ(std::string(e.what()), "Bad scale_ptr parameter: " + kNullPointer);
  }
}

TEST_F(ModelBaseTest, ReleaseDestroysTheBackendModel) {
  bool destroyed = false;
  context_.next_model = OneInOneOut();
  vtl_model model = nullptr;
  ASSERT_EQ(vtlCreateModelFromGraph(Context(), AnyGraph(), &model, nullptr, nullptr), VTL_OK);
  // The context creates the model, so the flag can only be attached afterwards. It lives outside
  // the model because last_model must not be followed once the release has destroyed it.
  context_.last_model->destroyed = &destroyed;
  vtlReleaseModel(model);
  EXPECT_TRUE(destroyed);
}

}  // namespace
}  // namespace vtl_test
