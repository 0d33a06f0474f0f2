#include "CW_MovieView.h"

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <list>

#include "AK_PlayerLayer.h"
#include "CG_Context.h"
#include "CG_Image.h"
#include "GDB_Track.h"
#include "GDB_TrackTelemetry.h"
#include "GRAPHICS_Renderer.h"
#include "HUD_ValueData.h"
#include "HUD_ValueDataType.h"
#include "HUD_WidgetDock.h"
#include "MEASUREMENT_Units.h"
#include "MPL_TimeZone.h"
#include "OLY_ValueDataMap.h"
#include "TELEMETRY_Laps.h"

namespace cw_movie_view {

// The view that holds the picture and the overlay: keeps them laid out when resized.
class ContainerWidget_t : public QWidget {
 public:
  ContainerWidget_t(MovieView* owner, QWidget* parent) : QWidget(parent), owner(owner) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    setAutoFillBackground(true);
  }
  MovieView* owner;

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    if (owner) owner->layoutSublayers();
  }
};

}  // namespace cw_movie_view

class MovieView::OverlayWidget_t : public QWidget {
 public:
  OverlayWidget_t(MovieView* owner, QWidget* parent) : QWidget(parent), owner(owner) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
  }
  MovieView* owner;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!owner) return;
    QPainter painter(this);
    owner->paintOverlay(painter);
  }
};

MovieView::MovieView(QWidget* parent)
    : mView(new cw_movie_view::ContainerWidget_t(this, parent)), mOverlay(new OverlayWidget_t(this, mView)) {
  mOverlay->setGeometry(mView->rect());
  setPlayerDisabled(false);
}

MovieView::~MovieView() {
  static_cast<cw_movie_view::ContainerWidget_t*>(mView)->owner = nullptr;
  mOverlay->owner = nullptr;
  mPlayerLayer.reset();
  if (!mView->parent()) delete mView;
}

QWidget* MovieView::view() const { return mView; }
QWidget* MovieView::overlayView() const { return mOverlay; }

void MovieView::setPlayer(av::Player_t* player) {
  if (!mPlayerLayer) {
    mPlayerLayer = std::make_unique<ak::PlayerLayer_t>(mView);
    mPlayerLayer->setReadyForDisplayHandler([this] {
      if (mReadyHandler) mReadyHandler();
    });
    mPlayerLayer->setVideoRectHandler([this] { layoutSublayers(); });
    mPlayerLayer->view()->setVisible(!mPlayerDisabled);
    // The picture lies below the overlay.
    mPlayerLayer->view()->stackUnder(mOverlay);
  }
  mPlayerLayer->setPlayer(player);
  layoutSublayers();
}

bool MovieView::readyForDisplay() const { return mPlayerLayer && mPlayerLayer->readyForDisplay(); }

void MovieView::setReadyForDisplayHandler(std::function<void()> handler) { mReadyHandler = std::move(handler); }

void MovieView::playerItemIsReady() { layoutSublayers(); }

void MovieView::layoutSublayers() {
  if (!mPlayerLayer) return;
  mPlayerLayer->view()->setGeometry(mView->rect());
  const base::graphics::Rect_t r = mPlayerLayer->videoRect();
  mOverlay->setGeometry(QRectF(r.x, r.y, r.width, r.height).toAlignedRect());
}

void MovieView::redisplay() { mOverlay->update(); }

void MovieView::setGaugesDock(std::shared_ptr<hud::WidgetDock_t> dock) {
  mGaugesDock = std::move(dock);
  redisplay();
}

void MovieView::setTitlesDock(std::shared_ptr<hud::WidgetDock_t> dock) {
  mTitlesDock = std::move(dock);
  redisplay();
}

void MovieView::updateWidgetDockAccentColor(const cw::OptionalColor_t& accent, const cw::OptionalColor_t& accent2,
                                            const cw::OptionalColor_t& background) {
  if (!mGaugesDock) return;
  if (accent) mGaugesDock->WidgetAccentColor(*accent);
  if (accent2) mGaugesDock->WidgetAccent2Color(*accent2);
  if (background) mGaugesDock->WidgetBackgroundColor(*background);
  redisplay();
}

void MovieView::updateWithTrack(const gdb::Track_t* track) {
  if (!mGaugesDock) return;
  hud::Polylines_t lines;
  if (track) {
    for (auto& line : gdb::LocationPolylines(*track)) lines.push_back(std::move(line));
  }
  mGaugesDock->Track(lines);
  redisplay();
}

