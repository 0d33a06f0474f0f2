#include "FIT_MesgBroadcaster.h"

#include <cstddef>
#include <type_traits>

#include "FIT_Decode.h"
#include "FIT_Mesgs.h"

namespace fit {

namespace fit_mesg_broadcaster {

// Global numbers that never reach typed listeners, whatever the profile says.
bool IsDispatched(uint16_t num) {
  if (num > 114) return false;
  switch (num) {
    case 25:
    case 54:
    case 56:
    case 96:
    case 97:
    case 98:
      return false;
    default:
      return true;
  }
}

// Calls each listener by position, rereading the list's length, so that a listener registered
// during the walk is called in it as well.
template <typename Listener, typename Typed>
void Walk(const std::vector<Listener*>& listeners, Typed& mesg) {
  for (std::size_t i = 0; i < listeners.size(); ++i) listeners[i]->OnMesg(mesg);
}

// After the typed listeners: messages with events go to the event-message broadcaster, records
// to the buffered record.
template <typename Typed>
void AfterTypedListeners(Typed& typed, MesgWithEventBroadcaster& events, BufferedRecordMesgBroadcaster& records) {
  if constexpr (std::is_base_of_v<MesgWithEvent, Typed>) events.OnMesg(typed);
  if constexpr (std::is_same_v<RecordMesg, Typed>) records.OnMesg(typed);
}

}  // namespace fit_mesg_broadcaster

MesgBroadcaster::MesgBroadcaster() = default;
MesgBroadcaster::~MesgBroadcaster() = default;

void MesgBroadcaster::AddListener(MesgDefinitionListener& listener) { mesgDefinitionListeners_.push_back(&listener); }
void MesgBroadcaster::AddListener(MesgListener& listener) { mesgListeners_.push_back(&listener); }
void MesgBroadcaster::AddListener(MesgWithEventListener& listener) { mesgWithEventBroadcaster_.AddListener(listener); }
void MesgBroadcaster::AddListener(BufferedRecordMesgListener& listener) {
  bufferedRecordMesgBroadcaster_.AddListener(listener);
}

#define FIT_MESG(Camel, name, num) \
  void MesgBroadcaster::AddListener(Camel##MesgListener& listener) { listeners##Camel##_.push_back(&listener); }
#include "FIT_MesgList.inc"
#undef FIT_MESG

bool MesgBroadcaster::Run(std::istream& in) {
  Decode decode;
  return decode.Read(in, this, this);
}

void MesgBroadcaster::OnMesgDefinition(MesgDefinition& definition) {
  for (std::size_t i = 0; i < mesgDefinitionListeners_.size(); ++i) {
    mesgDefinitionListeners_[i]->OnMesgDefinition(definition);
  }
}

void MesgBroadcaster::OnMesg(Mesg& mesg) {
  for (std::size_t i = 0; i < mesgListeners_.size(); ++i) mesgListeners_[i]->OnMesg(mesg);
  const uint16_t globalNum = mesg.GetNum();
  if (!fit_mesg_broadcaster::IsDispatched(globalNum)) return;
  // One typed copy per message, taken after the generic listeners (it holds their changes) and
  // shared by all typed listeners of that number; changes to it never reach `mesg`.
  switch (globalNum) {
#define FIT_MESG(Camel, name, num)                                                                           \
  case num: {                                                                                                \
    Camel##Mesg typed(mesg);                                                                                 \
    fit_mesg_broadcaster::Walk(listeners##Camel##_, typed);                                                  \
    fit_mesg_broadcaster::AfterTypedListeners(typed, mesgWithEventBroadcaster_, bufferedRecordMesgBroadcaster_); \
    break;                                                                                                   \
  }
#include "FIT_MesgList.inc"
#undef FIT_MESG
    default:
      break;
  }
}

}  // namespace fit
