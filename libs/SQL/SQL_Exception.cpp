/*
 * Turns a failure in the SQLite layer into a thrown exception with a diagnostic text. The public
 * throw functions build the exception, most of them after formatting the text from the database
 * and engine handle, and pass it to one template that may write a crash dump before throwing.
 * Whether it does depends on one switch shared by all threads, which is read and written only
 * under the critical section.
 */
#include "SQL_Exception.h"

#include <sqlite3.h>

#include "SQL_DatabaseImpl.h"
#include "GLO_WString.h"
#include "WIN_Encoding.h"
#include "WIN_Lock.h"

namespace sql {

namespace sql_exception {

bool scIncludeSqlExceptionCrashDmp = false;

// Guards the crash-dump switch; built on first use, destroyed at process exit.
win::CriticalSection_t& CriticalSection() {
  // A function-local static can be used even while other files' globals are still being
  // initialised, and the language makes its first construction thread-safe.
  static win::CriticalSection_t section;
  return section;
}

std::string PrepareToThrowSqliteException(const std::string& message, const DatabaseImpl_t& database,
                                          sqlite3* handle, const glo::Optional_t<int>& returnCode,
                                          const std::string& parameters, const std::string& sql) {
  std::string text = "\n";
  text += "DATABASE:" + glo::string(database.Path().c_str(), win::AsciiEncoding()) + "\n";
  text += "MESSAGE:" + message + "\n";
  if (returnCode.IsKnown()) text += "RETURN CODE=" + std::to_string(returnCode.Value()) + "\n";
  // The engine owns this string and may overwrite it on the next call for the same handle, so it
  // is copied into the text before the error code is read.
  const char* engineMessage = sqlite3_errmsg(handle);
  text += std::string("SQLITE MESSAGE=") + (engineMessage ? engineMessage : "") + "\n";
  text += "SQLITE ERROR CODE=" + std::to_string(sqlite3_errcode(handle)) + "\n";
  if (!sql.empty()) text += "SQL:" + sql + "\n";
  if (!parameters.empty()) text += "PARAMETERS:\n" + parameters;
  return text;
}

// The template keeps the concrete type: a SqlOpenException_t is thrown as such and not sliced to
// its base, so handlers for either type match.
template <class Exception>
[[noreturn]] void Throw(Exception&& e) {
  bool dump = false;
  {
    // The switch is copied under the lock and the lock released at the brace, so other threads are
    // not held up while a dump is written.
    win::SmartCriticalSection_t lock(&CriticalSection());
    dump = scIncludeSqlExceptionCrashDmp;
  }
  // The dump comes before the throw, while the failing call stack is still there; unwinding would
  // destroy it.
  if (dump) e.CreateMiniDump(nullptr);
  throw std::move(e);
}

}  // namespace sql_exception

SqlException_t::SqlException_t(const char* file, uint16_t line, const std::string& message)
    : glo::Exception_t(file, line, message) {}

SqlException_t::~SqlException_t() = default;

SqlOpenException_t::SqlOpenException_t(const char* file, uint16_t line, const std::string& message)
    : SqlException_t(file, line, message) {}

SqlOpenException_t::~SqlOpenException_t() = default;

void ThrowSqliteException(const char* file, uint16_t line, const std::string& message,
                          const DatabaseImpl_t& database, sqlite3* handle,
                          const glo::Optional_t<int>& returnCode, const std::string& parameters,
                          const std::string& sql) {
  sql_exception::Throw(SqlException_t(
      file, line,
      sql_exception::PrepareToThrowSqliteException(message, database, handle, returnCode, parameters, sql)));
}

void ThrowOpenException(const char* file, uint16_t line, const std::string& message,
                        const DatabaseImpl_t& database, sqlite3* handle,
                        const glo::Optional_t<int>& returnCode, const std::string& parameters,
                        const std::string& sql) {
  sql_exception::Throw(SqlOpenException_t(
      file, line,
      sql_exception::PrepareToThrowSqliteException(message, database, handle, returnCode, parameters, sql)));
}

void ThrowOpenException(const char* file, uint16_t line, const std::string& text) {
  sql_exception::Throw(SqlOpenException_t(file, line, text));
}

bool GetIncludeSqlExceptionCrashDmp() {
  win::SmartCriticalSection_t lock(&sql_exception::CriticalSection());
  return sql_exception::scIncludeSqlExceptionCrashDmp;
}

void SetIncludeSqlExceptionCrashDmp(bool include) {
  win::SmartCriticalSection_t lock(&sql_exception::CriticalSection());
  sql_exception::scIncludeSqlExceptionCrashDmp = include;
}

SmartSqlExceptionCrashDmpSet_t::SmartSqlExceptionCrashDmpSet_t(bool value) {
  // Saving and replacing happen under one lock, so no other change can slip in between. Nested
  // scopes must end in reverse order: with the switch off, an outer true saves false, an inner
  // false saves true, and the two destructors restore true, then false.
  win::SmartCriticalSection_t lock(&sql_exception::CriticalSection());
  mPrevious = sql_exception::scIncludeSqlExceptionCrashDmp;
  sql_exception::scIncludeSqlExceptionCrashDmp = value;
}

SmartSqlExceptionCrashDmpSet_t::~SmartSqlExceptionCrashDmpSet_t() {
  try {
    win::SmartCriticalSection_t lock(&sql_exception::CriticalSection());
    sql_exception::scIncludeSqlExceptionCrashDmp = mPrevious;
  } catch (...) {
    // The lock could not be taken: the restore is skipped, a destructor never throws.
  }
}

}  // namespace sql