void MovieView::updateWithGraphFactories(const cw::GraphFactories_t& factories) {
  if (!mGaugesDock) return;
  const hud::GraphDataIntf_t::GraphPointsFactories_t list(factories.begin(), factories.end());
  mGaugesDock->CacheGraphDataRenderings(list, measurement::Units());
  if (!factories.empty()) mGaugesDock->GraphData(factories.front(), measurement::Units());
  redisplay();
}

void MovieView::setCurrentGraphFactory(std::shared_ptr<hud::GraphPointsFactoryIntf_t> factory) {
  if (!mGaugesDock) return;
  mGaugesDock->GraphData(std::move(factory), measurement::Units());
  redisplay();
}

void MovieView::setOverlayHidden(bool hidden) {
  if (hidden && !mOverlayHidden && mGaugesDock) mGaugesDock->DeselectAll();
  mOverlayHidden = hidden;
  redisplay();
}

void MovieView::removeSelectedWidgets() {
  // Editing on the picture (selecting, moving and deleting gauges) comes with the edit
  // page's movie view; until then there is never a selection to remove.
}

void MovieView::updateWithTrackpointStats(const gdb::InterpolatedTrackStats_t& stats,
                                          const gdb::TrackSegment_t::Stats_t& projectTrackStats,
                                          const gdb::TrackSegment_t::Stats_t& statsTrackStats,
                                          const telemetry::LapsData_t* lapsData, bool use3DSpeed,
                                          av::Time_t movieTime) {
  if (!mGaugesDock && !mTitlesDock) return;
  int32_t utcOffset = 0;
  if (stats.Time.IsKnown()) {
    // Whole seconds, halves away from zero.
    const double seconds = stats.Time.Value();
    const long rounded = static_cast<long>(seconds < 0 ? seconds - 0.5 : seconds + 0.5);
    utcOffset = mpl::TimeZone().OffsetFromUtcInSeconds(stats.Position, rounded);
  }
  hud::ValueDataMap_t values = oly::ValueDataMap(stats, projectTrackStats, statsTrackStats, lapsData, use3DSpeed,
                                                 utcOffset, measurement::Units());
  hud::ValueData_t time;
  time.Value(av::GetSeconds(movieTime));
  values[hud::ValueDataType_t::movieTime] = time;
  if (mGaugesDock) mGaugesDock->ValueDataMap(values);
  if (mTitlesDock) mTitlesDock->ValueDataMap(values);
  redisplay();
}

void MovieView::setPlayerDisabled(bool disabled) {
  mPlayerDisabled = disabled;
  if (mPlayerLayer) mPlayerLayer->view()->setVisible(!disabled);
  mOverlay->setVisible(!disabled);
  if (!disabled) {
    layoutSublayers();
    mOverlay->raise();
    redisplay();
  }
}

void MovieView::drawOverlay(cg::Image_t& target) const {
  if (mPlayerDisabled) return;
  // The dock coordinates (origin top-left, y down) are those of the context already.
  const base::graphics::Rect_t rect(0, 0, target.Width(), target.Height());
  cg::Context_t context(target);
  graphics::Renderer_t renderer(&context, base::graphics::Size_t(rect.width, rect.height));
  const auto state = renderer.CreateSmartState();
  if (mGaugesDock && !mOverlayHidden) mGaugesDock->Draw(renderer, rect);
  if (mTitlesDock) mTitlesDock->Draw(renderer, rect);
}

void MovieView::paintOverlay(QPainter& painter) {
  ++mOverlayPaints;
  if (mPlayerDisabled || (!mGaugesDock && !mTitlesDock)) return;
  const int w = mOverlay->width();
  const int h = mOverlay->height();
  if (w <= 0 || h <= 0) return;
  // One image for every pass: a new one at every tick cost its allocation and the
  // system's zeroing of its pages on top of the clearing.
  if (!mOverlayImage || mOverlayImage->width() != w || mOverlayImage->height() != h) {
    mOverlayImage = std::make_unique<QImage>(w, h, QImage::Format_ARGB32_Premultiplied);
  }
  QImage& image = *mOverlayImage;
  image.fill(Qt::transparent);
  cg::Image_t target = cg::Image_t::Wrap(image.bits(), w, h, static_cast<int>(image.bytesPerLine()));
  drawOverlay(target);
  painter.drawImage(0, 0, image);
}
