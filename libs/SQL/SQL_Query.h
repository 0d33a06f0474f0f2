// A prepared statement with "@"-named parameters and typed column getters.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GLO_Optional.h"
#include "GLO_Pointers.h"
#include "GLO_Time.h"

namespace sql {

class Database_t;
class QueryImpl_t;

class Query_t : public glo::NonCopyable_t {
 public:
  // Prepares the first statement of the text; may open the database file.
  Query_t(Database_t& database, const std::string& sql);
  virtual ~Query_t();

  // Both run one step and give the engine's count of rows changed. A select that
  // yields a row leaves it readable at once.
  virtual int Execute();
  virtual int Execute(long long& lastInsertRowId);

  // Back to the prepared state with every parameter NULL; unless forced, only when
  // the query has run or stepped since the last reset.
  void Reset(bool force);
  // Finalises the statement; the query cannot be used any more.
  void Close();

  // The name is written as in the statement, prefix included ("@Name"). The first
  // binding after a run clears every earlier binding.
  void SetParameter(const std::string& name, bool value);
  void SetParameter(const std::string& name, int value);
  void SetParameter(const std::string& name, const std::wstring& value);
  void SetParameter(const std::string& name, const std::string& value);
  void SetParameter(const std::string& name, const char* value);
  void SetParameter(const std::string& name, double value);
  void SetParameter(const std::string& name, long long value);
  void SetParameter(const std::string& name, const glo::Time_t& value);
  // NULL.
  void SetParameter(const std::string& name);

  // True when a row is current.
  bool GotoNextRow();

  int GetColumnIndex(const std::string& name) const;
  bool IsNull(int index) const;
  bool IsNull(const std::string& name) const;

  std::wstring GetString(int index, const std::wstring& defaultValue) const;
  std::wstring GetString(int index) const;
  glo::Optional_t<std::wstring> GetOptionalString(int index) const;
  std::wstring GetString(const std::string& name, const std::wstring& defaultValue) const;
  std::wstring GetString(const std::string& name) const;
  glo::Optional_t<std::wstring> GetOptionalString(const std::string& name) const;

  std::string GetNarrowString(int index, const std::string& defaultValue) const;
  std::string GetNarrowString(int index) const;
  glo::Optional_t<std::string> GetOptionalNarrowString(int index) const;
  std::string GetNarrowString(const std::string& name, const std::string& defaultValue) const;
  std::string GetNarrowString(const std::string& name) const;
  glo::Optional_t<std::string> GetOptionalNarrowString(const std::string& name) const;

  bool GetBool(int index, bool defaultValue) const;
  bool GetBool(int index) const;
  glo::Optional_t<bool> GetOptionalBool(int index) const;
  bool GetBool(const std::string& name, bool defaultValue) const;
  bool GetBool(const std::string& name) const;
  glo::Optional_t<bool> GetOptionalBool(const std::string& name) const;

  int GetInt(int index, int defaultValue) const;
  int GetInt(int index) const;
  glo::Optional_t<int> GetOptionalInt(int index) const;
  int GetInt(const std::string& name, int defaultValue) const;
  int GetInt(const std::string& name) const;
  glo::Optional_t<int> GetOptionalInt(const std::string& name) const;

  double GetDouble(int index, double defaultValue) const;
  double GetDouble(int index) const;
  glo::Optional_t<double> GetOptionalDouble(int index) const;
  double GetDouble(const std::string& name, double defaultValue) const;
  double GetDouble(const std::string& name) const;
  glo::Optional_t<double> GetOptionalDouble(const std::string& name) const;

  long long GetLong(int index, long long defaultValue) const;
  long long GetLong(int index) const;
  glo::Optional_t<long long> GetOptionalLong(int index) const;
  long long GetLong(const std::string& name, long long defaultValue) const;
  long long GetLong(const std::string& name) const;
  glo::Optional_t<long long> GetOptionalLong(const std::string& name) const;

  glo::Time_t GetDateTime(int index, const glo::Time_t& defaultValue) const;
  glo::Time_t GetDateTime(int index) const;
  glo::Optional_t<glo::Time_t> GetOptionalDateTime(int index) const;
  glo::Time_t GetDateTime(const std::string& name, const glo::Time_t& defaultValue) const;
  glo::Time_t GetDateTime(const std::string& name) const;
  glo::Optional_t<glo::Time_t> GetOptionalDateTime(const std::string& name) const;

  // The result column names in ascending bytewise order, each once.
  glo::AutoPtr<std::vector<std::string>> ColumnNames() const;
  // The same names joined with ",".
  std::string ColumnList() const;

 protected:
  Database_t& mDatabase;

 private:
  std::unique_ptr<QueryImpl_t> mImpl;
  const std::map<std::string, int>& mColumnIndexes;
};

}  // namespace sql
