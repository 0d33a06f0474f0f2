// Errors of the SQLite layer. Every failure carries a multi-line diagnostic text: the
// database file, what the layer was doing, the engine's return code, message and error
// code, the statement and the parameters bound to it.
#pragma once

#include <cstdint>
#include <string>

#include "GLO_Exception.h"
#include "GLO_Optional.h"

struct sqlite3;

namespace sql {

class DatabaseImpl_t;

class SqlException_t : public glo::Exception_t {
 public:
  // The narrow message is decoded from UTF-8.
  SqlException_t(const char* file, uint16_t line, const std::string& message);
  ~SqlException_t() override;
};

// The database could not be opened or is not in a usable state.
class SqlOpenException_t : public SqlException_t {
 public:
  SqlOpenException_t(const char* file, uint16_t line, const std::string& message);
  ~SqlOpenException_t() override;
};

// Builds the diagnostic text and throws SqlException_t with it. The database supplies
// its path, the handle the engine's current message and error code. An unset return
// code means the failure came from the layer itself, not from an engine call.
[[noreturn]] void ThrowSqliteException(const char* file, uint16_t line, const std::string& message,
                                       const DatabaseImpl_t& database, sqlite3* handle,
                                       const glo::Optional_t<int>& returnCode,
                                       const std::string& parameters, const std::string& sql);
// The same text, thrown as SqlOpenException_t.
[[noreturn]] void ThrowOpenException(const char* file, uint16_t line, const std::string& message,
                                     const DatabaseImpl_t& database, sqlite3* handle,
                                     const glo::Optional_t<int>& returnCode,
                                     const std::string& parameters, const std::string& sql);
// Throws SqlOpenException_t whose message is exactly the given text.
[[noreturn]] void ThrowOpenException(const char* file, uint16_t line, const std::string& text);

// Whether every throw above asks for a crash dump first. Off at start.
bool GetIncludeSqlExceptionCrashDmp();
void SetIncludeSqlExceptionCrashDmp(bool include);

// Sets the crash-dump switch for its lifetime and puts back the value it found.
class SmartSqlExceptionCrashDmpSet_t {
 public:
  explicit SmartSqlExceptionCrashDmpSet_t(bool value);
  ~SmartSqlExceptionCrashDmpSet_t();
  SmartSqlExceptionCrashDmpSet_t(const SmartSqlExceptionCrashDmpSet_t&) = delete;
  SmartSqlExceptionCrashDmpSet_t& operator=(const SmartSqlExceptionCrashDmpSet_t&) = delete;

 private:
  bool mPrevious;
};

}  // namespace sql
