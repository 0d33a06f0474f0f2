/*
 * Keeps two lists of database pointers that decide which database the next undo or redo goes to,
 * while the actions themselves stay in the databases' own journals. A listener for each registered
 * database turns a completed transaction into RecordAction() and a cleared journal into the
 * removal of that database's entries. Undo() and Redo() pop the newest entry and call the
 * database, whose recording comes back through the listener as an entry in the opposite list. The
 * calls that change state assert the main thread, as no lock guards the lists.
 */
#include "JNL_Superjournal.h"

#include "BASE_Exception.h"
#include "WIN_DebugServer.h"
#include "WIN_Thread.h"

namespace journal {

SuperjournalDbIntf_t::~SuperjournalDbIntf_t() = default;

SuperjournalDbListener_t::SuperjournalDbListener_t(SuperjournalDbIntf_t* database, Journal_t& undoJournal,
                                                   Journal_t& redoJournal)
    : mDatabase(database), mUndoJournal(undoJournal), mRedoJournal(redoJournal) {
  mUndoJournal.AddPlaybackListener(this);
  mRedoJournal.AddPlaybackListener(this);
}

// The call doesn't tell which of the two journals completed; the superjournal's current record
// target decides which order gets the entry.
void SuperjournalDbListener_t::PlaybackTransactionRecorded() { Superjournal().RecordAction(mDatabase); }

// One listener serves both journals, so the address of the cleared journal selects the order to
// purge.
void SuperjournalDbListener_t::JournalCleared(Journal_t* journal) {
  if (journal == &mUndoJournal) {
    Superjournal().ClearUndoActions(mDatabase);
  } else if (journal == &mRedoJournal) {
    Superjournal().ClearRedoActions(mDatabase);
  }
}

void SuperjournalDbListener_t::StopListening() {
  mUndoJournal.RemovePlaybackListener(this);
  mRedoJournal.RemovePlaybackListener(this);
}

// The target points at a member of this same object, so it would be wrong in a memberwise copy.
Superjournal_t::Superjournal_t() : mRecordTarget(&mUndoOrder) {}

Superjournal_t::~Superjournal_t() = default;

void Superjournal_t::AddDb(SuperjournalDbIntf_t* database) {
  BASE_ASSERT(win::IsMainThread());
  if (mShuttingDown || database == nullptr || mDatabases.count(database) != 0) return;
  // Both journals are emptied before the listener exists, so a new database starts with no
  // transactions and no entries in either order.
  database->ClearUndoJournal();
  database->ClearRedoJournal();
  mDatabases.insert(database);
  mListeners[database] =
      glo::SmartPtr_t<SuperjournalDbListener_t>(
          new SuperjournalDbListener_t(database, database->UndoJournal(), database->RedoJournal()));
}

void Superjournal_t::RemoveDb(SuperjournalDbIntf_t* database) {
  BASE_ASSERT(win::IsMainThread());
  if (mShuttingDown) return;
  mDatabases.erase(database);
  auto found = mListeners.find(database);
  if (found != mListeners.end()) {
    // This second reference keeps the listener alive once its map entry is erased, until
    // StopListening() has returned.
    glo::SmartPtr_t<SuperjournalDbListener_t> listener = found->second;
    mListeners.erase(found);
    listener->StopListening();
  }
  ClearUndoActions(database);
  ClearRedoActions(database);
}

void Superjournal_t::ClearUndoActions(SuperjournalDbIntf_t* database) {
  BASE_ASSERT(win::IsMainThread());
  if (mShuttingDown) return;
  // Removes every entry of the database, not just the newest: A, B, A becomes B when A is cleared.
  mUndoOrder.remove(database);
}

void Superjournal_t::ClearRedoActions(SuperjournalDbIntf_t* database) {
  BASE_ASSERT(win::IsMainThread());
  if (mShuttingDown) return;
  mRedoOrder.remove(database);
}

void Superjournal_t::RecordAction(SuperjournalDbIntf_t* database) {
  BASE_ASSERT(win::IsMainThread());
  if (mShuttingDown) return;
  // Registration isn't checked here; Undo() and Redo() check it when they take the entry off.
  mRecordTarget->push_back(database);
}

void Superjournal_t::Undo() {
  BASE_ASSERT(win::IsMainThread());
  if (mShuttingDown || mUndoOrder.empty()) return;
  // While the database undoes, its inverse transaction completes in its redo journal and
  // must land in the redo order. The undo order is the target again afterwards, also
  // when the database's undo fails.
  struct RestoreTarget_t {
    Superjournal_t& self;
    ~RestoreTarget_t() { self.mRecordTarget = &self.mUndoOrder; }
  } restore{*this};
  mRecordTarget = &mRedoOrder;
  SuperjournalDbIntf_t* database = mUndoOrder.back();
  // The entry comes off before the database is called, so it is used up even when the database is
  // unknown or its undo throws.
  mUndoOrder.pop_back();
  if (mDatabases.count(database) == 0) {
    win::Log("WARNING: failed to find DB for Undo().");
  } else {
    database->Undo();
  }
}

void Superjournal_t::Redo() {
  BASE_ASSERT(win::IsMainThread());
  if (mShuttingDown || mRedoOrder.empty()) return;
  SuperjournalDbIntf_t* database = mRedoOrder.back();
  mRedoOrder.pop_back();
  if (mDatabases.count(database) == 0) {
    win::Log("WARNING: failed to find DB for Redo().");
  } else {
    // The target is still the undo order here, so the transaction the database records while
    // redoing can be undone again.
    database->Redo();
  }
}

bool Superjournal_t::IsUndoEmpty() const { return mUndoOrder.empty(); }

bool Superjournal_t::IsRedoEmpty() const { return mRedoOrder.empty(); }

void Superjournal_t::ClearUndoJournal() {
  BASE_ASSERT(win::IsMainThread());
  if (mShuttingDown) return;
  // Over a copy: a database's clearing may reach back into the superjournal.
  const std::set<SuperjournalDbIntf_t*> databases = mDatabases;
  for (SuperjournalDbIntf_t* database : databases) database->ClearUndoJournal();
  // Also drops entries of databases that aren't registered, which the loop doesn't reach.
  mUndoOrder.clear();
}

void Superjournal_t::ClearRedoJournal() {
  BASE_ASSERT(win::IsMainThread());
  if (mShuttingDown) return;
  const std::set<SuperjournalDbIntf_t*> databases = mDatabases;
  for (SuperjournalDbIntf_t* database : databases) database->ClearRedoJournal();
  mRedoOrder.clear();
}

void Superjournal_t::ShutDown() {
  BASE_ASSERT(win::IsMainThread());
  if (mShuttingDown) return;
  ClearUndoJournal();
  ClearRedoJournal();
  // Set last, because both clearing calls above return at once when the flag is set.
  mShuttingDown = true;
}

bool Superjournal_t::IsShuttingDown() const { return mShuttingDown; }

Superjournal_t& Superjournal() {
  static Superjournal_t superjournal;
  return superjournal;
}

}  // namespace journal
