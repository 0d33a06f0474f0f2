// A journal: the owned actions of a journaled database, oldest first, grouped into
// transactions by marker actions, with listeners that hear of completed transactions and
// of clearing. Playing a journal back undoes its newest transaction.
#pragma once

#include <cstddef>
#include <memory>
#include <set>
#include <vector>

#include "JNL_Action.h"

namespace journal {

class Journal_t;

class JournalPlaybackListener_t {
 public:
  virtual ~JournalPlaybackListener_t();
  // The journal now ends with a complete transaction.
  virtual void PlaybackTransactionRecorded() = 0;
  // The journal has been emptied by clear().
  virtual void JournalCleared(Journal_t* journal) = 0;
  virtual void StopListening();
};

class Journal_t {
 public:
  Journal_t();
  // Deletes the actions newest first, without Cleanup() and without notifications.
  virtual ~Journal_t();
  Journal_t(const Journal_t&) = delete;
  Journal_t& operator=(const Journal_t&) = delete;

  // Appends a clone of the action; notifies the listeners when the journal now ends with
  // a complete transaction.
  void push(const Action_t& action);
  // Takes over the other journal's actions one by one, oldest first, notifying after each
  // one that completes a transaction. The other journal is left empty.
  void move(Journal_t& other);
  // push() of each of the other journal's actions, oldest first.
  void copy(const Journal_t& other);
  // Takes the actions off newest first, calls Cleanup() on each and deletes it, then
  // tells the listeners.
  void clear();
  // Undoes the newest transaction, newest action first, down to and including its
  // opening marker. An error of an action's Undo() passes on; that action is gone.
  void playback();
  // Merges the journal into one transaction: the oldest action must be an opening
  // marker; every later opening marker is deleted.
  void compress();

  bool HasCompleteTransaction() const;
  void NotifyPlaybackTransaction();
  void NotifyClear();

  void AddPlaybackListener(JournalPlaybackListener_t* listener);
  void RemovePlaybackListener(JournalPlaybackListener_t* listener);

  bool empty() const { return mActions.empty(); }
  std::size_t size() const { return mActions.size(); }
  // The newest action; the journal must not be empty.
  const Action_t& back() const;

 private:
  std::vector<std::unique_ptr<Action_t>> mActions;  // oldest first
  std::set<JournalPlaybackListener_t*> mListeners;
};

}  // namespace journal
