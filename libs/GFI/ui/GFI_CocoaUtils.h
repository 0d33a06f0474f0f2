// The outline items of the collection: one for the root folder (My Collection), one per
// folder and one per list. Each gives its display name, its image, its children (built on
// first request and kept until flushChildren), its identity, the pasteboard type for
// dragging it and the combined value of the kit's image-and-text cell. Observers hear
// before and after each change of "imageNameAndProgress" (the name or the image) and of
// "children". The items hold ids, names, kinds and images only; everything else is read
// from the collection when needed. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GFI_Items.h"
#include "GUI_ItemProtocol.h"

namespace gfi {
class Database_t;
}

class GFICocoaItem;

// The identity of an outline item in the collection.
class GFIItemProtocol {
 public:
  virtual ~GFIItemProtocol();
  virtual gfi::ItemId_t itemId() const = 0;
};

// Told before and after an item's "imageNameAndProgress" or "children" change.
class GFIItemObserver {
 public:
  virtual ~GFIItemObserver();
  virtual void itemWillChange(GFICocoaItem& item, const std::string& key) = 0;
  virtual void itemDidChange(GFICocoaItem& item, const std::string& key) = 0;
};


class GFICocoaItem : public GUIItemProtocol, public GFIItemProtocol {
 public:
  using Children_t = std::vector<std::unique_ptr<GFICocoaItem>>;

  ~GFICocoaItem() override;

  // The item's image; null when it has none.
  virtual std::shared_ptr<const QImage> image() const = 0;
  // The child items, built on the first call; null for a list.
  virtual const Children_t* children() { return nullptr; }
  virtual std::size_t count() { return 0; }
  virtual bool leaf() { return true; }
  virtual void flushChildren() {}
  // The pasteboard type of dragged collection items.
  const std::string& supportedDragType() const;
  // The combined value: image, name and progress 100; empty without an image.
  GUIProgressCellValue_t imageNameAndProgress() const override;
  // An edit handed back by the cell under `key`. Keys other than "imageNameAndProgress"
  // throw base::except::OutOfRange_t, as an undefined key does.
  virtual void setValue(const GUIProgressTextFieldCell::Value_t& value, const std::string& key) = 0;
  // The byte form of the item on the pasteboard (its archive).
  virtual void encodeWithCoder(std::string& out) const = 0;

  // The item whose children hold this one; null for a top item.
  GFICocoaItem* parent() const { return mParent; }
  // Observers are not owned; children built later get the observers of their parent.
  void addObserver(GFIItemObserver* observer);
  void removeObserver(GFIItemObserver* observer);

 protected:
  void willChange(const std::string& key);
  void didChange(const std::string& key);
  // Gives the new children this item as parent and its observers.
  void adopt(Children_t& children);

 private:
  GFICocoaItem* mParent = nullptr;
  std::vector<GFIItemObserver*> mObservers;
};

class GFICocoaUtils {
 public:
  // One item per child, in order: a list item for a list, a folder item for a folder,
  // nothing for other kinds. A list or folder that cannot be fetched with an error of the
  // collection's own family is logged and left out; other errors pass on.
  static GFICocoaItem::Children_t cocoaObjectsWithOrderedItems(const gfi::OrderedItems_t& items,
                                                               const gfi::Database_t& database);
  // The item archived in the bytes; null for bytes that are cut, too long, or name an
  // unknown item, kind or folder type.
  static std::unique_ptr<GFICocoaItem> itemWithArchive(const std::string& bytes);
  // At most this many bytes make an archive.
  static constexpr std::size_t gcMaxArchiveSize = 64 * 1024;
};

namespace gfi::ui {
// The pieces of the items' archives: the header naming the item (0 My Collection, 1 folder,
// 2 list), a 32-bit number, a name.
void ArchiveHeader(std::string& out, std::uint8_t item);
void ArchiveU32(std::string& out, std::uint32_t value);
void ArchiveName(std::string& out, const std::wstring& name);
}  // namespace gfi::ui

// White space and line breaks taken off both ends.
std::wstring GFITrimmedName(const std::wstring& text);
