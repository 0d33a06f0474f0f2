/*
 * Journals are held by plain pointer and not deleted here, so a recording journal must outlive its
 * use.
 */
#include "JNL_Database.h"

#include "JNL_Journal.h"

namespace journal {

Database_t::Database_t() = default;

Database_t::Database_t(const Database_t&) {}

Database_t& Database_t::operator=(const Database_t&) { return *this; }

Database_t::~Database_t() = default;

void Database_t::record_to(Journal_t* journal) { mRecordJournal = journal; }

void Database_t::playback_from(Journal_t& journal) {
  // Kept so that a playback started inside another one gives the outer journal back, not null.
  Journal_t* previous = mPlaybackJournal;
  mPlaybackJournal = &journal;
  try {
    journal.playback();
  } catch (...) {
    mPlaybackJournal = previous;
    throw;
  }
  mPlaybackJournal = previous;
}

}  // namespace journal
