/*
 * Converts text between narrow encodings and wide strings, and maps case, classifies, compares,
 * splits and trims it. Narrow text is decoded to wide characters first, handled there by the same
 * helpers that serve wide text, and encoded back if the result is narrow. Case mapping and
 * comparison go one step further, to UTF-16, because ICU works on that form. Text that cannot be
 * decoded or mapped is mostly handed back unchanged instead of raising an error. The one state
 * kept between calls is a collator per thread, which the case-insensitive functors share.
 */
#include "GLO_WString.h"

#include "BASE_Exception.h"
#include "BASE_String.h"
#include "BASE_Utf.h"

#include <unicode/ucol.h>
#include <unicode/uchar.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace glo {
namespace {

// The cast to unsigned turns a negative wchar_t into a huge value, so the single upper bound
// rejects it too. Surrogates (0xD800 to 0xDFFF) are no characters by themselves and fail as well.
bool IsScalar(wchar_t w) {
  const auto c = static_cast<std::uint32_t>(w);
  return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

bool AllScalars(std::wstring const& text) { return std::all_of(text.begin(), text.end(), IsScalar); }

// Unicode case mapping of the root locale: the same for every user language.
enum class Case_t { Lower, Upper };

// Mapping can lengthen text, so the buffer has 8 spare units and a second attempt follows an
// overflow. Ten U+00DF in upper case need 20 units ("SS" each) but get 18 at first; ICU then
// reports 20 and the retry fits exactly.
std::wstring MapCase(std::wstring const& text, Case_t which) {
  if (text.empty()) return text;
  const std::u16string src = base::string::ToUtf16(text);
  std::u16string dest(src.size() + 8, u'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode err = U_ZERO_ERROR;
    const int32_t n =
        which == Case_t::Lower
            ? u_strToLower(dest.data(), static_cast<int32_t>(dest.size()), src.data(),
                           static_cast<int32_t>(src.size()), "", &err)
            : u_strToUpper(dest.data(), static_cast<int32_t>(dest.size()), src.data(),
                           static_cast<int32_t>(src.size()), "", &err);
    if (err == U_BUFFER_OVERFLOW_ERROR) {
      dest.assign(static_cast<size_t>(n), u'\0');
      continue;
    }
    // A result that fills the buffer without room for a terminator is only a warning in ICU, so it
    // passes this test; the length n is what counts.
    if (U_FAILURE(err)) return text;
    dest.resize(static_cast<size_t>(n));
    return base::string::FromUtf16(dest);
  }
  return text;
}

// Writes one line to the process's log output. The debug log writes its own files once
// it exists; this line goes to the standard error stream.
void LogLine(std::wstring const& line) {
  const std::string utf8 = base::string::ToUtf8(line);
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
  std::fflush(stderr);
}

// ---- Character classes over whole code points ----

constexpr uint32_t kAlphaNumericMask = U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK;
// Combining marks count as letters, so an accent stored as its own code point does not break up a
// word.
constexpr uint32_t kLetterMask = U_GC_L_MASK | U_GC_M_MASK;
// Symbols are not punctuation in Unicode: "+" (Sm) and "$" (Sc) lie outside this mask, so
// IsPrintable is false for them, as it is for a space.
constexpr uint32_t kPunctuationMask = U_GC_P_MASK;

// Gives a mask with the one bit of the character's general category. A value that is no character
// gives 0, which fails each mask test built on it.
uint32_t CategoryMask(wchar_t c) {
  if (!IsScalar(c)) return 0;
  return U_MASK(u_charType(static_cast<UChar32>(c)));
}

bool InWhitespaceSet(wchar_t c) {
  // Space separators, line and paragraph separators, the controls tab to carriage
  // return and the next-line control.
  if ((c >= 0x09 && c <= 0x0D) || c == 0x85) return true;
  // The Z group also takes in the no-break space U+00A0.
  return (CategoryMask(c) & U_GC_Z_MASK) != 0;
}

// The one narrow character decoded in the encoding; false when it does not decode to
// exactly one character.
bool DecodeChar(char c, win::StringEncoding_t const& encoding, wchar_t& out) {
  std::wstring wide;
  if (!win::DecodeText(std::string_view(&c, 1), encoding, wide) || wide.size() != 1) return false;
  out = wide[0];
  return true;
}

// Runs a wide-character test on a narrow character. One that does not decode alone belongs to no
// class, and the && keeps the test from reading w, which is then unset.
template <class Test>
bool NarrowClass(char c, win::StringEncoding_t const& encoding, Test test) {
  wchar_t w;
  return DecodeChar(c, encoding, w) && test(w);
}

// ---- Collation ----

struct CollatorDeleter_t {
  void operator()(UCollator* c) const { ucol_close(c); }
};

// The localised case-insensitive comparison: the collation of the user's locale at
// secondary strength (case ignored, accents significant) with canonical equivalence.
// One collator per thread, opened on first use.
UCollator* Collator() {
  // The default locale is read only when a thread first compares; a later change of it does not
  // reach a collator already opened.
  thread_local std::unique_ptr<UCollator, CollatorDeleter_t> collator;
  if (!collator) {
    // The C locale (which ICU names en_US_POSIX) orders by code point with case as a
    // primary difference; it stands for no language here, so the root collation is used.
    const std::string locale = uloc_getDefault();
    const bool posix = locale.find("POSIX") != std::string::npos;
    UErrorCode err = U_ZERO_ERROR;
    UCollator* c = ucol_open(posix ? "" : locale.c_str(), &err);
    if (U_FAILURE(err)) {
      // ICU functions return at once when the error code passed in already holds a failure, so it
      // must be cleared before the root collation is tried.
      err = U_ZERO_ERROR;
      c = ucol_open("", &err);
    }
    BASE_ASSERT(c != nullptr && U_SUCCESS(err));
    // At this strength "RESUME" equals "resume" but differs from "résumé". Normalization, switched
    // on below, makes U+00E9 equal to "e" followed by U+0301.
    ucol_setStrength(c, UCOL_SECONDARY);
    err = U_ZERO_ERROR;
    ucol_setAttribute(c, UCOL_NORMALIZATION_MODE, UCOL_ON, &err);
    collator.reset(c);
  }
  return collator.get();
}

// The order depends on the locale of the calling thread's collator, so a sequence sorted under one
// locale need not be in order under another.
UCollationResult NoCaseCompare(std::wstring const& a, std::wstring const& b) {
  const std::u16string ua = base::string::ToUtf16(a);
  const std::u16string ub = base::string::ToUtf16(b);
  return ucol_strcoll(Collator(), ua.data(), static_cast<int32_t>(ua.size()), ub.data(),
                      static_cast<int32_t>(ub.size()));
}

// The first min(|a|, |b|) UTF-16 units of a against the whole of b, by case folding.
int PartialCompare(std::wstring const& a, std::wstring const& b) {
  const std::u16string ua = base::string::ToUtf16(a);
  const std::u16string ub = base::string::ToUtf16(b);
  // Only a is cut, so the argument order matters. "Mapset" against "MAP" compares "Map" with "MAP"
  // and gives 0; "MAP" against "Mapset" compares three units with six and gives a negative number.
  // Case folding uses neither the locale nor the collator.
  const auto n = static_cast<uint32_t>(std::min(ua.size(), ub.size()));
  UErrorCode err = U_ZERO_ERROR;
  const int32_t r = u_strCaseCompare(ua.data(), static_cast<int32_t>(n), ub.data(),
                                     static_cast<int32_t>(ub.size()), U_FOLD_CASE_DEFAULT, &err);
  BASE_ASSERT(U_SUCCESS(err));
  return r;
}

// Both narrow texts decoded; false when either does not decode.
bool DecodeBoth(std::string const& a, std::string const& b, win::StringEncoding_t const& encoding,
                std::wstring& wa, std::wstring& wb, bool& aOk, bool& bOk) {
  // Both texts are decoded even if the first fails, because the callers need both flags to place
  // text that does not decode.
  aOk = win::DecodeText(a, encoding, wa);
  bOk = win::DecodeText(b, encoding, wb);
  return aOk && bOk;
}

}  // namespace

// ---- Conversion ----

std::string string(const wchar_t* text, win::StringEncoding_t const& encoding) {
  if (!text) return std::string();
  std::string out;
  // The outcome of the encoding is not passed on; code that must know whether the text survived
  // calls EncodeText itself, as MapChar does.
  win::EncodeText(std::wstring_view(text), encoding, out);
  return out;
}

std::wstring wstring(const char* text, win::StringEncoding_t const& encoding, bool) {
  if (!text) return std::wstring();
  std::wstring out;
  win::DecodeText(std::string_view(text, std::strlen(text)), encoding, out);
  return out;
}

// Going through c_str() ends the text at its first zero byte: the five bytes "ab", zero, "cd" give
// L"ab". DecodeUri relies on this.
std::wstring wstring(std::string const& text, win::StringEncoding_t const& encoding) {
  return wstring(text.c_str(), encoding, false);
}

// ---- Case conversion ----

std::string tolowerstr(std::string const& text, win::StringEncoding_t const& encoding) {
  std::wstring wide;
  if (!win::DecodeText(text, encoding, wide)) return text;
  return win::ToNarrow(MapCase(wide, Case_t::Lower), encoding);
}

std::string toupperstr(std::string const& text, win::StringEncoding_t const& encoding) {
  std::wstring wide;
  if (!win::DecodeText(text, encoding, wide)) return text;
  return win::ToNarrow(MapCase(wide, Case_t::Upper), encoding);
}

std::wstring tolowerstr(std::wstring const& text, win::StringEncoding_t const&) {
  // One value that is no character leaves the whole text unmapped, not just that position.
  if (!AllScalars(text)) return text;
  return MapCase(text, Case_t::Lower);
}

std::wstring toupperstr(std::wstring const& text, win::StringEncoding_t const& encoding) {
  std::wstring upper;
  toupperstr(text, encoding, upper);
  return upper;
}

// The result may be written over the input: on each path text is read in full before upper
// receives anything different, so both may be the same object.
void toupperstr(std::wstring const& text, win::StringEncoding_t const&, std::wstring& upper) {
  // ASCII text needs no case tables: the root mapping changes only a to z there. Item
  // keys are mostly ASCII, and every key read from a file is mapped.
  if (std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= 0 && c < 0x80; })) {
    upper.assign(text);
    for (wchar_t& c : upper) {
      if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    return;
  }
  if (!AllScalars(text)) {
    std::wstring line = L"glo::toupperstr failed to convert: ";
    for (wchar_t c : text) {
      wchar_t code[32];
      // Width 10 includes the "0x" prefix, so 0xD800 is written as "0x0000d800 ". Eight hex digits
      // are the most an unsigned value needs here, which stays well within the 32 characters.
      std::swprintf(code, 32, L"%#0*x ", 10, static_cast<unsigned>(c));
      line += code;
    }
    line += L"\n";
    LogLine(line);
    upper.assign(text);
    return;
  }
  upper = MapCase(text, Case_t::Upper);
}

