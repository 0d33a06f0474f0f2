#include "GUI_CollectionView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>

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
    mOwner->drawSelectionBackgroundInRect(painter, ak::MakeRect(dirty.x(), dirty.y(), dirty.width(), dirty.height()));
  }
};

struct GUISelectableItemView::Impl_t {
  QPointer<GUISelectableItemWidget> widget;
};

GUISelectableItemView::GUISelectableItemView(QWidget* parent) : mImpl(std::make_unique<Impl_t>()) {
  mImpl->widget = new GUISelectableItemWidget(this, parent);
  mImpl->widget->setProperty(gui_collection_view::kSelectableProperty, QVariant::fromValue(static_cast<void*>(this)));
}

GUISelectableItemView::~GUISelectableItemView() {
  if (mImpl->widget) {
    mImpl->widget->mOwner = nullptr;
    mImpl->widget->setProperty(gui_collection_view::kSelectableProperty, QVariant());
  }
}

QWidget* GUISelectableItemView::view() const { return mImpl->widget.data(); }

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
  if (!collectionView() || !collectionView()->ignoreSelectionChanges()) {
    if (auto* object = dynamic_cast<GUISelectableItemRepresentedObject*>(representedObject())) {
      object->setSelected(selected);
    }
  }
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
    mOwner->mouseDown(ak::Point_t{p.x(), height() - p.y()}, event->modifiers() & Qt::ShiftModifier);
  }
  void resizeEvent(QResizeEvent*) override {
    if (mOwner) mOwner->setItemSize(mItemSize);
  }

 public:
  ak::Size_t mItemSize{100, 100};
};

struct GUICollectionView::Impl_t {
  QPointer<GUICollectionWidget> widget;
};

GUICollectionView::GUICollectionView(QWidget* parent) : mImpl(std::make_unique<Impl_t>()) {
  mImpl->widget = new GUICollectionWidget(this, parent);
}

GUICollectionView::~GUICollectionView() {
  if (mImpl->widget) {
    mImpl->widget->mOwner = nullptr;
    delete mImpl->widget.data();
  }
}

QWidget* GUICollectionView::view() const { return mImpl->widget.data(); }

void GUICollectionView::setItemSize(const ak::Size_t& size) {
  mItemSize = size;
  if (mImpl->widget) mImpl->widget->mItemSize = size;
  Layout();
}

void GUICollectionView::addItem(std::unique_ptr<GUICollectionViewItem> item) {
  item->mCollectionView = this;
  if (item->view()) ak::AddSubview(view(), item->view());
  mItems.push_back(std::move(item));
  // The frames of the items before it depend only on their index and the view's size, which
  // an added item leaves as they were: only the new one is placed (placing every item at
  // each addition made filling a grid of n items take n² steps).
  if (QWidget* added = mItems.back()->view()) ak::SetFrame(added, frameForItemAtIndex(mItems.size() - 1));
}

void GUICollectionView::removeAllItems() {
  std::vector<std::unique_ptr<GUICollectionViewItem>> items;
  items.swap(mItems);
  mSelection.clear();
  for (auto& item : items) {
    item->mCollectionView = nullptr;
    delete item->view();
  }
}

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
  for (size_t i = 0; i < mItems.size(); ++i) {
    if (mItems[i]->view()) ak::SetFrame(mItems[i]->view(), frameForItemAtIndex(i));
  }
}

void GUICollectionView::setSelectionIndexes(const std::set<size_t>& indexes) {
  mSelection.clear();
  for (size_t index : indexes) {
    if (index < mItems.size()) mSelection.insert(index);
  }
  for (size_t i = 0; i < mItems.size(); ++i) {
    const bool selected = mSelection.count(i) > 0;
    if (mItems[i]->isSelected() != selected) mItems[i]->setSelected(selected);
  }
  if (mSelectionObserver) mSelectionObserver();
}

void GUICollectionView::setSelectionIndexes(const std::set<size_t>& indexes, bool notifyRepObject) {
  setIgnoreSelectionChanges(!notifyRepObject);
  setSelectionIndexes(indexes);
  setIgnoreSelectionChanges(false);
}

GUIRepresentedObject* GUICollectionView::representedObjectForView(const QWidget* view) const {
  for (const auto& item : mItems) {
    if (item->view() == view) return item->representedObject();
  }
  return nullptr;
}

bool GUICollectionView::hasItemViewAtScreenPoint(const ak::Point_t& point) const {
  const QWidget* widget = view();
  if (!widget) return false;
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
  for (size_t i = 0; i < mItems.size(); ++i) {
    const ak::Rect_t frame = frameForItemAtIndex(i);
    if (point.x >= frame.MinX() && point.x < frame.MaxX() && point.y >= frame.MinY() && point.y < frame.MaxY()) {
      return i;
    }
  }
  return mItems.size();
}

QWidget* GUICollectionView::hitTest(const ak::Point_t& point) const {
  const ak::Rect_t frame = view() ? ak::Frame(view()) : ak::Rect_t{};
  const ak::Point_t local{point.x - frame.origin.x, point.y - frame.origin.y};
  if (local.x < 0 || local.y < 0 || local.x >= frame.size.width || local.y >= frame.size.height) return nullptr;
  const size_t index = IndexAt(local);
  return index < mItems.size() ? mItems[index]->view() : view();
}

QWidget* Base_NoEmptySelectionCollectionView::hitTest(const ak::Point_t& point) const {
  const ak::Rect_t frame = view() ? ak::Frame(view()) : ak::Rect_t{};
  const size_t index = IndexAt(ak::Point_t{point.x - frame.origin.x, point.y - frame.origin.y});
  return index < count() ? itemAtIndex(index)->view() : nullptr;
}

void GUICollectionView::mouseDown(const ak::Point_t& point, bool extend) {
  const ak::Rect_t frame = view() ? ak::Frame(view()) : ak::Rect_t{};
  QWidget* hit = hitTest(ak::Point_t{point.x + frame.origin.x, point.y + frame.origin.y});
  if (!hit) return;  // the click reaches nothing
  if (hit == view()) {
    setSelectionIndexes({});
    return;
  }
  const size_t index = IndexAt(point);
  std::set<size_t> selection = extend ? mSelection : std::set<size_t>{};
  selection.insert(index);
  setSelectionIndexes(selection);
}
