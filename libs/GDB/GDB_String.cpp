/*
 * Converts texts between wide strings in memory and narrow bytes in a document. Each read or write
 * first sets the stream's encoding from the document's data version, so a text never depends on
 * the encoding an earlier field left behind. The optional form puts a presence flag ahead and
 * leaves the text itself to the plain form.
 */
#include "GDB_String.h"

#include "DOC_Document.h"
#include "GDB_Versioned.h"

namespace gdb {

namespace gdb_string {
// The first data version whose texts are UTF-8.
constexpr unsigned short kFirstUtf8Version = 109;
}  // namespace gdb_string

win::StringEncoding_t const& LegacyTextEncoding() {
  static const win::StringEncoding_t encoding = win::gcEncodingWindowsLatin1;
  return encoding;
}

win::StringEncoding_t const& TextEncoding(unsigned short dataVersion) {
  using namespace gdb_string;
  return dataVersion >= kFirstUtf8Version ? win::Utf8Encoding() : LegacyTextEncoding();
}

void SetTextEncoding(doc::Input_t& in) { in.Stream().encodingg(TextEncoding(DataVersion(in))); }
void SetTextEncoding(doc::Output_t& out) { out.Stream().encodingp(TextEncoding(DataVersion(out))); }

void String_t::Read(doc::Input_t& in) {
  SetTextEncoding(in);
  std::wstring text;
  in.Stream() >> text;
  if (in.Stream().good()) mText = std::move(text);
}

void String_t::Write(doc::Output_t& out) const { Write(out, mText); }

void String_t::Write(doc::Output_t& out, std::wstring const& text) {
  SetTextEncoding(out);
  out.Stream() << text;
}

void OptionalString_t::Read(doc::Input_t& in) {
  bool present = false;
  in.Stream() >> present;
  if (!in.Stream().good()) return;
  // After a 0 flag, a document with placeholders still holds a text; it must be consumed, or the
  // next field would start at its bytes.
  if (!present && !HasPlaceholders(in)) return;
  String_t text;
  text.Read(in);
  // A placeholder's text is dropped here.
  if (present && in.Stream().good()) mText.Value(text.Str());
}

void OptionalString_t::Write(doc::Output_t& out) const {
  if (mText.IsKnown()) {
    out.Stream() << true;
    String_t::Write(out, mText.Value());
    return;
  }
  out.Stream() << false;
  if (HasPlaceholders(out)) String_t().Write(out);
}

}  // namespace gdb
