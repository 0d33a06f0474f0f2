/*
 * Converts bytes to Base64 text and back by regrouping 24 bits at a time: three bytes on one side,
 * four six-bit values on the other. The framed functions only add or strip the text around the
 * data and leave the conversion to the raw ones. Both raw functions append to the caller's buffer,
 * so whatever it already holds stays in front.
 */
#include "GLO_Base64.h"

#include <algorithm>
#include <cstddef>

namespace glo {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kLineLength = 76;

// The six-bit value of an alphabet character, -1 for any other character.
int SextetValue(char ch) {
  const auto c = static_cast<unsigned char>(ch);
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

void Base64EncodeRaw(std::vector<uint8_t> const& data, std::string& out, bool lineBreaks) {
  const std::size_t size = data.size();
  const std::size_t full = size - size % 3;
  // 57 bytes fill one 76-character line, so size / 57 + 1 covers every line break.
  out.reserve(out.size() + (size + 2) / 3 * 4 + (lineBreaks ? size / 57 + 1 : 0));
  std::size_t column = 0;
  for (std::size_t i = 0; i < full; i += 3) {
    // The bytes of "Man" (77, 97, 110) form 0x4D616E, which splits into 19, 22, 5, 46 and gives
    // "TWFu".
    const uint32_t group = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
    const char chars[4] = {kAlphabet[(group >> 18) & 0x3F], kAlphabet[(group >> 12) & 0x3F],
                           kAlphabet[(group >> 6) & 0x3F], kAlphabet[group & 0x3F]};
    for (const char c : chars) {
      out += c;
      if (lineBreaks && ++column == kLineLength) {
        // Data of exactly 57 bytes ends with this break, so the framed form then shows a blank
        // line before its trailer; Base64Decode drops both line ends.
        out += '\n';
        column = 0;
      }
    }
  }
  const std::size_t left = size - full;
  if (left == 0) return;
  // The missing low bytes count as zero: a lone 77 gives 19 and 16, hence "TQ==".
  uint32_t group = uint32_t{data[full]} << 16;
  if (left == 2) group |= uint32_t{data[full + 1]} << 8;
  out += kAlphabet[(group >> 18) & 0x3F];
  out += kAlphabet[(group >> 12) & 0x3F];
  out += left == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=';
  out += '=';
}

void Base64Encode(std::vector<uint8_t> const& data, std::string& out, std::string const& name) {
  out.clear();
  out += "begin-base64 644 ";
  out += name.empty() ? std::string("data.xml.gz") : name;
  out += '\n';
  Base64EncodeRaw(data, out, true);
  out += "\n====";
}

bool Base64Decode(std::string const& text, std::vector<uint8_t>& out) {
  std::string copy = text;
  const std::size_t header = copy.find("begin-base64");
  if (header != std::string::npos) {
    // The header line runs to the text's first line end; when that lies before the
    // header (or there is none), everything from the header on goes.
    const std::size_t lineEnd = copy.find('\n');
    if (lineEnd == std::string::npos || lineEnd < header) {
      copy.erase(header);
    } else {
      // The header has to go because its letters belong to the alphabet and would decode as data.
      // Its line end stays here and falls to the removal below.
      copy.erase(header, lineEnd - header);
    }
  }
  // This search needs the line ends still in place. Spaces and tabs are not removed later, so one
  // ahead of any "=" makes the decoding return false.
  const std::size_t trailer = copy.rfind("\n====");
  if (trailer != std::string::npos) copy.erase(trailer, 5);
  copy.erase(std::remove(copy.begin(), copy.end(), '\n'), copy.end());
  copy.erase(std::remove(copy.begin(), copy.end(), '\r'), copy.end());
  return Base64DecodeRaw(copy, out);
}

bool Base64DecodeRaw(std::string const& text, std::vector<uint8_t>& out) {
  uint32_t group = 0;
  int collected = 0;
  bool complete = true;
  for (const char c : text) {
    if (c == '=') break;
    const int value = SextetValue(c);
    if (value < 0) {
      complete = false;
      break;
    }
    group = (group << 6) | static_cast<uint32_t>(value);
    if (++collected == 4) {
      out.push_back(static_cast<uint8_t>(group >> 16));
      out.push_back(static_cast<uint8_t>(group >> 8));
      out.push_back(static_cast<uint8_t>(group));
      group = 0;
      collected = 0;
    }
  }
  // A partial group: two characters carry one byte, three carry two, one carries none.
  if (collected == 2) {
    out.push_back(static_cast<uint8_t>(group >> 4));
  } else if (collected == 3) {
    // Three characters hold 18 bits, the lowest two being filler: "TWE=" collects 79236, and the
    // shifts give 77 and 97.
    out.push_back(static_cast<uint8_t>(group >> 10));
    out.push_back(static_cast<uint8_t>(group >> 2));
  }
  return complete;
}

}  // namespace glo
