// Percent-encoding of URL query parameters (the form-parameter escape set: only ASCII
// letters, digits and - . _ ~ stay as they are) and its inverse.
#pragma once

#include <string>

namespace net {

// The text as UTF-8 (values that are no Unicode character as U+FFFD), with every byte
// other than an ASCII letter, digit, "-", ".", "_" or "~" written as "%" and two
// upper-case hexadecimal digits. Never fails.
std::wstring UriEncodeParam(std::wstring const& text);
// The same on the given bytes.
std::string UriEncodeParam(std::string const& text);

// Decodes a form parameter: "+" becomes a blank, "%" followed by at least two characters
// becomes one byte (the value of the leading hexadecimal digits of those two, 0 when the
// first is none; both are consumed), a "%" with fewer characters after it and every other
// byte stay. The result ends at the first zero byte and is read as UTF-8 (each byte that
// is no UTF-8 becomes U+FFFD). A text holding a character outside ASCII is returned
// unchanged.
std::wstring UriDecodeParam(std::wstring const& text);
// The same on the given bytes, without the UTF-8 reading.
std::string UriDecodeParam(std::string const& text);

// The form-field encoding of a whole document: every byte other than an ASCII letter or
// digit written as "%" and two lower-case hexadecimal digits.
std::string UrlEncodeString(std::string const& bytes);

}  // namespace net
