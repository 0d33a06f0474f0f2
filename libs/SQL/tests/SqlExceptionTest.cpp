/*
 * Provokes failures in preparing, binding, running a batch and opening, and compares the resulting
 * error texts with what callers may rely on. The labelled parts come in a fixed order: DATABASE,
 * MESSAGE, RETURN CODE, SQLITE MESSAGE, SQLITE ERROR CODE, SQL, PARAMETERS; parts that do not
 * apply are left out. The fixture tests work on paths in a temporary folder, while the last two
 * throw open errors directly and need no database.
 */
#include "SQL_Exception.h"

#include <gtest/gtest.h>

#include <string>

#include "SQL_Database.h"
#include "SQL_Query.h"
#include "SqlTestUtil.h"

namespace sql_exception_test {

using sqltest::Utf8;

std::string MessageOf(const sql::SqlException_t& e) { return Utf8(e.Message()); }

class SqlExceptionTest : public ::testing::Test {
 protected:
  // Must stay above mPath: members are initialised in declaration order, and mPath calls
  // mDir.File.
  sqltest::TempDir_t mDir;
  std::string mPath = mDir.File("errors.db");
};

TEST_F(SqlExceptionTest, EngineFailureCarriesDatabaseMessageCodeAndStatement) {
  sql::Database_t db(base::string::FromUtf8(mPath));
  try {
    // The constructor already prepares the statement, so the missing table is reported here and
    // not at a later run.
    sql::Query_t query(db, "select * from Missing");
    FAIL() << "prepared a statement on a missing table";
  } catch (const sql::SqlOpenException_t&) {
    FAIL() << "a prepare failure is no open failure";
  } catch (const sql::SqlException_t& e) {
    // Comparing the whole text also proves that no PARAMETERS part follows when nothing was bound.
    EXPECT_EQ(MessageOf(e),
              "\nDATABASE:" + mPath +
                  "\nMESSAGE:Cannot Prepare\nRETURN CODE=1\nSQLITE MESSAGE=no such table: Missing\n"
                  "SQLITE ERROR CODE=1\nSQL:select * from Missing\n");
    EXPECT_EQ(e.ExceptionName(), "sql::SqlException_t");
  }
}

TEST_F(SqlExceptionTest, BindingFailureListsEveryBindingSoFar) {
  sql::Database_t db(base::string::FromUtf8(mPath));
  db.ExecuteBatch("create table t (a, b);");
  sql::Query_t query(db, "insert into t (a, b) values (@A, @B)");
  query.SetParameter("@A", 7);
  query.SetParameter("@B", std::wstring(L"x\u00e9"));
  try {
    query.SetParameter("B", 1.5);  // the prefix is part of the name
    FAIL();
  } catch (const sql::SqlException_t& e) {
    const std::string text = MessageOf(e);
    EXPECT_NE(text.find("\nMESSAGE:Parameter 'B' is invalid\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("RETURN CODE="), std::string::npos) << text;  // the layer's own check
    // The engine's own two lines are still written, although RETURN CODE is left out for a check
    // the layer makes itself.
    EXPECT_NE(text.find("\nSQLITE MESSAGE="), std::string::npos);
    EXPECT_NE(text.find("\nSQLITE ERROR CODE="), std::string::npos);
    EXPECT_NE(text.find("\nSQL:insert into t (a, b) values (@A, @B)\n"), std::string::npos);
    // The refused binding is listed too, after the two that worked, so the text shows the value
    // that was being set.
    const std::string tail = "PARAMETERS:\n@A=7\n@B=x\u00e9\nB=1.5\n";
    // Guards the subtraction below: with a shorter text the unsigned difference would wrap and
    // substr would throw.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
  }
}

TEST_F(SqlExceptionTest, BatchFailureHasStatementButNoParameters) {
  sql::Database_t db(base::string::FromUtf8(mPath));
  const std::string batch = "create table t (a); insert into nowhere values (1);";
  try {
    db.ExecuteBatch(batch);
    FAIL();
  } catch (const sql::SqlException_t& e) {
    // The SQL part holds the whole batch, not just the second statement that failed, and MESSAGE
    // repeats the engine's text where a failed prepare says "Cannot Prepare".
    EXPECT_EQ(MessageOf(e), "\nDATABASE:" + mPath +
                                "\nMESSAGE:no such table: nowhere\nRETURN CODE=1\n"
                                "SQLITE MESSAGE=no such table: nowhere\nSQLITE ERROR CODE=1\nSQL:" +
                                batch + "\n");
  }
}

TEST_F(SqlExceptionTest, OpenFailureInMissingFolder) {
  // Constructing touches no file; the first operation opens it.
  sql::Database_t db(mDir.WideFile("no/such/folder/x.db"));
  try {
    db.Execute("create table t (a)");
    FAIL();
  } catch (const sql::SqlOpenException_t& e) {
    const std::string text = MessageOf(e);
    // rfind with position 0 can match only at the start, so this is a prefix test that leaves the
    // engine's wording after it open.
    EXPECT_EQ(text.rfind("\nDATABASE:" + mDir.File("no/such/folder/x.db") + "\nMESSAGE:Cannot open database\n"
                         "RETURN CODE=14\nSQLITE MESSAGE=",
                         0),
              0u)
        << text;
    // The open fails before any statement exists, so the text given to Execute does not appear.
    // The colon keeps "SQLITE MESSAGE=" from matching.
    EXPECT_EQ(text.find("SQL:"), std::string::npos);
    EXPECT_EQ(text.find("PARAMETERS:"), std::string::npos);
  }
  // The failed open is not kept: once the folder exists the same object opens the file.
  std::filesystem::create_directories(mDir.File("no/such/folder"));
  EXPECT_NO_THROW(db.Execute("create table t (a)"));
}

TEST_F(SqlExceptionTest, NonAsciiPathCharactersBecomeSubstitutes) {
  // This folder is never created, so the first statement fails to open the file.
  const std::wstring path = mDir.WideFile("caf\u00e9") + L"/x.db";
  sql::Database_t db(path);
  try {
    db.Execute("select 1");
    FAIL();
  } catch (const sql::SqlOpenException_t& e) {
    // The accented letter takes two bytes in UTF-8 but gives a single '?', so substitution goes by
    // character and not by byte.
    EXPECT_NE(MessageOf(e).find("\nDATABASE:" + mDir.File("caf?") + "/x.db\n"), std::string::npos);
  }
}

TEST(SqlExceptionThrowTest, ThreeArgumentOpenErrorThrowsExactlyItsText) {
  try {
    sql::ThrowOpenException("File.cpp", 42, "Sqlite database problem\nProblem:x\n");
  } catch (const sql::SqlOpenException_t& e) {
    // This form adds no labelled parts: the text passed in is the whole message.
    EXPECT_EQ(Utf8(e.Message()), "Sqlite database problem\nProblem:x\n");
    EXPECT_EQ(e.File(), "File.cpp");
    EXPECT_EQ(e.Line(), 42);
    EXPECT_TRUE(e.SubId().empty());
  }
}

TEST(SqlExceptionThrowTest, CrashDumpSwitchGuardsNestAndRestore) {
  EXPECT_FALSE(sql::GetIncludeSqlExceptionCrashDmp());
  {
    // Each guard puts back the value it found, not a fixed default: the switch goes false, true,
    // false, then true and false again as the scopes close.
    sql::SmartSqlExceptionCrashDmpSet_t outer(true);
    EXPECT_TRUE(sql::GetIncludeSqlExceptionCrashDmp());
    {
      sql::SmartSqlExceptionCrashDmpSet_t inner(false);
      EXPECT_FALSE(sql::GetIncludeSqlExceptionCrashDmp());
      // Throwing with the switch in either state still throws the error.
      EXPECT_THROW(sql::ThrowOpenException("f", 1, "x"), sql::SqlOpenException_t);
    }
    EXPECT_TRUE(sql::GetIncludeSqlExceptionCrashDmp());
    EXPECT_THROW(sql::ThrowOpenException("f", 1, "x"), sql::SqlOpenException_t);
  }
  EXPECT_FALSE(sql::GetIncludeSqlExceptionCrashDmp());
  sql::SetIncludeSqlExceptionCrashDmp(true);
  EXPECT_TRUE(sql::GetIncludeSqlExceptionCrashDmp());
  // Leaves the switch off, as the first check of this test needs if it runs again in the same
  // process.
  sql::SetIncludeSqlExceptionCrashDmp(false);
}

}  // namespace sql_exception_test
