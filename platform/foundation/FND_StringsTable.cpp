/*
 * Parses a strings table of "key = value;" entries, quoted or bare, into UTF-8 keys and values.
 * ParseStringsTable decodes the bytes to wide text, then Parser_t walks it with a single position
 * that only moves forward. The first syntax error ends the parse, and the position reached then
 * gives the error line.
 */
#include "FND_StringsTable.h"

#include "BASE_Hex.h"
#include "BASE_Utf.h"

namespace fnd {
namespace {

// Decodes the file to code points: UTF-16 when it starts with a byte order mark,
// otherwise UTF-8 (a leading UTF-8 byte order mark is dropped).
std::wstring Decode(std::string_view bytes) {
  // Plain char may be signed, in which case 0xFF would compare as -1 and spoil the mark tests and
  // the shifts.
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) {
    const bool little = byte(0) == 0xFF;
    std::u16string units;
    units.reserve(bytes.size() / 2);
    // Starts after the byte order mark and ignores an odd last byte. Little-endian 41 00 gives
    // 0x41 | (0x00 << 8), the letter A.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      units.push_back(little ? static_cast<char16_t>(byte(i) | (byte(i + 1) << 8))
                             : static_cast<char16_t>((byte(i) << 8) | byte(i + 1)));
    }
    return base::string::FromUtf16(units);
  }
  if (bytes.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) bytes.remove_prefix(3);
  return base::string::FromUtf8(bytes);
}

class Parser_t {
 public:
  explicit Parser_t(std::wstring text) : mText(std::move(text)) {}

  // On failure, out may already hold the entries before the error; ParseStringsTable discards
  // them.
  bool Parse(StringsTable_t& out) {
    for (;;) {
      if (!SkipSpace()) return false;
      if (AtEnd()) return true;
      std::wstring key;
      if (!ReadString(key)) return false;
      if (!SkipSpace()) return false;
      std::wstring value;
      if (!AtEnd() && Peek() == L'=') {
        ++mPos;
        if (!SkipSpace() || !ReadString(value) || !SkipSpace()) return false;
      } else {
        // A key without "=" stands for itself: "Yes"; maps Yes to Yes.
        value = key;
      }
      if (AtEnd() || Peek() != L';') return false;
      ++mPos;
      out[base::string::ToUtf8(key)] = base::string::ToUtf8(value);
    }
  }

  unsigned Line() const {
    // An unterminated block comment leaves mPos at its opening, so that line is reported; an
    // unterminated string has run to the end of the text, so the last line is.
    unsigned line = 1;
    for (size_t i = 0; i < mPos && i < mText.size(); ++i) line += mText[i] == L'\n';
    return line;
  }

 private:
  bool AtEnd() const { return mPos >= mText.size(); }
  // Answers L'\0' past the end, so looking ahead needs no bounds check.
  wchar_t Peek(size_t ahead = 0) const { return mPos + ahead < mText.size() ? mText[mPos + ahead] : L'\0'; }

  // Skips blanks and comments; false on an unterminated block comment.
  bool SkipSpace() {
    while (!AtEnd()) {
      const wchar_t c = Peek();
      if (c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\f' || c == L'\v' || c == 0xFEFF) {
        ++mPos;
      } else if (c == L'/' && Peek(1) == L'*') {
        const size_t end = mText.find(L"*/", mPos + 2);
        if (end == std::wstring::npos) return false;
        mPos = end + 2;
      } else if (c == L'/' && Peek(1) == L'/') {
        const size_t end = mText.find(L'\n', mPos);
        mPos = end == std::wstring::npos ? mText.size() : end + 1;
      } else {
        break;
      }
    }
    return true;
  }

  static bool IsWordChar(wchar_t c) {
    // A slash is a word character, and comments are recognised only between tokens: a//b is one
    // bare word.
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_' ||
           c == L'$' || c == L'+' || c == L'/' || c == L':' || c == L'.' || c == L'-';
  }

  bool ReadString(std::wstring& out) {
    if (AtEnd()) return false;
    if (Peek() != L'"') {
      const size_t start = mPos;
      while (!AtEnd() && IsWordChar(Peek())) ++mPos;
      // A bare word needs at least one character, so "= x;" fails; an empty string has to be
      // quoted.
      if (mPos == start) return false;
      out = mText.substr(start, mPos - start);
      return true;
    }
    ++mPos;
    // UTF-16 units from \U escapes are collected so that a surrogate pair written as
    // two escapes becomes one character.
    std::u16string units;
    const auto flushUnits = [&] {
      if (!units.empty()) out += base::string::FromUtf16(units);
      units.clear();
    };
    for (;;) {
      if (AtEnd()) return false;
      const wchar_t c = mText[mPos++];
      if (c == L'"') break;
      if (c != L'\\') {
        // Pending units go out before any other character, which keeps the text in order.
        flushUnits();
        out += c;
        continue;
      }
      if (AtEnd()) return false;
      const wchar_t e = mText[mPos++];
      if (e == L'U' || e == L'u') {
        unsigned unit = 0;
        int digits = 0;
        // Takes one to four hex digits and stops at the first other character: \U41 followed by a
        // quote gives 4 * 16 + 1 = 65, the letter A.
        while (digits < 4 && base::string::HexDigitValue(Peek()) >= 0) {
          unit = unit * 16 + static_cast<unsigned>(base::string::HexDigitValue(Peek()));
          ++mPos;
          ++digits;
        }
        if (digits == 0) return false;
        units.push_back(static_cast<char16_t>(unit));
        continue;
      }
      flushUnits();
      switch (e) {
        case L'n': out += L'\n'; break;
        case L't': out += L'\t'; break;
        case L'r': out += L'\r'; break;
        case L'a': out += L'\a'; break;
        case L'b': out += L'\b'; break;
        case L'f': out += L'\f'; break;
        case L'v': out += L'\v'; break;
        case L'0': case L'1': case L'2': case L'3': case L'4': case L'5': case L'6': case L'7': {
          unsigned value = static_cast<unsigned>(e - L'0');
          // Up to three octal digits in all: \101 gives 1, then 8, then 65, the letter A.
          for (int i = 0; i < 2 && Peek() >= L'0' && Peek() <= L'7'; ++i) {
            value = value * 8 + static_cast<unsigned>(Peek() - L'0');
            ++mPos;
          }
          out += static_cast<wchar_t>(value);
          break;
        }
        default: out += e; break;  // \" \\ \' and any other character stand for themselves
      }
    }
    flushUnits();
    return true;
  }

  std::wstring mText;
  size_t mPos = 0;
};

}  // namespace

std::optional<StringsTable_t> ParseStringsTable(std::string_view bytes, unsigned* errorLine) {
  Parser_t parser(Decode(bytes));
  StringsTable_t table;
  if (!parser.Parse(table)) {
    if (errorLine) *errorLine = parser.Line();
    return std::nullopt;
  }
  return table;
}

}  // namespace fnd
