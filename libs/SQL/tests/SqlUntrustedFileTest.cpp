// Database files can come from outside: their views and triggers, and statements run on
// the connection, must not reach more than plain data.
#include <gtest/gtest.h>

#include <string>

#include "SQL_Database.h"
#include "SQL_Exception.h"
#include "SQL_Query.h"
#include "SqlTestUtil.h"

namespace sql_untrusted_file_test {

using sqltest::Sqlite3;

class SqlUntrustedFileTest : public ::testing::Test {
 protected:
  sqltest::TempDir_t mDir;
  std::string mPath = mDir.File("outside.db");
};

// A view or trigger of the file that calls a function beyond the plain built-in ones
// (here the full-text tokenizer lookup, which hands out a pointer into the process) is
// refused when our statements reach it; plain views and triggers work as before.
TEST_F(SqlUntrustedFileTest, TheFilesViewsAndTriggersCallOnlyPlainFunctions) {
  ASSERT_EQ(Sqlite3(mPath,
                    "create table t (a);"
                    "create table log (v);"
                    "create table audit (v);"
                    "create view leak as select hex(fts3_tokenizer('simple')) as p;"
                    "create view plain as select upper('x') as u, quote('q') as q, count(*) as n from t;"
                    "create trigger spy after insert on t begin"
                    "  insert into log values (hex(fts3_tokenizer('simple'))); end;"),
            "");
  sql::Database_t db(base::string::FromUtf8(mPath));
  {
    sql::Query_t plain(db, "select u, q, n from plain");
    ASSERT_TRUE(plain.GotoNextRow());
    EXPECT_EQ(plain.GetNarrowString("u"), "X");
    EXPECT_EQ(plain.GetNarrowString("q"), "'q'");
  }
  EXPECT_THROW(
      {
        sql::Query_t leak(db, "select p from leak");
        leak.GotoNextRow();
      },
      sql::SqlException_t);
  EXPECT_THROW(db.Execute("insert into t (a) values (1)"), sql::SqlException_t);
  EXPECT_EQ(Sqlite3(mPath, "select count(*) from t; select count(*) from log;"), "0\n0\n");

  // A trigger of plain functions still runs.
  db.ExecuteBatch("drop trigger spy; create trigger audit after insert on t begin"
                  " insert into audit values (upper('in') || quote(new.a)); end;");
  EXPECT_EQ(db.Execute("insert into t (a) values (2)"), 1);
  EXPECT_EQ(Sqlite3(mPath, "select v from audit;"), "IN2\n");
}

// The statements that can corrupt a file are refused, and the file stays sound.
TEST_F(SqlUntrustedFileTest, StatementsThatCorruptTheFileAreRefused) {
  sql::Database_t db(base::string::FromUtf8(mPath));
  db.ExecuteBatch("create table t (a); insert into t values (1);");
  const char* const refused[] = {
      ("PRAGMA writable_schema = ON;"
       " UPDATE sqlite_master SET sql = 'create table t (a, b, c)' WHERE name = 't';"),
      "PRAGMA writable_schema = 1; DELETE FROM sqlite_master;",
      "PRAGMA schema_version = 99;",
      "PRAGMA main.journal_mode = OFF;",
  };
  for (const char* sql : refused) {
    EXPECT_THROW(db.ExecuteBatch(sql), sql::SqlException_t) << sql;
  }
  // Reading those settings, and harmless changes, still work.
  db.ExecuteBatch("PRAGMA writable_schema; PRAGMA schema_version; PRAGMA journal_mode = DELETE;");
  EXPECT_EQ(Sqlite3(mPath, "pragma integrity_check; select sql from sqlite_master; select a from t;"),
            "ok\nCREATE TABLE t (a)\n1\n");
}

}  // namespace sql_untrusted_file_test
