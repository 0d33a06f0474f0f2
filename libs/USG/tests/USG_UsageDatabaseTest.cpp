/*
 * Checks how the usage database file comes into being, and what opening does with files in various
 * earlier states. The code under test writes or opens a file, and the sqlite3 command line program
 * then reads it from a separate process, so the checks see what reached the disk. Some tests use
 * the process-wide database in the private caches folder, others an object pointed at a file in a
 * temporary folder. In both, the connection is closed before its file is deleted, and before the
 * opening states are inspected.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "BASE_Utf.h"
#include "SQL_Exception.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"
#include "USG_AppUsageDatabase.h"
#include "USG_TestSupport.h"
#include "USG_UsageTables.h"

namespace usg_usage_database_test {

// Feeds the SQL to sqlite3 on standard input and returns what it prints, one line per row. Error
// messages are merged into the same text, so a failed query shows up as a mismatch in the
// comparison. The program makes the file if it does not exist, which the opening cases use to
// prepare theirs.
std::string Sqlite3(const std::string& file, const std::string& sql) {
  const std::string input = sql + "\n";
  std::string output;
  tlx::test::SpawnOptions_t options;
  options.input = &input;
  options.output = &output;
  options.mergeErrors = true;
  tlx::test::Spawn({"sqlite3", "-batch", file}, options);
  return output;
}

// The process-wide database lives in a private caches folder made before its first use.
std::string FilePath() {
  // Must come before the path is asked for, because it sets the environment variable that decides
  // the caches folder.
  usgtest::PrivateCaches();
  return base::string::ToUtf8(usg::DatabaseFilePath());
}

// The usage database on a path of the test's own, for the opening states.
class PathDatabase_t : public usg::AppUsageDatabase_t {
 public:
  // Fills in the stored path before the first connection, so the object opens this file and not
  // the one in the caches folder.
  explicit PathDatabase_t(const std::string& path) { mDatabasePath = base::string::FromUtf8(path); }
};

// Sorted as SQLite compares text by default, byte by byte, so the capital A comes first. SQLite
// adds sqlite_sequence itself once a table uses AUTOINCREMENT.
const char* const kTables =
    "AppUsageDatabaseVersion\ndevice_usage_counters\ndevices_info\nheavy_usage_history\nmaps_info\n"
    "sqlite_sequence\nsystem_info\nsystem_settings\nusage_counters\nusage_history\n";
const char* const kListTables = "select name from sqlite_master where type='table' order by name;";

TEST(UsageDatabase, FirstUseMakesTheFolderFileTablesAndVersion) {
  const std::string path = FilePath();
  EXPECT_NE(path.find("/Analytics/AppUsage.db"), std::string::npos);
  // Inside the tests' own caches folder, never the user's.
  EXPECT_EQ(path.rfind(usgtest::PrivateCaches().string() + "/", 0), 0u) << path;
  // Closing comes first: on Linux a connection left open would go on using the deleted file, and
  // no new one would appear at the path.
  usg::AppUsageDatabase().Close();
  std::filesystem::remove(path);
  usg::UsageCountersData_t row;
  row.counter_name = L"first";
  row.counter_value = 1;
  // This write is the first use after the removal, so it has to create the file, the tables and
  // the version row before it can store its one row.
  EXPECT_EQ(usg::InsertOrReplaceUsageCountersData(row), 1);
  EXPECT_EQ(Sqlite3(path, kListTables), kTables);
  EXPECT_EQ(Sqlite3(path, "select VersionNumber from AppUsageDatabaseVersion;"), "1\n");
  EXPECT_EQ(Sqlite3(path, "PRAGMA integrity_check;"), "ok\n");

  // Closed and deleted (as after an upload), the next write makes a new file.
  usg::AppUsageDatabase().Close();
  std::filesystem::remove(path);
  EXPECT_EQ(usg::InsertOrReplaceUsageCountersData(row), 1);
  EXPECT_EQ(Sqlite3(path, kListTables), kTables);
  EXPECT_EQ(Sqlite3(path, "select VersionNumber from AppUsageDatabaseVersion;"), "1\n");
}

TEST(UsageDatabase, PathIsStoredAndFoldersMadeOnlyOnce) {
  const std::filesystem::path analytics = std::filesystem::path(FilePath()).parent_path();
  EXPECT_EQ(analytics.filename(), "Analytics");
  usg::AppUsageDatabase().Close();
  std::filesystem::remove_all(analytics);
  // A fresh object with no path stored yet, so its first DatabasePath() call has to make the
  // folder just removed.
  usg::AppUsageDatabase_t database;
  const std::wstring first = database.DatabasePath();
  EXPECT_EQ(first, usg::DatabaseFilePath());
  EXPECT_TRUE(std::filesystem::is_directory(analytics));
  std::filesystem::remove_all(analytics);
  // The second call returns the stored path without touching the disk, which is why the folder
  // stays gone.
  EXPECT_EQ(database.DatabasePath(), first);
  EXPECT_FALSE(std::filesystem::exists(analytics));
  // Put back for later tests, since a database object that already has its path would not make the
  // folder again.
  std::filesystem::create_directories(analytics);
}

struct OpenCase_t {
  const char* mName;
  const char* mSetup;  // run by sqlite3 before the first connection; empty: no file
  const char* mProblem;  // the open error's problem line; null when the open succeeds
  // Table names as kListTables prints them; null leaves the tables unchecked.
  const char* mTablesAfter;
  // The printed version: a NULL value prints as an empty line, "\n", while a table without rows
  // prints nothing, "".
  const char* mVersionAfter;
};

// The outcome depends on the version table and on system_info, the critical table. With neither,
// or with version 0, opening succeeds at version 1. A system_info without a version only gains the
// version table, and version 1 or NULL changes nothing. An empty version table, version 2, or a
// version without system_info is refused, and the file keeps the tables and version it had.
TEST(UsageDatabase, OpeningStates) {
  const OpenCase_t cases[] = {
      {"missing", "", nullptr, kTables, "1\n"},
      {"empty database", "create table other(x);", nullptr, nullptr, "1\n"},
      {"critical table without version", "create table system_info(keep text); insert into system_info values('k');",
       nullptr, "AppUsageDatabaseVersion\nsystem_info\n", "1\n"},
      {"version 0", "create table system_info(machine_uid text); create table AppUsageDatabaseVersion(VersionNumber "
       "integer not null); insert into AppUsageDatabaseVersion values(0);",
       nullptr, kTables, "1\n"},
      {"version 1", "create table system_info(machine_uid text); create table AppUsageDatabaseVersion(VersionNumber "
       "integer not null); insert into AppUsageDatabaseVersion values(1);",
       nullptr, "AppUsageDatabaseVersion\nsystem_info\n", "1\n"},
      {"NULL version counts as 1", "create table system_info(machine_uid text); create table "
       "AppUsageDatabaseVersion(VersionNumber integer); insert into AppUsageDatabaseVersion values(NULL);",
       nullptr, "AppUsageDatabaseVersion\nsystem_info\n", "\n"},
      {"empty version table", "create table system_info(machine_uid text); create table "
       "AppUsageDatabaseVersion(VersionNumber integer not null);",
       "Version table empty", "AppUsageDatabaseVersion\nsystem_info\n", ""},
      {"later version", "create table system_info(machine_uid text); create table AppUsageDatabaseVersion("
       "VersionNumber integer not null); insert into AppUsageDatabaseVersion values(2);",
       "User has later version", "AppUsageDatabaseVersion\nsystem_info\n", "2\n"},
      {"version without critical table", "create table AppUsageDatabaseVersion(VersionNumber integer not null); "
       "insert into AppUsageDatabaseVersion values(1);",
       "Has version table but no critical table", "AppUsageDatabaseVersion\n", "1\n"},
  };
  for (const OpenCase_t& c : cases) {
    SCOPED_TRACE(c.mName);
    tlx::test::TempFolder_t folder("usgopen.");
    const std::string path = (folder.Path() / "AppUsage.db").string();
    // For the "missing" case sqlite3 is not run at all, so the database has to create the file
    // itself.
    if (*c.mSetup != '\0') Sqlite3(path, c.mSetup);
    PathDatabase_t database(path);
    if (c.mProblem == nullptr) {
      EXPECT_NO_THROW(database.Connection());
    } else {
      try {
        // Caught by hand because the message is checked too: it must name both the problem and the
        // database.
        database.Connection();
        ADD_FAILURE() << "no open error";
      } catch (const sql::SqlOpenException_t& e) {
        const std::string message = base::string::ToUtf8(e.Message());
        EXPECT_NE(message.find(std::string("Problem:") + c.mProblem), std::string::npos) << message;
        EXPECT_NE(message.find("DatabaseName:AppUsage"), std::string::npos) << message;
      }
    }
    database.Close();
    if (c.mTablesAfter != nullptr) {
      EXPECT_EQ(Sqlite3(path, kListTables), c.mTablesAfter);
    }
    EXPECT_EQ(Sqlite3(path, "select VersionNumber from AppUsageDatabaseVersion;"), c.mVersionAfter);
  }
}

// SQLite reads the header only when a statement first needs the file, so the error shows that
// Connection() already runs one.
TEST(UsageDatabase, NotADatabaseGivesTheDatabaseError) {
  tlx::test::TempFolder_t folder("usgbad.");
  const std::filesystem::path path = folder.Path() / "AppUsage.db";
  const std::string text = "this is no database file, just some words long enough to fill a header block";
  {
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    std::fputs(text.c_str(), file);
    std::fclose(file);
  }
  PathDatabase_t database(path.string());
  EXPECT_THROW(database.Connection(), sql::SqlException_t);
  // The refused file keeps its length: opening must not replace it with a new database.
  EXPECT_EQ(std::filesystem::file_size(path), text.size());
}

}  // namespace usg_usage_database_test
