/*
 * Paints the clip library's cells and turns mouse presses on the grid into clicks or drags. An
 * item copies a clip's texts and flags from its record when it is built and fetches the picture
 * later; a cell view binds one item at a time to a Qt widget that paints it. The grid gets its
 * cells through two callbacks, one making an empty cell and one binding an item to it. A change of
 * the movie file's presence reaches the bound widget through an observer stored in the item. An
 * event filter on the grid's widget follows each left press and ends it either as a drag or as a
 * possible play click.
 */
#include "CW_ClipLibraryItem.h"

#include <QApplication>
#include <QEnterEvent>
#include <QEvent>
#include <QImage>
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include <sys/stat.h>

#include "AK_Qt.h"
#include "BASE_FileManager.h"
#include "CG_Image.h"
#include "KAV_TimeText.h"
#include "PROJECT_RawMovieInfo.h"

namespace cw_clip_library_item {

// Height of the picture in a cell.
constexpr int kPictureHeight = 99;

// QImage built on foreign memory only borrows it, so copy() makes a deep copy that stays valid
// after the source image is gone. An empty image gives a null QImage, which paintEvent takes as
// having no picture.
QImage ImageOf(const cg::Image_t& image) {
  if (image.Empty()) return {};
  return QImage(image.Data(), image.Width(), image.Height(), image.Stride(), QImage::Format_ARGB32_Premultiplied)
      .copy();
}

// The screen location of a mouse event, y up from the bottom of the primary screen.
ak::Point_t ScreenPoint(const QMouseEvent* event) {
  // Qt counts y downwards from the top, so it is subtracted from the primary screen's height: on a
  // screen 1080 high, a global y of 200 becomes 880.
  const QPointF global = event->globalPosition();
  return ak::Point_t{global.x(), ak::PrimaryScreenHeight() - global.y()};
}

}  // namespace cw_clip_library_item

// ---- The item ----

ClipLibraryItem::ClipLibraryItem(RawMovieInfo& info)
    : mTitle(info.name()),
      mDurationStr(kav::StringWithCMTime(info.movieDuration())),
      mRawMovieInfo(info.weak_from_this()),
      mRawMovieInfoURL(info.infoPath()),
      mRawMovieCreationDate(info.movieCreationDate()),
      mHasGpsTrack(!info.gpsFileUrl().empty()),
      mRawMovieFileExists(info.movieExists()),
      mRawMovieFileURL(info.moviePath()) {
  // A record that no one shares cannot be asked later: its picture is taken now.
  if (mRawMovieInfo.expired()) {
    mThumbnail = info.thumbnail();
    mThumbnailRead = true;
  }
}

// Reads the picture on the first call and keeps it. The record is held weakly, so it may be gone
// by then; the result is then null and stays null, because the flag is set before the attempt.
const std::shared_ptr<const cg::Image_t>& ClipLibraryItem::thumbnail() const {
  if (!mThumbnailRead) {
    mThumbnailRead = true;
    if (auto info = mRawMovieInfo.lock()) mThumbnail = info->thumbnail();
  }
  return mThumbnail;
}

std::shared_ptr<ClipLibraryItem> ClipLibraryItem::initWithRawMovieInfo(RawMovieInfo& info) {
  return std::make_shared<ClipLibraryItem>(info);
}

// The observer runs even when the value is unchanged, so every call asks a bound cell to repaint.
void ClipLibraryItem::setRawMovieFileExists(bool exists) {
  mRawMovieFileExists = exists;
  if (mHoverImageObserver) mHoverImageObserver();
}

void ClipLibraryItem::refreshRawMovieFileExists() {
  const std::string path = base::file::platform::SystemPath(mRawMovieFileURL);
  struct stat status {};
  // An empty path, a failed stat and a directory all count as a missing movie. Going through the
  // setter also repaints the cell.
  setRawMovieFileExists(!path.empty() && ::stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode));
}

std::wstring ClipLibraryItem::hoverImage() const {
  return mRawMovieFileExists ? L"PlayClip_OragneCircle.pdf" : L"PlayClip_ClipNotFound.pdf";
}

