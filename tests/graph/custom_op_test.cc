// Caller-defined operation types: the registry, creation through the callback, threads.
#include <cstring>
#include <string>
#include <thread>

#include "ops/op_type_registry.h"
#include "tests/support/graph_builder.h"
#include "tests/support/log_capture.h"
#include "tests/support/status.h"

namespace vtl_test {
namespace {

using namespace VTL;

// What the callbacks of these tests saw and are to do; per thread, as the callbacks run on the
// creating thread.
struct CallbackScript {
  // Declared in this order on every call until a test changes the list.
  std::vector<std::pair<vtl_dtype, vtl_layout>> outputs;
  // Reported after the outputs, in order. More than one entry lets a test see which error wins,
  // and the message may be null.
  std::vector<std::pair<vtl_status, const char*>> errors;
  // Copies, so that a test can inspect them once the callback has returned.
  std::vector<vtl_tensor_info> seen_inputs;
  std::string seen_data;
  bool data_was_null = false;
  int calls = 0;
};
// A new thread starts with an empty script, not with that of the test that launched it, and has to
// fill in its own.
thread_local CallbackScript script;

// Default callback of these tests: it records what the context offers, then plays back the script.
// Outputs come before errors, so a failing call has already declared its outputs and creation has
// to discard them.
void Scripted(const vtl_custom_op_context* context) {
  ++script.calls;
  script.seen_inputs.assign(context->inputs, context->inputs + context->num_inputs);
  script.data_was_null = context->data == nullptr;
  // Reads the data as a C string, so whatever a test passes must include its terminating zero. A
  // call without data leaves the text of an earlier call in place; data_was_null tells the two
  // apart.
  if (context->data) script.seen_data = static_cast<const char*>(context->data);
  for (auto [dtype, layout] : script.outputs) context->add_output(dtype, layout);
  for (auto [status, message] : script.errors) context->set_error(status, message);
}

// Gives each test a freshly registered type driven by the script, and removes the types again at
// the end, since registrations are not tied to the graph of the test.
class CustomOpTest : public GraphTest {
 protected:
  CustomOpTest() {
    // The script outlives a single test on this thread, so what an earlier test left in it has to
    // go first.
    script = CallbackScript{};
    // Registering a name twice is refused, so the running number keeps the names of different
    // tests apart.
    type_ = Register("TestType" + std::to_string(++counter_));
  }
  ~CustomOpTest() override {
    for (vtl_op_type t : registered_) vtlUnregisterGraphOpType(nullptr, t);
  }

  vtl_op_type Register(const std::string& name, vtl_custom_op_callback callback = Scripted) {
    vtl_graph_op_type_spec spec{name.c_str(), nullptr, callback};
    vtl_op_type type{};
    EXPECT_EQ(vtlRegisterGraphOpType(nullptr, &spec, &type), VTL_OK) << vtlGetLastError();
    registered_.push_back(type);
    return type;
  }
  void Unregister(vtl_op_type type) {
    EXPECT_EQ(vtlUnregisterGraphOpType(nullptr, type), VTL_OK);
    // Takes the type off the cleanup list, otherwise the destructor would unregister it a second
    // time.
    std::erase(registered_, type);
  }
  // The description points into the vector passed in, which is why it is taken by reference: it
  // has to outlive the description and must not grow in the meantime. The size counts the
  // terminating zero, so "attrs" gives 6 bytes.
  vtl_op_desc Custom(const char* name, std::vector<vtl_op>& inputs, const char* data = nullptr) {
    vtl_op_desc d = Desc(type_, name);
    d.custom.num_inputs = inputs.size();
    d.custom.inputs = inputs.data();
    d.custom.data = data;
    d.custom.data_size = data ? std::strlen(data) + 1 : 0;
    return d;
  }

