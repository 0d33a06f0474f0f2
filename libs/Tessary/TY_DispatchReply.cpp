#include "TY_DispatchReply.h"

#include <cctype>
#include <climits>
#include <cstring>

namespace ty_dispatch_reply {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Trim(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsSpace(text[begin])) ++begin;
  while (end > begin && IsSpace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// The five predefined entities; anything else stays as written.
std::string Unescape(const std::string& text) {
  static const struct {
    const char* name;
    char c;
  } kEntities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    bool replaced = false;
    if (text[i] == '&') {
      for (const auto& entity : kEntities) {
        const size_t length = std::strlen(entity.name);
        if (text.compare(i, length, entity.name) == 0) {
          out += entity.c;
          i += length - 1;
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out += text[i];
  }
  return out;
}

std::optional<long> Integer(const std::string& text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  long value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    const int digit = text[i] - '0';
    if (value > (LONG_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

// The position after the end marker, or the end of the text.
size_t After(const std::string& text, size_t from, const char* marker) {
  const size_t at = text.find(marker, from);
  return at == std::string::npos ? text.size() : at + std::strlen(marker);
}

}  // namespace ty_dispatch_reply

TYDispatchReply_t TYDispatchReply_t::Read(const std::string& whole) {
  namespace tdr = ty_dispatch_reply;
  const std::string answer = whole.substr(0, kMaxBytes);
  TYDispatchReply_t reply;
  size_t i = answer.find('<');
  while (i != std::string::npos && i < answer.size()) {
    if (answer.compare(i, 4, "<!--") == 0) {
      i = tdr::After(answer, i + 4, "-->");
    } else if (answer.compare(i, 9, "<![CDATA[") == 0) {
      i = tdr::After(answer, i + 9, "]]>");
    } else if (answer.compare(i, 2, "<?") == 0) {
      i = tdr::After(answer, i + 2, "?>");
    } else if (answer.compare(i, 2, "<!") == 0 || answer.compare(i, 2, "</") == 0) {
      i = tdr::After(answer, i + 2, ">");
    } else {
      // A start tag: its name, then its attributes up to ">" (quoted values may hold ">").
      size_t end = i + 1;
      while (end < answer.size() && !tdr::IsSpace(answer[end]) && answer[end] != '>' && answer[end] != '/') ++end;
      const std::string name = answer.substr(i + 1, end - i - 1);
      if (name.empty()) {
        i = answer.find('<', i + 1);
        continue;
      }
      if (reply.kind == Ignored) reply.kind = NotFound;
      char quote = 0;
      bool selfClosing = false;
      for (; end < answer.size(); ++end) {
        const char c = answer[end];
        if (quote != 0) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '>') {
          selfClosing = end > 0 && answer[end - 1] == '/';
          break;
        }
      }
      const size_t colon = name.rfind(':');
      const std::string local = colon == std::string::npos ? name : name.substr(colon + 1);
      if (local == "ResponseCode") {
        reply.kind = Found;
        if (!selfClosing && end < answer.size()) {
          const size_t textEnd = answer.find('<', end + 1);
          reply.text = tdr::Trim(tdr::Unescape(
              answer.substr(end + 1, (textEnd == std::string::npos ? answer.size() : textEnd) - end - 1)));
        }
        reply.code = tdr::Integer(reply.text);
        return reply;
      }
      i = end < answer.size() ? end + 1 : answer.size();
    }
    i = answer.find('<', i);
  }
  return reply;
}
