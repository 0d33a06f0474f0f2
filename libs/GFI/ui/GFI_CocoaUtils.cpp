#include "GFI_CocoaUtils.h"

#include <algorithm>
#include <cstdint>
#include <cwctype>
#include <utility>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "GFI_CocoaFolder.h"
#include "GFI_CocoaList.h"
#include "GFI_CocoaMyCollection.h"
#include "GFI_Database.h"
#include "GLO_Exception.h"
#include "WIN_Pasteboard.h"
#include "WIN_SystemInfo.h"

// ---- Items --------------------------------------------------------------------------------

GFIItemProtocol::~GFIItemProtocol() = default;
GFIItemObserver::~GFIItemObserver() = default;
GFICocoaItem::~GFICocoaItem() = default;

const std::string& GFICocoaItem::supportedDragType() const { return win::PasteboardDraggingData(); }

GUIProgressCellValue_t GFICocoaItem::imageNameAndProgress() const {
  // The pairs end at the first missing value: without an image the value is empty.
  GUIProgressCellValue_t value;
  value.image = image();
  if (!value.image) return value;
  value.name = name();
  value.progress = 100;
  return value;
}

void GFICocoaItem::addObserver(GFIItemObserver* observer) {
  if (std::find(mObservers.begin(), mObservers.end(), observer) == mObservers.end()) mObservers.push_back(observer);
}

void GFICocoaItem::removeObserver(GFIItemObserver* observer) {
  mObservers.erase(std::remove(mObservers.begin(), mObservers.end(), observer), mObservers.end());
}

void GFICocoaItem::willChange(const std::string& key) {
  const auto observers = mObservers;
  for (GFIItemObserver* observer : observers) observer->itemWillChange(*this, key);
}

void GFICocoaItem::didChange(const std::string& key) {
  const auto observers = mObservers;
  for (GFIItemObserver* observer : observers) observer->itemDidChange(*this, key);
}

void GFICocoaItem::adopt(Children_t& children) {
  for (auto& child : children) {
    child->mParent = this;
    for (GFIItemObserver* observer : mObservers) child->addObserver(observer);
  }
}

std::wstring GFITrimmedName(const std::wstring& text) {
  auto blank = [](wchar_t c) {
    return std::iswspace(static_cast<wint_t>(c)) || c == L'\u00A0' || c == L'\u0085' || c == L'\u2028' ||
           c == L'\u2029' || c == L'\u3000' || (c >= L'\u2000' && c <= L'\u200A') || c == L'\u202F' ||
           c == L'\u205F';
  };
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// ---- Children -----------------------------------------------------------------------------

GFICocoaItem::Children_t GFICocoaUtils::cocoaObjectsWithOrderedItems(const gfi::OrderedItems_t& items,
                                                                     const gfi::Database_t& database) {
  GFICocoaItem::Children_t made;
  for (const gfi::ItemId_t& item : items) {
    if (item.Kind() == gfi::ItemId_t::ListItem) {
      try {
        const gfi::List_t& list = database.GetList(item.Id());
        made.push_back(std::make_unique<GFICocoaList>(item.Id(), list.Name().Str(), unsigned(list.Type())));
      } catch (const glo::Exception_t& error) {
        win::Log(L"Warning: List exception while building cocoa ordered items: " + error.Message());
      }
    } else if (item.Kind() == gfi::ItemId_t::FolderItem) {
      try {
        const gfi::Folder_t& folder = database.GetFolder(item.Id());
        made.push_back(std::make_unique<GFICocoaFolder>(item.Id(), folder.Name().Str()));
      } catch (const glo::Exception_t& error) {
        win::Log(L"Warning: Folder exception while building cocoa ordered items: " + error.Message());
      }
    }
  }
  return made;
}

// ---- Archives -----------------------------------------------------------------------------
//
// The byte form: "GFIO", the format version 1, the item (0 My Collection, 1 folder, 2 list),
// then its fields in the archive's order: the root its name; a folder its id, name and
// folder type; a list its id, name and kind. Numbers are 32-bit little-endian; a name is
// its UTF-8 byte count, then the bytes. Nothing may follow.

namespace gfi_cocoa_utils {

constexpr char gcMagic[4] = {'G', 'F', 'I', 'O'};
constexpr std::uint8_t gcVersion = 1;

void PutU32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

class Reader_t {
 public:
  // Reads the bytes from the given place on; they must outlive the reader.
  Reader_t(const std::string& bytes, std::size_t at) : mBytes(bytes), mAt(at) {}
  bool U8(std::uint8_t& value) {
    if (mAt + 1 > mBytes.size()) return false;
    value = static_cast<std::uint8_t>(mBytes[mAt++]);
    return true;
  }
  bool U32(std::uint32_t& value) {
    if (mAt + 4 > mBytes.size()) return false;
    value = 0;
    for (int i = 0; i < 4; ++i) value |= std::uint32_t(static_cast<std::uint8_t>(mBytes[mAt + i])) << (8 * i);
    mAt += 4;
    return true;
  }
  bool Name(std::wstring& name) {
    std::uint32_t length = 0;
    if (!U32(length) || length > mBytes.size() - mAt) return false;
    const std::string utf8 = mBytes.substr(mAt, length);
    mAt += length;
    if (!ValidUtf8(utf8)) return false;
    name = base::string::FromUtf8(utf8);
    return true;
  }
  bool AtEnd() const { return mAt == mBytes.size(); }

 private:
  // Well-formed UTF-8 of scalar values only (no surrogates, nothing above U+10FFFF).
  static bool ValidUtf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
      const auto c = static_cast<unsigned char>(text[i]);
      std::size_t extra = 0;
      std::uint32_t value = 0;
      if (c < 0x80) {
        ++i;
        continue;
      } else if ((c & 0xE0) == 0xC0) {
        extra = 1;
        value = c & 0x1F;
      } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        value = c & 0x0F;
      } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        value = c & 0x07;
      } else {
        return false;
      }
      if (i + extra >= text.size()) return false;
      for (std::size_t k = 1; k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return false;
        value = (value << 6) | (next & 0x3F);
      }
      const std::uint32_t minimum = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
      if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
      i += extra + 1;
    }
    return true;
  }

  const std::string& mBytes;
  std::size_t mAt;
};

}  // namespace gfi_cocoa_utils

