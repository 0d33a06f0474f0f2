/*
 * Gives callers a typed interface to one prepared statement and leaves the engine work to
 * QueryImpl_t. Running, stepping and binding are passed straight on. The value getters fetch an
 * optional value by index and then decide what a NULL means: the default, an exception or an unset
 * optional. Getters by name first turn the name into an index through the column map owned by the
 * implementation.
 */
#include "SQL_Query.h"

#include "SQL_Database.h"
#include "SQL_QueryImpl.h"

namespace sql {

// Members are initialised in the order of their declaration, so mImpl must stay declared before
// mColumnIndexes, which is a reference taken from it. The implementation object must not be
// replaced later, or that reference would dangle.
Query_t::Query_t(Database_t& database, const std::string& sql)
    : mDatabase(database),
      mImpl(std::make_unique<QueryImpl_t>(database.Impl(), sql)),
      mColumnIndexes(mImpl->ColumnIndexes()) {}

// Defaulted here because the header only forward-declares QueryImpl_t, and unique_ptr needs the
// complete type to delete it.
Query_t::~Query_t() = default;

// JournalingQuery_t overrides both versions and calls these once its journal page is open.
int Query_t::Execute() { return mImpl->Execute(); }
int Query_t::Execute(long long& lastInsertRowId) { return mImpl->Execute(lastInsertRowId); }
void Query_t::Reset(bool force) { mImpl->Reset(force); }
void Query_t::Close() { mImpl->Close(); }

void Query_t::SetParameter(const std::string& name, bool value) { mImpl->SetParameter(name, value); }
void Query_t::SetParameter(const std::string& name, int value) { mImpl->SetParameter(name, value); }
void Query_t::SetParameter(const std::string& name, const std::wstring& value) {
  mImpl->SetParameter(name, value);
}
void Query_t::SetParameter(const std::string& name, const std::string& value) {
  mImpl->SetParameter(name, value);
}
// Without this overload a string literal would bind as bool, since the built-in pointer conversion
// wins over building a std::string. A null pointer is bound as an empty text, not as NULL; the
// overload taking only a name binds NULL.
void Query_t::SetParameter(const std::string& name, const char* value) {
  mImpl->SetParameter(name, std::string(value ? value : ""));
}
void Query_t::SetParameter(const std::string& name, double value) { mImpl->SetParameter(name, value); }
void Query_t::SetParameter(const std::string& name, long long value) {
  mImpl->SetParameter(name, value);
}
void Query_t::SetParameter(const std::string& name, const glo::Time_t& value) {
  mImpl->SetParameter(name, value);
}
void Query_t::SetParameter(const std::string& name) { mImpl->SetParameter(name); }

// Not virtual, so stepping a JournalingQuery_t opens no journal page and leaves the redo stack
// alone.
bool Query_t::GotoNextRow() { return mImpl->GotoNextRow(); }

int Query_t::GetColumnIndex(const std::string& name) const {
  // The map compares names exactly, case included: "sql" does not find an entry "Sql".
  const auto found = mColumnIndexes.find(name);
  if (found != mColumnIndexes.end()) return found->second;
  return mImpl->GetColumnIndex(name);  // throws the unknown-column error
}

bool Query_t::IsNull(int index) const { return mImpl->IsNull(index); }
bool Query_t::IsNull(const std::string& name) const { return IsNull(GetColumnIndex(name)); }

namespace sql_query {

template <class T>
T ValueOrDefault(const glo::Optional_t<T>& value, const T& defaultValue) {
  return value.IsKnown() ? value.Value() : defaultValue;
}

// Relies on ThrowValueIsNullException not returning, because the value is read right after it. The
// index serves only to report the column.
template <class T>
T ValueOrThrow(const QueryImpl_t& impl, const glo::Optional_t<T>& value, int index) {
  if (!value.IsKnown()) impl.ThrowValueIsNullException(index);
  return value.Value();
}

glo::Time_t ToTime(long long seconds) { return glo::Time_t(static_cast<long>(seconds)); }

}  // namespace sql_query

// Every getter family: with a default, without one (NULL throws), optional; each by
// index and by name. Default is how the default value is passed (by value for the
// scalars, by reference for the texts).
#define SQL_QUERY_GETTERS(Type, Name, Default)                                              \
  Type Query_t::Get##Name(int index, Default defaultValue) const {                          \
    return sql_query::ValueOrDefault(mImpl->GetOptional##Name(index), defaultValue);        \
  }                                                                                         \
  Type Query_t::Get##Name(int index) const {                                                \
    return sql_query::ValueOrThrow(*mImpl, mImpl->GetOptional##Name(index), index);         \
  }                                                                                         \
  glo::Optional_t<Type> Query_t::GetOptional##Name(int index) const {                       \
    return mImpl->GetOptional##Name(index);                                                 \
  }                                                                                         \
  Type Query_t::Get##Name(const std::string& name, Default defaultValue) const {            \
    return Get##Name(GetColumnIndex(name), defaultValue);                                   \
  }                                                                                         \
  Type Query_t::Get##Name(const std::string& name) const { return Get##Name(GetColumnIndex(name)); } \
  glo::Optional_t<Type> Query_t::GetOptional##Name(const std::string& name) const {         \
    return GetOptional##Name(GetColumnIndex(name));                                         \
  }

