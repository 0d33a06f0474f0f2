/*
 * Paints a picture cropped into a box, and fills an icon list with photo items whose selection is
 * passed on to a delegate. The box's widget keeps no picture state: its handlers call back into
 * the owning box, which holds the picture, hint and flags. A paint goes from the target rectangle
 * through the source crop to the draw call. Browser rows follow the order of the items, so a
 * selected row leads straight back to its item. Both owners hold their widgets in guarded
 * pointers, since a Qt parent may delete a widget first.
 */
#include "GUI_PhotoBox.h"

#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QUuid>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

#include "AK_Qt.h"

class GUIPhotoBoxWidget : public QWidget {
 public:
  GUIPhotoBoxWidget(GUIPhotoBox* owner, QWidget* parent) : QWidget(parent), mOwner(owner) {}
  // Not owned. The box's destructor sets it to null before deleting the widget, which is why the
  // handlers test it first.
  GUIPhotoBox* mOwner;

 protected:
  void paintEvent(QPaintEvent*) override;
  // The base handler is not called, so the event stays accepted and a click on the box does not
  // travel on to the parent widget.
  void mousePressEvent(QMouseEvent*) override {
    if (mOwner) mOwner->mouseDown(1);
  }
  // Qt sends a plain press before this event, so a double click arrives at the box as a count of 1
  // and then of 2; the action runs once.
  void mouseDoubleClickEvent(QMouseEvent*) override {
    if (mOwner) mOwner->mouseDown(2);
  }
  void resizeEvent(QResizeEvent*) override {
    // Setting the same hint again serves as the layout step: it measures and centres the label for
    // the new size.
    if (mOwner) mOwner->setHint(mOwner->hint());
  }
};

struct GUIPhotoBox::Impl_t {
  QPointer<GUIPhotoBoxWidget> widget;
  QPointer<QLabel> hintField;
};

