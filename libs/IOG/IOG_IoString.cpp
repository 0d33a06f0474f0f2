#include "IOG_IoString.h"

#include <algorithm>

#include "BIN_Stream.h"
#include "GLO_WString.h"
#include "WIN_Encoding.h"

namespace iog {

std::string CutText(const std::wstring& text, std::size_t limit) {
  std::string bytes;
  for (wchar_t c : text) {
    const std::string one = bin::EncodeText(std::wstring(1, c), win::SystemEncoding());
    if (bytes.size() + one.size() > limit) break;
    bytes += one;
  }
  return bytes;
}

std::wstring TrimIdentifier(std::wstring text) {
  while (!text.empty() && text.back() == L' ') text.pop_back();
  while (!text.empty() && text.back() == L'_') text.pop_back();
  return text;
}

FixedIoString_t::~FixedIoString_t() = default;

void FixedIoString_t::Read(bin::istream& in) {
  std::string bytes(mWidth, '\0');
  in.BinInput(bytes.data(), mWidth);
  if (!in.good()) return;
  bytes.erase(std::remove(bytes.begin(), bytes.end(), '\0'), bytes.end());
  mText = TrimIdentifier(bin::DecodeText(bytes, win::SystemEncoding()));
}

void FixedIoString_t::Write(bin::ostream& out) const {
  std::string bytes = CutText(glo::toupperstr(mText, win::SystemEncoding()), mWidth);
  bytes.resize(mWidth, ' ');
  out.BinOutput(bytes.data(), bytes.size());
}

void IdentFixedIoString_t::RemoveSpaces() { mText.erase(std::remove(mText.begin(), mText.end(), L' '), mText.end()); }

void IdentVariableIoString_t::Read(bin::istream& in) {
  std::string bytes;
  while (bytes.size() < mMaximum) {
    unsigned char c = 0;
    in >> c;
    if (!in.good()) return;
    if (c == 0) break;
    bytes += static_cast<char>(c);
  }
  mText = TrimIdentifier(bin::DecodeText(bytes, win::SystemEncoding()));
}

void IdentVariableIoString_t::Write(bin::ostream& out) const {
  const std::string bytes = CutText(mText, mMaximum - 1);
  out.BinOutput(bytes.data(), bytes.size());
  out << static_cast<unsigned char>(0);
}

}  // namespace iog
