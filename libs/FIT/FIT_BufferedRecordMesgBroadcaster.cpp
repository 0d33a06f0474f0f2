/*
 * Folds each incoming record into one long-lived message before any listener runs; listeners are
 * held as plain pointers, called in the order added, and share that object.
 */
#include "FIT_BufferedRecordMesgBroadcaster.h"

#include <cstddef>

#include "FIT_Mesgs.h"

namespace fit {

BufferedRecordMesgBroadcaster::BufferedRecordMesgBroadcaster() : bufferedRecord_(Profile::MESG_RECORD) {}

void BufferedRecordMesgBroadcaster::AddListener(BufferedRecordMesgListener& listener) {
  listeners_.push_back(&listener);
}

void BufferedRecordMesgBroadcaster::OnMesg(RecordMesg& record) {
  bufferedRecord_.SetFields(record);
  for (std::size_t i = 0; i < listeners_.size(); ++i) listeners_[i]->OnMesg(bufferedRecord_);
}

}  // namespace fit
