// The interface of the typed messages that carry an event: session, lap, event, activity and
// length.
#pragma once

#include <cstdint>

namespace fit {

class MesgWithEvent {
 public:
  virtual ~MesgWithEvent() = default;
  virtual uint32_t GetTimestamp() const = 0;
  virtual void SetTimestamp(uint32_t timestamp) = 0;
  virtual uint8_t GetEvent() const = 0;
  virtual void SetEvent(uint8_t event) = 0;
  virtual uint8_t GetEventType() const = 0;
  virtual void SetEventType(uint8_t eventType) = 0;
  virtual uint8_t GetEventGroup() const = 0;
  virtual void SetEventGroup(uint8_t eventGroup) = 0;
};

}  // namespace fit
