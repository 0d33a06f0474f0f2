/*
 * Keeps text as UTF-16 units in mText and converts only at its edges. Constructors and setters
 * bring Latin-1, UTF-16 or wide input in through the helpers of the unnamed namespace, and
 * searches, cuts and edits then work on units, so their positions are unit indices. The getters
 * convert mText afresh into mutable scratch members and return pointers into those, so even const
 * calls change state and one object needs outside locking when threads share it. Formatted text
 * passes through FormatV, which limits its length before decoding it. GetBuffer and ReleaseBuffer
 * form a pair: text written into the buffer reaches mText only with the second call.
 */
#include "WIN_RegistryString.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "BASE_Utf.h"
#include "FND_Bundle.h"
#include "GLO_WString.h"
#include "WIN_Encoding.h"
#include "BASE_Number.h"

namespace win {

namespace {

// Counts UTF-8 bytes, not characters, so a formatted text with multi-byte characters ends up with
// fewer units than this.
constexpr size_t kMaxFormatBytes = 1023;
constexpr size_t kMaxDebugBytes = 2047;

// A given length below 1 means no text (-1, "up to the NUL", is for zero-terminated input
// only).
int Counted(int length) { return length < 0 ? 0 : length; }

// length: the number of characters, or -1 for zero-terminated text.
std::u16string FromLatin1(const char* text, int length) {
  if (!text || length == 0) return std::u16string();
  const size_t n = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
  std::u16string out;
  out.reserve(n);
  // The step through unsigned char keeps bytes from 0x80 up in range: where char is signed, 0xE9
  // would otherwise be sign-extended to 0xFFE9 instead of becoming 0x00E9.
  for (size_t i = 0; i < n; ++i) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(text[i])));
  return out;
}

std::u16string FromUnits(const char16_t* text, int length) {
  if (!text || length == 0) return std::u16string();
  if (length < 0) return std::u16string(text);
  // With a given length, NUL units inside the text are kept; only the negative length stops at the
  // first NUL.
  return std::u16string(text, static_cast<size_t>(length));
}

std::u16string FromWide(const wchar_t* text, int length) {
  if (!text || length == 0) return std::u16string();
  const size_t n = length < 0 ? std::wcslen(text) : static_cast<size_t>(length);
  return base::string::ToUtf16(std::wstring_view(text, n));
}

// Lower-cases a single unit. Surrogates are returned unchanged because half a pair is no character
// by itself, so characters beyond U+FFFF compare case-sensitively in the NoCase methods.
char16_t FoldUnit(char16_t u) {
  if (u >= 0xD800 && u <= 0xDFFF) return u;
  return static_cast<char16_t>(glo::to_lower(static_cast<wchar_t>(u), win::SystemEncoding()));
}

// One unit in gives one unit out, so a position found in the folded copy is also valid in mText.
// The NoCase searches depend on this.
std::u16string Fold(const std::u16string& s) {
  std::u16string out(s);
  for (char16_t& u : out) u = FoldUnit(u);
  return out;
}

// The whole match has to lie inside the searched part, not just its first unit. Looking for "abc"
// in "abcabc" with start 4 searches "abcab" and gives 0; with start 5 the second match fits and
// gives 3.
int ReverseFindIn(const std::u16string& hay, const std::u16string& needle, int start) {
  if (start < 0) {
    const size_t pos = hay.rfind(needle);
    return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
  }
  // Within the first start+1 units.
  const size_t limit = std::min(hay.size(), static_cast<size_t>(start) + 1);
  if (needle.size() > limit) return -1;
  const size_t pos = hay.substr(0, limit).rfind(needle);
  return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
}

}  // namespace

