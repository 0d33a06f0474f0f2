#include "GFI_CocoaMyCollection.h"

#include <variant>

#include "BASE_Exception.h"
#include "GDI_Exception.h"
#include "GFI_Database.h"
#include "GFI_Identifiers.h"
#include "GFI_UiImages.h"

namespace gfi_cocoa_my_collection {
constexpr unsigned long gcRootImage = 4;
}

GFICocoaMyCollection::GFICocoaMyCollection(const std::wstring& name, const gfi::Database_t* folderDb)
    : mName(name), mFolderDb(folderDb) {
  initImage(gfi_cocoa_my_collection::gcRootImage);
}

GFICocoaMyCollection::~GFICocoaMyCollection() = default;

std::unique_ptr<GFICocoaMyCollection> GFICocoaMyCollection::initWithCoder(const std::wstring& name) {
  return std::make_unique<GFICocoaMyCollection>(name, nullptr);
}

void GFICocoaMyCollection::initImage(unsigned long index) {
  willChange("imageNameAndProgress");
  try {
    mImage = gfi::ui::FolderListImage(index);
  } catch (const gdi::InvalidImage_t&) {
    // The old image stays.
  }
  didChange("imageNameAndProgress");
}

gfi::ItemId_t GFICocoaMyCollection::itemId() const { return gfi::ItemId_t(gfi::ItemId_t::FolderItem, gfi::gcAllData); }

const GFICocoaItem::Children_t* GFICocoaMyCollection::children() {
  if (!mChildren) {
    mChildren = std::make_unique<Children_t>();
    // An item without a database (read from the pasteboard) has no children.
    if (mFolderDb) {
      *mChildren = GFICocoaUtils::cocoaObjectsWithOrderedItems(mFolderDb->OrderedChildren(gfi::gcAllData), *mFolderDb);
    }
    adopt(*mChildren);
  }
  return mChildren.get();
}

std::size_t GFICocoaMyCollection::count() { return children()->size(); }

void GFICocoaMyCollection::flushChildren() {
  willChange("children");
  mChildren.reset();
  didChange("children");
}

void GFICocoaMyCollection::setValue(const GUIProgressTextFieldCell::Value_t& value, const std::string& key) {
  const auto* text = std::get_if<std::wstring>(&value);
  if (key != "imageNameAndProgress" || !text) BASE_THROW(base::except::OutOfRange_t, L"undefined key");
  // Taken as it is: no trimming, no announcement.
  mName = *text;
}

void GFICocoaMyCollection::encodeWithCoder(std::string& out) const {
  gfi::ui::ArchiveHeader(out, 0);
  gfi::ui::ArchiveName(out, mName);
}
