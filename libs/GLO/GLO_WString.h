// Wide text helpers of the older libraries: conversion between wide text and narrow
// text in a named encoding, Unicode case mapping and character classes, trimming,
// splitting, replacing, byte-length limits, an edit distance and the case-insensitive
// comparison functors used as ordering and equality predicates.
//
// Encodings are the platform string-encoding numbers of WIN_Encoding.h, passed by
// constant reference (win::Utf8Encoding(), win::AsciiEncoding(), ...).
#pragma once

#include "WIN_Encoding.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace glo {

// ---- Conversion ----------------------------------------------------------------------

// Narrow text of the zero-terminated wide text in the encoding: the exact conversion
// when the encoding can represent every character, otherwise the lossy one (characters
// without an equivalent become win::gcLossSubstitute). Empty when the wide text holds a
// value that is no Unicode character, or when the encoding is unknown.
std::string string(const wchar_t* text, win::StringEncoding_t const& encoding);

// Wide text of the zero-terminated narrow text read in the encoding; empty when the
// bytes are not valid in the encoding. The boolean argument has no effect.
std::wstring wstring(const char* text, win::StringEncoding_t const& encoding, bool unused = false);
// The same with the text's zero-terminated form: the text ends at its first NUL byte.
std::wstring wstring(std::string const& text, win::StringEncoding_t const& encoding);

// ---- Case conversion (Unicode case mapping, independent of the user's language) ----

// Decode in the encoding, map the case, encode again (exact or lossy). Text that does
// not decode is returned unchanged.
std::string tolowerstr(std::string const& text, win::StringEncoding_t const& encoding);
std::string toupperstr(std::string const& text, win::StringEncoding_t const& encoding);
// Map the case of the wide text; the encoding is not used. Text holding a value that is
// no Unicode character is returned unchanged (toupperstr logs it).
std::wstring tolowerstr(std::wstring const& text, win::StringEncoding_t const& encoding);
std::wstring toupperstr(std::wstring const& text, win::StringEncoding_t const& encoding);
// The same mapped into `upper` (another text than `text`), whose storage is kept where it
// has room.
void toupperstr(std::wstring const& text, win::StringEncoding_t const& encoding, std::wstring& upper);

// The first character of the mapped one-character text. The character is returned
// unchanged when the mapping gives nothing, or (narrow form) when the mapped character
// does not exist in the encoding. A mapping to several characters gives the first.
char to_lower(char c, win::StringEncoding_t const& encoding);
char to_upper(char c, win::StringEncoding_t const& encoding);
wchar_t to_lower(wchar_t c, win::StringEncoding_t const& encoding);
wchar_t to_upper(wchar_t c, win::StringEncoding_t const& encoding);

// Lower-case the range in place: as many characters of the mapped text as fit are
// copied back; when the mapped text is shorter, the rest of the range is unchanged.
void to_lower(char* first, char* last, win::StringEncoding_t const& encoding);
void to_lower(wchar_t* first, wchar_t* last, win::StringEncoding_t const& encoding);

// ---- Character classes ----------------------------------------------------------------
// The narrow forms decode the one character in the encoding (false when it does not
// decode); the wide forms test the whole character, including those above U+FFFF.

bool IsPrintable(char c, win::StringEncoding_t const& encoding);  // letters, marks, digits, punctuation
bool IsPrintable(wchar_t c);
bool IsWhitespace(char c, win::StringEncoding_t const& encoding);  // white space and newlines
bool IsWhitespace(wchar_t c);
bool IsAlpha(char c, win::StringEncoding_t const& encoding);  // letters and marks
bool IsAlpha(wchar_t c);
bool IsNumeric(char c, win::StringEncoding_t const& encoding);  // decimal digits
bool IsNumeric(wchar_t c);
bool IsAlphaNumeric(char c, win::StringEncoding_t const& encoding);  // letters, marks, numbers
bool IsAlphaNumeric(wchar_t c);

// ---- String helpers -------------------------------------------------------------------

// From `start` on, the characters that are not white space (IsWhitespace in the
// encoding), until the end or until maxLength are collected. start must not be beyond
// the end of the text.
std::string SubStrNoSpaces(std::string const& text, std::size_t start, std::size_t maxLength,
                           win::StringEncoding_t const& encoding);