namespace {

char MapChar(char c, win::StringEncoding_t const& encoding, Case_t which) {
  wchar_t w;
  if (!DecodeChar(c, encoding, w)) return c;
  const std::wstring mapped = MapCase(std::wstring(1, w), which);
  std::string narrow;
  bool exact = false;
  // The original character is kept when its mapping does not exist in the encoding, as for U+00FF
  // in one that lacks its upper case U+0178.
  if (!win::EncodeText(mapped, encoding, narrow, &exact) || !exact || narrow.empty()) return c;
  return narrow[0];
}

wchar_t MapWideChar(wchar_t c, Case_t which) {
  if (!IsScalar(c)) return c;
  const std::wstring mapped = MapCase(std::wstring(1, c), which);
  // One character in, one out: of a longer mapping only the first is returned, so U+00DF in upper
  // case gives "S" here and "SS" from toupperstr.
  return mapped.empty() ? c : mapped[0];
}

}  // namespace

char to_lower(char c, win::StringEncoding_t const& encoding) { return MapChar(c, encoding, Case_t::Lower); }
char to_upper(char c, win::StringEncoding_t const& encoding) { return MapChar(c, encoding, Case_t::Upper); }
wchar_t to_lower(wchar_t c, win::StringEncoding_t const&) { return MapWideChar(c, Case_t::Lower); }
wchar_t to_upper(wchar_t c, win::StringEncoding_t const&) { return MapWideChar(c, Case_t::Upper); }