// ---- The cell ----

class ClipLibraryItemWidget : public QWidget {
 public:
  // The item pointer is not owned: the cell view keeps the item alive and clears this pointer
  // before letting it go for good. WA_Hover makes Qt send the hover events that event() relies on.
  ClipLibraryItemWidget(ClipLibraryItem* item, QWidget* parent) : QWidget(parent), mItem(item) {
    setAttribute(Qt::WA_Hover);
  }
  ClipLibraryItem* mItem;
  // Read when the cell is first drawn, so that cells off screen read no picture.
  QImage mPicture;
  bool mPictureRead = false;
  bool mHovered = false;

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
      mHovered = event->type() == QEvent::HoverEnter;
      update();
    }
    return QWidget::event(event);
  }

  void paintEvent(QPaintEvent*) override {
    if (!mItem) return;
    if (!mPictureRead) {
      // Set even if there turns out to be no thumbnail, so that later repaints do not ask again;
      // setItem resets it for the next clip.
      mPictureRead = true;
      if (mItem->thumbnail()) mPicture = cw_clip_library_item::ImageOf(*mItem->thumbnail());
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect frame = rect().adjusted(6, 6, -6, -6);
    const QRect pictureFrame(frame.left(), frame.top(), frame.width(), cw_clip_library_item::kPictureHeight);
    painter.fillRect(pictureFrame, QColor(24, 24, 24));
    if (!mPicture.isNull()) {
      // The picture fills the frame, cut to its proportions around the centre.
      const double scale = std::max(pictureFrame.width() / double(mPicture.width()),
                                    pictureFrame.height() / double(mPicture.height()));
      const QSizeF source(pictureFrame.width() / scale, pictureFrame.height() / scale);
      const QRectF sourceRect((mPicture.width() - source.width()) / 2, (mPicture.height() - source.height()) / 2,
                              source.width(), source.height());
      painter.drawImage(QRectF(pictureFrame), mPicture, sourceRect);
    }
    // The dimming is painted before the hover image and the GPS mark, so both keep their full
    // colours over a missing movie.
    if (!mItem->rawMovieFileExists()) painter.fillRect(pictureFrame, QColor(0, 0, 0, 110));
    if (mHovered) DrawHoverImage(painter, pictureFrame.center());
    if (mItem->hasGpsTrack()) {
      // The GPS mark: a small teal pin in the picture's top right corner.
      const QPointF pin(pictureFrame.right() - 12, pictureFrame.top() + 12);
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor(20, 158, 153));
      painter.drawEllipse(pin, 7, 7);
      painter.setBrush(Qt::white);
      painter.drawEllipse(pin, 2.5, 2.5);
    }
    QFont font = painter.font();
    font.setPointSizeF(10);
    painter.setFont(font);
    // QRect::bottom() is top + height - 1: with the frame's top at 6 the picture ends at 104 and
    // the text starts at 108.
    const QRect textFrame(frame.left(), pictureFrame.bottom() + 4, frame.width(), frame.bottom() - pictureFrame.bottom() - 4);
    const QString duration = ak::ToQString(mItem->durationStr());
    // The duration is measured first because it is drawn whole; the title gets the remaining
    // width, less a gap of 4, and is elided to fit.
    const int durationWidth = painter.fontMetrics().horizontalAdvance(duration) + 4;
    painter.setPen(QColor(160, 160, 160));
    painter.drawText(textFrame, Qt::AlignRight | Qt::AlignTop, duration);
    painter.setPen(mItem->rawMovieFileExists() ? QColor(230, 230, 230) : QColor(140, 140, 140));
    const QRect titleFrame = textFrame.adjusted(0, 0, -durationWidth, 0);
    painter.drawText(titleFrame, Qt::AlignLeft | Qt::AlignTop,
                     painter.fontMetrics().elidedText(ak::ToQString(mItem->title()), Qt::ElideRight, titleFrame.width()));
  }

 private:
  // The hover image: an orange circle with a play mark while the movie is there, a grey one
  // with a cross when it is missing.
  void DrawHoverImage(QPainter& painter, QPointF centre) {
    const bool exists = mItem->rawMovieFileExists();
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(exists ? QColor(240, 128, 20, 230) : QColor(110, 110, 110, 230));
    painter.drawEllipse(centre, 18, 18);
    if (exists) {
      QPainterPath play;
      play.moveTo(centre + QPointF(-6, -9));
      play.lineTo(centre + QPointF(10, 0));
      play.lineTo(centre + QPointF(-6, 9));
      play.closeSubpath();
      painter.setPen(Qt::NoPen);
      painter.setBrush(Qt::white);
      painter.drawPath(play);
    } else {
      painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
      painter.drawLine(centre + QPointF(-7, -7), centre + QPointF(7, 7));
      painter.drawLine(centre + QPointF(7, -7), centre + QPointF(-7, 7));
    }
  }
};

