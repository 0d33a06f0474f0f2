/*
 * Presents one folder of the data store as an outline item, keeping its own copy of the name, type
 * and open flag. Both constructors load the images first and then choose the current one, which
 * depends on the type and, for a plain folder, on the open flag and the children. The children are
 * built from the store when first asked for and kept until they are flushed. Changes to the image,
 * name or children are bracketed by willChange and didChange so that observers can follow. Opening
 * or closing is written through to the store, while a new name stays in the item.
 */
#include "GFI_CocoaFolder.h"

#include <variant>

#include "BASE_Exception.h"
#include "GDI_Exception.h"
#include "GFI_AppDatabase.h"
#include "GFI_UiImages.h"
#include "WIN_SystemInfo.h"

namespace gfi_cocoa_folder {

// How one image is found: the name it is looked up and kept under, the number it is loaded by when
// the name is unknown, and the text logged when loading throws.
struct FolderImage_t {
  const wchar_t* name;
  unsigned long number;
  const wchar_t* missing;
};

// The five images in the order they load: open, closed, trip, hub, travel day.
constexpr FolderImage_t gcImages[] = {
    {L"GFI_FolderListOpen", 9, L"GFI_CocoaFolder initImages: Open Folder Image not found"},
    {L"GFI_FolderListClosed", 8, L"GFI_CocoaFolder initImages: Closed Folder Image not found"},
    {L"GFI_TripFolder", 13, L"GFI_CocoaFolder initImages: Trip Folder Image not found"},
    {L"GFI_HubFolder", 15, L"GFI_CocoaFolder initImages: Hub Folder Image not found"},
    {L"GFI_TravelDayFolderImage", 16, L"GFI_CocoaFolder initImages: Travel Day Folder Image not found"},
};

}  // namespace gfi_cocoa_folder

GFICocoaFolder::GFICocoaFolder(int folderId, const std::wstring& name) : mFolderId(folderId), mFolderName(name) {
  const gfi::Folder_t& folder = gfi::AppDatabase().GetFolder(folderId);
  // The type and open flag must be set before refreshImage, which reads both. For an open plain
  // folder that call already builds the children.
  mFolderType = folder.Type();
  mIsOpen = folder.IsOpen();
  initImages();
  refreshImage();
}

// Does not ask the store for the folder. The open flag keeps its default of false, so a plain
// folder gets the closed image and its children are not built here.
GFICocoaFolder::GFICocoaFolder(Decoded_t, int folderId, const std::wstring& name, gfi::Folder_t::FolderType_t type)
    : mFolderId(folderId), mFolderName(name), mFolderType(type) {
  initImages();
  refreshImage();
}

GFICocoaFolder::~GFICocoaFolder() = default;

std::unique_ptr<GFICocoaFolder> GFICocoaFolder::initWithCoder(int folderId, const std::wstring& name,
                                                              gfi::Folder_t::FolderType_t type) {
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<GFICocoaFolder>(new GFICocoaFolder(Decoded_t{}, folderId, name, type));
}

void GFICocoaFolder::initImages() {
  // These members must stay in the order of gcImages, as the loop pairs the two arrays by index.
  std::shared_ptr<const QImage>* const kept[] = {&mOpenFolderImage, &mClosedFolderImage, &mTripFolderImage,
                                                 &mHubFolderImage, &mTravelDayFolderImage};
  for (std::size_t i = 0; i < 5; ++i) {
    const auto& image = gfi_cocoa_folder::gcImages[i];
    // An image already kept under the name is shared by all folder items that ask for it.
    std::shared_ptr<const QImage> found = gfi::ui::NamedImage(image.name);
    if (!found) {
      try {
        found = gfi::ui::FolderListImage(image.number);
        // Kept under the name, so that later requests by name find it.
        if (found) gfi::ui::SetNamedImage(image.name, found);
      } catch (const gdi::InvalidImage_t&) {
        // After the log entry the member stays null and the loop goes on, so one bad image does
        // not stop the others. Any other exception leaves the constructor.
        win::Log(std::wstring(image.missing));
      }
    }
    *kept[i] = found;
  }
}

void GFICocoaFolder::refreshImage() {
  willChange("imageNameAndProgress");
  switch (mFolderType) {
    // An open folder without children shows the closed image as well.
    case gfi::Folder_t::PlainFolder:
      // A closed folder shows the closed image without building its children.
      mCurrentFolderImage = mIsOpen && count() > 0 ? mOpenFolderImage : mClosedFolderImage;
      break;
    case gfi::Folder_t::TripFolder: mCurrentFolderImage = mTripFolderImage; break;
    case gfi::Folder_t::HubFolder: mCurrentFolderImage = mHubFolderImage; break;
    case gfi::Folder_t::TravelDayFolder: mCurrentFolderImage = mTravelDayFolderImage; break;
    // A type not listed here keeps the image chosen before.
    default: break;
  }
  didChange("imageNameAndProgress");
}

void GFICocoaFolder::setIsOpen(bool open) {
  mIsOpen = open;
  if (open) {
    gfi::AppDatabase().OpenFolder(mFolderId);
  } else {
    gfi::AppDatabase().CloseFolder(mFolderId);
  }
  // Has to follow the change of mIsOpen, from which the image is chosen.
  refreshImage();
}

void GFICocoaFolder::setName(const std::wstring& name) {
  willChange("imageNameAndProgress");
  mFolderName = name;
  didChange("imageNameAndProgress");
}

gfi::ItemId_t GFICocoaFolder::itemId() const { return gfi::ItemId_t(gfi::ItemId_t::FolderItem, mFolderId); }

// Later changes in the store do not show in the kept list until flushChildren drops it. That call
// also ends the life of the list returned here.
const GFICocoaItem::Children_t* GFICocoaFolder::children() {
  if (!mChildren) {
    gfi::Database_t& store = gfi::AppDatabase();
    mChildren = std::make_unique<Children_t>(
        GFICocoaUtils::cocoaObjectsWithOrderedItems(store.OrderedChildren(mFolderId), store));
    adopt(*mChildren);
  }
  return mChildren.get();
}

// Counting builds the children if they are not there yet, and leaf() does so through this method.
std::size_t GFICocoaFolder::count() { return children()->size(); }

void GFICocoaFolder::flushChildren() {
  willChange("children");
  mChildren.reset();
  didChange("children");
}

void GFICocoaFolder::setValue(const GUIProgressTextFieldCell::Value_t& value, const std::string& key) {
  // This is the one key that can be edited. A value under it that is not text is ignored without
  // an error.
  if (key != "imageNameAndProgress") BASE_THROW(base::except::OutOfRange_t, L"undefined key");
  const auto* text = std::get_if<std::wstring>(&value);
  // A folder keeps the blanks of the edit; white space alone changes nothing.
  if (text && !GFITrimmedName(*text).empty()) setName(*text);
}

// Writes the id, then the name, then the type. The open flag is left out, which is why a decoded
// item starts closed.
void GFICocoaFolder::encodeWithCoder(std::string& out) const {
  gfi::ui::ArchiveHeader(out, 1);
  gfi::ui::ArchiveU32(out, static_cast<std::uint32_t>(mFolderId));
  gfi::ui::ArchiveName(out, mFolderName);
  gfi::ui::ArchiveU32(out, static_cast<std::uint32_t>(mFolderType));
}