// Maps in place, so the range keeps its size: at most last - first bytes are written back, a
// shorter result leaves the tail as it was, and no terminator is added. A null or empty range is
// left alone.
void to_lower(char* first, char* last, win::StringEncoding_t const& encoding) {
  if (!first || last <= first) return;
  const std::string mapped = tolowerstr(std::string(first, last), encoding);
  std::copy_n(mapped.begin(), std::min<std::ptrdiff_t>(last - first, static_cast<std::ptrdiff_t>(mapped.size())), first);
}

void to_lower(wchar_t* first, wchar_t* last, win::StringEncoding_t const& encoding) {
  if (!first || last <= first) return;
  const std::wstring mapped = tolowerstr(std::wstring(first, last), encoding);
  std::copy_n(mapped.begin(), std::min<std::ptrdiff_t>(last - first, static_cast<std::ptrdiff_t>(mapped.size())), first);
}

// ---- Character classes ----

bool IsPrintable(wchar_t c) { return (CategoryMask(c) & (kAlphaNumericMask | kPunctuationMask)) != 0; }
bool IsWhitespace(wchar_t c) { return InWhitespaceSet(c); }
bool IsAlpha(wchar_t c) { return (CategoryMask(c) & kLetterMask) != 0; }
// Decimal digits of any script count, such as U+0663. The fraction U+00BD does not, although
// IsAlphaNumeric accepts it.
bool IsNumeric(wchar_t c) { return (CategoryMask(c) & U_GC_ND_MASK) != 0; }
bool IsAlphaNumeric(wchar_t c) { return (CategoryMask(c) & kAlphaNumericMask) != 0; }

