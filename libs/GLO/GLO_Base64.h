// Base64 (the RFC 4648 alphabet with "=" padding), bare and in the framing of the Base64
// mode of the Unix uuencode tool:
//   begin-base64 644 <name>
//   <lines of 76 characters>
//   ====
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace glo {

// Replaces out with the framed encoding of data: the header line "begin-base64 644 "
// and name ("data.xml.gz" when name is empty), the encoding with line breaks, then
// "\n====".
void Base64Encode(std::vector<uint8_t> const& data, std::string& out, std::string const& name);

// Appends the bare encoding of data to out (which is not cleared). With lineBreaks, a
// "\n" follows every 76th character of the full three-byte groups; the padded last group
// is never followed by one.
void Base64EncodeRaw(std::vector<uint8_t> const& data, std::string& out, bool lineBreaks);

// Removes the "begin-base64" header line, the last "\n====" and every line end, then
// decodes with Base64DecodeRaw and returns its result.
bool Base64Decode(std::string const& text, std::vector<uint8_t>& out);

// Appends the decoded bytes to out (which is not cleared). Decoding stops at the first
// "=" or at the first character outside the alphabet; the bytes of the characters before
// the stop are appended either way. True when it ran to the end of the text or stopped
// at "=", false when it stopped at any other character. Never throws on content.
bool Base64DecodeRaw(std::string const& text, std::vector<uint8_t>& out);

}  // namespace glo
