#include "SQL_JournalingDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SQL_Exception.h"
#include "SqlTestUtil.h"

namespace sql_journaling_test {

// A connection that counts the batches handed to the engine.
class CountingDatabase_t : public sql::Database_t {
 public:
  using sql::Database_t::Database_t;
  void ExecuteBatch(const std::string& sql) override {
    mBatches.push_back(sql);
    sql::Database_t::ExecuteBatch(sql);
  }
  std::vector<std::string> mBatches;
};

class SqlJournalingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sqltest::Sqlite3(mPath,
                     "create table Items (name text unique, qty int);"
                     "create table Other (b, a);"
                     "insert into Items (rowid, name, qty) values (5, 'five', 50);");
    Open(true);
  }

  void Open(bool rebuildCache) {
    mCounting = new CountingDatabase_t(base::string::FromUtf8(mPath));
    glo::AutoPtr<sql::Database_t> wrapped(mCounting);
    mJournal = std::make_unique<sql::JournalingDatabase_t>(wrapped);
    mJournal->AddJournaling({"Items", "Other"}, "Test", rebuildCache);
  }

  std::string Items() { return sqltest::Sqlite3(mPath, "select rowid, name, qty from Items order by rowid;"); }

  std::string Journal() {
    std::string entries;
    glo::AutoPtr<sql::Query_t> q = mJournal->MakeQuery("select PageId, Sql from JournalEntries order by ItemId");
    while (q->GotoNextRow()) entries += std::to_string(q->GetInt(0)) + ":" + q->GetNarrowString(1) + "\n";
    return entries;
  }

  sqltest::TempDir_t mDir;
  std::string mPath = mDir.File("journal.db");
  CountingDatabase_t* mCounting = nullptr;
  std::unique_ptr<sql::JournalingDatabase_t> mJournal;
};

TEST_F(SqlJournalingTest, InsertUpdateDeleteAreUndoneAndRedoneWithRowIdsKept) {
  const std::string start = Items();
  long long rowId = 0;
  mJournal->Execute("insert into Items (name, qty) values ('six', 60)", rowId);
  EXPECT_EQ(rowId, 6);
  mJournal->Execute("update Items set qty = qty + 1, name = 'it''s' where rowid = 5");
  mJournal->Execute("delete from Items where rowid = 6");
  const std::string end = Items();
  EXPECT_EQ(end, "5|it's|51\n");

  EXPECT_TRUE(mJournal->CanUndo());
  mJournal->Undo();  // the delete
  EXPECT_EQ(Items(), "5|it's|51\n6|six|60\n");
  mJournal->Undo();  // the update, quotes and all
  EXPECT_EQ(Items(), "5|five|50\n6|six|60\n");
  mJournal->Undo();  // the insert
  EXPECT_EQ(Items(), start);
  EXPECT_FALSE(mJournal->CanUndo());
  mJournal->Undo();  // nothing left: nothing happens
  EXPECT_EQ(Items(), start);

  ASSERT_TRUE(mJournal->CanRedo());
  mJournal->Redo();
  EXPECT_EQ(Items(), "5|five|50\n6|six|60\n");  // same row id and values
  mJournal->Redo();
  mJournal->Redo();
  EXPECT_EQ(Items(), end);
  EXPECT_FALSE(mJournal->CanRedo());
  // And back once more.
  mJournal->Undo();
  EXPECT_EQ(Items(), "5|it's|51\n6|six|60\n");
}

TEST_F(SqlJournalingTest, TriggersListColumnsInNameOrder) {
  mJournal->Execute("insert into Other (b, a) values ('B', 'A')");
  mJournal->Execute("update Other set a = 'x'");
  mJournal->Execute("delete from Other");
  const std::string journal = Journal();
  EXPECT_NE(journal.find(":DELETE FROM Other WHERE rowid=1\n"), std::string::npos) << journal;
  EXPECT_NE(journal.find(":UPDATE Other set a='A',b='B' WHERE rowid=1\n"), std::string::npos) << journal;
  EXPECT_NE(journal.find(":INSERT INTO Other ( rowid,a,b ) values ( 1 ,'x' ,'B' )\n"), std::string::npos)
      << journal;
}

