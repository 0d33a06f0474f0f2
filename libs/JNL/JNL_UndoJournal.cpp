#include "JNL_UndoJournal.h"

#include "JNL_Database.h"

namespace journal {

UndoJournal_t::UndoJournal_t(Database_t& database) : mDatabase(database), mPrevious(database.RecordJournal()) {
  mDatabase.record_to(this);
}

UndoJournal_t::~UndoJournal_t() {
  try {
    mDatabase.record_to(mPrevious);
    if (mPrevious != nullptr && !empty()) {
      compress();
      mPrevious->copy(*this);
    }
  } catch (...) {
    // A destructor must not throw; a listener's failure leaves the copied actions where
    // they are.
  }
}

void UndoJournal_t::rollback() {
  if (empty() || back().StartPlayback()) return;
  mDatabase.record_to(nullptr);
  try {
    mDatabase.playback_from(*this);
  } catch (...) {
    mDatabase.record_to(mPrevious);
    throw;
  }
  mDatabase.record_to(mPrevious);
}

}  // namespace journal
