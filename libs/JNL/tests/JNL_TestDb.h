// A small journaled database for the tests: a list of texts whose edits record their
// inverses and bracket transactions with the geodata markers, as the geodata database
// does, and which takes part in the superjournal with an undo and a redo journal.
#pragma once

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "GDB_TransactionMarkers.h"
#include "JNL_Database.h"
#include "JNL_Journal.h"
#include "JNL_Superjournal.h"

namespace journaltest {

class TestDb_t;

// Undoing it inserts (or erases) the value again.
class EditAction_t : public journal::Action_t {
 public:
  EditAction_t(TestDb_t& db, bool reinsert, std::string value) : mDb(db), mReinsert(reinsert), mValue(std::move(value)) {}
  void Undo() const override;
  void Cleanup() override;
  std::unique_ptr<journal::Action_t> Clone() const override { return std::make_unique<EditAction_t>(*this); }
  const std::string& Value() const { return mValue; }

 private:
  TestDb_t& mDb;
  bool mReinsert;
  std::string mValue;
};

// An action whose undo fails.
class FailingAction_t : public journal::Action_t {
 public:
  void Undo() const override { throw std::runtime_error("undo failed"); }
  std::unique_ptr<journal::Action_t> Clone() const override { return std::make_unique<FailingAction_t>(); }
};

class TestDb_t : public journal::Database_t, public gdb::RecordingDatabaseIntf_t, public journal::SuperjournalDbIntf_t {
 public:
  std::vector<std::string> items;
  std::vector<std::string> cleanedUp;  // values whose actions got Cleanup()
  journal::Journal_t undo;
  journal::Journal_t redo;
  bool failUndo = false;

  void Insert(const std::string& value) {
    StartTransaction();
    items.push_back(value);
    Record(EditAction_t(*this, false, value));
  }
  void Erase(const std::string& value) {
    StartTransaction();
    auto found = std::find(items.begin(), items.end(), value);
    if (found != items.end()) items.erase(found);
    Record(EditAction_t(*this, true, value));
  }
  // One transaction of edits, as a caller of the geodata database makes it.
  void Edit(std::initializer_list<std::string> values) {
    for (const auto& value : values) Insert(value);
    transaction_complete();
  }

  void StartTransaction() {
    journal::Journal_t* journal = RecordJournal();
    if (journal != nullptr && (journal->empty() || journal->back().StartPlayback())) {
      journal->push(gdb::StartTransaction_t(*this));
    }
  }
  void transaction_complete() override {
    journal::Journal_t* journal = RecordJournal();
    if (journal != nullptr && !journal->empty() && !journal->back().StartPlayback()) {
      journal->push(gdb::TransactionComplete_t());
    }
  }

  // The owner's undo and redo: play one journal back while recording into the other.
  void Undo() override {
    if (failUndo) throw std::runtime_error("database undo failed");
    record_to(&redo);
    try {
      playback_from(undo);
    } catch (...) {
      record_to(&undo);
      throw;
    }
    record_to(&undo);
  }
  void Redo() override {
    record_to(&undo);
    playback_from(redo);
  }
  void ClearUndoJournal() override { undo.clear(); }
  void ClearRedoJournal() override { redo.clear(); }
  journal::Journal_t& UndoJournal() override { return undo; }
  journal::Journal_t& RedoJournal() override { return redo; }

 private:
  void Record(const journal::Action_t& action) {
    if (RecordJournal() != nullptr) RecordJournal()->push(action);
  }
};

inline void EditAction_t::Undo() const {
  if (mReinsert) {
    mDb.Insert(mValue);
  } else {
    mDb.Erase(mValue);
  }
}

inline void EditAction_t::Cleanup() { mDb.cleanedUp.push_back(mValue); }

}  // namespace journaltest
