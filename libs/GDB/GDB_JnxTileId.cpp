#include "GDB_JnxTileId.h"

#include <algorithm>
#include <cstring>

#include "DOC_Document.h"
#include "GDB_OldOverlay.h"
#include "WIN_Encoding.h"

namespace gdb {

JnxTileId_t::JnxTileId_t(OldGroundOverlayId_t const& old) : mKey(win::ToNarrow(old.text, win::AsciiEncoding())) {}

std::wstring JnxTileId_t::String() const {
  // The key is ASCII; a byte beyond it shows as the replacement character.
  std::wstring text = L"JNX Tile: ";
  for (unsigned char c : mKey) text.push_back(c < 0x80 ? static_cast<wchar_t>(c) : L'\uFFFD');
  return text;
}

bool JnxTileId_t::LessThan(JnxTileId_t const& other) const {
  const std::size_t common = std::min(mKey.size(), other.mKey.size());
  const int order = std::memcmp(mKey.data(), other.mKey.data(), common);
  return order != 0 ? order < 0 : mKey.size() < other.mKey.size();
}

void JnxTileId_t::Read(doc::Input_t& in) {
  std::string key;
  in.Stream() >> key;
  if (in.Stream().good()) mKey = std::move(key);
}

void JnxTileId_t::Write(doc::Output_t& out) const { out.Stream() << mKey; }

}  // namespace gdb
