/*
 * Drives sql::DBManager_t through a small derived manager and checks the results from outside, by
 * querying the database file with sqltest::Sqlite3. The fixture tests cover creation, upgrade,
 * refusal, rollback, rebuild, journaling and encryption, each on a file in its own temporary
 * folder. The trace tests run their managers in a child process instead, because the debug log is
 * process-wide and must be switched on before it exists. Parent and child find the same folder
 * through an environment variable, and the parent reads the log once the child has exited.
 */
#include "SQL_DBManager.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "SQL_Exception.h"
#include "SQL_JournalingDatabase.h"
#include "SQL_Query.h"
#include "SqlTestUtil.h"
#include "WIN_RegValue.h"

namespace sql_dbmanager_test {

// A database of three schema versions: 1 creates system_info, 2 adds a column, 3 a table.
class TestManager_t : public sql::DBManager_t {
 public:
  // The base class reads these settings when it checks the file, so they are set before the first
  // Connection call. latest also decides how many upgrade steps run, which lets one class stand
  // for several program versions.
  TestManager_t(const std::string& path, int latest) : mPath(base::string::FromUtf8(path)) {
    mDatabaseName = "AppUsage";
    mCriticalTableName = "system_info";
    mLatestVersion = latest;
  }
  std::wstring DatabasePath() override { return mPath; }
  // Each step raises version, so the steps run on from any starting point: from 1 with a latest
  // version of 3, the first is skipped and the second and third run. The starting version is
  // recorded before any work, so a failed attempt leaves its entry too.
  void UpgradeDatabase(sql::DatabaseIntf_t& db, int fromVersion) override {
    mUpgradesFrom.push_back(fromVersion);
    int version = fromVersion;
    if (version < 1) db.ExecuteBatch("create table system_info (name text);"), version = 1;
    if (version < 2 && mLatestVersion >= 2) db.ExecuteBatch("alter table system_info add column value text;"), version = 2;
    if (version < 3 && mLatestVersion >= 3) db.ExecuteBatch("create table events (what text);"), version = 3;
    // Thrown after the steps have run, so that there are real schema changes to roll back.
    if (mFailUpgrade) throw std::runtime_error("upgrade step failed");
  }
  // Counts configured connections, including those opened only for a check or an upgrade; the
  // tests use it to see whether a check was repeated.
  void OnInitialOpening(sql::DatabaseIntf_t&) override { ++mOpenings; }
  bool IsJournalingAllowed() override { return mJournaling; }
  // An empty pointer, not an empty list, stands for no journal tables. Otherwise the caller gets a
  // new copy of the list.
  glo::AutoPtr<std::vector<std::string>> GetJournalingTables(sql::DatabaseIntf_t&) override {
    if (mJournalTables.empty()) return glo::AutoPtr<std::vector<std::string>>();
    return glo::AutoPtr<std::vector<std::string>>(new std::vector<std::string>(mJournalTables));
  }
  void SetKey(const std::string& key) { mEncryptionKey.Value(key); }

  std::wstring mPath;
  // The fromVersion of each UpgradeDatabase call in order; an empty list means that no upgrade was
  // tried.
  std::vector<int> mUpgradesFrom;
  bool mFailUpgrade = false;
  bool mJournaling = false;
  std::vector<std::string> mJournalTables;
  int mOpenings = 0;
};

class SqlDBManagerTest : public ::testing::Test {
 protected:
  // Reads the stored version through sqltest::Sqlite3 rather than the manager, so it shows what is
  // really in the file. The output ends with a line break, hence expected values such as "3\n".
  std::string Version() { return sqltest::Sqlite3(mPath, "select VersionNumber from AppUsageDatabaseVersion;"); }

  // Returns the report carried by the expected open error. If Connection succeeds, the failure is
  // recorded and the test goes on; an exception of another type passes through to the test.
  std::string CheckReport(TestManager_t& manager) {
    try {
      manager.Connection();
    } catch (const sql::SqlOpenException_t& e) {
      return sqltest::Utf8(e.Message());
    }
    ADD_FAILURE() << "no open error";
    return std::string();
  }

