// Receives each complete FIT data message.
#pragma once

namespace fit {

class Mesg;

class MesgListener {
 public:
  virtual ~MesgListener() = default;
  virtual void OnMesg(Mesg& mesg) = 0;
};

}  // namespace fit
