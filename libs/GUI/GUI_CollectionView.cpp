/*
 * Lays items out in rows of equal cells inside a Qt widget and keeps track of which are selected.
 * Items either bring their own views or, once a source with `make` is set, borrow cells from a
 * pool that tile hands round as the visible part changes. frameForItemAtIndex defines the grid;
 * VisibleRange and IndexAt invert it, so the three must agree on the column count. Qt events reach
 * the owners through plain mOwner pointers, which the destructors clear. A click runs through
 * mouseDown, hitTest and IndexAt to setSelectionIndexes, which updates the items that change and
 * then calls the observer.
 */
#include "GUI_CollectionView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace gui_collection_view {
constexpr const char* kSelectableProperty = "gui_selectableItemView";
}  // namespace gui_collection_view

GUICollectionViewItem::GUICollectionViewItem(QWidget* view, GUIRepresentedObject* representedObject)
    : mView(view), mRepresentedObject(representedObject) {}

GUICollectionViewItem::~GUICollectionViewItem() = default;

// ---- Selectable item view ----

class GUISelectableItemWidget : public QWidget {
 public:
  GUISelectableItemWidget(GUISelectableItemView* owner, QWidget* parent) : QWidget(parent), mOwner(owner) {}
  GUISelectableItemView* mOwner;

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (!mOwner || !mOwner->selected()) return;
    QPainter painter(this);
    const QRect dirty = event->rect();
    // The rectangle stays in Qt's top-down widget coordinates, matching the painter, unlike the
    // y-up item frames.
    mOwner->drawSelectionBackgroundInRect(painter, ak::MakeRect(dirty.x(), dirty.y(), dirty.width(), dirty.height()));
  }
};

struct GUISelectableItemView::Impl_t {
  // A Qt parent may delete the widget first; the QPointer then reads as null.
  QPointer<GUISelectableItemWidget> widget;
};

GUISelectableItemView::GUISelectableItemView(QWidget* parent) : mImpl(std::make_unique<Impl_t>()) {
  mImpl->widget = new GUISelectableItemWidget(this, parent);
  // FromView casts the void pointer straight back to GUISelectableItemView, so exactly that type
  // must be stored, even when a subclass is being built.
  mImpl->widget->setProperty(gui_collection_view::kSelectableProperty, QVariant::fromValue(static_cast<void*>(this)));
}

// The widget is left alive, so both ways back to this object are cut: painting stops at the null
// mOwner, and FromView gives nullptr.
GUISelectableItemView::~GUISelectableItemView() {
  if (mImpl->widget) {
    mImpl->widget->mOwner = nullptr;
    mImpl->widget->setProperty(gui_collection_view::kSelectableProperty, QVariant());
  }
}

QWidget* GUISelectableItemView::view() const { return mImpl->widget.data(); }

// Accepts any widget: one without the property yields an invalid QVariant, whose pointer value is
// null.
GUISelectableItemView* GUISelectableItemView::FromView(const QWidget* view) {
  if (!view) return nullptr;
  return static_cast<GUISelectableItemView*>(view->property(gui_collection_view::kSelectableProperty).value<void*>());
}

void GUISelectableItemView::setSelected(bool selected) {
  mSelected = selected;
  if (mImpl->widget) mImpl->widget->update();
}

void GUISelectableItemView::drawSelectionBackgroundInRect(QPainter&, const ak::Rect_t&) {}

void GUISelectableCollectionViewItem::setSelected(bool selected) {
  GUICollectionViewItem::setSelected(selected);
  // An item outside a collection view still tells its object; only a collection view that ignores
  // changes silences it.
  if (!collectionView() || !collectionView()->ignoreSelectionChanges()) {
    if (auto* object = dynamic_cast<GUISelectableItemRepresentedObject*>(representedObject())) {
      object->setSelected(selected);
    }
  }
  // The view is told even when the object is not. An item without a cell has no view to tell;
  // BindCell passes the state on later.
  if (GUISelectableItemView* itemView = GUISelectableItemView::FromView(view())) itemView->setSelected(selected);
}

// ---- Collection view ----

