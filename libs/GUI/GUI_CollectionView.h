// A collection view: item views laid out in rows of equal cells, with a selection of items,
// and the kit's behaviours over it: items that forward their selected state to their
// represented object and their view, selecting without telling the objects, finding an
// item's object by its view, hit testing at a screen point, and a variant whose empty space
// ignores clicks. Main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "AK_Geometry.h"

class GUICollectionView;
class QPainter;
class QWidget;

// What an item represents. Objects that want to know their selection adopt
// GUISelectableItemRepresentedObject as well.
class GUIRepresentedObject {
 public:
  virtual ~GUIRepresentedObject() = default;
};

class GUISelectableItemRepresentedObject {
 public:
  virtual ~GUISelectableItemRepresentedObject() = default;
  virtual void setSelected(bool selected) = 0;
};

class GUICollectionViewItem {
 public:
  // `view` is owned by the collection view once the item is added.
  GUICollectionViewItem(QWidget* view, GUIRepresentedObject* representedObject);
  virtual ~GUICollectionViewItem();

  QWidget* view() const { return mView; }
  GUIRepresentedObject* representedObject() const { return mRepresentedObject; }
  GUICollectionView* collectionView() const { return mCollectionView; }
  bool isSelected() const { return mSelected; }
  virtual void setSelected(bool selected) { mSelected = selected; }

 private:
  friend class GUICollectionView;
  QWidget* mView;
  GUIRepresentedObject* mRepresentedObject;
  GUICollectionView* mCollectionView = nullptr;
  bool mSelected = false;
};

// A view that draws a selection background under its content while selected.
class GUISelectableItemView {
 public:
  explicit GUISelectableItemView(QWidget* parent = nullptr);
  virtual ~GUISelectableItemView();
  GUISelectableItemView(const GUISelectableItemView&) = delete;
  GUISelectableItemView& operator=(const GUISelectableItemView&) = delete;

  QWidget* view() const;
  // The object behind a view made by this class, or nullptr.
  static GUISelectableItemView* FromView(const QWidget* view);
  bool selected() const { return mSelected; }
  void setSelected(bool selected);
  // Subclasses paint their selection here; nothing by default.
  virtual void drawSelectionBackgroundInRect(QPainter& painter, const ak::Rect_t& dirty);

 private:
  friend class GUISelectableItemWidget;
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
  bool mSelected = false;
};

// An item that tells its represented object (unless its collection view ignores selection
// changes) and its view about its selection.
class GUISelectableCollectionViewItem : public GUICollectionViewItem {
 public:
  using GUICollectionViewItem::GUICollectionViewItem;
  void setSelected(bool selected) override;
};

class GUICollectionView {
 public:
  explicit GUICollectionView(QWidget* parent = nullptr);
  virtual ~GUICollectionView();
  GUICollectionView(const GUICollectionView&) = delete;
  GUICollectionView& operator=(const GUICollectionView&) = delete;

  QWidget* view() const;
  // The size of each item's cell; items fill rows across the view's width.
  void setItemSize(const ak::Size_t& size);
  // Reused cells: with a source, items come without views, and the view keeps cell widgets
  // only for the items inside its visible part (the part its parent shows, such as a scroll
  // area's viewport) and a row above and below, handing each cell to the next item that
  // scrolls into view. `make` creates a cell inside the view; `prepare` shows an item in a
  // cell. While an item has a cell, view() returns it; off screen it is nullptr.
  struct ItemViewSource_t {
    std::function<QWidget*(QWidget* parent)> make;
    std::function<void(QWidget* cell, GUICollectionViewItem& item)> prepare;
  };
  void setItemViewSource(ItemViewSource_t source);
  void addItem(std::unique_ptr<GUICollectionViewItem> item);
  // Removes every item with its view, and the selection (reused cells are kept for the next
  // items).
  void removeAllItems();
  // Gives cells to the items now in the visible part and takes them from the others; the
  // view calls it when it moves, is resized or shown.
  void tile();
  size_t count() const { return mItems.size(); }
  GUICollectionViewItem* itemAtIndex(size_t index) const { return mItems.at(index).get(); }
  // The item's frame in the view (y up).
  ak::Rect_t frameForItemAtIndex(size_t index) const;

  const std::set<size_t>& selectionIndexes() const { return mSelection; }
  void setSelectionIndexes(const std::set<size_t>& indexes);
  // Selects without telling the represented objects when `notify` is false.
  void setSelectionIndexes(const std::set<size_t>& indexes, bool notifyRepObject);
  // Called after every setting of the selection (clicks and calls alike), as an observer
  // of the selection indexes is told.
  void setSelectionIndexesObserver(std::function<void()> observer) { mSelectionObserver = std::move(observer); }
  bool ignoreSelectionChanges() const { return mIgnoreSelectionChanges; }
  void setIgnoreSelectionChanges(bool ignore) { mIgnoreSelectionChanges = ignore; }

  // The represented object of the first item (in content order) whose view is `view`.
  GUIRepresentedObject* representedObjectForView(const QWidget* view) const;
  // Whether the screen point (y up) lies in any item's frame.
  bool hasItemViewAtScreenPoint(const ak::Point_t& point) const;

  // The view hit at a point of the superview's space (y up): an item's view, or the
  // collection view itself over empty space.
  virtual QWidget* hitTest(const ak::Point_t& point) const;
  // A click at a point of the view's own space: selects the item there (extending with
  // `extend`); a click on empty space clears the selection.
  void mouseDown(const ak::Point_t& point, bool extend = false);

 protected:
  // The index of the item whose frame holds the point (view space), or count().
  size_t IndexAt(const ak::Point_t& point) const;

 private:
  void Layout();
  // The range of item indexes whose frames meet the visible part, with a row's margin.
  std::pair<size_t, size_t> VisibleRange() const;
  void BindCell(size_t index);
  void UnbindCell(size_t index);

  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
  std::vector<std::unique_ptr<GUICollectionViewItem>> mItems;
  std::set<size_t> mSelection;
  ak::Size_t mItemSize{100, 100};
  bool mIgnoreSelectionChanges = false;
  std::function<void()> mSelectionObserver;
};

// A collection view whose empty space reaches nothing, so a click there never clears the
// selection.
class Base_NoEmptySelectionCollectionView : public GUICollectionView {
 public:
  using GUICollectionView::GUICollectionView;
  QWidget* hitTest(const ak::Point_t& point) const override;
};