// The lambdas pick the wide overload; the bare name is overloaded, and the template could not
// deduce its Test type from it.
bool IsPrintable(char c, win::StringEncoding_t const& e) { return NarrowClass(c, e, [](wchar_t w) { return IsPrintable(w); }); }
bool IsWhitespace(char c, win::StringEncoding_t const& e) { return NarrowClass(c, e, [](wchar_t w) { return IsWhitespace(w); }); }
bool IsAlpha(char c, win::StringEncoding_t const& e) { return NarrowClass(c, e, [](wchar_t w) { return IsAlpha(w); }); }
bool IsNumeric(char c, win::StringEncoding_t const& e) { return NarrowClass(c, e, [](wchar_t w) { return IsNumeric(w); }); }
bool IsAlphaNumeric(char c, win::StringEncoding_t const& e) { return NarrowClass(c, e, [](wchar_t w) { return IsAlphaNumeric(w); }); }

// ---- String helpers ----

std::string SubStrNoSpaces(std::string const& text, std::size_t start, std::size_t maxLength,
                           win::StringEncoding_t const& encoding) {
  BASE_ASSERT(start <= text.size());
  std::string out;
  // maxLength limits the characters kept, not those read: "a b c d" from 0 with a limit of 3 reads
  // five characters and gives "abc". Bytes that do not decode alone are not white space and are
  // kept.
  for (std::size_t i = start; i < text.size() && out.size() < maxLength; ++i)
    if (!IsWhitespace(text[i], encoding)) out.push_back(text[i]);
  return out;
}

std::vector<std::wstring> StrTokenize(std::wstring const& text, std::wstring const& delimiters) {
  return base::string::Split(text, delimiters);
}

std::vector<std::wstring> StrMultiDelimiterTokenize(std::wstring const& text,
                                                    std::wstring const& delimiters) {
  std::vector<std::wstring> pieces;
  std::size_t pos = 0;
  // Each round skips a whole run of delimiters first, so no piece is ever empty: ",,a,b," split at
  // "," gives "a" and "b", and text made only of delimiters gives nothing.
  while (pos < text.size()) {
    const std::size_t begin = text.find_first_not_of(delimiters, pos);
    if (begin == std::wstring::npos) break;
    const std::size_t end = text.find_first_of(delimiters, begin);
    pieces.push_back(text.substr(begin, end == std::wstring::npos ? std::wstring::npos : end - begin));
    if (end == std::wstring::npos) break;
    pos = end + 1;
  }
  return pieces;
}

std::wstring Trim(std::wstring const& text, std::wstring const& characters) {
  const std::size_t begin = text.find_first_not_of(characters);
  if (begin == std::wstring::npos) return std::wstring();
  // This search cannot fail, since a character outside the set was found above. Its index is
  // inclusive, hence the + 1 below.
  const std::size_t end = text.find_last_not_of(characters);
  return text.substr(begin, end - begin + 1);
}

