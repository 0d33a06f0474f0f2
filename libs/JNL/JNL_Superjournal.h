// The application-wide undo and redo over several journaled databases: for each completed
// transaction the superjournal remembers which database made it, and sends Undo and Redo
// to that database. Used on the main thread only.
#pragma once

#include <list>
#include <map>
#include <set>

#include "GLO_SmartPtr.h"
#include "JNL_Journal.h"

namespace journal {

// What a database offers the superjournal.
class SuperjournalDbIntf_t {
 public:
  virtual ~SuperjournalDbIntf_t();
  // Plays back its newest undo transaction while recording into its redo journal.
  virtual void Undo() = 0;
  // Plays back its newest redo transaction while recording into its undo journal.
  virtual void Redo() = 0;
  virtual void ClearUndoJournal() = 0;
  virtual void ClearRedoJournal() = 0;
  virtual Journal_t& UndoJournal() = 0;
  virtual Journal_t& RedoJournal() = 0;
};

// Listens to one database's undo and redo journals on behalf of the superjournal.
class SuperjournalDbListener_t : public JournalPlaybackListener_t, public glo::RefCounter_t {
 public:
  // Adds itself as playback listener of both journals.
  SuperjournalDbListener_t(SuperjournalDbIntf_t* database, Journal_t& undoJournal, Journal_t& redoJournal);

  void PlaybackTransactionRecorded() override;
  void JournalCleared(Journal_t* journal) override;
  // Removes itself from both journals' listeners.
  void StopListening() override;

 private:
  SuperjournalDbIntf_t* mDatabase;
  Journal_t& mUndoJournal;
  Journal_t& mRedoJournal;
};

class Superjournal_t {
 public:
  Superjournal_t();
  ~Superjournal_t();
  Superjournal_t(const Superjournal_t&) = delete;
  Superjournal_t& operator=(const Superjournal_t&) = delete;

  // While shutting down, every operation but IsShuttingDown, IsUndoEmpty and IsRedoEmpty
  // does nothing.

  // Clears the database's journals, registers it and listens to its journals; a
  // database already registered is left alone.
  void AddDb(SuperjournalDbIntf_t* database);
  // Unregisters the database, stops its listener and drops its entries from both orders.
  void RemoveDb(SuperjournalDbIntf_t* database);
  void ClearUndoActions(SuperjournalDbIntf_t* database);
  void ClearRedoActions(SuperjournalDbIntf_t* database);
  // Appends the database to the order that receives new transactions: the undo order,
  // except while Undo() runs.
  void RecordAction(SuperjournalDbIntf_t* database);

  void Undo();
  void Redo();
  bool IsUndoEmpty() const;
  bool IsRedoEmpty() const;
  // Clears the undo (redo) journal of every registered database, then empties the order.
  void ClearUndoJournal();
  void ClearRedoJournal();
  // Clears both histories and ends all further work for the rest of the process.
  void ShutDown();
  bool IsShuttingDown() const;

 private:
  using Order_t = std::list<SuperjournalDbIntf_t*>;

  std::map<SuperjournalDbIntf_t*, glo::SmartPtr_t<SuperjournalDbListener_t>> mListeners;
  std::set<SuperjournalDbIntf_t*> mDatabases;
  Order_t mUndoOrder;  // oldest first
  Order_t mRedoOrder;
  Order_t* mRecordTarget;
  bool mShuttingDown = false;
};

// The process-wide superjournal, made on first use and destroyed when the process ends.
Superjournal_t& Superjournal();

}  // namespace journal
