#include "FIT_MesgWithEventBroadcaster.h"

#include <cstddef>

namespace fit {

void MesgWithEventBroadcaster::AddListener(MesgWithEventListener& listener) { listeners_.push_back(&listener); }

void MesgWithEventBroadcaster::OnMesg(MesgWithEvent&) {}

void MesgWithEventBroadcaster::Broadcast(MesgWithEvent& mesg) {
  // By position, rereading the length: a listener added during the walk is called in it too.
  for (std::size_t i = 0; i < listeners_.size(); ++i) listeners_[i]->OnMesg(mesg);
}

}  // namespace fit
