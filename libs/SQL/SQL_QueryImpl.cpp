/*
 * Compiles one SQL text into an SQLite statement and takes it through binding, stepping and
 * reading. mState links these phases: setters and Execute first bring a used statement back to
 * Ready, which drops its bindings and parameter log, so a new run needs its values set again.
 * Execute may stop on a first row that GotoNextRow then hands out, and the optional getters read
 * only while a row is current. Errors are thrown with the SQL text and the logged parameters
 * attached.
 */
#include "SQL_QueryImpl.h"

#include <sqlite3.h>

#include <chrono>

#include "GLO_Time.h"
#include "GLO_WString.h"
#include "WIN_Encoding.h"
#include "SQL_DatabaseImpl.h"
#include "SQL_Exception.h"
#include "SQL_StringConv.h"

// A macro, so that __FILE__ and __LINE__ expand at the throwing place; the line number is cut to
// 16 bits.
#define SQL_QUERY_THROW(message, result) \
  ThrowSqliteException(__FILE__, static_cast<uint16_t>(__LINE__), (message), (result))
#define SQL_QUERY_THROW_WRAPPER(message) \
  ThrowWrapperException(__FILE__, static_cast<uint16_t>(__LINE__), (message))

namespace sql {

namespace sql_queryimpl {

std::wstring AsciiUpper(std::wstring text) {
  for (auto& c : text) {
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  }
  return text;
}

// A column's text as UTF-16, of the length SQLite reports: a damaged database can hold a
// text of an odd number of bytes, whose UTF-16 form then ends without a whole terminator.
std::wstring ColumnText16(sqlite3_stmt* statement, int index) {
  // The text is fetched before its size: this call may convert the value to UTF-16, and the byte
  // count then refers to that form.
  const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(statement, index));
  if (text == nullptr) return std::wstring();
  const int bytes = sqlite3_column_bytes16(statement, index);
  // 6 bytes give 3 units, and a damaged 7 also give 3, the odd byte being dropped. SqlToWide then
  // ends the text at its first zero unit.
  return SqlToWide(std::u16string(text, static_cast<std::size_t>(bytes > 0 ? bytes : 0) / sizeof(char16_t)));
}

}  // namespace sql_queryimpl

// Keeps a pointer to the database, which must outlive this object because later errors refer to
// it. SQLite compiles only the first statement of the text.
QueryImpl_t::QueryImpl_t(DatabaseImpl_t& database, const std::string& sql)
    : mDatabase(&database), mSql(sql) {
  mHandle = mDatabase->GetConnection();
  const int result = sqlite3_prepare_v2(mHandle, mSql.c_str(), -1, &mStatement, nullptr);
  if (result != SQLITE_OK) {
    // The destructor does not run when the constructor throws, so the statement is released here;
    // finalizing null does nothing.
    sqlite3_finalize(mStatement);
    mStatement = nullptr;
    SQL_QUERY_THROW("Cannot Prepare", result);
  }
  mState = Ready;
  SetupColumnNames();
}

QueryImpl_t::~QueryImpl_t() {
  if (mStatement) sqlite3_finalize(mStatement);
}

// Maps result names to zero-based positions. A repeated name keeps its last position: "select a,
// b, a" leaves a at 2, so column 0 can then be reached only by index.
void QueryImpl_t::SetupColumnNames() {
  mColumnIndexes.clear();
  mColumnCount = sqlite3_column_count(mStatement);
  for (int i = 0; i < mColumnCount; ++i) {
    const char* name = sqlite3_column_name(mStatement, i);
    if (name == nullptr) continue;
    mColumnIndexes[name] = i;
  }
}

void QueryImpl_t::EnsureNotClosed() const {
  // A finalised statement must never reach the engine again.
  if (mStatement == nullptr || mState == Closed) {
    SQL_QUERY_THROW_WRAPPER("Bad State : " + std::to_string(mState));
  }
}

// Without force this does nothing in Ready, which lets a series of SetParameter calls build up
// their bindings. From a later state it rewinds the statement and forgets the parameters; force
// does so in Ready too.
void QueryImpl_t::Reset(bool force) {
  EnsureNotClosed();
  if (mState != Ready || force) {
    sqlite3_reset(mStatement);
    // sqlite3_reset keeps the bindings, so they are cleared separately; a parameter not set again
    // counts as NULL.
    sqlite3_clear_bindings(mStatement);
    mState = Ready;
    mParameterLog.str(std::string());
    mParameterLog.clear();
  }
}

void QueryImpl_t::Close() {
  if (mStatement) sqlite3_finalize(mStatement);
  mStatement = nullptr;
  mState = Closed;
}

