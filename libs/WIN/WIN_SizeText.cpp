#include "WIN_SizeText.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cwctype>
#include <locale>
#include <sstream>

#include "BASE_String.h"
#include "BASE_Utf.h"
#include "WIN_ResourceString.h"

namespace win {

namespace win_size_text {

// The source position reported when a size text is missing from the string tables: the
// fixed one of the platform utilities module.
constexpr const char* kSource = "libs/WIN/mac/impl/WIN_Utilities";

// Fixed notation with "." as the decimal separator, whatever the user's locale.
template <class Char>
std::basic_string<Char> Fixed(double value, int decimals) {
  std::basic_ostringstream<Char> out;
  out.imbue(std::locale::classic());
  out.setf(std::ios::fixed, std::ios::floatfield);
  out.precision(decimals);
  out << value;
  return out.str();
}

// The text with its diacritics taken off and its case folded: decomposed, marks dropped,
// folded, and once more decomposed and stripped because folding can compose again.
icu::UnicodeString Simplified(const std::wstring& text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  const std::u16string utf16 = base::string::ToUtf16(text);
  icu::UnicodeString value(utf16.data(), static_cast<int32_t>(utf16.size()));
  if (U_FAILURE(status)) return value.foldCase();
  auto strip = [&](const icu::UnicodeString& in) {
    UErrorCode s = U_ZERO_ERROR;
    const icu::UnicodeString decomposed = nfd->normalize(in, s);
    icu::UnicodeString out;
    for (int32_t i = 0; i < decomposed.length();) {
      const UChar32 c = decomposed.char32At(i);
      if (u_charType(c) != U_NON_SPACING_MARK) out.append(c);
      i += U16_LENGTH(c);
    }
    return out;
  };
  icu::UnicodeString folded = strip(value);
  folded.foldCase();
  return strip(folded);
}

}  // namespace win_size_text

std::wstring FileSizeString(uint64_t bytes, FileSizeType_t type) {
  using win_size_text::Fixed;
  using win_size_text::kSource;
  // Every supported system counts in units of 1000 (the older rule was 1024).
  const uint64_t c = type == eFileSize1024 ? 1024 : 1000;
  const uint64_t k = (bytes + c / 2) / c;
  if (k <= 999) return ResourceString(L"win", L"IDS_WIN_2", kSource, 299, std::to_wstring(k));
  if (k <= 999999) {
    const double value = static_cast<double>(bytes) / static_cast<double>(c * c);
    return ResourceString(L"win", L"IDS_WIN_3", kSource, 307, Fixed<wchar_t>(value, k < 10000 ? 2 : 1));
  }
  const double value = static_cast<double>(bytes) / static_cast<double>(c * c * c);
  return ResourceString(L"win", L"IDS_WIN_10", kSource, 315, Fixed<wchar_t>(value, k < 10000000 ? 2 : 1));
}

std::string SizeStrForBytes(uint64_t bytes) {
  using win_size_text::Fixed;
  using win_size_text::kSource;
  const double kb = static_cast<double>(bytes) / 1024.0;
  if (kb < 1000) return base::string::Resource("win", "IDS_WIN_2", kSource, 1998, Fixed<char>(kb, 0));
  if (kb < 10000) return base::string::Resource("win", "IDS_WIN_3", kSource, 2003, Fixed<char>(kb / 1024, 2));
  if (kb < 1000000) return base::string::Resource("win", "IDS_WIN_3", kSource, 2008, Fixed<char>(kb / 1024, 1));
  return base::string::Resource("win", "IDS_WIN_10", kSource, 2013, Fixed<char>(kb / 1048576, 1));
}

uint64_t StringToVersion(const std::wstring& text) {
  uint64_t version = 0;
  size_t start = 0;
  for (int i = 0; i < 4 && start <= text.size(); ++i) {
    size_t end = text.find(L'.', start);
    if (end == std::wstring::npos) end = text.size();
    // The integer value of the component: leading blanks, a sign, then digits; 0 when
    // there are none. Larger values are cut to their low 16 bits below.
    size_t pos = start;
    while (pos < end && std::iswspace(text[pos])) ++pos;
    bool negative = false;
    if (pos < end && (text[pos] == L'-' || text[pos] == L'+')) negative = text[pos++] == L'-';
    uint64_t value = 0;
    // Too many digits saturate at the range of a 32-bit integer.
    for (; pos < end && text[pos] >= L'0' && text[pos] <= L'9'; ++pos)
      value = std::min<uint64_t>(value * 10 + (text[pos] - L'0'), 0x80000000u);
    if (negative) value = 0 - value;
    else if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
    version |= (value & 0xFFFF) << (16 * i);
    start = end + 1;
  }
  return version;
}

bool CaseAndDiacriticInsensitiveStringContains(const std::wstring& text, const std::wstring& part) {
  // Like the platform's text search, an empty part is found nowhere.
  const icu::UnicodeString needle = win_size_text::Simplified(part);
  return !needle.isEmpty() && win_size_text::Simplified(text).indexOf(needle) >= 0;
}

}  // namespace win
