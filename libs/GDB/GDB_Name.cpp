#include "GDB_Name.h"

#include <cstring>
#include <string_view>
#include <utility>

#include "BIN_Stream.h"
#include "DOC_Document.h"
#include "GDB_String.h"
#include "GLO_WString.h"

namespace gdb {

void Name_t::Str(std::wstring const& text) { Str(std::wstring(text)); }

void Name_t::Str(std::wstring&& text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && glo::IsWhitespace(text[first])) ++first;
  while (last > first && glo::IsWhitespace(text[last - 1])) --last;
  text.erase(last);
  text.erase(0, first);
  mText = std::move(text);
  // Root-locale Unicode upper case; a text that cannot be mapped stays as it is.
  mKey = glo::toupperstr(mText, win::SystemEncoding());
}

void Name_t::Read(doc::Input_t& in) {
  String_t text;
  text.Read(in);
  if (in.Stream().good()) Str(std::move(text).Take());
}

// The text's bytes up to a NUL, decoded as String_t::Read decodes them.
bool Name_t::Decode(std::span<unsigned char const>& bytes, unsigned short dataVersion) {
  if (bytes.empty()) return false;
  auto const* nul = static_cast<unsigned char const*>(std::memchr(bytes.data(), 0, bytes.size()));
  if (nul == nullptr) return false;
  auto const size = static_cast<std::size_t>(nul - bytes.data());
  Str(bin::DecodeText(std::string_view(reinterpret_cast<char const*>(bytes.data()), size), TextEncoding(dataVersion)));
  bytes = bytes.subspan(size + 1);
  return true;
}

void Name_t::Encode(std::vector<unsigned char>& to, unsigned short dataVersion) const {
  unsigned int const encoding = TextEncoding(dataVersion);
  // Most names are 7-bit text: its bytes go straight to the end of `to`.
  std::size_t const at = to.size();
  to.resize(at + mText.size() + 1);
  std::size_t const plain = bin::EncodePlainText(mText, encoding, to.data() + at);
  if (plain != std::wstring_view::npos) {
    to[at + plain] = 0;
    to.resize(at + plain + 1);
    return;
  }
  to.resize(at);
  std::string const bytes = bin::EncodeText(mText, encoding);
  to.insert(to.end(), bytes.begin(), bytes.end());
  to.push_back(0);
}

void Name_t::Write(doc::Output_t& out) const { String_t::Write(out, mText); }

}  // namespace gdb
