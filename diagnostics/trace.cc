/*
 * Sends named performance events to the platform's tracing through a provider registered during
 * static initialisation. The platform reports listeners through a callback that stores their
 * level, and IsTracing combines that level with an environment switch and an API switch. Events
 * are written from destructors: a Trace collects streamed text and sends it when it goes out of
 * scope. A TraceBlock first copies its text into a second Trace, which must outlive it, so the
 * begin and end events carry the same arguments.
 */
#include "diagnostics/trace.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/tracing/provider.h"

namespace vtl::tracelogging {
namespace {

namespace pt = platform::tracing;

// A level_plus_one of 0 means that no listener is enabled.
struct ProviderStateRecord {
  std::atomic<uint32_t> level_plus_one{0};
  std::atomic<uint64_t> match_any{0};
  std::atomic<uint64_t> match_all{0};
  uint64_t handle = 0;
};

// {6C3B1F0A-52E4-4D8B-9A71-3E0F2B7C5D19}
constexpr pt::Guid kProviderGuid = {
    0x6C3B1F0A, 0x52E4, 0x4D8B, {0x9A, 0x71, 0x3E, 0x0F, 0x2B, 0x7C, 0x5D, 0x19}};

// Size (26, little endian) followed by the provider name and its zero byte.
constexpr char kProviderTraits[26] = "\x1A\x00VTLTraceLoggingProvider";
static_assert(sizeof(kProviderTraits) == 26);

// Size (33), tag 0, event name, then each field's name and its type (2: zero-terminated string).
constexpr char kEventMetadataText[] = "\x21\x00\x00PerformanceTracer\0Event\0\x02" "Arg\0\x02";
constexpr uint32_t kEventMetadataSize = sizeof(kEventMetadataText) - 1;  // without the literal's NUL
// 3 leading bytes, 18 for the event name, 7 for Event and 5 for Arg make 33, the 0x21 in the first
// byte.
static_assert(kEventMetadataSize == 33);

constexpr pt::EventDescriptor kEventDescriptor = {0, 0, 11, 5, 0, 0, 0};

void EnableCallback(const pt::Guid*, uint32_t control_code, uint8_t level, uint64_t match_any,
                    uint64_t match_all, void* context) {
  if (!context) return;
  auto* state = static_cast<ProviderStateRecord*>(context);
  if (control_code == pt::CONTROL_ENABLE) {
    // Level 4 is stored as 5 and level 5 as 6; level 0 becomes 256, so it passes any threshold.
    state->level_plus_one.store(level == 0 ? 256u : level + 1u, std::memory_order_relaxed);
    state->match_any.store(match_any, std::memory_order_relaxed);
    state->match_all.store(match_all, std::memory_order_relaxed);
  } else if (control_code == pt::CONTROL_DISABLE) {
    state->level_plus_one.store(0, std::memory_order_relaxed);
  }
}

ProviderStateRecord ProviderState;

struct ProviderRegistration {
  ProviderRegistration() {
    if (pt::EventRegister(kProviderGuid, EnableCallback, &ProviderState, &ProviderState.handle) ==
        0) {
      pt::EventSetInformation(ProviderState.handle, pt::kProviderTraitsInformation,
                              kProviderTraits, sizeof kProviderTraits);
    } else {
      ProviderState.handle = 0;
    }
  }
  ~ProviderRegistration() {
    const uint64_t handle = ProviderState.handle;
    // Tracing is turned off before the handle goes away; the local copy keeps the handle for the
    // final call.
    ProviderState.level_plus_one.store(0, std::memory_order_relaxed);
    ProviderState.handle = 0;
    pt::EventUnregister(handle);
  }
};

// The two values must follow the field order of the metadata, Event then Arg. Sizes include the
// zero byte, so "ab" takes 3, and text after an embedded zero is cut.
void WriteEvent(const std::string& name, const std::string& arg) {
  const pt::DataDescriptor data[4] = {
      {kProviderTraits, sizeof kProviderTraits, pt::DATA_PROVIDER_METADATA},
      {kEventMetadataText, kEventMetadataSize, pt::DATA_EVENT_METADATA},
      {name.c_str(), static_cast<uint32_t>(std::strlen(name.c_str()) + 1), pt::DATA_USER},
      {arg.c_str(), static_cast<uint32_t>(std::strlen(arg.c_str()) + 1), pt::DATA_USER},
  };
  pt::EventWriteTransfer(ProviderState.handle, kEventDescriptor, nullptr, nullptr, 4, data);
}

}  // namespace

bool IsEnabledByEnvironment() {
  const char* value = std::getenv("VTL_TL_ENABLE");
  if (!value) return false;
  std::string text(value);
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text == "true" || text == "yes" || text == "on" || text == "1";
}

std::atomic<bool> EnvironmentEnabled{IsEnabledByEnvironment()};
std::atomic<bool> ApiEnabled{false};
namespace {
ProviderRegistration Registration;
}

// Passing false does not stop tracing that the environment switched on.
void SetEnabled(bool enabled) { ApiEnabled.store(enabled, std::memory_order_relaxed); }

// The level test passes for listener levels of 5 and above, and for 0.
bool IsTracing() {
  return (EnvironmentEnabled.load(std::memory_order_relaxed) ||
          ApiEnabled.load(std::memory_order_relaxed)) &&
         ProviderState.level_plus_one.load(std::memory_order_relaxed) > 5;
}

// The state at destruction decides, not the one at construction. An exception leaving a destructor
// would end the process, hence the catch.
Trace::~Trace() {
  if (!IsTracing()) return;
  try {
    WriteEvent(name, str());
  } catch (...) {
    // The event is dropped.
  }
}

TraceBlock::TraceBlock(const std::string& operation, Trace* end_trace)
    : Trace(operation + ": Begin"), end(end_trace) {
  end->name += ": End";
}

// This body runs before ~Trace, which then writes the begin event.
TraceBlock::~TraceBlock() {
  try {
    *end << str();
  } catch (...) {
  }
}

}  // namespace vtl::tracelogging
