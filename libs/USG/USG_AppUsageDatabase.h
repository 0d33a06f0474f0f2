// The usage database "AppUsage.db" in the program's caches folder under "Analytics": one
// object per process that opens, checks, creates and upgrades the file.
#pragma once

#include <string>

#include "SQL_DBManager.h"

namespace usg {

class AppUsageDatabase_t : public sql::DBManager_t {
 public:
  static constexpr const char* scDatabaseName = "AppUsage";
  static constexpr const char* scCriticalTable = "system_info";
  static constexpr const wchar_t* scSqlFilename = L"CreateUSGTables.sql";

  AppUsageDatabase_t();
  ~AppUsageDatabase_t() override;
  // The file's path; the first call stores it and creates the missing folders.
  std::wstring DatabasePath() override;
  // Runs the schema script for version 1.
  void UpgradeDatabase(sql::DatabaseIntf_t& database, int fromVersion) override;

 protected:
  std::wstring mDatabasePath;
};

// The usage database of the process, made on first use.
sql::DBManager_t& AppUsageDatabase();
// "<caches>/<bundle identifier>/Analytics/AppUsage.db", built once per process.
std::wstring DatabaseFilePath();

}  // namespace usg
