// The prepared statement behind sql::Query_t, its state and its parameter log.
#pragma once

#include <cstdint>
#include <map>
#include <sstream>
#include <string>

#include "GLO_Optional.h"

struct sqlite3;
struct sqlite3_stmt;

namespace glo {
class Time_t;
}

namespace sql {

class DatabaseImpl_t;

class QueryImpl_t {
 public:
  // The numbers are what error texts print.
  enum State_t : int32_t {
    Ready = 0,           // prepared, or reset, and not stepped since
    RowFromExecute = 1,  // Execute stepped onto a row GotoNextRow has not handed out yet
    OnRow = 2,           // positioned on a result row
    Done = 3,            // ran to its end
    Closed = 4           // not yet prepared, or finalised
  };

  QueryImpl_t(DatabaseImpl_t& database, const std::string& sql);
  ~QueryImpl_t();
  QueryImpl_t(const QueryImpl_t&) = delete;
  QueryImpl_t& operator=(const QueryImpl_t&) = delete;

  void Reset(bool force);
  void Close();

  void SetParameter(const std::string& name, bool value);
  void SetParameter(const std::string& name, int value);
  void SetParameter(const std::string& name, const std::wstring& value);
  void SetParameter(const std::string& name, const std::string& value);
  void SetParameter(const std::string& name, double value);
  void SetParameter(const std::string& name, long long value);
  void SetParameter(const std::string& name, const glo::Time_t& value);
  void SetParameter(const std::string& name);

  int Execute();
  int Execute(long long& lastInsertRowId);
  bool GotoNextRow();

  int GetColumnIndex(const std::string& name) const;
  bool IsNull(int index) const;

  // Each getter: a NULL column gives the default (when one is given), an unset
  // optional, or throws; otherwise the request is validated and the value read.
  glo::Optional_t<std::wstring> GetOptionalString(int index) const;
  glo::Optional_t<std::string> GetOptionalNarrowString(int index) const;
  glo::Optional_t<bool> GetOptionalBool(int index) const;
  glo::Optional_t<int> GetOptionalInt(int index) const;
  glo::Optional_t<double> GetOptionalDouble(int index) const;
  glo::Optional_t<long long> GetOptionalLong(int index) const;
  glo::Optional_t<long long> GetOptionalSeconds(int index) const;
  // Throws the NULL-value error.
  [[noreturn]] void ThrowValueIsNullException(int index) const;

  const std::map<std::string, int>& ColumnIndexes() const { return mColumnIndexes; }
  State_t State() const { return static_cast<State_t>(mState); }

 private:
  void SetupColumnNames();
  // The binding steps shared by every SetParameter: reset, log, find the index.
  int PrepareBinding(const std::string& name, const std::string& valueText);
  void EnsureBinding(const std::string& name, int result);
  void EnsureNotClosed() const;
  void ValidateGetRequest(int index) const;
  bool IsNullColumn(int index) const;

  [[noreturn]] void ThrowSqliteException(const char* file, uint16_t line, const std::string& message,
                                         int result) const;
  [[noreturn]] void ThrowWrapperException(const char* file, uint16_t line,
                                          const std::string& message) const;

  DatabaseImpl_t* mDatabase;
  std::string mSql;
  sqlite3_stmt* mStatement = nullptr;
  int32_t mState = Closed;
  sqlite3* mHandle = nullptr;
  std::map<std::string, int> mColumnIndexes;
  int32_t mColumnCount = 0;
  std::ostringstream mParameterLog;
};

}  // namespace sql
