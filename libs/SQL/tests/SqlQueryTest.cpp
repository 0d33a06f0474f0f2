#include "SQL_Query.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SQL_Database.h"
#include "SQL_Exception.h"
#include "SQL_StringConv.h"
#include "SqlTestUtil.h"

namespace sql_query_test {

using sqltest::Utf8;

class SqlQueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Column b has no declared type, so SQLite keeps a value there as it was bound instead of
    // converting it.
    mDb.ExecuteBatch("create table t (i int, d real, l int, s text, b, tm int);");
  }
  // Gives the message of the SQL error that f throws. If f throws nothing, the test is marked as
  // failed but goes on with an empty string, in which the callers' searches find nothing. Other
  // exception types pass through.
  std::string ErrorText(const std::function<void()>& f) {
    try {
      f();
    } catch (const sql::SqlException_t& e) {
      return Utf8(e.Message());
    }
    ADD_FAILURE() << "no error";
    return std::string();
  }

  // The order of these three matters: the path needs the folder and the connection needs the path.
  // Destruction runs backwards, so the connection goes before the folder object.
  sqltest::TempDir_t mDir;
  std::string mPath = mDir.File("query.db");
  sql::Database_t mDb{base::string::FromUtf8(mPath)};
};

TEST_F(SqlQueryTest, NamedParametersAndTypedColumns) {
  sql::Query_t insert(mDb, "insert into t (i, d, l, s, b, tm) values (@I, @D, @L, @S, @B, @Tm)");
  insert.SetParameter("@I", -42);
  insert.SetParameter("@D", 2.5);
  // 2 to the power 40 is 1099511627776, too large for 32 bits, so narrowing on the way in or out
  // would change it.
  insert.SetParameter("@L", 1LL << 40);
  insert.SetParameter("@S", std::wstring(L"Gr\u00fc\u00dfe"));
  insert.SetParameter("@B", true);
  // Times are stored as whole seconds since 1970 in UTC: this one becomes the integer 1394003289,
  // with no shift for the local time zone.
  insert.SetParameter("@Tm", glo::Time_t(2014, 3, 5, 7, 8, 9));
  long long rowId = 0;
  EXPECT_EQ(insert.Execute(rowId), 1);
  EXPECT_EQ(rowId, 1);

  // The engine stored what was bound (read back by the sqlite3 tool).
  EXPECT_EQ(sqltest::Sqlite3(mPath, "select i, d, l, s, b, tm, typeof(tm) from t;"),
            "-42|2.5|1099511627776|Gr\u00fc\u00dfe|1|1394003289|integer\n");

  // The extra column n is NULL in the row and has index 6, the last of seven, as indexes start at
  // 0.
  sql::Query_t select(mDb, "select i, d, l, s, b, tm, null as n from t");
  ASSERT_TRUE(select.GotoNextRow());
  EXPECT_EQ(select.GetInt("i"), -42);
  EXPECT_EQ(select.GetDouble(1), 2.5);
  EXPECT_EQ(select.GetLong("l"), 1LL << 40);
  EXPECT_EQ(select.GetString("s"), L"Gr\u00fc\u00dfe");
  EXPECT_EQ(select.GetNarrowString("s"), "Gr\u00fc\u00dfe");
  EXPECT_TRUE(select.GetBool("b"));
  EXPECT_EQ(select.GetDateTime("tm").StrUtc(), L"2014-03-05T07:08:09Z");
  // NULL: the default, an unset optional, or an error.
  EXPECT_TRUE(select.IsNull("n"));
  EXPECT_FALSE(select.IsNull("i"));
  EXPECT_EQ(select.GetInt("n", 17), 17);
  EXPECT_EQ(select.GetString("n", L"dflt"), L"dflt");
  EXPECT_FALSE(select.GetOptionalLong("n").IsKnown());
  EXPECT_EQ(select.GetOptionalInt("i").Value(), -42);
  // The expected position is the length of the DATABASE line, so MESSAGE must follow it directly.
  // The column was asked for as "n", but the text gives its index, 6.
  EXPECT_EQ(ErrorText([&] { select.GetInt("n"); }).find("\nMESSAGE:The value in column '6' is null\n\n"),
            std::string("\nDATABASE:" + mPath).size());
  EXPECT_NE(ErrorText([&] { select.GetInt("nope"); }).find("\nMESSAGE:Column 'nope' is invalid\n"),
            std::string::npos);
  // Valid indexes are 0 to 6, so 7 is the first one past the end.
  EXPECT_NE(ErrorText([&] { select.GetInt(7); })
                .find("GetRequest invalid  QueryState=2 ColumnIndex=7 NumberOfColumns=7\n"),
            std::string::npos);
  // A default stands in for NULL only; a bad index is still an error.
  EXPECT_NE(ErrorText([&] { select.GetInt(-1, 0); }).find("QueryState=2 ColumnIndex=-1"),
            std::string::npos);
  EXPECT_FALSE(select.GotoNextRow());
  // Without a current row a read is a misuse, even with a default.
  EXPECT_NE(ErrorText([&] { select.GetString(0, L"dflt"); })
                .find("GetRequest invalid  QueryState=3 ColumnIndex=0 NumberOfColumns=7\n"),
            std::string::npos);
}

