#include "GDB_Name.h"

#include <cstring>
#include <string_view>
#include <utility>

#include "BIN_Stream.h"
#include "DOC_Document.h"
#include "GDB_String.h"
#include "GLO_WString.h"

namespace gdb {

void Name_t::Str(std::wstring const& text) {
  mText = text;
  Normalise();
}

void Name_t::Str(std::wstring&& text) {
  mText = std::move(text);
  Normalise();
}

void Name_t::Normalise() {
  // Printable 7-bit characters are never white space; most names begin and end with one.
  auto white = [](wchar_t c) { return !(c > 0x20 && c < 0x7F) && glo::IsWhitespace(c); };
  std::size_t first = 0;
  std::size_t last = mText.size();
  while (first < last && white(mText[first])) ++first;
  while (last > first && white(mText[last - 1])) --last;
  if (last != mText.size()) mText.erase(last);
  if (first != 0) mText.erase(0, first);
  // Root-locale Unicode upper case; a text that cannot be mapped stays as it is.
  glo::toupperstr(mText, win::SystemEncoding(), mKey);
}

void Name_t::Read(doc::Input_t& in) {
  String_t text;
  text.Read(in);
  if (in.Stream().good()) Str(std::move(text).Take());
}

// The text's bytes up to a NUL, decoded as String_t::Read decodes them.
bool Name_t::Decode(std::span<unsigned char const>& bytes, unsigned short dataVersion) {
  std::span<unsigned char const> rest = bytes;
  if (!Skip(rest)) return false;
  std::size_t const size = bytes.size() - rest.size() - 1;
  bin::DecodeText(std::string_view(reinterpret_cast<char const*>(bytes.data()), size), TextEncoding(dataVersion), mText);
  Normalise();
  bytes = rest;
  return true;
}

bool Name_t::Skip(std::span<unsigned char const>& bytes) {
  if (bytes.empty()) return false;
  auto const* nul = static_cast<unsigned char const*>(std::memchr(bytes.data(), 0, bytes.size()));
  if (nul == nullptr) return false;
  bytes = bytes.subspan(static_cast<std::size_t>(nul - bytes.data()) + 1);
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
