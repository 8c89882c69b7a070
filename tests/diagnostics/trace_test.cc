/*
 * Checks when a traced operation writes its begin and end events, and the bytes they carry. An
 * event reaches the recorder only if the tracing switch is on and a listener with a fitting level
 * is attached. Both settings outlive a single test, so the fixture resets them after each one.
 */
#include "diagnostics/trace.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/tracing/provider.h"
#include "vtl/vtl.h"

namespace {

namespace pt = platform::tracing;

struct Recorder : pt::Listener {
  std::vector<pt::CapturedEvent> events;
  void OnEvent(const pt::CapturedEvent& event) override { events.push_back(event); }
  // Blobs 0 and 1 hold metadata; 2 and 3 hold the label and the argument text. They are read as C
  // strings, so both must end in a zero byte.
  std::vector<std::string> Fields(size_t i) const {
    const auto& e = events.at(i);
    return {reinterpret_cast<const char*>(e.blobs.at(2).data()),
            reinterpret_cast<const char*>(e.blobs.at(3).data())};
  }
};

class Tracer : public testing::Test {
 protected:
  // Detaching comes before the fixture is destroyed, as the listener is one of its members and
  // would be left dangling.
  void TearDown() override {
    pt::DetachListener();
    vtl::tracelogging::SetEnabled(false);
  }
  void TracedOperation() {
    // The end event is written when this object leaves its scope. The block gets its address,
    // which is how "model=7" appears in both events.
    vtl::tracelogging::Trace end("ORU.DoInfer");
    vtl::tracelogging::TraceBlock("ORU.DoInfer", &end) << "model=" << 7;
  }
  Recorder recorder;
};

TEST_F(Tracer, WritesBeginAndEndWhenBothSwitchesAllow) {
  // If the environment had already switched tracing on, the "switched off" check below would fail
  // for the wrong reason.
  ASSERT_FALSE(vtl::tracelogging::EnvironmentEnabled.load());
  pt::AttachListener(&recorder, 5);
  TracedOperation();
  EXPECT_TRUE(recorder.events.empty()) << "switched off";

  vtlSetPerformanceTraceEnabled(nullptr, VTL_TRUE);
  TracedOperation();
  ASSERT_EQ(recorder.events.size(), 2u);
  EXPECT_EQ(recorder.Fields(0), (std::vector<std::string>{"ORU.DoInfer: Begin", "model=7"}));
  EXPECT_EQ(recorder.Fields(1), (std::vector<std::string>{"ORU.DoInfer: End", "model=7"}));

  const pt::CapturedEvent& e = recorder.events[0];
  EXPECT_EQ(e.descriptor.channel, 11);
  EXPECT_EQ(e.descriptor.level, 5);
  ASSERT_EQ(e.blobs.size(), 4u);
  EXPECT_EQ(e.types[0], pt::DATA_PROVIDER_METADATA);
  EXPECT_EQ(e.types[1], pt::DATA_EVENT_METADATA);
  const std::string traits(e.blobs[0].begin(), e.blobs[0].end());
  // 0x1A is 26, the size of the whole blob: 2 size bytes, 23 characters and the closing zero. The
  // explicit length keeps the embedded zeros.
  EXPECT_EQ(traits, std::string("\x1A\x00VTLTraceLoggingProvider\0", 26));
  const std::string metadata(e.blobs[1].begin(), e.blobs[1].end());
  // 0x21 is 33, again the full size. The literal is split after \x02 because the A of "Arg" would
  // otherwise be read as another hex digit.
  EXPECT_EQ(metadata, std::string("\x21\x00\x00PerformanceTracer\0Event\0\x02" "Arg\0\x02", 33));

  vtlSetPerformanceTraceEnabled(nullptr, VTL_FALSE);
  TracedOperation();
  EXPECT_EQ(recorder.events.size(), 2u);
}

TEST_F(Tracer, ListenerLevel) {
  vtl::tracelogging::SetEnabled(true);
  struct Case {
    uint8_t level;
    size_t events;
  };
  // The events have level 5, so a listener at 4 gets none and one at 5 gets both. Level 0 does not
  // filter.
  for (const Case c : {Case{4, 0}, Case{5, 2}, Case{0, 2}, Case{255, 2}}) {
    recorder.events.clear();
    pt::AttachListener(&recorder, c.level);
    TracedOperation();
    EXPECT_EQ(recorder.events.size(), c.events) << int(c.level);
  }
  pt::SendControlCode(pt::CONTROL_CAPTURE_STATE);
  recorder.events.clear();
  TracedOperation();
  EXPECT_EQ(recorder.events.size(), 2u) << "other control codes change nothing";
  pt::DetachListener();
  TracedOperation();
  EXPECT_EQ(recorder.events.size(), 2u);
}

TEST_F(Tracer, EndEventOnException) {
  vtl::tracelogging::SetEnabled(true);
  pt::AttachListener(&recorder, 5);
  // Stack unwinding destroys the Trace object before the handler runs, so the end event is written
  // for a failed operation too.
  try {
    vtl::tracelogging::Trace end("op");
    vtl::tracelogging::TraceBlock("op", &end) << "arg";
    throw std::runtime_error("fail");
  } catch (const std::exception&) {
  }
  ASSERT_EQ(recorder.events.size(), 2u);
  EXPECT_EQ(recorder.Fields(1)[0], "op: End");
}

TEST_F(Tracer, EnvironmentSwitchValues) {
  struct Case {
    const char* value;
    bool on;
  };
  // Only whole words count, in either case and without trimming: "yEs" turns tracing on, " on" and
  // "enabled" do not.
  const Case cases[] = {{"TRUE", true}, {"ON", true},     {"1", true},         {"yEs", true},
                        {"0", false},   {"false", false}, {"enabled", false}, {"", false},
                        {" on", false}};
  for (const Case& c : cases) {
    setenv("VTL_TL_ENABLE", c.value, 1);
    EXPECT_EQ(vtl::tracelogging::IsEnabledByEnvironment(), c.on) << c.value;
  }
  unsetenv("VTL_TL_ENABLE");
  EXPECT_FALSE(vtl::tracelogging::IsEnabledByEnvironment());
}

}  // namespace
