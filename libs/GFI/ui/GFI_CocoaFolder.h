// The outline item of a folder of the application's data store: its name, its type, its
// open flag and the image of its type (plain folders open or closed).
#pragma once

#include "GFI_CocoaUtils.h"

class GFICocoaFolder : public GFICocoaItem {
 public:
  // Reads the folder's type and open flag from the data store (a missing folder throws
  // the store's error), loads the five images, then picks the current one.
  GFICocoaFolder(int folderId, const std::wstring& name);
  ~GFICocoaFolder() override;
  // The item decoded from its archive: closed, with the image of its type.
  static std::unique_ptr<GFICocoaFolder> initWithCoder(int folderId, const std::wstring& name,
                                                       gfi::Folder_t::FolderType_t type);

  int folderId() const { return mFolderId; }
  gfi::Folder_t::FolderType_t folderType() const { return mFolderType; }
  bool isOpen() const { return mIsOpen; }
  // Stores the flag in the data store (not undoable) and picks the image anew.
  void setIsOpen(bool open);
  // Picks the current image by the folder's type, announcing the change.
  void refreshImage();
  // Changes the item's display name only, announcing the change.
  void setName(const std::wstring& name);

  std::wstring name() const override { return mFolderName; }
  std::shared_ptr<const QImage> image() const override { return mCurrentFolderImage; }
  gfi::ItemId_t itemId() const override;
  const Children_t* children() override;
  std::size_t count() override;
  bool leaf() override { return count() == 0; }
  void flushChildren() override;
  void setValue(const GUIProgressTextFieldCell::Value_t& value, const std::string& key) override;
  void encodeWithCoder(std::string& out) const override;

 private:
  struct Decoded_t {};
  GFICocoaFolder(Decoded_t, int folderId, const std::wstring& name, gfi::Folder_t::FolderType_t type);
  void initImages();

  int mFolderId;
  std::wstring mFolderName;
  gfi::Folder_t::FolderType_t mFolderType = gfi::Folder_t::PlainFolder;
  std::shared_ptr<const QImage> mCurrentFolderImage;
  std::shared_ptr<const QImage> mOpenFolderImage;
  std::shared_ptr<const QImage> mClosedFolderImage;
  std::shared_ptr<const QImage> mTripFolderImage;
  std::shared_ptr<const QImage> mHubFolderImage;
  std::shared_ptr<const QImage> mTravelDayFolderImage;
  std::unique_ptr<Children_t> mChildren;
  bool mIsOpen = false;
};
