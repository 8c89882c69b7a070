/*
 * Loads graphs from JSON descriptions and runs jobs on them in the simulated device runtime. A
 * description and an attribute set go through the manager's loadGraph and come back as a graph
 * with input and output buffers. A test fills the inputs, enqueues a job with parameter values,
 * waits on its future and then reads the outputs. The hooks for device memory, delays and failures
 * are shared by the process, so a test that changes one must restore it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <thread>

#include "oru/sys_manager_ext.h"
#include "platform/halvo/test_hooks.h"
#include "platform/oru/test_hooks.h"

namespace {

using Bytes = std::pair<unsigned char*, size_t>;

// The five outputs cover the possible sources: an input, an attribute, a parameter at 32 and at 16
// bits, and no source at all. The dtype may be a name or an explicit pair of kind and bit width.
const char* kDescription = R"({
  "inputs": [{"name": "image", "dtype": "float32", "shape": [1, 2, 2, 3]}],
  "outputs": [
    {"name": "same", "dtype": "float32", "shape": [1, 2, 2, 3], "from": "image"},
    {"name": "table", "dtype": "uint8", "shape": [4], "from_attribute": "weights"},
    {"name": "gain", "dtype": "uint32", "shape": [2], "from_param": "gain"},
    {"name": "wide", "dtype": {"kind": 3, "bit_width": 16}, "shape": [3], "from_param": "gain"},
    {"name": "zero", "dtype": "int8", "shape": [5]}
  ]})";

class OruRuntime : public ::testing::Test {
 protected:
  // The stream ends with this call, so loadGraph has to read the whole description before it
  // returns.
  ORU::Graph Load(const std::string& description) {
    std::istringstream stream(description);
    return manager.loadGraph(stream, attrs);
  }
  // Gives the refusal text, or "loaded" on success. A loaded graph is dropped at once, so its
  // buffers are gone before the caller looks at the counters.
  std::string LoadError(const std::string& description) {
    try {
      Load(description);
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    return "loaded";
  }
  void SetUp() override { attrs->set_attribute("weights", Bytes{weights, sizeof weights}); }

  // The attribute is handed over as a pointer and a length, not as bytes. Members are destroyed in
  // reverse order, so declaring weights ahead of attrs keeps the bytes valid for as long as the
  // fixture holds the set.
  unsigned char weights[4] = {9, 8, 7, 6};
  std::shared_ptr<pim::Attrs> attrs{pim::Attrs::create()};
  ORU::SysManagerExt manager{nullptr};
};

TEST_F(OruRuntime, BuffersFollowTheDescription) {
  ORU::Graph graph = Load(kDescription);
  auto inputs = graph.get_input_buffers();
  auto outputs = graph.get_output_buffers();
  ASSERT_EQ(inputs.size(), 1u);
  ASSERT_EQ(outputs.size(), 5u);
  const pim::Tensor* image = inputs[0]->get_tensor();
  EXPECT_EQ(image->get_name(), "image");
  EXPECT_EQ(image->get_shape(), (std::vector<int32_t>{1, 2, 2, 3}));
  EXPECT_EQ(image->get_data_type().kind, 4);
  EXPECT_EQ(image->get_data_type().bit_width, 32);
  EXPECT_EQ(outputs[3]->get_tensor()->get_data_type().kind, 3);
  EXPECT_EQ(outputs[3]->get_tensor()->get_data_type().bit_width, 16);
  EXPECT_EQ(outputs[4]->get_data({}).second, 5u);
  ORU::Graph empty("empty", "", 0);
  EXPECT_TRUE(empty.get_input_buffers().empty());
  // Moving a graph hands over the same buffers, so pointers taken before the move stay usable.
  empty = std::move(graph);
  EXPECT_EQ(empty.get_input_buffers(), inputs);
}

TEST_F(OruRuntime, JobWritesEveryOutput) {
  ORU::Graph graph = Load(kDescription);
  auto [in, in_size] = graph.get_input_buffers()[0]->get_data({});
  // The input has 12 floats, 48 bytes, so each byte gets a different value and a shifted copy
  // would show.
  for (size_t i = 0; i < in_size; ++i) in[i] = static_cast<unsigned char>(i);
  auto outputs = graph.get_output_buffers();
  // The output without a source is filled with a pattern first; zeros afterwards prove that the
  // job writes it and does not merely leave a fresh buffer alone.
  std::memset(outputs[4]->get_data({}).first, 0x77, 5);
  ORU::DynamicParamValues params;
  params.Set("gain", 0x01020304);
  // Waiting on the future comes before any read, because the outputs are complete only when the
  // job is.
  manager.enqueueJob(&graph, &params).get();

  EXPECT_EQ(std::memcmp(outputs[0]->get_data({}).first, in, in_size), 0);
  EXPECT_EQ(std::memcmp(outputs[1]->get_data({}).first, weights, 4), 0);
  uint32_t gain[2];
  std::memcpy(gain, outputs[2]->get_data({}).first, sizeof gain);
  EXPECT_EQ(gain[0], 0x01020304u);
  EXPECT_EQ(gain[1], 0x01020304u);
  uint16_t wide[3];
  std::memcpy(wide, outputs[3]->get_data({}).first, sizeof wide);
  // A parameter is cut to the element width, keeping the low bits: 0x01020304 becomes 0x0304 in 16
  // bits.
  EXPECT_EQ(wide[2], 0x0304u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(outputs[4]->get_data({}).first[i], 0);

  // A parameter that was not set writes zero; the job neither fails nor keeps the value of the
  // previous run.
  ORU::DynamicParamValues unset;
  manager.enqueueJob(&graph, &unset).get();
  std::memcpy(gain, outputs[2]->get_data({}).first, sizeof gain);
  EXPECT_EQ(gain[0], 0u);
}

TEST_F(OruRuntime, RefusesBadDescriptions) {
  const char* image = R"({"name": "image", "dtype": "float32", "shape": [4]})";
  // Puts one output beside a valid input of 4 floats, 16 bytes, so that the output is the sole
  // reason for a refusal.
  auto with_output = [&](const std::string& output) {
    return std::string(R"({"inputs": [)") + image + R"(], "outputs": [)" + output + "]}";
  };
  // Each message is a fragment that must occur somewhere in the error. Sizes are compared in
  // bytes: 5 floats make 20 bytes against the 16 of the input.
  struct Case {
    std::string description;
    const char* message;
  } cases[] = {
      {"", "malformed JSON"},
      {"{\"inputs\": [", "malformed JSON"},
      {"[]", "the description is not an object"},
      {R"({"inputs": [], "layers": []})", "unknown field 'layers'"},
      {R"({"inputs": {}})", "'inputs' must be an array"},
      {R"({"inputs": [{"name": "x", "dtype": "float64", "shape": [1]}]})",
       "unknown dtype 'float64'"},
      {R"({"inputs": [{"name": "x", "dtype": "uint8", "shape": [2, -3]}]})",
       "negative dimension -3"},
      {R"({"inputs": [{"name": "x", "dtype": "uint8"}]})", "'shape' must be an array"},
      {R"({"inputs": [{"dtype": "uint8", "shape": [1]}]})", "'name' must be a string"},
      {R"({"inputs": [{"name": "x", "dtype": {"kind": 1}, "shape": [1]}]})",
       "needs 'kind' and 'bit_width'"},
      {R"({"inputs": [{"name": "x", "dtype": {"kind": 1, "bit_width": 0}, "shape": [1]}]})",
       "bit_width must be positive"},
      {with_output(R"({"name": "o", "dtype": "float32", "shape": [4], "from": "nothing"})"),
       "output 'o': unknown input 'nothing'"},
      {with_output(R"({"name": "o", "dtype": "float32", "shape": [5], "from": "image"})"),
       "output 'o': 20 bytes, but input 'image' has 16"},
      {with_output(R"({"name": "o", "dtype": "uint8", "shape": [5], "from_attribute": "weights"})"),
       "output 'o': 5 bytes, but attribute 'weights' has 4"},
      {with_output(R"({"name": "o", "dtype": "uint8", "shape": [4], "from_attribute": "bias"})"),
       "missing attribute 'bias'"},
      {with_output(
           R"({"name": "o", "dtype": "float32", "shape": [4], "from": "image", "from_param": "p"})"),
       "at most one of"},
      {with_output(
           R"({"name": "o", "dtype": {"kind": 1, "bit_width": 4}, "shape": [4], "from_param": "p"})"),
       "from_param needs elements"},
  };
  for (const auto& c : cases) {
    const std::string error = LoadError(c.description);
    EXPECT_NE(error.find(c.message), std::string::npos) << c.description << "\n -> " << error;
    // Whatever the cause, the text starts with the same prefix, so callers can tell a bad
    // description from other errors.
    EXPECT_EQ(error.rfind("graph description: ", 0), 0u) << error;
  }
}

// The simulated device's memory for one test; the build's setting again afterwards.
class ScopedDeviceMemory {
 public:
  explicit ScopedDeviceMemory(uint64_t bytes) { ORU::testing::SetDeviceMemory(bytes); }
  ~ScopedDeviceMemory() { ORU::testing::SetDeviceMemory(configured_); }

 private:
  // This initializer runs before the constructor body, so it saves the old setting before the new
  // one replaces it. The destructor then restores it even when a failed assertion leaves the test
  // early.
  uint64_t configured_ = ORU::testing::DeviceMemory();
};

// Buffers of one graph share the device's memory; a graph beyond it allocates nothing.
TEST_F(OruRuntime, GraphsMustFitTheDeviceMemory) {
  // Each case sets its own limit; this object is here to restore the setting at the end.
  ScopedDeviceMemory memory(100);
  // 40 + 40 + 20 bytes, and a packed 4-bit tensor of 3 elements (2 bytes) added by some cases.
  const std::string fits = R"({
    "inputs": [{"name": "a", "dtype": "float32", "shape": [10]}],
    "outputs": [{"name": "b", "dtype": "uint8", "shape": [40], "from": "a"},
                {"name": "c", "dtype": "int16", "shape": [10])";
  // The first string stops inside its last output, so a case can close it or append this one.
  // Three elements of 4 bits round up to 2 bytes, raising the total from 100 to 102.
  const std::string packed =
      R"(, {"name": "d", "dtype": {"kind": 1, "bit_width": 4}, "shape": [3]})";
  // The limit is inclusive: 102 bytes fit in 102 and fail in 101. In the cases that load, memory
  // equals the total size and so also serves as the expected allocation.
  const struct {
    uint64_t memory;
    std::string description;
    std::string error;
  } cases[] = {
      {100, fits + "}]}", ""},
      {102, fits + "}" + packed + "]}", ""},
      {101, fits + "}" + packed + "]}",
       "graph description: the buffers take 102 bytes, more than the 101 bytes of device memory"},
      {0, R"({"inputs": [{"name": "none", "dtype": "uint8", "shape": [0]}]})", ""},
      {0, R"({"inputs": [{"name": "one", "dtype": "uint8", "shape": [1]}]})",
       "graph description: the buffers take 1 bytes, more than the 0 bytes of device memory"},
  };
  for (const auto& c : cases) {
    ORU::testing::SetDeviceMemory(c.memory);
    const int live = pim::testing::LiveTensorBuffers();
    const uint64_t allocated = pim::testing::TensorBytesAllocated();
    const std::string error = LoadError(c.description);
    if (c.error.empty()) {
      EXPECT_EQ(error, "loaded") << c.description;
      // The graph is already gone here, yet the difference is the full size: this counter adds up
      // allocations and does not fall when memory is freed.
      EXPECT_EQ(pim::testing::TensorBytesAllocated() - allocated, c.memory) << c.description;
    } else {
      EXPECT_EQ(error, c.error);
      // The total is checked before the first buffer is made, so a refused graph leaves nothing
      // half allocated.
      EXPECT_EQ(pim::testing::TensorBytesAllocated(), allocated) << c.description;
    }
    EXPECT_EQ(pim::testing::LiveTensorBuffers(), live);
  }
}

// Tensors of nearly 4 GiB each, the largest a buffer may be, fail at once and allocate nothing.
TEST_F(OruRuntime, TensorsBeyondTheDeviceMemoryAllocateNothing) {
  ScopedDeviceMemory memory(1 << 30);
  // 2147483447 elements of 2 bytes are 4294966894 bytes, 402 short of 2^32, so each tensor passes
  // its own size limit and the device limit has to refuse it.
  const std::string tensor = R"({"name": "same", "dtype": "uint16", "shape": [2147483447, 1, 1]})";
  const uint64_t allocated = pim::testing::TensorBytesAllocated();
  EXPECT_EQ(LoadError(R"({"inputs": [)" + tensor + "]}"),
            "graph description: the buffers take 4294966894 bytes, more than the 1073741824 "
            "bytes of device memory");
  // Three such tensors add up to more than 32 bits can hold; a 32-bit sum would wrap and report a
  // wrong total.
  EXPECT_EQ(
      LoadError(R"({"inputs": [)" + tensor + ", " + tensor + "], \"outputs\": [" + tensor + "]}"),
      "graph description: the buffers take 12884900682 bytes, more than the 1073741824 "
      "bytes of device memory");
  // A buffer of 2^32 bytes or more is refused on its own.
  EXPECT_EQ(LoadError(R"({"inputs": [{"name": "x", "dtype": "uint16", "shape": [2147483648]}]})"),
            "graph description: input 'x': dimension is too large");
  // The dimension itself is acceptable here, but 1073741824 elements of 4 bytes make exactly 2^32
  // bytes. The case before fails earlier, on a dimension above the signed 32-bit maximum.
  EXPECT_EQ(LoadError(R"({"inputs": [{"name": "x", "dtype": "uint32", "shape": [1073741824]}]})"),
            "graph description: input 'x': tensor x: too large");
  EXPECT_EQ(pim::testing::TensorBytesAllocated(), allocated);
}

TEST_F(OruRuntime, GraphKeepsItsAttributeSetAlive) {
  const int live = pim::testing::LiveAttrs();
  {
    ORU::Graph graph = Load(kDescription);
    // The fixture gives up its reference, so the count can stay the same only if the graph holds
    // one. The set goes when the graph does.
    attrs.reset();
    EXPECT_EQ(pim::testing::LiveAttrs(), live);
  }
  EXPECT_EQ(pim::testing::LiveAttrs(), live - 1);
}

TEST_F(OruRuntime, WaitForAllResultsWaitsForEveryJob) {
  ORU::Graph graph = Load(kDescription);
  ORU::DynamicParamValues params;
  // The delay keeps jobs unfinished when the wait starts; with instant jobs the test could pass
  // even if waitForAllResults did nothing.
  ORU::testing::SetJobDelay(std::chrono::milliseconds(5));
  std::vector<std::future<int32_t>> futures;
  // Jobs receive the addresses of the graph and the parameters, so both must live until the last
  // job ends.
  for (int i = 0; i < 4; ++i) futures.push_back(manager.enqueueJob(&graph, &params));
  manager.waitForAllResults();
  ORU::testing::SetJobDelay(std::chrono::microseconds(0));
  for (auto& f : futures) {
    // A wait of zero seconds merely polls, so a ready state is owed to waitForAllResults and not
    // to this call.
    EXPECT_EQ(f.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(f.get(), 0);
  }
}

TEST_F(OruRuntime, HooksFailLoadingAndGiveInvalidFutures) {
  ORU::testing::SetLoadGraphFailure("refused by test");
  EXPECT_EQ(LoadError(kDescription), "refused by test");
  // A null message turns the failure off again.
  ORU::testing::SetLoadGraphFailure(nullptr);
  ORU::Graph graph = Load(kDescription);
  const int init_calls = ORU::testing::InitCalls();
  manager.init();
  EXPECT_EQ(ORU::testing::InitCalls(), init_calls + 1);
  ORU::testing::SetInvalidFutures(true);
  // An invalid future has no result to wait for, so the test asks for valid() and does not call
  // get().
  EXPECT_FALSE(manager.enqueueJob(&graph, nullptr).valid());
  ORU::testing::SetInvalidFutures(false);
  // The starting count is taken after the call with the invalid future, so that call has no part
  // in the comparison.
  const int jobs = ORU::testing::JobsRun();
  // Null parameters are accepted even though two outputs of this graph draw on one.
  manager.enqueueJob(&graph, nullptr).get();
  EXPECT_EQ(ORU::testing::JobsRun(), jobs + 1);
}

// The text of the exception that reading `key` throws.
template <class Error>
std::string GetError(ORU::DynamicParamValues& params, const std::string& key) {
  // Other exception types are not caught and fail the test, so a call checks the type as well as
  // the text.
  try {
    params.Get(key);
  } catch (const Error& e) {
    return e.what();
  }
  return "no error";
}

TEST(OruDynamicParams, SetGetAndTheirFailures) {
  ORU::DynamicParamValues params;
  params.Set("k", 1);
  // A second Set replaces the value, and keys are case-sensitive: "K" is not found below.
  params.Set("k", 0xFFFFFFFF);
  params.Set("", 7);
  EXPECT_EQ(params.Get("k"), 0xFFFFFFFFu);
  EXPECT_EQ(params.Get(""), 7u);
  EXPECT_EQ(GetError<std::out_of_range>(params, "K"), "invalid map<K, T> key");
  // Writing to values directly bypasses Set, which is how an empty entry and one of the wrong type
  // get in. Reading needs exactly unsigned int: the int 5 is not converted, and an empty std::any
  // reports its type as void.
  params.values["empty"] = std::any();
  params.values["int"] = 5;
  EXPECT_EQ(
      GetError<std::runtime_error>(params, "empty"),
      "No access / bad_cast for empty\nstd::any type : void\nRequested type : unsigned int\n");
  EXPECT_EQ(GetError<std::runtime_error>(params, "int"),
            "No access / bad_cast for int\nstd::any type : int\nRequested type : unsigned int\n");
}

TEST(OruDynamicParams, ConcurrentSetAndGet) {
  ORU::DynamicParamValues params;
  // The key must exist before the threads start: a Get that throws inside a thread would end the
  // whole program.
  params.Set("a", 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (uint32_t i = 0; i < 1000; ++i) {
        // Threads 1 and 3 write 0 to 999 while threads 0 and 2 read, so a value of 1000 or more
        // could come only from a damaged read.
        if (t % 2)
          params.Set("a", i);
        else
          EXPECT_LT(params.Get("a"), 1000u);
      }
    });
  }
  // All threads use params by reference, so they are joined before it goes out of scope.
  for (auto& t : threads) t.join();
}

}  // namespace
