// The collection's outline items as a model for the toolkit's tree view: My Collection as
// the one top row, each folder's children beneath it in the folder's order (built when the
// view first asks), the items' names and images, edits of a name handed to the item,
// folders writing their expanded state to the data store, and items put on the pasteboard
// in their archived form. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "GFI_CocoaUtils.h"

class QAbstractItemModel;
class QMimeData;
class QModelIndex;
class QTreeView;

class GFIOutlineModel {
 public:
  // The role under which an item's progress (100 while it has an image) is given.
  static constexpr int gcProgressRole = 0x0100 + 1;

  explicit GFIOutlineModel(std::unique_ptr<GFICocoaItem> root);
  ~GFIOutlineModel();
  GFIOutlineModel(const GFIOutlineModel&) = delete;
  GFIOutlineModel& operator=(const GFIOutlineModel&) = delete;

  QAbstractItemModel* model() const;
  GFICocoaItem& root() const { return *mRoot; }
  // The item of an index of the model; null for an invalid index.
  static GFICocoaItem* itemForIndex(const QModelIndex& index);
  QModelIndex indexForItem(GFICocoaItem& item) const;

  // Shows the model in the view: folders follow the view's expanding and collapsing, and
  // the folders the store holds open are expanded.
  void attach(QTreeView& view);

  // The pasteboard data of an item, and the item read back from pasteboard data (null when
  // the data holds none or bytes that make no item).
  static std::unique_ptr<QMimeData> mimeDataForItem(const GFICocoaItem& item);
  static std::unique_ptr<GFICocoaItem> itemFromMimeData(const QMimeData& data);

 private:
  class Impl_t;
  std::unique_ptr<GFICocoaItem> mRoot;
  std::unique_ptr<Impl_t> mImpl;
};