// The widget belongs to its Qt parent, which may delete it first; the QPointer then turns null
// instead of dangling.
struct ClipLibraryItemView::Impl_t {
  QPointer<ClipLibraryItemWidget> widget;
};

ClipLibraryItemView::ClipLibraryItemView(std::shared_ptr<ClipLibraryItem> item, QWidget* parent)
    : mImpl(std::make_unique<Impl_t>()) {
  mImpl->widget = new ClipLibraryItemWidget(nullptr, parent);
  setItem(std::move(item));
}

ClipLibraryItemView::~ClipLibraryItemView() {
  // Detaches the observer and clears the widget's raw item pointer. The widget itself is left to
  // its parent.
  setItem(nullptr);
}

void ClipLibraryItemView::setItem(std::shared_ptr<ClipLibraryItem> item) {
  // The old item may outlive this binding, so it must stop notifying this cell before another item
  // takes its place.
  if (mItem) mItem->setHoverImageObserver(nullptr);
  mItem = std::move(item);
  ClipLibraryItemWidget* widget = mImpl->widget.data();
  if (widget) {
    // The picture and hover state were the previous clip's.
    widget->mItem = mItem.get();
    widget->mPicture = QImage();
    widget->mPictureRead = false;
    widget->mHovered = false;
    widget->update();
  }
  if (mItem) {
    // The observer captures a guarded pointer to the widget rather than this view, so a call after
    // the widget's deletion does nothing.
    QPointer<ClipLibraryItemWidget> watched = mImpl->widget;
    mItem->setHoverImageObserver([watched] {
      if (watched) watched->update();
    });
  }
}

QWidget* ClipLibraryItemView::view() const { return mImpl->widget.data(); }

// ---- The grid ----

namespace cw_clip_library_item {

// One item of the grid: keeps the clip item alive; its cell widget comes from the grid
// while it is in view.
class Cell_t : public GUICollectionViewItem {
 public:
  explicit Cell_t(std::shared_ptr<ClipLibraryItem> item) : GUICollectionViewItem(nullptr, item.get()), mItem(std::move(item)) {}
  const std::shared_ptr<ClipLibraryItem>& item() const { return mItem; }

 private:
  std::shared_ptr<ClipLibraryItem> mItem;
};

// Follows a press on the grid to its release: whether the pointer moved in between.
class ClickFilter_t : public QObject {
 public:
  explicit ClickFilter_t(ClipLibraryCollectionView* owner) : mOwner(owner) {}
  ClipLibraryCollectionView* mOwner;

 protected:
  // Only watches: the base call returns false, so the grid still receives every event. A double
  // click's second press arrives as a different event type, so its release finds no press pending
  // and makes no second click.
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
          mPressed = true;
          mMoved = false;
          mPressAt = ScreenPoint(mouse);
        }
        break;
      }
      case QEvent::MouseMove:
        if (mPressed) {
          // Any move event during the press rules out a play click, even one too short to start a
          // drag.
          mMoved = true;
          auto* mouse = static_cast<QMouseEvent*>(event);
          const ak::Point_t at = ScreenPoint(mouse);
          const double dx = at.x - mPressAt.x;
          const double dy = at.y - mPressAt.y;
          const double reach = QApplication::startDragDistance();
          // Squared lengths avoid a root. With a drag distance of 10, a move of (6, 8) gives 100
          // >= 100 and starts the drag.
          if (mOwner && dx * dx + dy * dy >= reach * reach) {
            // The drag takes the release: no click follows it.
            mPressed = false;
            // The press is cleared before this call because the drag runs its own event loop, and
            // it stays cleared even if startDrag refuses.
            mOwner->startDrag();
          }
        }
        break;
      case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mPressed && mouse->button() == Qt::LeftButton) {
          mPressed = false;
          if (mOwner) mOwner->mouseDown(mPressAt, ScreenPoint(mouse), mMoved);
        }
        break;
      }
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool mPressed = false;
  bool mMoved = false;
  ak::Point_t mPressAt{};
};

}  // namespace cw_clip_library_item