void GUIPhotoBoxWidget::paintEvent(QPaintEvent*) {
  if (!mOwner) return;
  const auto& image = mOwner->image();
  if (mOwner->mImpl->hintField) mOwner->mImpl->hintField->setVisible(!image);
  const ak::Rect_t r = mOwner->pictureRect();
  const QRectF target(r.origin.x, r.origin.y, r.size.width, r.size.height);
  QPainter painter(this);
  // A held image that is itself null has no pixels to crop: the hint is hidden, but only the
  // window colour is filled in.
  if (!image || image->isNull()) {
    painter.fillRect(target, palette().color(QPalette::Window));
    return;
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (mOwner->hasShadow()) {
    // A soft black shadow of radius 4 around the card (or the picture), without offset.
    const QRectF card = mOwner->drawsBorder() ? QRectF(rect()) : target;
    // The fills reach 2, 1.5, 1 and 0.5 beyond the card. Their faint alphas add up where they
    // overlap, so the shadow is darkest next to the card and fades outwards.
    for (int i = 4; i >= 1; --i) {
      painter.fillRect(card.adjusted(-i / 2.0, -i / 2.0, i / 2.0, i / 2.0), QColor(0, 0, 0, 18));
    }
  }
  // Comes after the shadow, to cover the part of it under the card, and before the picture, which
  // leaves the white visible as a margin.
  if (mOwner->drawsBorder()) painter.fillRect(rect(), Qt::white);
  const ak::Rect_t s = GUIPhotoBox::SourceRect(ak::Size_t{static_cast<double>(image->width()),
                                                          static_cast<double>(image->height())},
                                               r.size);
  // The source is measured from the picture's bottom edge; the image's rows run top-down.
  const QRectF source(s.origin.x, image->height() - s.origin.y - s.size.height, s.size.width, s.size.height);
  painter.drawImage(target, *image, source);
}

GUIPhotoBox::GUIPhotoBox(QWidget* parent) : mImpl(std::make_unique<Impl_t>()) {
  mImpl->widget = new GUIPhotoBoxWidget(this, parent);
  auto* hint = new QLabel(mImpl->widget);
  hint->setAlignment(Qt::AlignCenter);
  hint->setWordWrap(true);
  QPalette grey = hint->palette();
  grey.setColor(QPalette::WindowText, Qt::gray);
  hint->setPalette(grey);
  hint->setAttribute(Qt::WA_TransparentForMouseEvents);
  mImpl->hintField = hint;
  // Needs the widget and label to be stored already, as it reads both.
  setHint(L"");
}

GUIPhotoBox::~GUIPhotoBox() {
  if (mImpl->widget) {
    mImpl->widget->mOwner = nullptr;
    delete mImpl->widget.data();
  }
}

QWidget* GUIPhotoBox::view() const { return mImpl->widget.data(); }
QWidget* GUIPhotoBox::hintField() const { return mImpl->hintField.data(); }

void GUIPhotoBox::setHasShadow(bool shadow) {
  mHasShadow = shadow;
  view()->update();
}

void GUIPhotoBox::setDrawsBorder(bool border) {
  mDrawsBorder = border;
  view()->update();
}

void GUIPhotoBox::setHint(const std::wstring& hint) {
  mHint = hint;
  QLabel* field = mImpl->hintField.data();
  if (!field) return;
  field->setText(ak::ToQString(hint));
  // Centred both ways in the bounds, sized for the bounds less 4 points on each side.
  const int width = std::max(0, view()->width() - 8);
  // The label's wrapped height, or its size hint if it reports none, but no more than the box. In
  // a 200 × 100 box, a text 32 high gets the rectangle (4, 34, 192, 32).
  const int height = std::min(view()->height(), field->heightForWidth(width) > 0 ? field->heightForWidth(width)
                                                                                 : field->sizeHint().height());
  field->setGeometry((view()->width() - width) / 2, (view()->height() - height) / 2, width, height);
}

void GUIPhotoBox::setImage(std::shared_ptr<const QImage> image) {
  mImage = std::move(image);
  if (mImpl->hintField) mImpl->hintField->setVisible(!mImage);
  view()->update();
}

ak::Rect_t GUIPhotoBox::pictureRect() const {
  const double w = view() ? view()->width() : 0, h = view() ? view()->height() : 0;
  if (mDrawsBorder || mHasShadow) return ak::MakeRect(4, 4, w - 8, h - 8);
  return ak::MakeRect(0, 0, w, h);
}

// The cut is made from the centred square, not from the whole picture, so even a picture of the
// target's own shape loses its edges. For 400 × 200 into 200 × 100, the square is (100, 0, 200,
// 200); its height becomes 200 * 100 / 200 = 100 and its y moves to 50, giving (100, 50, 200,
// 100). A square target takes the whole square.
ak::Rect_t GUIPhotoBox::SourceRect(const ak::Size_t& image, const ak::Size_t& target) {
  const double side = std::min(image.width, image.height);
  ak::Rect_t s = image.width > image.height ? ak::MakeRect((image.width - image.height) / 2, 0, side, side)
                                            : ak::MakeRect(0, (image.height - image.width) / 2, side, side);
  if (target.width > target.height && target.width > 0) {
    const double height = side * target.height / target.width;
    s.origin.y += (s.size.height - height) / 2;
    s.size.height = height;
  } else if (target.height > target.width && target.height > 0) {
    const double width = side * target.width / target.height;
    s.origin.x += (s.size.width - width) / 2;
    s.size.width = width;
  }
  return s;
}

void GUIPhotoBox::mouseDown(int clickCount) {
  if (clickCount == 2 && mAction) mAction(*this);
}

// ---- Browser items ----

namespace gui_photo_box {
std::wstring FreshGuid() { return ak::ToWString(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()); }
}  // namespace gui_photo_box

GUIIKPhoto::GUIIKPhoto(const std::wstring& imagePath, const std::wstring& key, const std::wstring& title,
                       const std::wstring& subtitle)
    : mImagePath(imagePath), mKey(key), mTitle(title), mSubtitle(subtitle), mGuid(gui_photo_box::FreshGuid()) {}

void GUIIKPhoto::setImage(std::shared_ptr<const QImage> image) {
  mImage = std::move(image);
  // A new identity tells anyone comparing imageUID() that the picture is another one, even if the
  // same image is set again.
  mGuid = gui_photo_box::FreshGuid();
}

void GUIIKPhoto::setImagePath(const std::wstring& path) {
  // The path replaces the image, so the old one is released here.
  mImage.reset();
  mImagePath = path;
  mGuid = gui_photo_box::FreshGuid();
}

// ---- Media selection ----

struct GUIMediaSelectionViewController::Impl_t {
  QPointer<QWidget> view;
  QPointer<QListWidget> browser;
};

GUIMediaSelectionViewController::GUIMediaSelectionViewController(std::vector<std::shared_ptr<GUIIKPhoto>> items,
                                                                 GUIMediaSelectionProtocol* delegate)
    : mImpl(std::make_unique<Impl_t>()), mItems(std::move(items)), mDelegate(delegate) {
  mImpl->view = new QWidget;
  auto* layout = new QVBoxLayout(mImpl->view);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* browser = new QListWidget(mImpl->view);
  browser->setViewMode(QListView::IconMode);
  browser->setIconSize(QSize(96, 72));
  browser->setResizeMode(QListView::Adjust);
  browser->setMovement(QListView::Static);
  browser->setDragEnabled(false);  // items cannot be dragged out
  browser->setSelectionMode(QAbstractItemView::ExtendedSelection);
  layout->addWidget(browser);
  mImpl->browser = browser;
  // With the browser as context, the connection ends when the browser is destroyed.
  QObject::connect(browser, &QListWidget::itemSelectionChanged, browser, [this] { imageBrowserSelectionDidChange(); });
  Reload();
}

GUIMediaSelectionViewController::~GUIMediaSelectionViewController() {
  // Cut first, so that a selection change during the teardown cannot call into this controller or
  // its delegate.
  if (mImpl->browser) mImpl->browser->disconnect();
  delete mImpl->view.data();
}

QWidget* GUIMediaSelectionViewController::view() const { return mImpl->view.data(); }
QListWidget* GUIMediaSelectionViewController::browser() const { return mImpl->browser.data(); }

const GUIIKPhoto* GUIMediaSelectionViewController::itemAtIndex(size_t index) const {
  return index < mItems.size() ? mItems[index].get() : nullptr;
}

void GUIMediaSelectionViewController::Reload() {
  QListWidget* browser = mImpl->browser.data();
  browser->clear();
  // Adds one row per item, in order and without skipping, because the selection handler uses the
  // row as an index into mItems. An item whose picture is absent or fails to load still gets its
  // row, with an empty icon.
  for (const auto& item : mItems) {
    QPixmap picture;
    if (item->representedByPath()) {
      picture.load(ak::ToQString(item->imagePath()));
    } else if (item->image()) {
      picture = QPixmap::fromImage(*item->image());
    }
    auto* entry = new QListWidgetItem(QIcon(picture), ak::ToQString(item->imageTitle()));
    entry->setToolTip(ak::ToQString(item->imageSubtitle()));
    browser->addItem(entry);
  }
}

void GUIMediaSelectionViewController::imageBrowserSelectionDidChange() {
  QListWidget* browser = mImpl->browser.data();
  if (!browser || !mDelegate) return;
  // The selection is not relied on to be in row order, so the lowest row is searched for: with
  // rows 5, 2 and 7 selected, item 2 is reported. An emptied selection leaves -1 and the delegate
  // is not called.
  int first = -1;
  for (const QListWidgetItem* selected : browser->selectedItems()) {
    const int row = browser->row(selected);
    if (first < 0 || row < first) first = row;
  }
  if (first >= 0 && static_cast<size_t>(first) < mItems.size()) mDelegate->mediaSelected(*mItems[first]);
}
