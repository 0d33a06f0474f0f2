// Percent-escaped URIs to wide text and back, as link addresses and file locations are
// read from and written to documents.
#pragma once

#include <string>

namespace glo {

// Undoes percent escapes: the text is taken as ASCII (other characters become "?"), each
// "%" followed by at least two characters turns those two into one byte (read as a
// hexadecimal number, its low byte; unreadable gives 0), and the bytes up to the first
// zero byte are read as UTF-8 (invalid UTF-8 gives empty text). "+" stays a plus. A
// leading "file://" is removed from the result. Never throws on content.
std::wstring DecodeUri(std::wstring const& uri);

// Escapes a URI: everything up to and including the first "://" is kept as it is; the
// rest is taken as UTF-8 and every byte other than an ASCII letter, digit or one of
// - . / : ? @ [ ] _ ~ # becomes "%" and two upper-case hexadecimal digits.
std::wstring EncodeUri(std::wstring const& uri);

}  // namespace glo
