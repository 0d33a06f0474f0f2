// Text encodings: identifiers, Windows code pages and conversion between wide text
// and narrow text in a named encoding.
//
// Encodings are identified by the platform string-encoding numbers the stored data and
// the callers use (ASCII 0x0600, UTF-8 0x08000100, Windows Latin 1 0x0500, ...). Each
// known identifier maps to an iconv converter; conversions to and from wide text
// (UTF-32 in four-byte wchar_t) run through it.
#pragma once

#include <string>
#include <string_view>

namespace win {

// A platform string-encoding number (unsigned 32-bit), passed by constant reference.
using StringEncoding_t = unsigned int;

// The identifiers known to the conversions.
inline constexpr StringEncoding_t gcEncodingMacRoman = 0x0000;
inline constexpr StringEncoding_t gcEncodingUtf16 = 0x0100;          // byte-order mark aware
inline constexpr StringEncoding_t gcEncodingIsoLatin1 = 0x0201;
inline constexpr StringEncoding_t gcEncodingIsoLatin2 = 0x0202;
inline constexpr StringEncoding_t gcEncodingIsoLatin9 = 0x020F;
inline constexpr StringEncoding_t gcEncodingDosThai = 0x041D;        // code page 874
inline constexpr StringEncoding_t gcEncodingDosJapanese = 0x0420;    // code page 932
inline constexpr StringEncoding_t gcEncodingDosChineseSimplified = 0x0421;  // 936
inline constexpr StringEncoding_t gcEncodingDosKorean = 0x0422;      // code page 949
inline constexpr StringEncoding_t gcEncodingDosChineseTraditional = 0x0423;  // 950
inline constexpr StringEncoding_t gcEncodingWindowsLatin1 = 0x0500;  // code page 1252
inline constexpr StringEncoding_t gcEncodingWindowsLatin2 = 0x0501;  // code page 1250
inline constexpr StringEncoding_t gcEncodingWindowsCyrillic = 0x0502;  // 1251
inline constexpr StringEncoding_t gcEncodingWindowsGreek = 0x0503;   // code page 1253
inline constexpr StringEncoding_t gcEncodingWindowsLatin5 = 0x0504;  // code page 1254
inline constexpr StringEncoding_t gcEncodingWindowsHebrew = 0x0505;  // code page 1255
inline constexpr StringEncoding_t gcEncodingWindowsArabic = 0x0506;  // code page 1256
inline constexpr StringEncoding_t gcEncodingWindowsBalticRim = 0x0507;  // 1257
inline constexpr StringEncoding_t gcEncodingWindowsVietnamese = 0x0508;  // 1258
inline constexpr StringEncoding_t gcEncodingAscii = 0x0600;          // code page 20127
inline constexpr StringEncoding_t gcEncodingShiftJis = 0x0A01;
inline constexpr StringEncoding_t gcEncodingUtf8 = 0x08000100;       // code page 65001
inline constexpr StringEncoding_t gcEncodingUtf32 = 0x0C000100;      // byte-order mark aware
inline constexpr StringEncoding_t gcEncodingUtf16BE = 0x10000100;    // code page 1201
inline constexpr StringEncoding_t gcEncodingUtf16LE = 0x14000100;    // code page 1200
inline constexpr StringEncoding_t gcEncodingUtf32BE = 0x18000100;    // code page 12001
inline constexpr StringEncoding_t gcEncodingUtf32LE = 0x1C000100;    // code page 12000
inline constexpr StringEncoding_t gcEncodingInvalid = 0xFFFFFFFFu;

// The character written in place of a character that a lossy conversion cannot
// represent in the target encoding (itself encoded in that encoding).
inline constexpr wchar_t gcLossSubstitute = L'?';

// Fixed encodings. The references stay valid for the life of the process, so callers
// may keep them.
StringEncoding_t const& Utf8Encoding();
StringEncoding_t const& DeviceSystemEncoding();  // UTF-8
StringEncoding_t const& AsciiEncoding();
// The platform's default narrow-text encoding: UTF-8 here. Read once.
StringEncoding_t const& SystemEncoding();

// The Windows code page of the application language (1252 when the language has
// none in the table). Read once and kept.
unsigned int WindowsCodePage();
// The encoding that corresponds to WindowsCodePage(). Read once and kept.
StringEncoding_t const& AppEncoding();
// Always 1200 (UTF-16).
unsigned int AppCodePage();

// The encoding of a Windows code page; gcEncodingInvalid for a code page without one.
StringEncoding_t EncodingFromWindowsCodePage(unsigned int codePage);
// The Windows code page of an encoding; 0 for an encoding without one.
unsigned int WindowsCodePageFromEncoding(StringEncoding_t const& encoding);
// The iconv name of an encoding, nullptr for an unknown one.
char const* IconvEncodingName(StringEncoding_t const& encoding);
bool IsKnownEncoding(StringEncoding_t const& encoding);

// Wide text to narrow bytes in the encoding. Characters the encoding cannot represent
// become gcLossSubstitute; *lossless (when given) tells whether none had to be replaced.
// Returns false and leaves out empty when the encoding is unknown or the text holds a
// value that is no Unicode character (a surrogate, or above U+10FFFF).
// Characters outside the Basic Multilingual Plane convert as one character each.
bool EncodeText(std::wstring_view text, StringEncoding_t const& encoding, std::string& out,
                bool* lossless = nullptr);
// Narrow bytes in the encoding to wide text. Returns false and leaves out empty when the
// encoding is unknown or the bytes are not valid in it (nothing is substituted).
bool DecodeText(std::string_view bytes, StringEncoding_t const& encoding, std::wstring& out);

// Conveniences over the two above: the converted text, empty when the conversion fails.
std::string ToNarrow(std::wstring_view text, StringEncoding_t const& encoding);
std::wstring ToWide(std::string_view bytes, StringEncoding_t const& encoding);

}  // namespace win