TEST_F(SqlQueryTest, FirstBindingAfterARunClearsAllBindings) {
  sql::Query_t insert(mDb, "insert into t (i, s) values (@A, @B)");
  insert.SetParameter("@A", 1);
  insert.SetParameter("@B", std::string("b1"));
  // After a run the old bindings count as used up: the next SetParameter, or the next Execute
  // without one, starts from none. That is why the second row is 2|NULL and not 2|'b1'.
  insert.Execute();
  insert.SetParameter("@A", 2);  // only A again: B is NULL now
  insert.Execute();
  insert.Execute();  // no new bindings: every parameter is NULL
  // quote() prints NULL as a word and puts text in quotes, so an unbound parameter cannot be taken
  // for empty text.
  EXPECT_EQ(sqltest::Sqlite3(mPath, "select quote(i), quote(s) from t order by rowid;"),
            "1|'b1'\n2|NULL\nNULL|NULL\n");
  // Reset(false) right after preparing keeps bindings; forced, it clears them.
  sql::Query_t again(mDb, "insert into t (i) values (@A)");
  again.SetParameter("@A", 5);
  again.Reset(false);
  again.Execute();
  again.SetParameter("@A", 6);
  again.Reset(true);
  again.Execute();
  // The first query above inserted rows 1 to 3, so only the two rows of the second query are
  // compared.
  EXPECT_EQ(sqltest::Sqlite3(mPath, "select quote(i) from t where rowid > 3 order by rowid;"), "5\nNULL\n");
}

TEST_F(SqlQueryTest, ExecuteOnARowHandsItOutFirst) {
  mDb.ExecuteBatch("insert into t (i) values (1); insert into t (i) values (2);");
  sql::Query_t select(mDb, "select i from t order by i");
  // Execute already steps onto the first row. The next GotoNextRow hands out that same row instead
  // of stepping, so a loop started after Execute does not miss it.
  select.Execute();
  EXPECT_EQ(select.GetInt(0), 1);  // readable at once
  ASSERT_TRUE(select.GotoNextRow());
  EXPECT_EQ(select.GetInt(0), 1);  // the same row
  ASSERT_TRUE(select.GotoNextRow());
  EXPECT_EQ(select.GetInt(0), 2);
  EXPECT_FALSE(select.GotoNextRow());
  // Dropping the table behind it does not matter: Done answers without the engine.
  EXPECT_FALSE(select.GotoNextRow());
  // Reset takes a finished query back to its start, and the rows can be read again.
  select.Reset(false);
  EXPECT_TRUE(select.GotoNextRow());
  // Close is final, unlike reaching the end: stepping, running, binding and reading all fail from
  // here on.
  select.Close();
  EXPECT_NE(ErrorText([&] { select.GotoNextRow(); }).find("\nMESSAGE:Bad State : 4\n"), std::string::npos);
  EXPECT_NE(ErrorText([&] { select.Execute(); }).find("\nMESSAGE:Bad State : 4\n"), std::string::npos);
  EXPECT_NE(ErrorText([&] { select.SetParameter("@x", 1); }).find("Bad State : 4"), std::string::npos);
  EXPECT_NE(ErrorText([&] { select.GetInt(0); }).find("GetRequest invalid  QueryState=4"), std::string::npos);
}

