// Seeds of the database reader: database files made through the database layer, one at
// the latest schema version of the database manager's test schema with rows of every
// column type, one at an old version, and one with a table, a view and an index only.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "BASE_Utf.h"
#include "FUZZ_Seeds.h"
#include "SQL_DBManager.h"
#include "SQL_Database.h"
#include "SQL_Query.h"
#include "TLX_FuzzSupport.h"

namespace seeds_sql {

// The database manager's test schema: 1 creates system_info, 2 adds a column, 3 a table.
class Manager_t : public sql::DBManager_t {
 public:
  Manager_t(std::wstring path, int latest) : mPath(std::move(path)) {
    mDatabaseName = "AppUsage";
    mCriticalTableName = "system_info";
    mLatestVersion = latest;
  }
  std::wstring DatabasePath() override { return mPath; }
  void UpgradeDatabase(sql::DatabaseIntf_t& db, int fromVersion) override {
    if (fromVersion < 1) db.ExecuteBatch("create table system_info (name text);");
    if (fromVersion < 2 && mLatestVersion >= 2) db.ExecuteBatch("alter table system_info add column value text;");
    if (fromVersion < 3 && mLatestVersion >= 3) db.ExecuteBatch("create table events (what text);");
  }

 private:
  std::wstring mPath;
};

tlx::fuzz::SeedBytes_t ReadAll(std::filesystem::path const& path) {
  std::ifstream in(path, std::ios::binary);
  return tlx::fuzz::SeedBytes_t((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace seeds_sql

namespace tlx::fuzz {

Seeds_t SqlOpenSeeds() {
  using namespace seeds_sql;
  Scratch_t const& scratch = Scratch_t::Get();
  Seeds_t seeds;
  for (int latest : {1, 3}) {
    const auto path = scratch / ("manager-" + std::to_string(latest) + ".db");
    {
      Manager_t manager(base::string::FromUtf8(path.string()), latest);
      glo::SmartPtr_t<sql::DatabaseIntf_t> db = manager.Connection();
      db->Execute("insert into system_info (name) values ('os')");
      if (latest >= 3) {
        db->Execute("update system_info set value = 'Linux \xc3\xa9'");
        db->Execute("insert into events (what) values ('start'), (NULL), (x'00ff')");
      }
      manager.Close();
    }
    seeds.emplace_back("manager-v" + std::to_string(latest) + ".db", ReadAll(path));
  }
  {
    const auto path = scratch / "typed.db";
    {
      sql::Database_t db(base::string::FromUtf8(path.string()));
      db.ExecuteBatch(
          "create table t (i int, d real, l int, s text, b, tm int);"
          "create index t_s on t (s);"
          "create view v as select i, s from t where i > 0;");
      sql::Query_t insert(db, "insert into t (i, d, l, s, b, tm) values (@I, @D, @L, @S, @B, @Tm)");
      insert.SetParameter("@I", -42);
      insert.SetParameter("@D", 2.5);
      insert.SetParameter("@L", 1LL << 40);
      insert.SetParameter("@S", std::wstring(L"\u00e9t\u00e9"));
      insert.SetParameter("@B", true);
      insert.SetParameter("@Tm", glo::Time_t(1600000000));
      insert.Execute();
    }
    seeds.emplace_back("typed.db", ReadAll(path));
  }
  scratch.Clear();
  return seeds;
}

}  // namespace tlx::fuzz
