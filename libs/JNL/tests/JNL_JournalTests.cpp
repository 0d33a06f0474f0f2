/*
 * Tests the journal, its transaction markers, the guarding UndoJournal_t and the copying of
 * Database_t. Most tests let a TestDb_t record its edits into a journal, then play back, move,
 * copy, compress or clear that journal and compare the database's items, the journal's size and
 * the listener's counts. A transaction of n edits takes n + 2 actions, one marker at each end, and
 * the expected sizes follow from that.
 */
#include <gtest/gtest.h>

// First on purpose: the journal headers must compile after the C library's mathematics
// header, which declares a global function named jnl.
#include <cmath>
#include <string>
#include <vector>

#include "GDB_TransactionMarkers.h"
#include "JNL_Database.h"
#include "JNL_Journal.h"
#include "JNL_TestDb.h"
#include "JNL_UndoJournal.h"

namespace jnl_journaltests {

using journaltest::EditAction_t;
using journaltest::FailingAction_t;
using journaltest::TestDb_t;
using Items = std::vector<std::string>;

// Counts completed transactions and keeps the cleared journals in call order, so a test can check
// both how often and for which journal it was told.
struct CountingListener_t : journal::JournalPlaybackListener_t {
  int recorded = 0;
  std::vector<journal::Journal_t*> cleared;
  void PlaybackTransactionRecorded() override { ++recorded; }
  void JournalCleared(journal::Journal_t* journal) override { cleared.push_back(journal); }
};

// Counts the completions that undoing an opening marker asks for; a second instance shows that the
// marker reaches its own database and no other.
struct CompletingDb_t : gdb::RecordingDatabaseIntf_t {
  int completions = 0;
  void transaction_complete() override { ++completions; }
};

// The number of complete transactions formed while the journal's actions are copied,
// oldest first, into a fresh journal.
int CountTransactions(const journal::Journal_t& journal) {
  // The journal is destroyed after the listener, which is harmless because its destructor sends no
  // notifications.
  journal::Journal_t scratch;
  CountingListener_t listener;
  scratch.AddPlaybackListener(&listener);
  scratch.copy(journal);
  return listener.recorded;
}

TEST(GdbTransactionMarkers, AnswerAsOpeningAndCompletingMarkers) {
  CompletingDb_t db, other;
  gdb::StartTransaction_t start(db);
  // Playback runs from newest to oldest, so it stops at the opening marker and starts at the
  // completing one.
  EXPECT_TRUE(start.StopPlayback());
  EXPECT_FALSE(start.StartPlayback());
  std::unique_ptr<journal::Action_t> clone = start.Clone();
  // Fatal on failure, since the next line casts to a reference and would throw on another type.
  ASSERT_NE(dynamic_cast<gdb::StartTransaction_t*>(clone.get()), nullptr);
  EXPECT_EQ(&dynamic_cast<gdb::StartTransaction_t&>(*clone).Database(), &db);
  clone->Undo();  // completes the transaction of the database it was made for
  EXPECT_EQ(db.completions, 1);
  EXPECT_EQ(other.completions, 0);

  gdb::TransactionComplete_t complete;
  EXPECT_TRUE(complete.StartPlayback());
  EXPECT_FALSE(complete.StopPlayback());
  complete.Undo();
  std::unique_ptr<journal::Action_t> completeClone = complete.Clone();
  EXPECT_NE(dynamic_cast<gdb::TransactionComplete_t*>(completeClone.get()), nullptr);
  EXPECT_EQ(db.completions, 1);
}

TEST(JnlJournal, ListenersHearOnceWhenTheCompletingMarkerIsPushed) {
  TestDb_t db;
  journal::Journal_t journal;
  CountingListener_t listener;
  journal.AddPlaybackListener(&listener);
  journal.push(gdb::StartTransaction_t(db));
  journal.push(EditAction_t(db, false, "a"));
  journal.push(EditAction_t(db, false, "b"));
  // An opening marker and edits alone are no complete transaction, so nothing has been announced
  // yet.
  EXPECT_EQ(listener.recorded, 0);
  EXPECT_FALSE(journal.HasCompleteTransaction());
  journal.push(gdb::TransactionComplete_t());
  EXPECT_EQ(listener.recorded, 1);
  // A second completing marker in a row does not complete anything new.
  journal.push(gdb::TransactionComplete_t());
  EXPECT_EQ(listener.recorded, 1);
  journal.RemovePlaybackListener(&listener);
  journal.push(gdb::StartTransaction_t(db));
  journal.push(gdb::TransactionComplete_t());
  EXPECT_EQ(listener.recorded, 1);
}

// Only the newest transaction counts. In "CSC" the stray first marker doesn't matter, while in
// "SECEC" the last C has an edit and then another C before any S, so it closes nothing.
TEST(JnlJournal, CompleteTransactionTable) {
  // S opening, E edit, C completing.
  struct Case {
    const char* actions;
    bool complete;
  } cases[] = {{"", false}, {"C", false}, {"SC", true}, {"SEEC", true}, {"EC", false},
               {"SECEC", false}, {"SECSEC", true}, {"SE", false}, {"CSC", true}};
  CompletingDb_t db;
  for (const Case& c : cases) {
    journal::Journal_t journal;
    for (const char* p = c.actions; *p; ++p) {
      if (*p == 'S') journal.push(gdb::StartTransaction_t(db));
      if (*p == 'C') journal.push(gdb::TransactionComplete_t());
      // Pushing clones the action without undoing it, so an action whose undo throws can stand in
      // for an edit.
      if (*p == 'E') journal.push(FailingAction_t());
    }
    EXPECT_EQ(journal.HasCompleteTransaction(), c.complete) << c.actions;
  }
}

TEST(JnlJournal, PlaybackUndoesTheNewestTransactionAndRecordsItsInverse) {
  TestDb_t db;
  db.record_to(&db.undo);
  db.Edit({"a", "b"});
  db.Edit({"c"});
  EXPECT_EQ(db.items, (Items{"a", "b", "c"}));
  // S a b C makes four actions and S c C three. Playing back the newest transaction takes three
  // off and leaves four.
  ASSERT_EQ(db.undo.size(), 7u);

  CountingListener_t redoListener;
  db.redo.AddPlaybackListener(&redoListener);
  // Recording must be switched to the other journal before playback, so that the inverse edits
  // land there and not in the journal being played.
  db.record_to(&db.redo);
  db.playback_from(db.undo);
  EXPECT_EQ(db.items, (Items{"a", "b"}));
  EXPECT_EQ(db.undo.size(), 4u);
  // The inverse is one complete transaction in the redo journal: opening marker, the
  // re-insert of "c", completing marker (recorded by undoing the opening marker).
  EXPECT_EQ(db.redo.size(), 3u);
  EXPECT_TRUE(db.redo.HasCompleteTransaction());
  EXPECT_EQ(redoListener.recorded, 1);
  EXPECT_EQ(db.PlaybackJournal(), nullptr);

  // Erases "b", then "a", so the redo journal gains S b a C, in which each edit stands for a
  // re-insert.
  db.playback_from(db.undo);
  EXPECT_TRUE(db.items.empty());
  EXPECT_TRUE(db.undo.empty());
  EXPECT_EQ(redoListener.recorded, 2);

  // Playing the redo journal back while recording into the undo journal redoes "a b".
  db.record_to(&db.undo);
  // The newest redo transaction is read backwards, "a" before "b", which restores the original
  // order of the items.
  db.playback_from(db.redo);
  EXPECT_EQ(db.items, (Items{"a", "b"}));
  db.playback_from(db.redo);
  EXPECT_EQ(db.items, (Items{"a", "b", "c"}));
  EXPECT_EQ(CountTransactions(db.undo), 2);
  // The listener is destroyed before the database, so the journal must not keep a pointer to it.
  db.redo.RemovePlaybackListener(&redoListener);
}

TEST(JnlJournal, CompressMakesOneTransaction) {
  TestDb_t db;
  db.record_to(&db.undo);
  db.Edit({"a"});
  db.Edit({"b", "c"});
  // Drops the second opening marker of S a C S b c C, which takes seven actions down to six. The
  // inner completing marker stays.
  db.undo.compress();
  EXPECT_EQ(db.undo.size(), 6u);  // S a C b c C
  EXPECT_EQ(CountTransactions(db.undo), 1);
  db.record_to(nullptr);
  // With one opening marker left, at the oldest end, a single playback passes the inner C and
  // undoes both edits. Recording is off so that the undoing adds nothing to the journal being
  // played.
  db.undo.playback();
  EXPECT_TRUE(db.items.empty());
  EXPECT_TRUE(db.undo.empty());
  db.undo.compress();  // nothing for an empty journal
  EXPECT_TRUE(db.undo.empty());
}

TEST(JnlJournalDeathTest, CompressOfAJournalWithoutOpeningMarkerIsABrokenPrecondition) {
  TestDb_t db;
  journal::Journal_t journal;
  journal.push(EditAction_t(db, false, "a"));
  // The oldest action is an edit, so there is no opening marker to merge into. The call ends the
  // process and therefore runs in a child process.
  EXPECT_DEATH(journal.compress(), "");
}

TEST(JnlJournal, ClearCleansUpNewestFirstAndTellsListenersDestructorDoesNot) {
  TestDb_t db;
  CountingListener_t listener;
  {
    journal::Journal_t journal;
    journal.AddPlaybackListener(&listener);
    journal.push(EditAction_t(db, false, "a"));
    journal.push(EditAction_t(db, false, "b"));
    journal.clear();
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(db.cleanedUp, (Items{"b", "a"}));
    EXPECT_EQ(listener.cleared, (std::vector<journal::Journal_t*>{&journal}));
    // Leaves one action for the destructor to delete. The checks after the block show that neither
    // Cleanup() nor a listener was called for "c".
    journal.push(EditAction_t(db, false, "c"));
  }
  EXPECT_EQ(db.cleanedUp, (Items{"b", "a"}));
  EXPECT_EQ(listener.cleared.size(), 1u);
}

TEST(JnlJournal, MoveTakesOverAndNotifiesPerTransactionCopyClones) {
  TestDb_t db;
  db.record_to(&db.redo);
  db.Edit({"a"});
  db.Edit({"b"});
  db.Insert("c");  // an open transaction
  journal::Journal_t target;
  CountingListener_t listener;
  target.AddPlaybackListener(&listener);
  target.move(db.redo);
  EXPECT_TRUE(db.redo.empty());
  // S a C and S b C make six actions, and the open S c adds two. The open one isn't announced, so
  // the listener hears of two transactions.
  EXPECT_EQ(target.size(), 8u);
  EXPECT_EQ(listener.recorded, 2);

  journal::Journal_t copied;
  copied.AddPlaybackListener(&listener);
  copied.copy(target);
  EXPECT_EQ(copied.size(), 8u);
  EXPECT_EQ(target.size(), 8u);
  // The same listener hears the two transactions again as their clones arrive in the second
  // journal.
  EXPECT_EQ(listener.recorded, 4);
  target.move(target);  // onto itself: nothing
  EXPECT_EQ(target.size(), 8u);
  copied.copy(copied);  // onto itself: each action once more
  EXPECT_EQ(copied.size(), 16u);
}

TEST(JnlJournal, FailedUndoPassesOnAndLeavesOlderActions) {
  TestDb_t db;
  journal::Journal_t journal;
  journal.push(gdb::StartTransaction_t(db));
  journal.push(EditAction_t(db, true, "a"));
  journal.push(FailingAction_t());
  journal.push(EditAction_t(db, true, "b"));
  journal.push(gdb::TransactionComplete_t());
  journal::Journal_t outer;
  db.record_to(nullptr);
  // playback_from restores the playback journal that was set before, also on failure.
  struct Nested_t : journal::Action_t {
    TestDb_t& db;
    journal::Journal_t& inner;
    Nested_t(TestDb_t& d, journal::Journal_t& i) : db(d), inner(i) {}
    void Undo() const override {
      // The error is caught here, which lets the outer playback finish normally.
      EXPECT_THROW(db.playback_from(inner), std::runtime_error);
      EXPECT_NE(db.PlaybackJournal(), &inner);
    }
    std::unique_ptr<journal::Action_t> Clone() const override { return std::make_unique<Nested_t>(db, inner); }
  };
  outer.push(Nested_t(db, journal));
  db.playback_from(outer);
  EXPECT_EQ(db.PlaybackJournal(), nullptr);
  EXPECT_EQ(db.items, (Items{"b"}));  // "b" re-inserted before the failure
  // Taken off were C, the re-insert of "b" and the failing action; S and the re-insert of "a"
  // remain.
  EXPECT_EQ(journal.size(), 2u);      // the failed action is gone, older ones stay
  EXPECT_FALSE(journal.back().StartPlayback());
}

TEST(JnlUndoJournal, RollbackUndoesAnOpenStretchWithoutRecording) {
  TestDb_t db;
  db.record_to(&db.undo);
  CountingListener_t listener;
  db.undo.AddPlaybackListener(&listener);
  {
    journal::UndoJournal_t guard(db);
    EXPECT_EQ(db.RecordJournal(), &guard);
    db.Insert("a");
    db.Insert("b");
    // The guard holds S a b with an edit as its newest action, so the stretch counts as unfinished
    // and is undone. Recording is off meanwhile, so undoing the opening marker writes no
    // completing marker.
    guard.rollback();
    EXPECT_TRUE(db.items.empty());
    EXPECT_TRUE(guard.empty());
    // Recording is handed back by rollback() itself, before the guard is destroyed. The empty
    // guard then passes nothing on.
    EXPECT_EQ(db.RecordJournal(), &db.undo);
  }
  EXPECT_TRUE(db.undo.empty());
  EXPECT_EQ(listener.recorded, 0);
  EXPECT_EQ(db.RecordJournal(), &db.undo);
  db.undo.RemovePlaybackListener(&listener);
}

TEST(JnlUndoJournal, RollbackAfterACompleteStretchDoesNothing) {
  TestDb_t db;
  db.record_to(&db.undo);
  {
    journal::UndoJournal_t guard(db);
    db.Edit({"a"});
    // The newest action is a completing marker, so rollback() returns before it touches the
    // journal or the recording.
    guard.rollback();
    EXPECT_EQ(db.items, (Items{"a"}));
    EXPECT_EQ(guard.size(), 3u);
  }
  EXPECT_EQ(db.undo.size(), 3u);
}

TEST(JnlUndoJournal, FailingRollbackRestoresRecordingAndPassesOn) {
  TestDb_t db;
  db.record_to(&db.undo);
  journal::UndoJournal_t guard(db);
  db.Insert("a");
  // Pushed straight into the guard, so it is the newest action and its undo throws before "a" is
  // reached.
  guard.push(FailingAction_t());
  EXPECT_THROW(guard.rollback(), std::runtime_error);
  EXPECT_EQ(db.RecordJournal(), &db.undo);
}

TEST(JnlUndoJournal, DestructionHandsOnTwoTransactionsAsOne) {
  TestDb_t db;
  db.record_to(&db.undo);
  CountingListener_t listener;
  db.undo.AddPlaybackListener(&listener);
  {
    journal::UndoJournal_t guard(db);
    db.Edit({"a"});
    db.Edit({"b", "c"});
    EXPECT_TRUE(db.undo.empty());
  }
  EXPECT_EQ(db.RecordJournal(), &db.undo);
  // The guard hands on S a C b c C. The first C completes a transaction as it is copied; the
  // second has no opening marker of its own, so it isn't announced.
  EXPECT_EQ(listener.recorded, 1);
  EXPECT_EQ(CountTransactions(db.undo), 1);
  db.record_to(nullptr);
  db.undo.playback();
  EXPECT_TRUE(db.items.empty());
  db.undo.RemovePlaybackListener(&listener);
}

TEST(JnlUndoJournal, WithoutPreviousJournalTheStretchIsDropped) {
  TestDb_t db;
  {
    // Nothing was recording before, so the remembered journal is null and the destructor has
    // nowhere to hand the stretch.
    journal::UndoJournal_t guard(db);
    db.Edit({"a"});
  }
  EXPECT_EQ(db.RecordJournal(), nullptr);
  EXPECT_EQ(db.items, (Items{"a"}));
  // Dropping the stretch deletes its actions without Cleanup(), and the edit itself stays in the
  // database.
  EXPECT_TRUE(db.cleanedUp.empty());
}

TEST(JnlDatabase, CopyRecordsNowhere) {
  TestDb_t db;
  db.record_to(&db.undo);
  // Copies just the Database_t part of the test database. Recording was on in the source, so the
  // null results show that the journal pointers aren't carried over.
  journal::Database_t copy(db);
  EXPECT_EQ(copy.RecordJournal(), nullptr);
  EXPECT_EQ(copy.PlaybackJournal(), nullptr);
}

}  // namespace jnl_journaltests
