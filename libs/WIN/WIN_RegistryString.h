// TXString: the string wrapper through which the settings store passes key names, value
// names and text values. It holds the text as UTF-16 and a scratch buffer for the
// conversions it hands out.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

namespace fnd {
class Bundle_t;
}

namespace win {

class TXString {
 public:
  TXString() = default;
  explicit TXString(char c);
  explicit TXString(char16_t unit);
  explicit TXString(wchar_t c);
  // Narrow text is decoded as ISO Latin-1. Zero-terminated text, or the given number of
  // characters; a null pointer or a non-positive length gives the empty text.
  TXString(const char* text);
  TXString(const char* text, int length);
  TXString(const char16_t* text);
  TXString(const char16_t* text, int length);
  // Characters beyond U+FFFF become surrogate pairs.
  TXString(const wchar_t* text);
  TXString(const wchar_t* text, int length);
  TXString(const std::string& text);
  TXString(const std::wstring& text);
  TXString(const std::u16string& platformString);
  TXString(const TXString& other);
  TXString& operator=(const TXString& other);
  ~TXString();

  void SetFrom(const char* text);
  void SetFrom(const char* text, int length);
  void SetFrom(const char16_t* text);
  void SetFrom(const char16_t* text, int length);
  void SetFrom(const wchar_t* text);
  void SetFrom(const wchar_t* text, int length);
  void SetFrom(const std::string& text);
  void SetFrom(const std::wstring& text);
  void SetFrom(const std::u16string& platformString);
  void SetFrom(const TXString& other);
  // "%ld" and "%lf".
  void SetFrom(long value);
  void SetFrom(double value);

  // Conversions out: zero-terminated buffers owned by this object, valid until the next
  // conversion on it or its destruction.
  const char* GetNarrow() const;  // in the system encoding (UTF-8)
  const char16_t* GetUtf16() const;
  const wchar_t* GetWide() const;  // surrogate pairs joined
  const std::u16string& GetPlatformString() const { return mText; }
  std::wstring ToWString() const;
  // The i-th byte of the narrow form (0 past its end).
  char operator[](int i) const;

  // Length in UTF-16 units.
  int GetLength() const { return static_cast<int>(mText.size()); }
  bool IsEmpty() const { return mText.empty(); }
  void Empty();

  // Unit index or -1. Find clamps start into 0..length; ReverseFind with a negative start
  // searches the whole text, else backwards within the first start+1 units.
  int Find(const TXString& text, int start = 0) const;
  int ReverseFind(const TXString& text, int start = -1) const;
  int FindNoCase(const TXString& text, int start = 0) const;
  int ReverseFindNoCase(const TXString& text, int start = -1) const;
  int FindOneOf(const TXString& set, int start = 0) const;
  int ReverseFindOneOf(const TXString& set, int start = -1) const;
  int FindOneNotOf(const TXString& set, int start = 0) const;
  int ReverseFindOneNotOf(const TXString& set, int start = -1) const;

  TXString Mid(int start, int count) const;
  TXString Mid(int start) const;
  TXString Left(int count) const;
  TXString Right(int count) const;

  // -1, 0 or 1, by UTF-16 units.
  int Compare(const TXString& other) const;
  int CompareNoCase(const TXString& other) const;
  bool operator==(const TXString& o) const { return mText == o.mText; }
  bool operator!=(const TXString& o) const { return mText != o.mText; }
  bool operator<(const TXString& o) const { return Compare(o) < 0; }
  bool operator>(const TXString& o) const { return Compare(o) > 0; }
  bool operator<=(const TXString& o) const { return Compare(o) <= 0; }
  bool operator>=(const TXString& o) const { return Compare(o) >= 0; }

  void MakeUpper();
  void MakeLower();
  void MakeReverse();
  // Replace every occurrence; the count of replacements.
  int Replace(const TXString& oldText, const TXString& newText);
  int Remove(const TXString& text);
  // Strip any character of the set from the ends (white space when no set is given).
  void Trim(const TXString& set = TXString(" \t\r\n"));
  void TrimLeft(const TXString& set = TXString(" \t\r\n"));
  void TrimRight(const TXString& set = TXString(" \t\r\n"));

  TXString& operator+=(const TXString& other);
  friend TXString operator+(TXString a, const TXString& b) { return a += b; }

  // Parse the text as a number (0 when it is not one).
  bool GetAs(long& value) const;
  bool GetAs(double& value) const;

  // The localised string whose key is the decimal text of id, from the default string
  // table ("Localizable") of the bundle (the main bundle when none); the key itself when
  // the table lacks it.
  void LoadString(unsigned int id, const fnd::Bundle_t* bundle = nullptr);
  // printf-style formatting of a loaded string or of a format text; at most 1023 bytes.
  void Format(unsigned int id, const fnd::Bundle_t* bundle, ...);
  void FormatMessage(unsigned int id, const fnd::Bundle_t* bundle, ...);
  void Format(const char* format, ...);
  void FormatV(const char* format, va_list args);

  // The narrow form in a buffer of room for at least n characters; ReleaseBuffer(n) ends
  // it at n (when n is not negative) and takes its text back as ISO Latin-1.
  char* GetBuffer(int n);
  char* GetBufferSetLength(int n);
  void ReleaseBuffer(int n = -1);
  // Copies the narrow (unit 1) or UTF-16 (unit 2) form, whole units only, at most size
  // bytes; the number of bytes copied.
  int FillBuffer(void* destination, int size, int unit) const;

  // Prints "TXString Debug CFStringRef = <text> \n" to standard output.
  void Debug() const;

 private:
  void FormatLoaded(unsigned int id, const fnd::Bundle_t* bundle, va_list args);

  std::u16string mText;
  mutable std::string mNarrow;
  mutable std::u16string mUnits;
  mutable std::wstring mWide;
};

}  // namespace win
