#include "AK_PlayerLayer.h"

#include <QImage>
#include <QMetaObject>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <cmath>
#include <mutex>
#include <optional>

#include "CG_Image.h"

namespace ak {

// The hand-over between the player's thread and the main thread: the newest frame only.
struct PlayerLayer_t::Slot_t {
  std::mutex mutex;
  std::optional<cg::Image_t> frame;
  // A frame the view showed before, handed back to the player to draw a later one into.
  std::optional<cg::Image_t> spent;
  av::Time_t time = av::gcTimeZero;
  bool cleared = false;
  bool takePosted = false;
  int64_t replaced = 0;
};

class PlayerLayer_t::View_t : public QWidget {
 public:
  View_t(PlayerLayer_t* owner, QWidget* parent) : QWidget(parent), mOwner(owner) {
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  void detach() { mOwner = nullptr; }
  // The picture painted: over the pixels of `frame` when the player's frame is kept as it
  // came (no copy), else a picture of its own.
  QImage image;
  std::optional<cg::Image_t> frame;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    if (image.isNull() || !mOwner) {
      painter.fillRect(rect(), Qt::black);
      return;
    }
    const base::graphics::Rect_t r = mOwner->videoRect();
    // The player's frames are opaque: black goes only where the picture does not cover
    // whole pixels (the bars and its edge pixels), not under it.
    const QRect covered(QPoint(static_cast<int>(std::ceil(r.x)), static_cast<int>(std::ceil(r.y))),
                        QPoint(static_cast<int>(std::floor(r.x + r.width)) - 1,
                               static_cast<int>(std::floor(r.y + r.height)) - 1));
    const QRegion bars = QRegion(rect()).subtracted(QRegion(covered));
    for (const QRect& bar : bars) painter.fillRect(bar, Qt::black);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(r.x, r.y, r.width, r.height), image);
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    noteShownSize();
    if (mOwner && mOwner->mVideoRectHandler) mOwner->mVideoRectHandler();
  }
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    noteShownSize();
  }

 public:
  // The size the player renders its frames for (device pixels), read on the player's
  // thread. A geometry set while the widget was hidden does not always come with a resize
  // event once it is shown, so this is also taken at each shown frame.
  void noteShownSize() {
    if (!mOwner) return;
    const qreal ratio = devicePixelRatioF();
    mOwner->mShownWidth = static_cast<int>(std::lround(width() * ratio));
    mOwner->mShownHeight = static_cast<int>(std::lround(height() * ratio));
  }

 private:
  PlayerLayer_t* mOwner;
};

PlayerLayer_t::PlayerLayer_t(QWidget* parent) : mView(new View_t(this, parent)), mSlot(std::make_shared<Slot_t>()) {}

PlayerLayer_t::~PlayerLayer_t() {
  if (mPlayer) mPlayer->setFrameSink(nullptr);
  QPointer<QWidget> view(mView);
  mView->detach();
  if (view && !view->parent()) delete view.data();
}

QWidget* PlayerLayer_t::view() const { return mView; }

cg::Size_t PlayerLayer_t::preferredFrameSize() const {
  return cg::Size_t{static_cast<double>(mShownWidth.load()), static_cast<double>(mShownHeight.load())};
}

void PlayerLayer_t::setPlayer(av::Player_t* player) {
  if (mPlayer == player) return;
  if (mPlayer) mPlayer->setFrameSink(nullptr);
  mPlayer = player;
  clearFrames();
  if (mPlayer) mPlayer->setFrameSink(this);
}

void PlayerLayer_t::presentFrame(cg::Image_t&& frame, av::Time_t time) {
  bool post = false;
  {
    std::lock_guard<std::mutex> lock(mSlot->mutex);
    if (mSlot->frame) ++mSlot->replaced;
    mSlot->frame = std::move(frame);
    mSlot->time = time;
    mSlot->cleared = false;
    post = !mSlot->takePosted;
    mSlot->takePosted = true;
  }
  if (!post) return;
  QPointer<QWidget> view(mView);
  std::weak_ptr<Slot_t> slot = mSlot;
  QMetaObject::invokeMethod(
      mView,
      [this, view, slot] {
        if (view && slot.lock()) takeFrame();
      },
      Qt::QueuedConnection);
}

void PlayerLayer_t::clearFrames() {
  {
    std::lock_guard<std::mutex> lock(mSlot->mutex);
    mSlot->frame.reset();
    mSlot->cleared = true;
  }
  QPointer<QWidget> view(mView);
  std::weak_ptr<Slot_t> slot = mSlot;
  QMetaObject::invokeMethod(
      mView,
      [this, view, slot] {
        if (!view || !slot.lock()) return;
        mView->image = QImage();
        mView->frame.reset();
        mView->update();
        if (mReadyForDisplay) {
          mReadyForDisplay = false;
          if (mReadyHandler) mReadyHandler();
        }
      },
      Qt::QueuedConnection);
}

void PlayerLayer_t::takeFrame() {
  std::optional<cg::Image_t> frame;
  av::Time_t time;
  {
    std::lock_guard<std::mutex> lock(mSlot->mutex);
    mSlot->takePosted = false;
    if (!mSlot->frame) return;
    frame = std::move(mSlot->frame);
    mSlot->frame.reset();
    time = mSlot->time;
  }
  const QSize before = mView->image.size();
  // The widget paints the player's frame where it lies; a frame over memory it does not own
  // is copied.
  const bool keep = !frame->Borrowed();
  // The player's frames are opaque (every alpha byte full): as RGB32 the paint copies the
  // picture instead of blending it.
  QImage image(frame->Data(), frame->Width(), frame->Height(), frame->Stride(), QImage::Format_RGB32);
  if (!keep) image = image.copy();
  mView->image = image;
  std::optional<cg::Image_t> spent = std::move(mView->frame);
  mView->frame.reset();
  if (keep) mView->frame = std::move(frame);
  if (spent && spent->Data() != nullptr) {
    std::lock_guard<std::mutex> lock(mSlot->mutex);
    mSlot->spent = std::move(spent);
  }
  mView->noteShownSize();
  mShownTime = time;
  ++mFramesShown;
  mView->update();
  if (before != mView->image.size() && mVideoRectHandler) mVideoRectHandler();
  if (mFrameShownHandler) mFrameShownHandler();
  if (!mReadyForDisplay) {
    mReadyForDisplay = true;
    if (mReadyHandler) mReadyHandler();
  }
}

bool PlayerLayer_t::takeSpentFrame(cg::Image_t& frame) {
  std::lock_guard<std::mutex> lock(mSlot->mutex);
  if (!mSlot->spent) return false;
  frame = std::move(*mSlot->spent);
  mSlot->spent.reset();
  return true;
}

int64_t PlayerLayer_t::framesReplaced() const {
  std::lock_guard<std::mutex> lock(mSlot->mutex);
  return mSlot->replaced;
}

base::graphics::Rect_t PlayerLayer_t::videoRect() const {
  const double w = mView->width();
  const double h = mView->height();
  const QImage& image = mView->image;
  if (image.isNull() || image.width() <= 0 || image.height() <= 0 || w <= 0 || h <= 0) {
    return base::graphics::Rect_t(0, 0, w, h);
  }
  const double scale = std::min(w / image.width(), h / image.height());
  const double pw = image.width() * scale;
  const double ph = image.height() * scale;
  return base::graphics::Rect_t((w - pw) / 2, (h - ph) / 2, pw, ph);
}

}  // namespace ak