// A zero character gives a text of length 1 holding a NUL, not an empty text.
TXString::TXString(char c) : mText(1, static_cast<char16_t>(static_cast<unsigned char>(c))) {}
TXString::TXString(char16_t unit) : mText(1, unit) {}
TXString::TXString(wchar_t c) : mText(FromWide(&c, 1)) {}
TXString::TXString(const char* text) : mText(FromLatin1(text, -1)) {}
TXString::TXString(const char* text, int length) : mText(FromLatin1(text, Counted(length))) {}
TXString::TXString(const char16_t* text) : mText(FromUnits(text, -1)) {}
TXString::TXString(const char16_t* text, int length) : mText(FromUnits(text, Counted(length))) {}
TXString::TXString(const wchar_t* text) : mText(FromWide(text, -1)) {}
TXString::TXString(const wchar_t* text, int length) : mText(FromWide(text, Counted(length))) {}
// The size is passed along, so NUL characters inside the string survive, unlike with the plain
// pointer constructor.
TXString::TXString(const std::string& text) : mText(FromLatin1(text.data(), static_cast<int>(text.size()))) {}
TXString::TXString(const std::wstring& text) : mText(base::string::ToUtf16(text)) {}
TXString::TXString(const std::u16string& platformString) : mText(platformString) {}
TXString::TXString(const TXString& other) : mText(other.mText) {}
TXString::~TXString() = default;

// Copies the text only. The scratch buffers stay as they were, so a pointer obtained earlier from
// this object still shows the old text until the next conversion of that kind.
TXString& TXString::operator=(const TXString& other) {
  if (this != &other) mText = other.mText;
  return *this;
}

void TXString::SetFrom(const char* text) { mText = FromLatin1(text, -1); }
void TXString::SetFrom(const char* text, int length) { mText = FromLatin1(text, Counted(length)); }
void TXString::SetFrom(const char16_t* text) { mText = FromUnits(text, -1); }
void TXString::SetFrom(const char16_t* text, int length) { mText = FromUnits(text, Counted(length)); }
void TXString::SetFrom(const wchar_t* text) { mText = FromWide(text, -1); }
void TXString::SetFrom(const wchar_t* text, int length) { mText = FromWide(text, Counted(length)); }
void TXString::SetFrom(const std::string& text) { mText = FromLatin1(text.data(), static_cast<int>(text.size())); }
void TXString::SetFrom(const std::wstring& text) { mText = base::string::ToUtf16(text); }
void TXString::SetFrom(const std::u16string& platformString) { mText = platformString; }
void TXString::SetFrom(const TXString& other) { *this = other; }
void TXString::SetFrom(long value) { Format("%ld", value); }
// "%lf" writes six decimals, so 1.5 becomes "1.500000".
void TXString::SetFrom(double value) { Format("%lf", value); }

const char* TXString::GetNarrow() const {
  mNarrow = win::ToNarrow(ToWString(), win::SystemEncoding());
  return mNarrow.c_str();
}

const char16_t* TXString::GetUtf16() const {
  // The copy detaches the returned pointer from mText: later edits of the text neither move nor
  // change what the caller holds.
  mUnits = mText;
  return mUnits.c_str();
}

const wchar_t* TXString::GetWide() const {
  mWide = ToWString();
  return mWide.c_str();
}

std::wstring TXString::ToWString() const { return base::string::FromUtf16(mText); }

// The index counts bytes of the narrow form, not units, so it doesn't match positions from Find
// once the text has non-ASCII characters. Each call converts the whole text again, which makes
// loops over it costly.
char TXString::operator[](int i) const {
  const char* narrow = GetNarrow();
  if (i < 0 || static_cast<size_t>(i) >= mNarrow.size()) return 0;
  return narrow[i];
}

void TXString::Empty() { mText.clear(); }

int TXString::Find(const TXString& text, int start) const {
  // A start past the end becomes the length, where only an empty search text can still match; a
  // negative one becomes 0 before the cast to an unsigned type.
  start = std::clamp(start, 0, GetLength());
  const size_t pos = mText.find(text.mText, static_cast<size_t>(start));
  return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
}

int TXString::ReverseFind(const TXString& text, int start) const { return ReverseFindIn(mText, text.mText, start); }

int TXString::FindNoCase(const TXString& text, int start) const {
  start = std::clamp(start, 0, GetLength());
  const size_t pos = Fold(mText).find(Fold(text.mText), static_cast<size_t>(start));
  return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
}

int TXString::ReverseFindNoCase(const TXString& text, int start) const {
  return ReverseFindIn(Fold(mText), Fold(text.mText), start);
}

// The set is taken as single units: a character beyond U+FFFF in it counts as two members, and
// either half matches alone.
int TXString::FindOneOf(const TXString& set, int start) const {
  start = std::clamp(start, 0, GetLength());
  const size_t pos = mText.find_first_of(set.mText, static_cast<size_t>(start));
  return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
}

