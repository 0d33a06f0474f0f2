/*
 * Opens connections to one database file and keeps its schema at the version the program expects.
 * The first NewConnection call runs the schema check on a short-lived connection of its own: read
 * the status, derive an upgrade action, run it in a savepoint if needed. After that the regular or
 * journaling connection is opened. Connection caches one such result until Close drops it and
 * clears the checked flag. The methods that open, check or upgrade take mCriticalSection and call
 * one another while holding it, so the lock must be re-entrant.
 */
#include "SQL_DBManager.h"

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "SQL_Exception.h"
#include "SQL_JournalingDatabase.h"
#include "SQL_Query.h"
#include "GLO_WString.h"
#include "WIN_DebugServer.h"
#include "WIN_Encoding.h"

namespace sql {

namespace sql_dbmanager {

// The schema manager's trace lines go to the process-wide debug log (written only when
// "ShowDebug" is on).
void DebugLog(const std::string& text) {
  try {
    win::DebugServer().PrintStr(text.c_str());
  } catch (...) {
    // A trace line must never change what the database code does.
  }
}

const char* TrueFalse(bool value) { return value ? "true" : "false"; }

}  // namespace sql_dbmanager

// The numbers are those GetDatabaseStatus assigns; a new problem code needs a case here, or
// reports call it unknown.
std::string DBManager_t::DatabaseStatus_t::GetString() const {
  switch (mProblem) {
    case 0:
      return "Database OK";
    case 1:
      return "Version table empty";
    case 2:
      return "User has later version";
    case 3:
      return "Has version table but no critical table";
    default:
      return "Unknown Problem";
  }
}

DBManager_t::DBManager_t() = default;

DBManager_t::~DBManager_t() = default;

void DBManager_t::OnUpgradeStarting(DatabaseIntf_t&) {}
void DBManager_t::OnUpgradeComplete(DatabaseIntf_t&) {}
void DBManager_t::OnInitialOpening(DatabaseIntf_t&) {}
bool DBManager_t::IsJournalingAllowed() { return false; }

// The null default means that CreateJournalingDatabase adds journaling for no table.
glo::AutoPtr<std::vector<std::string>> DBManager_t::GetJournalingTables(DatabaseIntf_t&) {
  return glo::AutoPtr<std::vector<std::string>>();
}

glo::SmartPtr_t<DatabaseIntf_t> DBManager_t::Connection() {
  win::SmartCriticalSection_t lock(&mCriticalSection);
  if (!mConnection.IsNull()) return mConnection;
  // If this throws, mConnection stays null and the next call starts afresh.
  glo::AutoPtr<DatabaseIntf_t> connection = NewConnection(IsJournalingAllowed());
  mConnection.Set(connection.release());
  return mConnection;
}

glo::AutoPtr<DatabaseIntf_t> DBManager_t::NewConnection(bool journaling) {
  win::SmartCriticalSection_t lock(&mCriticalSection);
  sql_dbmanager::DebugLog("sql::DBManager_t::NewConnection start\n");
  sql_dbmanager::DebugLog(std::string("sql::DBManager_t::NewConnection mHasDatabaseBeenChecked = ") +
           sql_dbmanager::TrueFalse(mHasDatabaseBeenChecked) + "\n");
  // Stays false when an earlier call already did the check, so a journaling database learns of an
  // upgrade only from the call that ran it.
  bool upgraded = false;
  if (!mHasDatabaseBeenChecked) {
    upgraded = PerformDatabaseCheck();
    sql_dbmanager::DebugLog(std::string("sql::DBManager_t::NewConnection theDatabaseWasUpgraded = ") +
             sql_dbmanager::TrueFalse(upgraded) + "\n");
    // Set after the check has returned. A check that throws leaves the flag false, so the next
    // call checks again instead of opening an unusable file.
    mHasDatabaseBeenChecked = true;
  }
  if (journaling) {
    sql_dbmanager::DebugLog("sql::DBManager_t::NewConnection Start Create New Journaling Database\n");
    glo::AutoPtr<DatabaseIntf_t> database = CreateJournalingDatabase(upgraded);
    sql_dbmanager::DebugLog("sql::DBManager_t::NewConnection End Create New Journaling Database\n");
    return database;
  }
  sql_dbmanager::DebugLog("sql::DBManager_t::NewConnection Start Create New Regular Database\n");
  glo::AutoPtr<DatabaseIntf_t> database = CreateRegularDatabase();
  sql_dbmanager::DebugLog("sql::DBManager_t::NewConnection End Create New Regular Database\n");
  return database;
}

void DBManager_t::Close() {
  win::SmartCriticalSection_t lock(&mCriticalSection);
  ResetConnection();
}

void DBManager_t::ResetConnection() {
  sql_dbmanager::DebugLog("sql::DBManager_t: Start ResetConnection\n");
  mConnection.Set(nullptr);
  // Without this, a file replaced while closed would be opened next time with no look at its
  // version.
  mHasDatabaseBeenChecked = false;
  sql_dbmanager::DebugLog("sql::DBManager_t: Done ResetConnection\n");
}

void DBManager_t::InitializeDatabase(DatabaseIntf_t& database) {
  win::SmartCriticalSection_t lock(&mCriticalSection);
  database.SetForeignKeysPragma(mForeignKeys);
  database.SetRecursiveTriggersPragma(mRecursiveTriggers);
  // The key has to be set before the hook below, which may read tables; an encrypted file can't be
  // read without it.
  if (mEncryptionKey.IsKnown()) database.SetEncryptionKeyPragma(mEncryptionKey.Value());
  OnInitialOpening(database);
}

glo::AutoPtr<DatabaseIntf_t> DBManager_t::CreateDatabase(const std::wstring& path) {
  win::SmartCriticalSection_t lock(&mCriticalSection);
  glo::AutoPtr<DatabaseIntf_t> database(new Database_t(path));
  InitializeDatabase(*database);
  return database;
}

glo::AutoPtr<DatabaseIntf_t> DBManager_t::CreateRegularDatabase() {
  win::SmartCriticalSection_t lock(&mCriticalSection);
  return CreateDatabase(DatabasePath());
}

glo::AutoPtr<DatabaseIntf_t> DBManager_t::CreateJournalingDatabase(bool upgraded) {
  win::SmartCriticalSection_t lock(&mCriticalSection);
  glo::AutoPtr<Database_t> database(new Database_t(DatabasePath()));
  // The plain connection is configured before it is wrapped, so OnInitialOpening receives the
  // inner database, while GetJournalingTables receives the journaling one.
  InitializeDatabase(*database);
  JournalingDatabase_t* journaling = new JournalingDatabase_t(database);
  glo::AutoPtr<DatabaseIntf_t> result(journaling);
  glo::AutoPtr<std::vector<std::string>> tables = GetJournalingTables(*journaling);
  if (tables.get() != nullptr) journaling->AddJournaling(*tables, mDatabaseName, upgraded);
  return result;
}

std::string DBManager_t::VersionTableName() const { return mDatabaseName + "DatabaseVersion"; }

// Dropping the table first leaves exactly one row whatever was there before. With mDatabaseName
// "Main" and mLatestVersion 5, the batch recreates MainDatabaseVersion and inserts 5.
std::string DBManager_t::GetSqlToCreateVersionTable() {
  const std::string table = VersionTableName();
  return "drop table if exists " + table + ";" + "create table if not exists " + table +
         " ( VersionNumber int not null );" + "Insert into " + table + " (VersionNumber) values (" +
         std::to_string(mLatestVersion) + ");";
}

// There is no where clause: the table is meant to hold the single row that
// GetSqlToCreateVersionTable inserts.
std::string DBManager_t::GetSqlToUpdateVersionTable() {
  return "update " + VersionTableName() + " set VersionNumber = " + std::to_string(mLatestVersion) + ";";
}

DBManager_t::DatabaseStatus_t DBManager_t::GetDatabaseStatus() {
  win::SmartCriticalSection_t lock(&mCriticalSection);
  return GetDatabaseStatus(DatabasePath());
}

DBManager_t::DatabaseStatus_t DBManager_t::GetDatabaseStatus(const std::wstring& path) {
  win::SmartCriticalSection_t lock(&mCriticalSection);
  // A separate connection, closed on return. A path with no file gives an empty database with
  // neither table, which counts as new and not as a problem.
  glo::AutoPtr<DatabaseIntf_t> database = CreateDatabase(path);
  return GetDatabaseStatus(*database);
}

// Tells a new file, an unversioned one and a versioned one apart by which of the two tables exist.
// With mLatestVersion 5, a stored 3 or 5 is fine and a stored 6 is problem 2, since there are no
// steps that lead back down.
DBManager_t::DatabaseStatus_t DBManager_t::GetDatabaseStatus(DatabaseIntf_t& database) {
  win::SmartCriticalSection_t lock(&mCriticalSection);
  // Every problem reports version 0 and no critical table, whatever the file holds.
  DatabaseStatus_t problem;
  problem.mUserVersion = 0;
  problem.mHasCriticalTable = false;

  const bool hasCriticalTable = database.IsTablePresent(mCriticalTableName);
  const bool hasVersionTable = database.IsTablePresent(VersionTableName());
  if (hasVersionTable && !hasCriticalTable) {
    problem.mProblem = 3;
    return problem;
  }
  DatabaseStatus_t status;
  // mUserVersion is left unknown here, which GetUpgradeAction takes as the sign that the version
  // table must be created. The critical table then separates an older file from an empty one.
  if (!hasVersionTable) {
    status.mProblem = 0;
    status.mHasCriticalTable = hasCriticalTable;
    return status;
  }
  glo::AutoPtr<Query_t> query = database.MakeQuery("select VersionNumber from " + VersionTableName());
  if (!query->GotoNextRow()) {
    problem.mProblem = 1;
    return problem;
  }
  // A NULL version counts as version 1.
  const int version = query->GetInt("VersionNumber", 1);
  if (version > mLatestVersion) {
    problem.mProblem = 2;
    return problem;
  }
  status.mProblem = 0;
  status.mUserVersion = version;
  status.mHasCriticalTable = true;
  return status;
}

// For a problem status the version line reads 0, not the stored number: a file at 9 with latest
// version 5 gives "UserVersion:0" and "Problem:User has later version".
std::string DBManager_t::GetDebugDetails(const DatabaseStatus_t& status) {
  win::SmartCriticalSection_t lock(&mCriticalSection);
  std::string text = "Sqlite database problem\n";
  text += "DatabaseName:" + mDatabaseName + "\n";
  text += "DatabasePath:" + glo::string(DatabasePath().c_str(), win::SystemEncoding()) + "\n";
  text += "UserVersion:" +
          (status.mUserVersion.IsKnown() ? std::to_string(status.mUserVersion.Value()) : "Unknown") + "\n";
  text += "LatestVersion:" + std::to_string(mLatestVersion) + "\n";
  text += "Problem:" + status.GetString() + "\n";
  return text;
}

// Expects a status whose mProblem is 0; both callers here test that first. With mLatestVersion 5:
// neither table gives an upgrade from 0 with a new version table; the critical table alone gives
// one from 1 with a new version table; stored 3 gives one from 3 that updates the row; stored 5
// needs nothing.
DBManager_t::UpgradeAction_t DBManager_t::GetUpgradeAction(const DatabaseStatus_t& status) {
  UpgradeAction_t action;
  const bool known = status.mUserVersion.IsKnown();
  if (known && status.mHasCriticalTable) {
    action.mUpgradeNeeded = status.mUserVersion.Value() < mLatestVersion;
  } else {
    // Even when mLatestVersion is 1, an unversioned file goes through the upgrade, because that is
    // what gives it a version table.
    action.mUpgradeNeeded = true;
  }
  if (!status.mHasCriticalTable) {
    action.mFromVersion = 0;
  } else {
    // An older file that predates the version table counts as version 1.
    action.mFromVersion = known ? status.mUserVersion.Value() : 1;
  }
  action.mCreateVersionTable = !known;
  return action;
}

void DBManager_t::PerformDatabaseUpgrade(const UpgradeAction_t& action) {
  win::SmartCriticalSection_t lock(&mCriticalSection);
  glo::AutoPtr<DatabaseIntf_t> database = CreateDatabase(DatabasePath());
  // Schema steps, version row and both hooks share one savepoint. If one of them throws, the old
  // schema and old version number come back together, so a later check starts from the same
  // version again.
  RunInTransaction(*database, [&] {
    OnUpgradeStarting(*database);
    UpgradeDatabase(*database, action.mFromVersion);
    database->ExecuteBatch(action.mCreateVersionTable ? GetSqlToCreateVersionTable()
                                                      : GetSqlToUpdateVersionTable());
    OnUpgradeComplete(*database);
  });
}

bool DBManager_t::PerformDatabaseCheck() {
  win::SmartCriticalSection_t lock(&mCriticalSection);
  // The field starts at 0, so a subclass must set it before the first connection is asked for.
  BASE_ASSERT(mLatestVersion > 0);
  const DatabaseStatus_t status = GetDatabaseStatus();
  if (status.mProblem != 0) {
    ThrowOpenException(__FILE__, static_cast<uint16_t>(__LINE__), GetDebugDetails(status));
  }
  const UpgradeAction_t action = GetUpgradeAction(status);
  if (!action.mUpgradeNeeded) return false;
  PerformDatabaseUpgrade(action);
  return true;
}

// Returns a check problem as text where PerformDatabaseCheck throws; errors from opening the file
// or from the upgrade steps still come out as exceptions. It doesn't set mHasDatabaseBeenChecked,
// so a first NewConnection afterwards repeats the check.
std::pair<bool, std::wstring> DBManager_t::EnsureDatabaseIsCurrent() {
  win::SmartCriticalSection_t lock(&mCriticalSection);
  BASE_ASSERT(mLatestVersion > 0);
  const DatabaseStatus_t status = GetDatabaseStatus();
  if (status.mProblem != 0) {
    return {false, glo::wstring(GetDebugDetails(status), win::SystemEncoding())};
  }
  const UpgradeAction_t action = GetUpgradeAction(status);
  if (action.mUpgradeNeeded) PerformDatabaseUpgrade(action);
  return {true, std::wstring()};
}

void DBManager_t::ForceDatabaseRebuild() {
  win::SmartCriticalSection_t lock(&mCriticalSection);
  BASE_ASSERT(mLatestVersion > 0);
  // The action is filled in by hand, without reading the status, so a file that the check would
  // refuse gets here too. Apart from the version table nothing is dropped here: UpgradeDatabase
  // meets any existing tables with fromVersion 0.
  UpgradeAction_t action;
  action.mUpgradeNeeded = true;
  action.mFromVersion = 0;
  action.mCreateVersionTable = true;
  PerformDatabaseUpgrade(action);
}

}  // namespace sql