  // mDir must stay declared before mPath: members are initialized in declaration order, and mPath
  // is built from it.
  sqltest::TempDir_t mDir;
  std::string mPath = mDir.File("usage.db");
};

TEST_F(SqlDBManagerTest, NewFileIsCreatedAtTheLatestVersion) {
  TestManager_t manager(mPath, 3);
  glo::SmartPtr_t<sql::DatabaseIntf_t> connection = manager.Connection();
  // A file without any tables counts as version 0, so a single call runs all three steps.
  EXPECT_EQ(manager.mUpgradesFrom, std::vector<int>{0});
  EXPECT_EQ(Version(), "3\n");
  EXPECT_EQ(sqltest::Sqlite3(mPath, "select name from sqlite_master where type = 'table' order by name;"),
            "AppUsageDatabaseVersion\nevents\nsystem_info\n");
  // Journaling is off by default in TestManager_t, so the connection must not be the journaling
  // kind.
  EXPECT_EQ(dynamic_cast<sql::JournalingDatabase_t*>(connection.Get()), nullptr);
  EXPECT_EQ(connection->DatabaseName(), manager.mPath);
  // The shared connection is kept and handed out again without another check.
  EXPECT_EQ(manager.Connection().Get(), connection.Get());
  // Check, upgrade and the shared connection each opened a configured connection.
  EXPECT_EQ(manager.mOpenings, 3);
  // A second manager on the current file upgrades nothing.
  TestManager_t again(mPath, 3);
  again.Connection();
  EXPECT_TRUE(again.mUpgradesFrom.empty());
}

// Starts from a version 1 file holding a row, to show that the upgrade alters the existing table
// instead of making a new one.
TEST_F(SqlDBManagerTest, OlderFileIsUpgradedStepByStep) {
  sqltest::Sqlite3(mPath,
                   "create table system_info (name text); insert into system_info values ('kept');"
                   "create table AppUsageDatabaseVersion (VersionNumber int not null);"
                   "insert into AppUsageDatabaseVersion values (1);");
  TestManager_t manager(mPath, 3);
  manager.Connection();
  EXPECT_EQ(manager.mUpgradesFrom, std::vector<int>{1});
  EXPECT_EQ(Version(), "3\n");
  // The old row survives with NULL in the added column, which quote() makes visible as text. The
  // count of 0 proves that the events table exists and is empty.
  EXPECT_EQ(sqltest::Sqlite3(mPath, "select name, quote(value) from system_info; select count(*) from events;"),
            "kept|NULL\n0\n");
}

TEST_F(SqlDBManagerTest, VersionTableCasesFromTheCommandLineTool) {
  struct Case_t {
    const char* name;
    const char* sql;            // made by the sqlite3 tool
    int latest;
    std::vector<int> upgrades;  // fromVersion of each UpgradeDatabase call
    const char* version;        // VersionNumber afterwards
  };
  // The starting version follows from what the file holds: no tables give 0, the critical table
  // without a version table gives 1, a NULL version also gives 1, and a stored 2 equals the latest
  // version and needs no upgrade.
  const std::vector<Case_t> cases = {
      {"empty file", "", 2, {0}, "2\n"},
      {"critical table only", "create table system_info (name text);", 2, {1}, "2\n"},
      {"NULL version counts as 1",
       "create table system_info (name text); create table AppUsageDatabaseVersion (VersionNumber int);"
       "insert into AppUsageDatabaseVersion values (NULL);",
       2, {1}, "2\n"},
      {"current version",
       "create table system_info (name text, value text); create table AppUsageDatabaseVersion "
       "(VersionNumber int not null); insert into AppUsageDatabaseVersion values (2);",
       2, {}, "2\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one path, so the previous file must go first, or its tables would clash with
    // the new ones.
    std::filesystem::remove(mPath);
    // The first case runs no SQL, so its manager starts with no file at all.
    if (*c.sql) sqltest::Sqlite3(mPath, c.sql);
    TestManager_t manager(mPath, c.latest);
    manager.Connection();
    EXPECT_EQ(manager.mUpgradesFrom, c.upgrades);
    EXPECT_EQ(Version(), c.version);
  }
}

TEST_F(SqlDBManagerTest, UnusableFilesThrowTheCheckReport) {
  struct Case_t {
    const char* sql;
    const char* problem;
  };
  // With a latest version of 2, these files cannot be upgraded: a version table without a row, a
  // stored version of 7 above the latest, and a version table whose critical table is absent.
  const std::vector<Case_t> cases = {
      {"create table system_info (name text); create table AppUsageDatabaseVersion (VersionNumber int not null);",
       "Version table empty"},
      {"create table system_info (name text); create table AppUsageDatabaseVersion (VersionNumber int not null);"
       "insert into AppUsageDatabaseVersion values (7);",
       "User has later version"},
      {"create table AppUsageDatabaseVersion (VersionNumber int not null);"
       "insert into AppUsageDatabaseVersion values (2);",
       "Has version table but no critical table"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.problem);
    std::filesystem::remove(mPath);
    sqltest::Sqlite3(mPath, c.sql);
    TestManager_t manager(mPath, 2);
    // The whole report is compared, so a change to its wording or line order fails here.
    // UserVersion is 0 in each case, even where the version table holds 7, so that line does not
    // show VersionNumber.
    const std::string expected = std::string("Sqlite database problem\nDatabaseName:AppUsage\nDatabasePath:") +
                                 mPath + "\nUserVersion:0\nLatestVersion:2\nProblem:" + c.problem + "\n";
    EXPECT_EQ(CheckReport(manager), expected);
    EXPECT_TRUE(manager.mUpgradesFrom.empty());
    // The check did not pass, so the next call checks again.
    EXPECT_EQ(CheckReport(manager), expected);
    // The same check without an exception: the pair holds false and the very text that Connection
    // throws.
    const std::pair<bool, std::wstring> current = manager.EnsureDatabaseIsCurrent();
    EXPECT_FALSE(current.first);
    EXPECT_EQ(sqltest::Utf8(current.second), expected);
  }
}

// The file has the critical table but no version table, so it counts as version 1 and the failing
// upgrade runs the second and third steps before it throws.
TEST_F(SqlDBManagerTest, FailedUpgradeIsRolledBackAndRetried) {
  sqltest::Sqlite3(mPath, "create table system_info (name text); insert into system_info values ('kept');");
  TestManager_t manager(mPath, 3);
  manager.mFailUpgrade = true;
  EXPECT_THROW(manager.Connection(), std::runtime_error);
  // Neither the new column, the new table nor the version table survived.
  EXPECT_EQ(sqltest::Sqlite3(mPath, "select name from sqlite_master where type = 'table' order by name;"),
            "system_info\n");
  // "kept" without a "|" after it shows that the row has one column again, so the added one is
  // gone.
  EXPECT_EQ(sqltest::Sqlite3(mPath, "select * from system_info;"), "kept\n");
  manager.mFailUpgrade = false;
  manager.Connection();
  // The second attempt starts from 1 again, as the rollback left no trace of the first.
  EXPECT_EQ(manager.mUpgradesFrom, (std::vector<int>{1, 1}));
  EXPECT_EQ(Version(), "3\n");
}

TEST_F(SqlDBManagerTest, CloseDropsTheConnectionAndChecksAgain) {
  TestManager_t manager(mPath, 1);
  glo::SmartPtr_t<sql::DatabaseIntf_t> first = manager.Connection();
  const int openings = manager.mOpenings;
  manager.Close();
  // The caller's reference keeps its connection usable.
  EXPECT_TRUE(first->IsTablePresent("system_info"));
  glo::SmartPtr_t<sql::DatabaseIntf_t> second = manager.Connection();
  // The pointers can be compared because first still holds the old connection, so its address
  // cannot have been reused for the new one.
  EXPECT_NE(second.Get(), first.Get());
  // The schema was checked again (a check connection and the new shared one), with
  // nothing to upgrade.
  EXPECT_EQ(manager.mOpenings, openings + 2);
  EXPECT_EQ(manager.mUpgradesFrom, std::vector<int>{0});
}

// Damages the file behind the manager's back and expects a rebuild to repair it, although the
// manager has already checked this file once.
TEST_F(SqlDBManagerTest, ForcedRebuildRunsTheUpgradeFromZero) {
  TestManager_t manager(mPath, 1);
  manager.Connection();
  // Leaves a version table without the critical table, a state that an ordinary check refuses with
  // an error.
  sqltest::Sqlite3(mPath, "drop table system_info; update AppUsageDatabaseVersion set VersionNumber = 1;");
  manager.ForceDatabaseRebuild();
  // One 0 comes from creating the file and the other from the rebuild, which ignores the stored
  // version 1.
  EXPECT_EQ(manager.mUpgradesFrom, (std::vector<int>{0, 0}));
  EXPECT_EQ(Version(), "1\n");
  EXPECT_EQ(manager.GetDatabaseStatus().mProblem, 0);
}

// Needs both hooks: mJournaling allows the journal and mJournalTables names the tables to watch.
TEST_F(SqlDBManagerTest, JournalingConnectionUndoesChanges) {
  TestManager_t manager(mPath, 1);
  manager.mJournaling = true;
  manager.mJournalTables = {"system_info"};
  glo::SmartPtr_t<sql::DatabaseIntf_t> connection = manager.Connection();
  auto* journaling = dynamic_cast<sql::JournalingDatabase_t*>(connection.Get());
  // An assertion that ends the test, since the pointer is used below.
  ASSERT_NE(journaling, nullptr);
  connection->Execute("insert into system_info values ('x')");
  // Confirms that the insert reached the file, so that the 0 after Undo can only come from undoing
  // it.
  EXPECT_EQ(sqltest::Sqlite3(mPath, "select count(*) from system_info;"), "1\n");
  journaling->Undo();
  EXPECT_EQ(sqltest::Sqlite3(mPath, "select count(*) from system_info;"), "0\n");
  // The set-up text was cached under the schema's name.
  EXPECT_EQ(sqltest::Sqlite3(mPath, "select count(*) from AppUsage_UndoCacheSql;"), "1\n");
}

TEST_F(SqlDBManagerTest, EncryptedDatabaseKeepsItsKeyOutOfTexts) {
  TestManager_t manager(mPath, 1);
  // The key contains a single quote, the character that ends an SQL string, so the test also
  // covers keys that need quoting.
  manager.SetKey("k'ey");
  manager.Connection()->Execute("insert into system_info values ('x')");
  manager.Close();
  // Without the key, the file cannot be read as a database; the error text comes back as the
  // helper's output.
  EXPECT_NE(sqltest::Sqlite3(mPath, "select * from system_info;").find("not a database"), std::string::npos);
  TestManager_t sameKey(mPath, 1);
  sameKey.SetKey("k'ey");
  EXPECT_TRUE(sameKey.Connection()->IsTablePresent("system_info"));
  TestManager_t otherKey(mPath, 1);
  otherKey.SetKey("guessed-key");
  try {
    otherKey.Connection();
    // Reached only if the wrong key opened the file.
    FAIL();
  } catch (const sql::SqlException_t& e) {
    EXPECT_EQ(sqltest::Utf8(e.Message()).find("guessed-key"), std::string::npos);
  }
}

// ---- The trace lines in the process-wide debug log, each run in a fresh process ----

// A folder shared by a test and its death-test child: the test makes it, the child
// (a new run of this program) finds it in the inherited environment.
class SharedFolder_t {
 public:
  SharedFolder_t() {
    // The threadsafe death-test style runs the test body again in the child, so this constructor
    // runs there too. The variable is then already set, and the child takes over the parent's
    // folder instead of making a second one.
    if (const char* made = getenv(kVariable); made && *made) {
      mPath = made;
      return;
    }
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/sqltrace.XXXXXX";
    // mkdtemp makes only the last folder of the path, so its parent has to exist.
    std::filesystem::create_directories(std::filesystem::path(pattern).parent_path());
    // Replaces the X characters in place, which is why pattern is a modifiable string; afterwards
    // it holds the real path.
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "no temporary folder";
    mPath = pattern;
    setenv(kVariable, mPath.c_str(), 1);
  }
  // Runs only in the test: the child ends with exit() and unwinds nothing.
  ~SharedFolder_t() {
    // Without this, the next test in the same process would take over a folder that has been
    // removed.
    unsetenv(kVariable);
    std::error_code ignored;
    // The overload with an error code does not throw for a file it cannot remove, which matters in
    // a destructor.
    std::filesystem::remove_all(mPath, ignored);
  }
  std::string File(const std::string& name) const { return mPath + "/" + name; }

  // In the child: a user folder of its own with "ShowDebug" switched on, before anything
  // has created the debug log.
  void SwitchDebugLogOn() const {
    std::filesystem::create_directories(File("data"));
    std::filesystem::create_directories(File("config"));
    // Changes only the environment of the calling process, so when the child calls this, the
    // parent's own user folders stay as they were.
    setenv("XDG_DATA_HOME", File("data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", File("config").c_str(), 1);
    win::Registry().ShowDebug().Set(true);
  }

  // The text of the one log file the child wrote.
  std::string LogText() const {
    std::string text;
    std::error_code ignored;
    // If the folder does not exist, the error code makes the iterator equal to the end, and the
    // result is empty text instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(File("data/Talvex"), ignored)) {
      if (entry.path().extension() != ".log") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream out;
      out << in.rdbuf();
      text += out.str();
    }
    return text;
  }

 private:
  static constexpr const char* kVariable = "SQLTEST_TRACE_FOLDER";
  std::string mPath;
};

// The order of these calls is the order of the trace that TraceLinesGoToTheDebugLog expects, so
// the two must be changed together.
void RunTracedManagers(const SharedFolder_t& folder) {
  folder.SwitchDebugLogOn();
  TestManager_t manager(folder.File("usage.db"), 3);
  manager.Connection();  // a new file, upgraded
  TestManager_t again(folder.File("usage.db"), 3);
  again.Connection();  // the current file
  manager.Close();
  manager.Connection();  // checked again
  TestManager_t journaled(folder.File("journal.db"), 1);
  journaled.mJournaling = true;
  journaled.mJournalTables = {"system_info"};
  journaled.Connection();
  // EXPECT_EXIT needs the process to end here; simply returning would count as a failed death
  // test.
  std::exit(0);
}

TEST(SqlDBManagerTraceTest, TraceLinesGoToTheDebugLog) {
  // This style starts the program anew for the child, so a debug log already created by earlier
  // tests in the parent cannot affect it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  SharedFolder_t folder;
  EXPECT_EXIT(RunTracedManagers(folder), testing::ExitedWithCode(0), "");
  const std::string log = folder.LogText();
  // Each trace line is a line of the debug log of its own, after the time stamp.
  const std::regex stamped(R"(\d{1,2}:\d{2}:\d{2}[^:\n]{0,8}: (sql::DBManager_t.*))");
  std::istringstream lines(log);
  std::string trace;
  for (std::string line; std::getline(lines, line);) {
    // Other log lines are skipped, but a line that mentions "sql::" must match in full, so two
    // traces run together on one line or a missing stamp fails.
    if (line.find("sql::") == std::string::npos) continue;
    std::smatch match;
    EXPECT_TRUE(std::regex_match(line, match, stamped)) << line;
    trace += match[1].str() + "\n";
  }
  // Written whenever a manager connects without a finished check, which happens four times in the
  // child: for the new file, for the second manager, after Close and for the journaling manager.
  const std::string opening =
      "sql::DBManager_t::NewConnection start\n"
      "sql::DBManager_t::NewConnection mHasDatabaseBeenChecked = false\n";
  const std::string regular =
      "sql::DBManager_t::NewConnection Start Create New Regular Database\n"
      "sql::DBManager_t::NewConnection End Create New Regular Database\n";
  EXPECT_EQ(trace, opening + "sql::DBManager_t::NewConnection theDatabaseWasUpgraded = true\n" + regular +
                       opening + "sql::DBManager_t::NewConnection theDatabaseWasUpgraded = false\n" + regular +
                       "sql::DBManager_t: Start ResetConnection\n"
                       "sql::DBManager_t: Done ResetConnection\n" +
                       opening + "sql::DBManager_t::NewConnection theDatabaseWasUpgraded = false\n" + regular +
                       opening + "sql::DBManager_t::NewConnection theDatabaseWasUpgraded = true\n"
                       "sql::DBManager_t::NewConnection Start Create New Journaling Database\n"
                       "sql::DBManager_t::NewConnection End Create New Journaling Database\n")
      << log;
}

// The exit code carries the result to the parent: 0 if the wrong key was refused with an
// SqlException_t, 1 if the file opened with it.
void RunWithKeys(const SharedFolder_t& folder) {
  folder.SwitchDebugLogOn();
  TestManager_t manager(folder.File("secret.db"), 1);
  manager.SetKey("k'ey");
  manager.Connection()->Execute("insert into system_info values ('x')");
  manager.Close();
  TestManager_t otherKey(folder.File("secret.db"), 1);
  otherKey.SetKey("guessed-key");
  try {
    otherKey.Connection();
  } catch (const sql::SqlException_t&) {
    std::exit(0);
  }
  std::exit(1);
}

TEST(SqlDBManagerTraceTest, DebugLogNeverHoldsTheKey) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  SharedFolder_t folder;
  EXPECT_EXIT(RunWithKeys(folder), testing::ExitedWithCode(0), "");
  const std::string log = folder.LogText();
  // The trace lines and the failed opening's error are in the log, the keys are not.
  EXPECT_NE(log.find("sql::DBManager_t::NewConnection start"), std::string::npos) << log;
  // These two checks give the following ones their meaning: an empty log would hold no key either.
  EXPECT_NE(log.find("Error: "), std::string::npos) << log;
  EXPECT_EQ(log.find("k'ey"), std::string::npos) << log;
  EXPECT_EQ(log.find("guessed-key"), std::string::npos) << log;
}

}  // namespace sql_dbmanager_test