int TXString::ReverseFindOneOf(const TXString& set, int start) const {
  // The unit at start is itself examined: in "a,b,c" with the set "," a start of 2 gives 1, and a
  // start of 3 gives 3.
  const size_t pos = mText.find_last_of(set.mText, start < 0 ? std::u16string::npos : static_cast<size_t>(start));
  return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
}

int TXString::FindOneNotOf(const TXString& set, int start) const {
  start = std::clamp(start, 0, GetLength());
  const size_t pos = mText.find_first_not_of(set.mText, static_cast<size_t>(start));
  return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
}

int TXString::ReverseFindOneNotOf(const TXString& set, int start) const {
  const size_t pos =
      mText.find_last_not_of(set.mText, start < 0 ? std::u16string::npos : static_cast<size_t>(start));
  return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
}

TXString TXString::Mid(int start, int count) const {
  start = std::clamp(start, 0, GetLength());
  // Must come before the cast below, where a negative count would turn into a huge size and return
  // the whole rest. A count that is merely too large is cut by substr.
  if (count <= 0) return TXString();
  return TXString(mText.substr(static_cast<size_t>(start), static_cast<size_t>(count)));
}

TXString TXString::Mid(int start) const { return Mid(start, GetLength()); }
TXString TXString::Left(int count) const { return Mid(0, count); }

TXString TXString::Right(int count) const {
  // Clamping first keeps the start from going negative: Right(10) of a 4-unit text becomes Mid(0,
  // 4), the whole text.
  count = std::clamp(count, 0, GetLength());
  return Mid(GetLength() - count, count);
}

