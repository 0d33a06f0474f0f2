#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "JNL_Superjournal.h"
#include "JNL_TestDb.h"

namespace jnl_superjournaltests {

using journaltest::TestDb_t;
using Items = std::vector<std::string>;

// Two databases registered with the process-wide superjournal; each test leaves it empty.
struct JnlSuperjournal : ::testing::Test {
  TestDb_t a, b;
  journal::Superjournal_t& sj = journal::Superjournal();

  void SetUp() override {
    a.record_to(&a.undo);
    b.record_to(&b.undo);
    sj.AddDb(&a);
    sj.AddDb(&b);
  }
  void TearDown() override {
    sj.RemoveDb(&a);
    sj.RemoveDb(&b);
    EXPECT_TRUE(sj.IsUndoEmpty());
    EXPECT_TRUE(sj.IsRedoEmpty());
  }
};

TEST_F(JnlSuperjournal, UndoAndRedoFollowOneApplicationWideOrder) {
  EXPECT_TRUE(sj.IsUndoEmpty());
  a.Edit({"a1"});
  b.Edit({"b1"});
  a.Edit({"a2"});
  EXPECT_FALSE(sj.IsUndoEmpty());

  sj.Undo();  // the newest transaction is a's
  EXPECT_EQ(a.items, (Items{"a1"}));
  EXPECT_EQ(b.items, (Items{"b1"}));
  EXPECT_FALSE(sj.IsRedoEmpty());
  sj.Undo();  // then b's
  EXPECT_TRUE(b.items.empty());
  sj.Undo();
  EXPECT_TRUE(a.items.empty());
  EXPECT_TRUE(sj.IsUndoEmpty());
  sj.Undo();  // nothing left: nothing happens
  EXPECT_TRUE(sj.IsUndoEmpty());

  sj.Redo();  // redo comes back in the opposite order: a's first transaction
  EXPECT_EQ(a.items, (Items{"a1"}));
  EXPECT_TRUE(b.items.empty());
  sj.Redo();
  EXPECT_EQ(b.items, (Items{"b1"}));
  // The redone transactions went back to the end of the undo order: undo takes b again.
  sj.Undo();
  EXPECT_TRUE(b.items.empty());
  EXPECT_EQ(a.items, (Items{"a1"}));
  sj.Redo();
  sj.Redo();
  EXPECT_EQ(a.items, (Items{"a1", "a2"}));
  EXPECT_EQ(b.items, (Items{"b1"}));
  EXPECT_TRUE(sj.IsRedoEmpty());
  sj.Redo();  // nothing left
}

TEST_F(JnlSuperjournal, UndoOfTwoDatabasesLeavesTheUndoneOneInRedo) {
  a.Edit({"a1"});
  b.Edit({"b1"});
  sj.Undo();
  EXPECT_EQ(a.items, (Items{"a1"}));
  EXPECT_TRUE(b.items.empty());
  EXPECT_TRUE(b.undo.empty());
  EXPECT_FALSE(b.redo.empty());
  EXPECT_TRUE(a.redo.empty());
  // Clearing b's redo journal takes b out of the redo order.
  b.ClearRedoJournal();
  EXPECT_TRUE(sj.IsRedoEmpty());
  sj.Redo();
  EXPECT_TRUE(b.items.empty());
}

TEST_F(JnlSuperjournal, RemoveDbDropsOnlyItsEntries) {
  a.Edit({"a1"});
  b.Edit({"b1"});
  a.Edit({"a2"});
  sj.Undo();  // a2 undone: a is in the redo order
  sj.RemoveDb(&a);
  EXPECT_TRUE(sj.IsRedoEmpty());
  EXPECT_FALSE(sj.IsUndoEmpty());
  sj.Undo();  // only b's entry is left
  EXPECT_TRUE(b.items.empty());
  EXPECT_EQ(a.items, (Items{"a1"}));
  EXPECT_TRUE(sj.IsUndoEmpty());
  // a is no longer heard: its edits add nothing.
  a.Edit({"a3"});
  EXPECT_TRUE(sj.IsUndoEmpty());
}

TEST_F(JnlSuperjournal, AddDbClearsJournalsAndIgnoresARepeat) {
  TestDb_t c;
  c.record_to(&c.undo);
  c.Edit({"c1"});
  c.record_to(&c.redo);
  c.Edit({"c2"});
  c.record_to(&c.undo);
  sj.AddDb(&c);
  EXPECT_TRUE(c.undo.empty());
  EXPECT_TRUE(c.redo.empty());
  EXPECT_EQ(c.cleanedUp, (Items{"c1", "c2"}));  // undo journal first, then redo
  c.Edit({"c3"});
  sj.AddDb(&c);  // already registered: its journal is kept
  EXPECT_FALSE(c.undo.empty());
  sj.Undo();
  EXPECT_EQ(c.items, (Items{"c1", "c2"}));
  sj.RemoveDb(&c);
}

TEST_F(JnlSuperjournal, ClearJournalsEmptiesDatabasesAndOrders) {
  a.Edit({"a1"});
  b.Edit({"b1"});
  sj.Undo();
  sj.ClearUndoJournal();
  EXPECT_TRUE(sj.IsUndoEmpty());
  EXPECT_TRUE(a.undo.empty());
  EXPECT_FALSE(sj.IsRedoEmpty());
  sj.ClearRedoJournal();
  EXPECT_TRUE(sj.IsRedoEmpty());
  EXPECT_TRUE(b.redo.empty());
}

TEST_F(JnlSuperjournal, UnregisteredDatabaseIsLoggedAndDropped) {
  TestDb_t stray;
  sj.RecordAction(&stray);
  ::testing::internal::CaptureStderr();
  sj.Undo();
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Log: WARNING: failed to find DB for Undo()."), std::string::npos) << log;
  EXPECT_TRUE(sj.IsUndoEmpty());
  EXPECT_TRUE(sj.IsRedoEmpty());
}

TEST_F(JnlSuperjournal, UnregisteredDatabaseInRedoIsLoggedAndDropped) {
  // A database whose undo records an entry for an unregistered one while Undo() runs,
  // so that the entry lands in the redo order.
  TestDb_t stray;
  class Recorder_t : public TestDb_t {
   public:
    TestDb_t* other = nullptr;
    void Undo() override { journal::Superjournal().RecordAction(other); }
  } recorder;
  recorder.other = &stray;
  sj.AddDb(&recorder);
  sj.RecordAction(&recorder);
  sj.Undo();
  EXPECT_FALSE(sj.IsRedoEmpty());
  ::testing::internal::CaptureStderr();
  sj.Redo();
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Log: WARNING: failed to find DB for Redo()."), std::string::npos) << log;
  EXPECT_TRUE(sj.IsRedoEmpty());
  sj.RemoveDb(&recorder);
}

TEST_F(JnlSuperjournal, FailedDatabaseUndoLeavesTheUndoOrderAsTarget) {
  a.Edit({"a1"});
  b.Edit({"b1"});
  b.failUndo = true;
  EXPECT_THROW(sj.Undo(), std::runtime_error);
  // A new transaction after the failure is undoable, not redoable.
  a.Edit({"a2"});
  EXPECT_TRUE(sj.IsRedoEmpty());
  sj.Undo();
  EXPECT_EQ(a.items, (Items{"a1"}));
}

// Exercises the superjournal after ShutDown(); true when every operation did nothing.
bool EverythingIsIgnoredAfterShutDown() {
  journal::Superjournal_t& sj = journal::Superjournal();
  TestDb_t a;
  a.record_to(&a.undo);
  sj.AddDb(&a);
  a.Edit({"a1"});
  sj.ShutDown();
  bool ok = sj.IsShuttingDown() && sj.IsUndoEmpty() && sj.IsRedoEmpty() && a.undo.empty();
  TestDb_t c;
  c.record_to(&c.undo);
  c.Edit({"c1"});
  sj.AddDb(&c);  // ignored: c's journal is not cleared
  ok = ok && !c.undo.empty();
  sj.RecordAction(&c);
  ok = ok && sj.IsUndoEmpty();
  a.Edit({"a2"});  // a's listener is still attached, but its RecordAction does nothing
  sj.Undo();
  sj.Redo();
  ok = ok && sj.IsUndoEmpty() && a.items == Items{"a1", "a2"};
  return ok;
}

TEST(JnlSuperjournalDeathTest, ShutDownEndsAllWork) {
  // In a child process: shutting down lasts for the rest of the process.
  EXPECT_EXIT(std::exit(EverythingIsIgnoredAfterShutDown() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

}  // namespace jnl_superjournaltests
