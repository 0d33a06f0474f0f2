// The fixed texts of the map product library (string table "tdb"): each is looked up once
// and kept; a lookup that gives an empty text is repeated on the next request.
#pragma once

#include <functional>
#include <mutex>
#include <string>

namespace tdb {

class Strings_t {
 public:
  // The lookup of a key in table "tdb"; tests count lookups through it.
  using Lookup_t = std::function<std::wstring(const std::wstring& key)>;

  Strings_t();
  explicit Strings_t(Lookup_t lookup);

  std::wstring BaseMapString();
  std::wstring NoMapString();
  std::wstring NoProductPrintingString();
  std::wstring ReducedWindowForPrintingString();
  std::wstring ReducedWindowForDetailViewingString();

 private:
  std::wstring Cached(std::wstring& text, const wchar_t* key);

  Lookup_t mLookup;
  std::mutex mLock;  // fills of the cache may come from several threads
  std::wstring mBaseMap;
  std::wstring mNoMap;
  std::wstring mNoProductPrinting;
  std::wstring mReducedWindowForPrinting;
  std::wstring mReducedWindowForDetailViewing;
};

// The process-wide texts, made on first use.
Strings_t& Strings();

}  // namespace tdb