ClipLibraryCollectionView::ClipLibraryCollectionView(QWidget* parent) : GUICollectionView(parent) {
  setItemSize({double(kCellWidth), double(kCellHeight)});
  auto* filter = new cw_clip_library_item::ClickFilter_t(this);
  // The grid's widget owns the filter, and the destructor finds it again among that widget's
  // children.
  filter->setParent(view());
  view()->installEventFilter(filter);
  ItemViewSource_t source;
  // The cell starts without an item; prepare binds one later. mCells keeps the view object, while
  // the grid is handed only its widget.
  source.make = [this](QWidget* parent) {
    mCells.push_back(std::make_unique<ClipLibraryItemView>(nullptr, parent));
    return mCells.back()->view();
  };
  // Finds the view that owns the widget by a linear search. An item of another type leaves the
  // cell empty.
  source.prepare = [this](QWidget* cell, GUICollectionViewItem& item) {
    for (const auto& made : mCells) {
      if (made->view() == cell) {
        auto* clip = dynamic_cast<cw_clip_library_item::Cell_t*>(&item);
        made->setItem(clip ? clip->item() : nullptr);
        return;
      }
    }
  };
  setItemViewSource(std::move(source));
}

bool ClipLibraryCollectionView::startDrag() {
  if (!mDragWriter || !view()) return false;
  auto data = std::make_unique<QMimeData>();
  // The writer fills the data for the current selection; if it refuses, no drag starts and the
  // data is freed here.
  if (!mDragWriter(*this, selectionIndexes(), *data)) return false;
  auto* drag = new QDrag(view());
  // The drag takes ownership of the data, hence release(). exec blocks until the drop or
  // cancellation, and its outcome is not reported: true means only that a drag ran.
  drag->setMimeData(data.release());
  drag->exec(Qt::CopyAction);
  return true;
}

ClipLibraryCollectionView::~ClipLibraryCollectionView() {
  // The cells let go of their clips before the grid's widget takes their widgets along.
  mCells.clear();
  if (view()) {
    for (QObject* child : view()->children()) {
      // The filter lives as long as the grid's widget, so it must forget this object, which goes
      // first.
      if (auto* filter = dynamic_cast<cw_clip_library_item::ClickFilter_t*>(child)) filter->mOwner = nullptr;
    }
  }
}

void ClipLibraryCollectionView::setClipItems(const std::vector<std::shared_ptr<ClipLibraryItem>>& items) {
  removeAllItems();
  for (const auto& item : items) addItem(std::make_unique<cw_clip_library_item::Cell_t>(item));
}

bool ClipLibraryCollectionView::IsPlayClick(const ak::Point_t& pressAt, const ak::Point_t& releaseAt, bool moved) {
  const double dx = releaseAt.x - pressAt.x;
  const double dy = releaseAt.y - pressAt.y;
  // The distance must be under 5: an offset of (3, 3) gives 18 and counts, while (3, 4) gives 25
  // and does not.
  return !moved && dx * dx + dy * dy < 25;
}

// Called by the filter at the release, not at the press; the handler receives the release point,
// in screen coordinates with y up.
void ClipLibraryCollectionView::mouseDown(const ak::Point_t& pressAt, const ak::Point_t& releaseAt, bool moved) {
  if (IsPlayClick(pressAt, releaseAt, moved) && mClickHandler) mClickHandler(releaseAt);
}