TEST_F(SqlQueryTest, TextAboveBmpTravelsAsOneSurrogatePair) {
  const std::wstring text = L"a\U0001F600\u00e9\U00010348";
  EXPECT_EQ(sql::WideToSql(text), std::u16string(u"a\U0001F600\u00e9\U00010348"));
  // Four characters become six UTF-16 units: one each for the two in the basic plane and two each
  // for the others.
  EXPECT_EQ(sql::WideToSql(text).size(), 6u);
  EXPECT_EQ(sql::SqlToWide(sql::WideToSql(text)), text);
  // Conversion stops at the first NUL, even when the string's length reaches beyond it.
  EXPECT_EQ(sql::WideToSql(std::wstring(L"ab\0cd", 5)), u"ab");
  // A null pointer converts to empty text, here and in the other direction below.
  EXPECT_EQ(sql::WideToSql(static_cast<const wchar_t*>(nullptr)), u"");
  EXPECT_EQ(sql::SqlToWide(static_cast<const char16_t*>(nullptr)), L"");

  sql::Query_t insert(mDb, "insert into t (s) values (@S)");
  insert.SetParameter("@S", text);
  insert.Execute();
  // A file created through this layer stores UTF-16LE: each character above U+FFFF is
  // one surrogate pair (D83D DE00, D800 DF48), and the engine counts 4 characters.
  EXPECT_EQ(sqltest::Sqlite3(mPath, "select hex(s), length(s) from t;"), "61003DD800DEE90000D848DF|4\n");
  EXPECT_EQ(sqltest::Sqlite3(mPath, "select s from t;"), "a\U0001F600\u00e9\U00010348\n");
  sql::Query_t select(mDb, "select s from t");
  ASSERT_TRUE(select.GotoNextRow());
  EXPECT_EQ(select.GetString(0), text);
}

TEST_F(SqlQueryTest, BooleanColumnsReadTextByAsciiRules) {
  struct Case_t {
    const char* sqlValue;
    int expected;  // 1 true, 0 false, -1 error
  };
  // The values are pasted into the select as SQL literals, so the quotes decide between text and
  // number. Letter case is ignored, but spaces are not trimmed, and 1.0 is refused although it
  // equals 1.
  const std::vector<Case_t> cases = {
      {"'yes'", 1}, {"'YeS'", 1}, {"'y'", 1}, {"'TRUE'", 1}, {"'t'", 1}, {"1", 1},   {"'1'", 1},
      {"'no'", 0},  {"'False'", 0}, {"'f'", 0}, {"'N'", 0},  {"0", 0},   {"' yes'", -1}, {"2", -1},
      {"1.0", -1},  {"'oui'", -1},
  };
  for (const auto& c : cases) {
    sql::Query_t select(mDb, std::string("select ") + c.sqlValue + " as v");
    ASSERT_TRUE(select.GotoNextRow());
    if (c.expected < 0) {
      EXPECT_NE(ErrorText([&] { select.GetBool("v"); })
                    .find("\nMESSAGE:Invalid value in a boolean column  ColumnIndex=0\n"),
                std::string::npos)
          << c.sqlValue;
    } else {
      EXPECT_EQ(select.GetBool("v"), c.expected == 1) << c.sqlValue;
    }
  }
  sql::Query_t insert(mDb, "insert into t (b) values (@B)");
  insert.SetParameter("@B", false);
  insert.Execute();
  sql::Query_t select(mDb, "select b from t");
  ASSERT_TRUE(select.GotoNextRow());
  EXPECT_FALSE(select.GetBool(0));
  EXPECT_FALSE(select.GetOptionalBool(0).Value());
}