// Each use defines six methods that must match declarations in the header, so a new type needs
// both. The default stands in for NULL only: the name is resolved first, and an unknown column
// throws even when a default is given.
SQL_QUERY_GETTERS(std::wstring, String, const std::wstring&)
SQL_QUERY_GETTERS(std::string, NarrowString, const std::string&)
SQL_QUERY_GETTERS(bool, Bool, bool)
SQL_QUERY_GETTERS(int, Int, int)
SQL_QUERY_GETTERS(double, Double, double)
SQL_QUERY_GETTERS(long long, Long, long long)
#undef SQL_QUERY_GETTERS

glo::Time_t Query_t::GetDateTime(int index, const glo::Time_t& defaultValue) const {
  // Dates are written out by hand because the implementation delivers them as seconds, which still
  // have to pass through ToTime.
  const glo::Optional_t<long long> seconds = mImpl->GetOptionalSeconds(index);
  return seconds.IsKnown() ? sql_query::ToTime(seconds.Value()) : defaultValue;
}

glo::Time_t Query_t::GetDateTime(int index) const {
  return sql_query::ToTime(sql_query::ValueOrThrow(*mImpl, mImpl->GetOptionalSeconds(index), index));
}

glo::Optional_t<glo::Time_t> Query_t::GetOptionalDateTime(int index) const {
  const glo::Optional_t<long long> seconds = mImpl->GetOptionalSeconds(index);
  // NULL is sorted out before the conversion, since an unset optional has no seconds to convert.
  if (!seconds.IsKnown()) return {};
  return sql_query::ToTime(seconds.Value());
}

glo::Time_t Query_t::GetDateTime(const std::string& name, const glo::Time_t& defaultValue) const {
  return GetDateTime(GetColumnIndex(name), defaultValue);
}

glo::Time_t Query_t::GetDateTime(const std::string& name) const {
  return GetDateTime(GetColumnIndex(name));
}

glo::Optional_t<glo::Time_t> Query_t::GetOptionalDateTime(const std::string& name) const {
  return GetOptionalDateTime(GetColumnIndex(name));
}

// The names come from the map and not from the statement, so "select B, A" gives A, B, and a
// position in this list is not a column index. CreateJournalingSql can use it because it pairs
// names and values by name.
glo::AutoPtr<std::vector<std::string>> Query_t::ColumnNames() const {
  glo::AutoPtr<std::vector<std::string>> names(new std::vector<std::string>());
  for (const auto& [name, index] : mImpl->ColumnIndexes()) names->push_back(name);
  return names;
}

// For "select B, A" the result is "A,B"; an empty map gives an empty string.
std::string Query_t::ColumnList() const {
  std::string list;
  bool first = true;
  for (const auto& [name, index] : mImpl->ColumnIndexes()) {
    if (!first) list += ",";
    list += name;
    first = false;
  }
  return list;
}

}  // namespace sql
