/*
 * Serves fixed texts from a string table, filling a cache member on first request. The getters
 * differ only in the member and key they pass to Cached.
 */
#include "TDB_Strings.h"

#include "WIN_ResourceString.h"

namespace tdb {

Strings_t::Strings_t()
    : Strings_t([](const std::wstring& key) { return win::ResourceString(L"tdb", key, __FILE__, __LINE__); }) {}

Strings_t::Strings_t(Lookup_t lookup) : mLookup(std::move(lookup)) {}

// The lock is held during the lookup, so the lookup must not ask this object for a text. Returning
// a copy keeps callers from reading the member outside the lock.
std::wstring Strings_t::Cached(std::wstring& text, const wchar_t* key) {
  std::lock_guard<std::mutex> guard(mLock);
  if (text.empty()) text = mLookup(key);
  return text;
}

std::wstring Strings_t::BaseMapString() { return Cached(mBaseMap, L"IDS_TDB_BASEMAP"); }
std::wstring Strings_t::NoMapString() { return Cached(mNoMap, L"IDS_TDB_1"); }
std::wstring Strings_t::NoProductPrintingString() { return Cached(mNoProductPrinting, L"IDS_TDB_3"); }
std::wstring Strings_t::ReducedWindowForPrintingString() { return Cached(mReducedWindowForPrinting, L"IDS_TDB_4"); }
std::wstring Strings_t::ReducedWindowForDetailViewingString() {
  return Cached(mReducedWindowForDetailViewing, L"IDS_TDB_5");
}

Strings_t& Strings() {
  static Strings_t strings;
  return strings;
}

}  // namespace tdb
