/*
 * Keeps a table of registered providers and connects them to at most one listener in the process.
 * Attaching a listener stores its level and masks and tells the providers through their callbacks;
 * written events are then copied and passed to it. One mutex guards all of this and stays held
 * during callbacks and OnEvent, so neither may call back into these functions on the same thread.
 */
#include "platform/tracing/provider.h"

#include <map>
#include <mutex>

namespace platform::tracing {
namespace {

struct Registration {
  Guid provider;
  EnableCallback callback;
  void* context;
};

struct State {
  std::mutex mutex;
  std::map<uint64_t, Registration> registrations;
  // Handles count up from 1 and are not reused, so 0 is never a registered handle.
  uint64_t next_handle = 1;
  Listener* listener = nullptr;
  uint8_t level = 0;
  uint64_t match_any = 0;
  uint64_t match_all = 0;
};

State& GetState() {
  static State* state = new State;  // outlives every provider's unregistration at exit
  return *state;
}

void Notify(const Registration& r, uint32_t code, const State& s) {
  if (r.callback) r.callback(&r.provider, code, s.level, s.match_any, s.match_all, r.context);
}

}  // namespace

uint32_t EventRegister(const Guid& provider, EnableCallback callback, void* context,
                       uint64_t* handle) {
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  const uint64_t h = s.next_handle++;
  auto& r = s.registrations[h] = Registration{provider, callback, context};
  *handle = h;
  // A provider that registers after the listener was attached is enabled here, with the stored
  // level and masks.
  if (s.listener) Notify(r, CONTROL_ENABLE, s);
  return 0;
}

uint32_t EventSetInformation(uint64_t handle, int, const void*, uint32_t) {
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  // The information itself is ignored; the result just tells whether the handle is registered.
  return s.registrations.count(handle) ? 0 : 6;
}

uint32_t EventWriteTransfer(uint64_t handle, const EventDescriptor& descriptor, const Guid*,
                            const Guid*, uint32_t count, const DataDescriptor* data) {
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  if (!s.registrations.count(handle)) return 6;
  // Without a listener the event is dropped and the write still succeeds.
  if (!s.listener) return 0;
  // The bytes are copied, and blobs[i] pairs with types[i]. Level and masks are not applied here;
  // they are only reported to the callbacks.
  CapturedEvent event{descriptor, {}, {}};
  for (uint32_t i = 0; i < count; ++i) {
    const auto* bytes = static_cast<const uint8_t*>(data[i].ptr);
    event.blobs.emplace_back(bytes, bytes + data[i].size);
    event.types.push_back(data[i].type);
  }
  s.listener->OnEvent(event);
  return 0;
}

uint32_t EventUnregister(uint64_t handle) {
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  return s.registrations.erase(handle) ? 0 : 6;
}

void AttachListener(Listener* listener, uint8_t level, uint64_t match_any, uint64_t match_all) {
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  s.listener = listener;
  s.level = level;
  s.match_any = match_any;
  s.match_all = match_all;
  for (auto& [h, r] : s.registrations) Notify(r, CONTROL_ENABLE, s);
}

void DetachListener() {
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  s.listener = nullptr;
  // The callbacks still receive the level and masks of the last attachment, as only the listener
  // is cleared.
  for (auto& [h, r] : s.registrations) Notify(r, CONTROL_DISABLE, s);
}

void SendControlCode(uint32_t control_code) {
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  for (auto& [h, r] : s.registrations) Notify(r, control_code, s);
}

}  // namespace platform::tracing