class GUICollectionWidget : public QWidget {
 public:
  GUICollectionWidget(GUICollectionView* owner, QWidget* parent) : QWidget(parent), mOwner(owner) {}
  GUICollectionView* mOwner;

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (!mOwner) return;
    const QPointF p = event->position();
    // Qt measures y from the top and the grid from the bottom: in a widget 300 high, a click at y
    // 40 becomes 260.
    mOwner->mouseDown(ak::Point_t{p.x(), height() - p.y()}, event->modifiers() & Qt::ShiftModifier);
  }
  void resizeEvent(QResizeEvent*) override {
    // Setting the unchanged size again is a way to run Layout: the width decides the columns, and
    // the height shifts every y-up frame.
    if (mOwner) mOwner->setItemSize(mItemSize);
  }
  // A scroll area scrolls its content by moving it.
  void moveEvent(QMoveEvent*) override {
    if (mOwner) mOwner->tile();
  }
  void showEvent(QShowEvent*) override {
    if (mOwner) mOwner->tile();
  }

 public:
  // A copy of the owner's item size, which resizeEvent hands back. It must start equal to the
  // owner's default, or the first resize would change the item size.
  ak::Size_t mItemSize{100, 100};
};

namespace gui_collection_view {

// Follows the size of the view's parent, which decides how much of the view shows.
class ParentResizeFilter_t : public QObject {
 public:
  explicit ParentResizeFilter_t(GUICollectionView* owner) : mOwner(owner) {}
  GUICollectionView* mOwner;
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Qt sends the resize event after the parent has its new geometry, so tile already reads the
    // new height. The event is passed on, not consumed.
    if (event->type() == QEvent::Resize && mOwner) mOwner->tile();
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace gui_collection_view

struct GUICollectionView::Impl_t {
  QPointer<GUICollectionWidget> widget;
  GUICollectionView::ItemViewSource_t source;
  // Cells not showing any item, hidden.
  std::vector<QWidget*> freeCells;
  // The items that have a cell, by index.
  std::map<size_t, QWidget*> boundCells;
  // The parent whose size is followed, with its filter.
  QPointer<QWidget> watchedParent;
  QPointer<gui_collection_view::ParentResizeFilter_t> parentFilter;
  bool tiling = false;
};

GUICollectionView::GUICollectionView(QWidget* parent) : mImpl(std::make_unique<Impl_t>()) {
  mImpl->widget = new GUICollectionWidget(this, parent);
}

GUICollectionView::~GUICollectionView() {
  // Each mOwner is cleared before its delete, so events sent during the teardown do not call into
  // this half-destroyed object.
  if (mImpl->parentFilter) {
    mImpl->parentFilter->mOwner = nullptr;
    delete mImpl->parentFilter.data();
  }
  if (mImpl->widget) {
    mImpl->widget->mOwner = nullptr;
    delete mImpl->widget.data();
  }
}

void GUICollectionView::setItemViewSource(ItemViewSource_t source) {
  mImpl->source = std::move(source);
  tile();
}

QWidget* GUICollectionView::view() const { return mImpl->widget.data(); }

void GUICollectionView::setItemSize(const ak::Size_t& size) {
  mItemSize = size;
  if (mImpl->widget) mImpl->widget->mItemSize = size;
  Layout();
}

void GUICollectionView::addItem(std::unique_ptr<GUICollectionViewItem> item) {
  item->mCollectionView = this;
  if (mImpl->source.make) {
    // Its cell comes when it is in view.
    mItems.push_back(std::move(item));
    const size_t index = mItems.size() - 1;
    // Asked for after the push because the range is clamped to the item count: with five items
    // already there, a range taken earlier could end at 5 at most and would leave out the new
    // index 5.
    const auto [first, last] = VisibleRange();
    if (index >= first && index < last) BindCell(index);
    return;
  }
  if (item->view()) ak::AddSubview(view(), item->view());
  mItems.push_back(std::move(item));
  // The frames of the items before it depend only on their index and the view's size, which
  // an added item leaves as they were: only the new one is placed (placing every item at
  // each addition made filling a grid of n items take n² steps).
  if (QWidget* added = mItems.back()->view()) ak::SetFrame(added, frameForItemAtIndex(mItems.size() - 1));
}

void GUICollectionView::removeAllItems() {
  std::vector<std::unique_ptr<GUICollectionViewItem>> items;
  // Runs while mItems is still full, since UnbindCell clears each item's view through its index.
  if (mImpl->source.make) {
    while (!mImpl->boundCells.empty()) UnbindCell(mImpl->boundCells.begin()->first);
  }
  // The view is already empty by the time the item views are deleted. The selection is dropped
  // without calling the observer.
  items.swap(mItems);
  mSelection.clear();
  for (auto& item : items) {
    item->mCollectionView = nullptr;
    if (!mImpl->source.make) delete item->view();
  }
}

// The range is half open. Example: 100 by 100 items in a view 350 wide and 2000 high, at y -450 in
// a parent 300 high, give three columns and a visible part from 450 to 750. With the margin that
// is rows 3 to 8, so the result is {9, 27}.
std::pair<size_t, size_t> GUICollectionView::VisibleRange() const {
  const QWidget* widget = view();
  if (!widget || mItems.empty()) return {0, 0};
  const double itemHeight = std::max(1.0, mItemSize.height);
  // The visible part, top down: what the parent shows of the view, else all of it.
  double top = 0;
  double bottom = widget->height();
  if (const QWidget* parent = widget->parentWidget()) {
    // A scrolled view has a negative y in its parent, so -y is the first line shown.
    top = std::max(top, double(-widget->y()));
    bottom = std::min(bottom, double(parent->height() - widget->y()));
  }
  if (bottom <= top) return {0, 0};
  const double columnsWide = std::floor(widget->width() / std::max(1.0, mItemSize.width));
  const size_t columns = std::max<size_t>(1, static_cast<size_t>(columnsWide));
  // Rows are laid from the top of the view; a row's margin each way.
  const double firstRow = std::max(0.0, std::floor(top / itemHeight) - 1);
  const double lastRow = std::ceil(bottom / itemHeight) + 1;
  const size_t first = std::min(mItems.size(), static_cast<size_t>(firstRow) * columns);
  const size_t last = std::min(mItems.size(), static_cast<size_t>(lastRow) * columns);
  return {first, last};
}

void GUICollectionView::BindCell(size_t index) {
  // Lets tile ask for the whole range each time; cells already in place are not prepared again.
  if (mImpl->boundCells.count(index)) return;
  QWidget* cell = nullptr;
  if (!mImpl->freeCells.empty()) {
    cell = mImpl->freeCells.back();
    mImpl->freeCells.pop_back();
  } else {
    cell = mImpl->source.make(view());
    // The item simply stays without a cell, and the next tile that covers it tries again.
    if (!cell) return;
    if (cell->parentWidget() != view()) ak::AddSubview(view(), cell);
  }
  GUICollectionViewItem& item = *mItems[index];
  item.mView = cell;
  mImpl->boundCells[index] = cell;
  // A reused cell still carries what its previous item put there, so `prepare` has to set
  // everything that differs between items. The item's view() already returns the cell here.
  if (mImpl->source.prepare) mImpl->source.prepare(cell, item);
  // The cell shows the item's selection without telling its object again.
  if (GUISelectableItemView* selectable = GUISelectableItemView::FromView(cell)) selectable->setSelected(item.isSelected());
  ak::SetFrame(cell, frameForItemAtIndex(index));
  cell->show();
}

void GUICollectionView::UnbindCell(size_t index) {
  auto bound = mImpl->boundCells.find(index);
  if (bound == mImpl->boundCells.end()) return;
  QWidget* cell = bound->second;
  // `index` is a copy, so removeAllItems may pass the key of the very entry erased here.
  mImpl->boundCells.erase(bound);
  if (index < mItems.size() && mItems[index]->mView == cell) mItems[index]->mView = nullptr;
  if (!cell) return;
  cell->hide();
  mImpl->freeCells.push_back(cell);
}

void GUICollectionView::tile() {
  // The flag stops a nested call, for instance from an event raised while a cell is made, from
  // changing boundCells midway.
  if (!mImpl->source.make || !view() || mImpl->tiling) return;
  mImpl->tiling = true;
  QWidget* parent = view()->parentWidget();
  if (parent != mImpl->watchedParent) {
    if (mImpl->watchedParent && mImpl->parentFilter) mImpl->watchedParent->removeEventFilter(mImpl->parentFilter);
    if (!mImpl->parentFilter) {
      mImpl->parentFilter = new gui_collection_view::ParentResizeFilter_t(this);
      // As a child of the view's widget, the filter is deleted with it.
      mImpl->parentFilter->setParent(view());
    }
    mImpl->watchedParent = parent;
    if (parent) parent->installEventFilter(mImpl->parentFilter);
  }
  const auto [first, last] = VisibleRange();
  // Collected first because UnbindCell erases from the map being walked.
  std::vector<size_t> leaving;
  for (const auto& [index, cell] : mImpl->boundCells) {
    if (index < first || index >= last) leaving.push_back(index);
  }
  // Cells are freed before new ones are bound, so they can be reused at once: when the range moves
  // from {9, 27} to {12, 30}, the cells of items 9 to 11 serve items 27 to 29.
  for (size_t index : leaving) UnbindCell(index);
  for (size_t index = first; index < last; ++index) BindCell(index);
  mImpl->tiling = false;
}

// Example: in a view 350 wide and 600 high with 100 by 100 items, index 7 falls in row 2, column
// 1, giving x 100 and y 600 - 300 = 300. The spare 50 stays empty on the right. A view narrower
// than one item still gets one column.
ak::Rect_t GUICollectionView::frameForItemAtIndex(size_t index) const {
  const double width = view() ? view()->width() : 0;
  const size_t columns = std::max<size_t>(1, static_cast<size_t>(std::floor(width / std::max(1.0, mItemSize.width))));
  const double height = view() ? view()->height() : 0;
  const size_t row = index / columns;
  const size_t column = index % columns;
  // Rows from the top down, in the y-up space of the view.
  return ak::MakeRect(column * mItemSize.width, height - (row + 1) * mItemSize.height, mItemSize.width,
                      mItemSize.height);
}

void GUICollectionView::Layout() {
  if (mImpl->source.make) {
    // BindCell skips items that already have a cell, so tile alone would leave these at their old
    // frames.
    for (const auto& [index, cell] : mImpl->boundCells) ak::SetFrame(cell, frameForItemAtIndex(index));
    tile();
    return;
  }
  for (size_t i = 0; i < mItems.size(); ++i) {
    if (mItems[i]->view()) ak::SetFrame(mItems[i]->view(), frameForItemAtIndex(i));
  }
}

void GUICollectionView::setSelectionIndexes(const std::set<size_t>& indexes) {
  mSelection.clear();
  for (size_t index : indexes) {
    // Indexes past the end are dropped silently.
    if (index < mItems.size()) mSelection.insert(index);
  }
  for (size_t i = 0; i < mItems.size(); ++i) {
    const bool selected = mSelection.count(i) > 0;
    // Only items whose state changes are called, so reselecting does not notify their objects
    // again; the observer below is called regardless.
    if (mItems[i]->isSelected() != selected) mItems[i]->setSelected(selected);
  }
  if (mSelectionObserver) mSelectionObserver();
}

void GUICollectionView::setSelectionIndexes(const std::set<size_t>& indexes, bool notifyRepObject) {
  // The flag covers the item updates and the observer call, and is false afterwards whatever it
  // was before.
  setIgnoreSelectionChanges(!notifyRepObject);
  setSelectionIndexes(indexes);
  setIgnoreSelectionChanges(false);
}

GUIRepresentedObject* GUICollectionView::representedObjectForView(const QWidget* view) const {
  if (mImpl->source.make) {
    // Only items in view have cells.
    if (!view) return nullptr;
    // Cells move between items, so an answer holds only until the next tile.
    for (const auto& [index, cell] : mImpl->boundCells) {
      if (cell == view) return mItems[index]->representedObject();
    }
    return nullptr;
  }
  for (const auto& item : mItems) {
    if (item->view() == view) return item->representedObject();
  }
  return nullptr;
}

bool GUICollectionView::hasItemViewAtScreenPoint(const ak::Point_t& point) const {
  const QWidget* widget = view();
  if (!widget) return false;
  // Goes by frames rather than cells, so items scrolled out of view count too.
  for (size_t i = 0; i < mItems.size(); ++i) {
    const ak::Rect_t frame = ak::ConvertWindowRectToScreen(
        widget->window(), ak::ConvertRectToWindow(widget, frameForItemAtIndex(i)));
    if (point.x >= frame.MinX() && point.x < frame.MaxX() && point.y >= frame.MinY() && point.y < frame.MaxY()) {
      return true;
    }
  }
  return false;
}

size_t GUICollectionView::IndexAt(const ak::Point_t& point) const {
  // The frames form a grid: the row and column are computed, then the frames around them
  // tested, so that a point on an edge gets the item the frame test gives.
  const double width = view() ? view()->width() : 0;
  const size_t columns = std::max<size_t>(1, static_cast<size_t>(std::floor(width / std::max(1.0, mItemSize.width))));
  const double height = view() ? view()->height() : 0;
  const double itemWidth = std::max(1e-9, mItemSize.width);
  const double itemHeight = std::max(1e-9, mItemSize.height);
  const double column = std::floor(point.x / itemWidth);
  const double row = std::floor((height - point.y) / itemHeight);
  // Converting a non-finite value to an index would be undefined; such a point counts as hitting
  // nothing.
  if (!std::isfinite(column) || !std::isfinite(row)) return mItems.size();
  size_t found = mItems.size();
  // Example with three columns of 100 by 100 items in a height of 600: the point (100, 500)
  // computes to row 1, column 1, but that frame ends just below y 500. The frame above it starts
  // there, so the result is index 1, not 4.
  for (double r = row - 1; r <= row + 1; ++r) {
    for (double c = column - 1; c <= column + 1; ++c) {
      if (r < 0 || c < 0 || c >= double(columns)) continue;
      const double index = r * double(columns) + c;
      // Compared as a double, before the conversion, so a point far away cannot overflow the
      // index.
      if (index >= double(mItems.size())) continue;
      const auto i = static_cast<size_t>(index);
      const ak::Rect_t frame = frameForItemAtIndex(i);
      if (point.x >= frame.MinX() && point.x < frame.MaxX() && point.y >= frame.MinY() && point.y < frame.MaxY()) {
        found = std::min(found, i);
      }
    }
  }
  return found;
}

QWidget* GUICollectionView::hitTest(const ak::Point_t& point) const {
  const ak::Rect_t frame = view() ? ak::Frame(view()) : ak::Rect_t{};
  const ak::Point_t local{point.x - frame.origin.x, point.y - frame.origin.y};
  if (local.x < 0 || local.y < 0 || local.x >= frame.size.width || local.y >= frame.size.height) return nullptr;
  const size_t index = IndexAt(local);
  // An item without a cell gives nullptr, just like a point outside the view; mouseDown tells the
  // two apart.
  return index < mItems.size() ? mItems[index]->view() : view();
}

// Over empty space this gives nullptr instead of the view, so mouseDown returns before the branch
// that clears the selection.
QWidget* Base_NoEmptySelectionCollectionView::hitTest(const ak::Point_t& point) const {
  const ak::Rect_t frame = view() ? ak::Frame(view()) : ak::Rect_t{};
  const size_t index = IndexAt(ak::Point_t{point.x - frame.origin.x, point.y - frame.origin.y});
  return index < count() ? itemAtIndex(index)->view() : nullptr;
}

void GUICollectionView::mouseDown(const ak::Point_t& point, bool extend) {
  const ak::Rect_t frame = view() ? ak::Frame(view()) : ak::Rect_t{};
  // hitTest takes the superview's space, so the origin is added back; IndexAt takes the point as
  // it is.
  QWidget* hit = hitTest(ak::Point_t{point.x + frame.origin.x, point.y + frame.origin.y});
  const size_t index = IndexAt(point);
  if (!hit) {
    // An item out of view has no cell while cells are reused; a click inside the view on
    // its frame still reaches it.
    const bool inside = point.x >= 0 && point.y >= 0 && point.x < frame.size.width && point.y < frame.size.height;
    if (!(mImpl->source.make && index < mItems.size() && !mItems[index]->view() && inside)) return;
  } else if (hit == view()) {
    setSelectionIndexes({});
    return;
  }
  // Extending only adds: with {2} selected, an extending click on item 5 gives {2, 5}, a plain one
  // {5}, and extending onto a selected item leaves it selected.
  std::set<size_t> selection = extend ? mSelection : std::set<size_t>{};
  selection.insert(index);
  setSelectionIndexes(selection);
}
