// The answer of the maker's e-mail dispatch endpoint: an XML document whose first
// "ResponseCode" element (in any namespace, anywhere in the document) tells whether the
// message was taken; 0 means taken. Ill-formed answers are read leniently, tag by tag.
#pragma once

#include <optional>
#include <string>

struct TYDispatchReply_t {
  enum Kind_t { Ignored, NotFound, Found };
  // Ignored: no document at all (empty, or no element); NotFound: a document without a
  // "ResponseCode"; Found: the element's text (trimmed) is in text.
  Kind_t kind = Ignored;
  std::string text;
  // The text's value when the whole text is a decimal integer; none otherwise.
  std::optional<long> code;

  // The longest answer read; the rest is not looked at.
  static constexpr size_t kMaxBytes = size_t{1} << 20;

  static TYDispatchReply_t Read(const std::string& answer);
  // Found with the code 0: the only answer after which a sent file may be deleted.
  bool Taken() const { return kind == Found && code && *code == 0; }
};
