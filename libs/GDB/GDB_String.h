// Texts in the geodata payloads.
//
// String_t is a wide text stored as narrow bytes and a NUL. From data version 109 on the
// bytes are UTF-8; older documents use the narrow encoding of the programs that wrote
// them (LegacyTextEncoding). Reading or writing one sets the stream's text encoding,
// and the setting stays for the fields that follow.
//
// OptionalString_t is a text that may be absent: a presence byte 1 and the text, or 0;
// after a 0, a document of header version 101 or lower carries an empty text.
#pragma once

#include <string>
#include <utility>

#include "GLO_Optional.h"
#include "WIN_Encoding.h"

namespace doc {
class Input_t;
class Output_t;
}  // namespace doc

namespace gdb {

// The narrow encoding of the texts of documents below data version 109: Windows Latin 1
// (code page 1252), the code page the older programs wrote. Every byte sequence of
// Western text decodes in it, where UTF-8 would turn such a text into an empty one.
win::StringEncoding_t const& LegacyTextEncoding();
// The narrow encoding of the texts of a document of the given data version.
win::StringEncoding_t const& TextEncoding(unsigned short dataVersion);
// Set the stream's text encoding for the document's data version.
void SetTextEncoding(doc::Input_t& in);
void SetTextEncoding(doc::Output_t& out);

class String_t {
 public:
  String_t() = default;
  String_t(std::wstring const& text) : mText(text) {}  // NOLINT: a text converts

  std::wstring const& Str() const { return mText; }
  // The text, moved out.
  std::wstring Take() && { return std::move(mText); }

  // The text replaces this one only when it was read whole.
  void Read(doc::Input_t& in);
  void Write(doc::Output_t& out) const;
  // Writes the text as a String_t holding it would, without the copy.
  static void Write(doc::Output_t& out, std::wstring const& text);

  // Same length and the same code units.
  bool Equal(String_t const& other) const { return mText == other.mText; }

 private:
  std::wstring mText;
};

class OptionalString_t {
 public:
  OptionalString_t() = default;
  OptionalString_t(glo::Optional_t<std::wstring> const& text) : mText(text) {}  // NOLINT

  glo::Optional_t<std::wstring> const& Str() const { return mText; }

  // A present text replaces this one when read whole; an absent one leaves it as it was.
  void Read(doc::Input_t& in);
  void Write(doc::Output_t& out) const;

 private:
  glo::Optional_t<std::wstring> mText;
};

}  // namespace gdb
