#include "MPL_TitleCase.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string_view>
#include <vector>

#include "GLO_WString.h"
#include "WIN_Encoding.h"

namespace mpl {

namespace mpl_titlecase {

// Both lists match whole words exactly, case-sensitively (map labels are upper case).
std::set<std::wstring, std::less<>> const& TrivialWords() {
  static std::set<std::wstring, std::less<>> const words = {L"A",  L"AND", L"OF", L"THE", L"TO",
                                                            L"O",  L"AT",  L"DE", L"LE",  L"LA"};
  return words;
}

std::set<std::wstring, std::less<>> const& Acronyms() {
  static std::set<std::wstring, std::less<>> const words = {
      L"AAA", L"AMC", L"KFC", L"AFB", L"AAF", L"NAS",  L"NW",  L"NE",  L"SW",  L"SE",
      L"US",  L"USA", L"MCAS", L"AF", L"EAFF", L"NAWS", L"TGI", L"NAF", L"EAF", L"MCAGCC"};
  return words;
}

// A word list as the title case looks words up: every word of up to eight ASCII characters
// packed into one number (a byte a character; characters are never 0, so words of different
// lengths differ), sorted. A word of the text that is longer or holds other characters
// cannot be on the list.
class PackedWords_t {
 public:
  explicit PackedWords_t(std::set<std::wstring, std::less<>> const& words) {
    for (std::wstring const& w : words) {
      uint64_t key = 0;
      if (Pack(w, &key)) mKeys.push_back(key);
    }
    std::sort(mKeys.begin(), mKeys.end());
  }
  bool Contains(std::wstring_view word) const {
    uint64_t key = 0;
    return Pack(word, &key) && std::binary_search(mKeys.begin(), mKeys.end(), key);
  }

 private:
  static bool Pack(std::wstring_view word, uint64_t* key) {
    if (word.size() > 8) return false;
    uint64_t k = 0;
    for (wchar_t c : word) {
      if (c <= 0 || c >= 0x80) return false;
      k = k << 8 | static_cast<uint64_t>(c);
    }
    *key = k;
    return true;
  }
  std::vector<uint64_t> mKeys;
};

PackedWords_t const& PackedTrivialWords() {
  static PackedWords_t const words(TrivialWords());
  return words;
}

PackedWords_t const& PackedAcronyms() {
  static PackedWords_t const words(Acronyms());
  return words;
}

// ASCII characters are classified and mapped here directly (as ICU maps them); the rest
// goes through glo's ICU-based classes and case mappings.
bool IsAsciiAlnum(wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

bool IsWordChar(wchar_t c) { return c == L'\'' || (c < 0x80 ? IsAsciiAlnum(c) : glo::IsAlphaNumeric(c)); }
bool IsLetter(wchar_t c) { return c < 0x80 ? IsAsciiAlnum(c) && !(c >= L'0' && c <= L'9') : glo::IsAlpha(c); }
bool IsDigit(wchar_t c) { return c < 0x80 ? c >= L'0' && c <= L'9' : glo::IsNumeric(c); }

wchar_t Upper(wchar_t c) {
  if (c < 0x80) return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - 32) : c;
  return glo::to_upper(c, win::Utf8Encoding());
}
wchar_t Lower(wchar_t c) {
  if (c < 0x80) return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 32) : c;
  return glo::to_lower(c, win::Utf8Encoding());
}

// First character upper case, the rest lower case.
void Capitalize(wchar_t* word, std::size_t n) {
  if (n == 0) return;
  word[0] = Upper(word[0]);
  for (std::size_t i = 1; i < n; ++i) word[i] = Lower(word[i]);
}

// Title-cases n characters from text in place (one-to-one character mappings keep the
// length, so words are written back at their own positions).
void Apply(wchar_t* text, std::size_t n) {
  bool seen_long = false;
  bool first_word = true;
  std::size_t i = 0;
  while (i < n) {
    if (!IsWordChar(text[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < n && IsWordChar(text[end])) ++end;
    wchar_t* word = text + i;
    std::size_t const len = end - i;
    std::wstring_view const view(word, len);
    if (seen_long || len >= 2) {
      seen_long = true;
      if (!first_word && PackedTrivialWords().Contains(view)) {
        for (std::size_t k = 0; k < len; ++k) word[k] = Lower(word[k]);
      } else if (PackedAcronyms().Contains(view)) {
        // kept as written
      } else if (len >= 2 && word[0] == L'M' && word[1] == L'C') {
        word[1] = L'c';
        Capitalize(word + 2, len - 2);
      } else if (IsLetter(word[0])) {
        Capitalize(word, len);
      } else if (IsDigit(word[0])) {
        for (std::size_t k = 0; k < len; ++k) word[k] = Lower(word[k]);
      }
    }
    first_word = false;
    i = end;
  }
}

}  // namespace mpl_titlecase

void TitleCase(std::wstring& text, unsigned int const& /*encoding*/) {
  if (text.empty()) return;
  mpl_titlecase::Apply(text.data(), text.size());
}

void TitleCase(char* text, unsigned int const& encoding) {
  if (text == nullptr || *text == 0) return;
  if (encoding != win::gcEncodingWindowsLatin1 && encoding != win::gcEncodingUtf8) return;
  std::size_t const n = std::strlen(text);
  // Plain ASCII reads the same in both encodings: title-cased in place, byte for byte.
  bool ascii = true;
  for (std::size_t i = 0; i < n && ascii; ++i) ascii = static_cast<unsigned char>(text[i]) < 0x80;
  if (ascii && n < 256) {
    wchar_t wide[256];
    for (std::size_t i = 0; i < n; ++i) wide[i] = static_cast<unsigned char>(text[i]);
    mpl_titlecase::Apply(wide, n);
    for (std::size_t i = 0; i < n; ++i) text[i] = static_cast<char>(wide[i]);
    return;
  }
  std::wstring wide;
  if (!win::DecodeText(std::string_view(text, n), encoding, wide)) return;
  mpl_titlecase::Apply(wide.data(), wide.size());
  std::string narrow;
  if (!win::EncodeText(wide, encoding, narrow)) return;
  std::size_t const keep = narrow.size() < n ? narrow.size() : n;
  std::memcpy(text, narrow.data(), keep);
  std::memset(text + keep, 0, n - keep);
}

void TitleCase(char* text, unsigned int const& encoding, unsigned int /*size*/) { TitleCase(text, encoding); }

void TitleCase(wchar_t* text, unsigned int const& /*encoding*/) {
  if (text == nullptr) return;
  mpl_titlecase::Apply(text, std::wcslen(text));
}

void InitializeStringTables() {
  (void)mpl_titlecase::PackedTrivialWords();
  (void)mpl_titlecase::PackedAcronyms();
}

}  // namespace mpl