// The maximal runs of characters not in `delimiters`, in order; no empty pieces.
std::vector<std::wstring> StrTokenize(std::wstring const& text, std::wstring const& delimiters);
// The pieces between any of the delimiter characters; empty pieces are dropped.
std::vector<std::wstring> StrMultiDelimiterTokenize(std::wstring const& text,
                                                    std::wstring const& delimiters);

// The text without leading and trailing characters of the set.
std::wstring Trim(std::wstring const& text, std::wstring const& characters);
// Trim with " \r\n\t".
std::wstring TrimWhiteSpace(std::wstring const& text);

// The byte length of string(text, encoding).
std::size_t SizeInBytes(std::wstring const& text, win::StringEncoding_t const& encoding);
// The longest prefix of the text whose SizeInBytes is at most maxBytes.
std::wstring TrimToByteLength(std::wstring const& text, win::StringEncoding_t const& encoding,
                              std::size_t maxBytes);

// Edit distance (insertions, deletions, substitutions of cost 1), case-sensitive.
std::uint32_t LevenshteinDistance(std::wstring const& a, std::wstring const& b);

// A copy with every occurrence of `search` (not empty) replaced, scanning from the start;
// inserted text is never searched again.
std::wstring StrReplaceOccurrences(std::wstring const& text, std::wstring const& search,
                                   std::wstring const& replacement);

// ---- Comparison functors ---------------------------------------------------------------
// "NoCase": the localised case-insensitive comparison (collation of the user's locale,
// case ignored, accents significant). "Partial": the first min(length a, length b)
// UTF-16 units of a against the whole of b, by Unicode case folding and code units,
// so a partial "equal" means b is a case-insensitive prefix of a.
//
// The narrow functors keep the encoding by reference (so it must outlive them; binding a
// temporary is refused at compile time) and decode both texts with it. A narrow text that
// does not decode orders before every text that does, and among such texts by bytes; it
// is equal only to the same bytes.

namespace detail {
class EncodingRef_t {
 public:
  explicit EncodingRef_t(win::StringEncoding_t const& encoding) : mEncoding(&encoding) {}
  EncodingRef_t(win::StringEncoding_t&&) = delete;
  win::StringEncoding_t const& Encoding() const { return *mEncoding; }

 private:
  win::StringEncoding_t const* mEncoding;
};
}  // namespace detail

class NoCaseLessThan_t : private detail::EncodingRef_t {
 public:
  using detail::EncodingRef_t::EncodingRef_t;
  bool operator()(std::string const& a, std::string const& b) const;
};

class NoCaseEqualTo_t : private detail::EncodingRef_t {
 public:
  using detail::EncodingRef_t::EncodingRef_t;
  bool operator()(std::string const& a, std::string const& b) const;
};

class NoCasePartialEqualTo_t : private detail::EncodingRef_t {
 public:
  using detail::EncodingRef_t::EncodingRef_t;
  bool operator()(std::string const& a, std::string const& b) const;
};

// The wide functors accept an encoding for symmetry with the narrow ones; it is unused.
class WNoCaseLessThan_t {
 public:
  WNoCaseLessThan_t() = default;
  explicit WNoCaseLessThan_t(win::StringEncoding_t const&) {}
  bool operator()(std::wstring const& a, std::wstring const& b) const;
};

class WNoCaseEqualTo_t {
 public:
  WNoCaseEqualTo_t() = default;
  explicit WNoCaseEqualTo_t(win::StringEncoding_t const&) {}
  bool operator()(std::wstring const& a, std::wstring const& b) const;
};

class WNoCasePartialLessThan_t {
 public:
  WNoCasePartialLessThan_t() = default;
  explicit WNoCasePartialLessThan_t(win::StringEncoding_t const&) {}
  bool operator()(std::wstring const& a, std::wstring const& b) const;
};

class WNoCasePartialEqualTo_t {
 public:
  WNoCasePartialEqualTo_t() = default;
  explicit WNoCasePartialEqualTo_t(win::StringEncoding_t const&) {}
  bool operator()(std::wstring const& a, std::wstring const& b) const;
};

}  // namespace glo
