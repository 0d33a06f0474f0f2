// The part of a journaled database that the journals see: the journal it records its
// undo actions into (none: edits are not recorded) and the journal being played back.
#pragma once

namespace journal {

class Journal_t;

class Database_t {
 public:
  Database_t();
  // A copy records nowhere and plays nothing back; assignment keeps the target's journals.
  Database_t(const Database_t& other);
  Database_t& operator=(const Database_t& other);
  virtual ~Database_t();

  // Sets the record journal; none stops recording.
  void record_to(Journal_t* journal);
  // Plays the journal back with it set as the playback journal; the previous playback
  // journal is restored afterwards, also when the playback fails.
  void playback_from(Journal_t& journal);

  Journal_t* RecordJournal() const { return mRecordJournal; }
  Journal_t* PlaybackJournal() const { return mPlaybackJournal; }

 private:
  Journal_t* mRecordJournal = nullptr;
  Journal_t* mPlaybackJournal = nullptr;
};

}  // namespace journal
