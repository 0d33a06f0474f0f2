#include "USG_AppUsageDatabase.h"

#include "BASE_Exception.h"
#include "WIN_FileOps.h"
#include "WIN_Folders.h"
#include "WIN_Resource.h"

namespace usg {

AppUsageDatabase_t::AppUsageDatabase_t() {
  mDatabaseName = scDatabaseName;
  mCriticalTableName = scCriticalTable;
  mLatestVersion = 1;
  mForeignKeys = false;
  mRecursiveTriggers = false;
}

AppUsageDatabase_t::~AppUsageDatabase_t() = default;

std::wstring AppUsageDatabase_t::DatabasePath() {
  if (mDatabasePath.empty()) {
    mDatabasePath = DatabaseFilePath();
    win::EnsureValidPath(mDatabasePath);
  }
  return mDatabasePath;
}

void AppUsageDatabase_t::UpgradeDatabase(sql::DatabaseIntf_t& database, int fromVersion) {
  for (int version = fromVersion + 1; version <= mLatestVersion; ++version) {
    if (version == 1) {
      database.ExecuteBatch(win::LoadCustomResource(scSqlFilename));
    } else {
      ::base::except::Assert_t(__FILE__, static_cast<uint16_t>(__LINE__));
    }
  }
}

sql::DBManager_t& AppUsageDatabase() {
  static AppUsageDatabase_t database;
  return database;
}

std::wstring DatabaseFilePath() {
  static const std::wstring path = win::ApplicationCachePath(L"Analytics") + L"AppUsage.db";
  return path;
}

}  // namespace usg
