// Collects listeners of messages with events. Decoding hands it every session, lap, event,
// activity and length message, which it accepts without passing them on; only Broadcast calls
// its listeners.
#pragma once

#include <vector>

#include "FIT_MesgWithEventListener.h"

namespace fit {

class MesgWithEventBroadcaster : public MesgWithEventListener {
 public:
  void AddListener(MesgWithEventListener& listener);
  // Accepts the message and does nothing with it.
  void OnMesg(MesgWithEvent& mesg) override;
  // Calls every listener in registration order.
  void Broadcast(MesgWithEvent& mesg);

 private:
  std::vector<MesgWithEventListener*> listeners_;
};

}  // namespace fit
