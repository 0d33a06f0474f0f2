// Owns one database file of the program: hands out one shared connection, checks on the
// first connection that the file's schema version is one the program can use, upgrades
// older (or new) files step by step inside a savepoint, and configures every connection
// it opens. A database of the program is a subclass that names the file, the schema,
// its critical table and its latest version, and supplies the upgrade steps.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "GLO_Optional.h"
#include "GLO_Pointers.h"
#include "SQL_Database.h"
#include "WIN_Lock.h"

namespace sql {

class DBManager_t {
 public:
  struct DatabaseStatus_t {
    int32_t mProblem = 0;
    glo::Optional_t<int> mUserVersion;
    bool mHasCriticalTable = false;
    // "Database OK", "Version table empty", "User has later version",
    // "Has version table but no critical table", else "Unknown Problem".
    std::string GetString() const;
  };

  struct UpgradeAction_t {
    bool mUpgradeNeeded = false;
    int32_t mFromVersion = 0;
    bool mCreateVersionTable = false;
  };

  DBManager_t();
  DBManager_t(const DBManager_t&) = delete;
  DBManager_t& operator=(const DBManager_t&) = delete;

  // The shared connection, made (after the schema check) on first use and kept until
  // Close. A check problem throws SqlOpenException_t carrying the check report.
  virtual glo::SmartPtr_t<DatabaseIntf_t> Connection();
  // A new connection, after the schema check if it has not run yet.
  virtual glo::AutoPtr<DatabaseIntf_t> NewConnection(bool journaling);
  virtual ~DBManager_t();
  virtual std::wstring DatabasePath() = 0;
  // Brings the schema from fromVersion to mLatestVersion on the given connection.
  virtual void UpgradeDatabase(DatabaseIntf_t& database, int fromVersion) = 0;
  virtual void OnUpgradeStarting(DatabaseIntf_t& database);
  virtual void OnUpgradeComplete(DatabaseIntf_t& database);
  // Called for every connection the manager opens, after its pragmas.
  virtual void OnInitialOpening(DatabaseIntf_t& database);
  virtual bool IsJournalingAllowed();
  virtual glo::AutoPtr<std::vector<std::string>> GetJournalingTables(DatabaseIntf_t& database);

  // Drops the cached connection; the next Connection() checks the schema again.
  void Close();
  // Checks and, when needed, upgrades; (true, "") on success, (false, report) on a
  // check problem. Leaves the cached connection alone.
  std::pair<bool, std::wstring> EnsureDatabaseIsCurrent();
  // Runs the upgrade as for a new file: from version 0 with a new version table.
  void ForceDatabaseRebuild();

  DatabaseStatus_t GetDatabaseStatus();
  DatabaseStatus_t GetDatabaseStatus(const std::wstring& path);
  DatabaseStatus_t GetDatabaseStatus(DatabaseIntf_t& database);
  std::string GetDebugDetails(const DatabaseStatus_t& status);
  UpgradeAction_t GetUpgradeAction(const DatabaseStatus_t& status);
  void PerformDatabaseUpgrade(const UpgradeAction_t& action);
  // Whether it upgraded.
  bool PerformDatabaseCheck();
  glo::AutoPtr<DatabaseIntf_t> CreateDatabase(const std::wstring& path);
  glo::AutoPtr<DatabaseIntf_t> CreateRegularDatabase();
  glo::AutoPtr<DatabaseIntf_t> CreateJournalingDatabase(bool upgraded);
  void InitializeDatabase(DatabaseIntf_t& database);
  std::string GetSqlToCreateVersionTable();
  std::string GetSqlToUpdateVersionTable();
  // mDatabaseName followed by "DatabaseVersion".
  std::string VersionTableName() const;

 protected:
  void ResetConnection();

  glo::SmartPtr_t<DatabaseIntf_t> mConnection;
  bool mHasDatabaseBeenChecked = false;
  std::string mDatabaseName;
  std::string mCriticalTableName;
  int32_t mLatestVersion = 0;
  bool mRecursiveTriggers = false;
  bool mForeignKeys = false;
  glo::Optional_t<std::string> mEncryptionKey;
  win::CriticalSection_t mCriticalSection;
};

}  // namespace sql
