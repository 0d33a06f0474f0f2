/*
 * Packs a gauge's relative file name and data kind into a property-list dictionary and reads them
 * back when a drag is dropped. Serialised bytes pass a size limit and the parser, then go to the
 * dictionary overload, so both ways in end at the same name and kind checks. Writing checks
 * nothing, so a bad item is refused only on reading, as an empty optional.
 */
#include "CW_GaugeDragItem.h"

#include <algorithm>
#include <cstdint>

#include "BASE_Utf.h"
#include "WIN_Pasteboard.h"

namespace cw_gauge_drag_item {

// Drags carry a small dictionary; anything much larger is not one of ours.
constexpr size_t cMaxItemBytes = 64 * 1024;
constexpr size_t cMaxNameBytes = 4096;

// A relative path of plain names: no root, no empty, "." or ".." component, no NUL.
bool IsPlainRelativePath(const std::string& path) {
  if (path.empty() || path.size() > cMaxNameBytes || path.front() == '/') return false;
  if (path.find('\0') != std::string::npos) return false;
  size_t start = 0;
  // Running up to and including size() lets a trailing slash yield an empty last part: "a/b"
  // passes as "a" and "b", while "a/" leaves start at 2, equal to the size, and is refused.
  while (start <= path.size()) {
    const size_t end = std::min(path.find('/', start), path.size());
    const std::string_view part(path.data() + start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

bool IsDataKind(int64_t value) {
  // The range is tested on the 64-bit number, before the cast to the enum, and holds only while
  // none and currentLapNumberOverTotalLapCount enclose the valid kinds.
  return value > static_cast<int>(hud::ValueDataType_t::none) &&
         value <= static_cast<int>(hud::ValueDataType_t::currentLapNumberOverTotalLapCount);
}

}  // namespace cw_gauge_drag_item

namespace cw {

fnd::PlistValue_t WriteGaugeDragItem(const std::wstring& relativePath, int valueDataType) {
  fnd::PlistDictionary_t entries;
  entries[win::PasteboardKavoGaugeItemValueDataTypeKey()] = fnd::PlistValue_t::Integer(valueDataType);
  entries[win::PasteboardKavoGaugeItemFilenameKey()] = fnd::PlistValue_t::String(base::string::ToUtf8(relativePath));
  return fnd::PlistValue_t::Dictionary(std::move(entries));
}

std::optional<GaugeDragItem_t> ReadGaugeDragItem(const fnd::PlistValue_t& list) {
  const fnd::PlistDictionary_t* entries = list.GetDictionary();
  if (entries == nullptr) return std::nullopt;
  const auto name = entries->find(win::PasteboardKavoGaugeItemFilenameKey());
  const auto kind = entries->find(win::PasteboardKavoGaugeItemValueDataTypeKey());
  if (name == entries->end() || kind == entries->end()) return std::nullopt;
  const std::string* text = name->second.GetString();
  const int64_t* number = kind->second.GetInteger();
  if (text == nullptr || !number) return std::nullopt;
  if (!cw_gauge_drag_item::IsPlainRelativePath(*text) || !cw_gauge_drag_item::IsDataKind(*number)) {
    return std::nullopt;
  }
  GaugeDragItem_t item;
  item.fileName = base::string::FromUtf8(*text);
  item.valueDataType = static_cast<hud::ValueDataType_t>(*number);
  return item;
}

std::optional<GaugeDragItem_t> ReadGaugeDragItem(std::string_view bytes) {
  // Checked before parsing, so an oversized drag never reaches the parser.
  if (bytes.size() > cw_gauge_drag_item::cMaxItemBytes) return std::nullopt;
  const std::optional<fnd::PlistValue_t> list = fnd::ParsePropertyList(bytes);
  if (!list) return std::nullopt;
  return ReadGaugeDragItem(*list);
}

}  // namespace cw
