#include "GDB_Name.h"

#include "DOC_Document.h"
#include "GDB_String.h"
#include "GLO_WString.h"

namespace gdb {

void Name_t::Str(std::wstring const& text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && glo::IsWhitespace(text[first])) ++first;
  while (last > first && glo::IsWhitespace(text[last - 1])) --last;
  mText = text.substr(first, last - first);
  // Root-locale Unicode upper case; a text that cannot be mapped stays as it is.
  mKey = glo::toupperstr(mText, win::SystemEncoding());
}

void Name_t::Read(doc::Input_t& in) {
  String_t text;
  text.Read(in);
  if (in.Stream().good()) Str(text.Str());
}

void Name_t::Write(doc::Output_t& out) const { String_t::Write(out, mText); }

}  // namespace gdb