TEST_F(SqlQueryTest, NegativeSecondsReadAsTimeZero) {
  // Without the clamp to 0, -5 would read as five seconds before midnight on the last day of 1969.
  mDb.Execute("insert into t (tm) values (-5)");
  sql::Query_t select(mDb, "select tm from t");
  ASSERT_TRUE(select.GotoNextRow());
  EXPECT_EQ(select.GetDateTime(0).Seconds(), 0);
  EXPECT_EQ(select.GetDateTime(0).StrUtc(), L"1970-01-01T00:00:00Z");
}

TEST_F(SqlQueryTest, ColumnNamesComeSortedAndOnce) {
  // Two columns share the name b, at indexes 0 and 2. The name list holds it once, and a lookup by
  // name reaches index 2, hence the 3 below.
  sql::Query_t select(mDb, "select 1 as b, 2 as a, 3 as b");
  EXPECT_EQ(*select.ColumnNames(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(select.ColumnList(), "a,b");
  ASSERT_TRUE(select.GotoNextRow());
  EXPECT_EQ(select.GetInt("b"), 3);  // the later column wins
  // A statement that returns no columns gives an empty list, not an error.
  sql::Query_t insert(mDb, "insert into t (i) values (1)");
  EXPECT_EQ(insert.ColumnList(), "");
}

TEST_F(SqlQueryTest, TablePresenceIsExactAndIgnoresTemporaryTables) {
  mDb.ExecuteBatch("create table Items (x); create temp table Scratch (y);");
  EXPECT_TRUE(mDb.IsTablePresent("Items"));
  // SQLite would accept "items" for this table in a statement, but the presence check compares
  // letter case too.
  EXPECT_FALSE(mDb.IsTablePresent("items"));
  EXPECT_FALSE(mDb.IsTablePresent("Scratch"));
  // The whole string, quotes included, has to be treated as a name. Pasted between quotes into the
  // query it would end the literal and make the condition true.
  EXPECT_FALSE(mDb.IsTablePresent("Items' or '1'='1"));
}

TEST_F(SqlQueryTest, SavepointsAreNumberedAcrossConnectionsAndNest) {
  sql::Database_t other(mDir.WideFile("other.db"));
  const sql::Transaction_t first = mDb.BeginTransaction();
  const sql::Transaction_t second = other.BeginTransaction();
  // Checked with ASSERT because the lines below cut off the first letter and turn the rest into a
  // number, and stoi throws on anything else.
  ASSERT_EQ(first.Name().rfind("T", 0), 0u);
  const int n = std::stoi(first.Name().substr(1));
  EXPECT_GE(n, 1);
  // The number is taken from the first name instead of assuming 1, as tests run earlier in the
  // same process may have used some. Both connections draw from one counter.
  EXPECT_EQ(second.Name(), "T" + std::to_string(n + 1));
  other.CommitTransaction(second);

  mDb.Execute("insert into t (i) values (1)");
  const sql::Transaction_t inner = mDb.BeginTransaction();
  mDb.Execute("insert into t (i) values (2)");
  // Rolling back the inner savepoint drops row 2 only; the outer one stays open and its commit
  // keeps row 1.
  mDb.RollbackTransaction(inner);
  mDb.CommitTransaction(first);
  EXPECT_EQ(sqltest::Sqlite3(mPath, "select i from t;"), "1\n");
  // A savepoint that was never begun is the engine's error, with its name in the text.
  sql::Transaction_t stray;
  const std::string text = ErrorText([&] { mDb.CommitTransaction(stray); });
  // The two spaces before the name are part of the expected statement text.
  EXPECT_NE(text.find("\nSQL:release savepoint  " + stray.Name() + "\n"), std::string::npos) << text;
}

TEST_F(SqlQueryTest, FirstTransactionOfARunIsT1) {
  // Must begin the first transaction of its process: CTest runs it alone in a process of its
  // own (ALONE in the library's CMakeLists.txt); in company it skips.
  if (::testing::UnitTest::GetInstance()->test_to_run_count() != 1) GTEST_SKIP();
  EXPECT_EQ(mDb.BeginTransaction().Name(), "T1");
  EXPECT_EQ(sql::Database_t(mDir.WideFile("b.db")).BeginTransaction().Name(), "T2");
}

TEST_F(SqlQueryTest, PragmasAndLogMessages) {
  // LogMessage writes to the LogMessages table, so that table has to exist first.
  mDb.ExecuteBatch(
      "create table LogMessages (Message text);"
      "create table p (id integer primary key); create table c (pid references p(id));");
  mDb.LogMessage(std::wstring(L"wide \U0001F600"));
  mDb.LogMessage(std::string("narrow"));
  EXPECT_EQ(sqltest::Sqlite3(mPath, "select Message from LogMessages;"), "wide \U0001F600\nnarrow\n");
  mDb.SetForeignKeysPragma(true);
  // Table p is empty, so 9 has no parent row. The same insert passes below once enforcement is
  // turned off.
  EXPECT_THROW(mDb.Execute("insert into c values (9)"), sql::SqlException_t);
  mDb.SetForeignKeysPragma(false);
  EXPECT_NO_THROW(mDb.Execute("insert into c values (9)"));
  mDb.SetRecursiveTriggersPragma(true);
  sql::Query_t pragma(mDb, "PRAGMA recursive_triggers");
  ASSERT_TRUE(pragma.GotoNextRow());
  EXPECT_EQ(pragma.GetInt(0), 1);
}

TEST_F(SqlQueryTest, EncryptionKeyNeverEntersAStatementOrAnErrorText) {
  // The quotes, semicolon and comment marks would break or change a statement if the key were
  // pasted into one unescaped.
  const std::string key = "it's a 'secret'; drop table t; --";
  const std::string path = mDir.File("secret.db");
  {
    sql::Database_t db(base::string::FromUtf8(path));
    // The key has to be set before the first statement, since that is what opens the file.
    db.SetEncryptionKeyPragma(key);
    db.ExecuteBatch("create table s (v text); insert into s values ('hidden');");
  }
  // The plain engine cannot read the file.
  EXPECT_NE(sqltest::Sqlite3(path, "select * from s;").find("not a database"), std::string::npos);
  {
    sql::Database_t db(base::string::FromUtf8(path));
    db.SetEncryptionKeyPragma(key);
    sql::Query_t select(db, "select v from s");
    ASSERT_TRUE(select.GotoNextRow());
    EXPECT_EQ(select.GetNarrowString(0), "hidden");
  }
  {
    // Files keyed by the statement form "PRAGMA key = '...'" open with the same key.
    const std::string pragmaPath = mDir.File("pragma.db");
    sql::Database_t keyedByPragma(base::string::FromUtf8(pragmaPath));
    keyedByPragma.Execute("PRAGMA key = 'plain key'");
    keyedByPragma.ExecuteBatch("create table s (v text); insert into s values ('p');");
    sql::Database_t reopened(base::string::FromUtf8(pragmaPath));
    // The call and the statement form must lead to the same file key, or files made one way could
    // not be opened the other way.
    reopened.SetEncryptionKeyPragma("plain key");
    sql::Query_t select(reopened, "select v from s");
    ASSERT_TRUE(select.GotoNextRow());
    EXPECT_EQ(select.GetNarrowString(0), "p");
  }
  sql::Database_t db(base::string::FromUtf8(path));
  // Setting a wrong key raises no error by itself. It shows only when the query below has to read
  // the file.
  db.SetEncryptionKeyPragma("wrong key");
  try {
    sql::Query_t select(db, "select v from s");
    FAIL() << "read an encrypted file with the wrong key";
  } catch (const sql::SqlException_t& e) {
    // Both the layer's message and what() are searched, since either may end up in a log.
    const std::string text = Utf8(e.Message()) + e.what();
    EXPECT_EQ(text.find("wrong key"), std::string::npos) << text;
    // Stricter than the check above: not even the word may appear. File name and statement text
    // are part of the message, so they must not contain it either.
    EXPECT_EQ(text.find("key"), std::string::npos) << text;
  }
}

}  // namespace sql_query_test
