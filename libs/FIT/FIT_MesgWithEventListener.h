// Receives messages that carry an event (session, lap, event, activity, length) through their
// common interface.
#pragma once

namespace fit {

class MesgWithEvent;

class MesgWithEventListener {
 public:
  virtual ~MesgWithEventListener() = default;
  virtual void OnMesg(MesgWithEvent& mesg) = 0;
};

}  // namespace fit