// Reduces the library's result, of which only the sign is defined, to -1, 0 or 1. Surrogates sort
// below U+E000 to U+FFFF, so the order isn't strictly by code point.
int TXString::Compare(const TXString& other) const {
  const int c = mText.compare(other.mText);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Can give 0 for texts that operator== calls different, so the two must not be mixed in one
// ordering.
int TXString::CompareNoCase(const TXString& other) const {
  const int c = Fold(mText).compare(Fold(other.mText));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Goes through the wide form so that surrogate pairs are joined before the case mapping, unlike
// the unit-wise folding of the NoCase methods.
void TXString::MakeUpper() { mText = base::string::ToUtf16(glo::toupperstr(ToWString(), win::SystemEncoding())); }
void TXString::MakeLower() { mText = base::string::ToUtf16(glo::tolowerstr(ToWString(), win::SystemEncoding())); }
void TXString::MakeReverse() { std::reverse(mText.begin(), mText.end()); }

int TXString::Replace(const TXString& oldText, const TXString& newText) {
  // An empty search text would match without moving from forward, and the loop would never end.
  if (oldText.mText.empty()) return 0;
  int count = 0;
  // The result is built apart from mText, so inserted text isn't searched again, and either
  // argument may be this very object. Replacing "a" by "aa" in "aba" gives "aabaa" and a count of
  // 2.
  std::u16string out;
  size_t from = 0;
  for (size_t pos; (pos = mText.find(oldText.mText, from)) != std::u16string::npos; from = pos + oldText.mText.size()) {
    out.append(mText, from, pos - from);
    out.append(newText.mText);
    ++count;
  }
  out.append(mText, from, std::u16string::npos);
  mText = std::move(out);
  return count;
}

// A single pass: matches that form only through the removal stay, so removing "ab" from "aabb"
// leaves "ab".
int TXString::Remove(const TXString& text) { return Replace(text, TXString()); }

void TXString::Trim(const TXString& set) {
  TrimRight(set);
  TrimLeft(set);
}

void TXString::TrimLeft(const TXString& set) {
  const size_t pos = mText.find_first_not_of(set.mText);
  // No unit outside the set means the text consists wholly of set characters, or is empty, and
  // everything goes.
  mText.erase(0, pos == std::u16string::npos ? mText.size() : pos);
}

void TXString::TrimRight(const TXString& set) {
  const size_t pos = mText.find_last_not_of(set.mText);
  // Erasing starts one past the last unit to keep: "ab" followed by two spaces has pos 1 and is
  // cut from 2.
  mText.erase(pos == std::u16string::npos ? 0 : pos + 1);
}

TXString& TXString::operator+=(const TXString& other) {
  mText += other.mText;
  return *this;
}

// The result is true even for text that is no number, so it can't serve as a check. Parsing stops
// at the first unfit character ("12abc" gives 12), and strtol limits values out of range to the
// ends of long.
bool TXString::GetAs(long& value) const {
  value = std::strtol(GetNarrow(), nullptr, 10);
  return true;
}

bool TXString::GetAs(double& value) const {
  value = base::number::StrToDouble(GetNarrow());
  return true;
}

void TXString::LoadString(unsigned int id, const fnd::Bundle_t* bundle) {
  const fnd::Bundle_t& b = bundle ? *bundle : fnd::Bundle_t::Main();
  const std::string key = std::to_string(id);
  const std::string text = b.LocalizedString(key, key, "Localizable");
  mText = base::string::ToUtf16(base::string::FromUtf8(text));
}

// Uses up args; the caller that started the list also ends it and must not read from it in
// between. The arguments have to match the conversions in the localised string.
void TXString::FormatLoaded(unsigned int id, const fnd::Bundle_t* bundle, va_list args) {
  TXString format;
  format.LoadString(id, bundle);
  const std::string narrow = format.GetNarrow();
  FormatV(narrow.c_str(), args);
}

void TXString::Format(unsigned int id, const fnd::Bundle_t* bundle, ...) {
  va_list args;
  va_start(args, bundle);
  FormatLoaded(id, bundle, args);
  va_end(args);
}

void TXString::FormatMessage(unsigned int id, const fnd::Bundle_t* bundle, ...) {
  va_list args;
  va_start(args, bundle);
  FormatLoaded(id, bundle, args);
  va_end(args);
}

void TXString::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

void TXString::FormatV(const char* format, va_list args) {
  if (!format) {
    mText.clear();
    return;
  }
  const std::string text = base::number::VFormatC(format, args);
  const char* const buffer = text.c_str();
  // If byte 1023 is the first of a two-byte character, the loop below steps back to 1022. It also
  // shortens text that fails to decode for other reasons, down to a prefix that decodes.
  const size_t length = std::min(text.size(), kMaxFormatBytes);
  std::wstring wide;
  // A cut in the middle of a UTF-8 sequence would make the text undecodable: drop the
  // broken tail.
  size_t keep = length;
  while (keep > 0 && !base::string::TryFromUtf8(std::string_view(buffer, keep), wide)) --keep;
  mText = base::string::ToUtf16(wide);
}

// The buffer is mNarrow itself, never smaller than the current narrow text and padded with NULs.
// Between this call and ReleaseBuffer, no other narrow conversion may run on the object
// (GetNarrow, operator[], GetAs, FillBuffer with unit 1), since it would overwrite what the caller
// wrote.
char* TXString::GetBuffer(int n) {
  GetNarrow();
  const size_t room = std::max(mNarrow.size(), n > 0 ? static_cast<size_t>(n) : size_t{0});
  mNarrow.resize(room, '\0');
  return mNarrow.data();
}

char* TXString::GetBufferSetLength(int n) { return GetBuffer(n); }

void TXString::ReleaseBuffer(int n) {
  const char* data = mNarrow.c_str();
  // A length beyond the buffer is cut to its size; a negative one takes the text up to the first
  // NUL.
  const size_t length = n >= 0 ? std::min(static_cast<size_t>(n), mNarrow.size()) : std::strlen(data);
  mText = FromLatin1(data, static_cast<int>(length));
}

int TXString::FillBuffer(void* destination, int size, int unit) const {
  if (!destination || size <= 0) return 0;
  if (unit == 2) {
    // Halving drops an odd last byte: size 7 has room for 3 units, so at most 6 bytes are copied.
    // No terminator is written in either form, so the caller must rely on the returned count.
    const size_t units = std::min(mText.size(), static_cast<size_t>(size) / 2);
    std::memcpy(destination, mText.data(), units * 2);
    return static_cast<int>(units * 2);
  }
  GetNarrow();
  const size_t bytes = std::min(mNarrow.size(), static_cast<size_t>(size));
  std::memcpy(destination, mNarrow.data(), bytes);
  return static_cast<int>(bytes);
}

void TXString::Debug() const {
  std::string text = base::string::ToUtf8(ToWString());
  if (text.size() > kMaxDebugBytes) text.resize(kMaxDebugBytes);
  std::printf("TXString Debug CFStringRef = %s \n", text.c_str());
}

}  // namespace win