// Narrower than IsWhitespace: a no-break space or a form feed at either end stays.
std::wstring TrimWhiteSpace(std::wstring const& text) { return Trim(text, L" \r\n\t"); }

// Counts up to the first zero character, without a terminator.
std::size_t SizeInBytes(std::wstring const& text, win::StringEncoding_t const& encoding) {
  return string(text.c_str(), encoding).size();
}

std::wstring TrimToByteLength(std::wstring const& text, win::StringEncoding_t const& encoding,
                              std::size_t maxBytes) {
  // A first cut that assumes at least one byte per character, to shorten the loop below, which
  // encodes the prefix anew for each character dropped. In UTF-8 with a limit of 4, "aéé" takes 5
  // bytes, so one "é" goes and 3 bytes remain; no character is split.
  std::wstring prefix = text.substr(0, std::min(text.size(), maxBytes));
  while (!prefix.empty() && SizeInBytes(prefix, encoding) > maxBytes) prefix.pop_back();
  return prefix;
}

// Keeps two rows of the edit table instead of all of it. After round i, previous[j] is the number
// of edits from the first i characters of a to the first j of b. "cat" and "cart" give 1; case
// counts as a difference.
std::uint32_t LevenshteinDistance(std::wstring const& a, std::wstring const& b) {
  std::vector<std::uint32_t> previous(b.size() + 1), current(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = static_cast<std::uint32_t>(j);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = static_cast<std::uint32_t>(i);
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::uint32_t substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
    }
    std::swap(previous, current);
  }
  // The swap has moved the last finished row into previous; with an empty a it is still the
  // starting row, giving the length of b.
  return previous[b.size()];
}

std::wstring StrReplaceOccurrences(std::wstring const& text, std::wstring const& search,
                                   std::wstring const& replacement) {
  // An empty search text would be found at every position, and the loop would not end.
  BASE_ASSERT(!search.empty());
  std::wstring out = text;
  std::size_t pos = 0;
  while ((pos = out.find(search, pos)) != std::wstring::npos) {
    out.replace(pos, search.size(), replacement);
    // Stepping over the inserted text keeps it from being searched again, so replacing "a" with
    // "aa" ends.
    pos += replacement.size();
  }
  return out;
}

// ---- Comparison functors ----

bool WNoCaseLessThan_t::operator()(std::wstring const& a, std::wstring const& b) const {
  return NoCaseCompare(a, b) == UCOL_LESS;
}

bool WNoCaseEqualTo_t::operator()(std::wstring const& a, std::wstring const& b) const {
  return NoCaseCompare(a, b) == UCOL_EQUAL;
}

bool WNoCasePartialLessThan_t::operator()(std::wstring const& a, std::wstring const& b) const {
  return PartialCompare(a, b) < 0;
}

bool WNoCasePartialEqualTo_t::operator()(std::wstring const& a, std::wstring const& b) const {
  return PartialCompare(a, b) == 0;
}

bool NoCaseLessThan_t::operator()(std::string const& a, std::string const& b) const {
  std::wstring wa, wb;
  bool aOk, bOk;
  if (DecodeBoth(a, b, Encoding(), wa, wb, aOk, bOk)) return NoCaseCompare(wa, wb) == UCOL_LESS;
  // Text that does not decode orders first, by its bytes.
  if (aOk != bOk) return !aOk;
  // Reached only when neither text decodes.
  return a < b;
}

bool NoCaseEqualTo_t::operator()(std::string const& a, std::string const& b) const {
  std::wstring wa, wb;
  bool aOk, bOk;
  if (DecodeBoth(a, b, Encoding(), wa, wb, aOk, bOk)) return NoCaseCompare(wa, wb) == UCOL_EQUAL;
  // Agrees with NoCaseLessThan_t: text that decodes never equals text that does not, and two that
  // do not are equal only byte for byte.
  return !aOk && !bOk && a == b;
}

bool NoCasePartialEqualTo_t::operator()(std::string const& a, std::string const& b) const {
  std::wstring wa, wb;
  bool aOk, bOk;
  if (DecodeBoth(a, b, Encoding(), wa, wb, aOk, bOk)) return PartialCompare(wa, wb) == 0;
  // Without decoded text there is no prefix match; the whole byte strings must be the same.
  return !aOk && !bOk && a == b;
}

}  // namespace glo