// The name includes its prefix as written in the SQL, such as ":id". The pair is logged before the
// lookup, so the error for an unknown name shows its value too. SQLite numbers parameters from 1
// and answers 0 for an unknown name.
int QueryImpl_t::PrepareBinding(const std::string& name, const std::string& valueText) {
  Reset(false);
  mParameterLog << name << "=" << valueText << "\n";
  const int index = sqlite3_bind_parameter_index(mStatement, name.c_str());
  if (index < 1) SQL_QUERY_THROW_WRAPPER("Parameter '" + name + "' is invalid");
  return index;
}

void QueryImpl_t::EnsureBinding(const std::string& name, int result) {
  if (result != SQLITE_OK) SQL_QUERY_THROW("Cannot Bind '" + name + "'", result);
}

void QueryImpl_t::SetParameter(const std::string& name, bool value) {
  const int index = PrepareBinding(name, value ? "1" : "0");
  EnsureBinding(name, sqlite3_bind_int(mStatement, index, value ? 1 : 0));
}

void QueryImpl_t::SetParameter(const std::string& name, int value) {
  const int index = PrepareBinding(name, std::to_string(value));
  EnsureBinding(name, sqlite3_bind_int(mStatement, index, value));
}

void QueryImpl_t::SetParameter(const std::string& name, const std::wstring& value) {
  const int index = PrepareBinding(name, glo::string(value.c_str(), win::SystemEncoding()));
  const std::u16string text = WideToSql(value);
  // text is a local, so SQLITE_TRANSIENT is needed to make SQLite copy it before this returns.
  EnsureBinding(name, sqlite3_bind_text16(mStatement, index, text.c_str(), -1, SQLITE_TRANSIENT));
}

void QueryImpl_t::SetParameter(const std::string& name, const std::string& value) {
  const int index = PrepareBinding(name, value);
  EnsureBinding(name, sqlite3_bind_text(mStatement, index, value.c_str(), -1, SQLITE_TRANSIENT));
}

// The log gets the stream's default six significant digits: 3.14159265 appears as 3.14159, while
// the bound value keeps its full precision.
void QueryImpl_t::SetParameter(const std::string& name, double value) {
  std::ostringstream text;
  text << value;
  const int index = PrepareBinding(name, text.str());
  EnsureBinding(name, sqlite3_bind_double(mStatement, index, value));
}

void QueryImpl_t::SetParameter(const std::string& name, long long value) {
  const int index = PrepareBinding(name, std::to_string(value));
  EnsureBinding(name, sqlite3_bind_int64(mStatement, index, value));
}

// The log shows UTC text, but the bound value is the integer from Seconds(), which
// GetOptionalSeconds can read back.
void QueryImpl_t::SetParameter(const std::string& name, const glo::Time_t& value) {
  const int index = PrepareBinding(name, glo::string(value.StrUtc().c_str(), win::SystemEncoding()));
  EnsureBinding(name, sqlite3_bind_int64(mStatement, index, static_cast<sqlite3_int64>(value.Seconds())));
}

void QueryImpl_t::SetParameter(const std::string& name) {
  Reset(false);
  mParameterLog << name << "=NULL\n";
  const int index = sqlite3_bind_parameter_index(mStatement, name.c_str());
  if (index < 1) SQL_QUERY_THROW_WRAPPER("Parameter '" + name + "' is invalid");
  EnsureBinding(name, sqlite3_bind_null(mStatement, index));
}

int QueryImpl_t::Execute() {
  Reset(false);
  const int result = sqlite3_step(mStatement);
  if (result == SQLITE_ROW) {
    mState = RowFromExecute;
  } else if (result == SQLITE_DONE) {
    mState = Done;
  } else {
    SQL_QUERY_THROW("Cannot step", result);
  }
  // The count belongs to the connection: a statement that is no insert, update or delete leaves
  // the count of an earlier one.
  return sqlite3_changes(mHandle);
}

int QueryImpl_t::Execute(long long& lastInsertRowId) {
  const int changes = Execute();
  lastInsertRowId = sqlite3_last_insert_rowid(mHandle);
  return changes;
}

bool QueryImpl_t::GotoNextRow() {
  if (mState > Done || mStatement == nullptr) {
    SQL_QUERY_THROW_WRAPPER("Bad State : " + std::to_string(mState));
  }
  // Execute has already stepped onto this row; another step here would skip it.
  if (mState == RowFromExecute) {
    mState = OnRow;
    return true;
  }
  // Stepping a finished statement again could start it over, so the end is reported from mState
  // alone.
  if (mState == Done) return false;

  const auto start = std::chrono::steady_clock::now();
  const int result = sqlite3_step(mStatement);
  if (result == SQLITE_BUSY) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    SQL_QUERY_THROW("Cannot step: Database Busy: Elapsed Time: " + std::to_string(elapsed.count()) + " ms",
                    result);
  }
  if (result == SQLITE_ROW) {
    mState = OnRow;
  } else if (result == SQLITE_DONE) {
    mState = Done;
  } else {
    SQL_QUERY_THROW("Cannot step", result);
  }
  return mState == OnRow;
}

