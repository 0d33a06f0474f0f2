#include "GFI_CocoaList.h"

#include <variant>

#include "BASE_Exception.h"
#include "GDI_Exception.h"
#include "GFI_UiImages.h"

namespace gfi_cocoa_list {

// The folder image list's image of each list kind, 0 to 9.
constexpr unsigned long gcKindImages[] = {3, 1, 0, 2, 6, 7, 10, 3, 12, 14};

}  // namespace gfi_cocoa_list

GFICocoaList::GFICocoaList(int listId, const std::wstring& name, unsigned listType)
    : mListId(listId), mListName(name), mListType(listType) {
  setImageForSelected(false);
}

GFICocoaList::~GFICocoaList() = default;

bool GFICocoaList::isSmart() const {
  return mListType == gfi::List_t::UserSmartList || mListType == gfi::List_t::RecentDownloadsList ||
         mListType == gfi::List_t::UnlistedDataList;
}

void GFICocoaList::setImageForSelected(bool selected) {
  willChange("imageNameAndProgress");
  if (mListType > gfi::List_t::TripDayList) BASE_THROW(base::except::OutOfRange_t, L"");
  const unsigned long index = mListId < 0 ? (selected ? 5 : 4) : gfi_cocoa_list::gcKindImages[mListType];
  try {
    mListImage = gfi::ui::FolderListImage(index);
  } catch (const gdi::InvalidImage_t&) {
    // The old image stays.
  }
  didChange("imageNameAndProgress");
}

std::shared_ptr<const QImage> GFICocoaList::buttonImage() const {
  if (mListType != gfi::List_t::UserSmartList) return nullptr;
  return gfi::ui::NamedImage(L"GearTemplate");
}

void GFICocoaList::setName(const std::wstring& name) {
  willChange("imageNameAndProgress");
  mListName = name;
  didChange("imageNameAndProgress");
}

gfi::ItemId_t GFICocoaList::itemId() const { return gfi::ItemId_t(gfi::ItemId_t::ListItem, mListId); }

void GFICocoaList::setValue(const GUIProgressTextFieldCell::Value_t& value, const std::string& key) {
  if (key != "imageNameAndProgress") BASE_THROW(base::except::OutOfRange_t, L"undefined key");
  const auto* text = std::get_if<std::wstring>(&value);
  if (!text) return;
  const std::wstring trimmed = GFITrimmedName(*text);
  if (!trimmed.empty()) setName(trimmed);
}

void GFICocoaList::encodeWithCoder(std::string& out) const {
  gfi::ui::ArchiveHeader(out, 2);
  gfi::ui::ArchiveU32(out, static_cast<std::uint32_t>(mListId));
  gfi::ui::ArchiveName(out, mListName);
  gfi::ui::ArchiveU32(out, mListType);
}
