// The outline item of a list: its id, name, kind and the image of its kind.
#pragma once

#include "GFI_CocoaUtils.h"

class GFICocoaList : public GFICocoaItem {
 public:
  // Sets the plain form of the image.
  GFICocoaList(int listId, const std::wstring& name, unsigned listType);
  ~GFICocoaList() override;

  int listId() const { return mListId; }
  unsigned listType() const { return mListType; }
  // Kinds 3, 5 and 8.
  bool isSmart() const;
  // Takes the image of the list's id and kind in its plain or selected form, announcing
  // the change. A kind outside 0 to 9 throws base::except::OutOfRange_t after the
  // announcement; a missing image leaves the old one.
  void setImageForSelected(bool selected);
  // The gear template image for a user smart list; null for other kinds.
  std::shared_ptr<const QImage> buttonImage() const;
  void setName(const std::wstring& name);

  std::wstring name() const override { return mListName; }
  std::shared_ptr<const QImage> image() const override { return mListImage; }
  gfi::ItemId_t itemId() const override;
  void setValue(const GUIProgressTextFieldCell::Value_t& value, const std::string& key) override;
  void encodeWithCoder(std::string& out) const override;

 private:
  int mListId;
  std::wstring mListName;
  unsigned mListType;
  std::shared_ptr<const QImage> mListImage;
};
