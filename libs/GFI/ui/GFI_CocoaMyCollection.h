// The outline item of the root folder, My Collection, over a collection database that it
// does not own.
#pragma once

#include "GFI_CocoaUtils.h"

class GFICocoaMyCollection : public GFICocoaItem {
 public:
  // Loads image 4 of the folder image list; no children yet. The database may be null (an
  // item read from the pasteboard): the item then has no children.
  GFICocoaMyCollection(const std::wstring& name, const gfi::Database_t* folderDb);
  ~GFICocoaMyCollection() override;
  // The item decoded from its archive: its name, image 4, no database.
  static std::unique_ptr<GFICocoaMyCollection> initWithCoder(const std::wstring& name);

  // Replaces the image with that image of the folder image list, announcing the change; a
  // missing image leaves the old one.
  void initImage(unsigned long index);

  std::wstring name() const override { return mName; }
  std::shared_ptr<const QImage> image() const override { return mImage; }
  gfi::ItemId_t itemId() const override;
  const Children_t* children() override;
  std::size_t count() override;
  bool leaf() override { return false; }
  void flushChildren() override;
  void setValue(const GUIProgressTextFieldCell::Value_t& value, const std::string& key) override;
  void encodeWithCoder(std::string& out) const override;

 private:
  std::wstring mName;
  std::shared_ptr<const QImage> mImage;
  std::unique_ptr<Children_t> mChildren;
  const gfi::Database_t* mFolderDb;
};