TEST_F(SqlJournalingTest, TransactionIsOnePageUndoneInReverseOrder) {
  const sql::Transaction_t t = mJournal->BeginTransaction();
  mJournal->Execute("insert into Items (name, qty) values ('a', 1)");
  mJournal->Execute("update Items set qty = 2 where name = 'a'");
  mJournal->ExecuteBatch("update Items set qty = 3 where name = 'a'; delete from Items where rowid = 5;");
  mJournal->CommitTransaction(t);
  EXPECT_EQ(Items(), "6|a|3\n");
  // Every entry went to one page.
  const std::string journal = Journal();
  EXPECT_EQ(journal.find(":DELETE FROM Items WHERE rowid=6"), 1u) << journal;
  const std::string page = journal.substr(0, journal.find(':'));
  for (size_t at = 0; at < journal.size(); at = journal.find('\n', at) + 1) {
    EXPECT_EQ(journal.substr(at, page.size() + 1), page + ":") << journal;
  }
  mJournal->Undo();
  EXPECT_EQ(Items(), "5|five|50\n");
  EXPECT_FALSE(mJournal->CanUndo());
  mJournal->Redo();
  EXPECT_EQ(Items(), "6|a|3\n");

  // A rolled-back transaction leaves an empty page that is skipped.
  const sql::Transaction_t r = mJournal->BeginTransaction();
  mJournal->Execute("delete from Items");
  mJournal->RollbackTransaction(r);
  EXPECT_EQ(Items(), "6|a|3\n");
  mJournal->Undo();
  EXPECT_EQ(Items(), "5|five|50\n");
}

TEST_F(SqlJournalingTest, PagesWithoutEntriesAreSkippedAndNewChangesClearRedo) {
  mJournal->Execute("insert into Items (name, qty) values ('a', 1)");
  mJournal->Execute("update Items set qty = 9 where rowid = 99");  // changes nothing
  mJournal->Execute("create table Plain (x)");                     // not journaled
  EXPECT_TRUE(mJournal->CanUndo());
  mJournal->Undo();
  EXPECT_EQ(Items(), "5|five|50\n");
  EXPECT_FALSE(mJournal->CanUndo());
  ASSERT_TRUE(mJournal->CanRedo());

  // Recording nothing keeps the redo stack ...
  mJournal->Execute("insert into Plain values (1)");
  mJournal->ExecuteBatch("update Items set qty = 0 where rowid = 99;");
  EXPECT_TRUE(mJournal->CanRedo());
  // ... a journaled change empties it.
  mJournal->Execute("update Items set qty = 51 where rowid = 5");
  EXPECT_FALSE(mJournal->CanRedo());
  mJournal->Undo();
  EXPECT_EQ(Items(), "5|five|50\n");
}

TEST_F(SqlJournalingTest, LongReplayRunsInBatchesOfFifty) {
  std::string inserts;
  for (int i = 0; i < 120; ++i) inserts += "insert into Items (name, qty) values ('n" + std::to_string(i) + "', 1);";
  mJournal->ExecuteBatch(inserts);
  EXPECT_EQ(sqltest::Sqlite3(mPath, "select count(*) from Items;"), "121\n");
  mCounting->mBatches.clear();
  mJournal->Undo();
  EXPECT_EQ(Items(), "5|five|50\n");
  // Savepoint begin, three replay batches, release.
  ASSERT_EQ(mCounting->mBatches.size(), 5u);
  auto statements = [](const std::string& batch) {
    size_t n = 0;
    for (size_t at = batch.find(";\n"); at != std::string::npos; at = batch.find(";\n", at + 2)) ++n;
    return n;
  };
  EXPECT_EQ(statements(mCounting->mBatches[1]), 50u);
  EXPECT_EQ(statements(mCounting->mBatches[2]), 50u);
  EXPECT_EQ(statements(mCounting->mBatches[3]), 20u);
  // Newest first.
  EXPECT_EQ(mCounting->mBatches[1].rfind("DELETE FROM Items WHERE rowid=125;\n", 0), 0u);
}

TEST_F(SqlJournalingTest, FailedReplayKeepsDataAndStacksAndReportsTheError) {
  mJournal->Execute("delete from Items where rowid = 5");
  // Another connection takes the row id back, so the undo's insert must fail.
  sql::Database_t other(base::string::FromUtf8(mPath));
  other.Execute("insert into Items (rowid, name, qty) values (5, 'intruder', 1)");
  EXPECT_THROW(mJournal->Undo(), sql::SqlException_t);
  EXPECT_EQ(Items(), "5|intruder|1\n");
  EXPECT_TRUE(mJournal->CanUndo());
  EXPECT_FALSE(mJournal->CanRedo());
  // Once the conflict is gone the same step undoes.
  other.Execute("delete from Items where rowid = 5");
  mJournal->Undo();
  EXPECT_EQ(Items(), "5|five|50\n");
  ASSERT_TRUE(mJournal->CanRedo());

  // The same for a redo that fails: the redo page re-inserts a row whose unique name
  // another connection has taken meanwhile.
  mJournal->Execute("insert into Items (name, qty) values ('seven', 7)");
  mJournal->Undo();
  ASSERT_TRUE(mJournal->CanRedo());
  other.Execute("insert into Items (name, qty) values ('seven', 0)");
  EXPECT_THROW(mJournal->Redo(), sql::SqlException_t);
  EXPECT_EQ(Items(), "5|five|50\n6|seven|0\n");
  EXPECT_TRUE(mJournal->CanRedo());
  other.Execute("delete from Items where name = 'seven'");
  mJournal->Redo();
  EXPECT_EQ(Items(), "5|five|50\n6|seven|7\n");
}

