#include "CW_MovieView.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <list>

#include "AK_PlayerLayer.h"
#include "CG_Context.h"
#include "CG_DrawnTiles.h"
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

  // The picture and the overlay let the pointer through, so every pointer, key and drag
  // event of the view arrives here in the view's coordinates.
  static base::graphics::Point_t PointOf(const QPointF& p) { return base::graphics::Point_t(p.x(), p.y()); }
  static unsigned ModifiersOf(Qt::KeyboardModifiers modifiers) {
    unsigned bits = 0;
    if (modifiers & Qt::ControlModifier) bits |= MovieView::cCommandKeyMask;
    if (modifiers & Qt::ShiftModifier) bits |= MovieView::cShiftKeyMask;
    return bits;
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (!owner || event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    owner->mouseDown(PointOf(event->position()), ModifiersOf(event->modifiers()));
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!owner || !(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
    owner->mouseDragged(PointOf(event->position()));
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (!owner || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    owner->mouseUp(PointOf(event->position()), ModifiersOf(event->modifiers()));
  }
  void contextMenuEvent(QContextMenuEvent* event) override {
    if (!owner) return;
    std::unique_ptr<QMenu> menu = owner->menuForEvent(PointOf(event->pos()), ModifiersOf(event->modifiers()));
    // A menu of a press that went nowhere (no editing here) is not shown.
    if (!menu->isEmpty()) menu->exec(event->globalPos());
    owner->mouseUp(PointOf(event->pos()), 0);
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (!owner || !owner->widgetDocksAreEditable()) return QWidget::keyPressEvent(event);
    switch (event->key()) {
      case Qt::Key_Up: return owner->moveUp();
      case Qt::Key_Down: return owner->moveDown();
      case Qt::Key_Left: return owner->moveLeft();
      case Qt::Key_Right: return owner->moveRight();
      case Qt::Key_Backspace:
        if (owner->performKeyEquivalent(std::wstring(1, MovieView::cDeleteCharacter))) return;
        break;
      case Qt::Key_Delete:
        if (owner->performKeyEquivalent(std::wstring(1, MovieView::cForwardDeleteCharacter))) return;
        break;
      default: break;
    }
    // Not used: the key goes on to the other handlers.
    event->ignore();
  }
  void focusOutEvent(QFocusEvent* event) override {
    QWidget::focusOutEvent(event);
    // Only focus passing to another view of the window resigns: a popup (the context
    // menu) or the window itself losing activation (another program, a dialog or sheet
    // over it) leaves the view the window's focus, and the selection with it.
    if (!owner || event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) return;
    owner->resignFirstResponder();
  }
  void dragEnterEvent(QDragEnterEvent* event) override {
    if (!owner) return;
    owner->draggingEntered();
    // The work is done on the moves, which Qt sends only after an accepted enter.
    event->acceptProposedAction();
  }
  void dragMoveEvent(QDragMoveEvent* event) override {
    if (!owner) return;
    const auto operation = owner->draggingUpdated(*event->mimeData(), PointOf(event->position()), event->source());
    if (operation == MovieView::DragOperation_t::copy) {
      event->setDropAction(Qt::CopyAction);
      event->accept();
    } else {
      event->ignore();
    }
  }
  void dragLeaveEvent(QDragLeaveEvent* event) override {
    // Leaving the view, and a drag cancelled over it, both come here.
    if (owner) owner->draggingExited();
    event->accept();
  }
  void dropEvent(QDropEvent* event) override {
    if (!owner) return;
    const bool done = owner->performDragOperation(*event->mimeData());
    if (done) {
      event->setDropAction(Qt::CopyAction);
      event->accept();
    } else {
      event->ignore();
    }
    owner->draggingEnded();
  }
};

// While the picture got a frame within this gap the movie counts as playing; a marked change
// of the overlay then waits for the next frame's paint pass, at most cFrameWait.
constexpr std::chrono::milliseconds cPlayingFrameGap{100};
constexpr std::chrono::milliseconds cFrameWait{45};

}  // namespace cw_movie_view

class MovieView::OverlayWidget_t : public QWidget {
 public:
  OverlayWidget_t(MovieView* owner, QWidget* parent) : QWidget(parent), owner(owner) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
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
    : mView(new cw_movie_view::ContainerWidget_t(this, parent)),
      mOverlay(new OverlayWidget_t(this, mView)),
      mRedisplayTimer(new QTimer(mView)) {
  mRedisplayTimer->setSingleShot(true);
  mRedisplayTimer->setInterval(cw_movie_view::cFrameWait);
  QObject::connect(mRedisplayTimer, &QTimer::timeout, mOverlay, [this] { mOverlay->update(); });
  mOverlay->setGeometry(mView->rect());
  mView->setFocusPolicy(Qt::ClickFocus);
  mView->setAcceptDrops(true);
  setPlayerDisabled(false);
}

MovieView::~MovieView() {
  static_cast<cw_movie_view::ContainerWidget_t*>(mView)->owner = nullptr;
  mOverlay->owner = nullptr;
  delete mRedisplayTimer;  // its view may outlive this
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
    mPlayerLayer->setFrameShownHandler([this] { frameShown(); });
    mPlayerLayer->view()->setVisible(!mPlayerDisabled);
    mPlayerLayer->view()->setAttribute(Qt::WA_TransparentForMouseEvents);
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

void MovieView::redisplay() {
  mOverlayStale = true;
  // While the movie plays, the picture is painted at every frame anyway: a change of the
  // overlay waits for the next frame, so that both are painted in one pass instead of two
  // (the overlay lies over the picture, so painting either paints both). The timer paints it
  // when no frame comes.
  if (pictureIsPlaying()) {
    if (!mRedisplayTimer->isActive()) mRedisplayTimer->start();
    return;
  }
  mOverlay->update();
}

bool MovieView::pictureIsPlaying() const {
  if (!mPlayerLayer || !mPlayerLayer->player() || mPlayerLayer->player()->rate() <= 0) return false;
  return std::chrono::steady_clock::now() - mLastFrameShown < cw_movie_view::cPlayingFrameGap;
}

void MovieView::frameShown() {
  mLastFrameShown = std::chrono::steady_clock::now();
  if (mRedisplayTimer->isActive()) {
    mRedisplayTimer->stop();
    mOverlay->update();
  }
}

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
  if (widgetDocksAreEditable()) updateTitlesSelection();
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

void MovieView::drawOverlay(cg::Image_t& target, cg::DrawnTiles_t* tiles) const {
  if (mPlayerDisabled) return;
  // The dock coordinates (origin top-left, y down) are those of the context already.
  const base::graphics::Rect_t rect(0, 0, target.Width(), target.Height());
  cg::Context_t context(target);
  context.TrackDrawnTiles(tiles);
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
  // system's zeroing of its pages on top of the clearing. The overlay is handled in square
  // tiles (cg::DrawnTiles_t): most of it stays transparent, and only the tiles the docks drew
  // in need clearing before the next pass and compositing over the picture.
  constexpr int kTile = cg::DrawnTiles_t::kTile;
  if (!mOverlayImage || mOverlayImage->width() != w || mOverlayImage->height() != h) {
    mOverlayImage = std::make_unique<QImage>(w, h, QImage::Format_ARGB32_Premultiplied);
    mOverlayImage->fill(Qt::transparent);
    mOverlayTiles = std::make_unique<cg::DrawnTiles_t>();
    mOverlayStale = true;
  }
  QImage& image = *mOverlayImage;
  cg::DrawnTiles_t& tiles = *mOverlayTiles;
  const auto tileRect = [&](int column, int row, int count) {
    const int left = column * kTile;
    const int top = row * kTile;
    return QRect(left, top, std::min(count * kTile, w - left), std::min(kTile, h - top));
  };
  // The docks are drawn again only after a change was marked (or at a new size): a pass
  // that only shows a new picture under the overlay composites the kept image as it is.
  const bool redraw = mOverlayStale;
  mOverlayStale = false;
  if (redraw) {
    ++mOverlayDraws;
    mRedisplayTimer->stop();  // this pass shows the change
    // Only the tiles drawn in last time hold anything to clear; the context marks those it
    // draws in now.
    cg::Image_t target = cg::Image_t::Wrap(image.bits(), w, h, static_cast<int>(image.bytesPerLine()));
    tiles.Clear(target);
    drawOverlay(target, &tiles);
  }
  // Composited tile run by tile run: the transparent tiles would leave the picture as it is.
  // On a scaled device the whole image is composited, so the scaling sees it as one.
  const bool whole = painter.device() == nullptr || painter.device()->devicePixelRatioF() != 1.0;
  if (whole) painter.drawImage(0, 0, image);
  for (int row = 0; row < tiles.Rows(); ++row) {
    int run = -1;
    for (int column = 0; column <= tiles.Columns(); ++column) {
      const bool drawn = column < tiles.Columns() && tiles.Drawn(column, row);
      if (drawn && run < 0) run = column;
      if (!drawn && run >= 0) {
        const QRect r = tileRect(run, row, column - run);
        if (!whole) painter.drawImage(r.topLeft(), image, r);
        run = -1;
      }
    }
  }
}
