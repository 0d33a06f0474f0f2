// A database file whose bytes come from outside (damaged, truncated or hostile), opened
// as the program opens its own: the schema check of a database manager, the check and
// upgrade of its first connection, then a look at every table and view the file lists,
// each column read as every type. Errors must come out as the layer's exceptions.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "GLO_Pointers.h"
#include "SQL_DBManager.h"
#include "SQL_Database.h"
#include "SQL_Query.h"
#include "TLX_FuzzSupport.h"

namespace sql_open {

// A database of three schema versions, as the database manager's tests define it.
class Manager_t : public sql::DBManager_t {
 public:
  explicit Manager_t(std::wstring path) : mPath(std::move(path)) {
    mDatabaseName = "AppUsage";
    mCriticalTableName = "system_info";
    mLatestVersion = 3;
  }
  std::wstring DatabasePath() override { return mPath; }
  void UpgradeDatabase(sql::DatabaseIntf_t& db, int fromVersion) override {
    if (fromVersion < 1) db.ExecuteBatch("create table system_info (name text);");
    if (fromVersion < 2) db.ExecuteBatch("alter table system_info add column value text;");
    if (fromVersion < 3) db.ExecuteBatch("create table events (what text);");
  }

 private:
  std::wstring mPath;
};

// A name as an SQL identifier: in double quotes, inner quotes doubled.
std::string Quoted(std::string const& name) {
  std::string quoted = "\"";
  for (char c : name) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + "\"";
}

void ReadEveryColumn(sql::Query_t& query) {
  const glo::AutoPtr<std::vector<std::string>> names = query.ColumnNames();
  for (std::string const& name : *names) {
    const int index = query.GetColumnIndex(name);
    (void)query.IsNull(index);
    (void)query.GetOptionalString(index);
    (void)query.GetOptionalNarrowString(index);
    (void)query.GetOptionalLong(index);
    (void)query.GetOptionalInt(index);
    (void)query.GetOptionalDouble(index);
    (void)query.GetOptionalBool(index);
    (void)query.GetOptionalDateTime(index);
  }
}

void LookAtEverything(sql::Database_t& db) {
  (void)db.IsTablePresent("system_info");
  std::vector<std::string> tables;
  {
    glo::AutoPtr<sql::Query_t> master = db.MakeQuery("select type, name, tbl_name, sql from sqlite_master");
    for (int row = 0; row < 64 && master->GotoNextRow(); ++row) {
      ReadEveryColumn(*master);
      const std::string type = master->GetNarrowString(0, "");
      if (type == "table" || type == "view") tables.push_back(master->GetNarrowString(1, ""));
    }
  }
  for (std::size_t i = 0; i < tables.size() && i < 16; ++i) {
    try {
      glo::AutoPtr<sql::Query_t> rows = db.MakeQuery("select * from " + Quoted(tables[i]) + " limit 32");
      while (rows->GotoNextRow()) ReadEveryColumn(*rows);
    } catch (base::except::Exception_t const&) {
      // One damaged table does not hide the others.
    }
  }
}

}  // namespace sql_open

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  tlx::fuzz::Scratch_t const& scratch = tlx::fuzz::Scratch_t::Get();
  const std::string path = (scratch / "fuzz.db").string();
  const std::wstring wide = base::string::FromUtf8(path);
  tlx::fuzz::WriteFile(path, data, size);
  try {
    sql_open::Manager_t manager(wide);
    (void)manager.GetDatabaseStatus(wide);
  } catch (base::except::Exception_t const&) {
  }
  try {
    sql::Database_t db(wide);
    sql_open::LookAtEverything(db);
  } catch (base::except::Exception_t const&) {
  }
  try {
    sql_open::Manager_t manager(wide);
    (void)manager.Connection();
    manager.Close();
  } catch (base::except::Exception_t const&) {
  }
  scratch.Clear();
  return 0;
}