  static inline int counter_ = 0;
  vtl_op_type type_{};
  std::vector<vtl_op_type> registered_;
};

TEST_F(CustomOpTest, Registry) {
  const std::string name = "Registry" + std::to_string(counter_);
  const vtl_op_type first = Register(name);
  const vtl_op_type second = Register(name + "b");
  EXPECT_GE(first, 9001);
  // Codes are handed out one after the other, so this holds as long as nothing else registers
  // between the two calls.
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(FindGraphOpType(name), first);
  EXPECT_EQ(GetGraphOpTypeName(first), name);
  Unregister(first);
  EXPECT_EQ(FindGraphOpType(name), 0);
  EXPECT_EQ(GetGraphOpTypeName(first), "");
  // The name is free again after unregistering, but its old code is not: the new registration gets
  // the code after the second one.
  EXPECT_EQ(Register(name), second + 1) << "codes are never handed out twice";
  EXPECT_EQ(FindGraphOpType("never registered"), 0);

  vtl_graph_op_type_spec spec{name.c_str(), nullptr, Scripted};
  vtl_op_type type{};
  EXPECT_TRUE(Fails(vtlRegisterGraphOpType(nullptr, &spec, &type), VTL_ERROR_BAD_PARAMETER,
                    "Custom operation with such name already registered: " + name));
  // Differs from the registered name only in case and must still be accepted, so names are
  // compared case-sensitively.
  const std::string upper = "REGISTRY" + std::to_string(counter_);
  Register(upper);
  spec = {nullptr, nullptr, Scripted};
  EXPECT_TRUE(Fails(vtlRegisterGraphOpType(nullptr, &spec, &type), VTL_ERROR_BAD_PARAMETER,
                    "Bad op_type_name parameter: NULL"));
  // Marks the current position of the counter, so that the registration after the refused one can
  // show that no code was skipped.
  const vtl_op_type before = Register(name + "c");
  spec = {"no callback", nullptr, nullptr};
  EXPECT_TRUE(Fails(vtlRegisterGraphOpType(nullptr, &spec, &type), VTL_ERROR_BAD_PARAMETER,
                    "Bad callback parameter: " + kNullPointer));
  EXPECT_EQ(Register(name + "d"), before + 1) << "a refused callback takes no code";

  // The name is registered again by now, though under a newer code. Unregistering goes by code, so
  // the old one must still be unknown.
  EXPECT_TRUE(Fails(vtlUnregisterGraphOpType(nullptr, first), VTL_ERROR_BAD_PARAMETER,
                    "Operation is not registered: " + std::to_string(first)));
  // Built-in types are not in this registry. The message prints their name, whereas an
  // unregistered custom code appears as a number.
  EXPECT_TRUE(Fails(vtlUnregisterGraphOpType(nullptr, VTL_OP_ADD), VTL_ERROR_BAD_PARAMETER,
                    "Operation is not registered: Add"));
}

TEST_F(CustomOpTest, CodesStopAtTheirMaximum) {
  GraphOpTypeRegistry& registry = Registry();
  const int32_t saved = registry.last_code;
  // The largest int32 value, so there is no next code to hand out. The call must fail, leave the
  // counter alone and not keep the name.
  registry.last_code = 2147483647;
  vtl_graph_op_type_spec spec{"Last", nullptr, Scripted};
  vtl_op_type type{};
  EXPECT_EQ(vtlRegisterGraphOpType(nullptr, &spec, &type), VTL_ERROR_INTERNAL);
  EXPECT_EQ(registry.last_code, 2147483647);
  EXPECT_EQ(FindGraphOpType("Last"), 0);
  // The registry is shared with the tests that run after this one; without the reset they could
  // register nothing.
  registry.last_code = saved;
}

TEST_F(CustomOpTest, CallbackDeclaresTheOutputs) {
  std::vector<vtl_op> inputs = {Placeholder("a", VTL_DTYPE_FLOAT16, VTL_LAYOUT_NHWC),
                                Const("b", VTL_DTYPE_UINT8, VTL_LAYOUT_C)};
  // Chosen to differ from the inputs, a float16 NHWC and a uint8 C, so outputs copied from the
  // inputs would be noticed.
  script.outputs = {{VTL_DTYPE_FLOAT32, VTL_LAYOUT_NCHW}, {VTL_DTYPE_INT32, VTL_LAYOUT_C}};
  AbstractOp& op = *FromHandle(Create(Custom("custom", inputs, "attrs")));
  EXPECT_EQ(op.GetType(), type_);
  EXPECT_EQ(op.GetOutputLayout(0), VTL_LAYOUT_NCHW);
  EXPECT_EQ(op.GetOutputDataType(1), VTL_DTYPE_INT32);
  // Five letters and the terminating zero: the bytes are kept by size, not as a string.
  EXPECT_EQ(GetParamsAs<CustomParams>(op).attributes.size(), 6u);
  EXPECT_EQ(GetParamsAs<CustomParams>(op).inputs[1], FromHandle(inputs[1])->GetOutput(0));
  ASSERT_EQ(script.seen_inputs.size(), 2u);
  EXPECT_EQ(script.seen_inputs[0].dtype, VTL_DTYPE_FLOAT16);
  EXPECT_EQ(script.seen_inputs[0].layout, VTL_LAYOUT_NHWC);
  // The placeholder's first dimension is unspecified, and the callback sees it as 0.
  EXPECT_EQ(script.seen_inputs[0].shape[0], 0u);
  EXPECT_EQ(script.seen_inputs[1].dtype, VTL_DTYPE_UINT8);
  EXPECT_EQ(script.seen_data, "attrs");
  EXPECT_EQ(G().FindNode("a")->consumers.size(), 1u);

  // No outputs: accepted, listed as an output; a zero size gives no data.
  script.outputs.clear();
  vtl_op_desc none = Custom("none", inputs, "x");
  // The pointer stays set while the size becomes 0. The size decides, and the callback must get
  // null.
  none.custom.data_size = 0;
  Create(none);
  EXPECT_TRUE(script.data_was_null);
  EXPECT_TRUE(G().FindNode("none")->op->GetParams().output_layouts.empty());
  vtl_strings outputs{};
  ASSERT_EQ(vtlGetGraphOutputNames(graph_, &outputs), VTL_OK);
  // The two are "custom" and "none". Both input nodes have consumers and are therefore not listed,
  // while "none" counts although it declares no outputs.
  ASSERT_EQ(outputs.num_items, 2u);
  EXPECT_STREQ(outputs.items[1], "none");
}

TEST_F(CustomOpTest, CallbackErrors) {
  std::vector<vtl_op> inputs = {Placeholder("a")};
  script.outputs = {{VTL_DTYPE_FLOAT32, VTL_LAYOUT_NCHW}};
  // Two errors from one call: the first must win, in both status and message.
  script.errors = {{VTL_ERROR_UNSUPPORTED_DATA, "no such mode"}, {VTL_ERROR_INTERNAL, "second"}};
  EXPECT_TRUE(Refuses(Custom("c", inputs), VTL_ERROR_UNSUPPORTED_DATA, "no such mode"));
  // A refused creation must not leave an edge behind on its inputs.
  EXPECT_TRUE(G().FindNode("a")->consumers.empty());

  // A null message is allowed and becomes an empty one. The name "c" can be used again because the
  // refused attempt did not take it.
  script.errors = {{VTL_ERROR_BAD_MODEL, nullptr}};
  EXPECT_TRUE(Refuses(Custom("c", inputs), VTL_ERROR_BAD_MODEL, ""));

  // Reporting VTL_OK is not a failure, so the operation is created even though an error was set.
  script.errors = {{VTL_OK, "not an error"}};
  Create(Custom("c", inputs));
  script.errors.clear();
  Create(Custom("d", inputs));  // the earlier failures do not leak into this one

  // Now the callback itself succeeds, but what it declared is checked afterwards: an output needs
  // a layout and, in the next step, a data type.
  script.outputs = {{VTL_DTYPE_FLOAT32, VTL_LAYOUT_UNDEFINED}};
  EXPECT_TRUE(
      Refuses(Custom("e", inputs), VTL_ERROR_INTERNAL, "Unspecified operation output layout"));
  script.outputs = {{VTL_DTYPE_UNDEFINED, VTL_LAYOUT_C}};
  EXPECT_TRUE(
      Refuses(Custom("e", inputs), VTL_ERROR_INTERNAL, "Unspecified operation output data type"));

  std::vector<vtl_op> with_null = {inputs[0], nullptr};
  EXPECT_TRUE(
      Refuses(Custom("e", with_null), VTL_ERROR_BAD_PARAMETER, "Bad abstract operation handle"));
  vtl_op_desc no_array = Custom("e", inputs);
  // The count is still 1, so a missing array is an error. With a count of 0 further down, the same
  // null pointer is fine.
  no_array.custom.inputs = nullptr;
  EXPECT_TRUE(Refuses(no_array, VTL_ERROR_BAD_PARAMETER, "Bad inputs parameter: " + kNullPointer));
  no_array.custom.num_inputs = 0;
  script.outputs = {{VTL_DTYPE_FLOAT32, VTL_LAYOUT_C}};
  Create(no_array);
}

TEST_F(CustomOpTest, UnregisteredTypesAreRefusedAndPrintAsNumbers) {
  std::vector<vtl_op> inputs;
  script.outputs = {{VTL_DTYPE_FLOAT32, VTL_LAYOUT_C}};
  vtl_op made = Create(Custom("made", inputs));
  // Has to be read while the type is registered; afterwards the lookup gives an empty string.
  const std::string name = GetGraphOpTypeName(type_);
  {
    LogCapture capture(LOG_DEBUG);
    Create(Custom("traced", inputs));
    EXPECT_NE(capture.Take().find("op_type: " + name + ", op_name: traced"), std::string::npos);
  }
  // From here on the code has no name, so the messages below print the number.
  Unregister(type_);
  EXPECT_TRUE(Refuses(Custom("after", inputs), VTL_ERROR_BAD_PARAMETER,
                      "Unsupported operation type: " + std::to_string(type_)));
  vtl_op_desc desc{};
  // An operation created earlier can no longer be described once its type is gone, though it stays
  // in the graph and keeps its outputs.
  EXPECT_TRUE(Fails(vtlGetOperationDesc(made, &desc), VTL_ERROR_NOT_IMPLEMENTED,
                    "Cannot get description for operation: made:" + std::to_string(type_)));
  EXPECT_EQ(FromHandle(made)->GetOutputDataType(0), VTL_DTYPE_FLOAT32) << "existing ops stay";
}

// A callback that creates a caller-defined operation itself on the same thread.
vtl_graph nested_graph = nullptr;
// The callback receives nothing but its context, so the graph and the inner type reach it through
// these globals, which the test sets first.
vtl_op_type nested_inner_type{};
// Declares one output before and one after the nested calls, so that a nested creation which reset
// or replaced the outer record would lose or misplace one of them. The nested type uses the
// scripted callback, which is why the script is changed in here.
void Outer(const vtl_custom_op_context* context) {
  context->add_output(VTL_DTYPE_FLOAT32, VTL_LAYOUT_NCHW);
  vtl_op_desc inner = Desc(nested_inner_type, "inner");
  vtl_op made = nullptr;
  // The first nested call fails on purpose: its error must not turn into a failure of the outer
  // creation.
  script.errors = {{VTL_ERROR_UNSUPPORTED_DATA, "inner failed"}};
  EXPECT_EQ(vtlCreateOperation(nested_graph, &inner, &made), VTL_ERROR_UNSUPPORTED_DATA);
  script.errors.clear();
  inner.op_name = "inner2";
  EXPECT_EQ(vtlCreateOperation(nested_graph, &inner, &made), VTL_OK);
  context->add_output(VTL_DTYPE_INT32, VTL_LAYOUT_C);
}

TEST_F(CustomOpTest, NestedCreationKeepsTheOuterRecord) {
  nested_graph = graph_;
  nested_inner_type = type_;
  // float16 HW is used by the inner operation alone, so an output that strayed into the outer
  // record would be recognisable.
  script.outputs = {{VTL_DTYPE_FLOAT16, VTL_LAYOUT_HW}};
  vtl_op_desc outer = Desc(Register("Outer" + std::to_string(counter_), Outer), "outer");
  AbstractOp& op = *FromHandle(Create(outer));
  // Exactly two: the inner output was not added, and neither outer one was lost.
  ASSERT_EQ(op.GetParams().output_layouts.size(), 2u);
  EXPECT_EQ(op.GetOutputDataType(0), VTL_DTYPE_FLOAT32);
  EXPECT_EQ(op.GetOutputDataType(1), VTL_DTYPE_INT32);
  EXPECT_EQ(op.GetName(), "outer");
  EXPECT_EQ(G().FindNode("inner2")->op->GetOutputLayout(0), VTL_LAYOUT_HW);
}

TEST_F(CustomOpTest, ThreadsHaveTheirOwnRecords) {
  std::vector<vtl_op> inputs = {Placeholder("a")};
  // Copied so that the threads capture a plain value and not the fixture.
  const vtl_op_type type = type_;
  // Runs in both threads, one succeeding and one failing throughout, and reports back through the
  // pointers. Each thread has its own graph, so what they could still mix up is the per-call
  // record and the last error.
  auto create_in_own_graph = [type](vtl_dtype dtype, bool fail, std::string* last_error,
                                    size_t* outputs) {
    script = CallbackScript{};
    for (int i = 0; i < 3; ++i) script.outputs.push_back({dtype, VTL_LAYOUT_C});
    if (fail) script.errors = {{VTL_ERROR_UNSUPPORTED_DATA, "thread failure"}};
    vtl_graph graph = nullptr;
    vtlCreateGraph(nullptr, &graph);
    // Many rounds, to make it likely that the callbacks of the two threads overlap.
    for (int i = 0; i < 200; ++i) {
      const std::string name = "op" + std::to_string(i);
      vtl_op_desc d = Desc(type, name.c_str());
      vtl_op op = nullptr;
      const vtl_status status = vtlCreateOperation(graph, &d, &op);
      // Catches a call that succeeds in the failing thread or fails in the other; the text then
      // stays in place of the last error.
      if ((status != VTL_OK) != fail) *last_error = "unexpected status";
      // A failing call leaves the handle null, so the count keeps its initial 0 in that thread.
      if (op) *outputs = FromHandle(op)->GetParams().output_layouts.size();
    }
    // The last error belongs to the thread, so it has to be read here and not after the join.
    if (last_error->empty()) *last_error = vtlGetLastError();
    vtlReleaseGraph(graph);
  };
  std::string error_a, error_b;
  size_t outputs_a = 0, outputs_b = 0;
  std::thread a(create_in_own_graph, VTL_DTYPE_FLOAT32, false, &error_a, &outputs_a);
  std::thread b(create_in_own_graph, VTL_DTYPE_INT32, true, &error_b, &outputs_b);
  a.join();
  b.join();
  // Still empty although the other thread failed 200 times.
  EXPECT_EQ(error_a, "");
  EXPECT_EQ(outputs_a, 3u);
  EXPECT_EQ(error_b, "thread failure");
  EXPECT_EQ(outputs_b, 0u);
}

TEST_F(CustomOpTest, DescribedInputsArePerThread) {
  std::vector<vtl_op> inputs = {Placeholder("a"), Placeholder("b")};
  script.outputs = {{VTL_DTYPE_FLOAT32, VTL_LAYOUT_C}};
  vtl_op first = Create(Custom("first", inputs, "bytes"));
  // Another length and another order than the first operation, so that a mix-up of the two
  // descriptions shows in both count and content. A repeated input is fine.
  std::vector<vtl_op> reversed = {inputs[1], inputs[0], inputs[1]};
  vtl_op second = Create(Custom("second", reversed));
  vtl_op_desc desc{};
  ASSERT_EQ(vtlGetOperationDesc(first, &desc), VTL_OK);
  EXPECT_EQ(desc.op_type, type_);
  EXPECT_STREQ(desc.op_name, "first");
  ASSERT_EQ(desc.custom.num_inputs, 2u);
  EXPECT_EQ(desc.custom.inputs[0], inputs[0]);
  EXPECT_EQ(desc.custom.inputs[1], inputs[1]);
  // The operation was created with data, but its description doesn't hand the bytes back.
  EXPECT_EQ(desc.custom.data_size, 0u);
  EXPECT_EQ(desc.custom.data, nullptr);
  // Points into storage owned by the library, which a description made on another thread must not
  // touch.
  const vtl_op* array = desc.custom.inputs;
  // Joined at once, so nothing runs in parallel: the question is whether the threads share the
  // storage, not how they are timed.
  std::thread([&] {
    vtl_op_desc other{};
    EXPECT_EQ(vtlGetOperationDesc(second, &other), VTL_OK);
    EXPECT_EQ(other.custom.num_inputs, 3u);
  }).join();
  EXPECT_EQ(array[0], inputs[0]) << "another thread's description leaves this one alone";
  // The same thread asks again and gets the second operation's inputs; the old array pointer is
  // not used after this.
  ASSERT_EQ(vtlGetOperationDesc(second, &desc), VTL_OK);
  EXPECT_EQ(desc.custom.num_inputs, 3u);
  EXPECT_EQ(desc.custom.inputs[0], inputs[1]);
}

}  // namespace
}  // namespace vtl_test
