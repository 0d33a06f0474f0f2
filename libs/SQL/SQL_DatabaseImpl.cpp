#define SQLITE_HAS_CODEC 1  // declares the engine's key call
#include "SQL_DatabaseImpl.h"

#include <sqlite3.h>

#include "SQL_Exception.h"
#include "SQL_StringConv.h"

namespace sql {

namespace {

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

}  // namespace

DatabaseImpl_t::DatabaseImpl_t(const std::wstring& path) : mPath(path) {}

DatabaseImpl_t::~DatabaseImpl_t() {
  if (mHandle) sqlite3_close(mHandle);
}

sqlite3* DatabaseImpl_t::GetConnection() {
  if (mHandle) return mHandle;
  const std::u16string path = WideToSql(mPath);
  const int result = sqlite3_open16(path.c_str(), &mHandle);
  if (result != SQLITE_OK) {
    CloseFailedOpen_t closer(mHandle);
    ThrowOpenException(__FILE__, static_cast<uint16_t>(__LINE__), "Cannot open database", *this,
                       mHandle, glo::Optional_t<int>(result), std::string(), std::string());
  }
  sqlite3_busy_timeout(mHandle, scBusyTimeoutMs);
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
