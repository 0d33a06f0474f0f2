/*
 * Draws a composition's debug picture into an off-screen image, copies it to a widget and lays a
 * time marker over it. Synchronising replaces the description and queues a repaint; a periodic
 * observer on the player queues further ones, and each paint reads the player's current time
 * afresh. The marker position is renewed only during a paint, so it lags behind a new player or
 * composition until that paint has run.
 */
#include "CW_CompositionDebugView.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <algorithm>

#include "AV_Player.h"
#include "CG_Context.h"
#include "CG_Image.h"
#include "CW_CompositionDebugRenderer.h"

namespace cw_composition_debug_view {

// How often the marker is painted while the player plays.
constexpr av::Time_t cMarkerInterval = av::Time_t::Make(1, 30);
// The marker: a band 7 points wide of half-transparent red with a white line at its 4th point.
constexpr double cBandWidth = 7;

}  // namespace cw_composition_debug_view

namespace ccdv = cw_composition_debug_view;

struct CompositionDebugView::Impl_t {
  // Holds its owner by reference and paints through it, so the owner must outlive the widget.
  class Widget_t : public QWidget {
   public:
    Widget_t(Impl_t& owner, QWidget* parent) : QWidget(parent), owner(owner) {
      setAutoFillBackground(false);
      setMinimumSize(200, 40);
    }
    Impl_t& owner;

   protected:
    void paintEvent(QPaintEvent*) override { owner.paint(); }
  };

  Widget_t* widget = nullptr;
  CompositionDebugDescription_t description;
  std::weak_ptr<av::Player_t> player;
  std::optional<av::Player_t::TimeObserverToken_t> observer;
  std::optional<double> markerPosition;
  std::unique_ptr<QImage> image;

  // A token belongs to the player that issued it, so this must run before `player` is replaced.
  // When that player is already gone, the token is simply dropped.
  void removeObserver() {
    if (auto p = player.lock(); p && observer) p->removeTimeObserver(*observer);
    observer.reset();
  }

  void paint();
  void drawMarker(QPainter& painter);
};

void CompositionDebugView::Impl_t::paint() {
  const int w = widget->width();
  const int h = widget->height();
  if (w <= 0 || h <= 0) return;
  // The buffer is kept between paints, so marker ticks at an unchanged size allocate no new one.
  if (!image || image->width() != w || image->height() != h) {
    image = std::make_unique<QImage>(w, h, QImage::Format_ARGB32_Premultiplied);
  }
  // The dark grey of the view's layer.
  image->fill(QColor::fromRgbF(1.0 / 3, 1.0 / 3, 1.0 / 3));
  if (const auto& renderer = description.renderer()) {
    cg::Image_t target = cg::Image_t::Wrap(image->bits(), w, h, static_cast<int>(image->bytesPerLine()));
    cg::Context_t context(target);
    renderer->renderToRect(context, cg::Rect_t{{0, 0}, {static_cast<double>(w), static_cast<double>(h)}});
  }
  QPainter painter(widget);
  painter.drawImage(0, 0, *image);
  drawMarker(painter);
}

void CompositionDebugView::Impl_t::drawMarker(QPainter& painter) {
  // Cleared first, so that an early return leaves no position behind for a marker that was not
  // drawn.
  markerPosition.reset();
  const auto& renderer = description.renderer();
  const std::shared_ptr<av::Player_t> p = player.lock();
  if (!renderer || !description.compositionTrackSegmentsInfos() || !p) return;
  // The marker runs from the axis's start at time zero to its end at the composition's end,
  // and holds there before and after.
  const av::Time_t duration = renderer->compositionDuration();
  av::Time_t time = p->currentTime();
  // A time that is negative or not numeric counts as zero. With a 10-second composition, -1
  // becomes 0 and 12 becomes 10.
  if (!time.IsNumeric() || av::Compare(time, av::gcTimeZero) < 0) time = av::gcTimeZero;
  if (duration.IsNumeric() && av::Compare(time, duration) > 0) time = duration;
  const double x = renderer->horizontalPositionForTime(time);
  markerPosition = x;
  const double height = widget->height();
  const double left = x - ccdv::cBandWidth / 2;
  painter.fillRect(QRectF(left, 0, ccdv::cBandWidth, height), QColor::fromRgbF(1, 0, 0, 0.5));
  painter.fillRect(QRectF(left + 2.5, 0, 1, height), QColor::fromRgbF(1, 1, 1, 1));
}

CompositionDebugView::CompositionDebugView(QWidget* parent) : mImpl(std::make_unique<Impl_t>()) {
  mImpl->widget = new Impl_t::Widget_t(*mImpl, parent);
  mImpl->widget->setObjectName(QStringLiteral("compositionDebugView"));
}

// The widget pointer is raw and does not notice a deletion by a Qt parent, so this object must be
// destroyed before that parent is.
CompositionDebugView::~CompositionDebugView() {
  mImpl->removeObserver();
  delete mImpl->widget;
}

QWidget* CompositionDebugView::view() const { return mImpl->widget; }

void CompositionDebugView::synchronizeToComposition(std::shared_ptr<const av::MutableComposition_t> composition,
                                                    std::shared_ptr<const av::VideoComposition_t> videoComposition,
                                                    std::shared_ptr<const av::AudioMix_t> audioMix) {
  mImpl->description.synchronize(std::move(composition), std::move(videoComposition), std::move(audioMix));
  mImpl->widget->update();
}

int64_t CompositionDebugView::idealViewHeight() const {
  const auto& renderer = mImpl->description.renderer();
  return renderer ? renderer->renderHeight() : 20;
}

void CompositionDebugView::setPlayer(const std::shared_ptr<av::Player_t>& player) {
  // Setting the same player again keeps the running observer instead of registering a second one.
  if (player == mImpl->player.lock() && (player == nullptr || mImpl->observer)) return;
  mImpl->removeObserver();
  mImpl->player = player;
  if (player) {
    // Called every interval while playing and once after each seek and rate change.
    QPointer<QWidget> widget(mImpl->widget);
    // Should a tick come after the widget is deleted, the guarded pointer is null and the tick
    // does nothing.
    mImpl->observer = player->addPeriodicTimeObserver(ccdv::cMarkerInterval, [widget](av::Time_t) {
      if (widget) widget->update();
    });
  }
  mImpl->widget->update();
}

std::shared_ptr<av::Player_t> CompositionDebugView::player() const { return mImpl->player.lock(); }
const CompositionDebugDescription_t& CompositionDebugView::description() const { return mImpl->description; }
const std::shared_ptr<CompositionDebugRenderer>& CompositionDebugView::renderer() const {
  return mImpl->description.renderer();
}
std::optional<double> CompositionDebugView::markerPosition() const { return mImpl->markerPosition; }

// repaint() paints a visible widget before returning, while update() below only queues a paint,
// and several queued ones may merge.
void CompositionDebugView::drawRect() { mImpl->widget->repaint(); }
void CompositionDebugView::drawPlayerTimeSyncBar() { mImpl->widget->update(); }