namespace gfi::ui {

void ArchiveHeader(std::string& out, std::uint8_t item) {
  out.append(gfi_cocoa_utils::gcMagic, sizeof gfi_cocoa_utils::gcMagic);
  out.push_back(static_cast<char>(gfi_cocoa_utils::gcVersion));
  out.push_back(static_cast<char>(item));
}

void ArchiveU32(std::string& out, std::uint32_t value) { gfi_cocoa_utils::PutU32(out, value); }

void ArchiveName(std::string& out, const std::wstring& name) {
  const std::string utf8 = base::string::ToUtf8(name);
  gfi_cocoa_utils::PutU32(out, static_cast<std::uint32_t>(utf8.size()));
  out += utf8;
}

}  // namespace gfi::ui

std::unique_ptr<GFICocoaItem> GFICocoaUtils::itemWithArchive(const std::string& bytes) {
  if (bytes.size() < 6 || bytes.size() > gcMaxArchiveSize) return nullptr;
  if (bytes.compare(0, 4, gfi_cocoa_utils::gcMagic, 4) != 0) return nullptr;
  gfi_cocoa_utils::Reader_t in(bytes, 4);
  std::uint8_t version = 0;
  std::uint8_t item = 0;
  if (!in.U8(version) || version != gfi_cocoa_utils::gcVersion || !in.U8(item)) return nullptr;
  std::uint32_t id = 0;
  std::uint32_t kind = 0;
  std::wstring name;
  switch (item) {
    case 0:
      if (!in.Name(name) || !in.AtEnd()) return nullptr;
      return GFICocoaMyCollection::initWithCoder(name);
    case 1:
      if (!in.U32(id) || !in.Name(name) || !in.U32(kind) || !in.AtEnd()) return nullptr;
      if (kind > std::uint32_t(gfi::Folder_t::TravelDayFolder)) return nullptr;
      return GFICocoaFolder::initWithCoder(static_cast<int>(id), name, gfi::Folder_t::FolderType_t(kind));
    case 2:
      if (!in.U32(id) || !in.Name(name) || !in.U32(kind) || !in.AtEnd()) return nullptr;
      if (kind > std::uint32_t(gfi::List_t::TripDayList)) return nullptr;
      return std::make_unique<GFICocoaList>(static_cast<int>(id), name, kind);
    default:
      return nullptr;
  }
}
