// A small event-provider layer: providers register with an enable callback and write events made
// of data blobs. Nothing outside the process can enable a provider here; an in-process listener
// (for tests) enables providers at a level and receives every event with its bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::tracing {

struct Guid {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
};

struct EventDescriptor {
  uint16_t id;
  uint8_t version;
  uint8_t channel;
  uint8_t level;
  uint8_t opcode;
  uint16_t task;
  uint64_t keyword;
};

enum DataDescriptorType : uint8_t {
  DATA_USER = 0,
  DATA_EVENT_METADATA = 1,
  DATA_PROVIDER_METADATA = 2,
};

struct DataDescriptor {
  const void* ptr;
  uint32_t size;
  DataDescriptorType type;
};

enum ControlCode : uint32_t {
  CONTROL_DISABLE = 0,
  CONTROL_ENABLE = 1,
  CONTROL_CAPTURE_STATE = 2,
};

constexpr int kProviderTraitsInformation = 2;

using EnableCallback = void (*)(const Guid* source, uint32_t control_code, uint8_t level,
                                uint64_t match_any, uint64_t match_all, void* context);

// 0 on success.
uint32_t EventRegister(const Guid& provider, EnableCallback callback, void* context,
                       uint64_t* handle);
uint32_t EventSetInformation(uint64_t handle, int information_class, const void* information,
                             uint32_t size);
uint32_t EventWriteTransfer(uint64_t handle, const EventDescriptor& descriptor,
                            const Guid* activity_id, const Guid* related_activity_id,
                            uint32_t count, const DataDescriptor* data);
uint32_t EventUnregister(uint64_t handle);

// In-process consumer of events.
struct CapturedEvent {
  EventDescriptor descriptor;
  std::vector<std::vector<uint8_t>> blobs;
  std::vector<DataDescriptorType> types;
};

class Listener {
 public:
  virtual ~Listener() = default;
  virtual void OnEvent(const CapturedEvent& event) = 0;
};

// Enables every registered provider at `level` for `listener` (and providers registered later);
// DetachListener disables them again. One listener at a time.
void AttachListener(Listener* listener, uint8_t level, uint64_t match_any = ~0ull,
                    uint64_t match_all = 0);
void DetachListener();
// Sends a control code other than enable or disable to every registered provider.
void SendControlCode(uint32_t control_code);

}  // namespace platform::tracing