int QueryImpl_t::GetColumnIndex(const std::string& name) const {
  const auto found = mColumnIndexes.find(name);
  if (found == mColumnIndexes.end()) SQL_QUERY_THROW_WRAPPER("Column '" + name + "' is invalid");
  return found->second;
}

bool QueryImpl_t::IsNull(int index) const {
  // A finalised query has no value at all.
  if (mStatement == nullptr) return true;
  return sqlite3_column_type(mStatement, index) == SQLITE_NULL;
}

bool QueryImpl_t::IsNullColumn(int index) const {
  // The request is checked first: without a current row, or for an index outside the
  // result, the engine reports every column as NULL, which would hide the misuse
  // behind a default value.
  ValidateGetRequest(index);
  return sqlite3_column_type(mStatement, index) == SQLITE_NULL;
}

// RowFromExecute counts as a current row too, so the first row can be read straight after Execute.
// With 3 columns, indexes 0 to 2 pass.
void QueryImpl_t::ValidateGetRequest(int index) const {
  if (mStatement == nullptr || (mState != RowFromExecute && mState != OnRow) || index < 0 ||
      index >= mColumnCount) {
    SQL_QUERY_THROW_WRAPPER("GetRequest invalid  QueryState=" + std::to_string(mState) +
                            " ColumnIndex=" + std::to_string(index) +
                            " NumberOfColumns=" + std::to_string(mColumnCount));
  }
}

void QueryImpl_t::ThrowValueIsNullException(int index) const {
  SQL_QUERY_THROW_WRAPPER("The value in column '" + std::to_string(index) + "' is null\n");
}

glo::Optional_t<std::wstring> QueryImpl_t::GetOptionalString(int index) const {
  if (IsNullColumn(index)) return {};
  return sql_queryimpl::ColumnText16(mStatement, index);
}

glo::Optional_t<std::string> QueryImpl_t::GetOptionalNarrowString(int index) const {
  if (IsNullColumn(index)) return {};
  const unsigned char* text = sqlite3_column_text(mStatement, index);
  return std::string(text ? reinterpret_cast<const char*>(text) : "");
}

// Reads the value as text whatever its storage type: integer 1 arrives as "1" and "Yes" is raised
// to "YES", and both give true. Text outside the two lists, such as "2", throws instead of
// counting as false.
glo::Optional_t<bool> QueryImpl_t::GetOptionalBool(int index) const {
  if (IsNullColumn(index)) return {};
  const std::wstring text =
      sql_queryimpl::AsciiUpper(sql_queryimpl::ColumnText16(mStatement, index));
  if (text == L"TRUE" || text == L"T" || text == L"YES" || text == L"Y" || text == L"1") return true;
  if (text == L"FALSE" || text == L"F" || text == L"NO" || text == L"N" || text == L"0") return false;
  SQL_QUERY_THROW_WRAPPER("Invalid value in a boolean column  ColumnIndex=" + std::to_string(index));
}

// A stored integer beyond 32 bits keeps only its low 32, so 4294967297 reads as 1; GetOptionalLong
// reads the full range.
glo::Optional_t<int> QueryImpl_t::GetOptionalInt(int index) const {
  if (IsNullColumn(index)) return {};
  return sqlite3_column_int(mStatement, index);
}

glo::Optional_t<double> QueryImpl_t::GetOptionalDouble(int index) const {
  if (IsNullColumn(index)) return {};
  return sqlite3_column_double(mStatement, index);
}

glo::Optional_t<long long> QueryImpl_t::GetOptionalLong(int index) const {
  if (IsNullColumn(index)) return {};
  return static_cast<long long>(sqlite3_column_int64(mStatement, index));
}

glo::Optional_t<long long> QueryImpl_t::GetOptionalSeconds(int index) const {
  return GetOptionalLong(index);
}

void QueryImpl_t::ThrowSqliteException(const char* file, uint16_t line, const std::string& message,
                                       int result) const {
  sql::ThrowSqliteException(file, line, message, *mDatabase, mHandle, glo::Optional_t<int>(result),
                            mParameterLog.str(), mSql);
}

// The unset optional tells that the error was found by this class and has no SQLite result code.
void QueryImpl_t::ThrowWrapperException(const char* file, uint16_t line,
                                        const std::string& message) const {
  sql::ThrowSqliteException(file, line, message, *mDatabase, mHandle, glo::Optional_t<int>(),
                            mParameterLog.str(), mSql);
}

}  // namespace sql
