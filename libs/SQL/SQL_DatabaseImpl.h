// The connection behind sql::Database_t: the file path and the engine's handle, opened
// on first use.
#pragma once

#include <string>

struct sqlite3;

namespace sql {

class DatabaseImpl_t {
 public:
  explicit DatabaseImpl_t(const std::wstring& path);
  // Closes the handle; every query of the connection must be gone by then.
  ~DatabaseImpl_t();
  DatabaseImpl_t(const DatabaseImpl_t&) = delete;
  DatabaseImpl_t& operator=(const DatabaseImpl_t&) = delete;

  // The open handle; opens the file (creating it when missing) on first use. A failed
  // open throws SqlOpenException_t and leaves the connection unopened, so a later call
  // tries again. Every connection treats its file as possibly hostile: views and triggers
  // of the file may call only the engine's plain built-in functions, and statements that
  // would corrupt the file (writable_schema, schema_version, journal_mode OFF) are refused.
  sqlite3* GetConnection();
  // Runs every statement of the text; no result rows.
  void ExecuteBatch(const std::string& sql);
  // Hands the key to the engine's key call; the key never appears in a statement text.
  void SetEncryptionKey(const std::string& key);

  const std::wstring& Path() const { return mPath; }

 private:
  std::wstring mPath;
  sqlite3* mHandle = nullptr;
};

}  // namespace sql