TEST_F(SqlJournalingTest, SetUpTextInTheFileIsNeverRun) {
  EXPECT_EQ(sqltest::Sqlite3(mPath, "select count(*) from Test_UndoCacheSql;"), "1\n");
  mJournal.reset();
  // A stale copy (the table gained a column) and a hostile one (it would attach a new file)
  // are both replaced by the text made from the tables as they are.
  sqltest::Sqlite3(mPath, "alter table Other add column c;");
  const std::string attached = mDir.File("planted.db");
  sqltest::Sqlite3(mPath, "update Test_UndoCacheSql set Sql = Sql || 'ATTACH DATABASE ''" + attached +
                              "'' AS planted; CREATE TABLE planted.x (y);';");
  Open(false);
  EXPECT_FALSE(std::filesystem::exists(attached));
  mJournal->Execute("insert into Other (b, a, c) values (1, 2, 3)");
  mJournal->Execute("update Other set c = 4");
  EXPECT_NE(Journal().find("UPDATE Other set a=2,b=1,c=3 WHERE rowid=1"), std::string::npos) << Journal();
  EXPECT_EQ(sqltest::Sqlite3(mPath, "select count(*) from Test_UndoCacheSql where Sql like '%ATTACH%';"), "0\n");
  EXPECT_EQ(sqltest::Sqlite3(mPath, "select count(*) from Test_UndoCacheSql;"), "1\n");
}

TEST_F(SqlJournalingTest, FailedCommitCanStillBeRolledBack) {
  // A deferred foreign key is checked when the outermost savepoint is released: the
  // commit fails and the transaction stays open, for the caller's rollback to end it.
  mJournal.reset();
  sqltest::Sqlite3(mPath,
                   "create table Parent (id integer primary key);"
                   "create table Child (pid references Parent(id) deferrable initially deferred);");
  Open(true);
  mJournal->SetForeignKeysPragma(true);
  EXPECT_THROW(sql::RunInTransaction(*mJournal,
                                     [&] {
                                       mJournal->Execute("insert into Items (name, qty) values ('a', 1)");
                                       mJournal->Execute("insert into Child (pid) values (99)");
                                     }),
               sql::SqlException_t);
  // Nothing was kept, the file is not left locked, and the journal goes on working.
  EXPECT_EQ(Items(), "5|five|50\n");
  EXPECT_EQ(sqltest::Sqlite3(mPath, "insert into Items (name, qty) values ('b', 2); select count(*) from Items;"),
            "2\n");
  mJournal->Execute("update Items set qty = 51 where rowid = 5");
  mJournal->Undo();
  EXPECT_EQ(sqltest::Sqlite3(mPath, "select qty from Items where rowid = 5;"), "50\n");
}

TEST_F(SqlJournalingTest, ResetJournalingForgetsHistory) {
  mJournal->Execute("insert into Items (name, qty) values ('a', 1)");
  mJournal->ResetJournaling();
  EXPECT_FALSE(mJournal->CanUndo());
  EXPECT_FALSE(mJournal->CanRedo());
  EXPECT_EQ(Journal(), "");
}

TEST(SqlJournalingSetupTest, WithoutTablesJournaledOperationsFail) {
  sqltest::TempDir_t dir;
  glo::AutoPtr<sql::Database_t> wrapped(new sql::Database_t(dir.WideFile("j.db")));
  sql::JournalingDatabase_t journal(wrapped);
  journal.AddJournaling({}, "Test", false);
  EXPECT_THROW(journal.Execute("create table t (x)"), sql::SqlException_t);
  EXPECT_FALSE(journal.IsTablePresent("t"));
  // A failed set-up (a table that does not exist) leaves the connection the same.
  journal.AddJournaling({"Missing"}, "Test", false);
  EXPECT_THROW(journal.ExecuteBatch("create table t (x)"), sql::SqlException_t);
}

}  // namespace sql_journaling_test
