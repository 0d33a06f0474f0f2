#define SQLITE_HAS_CODEC 1  // declares the engine's key call
#include "SQL_DatabaseImpl.h"

#include <sqlite3.h>
#include <strings.h>

#include "SQL_Exception.h"
#include "SQL_StringConv.h"

namespace sql {

namespace sql_databaseimpl {

constexpr int scBusyTimeoutMs = 10000;

// Closes a handle whose open failed once the error has read the engine's message.
class CloseFailedOpen_t {
 public:
  explicit CloseFailedOpen_t(sqlite3*& handle) : mHandle(handle) {}
  ~CloseFailedOpen_t() {
    sqlite3_close(mHandle);
    mHandle = nullptr;
  }

 private:
  sqlite3*& mHandle;
};

bool EqualNoCase(const char* a, const char* b) { return a && b && ::strcasecmp(a, b) == 0; }

// The engine's own functions that only compute a value from their arguments or the
// connection's counters. A view or trigger stored in a database file may call these and
// nothing else: no function an application registers, no loading of extensions, no
// full-text tokenizer pointers, no export into another database.
constexpr const char* scSchemaFunctions[] = {
    "abs", "avg", "changes", "char", "coalesce", "count", "current_date", "current_time",
    "current_timestamp", "date", "datetime", "glob", "group_concat", "hex", "ifnull", "instr",
    "julianday", "last_insert_rowid", "length", "like", "likelihood", "likely", "lower", "ltrim",
    "max", "min", "nullif", "printf", "quote", "random", "randomblob", "replace", "round", "rtrim",
    "soundex", "sqlite_version", "strftime", "substr", "sum", "time", "total", "total_changes",
    "trim", "typeof", "unicode", "unlikely", "upper", "zeroblob"};

bool IsSchemaFunction(const char* name) {
  for (const char* allowed : scSchemaFunctions)
    if (EqualNoCase(name, allowed)) return true;
  return false;
}

// Asked by the engine for every action a statement is about to take.
//  - A function called from a view or trigger (inner names it) must be one of the plain
//    built-in functions: the schema comes with the file, and a file from outside must
//    not reach anything else through a view or trigger that our own statements touch.
//  - The pragmas that let a statement corrupt the file are refused: changing
//    writable_schema or schema_version, and journal_mode OFF.
int Authorize(void*, int action, const char* first, const char* second, const char*, const char* inner) {
  switch (action) {
    case SQLITE_FUNCTION:
      return inner != nullptr && !IsSchemaFunction(second) ? SQLITE_DENY : SQLITE_OK;
    case SQLITE_PRAGMA:
      if (second == nullptr) return SQLITE_OK;  // a pragma read, no change
      if (EqualNoCase(first, "writable_schema") || EqualNoCase(first, "schema_version")) return SQLITE_DENY;
      if (EqualNoCase(first, "journal_mode") && EqualNoCase(second, "off")) return SQLITE_DENY;
      return SQLITE_OK;
    default:
      return SQLITE_OK;
  }
}

// Every connection is protected the same way: database files can come from outside, and
// none of ours needs more. Engines that know the defensive mode and untrusted schemas get
// them switched on; on every engine the authorizer above holds the same line, which is all
// there is on the SQLCipher build we link (its engine predates both settings).
bool Protect(sqlite3* handle) {
  bool ok = true;
#ifdef SQLITE_DBCONFIG_DEFENSIVE
  ok = ok && sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr) == SQLITE_OK;
#endif
#ifdef SQLITE_DBCONFIG_TRUSTED_SCHEMA
  ok = ok && sqlite3_db_config(handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr) == SQLITE_OK;
#endif
  ok = ok && sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr) == SQLITE_OK;
  ok = ok && sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr) == SQLITE_OK;
  ok = ok && sqlite3_set_authorizer(handle, &Authorize, nullptr) == SQLITE_OK;
  return ok;
}

}  // namespace sql_databaseimpl

DatabaseImpl_t::DatabaseImpl_t(const std::wstring& path) : mPath(path) {}

DatabaseImpl_t::~DatabaseImpl_t() {
  if (mHandle) sqlite3_close(mHandle);
}

sqlite3* DatabaseImpl_t::GetConnection() {
  if (mHandle) return mHandle;
  const std::u16string path = WideToSql(mPath);
  const int result = sqlite3_open16(path.c_str(), &mHandle);
  if (result != SQLITE_OK) {
    sql_databaseimpl::CloseFailedOpen_t closer(mHandle);
    ThrowOpenException(__FILE__, static_cast<uint16_t>(__LINE__), "Cannot open database", *this,
                       mHandle, glo::Optional_t<int>(result), std::string(), std::string());
  }
  if (!sql_databaseimpl::Protect(mHandle)) {
    sql_databaseimpl::CloseFailedOpen_t closer(mHandle);
    ThrowOpenException(__FILE__, static_cast<uint16_t>(__LINE__), "Cannot open database", *this,
                       mHandle, glo::Optional_t<int>(SQLITE_ERROR), std::string(), std::string());
  }
  sqlite3_busy_timeout(mHandle, sql_databaseimpl::scBusyTimeoutMs);
  return mHandle;
}

void DatabaseImpl_t::ExecuteBatch(const std::string& sql) {
  sqlite3* handle = GetConnection();
  char* error = nullptr;
  const int result = sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, &error);
  if (result == SQLITE_OK || result == SQLITE_DONE) {
    sqlite3_free(error);
    return;
  }
  const std::string message = error ? error : "";
  sqlite3_free(error);
  ThrowSqliteException(__FILE__, static_cast<uint16_t>(__LINE__), message, *this, handle,
                       glo::Optional_t<int>(result), std::string(), sql);
}

void DatabaseImpl_t::SetEncryptionKey(const std::string& key) {
  sqlite3* handle = GetConnection();
  const int result = sqlite3_key(handle, key.data(), static_cast<int>(key.size()));
  if (result != SQLITE_OK) {
    ThrowSqliteException(__FILE__, static_cast<uint16_t>(__LINE__), "Cannot set encryption key", *this,
                         handle, glo::Optional_t<int>(result), std::string(), std::string());
  }
}

}  // namespace sql
