/*
 * Lays out, draws and hit-tests the marks over the clip strip: music bars, transition buttons and
 * title icons. The update methods turn a project into three lists of renders, using the cell
 * frames of the installed strip; drawing, clicks, hover and drags then work on those lists, not on
 * the project, so an update must follow a change of clips, music or titles. The widget turns the
 * toolkit's top-down positions into y-up points before it calls the view. Selection lives in flags
 * on the renders, and the music index is also held in mMusicSelIndex, the source of a drag.
 */
#include "CW_TimelineOverlayView.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <cmath>

#include "CW_AppPalette.h"
#include "BASE_String.h"
#include "CW_TimelineInterfaces.h"
#include "FND_Bundle.h"
#include "GUI_CustomButton.h"
#include "HUD_TitlesManager.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_MusicInfo.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_TransitionInfo.h"

namespace cw {

namespace cw_timeline_overlay_view {

// Colour components are single-precision values, as the palette stores them.
QColor CalibratedWhite(float white) { return QColor::fromRgbF(white, white, white, 1.0f); }
QColor CalibratedRGB(float r, float g, float b) { return QColor::fromRgbF(r, g, b, 1.0f); }

QColor PaletteQColor(PaletteColor_t c) {
  return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha));
}

// The application palette's timeline fill and selection colour.
const QColor& FillColor() {
  // The palette is read once, at first use, so a later change of its colours would not reach the
  // overlay.
  static const QColor color = PaletteQColor(timelineForegroundColor());
  return color;
}
const QColor& SelFillColor() {
  static const QColor color = PaletteQColor(appSelectionColor());
  return color;
}
const QColor& HoverFillColor() {
  static const QColor color = CalibratedRGB(0.15f, 0.42f, 0.40f);
  return color;
}
const QColor& SelStrokeColor() {
  static const QColor color = CalibratedWhite(0.9f);
  return color;
}
const QColor& NoVideoColor() {
  static const QColor color = CalibratedWhite(0.2f);
  return color;
}
const QColor& NoVideoHoverColor() {
  static const QColor color = CalibratedWhite(0.4f);
  return color;
}
const QColor& BandBackgroundColor() {
  static const QColor color = CalibratedWhite(0.15f);
  return color;
}
const QColor& SelectedTransitionColor() {
  static const QColor color = CalibratedRGB(0.11f, 0.70f, 0.71f);
  return color;
}

// The text of the bars: white bold system font of 11 points (one point is one unit).
const QFont& StringFont() {
  // The size is set in pixels, not typographic points, so that text widths match the view's units
  // whatever the screen's logical DPI.
  static const QFont font = [] {
    QFont f;
    f.setPixelSize(11);
    f.setBold(true);
    return f;
  }();
  return font;
}

// An image of the application's resources by name, loaded once; a null image when absent.
const QImage& ImageNamed(const std::wstring& name) {
  // A failed load is stored too, so an absent file is looked for once. The returned reference
  // points into the hash, and inserting a new name can move its values: use it before asking for
  // another image.
  static QHash<QString, QImage> cache;
  const QString key = QString::fromStdWString(name);
  auto it = cache.find(key);
  if (it == cache.end()) {
    QImage image;
    if (const auto path = fnd::Bundle_t::Main().PathForResource(base::string::StringWithWString(name), "png", "Images")) {
      image.load(QString::fromStdString(*path));
    }
    it = cache.insert(key, image);
  }
  return *it;
}

// The right and top edges do not belong to the rectangle, so two that touch are not both hit: of 0
// to 20 and 20 to 40, the point 20 lies in the second.
bool PointInRect(const ak::Point_t& p, const ak::Rect_t& r) {
  return p.x >= r.MinX() && p.x < r.MaxX() && p.y >= r.MinY() && p.y < r.MaxY();
}

ak::Rect_t Inset(const ak::Rect_t& r, double d) {
  return ak::MakeRect(r.origin.x + d, r.origin.y + d, r.size.width - 2 * d, r.size.height - 2 * d);
}

// A y-up rectangle of a view `height` high in the toolkit's top-down coordinates.
QRectF ToQt(const ak::Rect_t& r, double height) {
  // Example: in a view 100 high, a bar at y 9 and 20 high gets its top at 100 - 9 - 20 = 71 and
  // its bottom edge at 91, which is 9 above the view's bottom.
  return QRectF(r.origin.x, height - r.origin.y - r.size.height, r.size.width, r.size.height);
}

// Draws the image whole, scaled proportionally down (never up) and centred in the frame.
void DrawImageScaledDown(QPainter& painter, const QImage& image, const QRectF& frame) {
  if (image.isNull()) {
    return;
  }
  // The 1.0 in the list is what prevents enlarging. A 32 by 16 image in a 16 by 16 frame gets
  // min(1, 0.5, 1) = 0.5 and is drawn 16 by 8 in the middle; a 10 by 10 one keeps its size.
  const double scale = std::min({1.0, frame.width() / image.width(), frame.height() / image.height()});
  const QSizeF size(image.width() * scale, image.height() * scale);
  const QRectF target(frame.center().x() - size.width() / 2, frame.center().y() - size.height() / 2, size.width(),
                      size.height());
  painter.drawImage(target, image);
}

// A transition button, bezel and icon, drawn once per kind of image: every button has the
// same size and look, so a repaint copies it.
const QImage& ButtonImage(GUIDarkButtonCell& cell, bool hasTransition) {
  // The cell takes part only in the first drawing of each kind; after that the stored image is
  // returned and the cell passed in makes no difference.
  static QImage images[2];
  QImage& image = images[hasTransition ? 1 : 0];
  if (image.isNull()) {
    const int w = static_cast<int>(TimelineOverlayView::scButtonFrameSize.width);
    const int h = static_cast<int>(TimelineOverlayView::scButtonFrameSize.height);
    image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    cell.buttonRenderer().drawBezelWithFrame(painter, ak::MakeRect(0, 0, w, h), true, true, false);
    // Clipping is switched off so that a clip left set by the bezel drawing cannot cut the icon.
    painter.setClipping(false);
    const std::wstring name = TransitionInfoRender::imageName() + (hasTransition ? L"-blue" : L"-gray");
    DrawImageScaledDown(painter, ImageNamed(name), QRectF(4, 4, w - 8, h - 8));
  }
  return image;
}

}  // namespace cw_timeline_overlay_view

namespace tov = cw_timeline_overlay_view;

// The widget of the view: forwards paint, mouse, drag and menu events in y-up points.
class TimelineOverlayWidget : public QWidget {
 public:
  // Runs from the view's initializer list, before that object is complete, so it stores the owner
  // and calls nothing on it.
  TimelineOverlayWidget(TimelineOverlayView& owner, QWidget* parent) : QWidget(parent), mOwner(owner) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    setAcceptDrops(true);
    setMouseTracking(true);
  }

  ak::Point_t ToView(const QPointF& p) const { return ak::Point_t{p.x(), height() - p.y()}; }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect exposed = event->rect();
    // The vertical part of the rectangle stays top-down here, which does no harm because draw
    // reads just its horizontal range.
    mOwner.draw(painter, height(), ak::MakeRect(exposed.x(), exposed.y(), exposed.width(), exposed.height()));
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) {
      mOwner.mouseDown(ToView(event->position()));
    }
    // Presses of the other buttons are accepted as well, which keeps them from travelling on to
    // the parent widget.
    event->accept();
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    // Hover is not handled here but by the timer that mouseEntered starts. Each move with the left
    // button down asks for a drag, and startMusicDrag turns the request down unless the press hit
    // a bar.
    if (event->buttons() & Qt::LeftButton) {
      mOwner.startMusicDrag(ToView(event->position()));
    }
    event->accept();
  }
  void enterEvent(QEnterEvent*) override { mOwner.mouseEntered(); }
  void leaveEvent(QEvent*) override { mOwner.mouseExited(); }
  void resizeEvent(QResizeEvent*) override {
    // inputRects gives the music band the widget's full width, so a resize alters the marks' area
    // just as a rebuild does.
    if (mOwner.mMarksChanged) {
      mOwner.mMarksChanged();
    }
  }
  void dragEnterEvent(QDragEnterEvent* event) override { DragMove(event); }
  void dragMoveEvent(QDragMoveEvent* event) override { DragMove(event); }
  void dragLeaveEvent(QDragLeaveEvent*) override { mOwner.draggingExited(); }
  void dropEvent(QDropEvent* event) override {
    // Only a drag of this view's own bar moves music: the drag carries no data, the
    // source index is this view's selection.
    const bool own = event->source() == this && event->mimeData()->hasFormat(TimelineOverlayView::scMusicDragType);
    if (own && mOwner.performDragOperation(ToView(event->position()), event->possibleActions() & Qt::MoveAction)) {
      event->setDropAction(Qt::MoveAction);
      event->accept();
    } else {
      event->ignore();
    }
    // Qt sends no leave event after a drop, so the drop indicator is cleared here, whether or not
    // the drop was taken.
    mOwner.draggingExited();
  }
  void contextMenuEvent(QContextMenuEvent* event) override {
    QMenu* menu = mOwner.menuForEvent(ToView(event->pos()));
    if (menu && menu->actions().isEmpty()) {
      // A menu without items (over a title icon) shows nothing.
      delete menu;
    } else if (menu) {
      // popup returns at once while the menu is still open, so the menu, which is owned here, has
      // to delete itself on closing.
      menu->setAttribute(Qt::WA_DeleteOnClose);
      menu->popup(event->globalPos());
    }
    event->accept();
  }

 private:
  // Serves enter and move alike, because QDragEnterEvent derives from QDragMoveEvent. The answer
  // depends on the point: within the music band's height a move is offered, above it the event is
  // ignored.
  void DragMove(QDragMoveEvent* event) {
    if (event->source() != this || !event->mimeData()->hasFormat(TimelineOverlayView::scMusicDragType)) {
      event->ignore();
      return;
    }
    if (mOwner.draggingUpdated(ToView(event->position()))) {
      event->setDropAction(Qt::MoveAction);
      event->accept();
    } else {
      event->ignore();
    }
  }

  TimelineOverlayView& mOwner;
};

// The music titles, already drawn as images. titles and texts run parallel to mMusicInfoRenders,
// and an image is current as long as the title stored beside it equals the bar's drawnTitle.
struct TimelineOverlayView::DrawCache_t {
  std::vector<std::wstring> titles;
  std::vector<QImage> texts;
  double textHeight = 0;
};

// Gives 0 when no transition is held, when the weakly held one has been freed, or when the object
// is not a TransitionInfo. drawTransitionOverlay treats 0 as no transition: the button is hidden
// or gets the gray icon.
int TransitionInfoRender::type() const {
  const auto info = transitionInfo.lock();
  const TransitionInfo* concrete = info ? dynamic_cast<const TransitionInfo*>(info.get()) : nullptr;
  return concrete ? concrete->type() : 0;
}

TimelineOverlayViewDelegate::~TimelineOverlayViewDelegate() = default;

TimelineOverlayView::TimelineOverlayView(QWidget* parent)
    : mDarkButtonCell(std::make_unique<GUIDarkButtonCell>()),
      mView(new TimelineOverlayWidget(*this, parent)),
      mDrawCache(std::make_unique<DrawCache_t>()) {
  // The widget may go with a window that owns it; from then on nothing is drawn.
  QObject::connect(mView, &QObject::destroyed, [this] {
    // The hover timer is a child of the widget and goes with it, so both pointers are dropped
    // together. The null checks on mView in the other methods rely on this.
    mView = nullptr;
    mMouseMoveTimer = nullptr;
  });
}

TimelineOverlayView::~TimelineOverlayView() {
  // The global pointer is cleared only while it still names this view; another view installed
  // since then stays in place.
  if (TimelineView() == this) SetTimelineView(nullptr);
  if (mMouseMoveTimer) {
    mMouseMoveTimer->stop();
  }
  if (mView) {
    // Disconnected before the delete, or the lambda would run and write into a view that is itself
    // being destroyed.
    QObject::disconnect(mView, &QObject::destroyed, nullptr, nullptr);
    if (!mView->parent()) {
      delete mView;
    }
  }
}

QWidget* TimelineOverlayView::view() const { return mView; }

void TimelineOverlayView::redraw() {
  if (mView) {
    // update only posts a paint event, so the several redraw calls of one rebuild merge into a
    // single repaint.
    mView->update();
  }
}

// ---- Layout ----

std::vector<TimelineOverlayView::Clip_t> TimelineOverlayView::clipsOf(const std::shared_ptr<ProjectInfo>& project,
                                                                      bool movieTimes) {
  // The clips keep the project's order, which the layout functions need to add up times and to
  // number the marks. The range in the movie is asked for only with movieTimes, as music and
  // transitions manage with durations and frames. Without an installed strip the frames are zero
  // rectangles.
  std::vector<Clip_t> clips;
  if (!project) {
    return clips;
  }
  TimelineClipStripIntf_t* strip = TimelinePanels().clipStrip;
  clips.reserve(project->clips().size());
  for (const auto& clip : project->clips()) {
    Clip_t c;
    c.trimmedDuration = clip->trimmedDuration();
    if (movieTimes) {
      const av::TimeRange_t range = clip->timeRangeInMovie();
      c.startInMovie = av::GetSeconds(range.start);
      c.endInMovie = av::GetSeconds(range.start + range.duration);
    }
    c.frame = strip ? strip->rectOfClip(clip) : ak::Rect_t{};
    clips.push_back(c);
  }
  return clips;
}

// Places the bars one after the other by mapping the end time of each track onto the clip cells.
// Track durations are summed into musicEnd, and the clips are walked from time zero until one
// contains that moment. previousEnd hands each bar's right limit on as the next bar's start,
// beginning at 6, and finally becomes minWidth, the content width needed to show the bars. Without
// a fit function the full name is the drawn title.
TimelineOverlayView::MusicInfoRenders_t TimelineOverlayView::musicInfoRenders(
    const std::vector<MusicTrack_t>& tracks, const std::vector<Clip_t>& clips, double& minWidth,
    const std::function<std::wstring(const std::wstring&, ak::Size_t)>& fit) {
  MusicInfoRenders_t renders;
  av::Time_t musicEnd = av::gcTimeZero;
  double previousEnd = 6.0;
  bool overlaps = !clips.empty();
  for (const MusicTrack_t& track : tracks) {
    musicEnd = musicEnd + track.duration;
    bool ended = false;
    double x = previousEnd;
    av::Time_t clipStart = av::gcTimeZero;
    for (const Clip_t& clip : clips) {
      const av::Time_t clipEnd = clipStart + clip.trimmedDuration;
      const ak::Rect_t& r = clip.frame;
      // This value stands when the music ends exactly with the clip, and also when it runs on past
      // the last clip: the bar's limit is then 8 beyond that cell.
      x = r.MaxX() + 8;
      const int order = av::Compare(musicEnd, clipEnd);
      if (order == 0) {
        ended = true;
        break;
      }
      if (order < 0) {
        ended = true;
        const double length = av::GetSeconds(clip.trimmedDuration);
        // Example: a cell at x 10 and 100 wide, a clip of 10 s, music ending 5 s into it: f = 0.5
        // and x = 10 + 6 + 103 * 0.5 = 67.5. The first bar then starts at 6 and is 67 - 6 - 3 = 58
        // wide, and the next starts at 67. The test of length avoids a division by zero.
        const double f = length > 0 ? av::GetSeconds(musicEnd - clipStart) / length : 0;
        x = r.origin.x + 6 + (r.size.width + 3) * f;
        break;
      }
      clipStart = clipEnd;
    }
    const double u = std::floor(previousEnd);
    // With no video to measure against, a bar takes a fixed step of 75, of which 72 are drawn and
    // 3 stay free as the gap. Rounding down puts the edges on whole units.
    const double v = overlaps ? std::floor(x) : u + 75;
    previousEnd = v;
    MusicInfoRender render;
    render.frame = ak::MakeRect(u, 9, v - u - 3, 20);
    render.name = track.name;
    render.drawnTitle = fit ? fit(track.name, render.frame.size) : track.name;
    render.overlapsVideo = overlaps;
    renders.push_back(std::move(render));
    // Once a track has run on past the last clip, overlaps stays false for the tracks after it,
    // and they get the fixed step and the colours for music without video.
    overlaps = overlaps && ended;
  }
  minWidth = previousEnd;
  return renders;
}

// Position 0 is the button before the first clip, 1 the one after the last clip, 2 the one between
// a clip and its successor. For a cell at x 100 and 80 wide they start at 92, at 188 less the
// button's width, and at 180. The button's bottom edge lies at half the cell's height.
ak::Rect_t TimelineOverlayView::transitionFrameFromClipFrame(const ak::Rect_t& r, int position) {
  double x = 0;
  switch (position) {
    case 0: x = r.origin.x - 8; break;
    case 1: x = r.MaxX() - scButtonFrameSize.width + 8; break;
    case 2: x = r.MaxX(); break;
    default: break;
  }
  return ak::MakeRect(x, r.origin.y + r.size.height * 0.5, scButtonFrameSize.width, scButtonFrameSize.height);
}

// Some n clips give n + 1 buttons, and no clips give none. Index 0 is the transition into the
// first clip and index i + 1 the transition out of clip i, so two clips give 0, 1 and 2. The
// selection and the delegate use this numbering. Where a transition list is shorter than the
// clips, the button is made with a null transition.
TimelineOverlayView::TransitionInfoRenders_t TimelineOverlayView::transitionInfoRenders(
    const std::vector<Clip_t>& clips, const std::vector<std::shared_ptr<AbstractTransitionInfo>>& transitionsIn,
    const std::vector<std::shared_ptr<AbstractTransitionInfo>>& transitionsOut) {
  TransitionInfoRenders_t renders;
  renders.reserve(clips.size() + 1);
  for (size_t i = 0; i < clips.size(); ++i) {
    if (i == 0) {
      TransitionInfoRender first;
      first.transitionInfo = i < transitionsIn.size() ? transitionsIn[i] : nullptr;
      first.frame = transitionFrameFromClipFrame(clips[i].frame, 0);
      renders.push_back(std::move(first));
    }
    TransitionInfoRender out;
    out.transitionInfo = i < transitionsOut.size() ? transitionsOut[i] : nullptr;
    out.frame = transitionFrameFromClipFrame(clips[i].frame, i + 1 == clips.size() ? 1 : 2);
    renders.push_back(std::move(out));
  }
  return renders;
}

TimelineOverlayView::TitleInfoRenders_t TimelineOverlayView::titleInfoRenders(const std::vector<Clip_t>& clips,
                                                                              const std::vector<TitleSpan_t>& titles) {
  TitleInfoRenders_t renders;
  for (size_t i = 0; i < clips.size(); ++i) {
    const double s = clips[i].startInMovie;
    const double e = clips[i].endInMovie;
    for (const TitleSpan_t& title : titles) {
      // Fades count as part of the title and both bounds are inclusive. A title at 5 s lasting 3 s
      // with a fade of 1 s covers 4 to 9, so a clip from 9 to 12 still gets an icon.
      if (e >= title.start - title.fade && title.start + title.duration + title.fade >= s) {
        const ak::Rect_t& r = clips[i].frame;
        TitleInfoRender render;
        render.clipIndex = static_cast<unsigned>(i);
        render.frame = ak::MakeRect(r.MaxX() - 17, r.MaxY() - 67, 18, 18);
        renders.push_back(render);
        // One icon per clip is enough, however many titles touch it.
        break;
      }
    }
  }
  return renders;
}

std::wstring TimelineOverlayView::drawnStringForMusicTitle(const std::wstring& name, ak::Size_t size) {
  const QFontMetricsF metrics(tov::StringFont());
  std::wstring text = L"\u266B " + name;
  // Each pass drops two characters, from the second pass on including the previous ellipsis, and
  // adds a new ellipsis, so the text gets one shorter: "Song" becomes "So…" and then "S…". The
  // size test ends the loop at two characters, the note and the ellipsis, even if those do not
  // fit.
  while (text.size() >= 3 && metrics.horizontalAdvance(QString::fromStdWString(text)) > size.width - 3) {
    text.resize(text.size() - 2);
    text += L"\u2026";
  }
  return text;
}

ak::Rect_t TimelineOverlayView::musicTimelineBackgroundRect() const {
  return ak::MakeRect(0, 9, mView ? mView->width() : 0, 20);
}

// The result is a gap, not a bar: i means before bar i, the number of bars means after the last
// one, and -1 means no target. With three bars it ranges from 0 to 3. The bars run from left to
// right, so the first whose right edge is not left of the point decides, and a point between two
// bars counts for the right one.
int TimelineOverlayView::indexOfMusicDragTargetAtPoint(const ak::Point_t& point) const {
  if (point.y < 0 || point.y > 29 || mMusicInfoRenders.empty()) {
    return -1;
  }
  for (size_t i = 0; i < mMusicInfoRenders.size(); ++i) {
    if (mMusicInfoRenders[i].frame.MaxX() >= point.x) {
      return static_cast<int>(i);
    }
  }
  return static_cast<int>(mMusicInfoRenders.size());
}

// ---- Rebuilding ----

void TimelineOverlayView::updateForProjectInfo(const std::shared_ptr<ProjectInfo>& project) {
  // Music is laid out here, the other two kinds by their own methods. Without a project the lists
  // are emptied, while the strip keeps the minimum width it was last given.
  if (project) {
    std::vector<MusicTrack_t> tracks;
    for (const auto& music : project->musicInfos()) {
      if (music) {
        tracks.push_back(MusicTrack_t{music->trackDuration(), music->trackName()});
      }
    }
    double minWidth = 6.0;
    mMusicInfoRenders = musicInfoRenders(tracks, clipsOf(project, false), minWidth, &drawnStringForMusicTitle);
    if (TimelineClipStripIntf_t* strip = TimelinePanels().clipStrip) {
      strip->setMinWidth(minWidth);
    }
  } else {
    mMusicInfoRenders.clear();
  }
  updateTransitionsForProjectInfo(project);
  updateTitlesForProjectInfo(project);
  redraw();
}

void TimelineOverlayView::updateTransitionsForProjectInfo(const std::shared_ptr<ProjectInfo>& project) {
  // Read before the list is replaced, because the selection exists only as a flag in it. What is
  // carried over is the index, so if the new list is too short for it, nothing is selected.
  const size_t selected = selectedTransitionIndex();
  if (project) {
    std::vector<std::shared_ptr<AbstractTransitionInfo>> ins, outs;
    for (const auto& clip : project->clips()) {
      ins.push_back(clip->transitionIn());
      outs.push_back(clip->transitionOut());
    }
    mTransitionInfoRenders = transitionInfoRenders(clipsOf(project, false), ins, outs);
  } else {
    mTransitionInfoRenders.clear();
  }
  if (selected < mTransitionInfoRenders.size()) {
    mTransitionInfoRenders[selected].isSelected = true;
  }
  if (mMarksChanged) {
    mMarksChanged();
  }
  redraw();
}

void TimelineOverlayView::updateTitlesForProjectInfo(const std::shared_ptr<ProjectInfo>& project) {
  if (project) {
    hud::TitlesManager_t::TitleDescriptions_t descriptions;
    project->titlesManager().GetTitleDescriptions(descriptions);
    std::vector<TitleSpan_t> titles;
    for (const auto& d : descriptions) {
      titles.push_back(TitleSpan_t{d.displayTime.start, d.displayTime.duration, d.displayTime.fade});
    }
    // Titles are timed within the movie, so this is the one layout that needs the clips' movie
    // times.
    mTitleInfoRenders = titleInfoRenders(clipsOf(project, true), titles);
  } else {
    mTitleInfoRenders.clear();
  }
  if (mMarksChanged) {
    mMarksChanged();
  }
  redraw();
}

// ---- Selection ----

void TimelineOverlayView::setSelectedMusicTrackIndex(size_t index) {
  // An index out of range, or a bar already selected, changes nothing and does not scroll. The
  // delegate is not told of a selection made here; the click handler does that, so code can set
  // the selection without hearing it back.
  if (index >= mMusicInfoRenders.size() || mMusicInfoRenders[index].isSelected) {
    return;
  }
  for (auto& render : mMusicInfoRenders) {
    render.isSelected = false;
  }
  mMusicInfoRenders[index].isSelected = true;
  mMusicSelIndex = static_cast<int>(index);
  if (TimelineClipStripIntf_t* strip = TimelinePanels().clipStrip) {
    strip->scrollRectToVisible(mMusicInfoRenders[index].frame);
  }
  redraw();
}

void TimelineOverlayView::setSelectedTransitionIndex(size_t index) {
  if (index >= mTransitionInfoRenders.size() || mTransitionInfoRenders[index].isSelected) {
    return;
  }
  for (auto& render : mTransitionInfoRenders) {
    render.isSelected = false;
  }
  // The selected button is the single flag set in this list; there is no separate index to keep in
  // step, as there is for music.
  mTransitionInfoRenders[index].isSelected = true;
  if (TimelineClipStripIntf_t* strip = TimelinePanels().clipStrip) {
    strip->scrollRectToVisible(mTransitionInfoRenders[index].frame);
  }
  redraw();
}

void TimelineOverlayView::setSelectedTitleIconClipIndices(const std::set<size_t>& clipIndices) {
  for (auto& render : mTitleInfoRenders) {
    // Icons are matched by clip index, not by their place in the list, since clips without a title
    // have no icon: icons on clips 0 and 3 are entries 0 and 1.
    render.isSelected = clipIndices.count(render.clipIndex) != 0;
  }
  redraw();
}

size_t TimelineOverlayView::selectedTransitionIndex() const {
  for (size_t i = 0; i < mTransitionInfoRenders.size(); ++i) {
    if (mTransitionInfoRenders[i].isSelected) {
      return i;
    }
  }
  return npos;
}

std::shared_ptr<AbstractTransitionInfo> TimelineOverlayView::selectedTransitionInfo() const {
  const size_t index = selectedTransitionIndex();
  // Null has two meanings here: no button is selected, or the selected button has no living
  // transition. Ask selectedTransitionIndex to tell them apart.
  return index == npos ? nullptr : mTransitionInfoRenders[index].transitionInfo.lock();
}

void TimelineOverlayView::clearHover() {
  for (auto& render : mMusicInfoRenders) {
    render.isHovered = false;
  }
  for (auto& render : mTitleInfoRenders) {
    render.isHovered = false;
  }
  redraw();
}

void TimelineOverlayView::clearMusicSelection() {
  for (auto& render : mMusicInfoRenders) {
    render.isSelected = false;
  }
  // The index of -1 also makes startMusicDrag and performDragOperation refuse, so it has to go
  // together with the flags.
  mMusicSelIndex = -1;
  redraw();
}

void TimelineOverlayView::clearTransitionSelection() {
  for (auto& render : mTransitionInfoRenders) {
    render.isSelected = false;
  }
  redraw();
}

void TimelineOverlayView::clearTitleSelection() {
  for (auto& render : mTitleInfoRenders) {
    render.isSelected = false;
  }
  redraw();
}

void TimelineOverlayView::setShowAllTransitions(bool show) {
  mShowAllTransitions = show;
  redraw();
}

// Collects the areas where a click can hit a mark. Transition frames are listed whether or not
// their buttons are drawn, just as the click test covers them, and the music area is left out when
// there are no bars.
std::vector<ak::Rect_t> TimelineOverlayView::inputRects() const {
  std::vector<ak::Rect_t> rects;
  rects.reserve(mTransitionInfoRenders.size() + mTitleInfoRenders.size() + 1);
  if (!mMusicInfoRenders.empty()) {
    // The band and the drop zone below it (0 ... 29).
    rects.push_back(ak::MakeRect(0, 0, mView ? mView->width() : 0, 30));
  }
  for (const auto& render : mTransitionInfoRenders) {
    rects.push_back(render.frame);
  }
  for (const auto& render : mTitleInfoRenders) {
    rects.push_back(render.frame);
  }
  return rects;
}

// ---- Mouse ----

ak::Point_t TimelineOverlayView::mouseViewLocation() const {
  if (!mView) {
    return {};
  }
  // The cursor may already have left the widget, so the point can lie outside the view; it then
  // hits no mark and the hover goes out.
  const QPoint local = mView->mapFromGlobal(QCursor::pos());
  return ak::Point_t{static_cast<double>(local.x()), static_cast<double>(mView->height() - local.y())};
}

// A miss leaves the music selection as it was. The loop overwrites the flags while it tests, so
// after a miss setSelectedMusicTrackIndex has to set the flag for mMusicSelIndex again, which also
// scrolls to that bar. The delegate is told when a bar other than the selected one is hit, not on
// a repeated click.
bool TimelineOverlayView::selectMusicInfoAtMouseLocation(const ak::Point_t& point) {
  int hit = -1;
  for (size_t i = 0; i < mMusicInfoRenders.size(); ++i) {
    mMusicInfoRenders[i].isSelected = tov::PointInRect(point, mMusicInfoRenders[i].frame);
    if (mMusicInfoRenders[i].isSelected) {
      hit = static_cast<int>(i);
    }
  }
  if (hit >= 0) {
    if (hit != mMusicSelIndex) {
      mMusicSelIndex = hit;
      if (mDelegate) {
        mDelegate->timelineOverlayNewMusicSelectionClicked(*this, static_cast<unsigned>(hit));
      }
    }
    redraw();
    return true;
  }
  if (mMusicSelIndex >= 0) {
    setSelectedMusicTrackIndex(static_cast<size_t>(mMusicSelIndex));
  } else {
    redraw();
  }
  return false;
}

bool TimelineOverlayView::selectTransitionInfoAtMouseLocation(const ak::Point_t& point) {
  size_t hit = npos;
  // The loop runs on after a hit, so where frames overlap the last one wins, which is also the one
  // drawn on top.
  for (size_t i = 0; i < mTransitionInfoRenders.size(); ++i) {
    if (tov::PointInRect(point, mTransitionInfoRenders[i].frame)) {
      hit = i;
    }
  }
  if (hit == npos) {
    return false;
  }
  if (hit != selectedTransitionIndex()) {
    setSelectedTransitionIndex(hit);
    if (mDelegate) {
      mDelegate->timelineOverlayNewTransitionSelectionClicked(*this, static_cast<unsigned>(hit));
    }
  }
  return true;
}

// Changes no selection itself but reports the clip to the delegate, on repeated clicks of the same
// icon too. The icons are marked through setSelectedTitleIconClipIndices.
bool TimelineOverlayView::selectTitleInfoAtMouseLocation(const ak::Point_t& point) {
  std::optional<unsigned> clipIndex;
  for (const auto& render : mTitleInfoRenders) {
    if (tov::PointInRect(point, render.frame)) {
      clipIndex = render.clipIndex;
    }
  }
  if (!clipIndex) {
    return false;
  }
  if (mDelegate) {
    mDelegate->timelineOverlayTitlesClipIndexClicked(*this, *clipIndex);
  }
  return true;
}

void TimelineOverlayView::mouseDown(const ak::Point_t& point) {
  // Music is tried first, then transitions, then titles, the reverse of the drawing order, so the
  // topmost mark takes the click. The music result is stored because a drag may start only from a
  // press that hit a bar.
  mLastMouseDownDidSelectMusic = selectMusicInfoAtMouseLocation(point);
  if (!mLastMouseDownDidSelectMusic && !selectTransitionInfoAtMouseLocation(point)) {
    selectTitleInfoAtMouseLocation(point);
  }
  // Keyboard focus stays with the strip under the overlay.
  if (TimelineClipStripIntf_t* strip = TimelinePanels().clipStrip) {
    if (QWidget* stripView = strip->view()) {
      stripView->setFocus(Qt::MouseFocusReason);
    }
  }
}

void TimelineOverlayView::mouseMoved(const ak::Point_t& point) {
  for (auto& render : mMusicInfoRenders) {
    render.isHovered = tov::PointInRect(point, render.frame);
  }
  for (auto& render : mTitleInfoRenders) {
    render.isHovered = tov::PointInRect(point, render.frame);
  }
  redraw();
}

void TimelineOverlayView::mouseMoved() { mouseMoved(mouseViewLocation()); }

void TimelineOverlayView::mouseEntered() {
  if (!mView) {
    return;
  }
  if (!mMouseMoveTimer) {
    // Made at the first entry and then reused. Every 100 ms it reads the cursor's position and
    // tests it against the marks, so the hover also follows when the marks move under a resting
    // mouse.
    mMouseMoveTimer = new QTimer(mView);
    mMouseMoveTimer->setInterval(100);
    QObject::connect(mMouseMoveTimer, &QTimer::timeout, mView, [this] { mouseMoved(); });
  }
  mMouseMoveTimer->start();
}

void TimelineOverlayView::mouseExited() {
  if (mMouseMoveTimer) {
    mMouseMoveTimer->stop();
  }
  clearHover();
}

bool TimelineOverlayView::hoverTimerRunning() const { return mMouseMoveTimer && mMouseMoveTimer->isActive(); }

// ---- Music drag ----

void TimelineOverlayView::startMusicDrag(const ak::Point_t& point) {
  // mIsDragging matters because exec below runs its own event loop, in which further move events
  // can arrive here. The range check covers an index kept from a longer list of bars.
  if (mMusicSelIndex < 0 || mIsDragging || !mLastMouseDownDidSelectMusic ||
      static_cast<size_t>(mMusicSelIndex) >= mMusicInfoRenders.size() || !mView) {
    return;
  }
  QPixmap image(102, 22);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    // The 100 by 20 bar leaves a border of one pixel in the 102 by 22 image. The outline is
    // centred half a pixel outside the bar and so fills just that border.
    const QRectF bar(1, 1, 100, 20);
    painter.fillRect(bar, tov::SelFillColor());
    painter.setPen(QPen(tov::SelStrokeColor(), 1));
    painter.drawRect(bar.adjusted(-0.5, -0.5, 0.5, 0.5));
    painter.setPen(Qt::white);
    painter.setFont(tov::StringFont());
    const std::wstring title =
        drawnStringForMusicTitle(mMusicInfoRenders[static_cast<size_t>(mMusicSelIndex)].name, ak::Size_t{102, 22});
    // (4, 4) from the bottom edge of the y-up image.
    painter.drawText(QRectF(4, 0, 98, 22 - 4), Qt::AlignLeft | Qt::AlignBottom, QString::fromStdWString(title));
  }
  auto* mime = new QMimeData;
  // The type alone marks the drag as music. The data is empty because the bar to move is known
  // from mMusicSelIndex when the drop arrives.
  mime->setData(scMusicDragType, QByteArray());
  auto* drag = new QDrag(mView);
  drag->setMimeData(mime);
  drag->setPixmap(image);
  // The pointer holds the image at its left edge, halfway down.
  drag->setHotSpot(QPoint(0, image.height() / 2));
  (void)point;
  mIsDragging = true;
  // Blocks until the drop or a cancel, and the widget's drag and drop events arrive during this
  // call. Qt deletes the drag object afterwards, and the mime data with it.
  drag->exec(Qt::MoveAction, Qt::MoveAction);
  mIsDragging = false;
  // The drag can end outside the widget or be cancelled, so the target is cleared here too and no
  // indicator stays behind.
  mMusicDragTargetIndex = -1;
  redraw();
}

bool TimelineOverlayView::draggingUpdated(const ak::Point_t& point) {
  const int target = indexOfMusicDragTargetAtPoint(point);
  // Repaints only when the gap changes, not at each move of the mouse.
  if (target != mMusicDragTargetIndex) {
    mMusicDragTargetIndex = target;
    redraw();
  }
  // True also for the two gaps beside the dragged bar, where performDragOperation will then refuse
  // the drop.
  return target >= 0;
}

void TimelineOverlayView::draggingExited() {
  if (mMusicDragTargetIndex >= 0) {
    mMusicDragTargetIndex = -1;
    redraw();
  }
}

bool TimelineOverlayView::performDragOperation(const ak::Point_t& point, bool sourceAllowsMove) {
  const int target = indexOfMusicDragTargetAtPoint(point);
  // Gaps are counted with the dragged bar still in its place, so its own index and the one after
  // it both leave the order unchanged: bar 1 dropped at 1 or at 2 stays where it is.
  if (!sourceAllowsMove || target < 0 || mMusicSelIndex < 0 || target == mMusicSelIndex ||
      target == mMusicSelIndex + 1) {
    return false;
  }
  if (MusicPanelIntf_t* music = TimelinePanels().music) {
    music->moveMusicAtIndex(static_cast<size_t>(mMusicSelIndex), static_cast<size_t>(target));
  }
  return true;
}

// ---- Context menu ----

QMenu* TimelineOverlayView::defaultMenu() {
  auto* menu = new QMenu;
  menu->setTitle(QStringLiteral("Contextual Menu"));
  return menu;
}

QMenu* TimelineOverlayView::menuForEvent(const ak::Point_t& point) {
  for (const auto& render : mTitleInfoRenders) {
    if (tov::PointInRect(point, render.frame)) {
      // An empty menu rather than null: the widget deletes it and shows nothing, and the search
      // ends here, so the strip's menu does not come up over a title icon.
      return defaultMenu();
    }
  }
  if (tov::PointInRect(point, musicTimelineBackgroundRect())) {
    // The bar under the pointer is selected first, because the menu's item removes the selected
    // music.
    selectMusicInfoAtMouseLocation(point);
    QMenu* menu = defaultMenu();
    const QString title = QString::fromStdWString(
        base::string::WStringWithNSString(base::string::Resource("Clipwright", "remove_from_video", __FILE__, __LINE__)));
    QObject::connect(menu->addAction(title), &QAction::triggered, [] {
      // The panel is looked up when the item is chosen, as another may have been installed, or
      // none be left, since the menu was built.
      if (MusicPanelIntf_t* music = TimelinePanels().music) {
        music->removeSelectedMusicFromProjectInfo();
      }
    });
    return menu;
  }
  TimelineClipStripIntf_t* strip = TimelinePanels().clipStrip;
  return strip ? strip->menuForEvent(point) : nullptr;
}

// ---- Drawing ----

void TimelineOverlayView::draw(QPainter& painter, double height, const ak::Rect_t& exposed) {
  // Only the marks across the exposed columns are drawn (one screen of a long strip); the
  // drop indicator may reach half its width beyond a bar's edge.
  const double minX = exposed.MinX() - 32;
  const double maxX = exposed.MaxX() + 32;
  // Later layers cover earlier ones, so music ends up on top of transitions and transitions on top
  // of titles.
  drawTitlesOverlay(painter, height, minX, maxX);
  drawTransitionOverlay(painter, height, minX, maxX);
  drawMusicOverlay(painter, height, minX, maxX);
}

void TimelineOverlayView::drawMusicDragTargetAtPoint(QPainter& painter, const ak::Point_t& point, double height) {
  const QImage& image = tov::ImageNamed(L"MusicTimeline_DragTarget");
  if (image.isNull()) {
    return;
  }
  // The image is centred on the gap horizontally and stands on point.y, keeping its own size.
  const ak::Rect_t frame = ak::MakeRect(point.x - image.width() * 0.5, point.y, image.width(), image.height());
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.setOpacity(1.0);
  painter.drawImage(tov::ToQt(frame, height), image);
}

void TimelineOverlayView::drawMusicOverlay(QPainter& painter, double height, double minX, double maxX) {
  if (!mMusicInfoRenders.empty()) {
    // The band across the exposed columns only.
    ak::Rect_t band = musicTimelineBackgroundRect();
    band.origin.x = std::max(band.origin.x, minX);
    band.size.width = std::max(0.0, std::min(band.MaxX(), maxX) - band.origin.x);
    painter.fillRect(tov::ToQt(band, height), tov::BandBackgroundColor());
  }
  painter.setFont(tov::StringFont());
  DrawCache_t& cache = *mDrawCache;
  // A changed number of bars discards all title images. With the number unchanged, the comparison
  // further down decides for each bar, so a repaint for hover or selection lays out no text.
  if (cache.titles.size() != mMusicInfoRenders.size()) {
    cache.titles.assign(mMusicInfoRenders.size(), std::wstring());
    cache.texts.assign(mMusicInfoRenders.size(), QImage());
    cache.textHeight = QFontMetricsF(tov::StringFont()).height();
  }
  for (size_t i = 0; i < mMusicInfoRenders.size(); ++i) {
    const MusicInfoRender& render = mMusicInfoRenders[i];
    if (render.frame.MaxX() < minX || render.frame.MinX() > maxX) {
      continue;
    }
    const QRectF frame = tov::ToQt(render.frame, height);
    if (render.isSelected) {
      painter.fillRect(frame, tov::SelFillColor());
      // A one-point line along the inside of the frame (the frame inset by 0.5, stroked 1
      // wide), filled as four strips: the same pixels without the stroker's cost.
      const QColor& stroke = tov::SelStrokeColor();
      painter.fillRect(QRectF(frame.left(), frame.top(), frame.width(), 1), stroke);
      painter.fillRect(QRectF(frame.left(), frame.bottom() - 1, frame.width(), 1), stroke);
      painter.fillRect(QRectF(frame.left(), frame.top() + 1, 1, frame.height() - 2), stroke);
      painter.fillRect(QRectF(frame.right() - 1, frame.top() + 1, 1, frame.height() - 2), stroke);
    } else if (render.isHovered) {
      painter.fillRect(frame, render.overlapsVideo ? tov::HoverFillColor() : tov::NoVideoHoverColor());
    } else {
      painter.fillRect(frame, render.overlapsVideo ? tov::FillColor() : tov::NoVideoColor());
    }
    // The title's bottom edge 12 points above the view's bottom.
    // The title is laid out and drawn once into an image of its own, then copied.
    if (cache.titles[i] != render.drawnTitle || cache.texts[i].isNull()) {
      cache.titles[i] = render.drawnTitle;
      const QString text = QString::fromStdWString(render.drawnTitle);
      const QFontMetricsF metrics(tov::StringFont());
      QImage image(std::max(1, static_cast<int>(std::ceil(metrics.horizontalAdvance(text))) + 2),
                   std::max(1, static_cast<int>(std::ceil(cache.textHeight))), QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      QPainter textPainter(&image);
      textPainter.setFont(tov::StringFont());
      textPainter.setPen(Qt::white);
      // The position given to drawText is the baseline, so moving it down by the ascent brings the
      // top of the text to the top of the image.
      textPainter.drawText(QPointF(0, metrics.ascent()), text);
      textPainter.end();
      cache.texts[i] = image;
    }
    painter.drawImage(QPointF(render.frame.origin.x + 3, height - 12 - cache.textHeight), cache.texts[i]);
    // The two gaps that would leave the dragged bar in place get no indicator, matching the drops
    // that performDragOperation refuses.
    if (mMusicDragTargetIndex == static_cast<int>(i) && mMusicDragTargetIndex != mMusicSelIndex &&
        mMusicDragTargetIndex != mMusicSelIndex + 1) {
      drawMusicDragTargetAtPoint(painter, ak::Point_t{render.frame.origin.x, 0}, height);
    }
  }
  // The gap after the last bar has no bar to its right, so the loop cannot draw it; it is placed
  // at the last bar's right edge instead.
  if (!mMusicInfoRenders.empty() && mMusicDragTargetIndex == static_cast<int>(mMusicInfoRenders.size()) &&
      mMusicDragTargetIndex != mMusicSelIndex + 1) {
    drawMusicDragTargetAtPoint(painter, ak::Point_t{mMusicInfoRenders.back().frame.MaxX(), 0}, height);
  }
}

void TimelineOverlayView::drawTransitionOverlay(QPainter& painter, double height, double minX, double maxX) {
  for (const TransitionInfoRender& render : mTransitionInfoRenders) {
    if (render.frame.MaxX() < minX || render.frame.MinX() > maxX) {
      continue;
    }
    const int type = render.type();
    // Places without a transition show a button only while setShowAllTransitions is on.
    if (type == 0 && !mShowAllTransitions) {
      continue;
    }
    const QRectF frame = tov::ToQt(render.frame, height);
    painter.drawImage(frame.topLeft(), tov::ButtonImage(*mDarkButtonCell, type != 0));
    if (render.isSelected) {
      QPainterPath path;
      // The inset of 1.5 is more than half of the 2.5 wide pen, so the ring stays within the
      // button's frame with 0.25 to spare.
      path.addRoundedRect(frame.adjusted(1.5, 1.5, -1.5, -1.5), 2, 2);
      painter.setPen(QPen(tov::SelectedTransitionColor(), 2.5));
      painter.setBrush(Qt::NoBrush);
      painter.drawPath(path);
    }
  }
}

void TimelineOverlayView::drawTitlesOverlay(QPainter& painter, double height, double minX, double maxX) {
  const QImage& image = tov::ImageNamed(TitleInfoRender::imageName());
  for (const TitleInfoRender& render : mTitleInfoRenders) {
    if (render.frame.MaxX() < minX || render.frame.MinX() > maxX) {
      continue;
    }
    const QRectF frame = tov::ToQt(render.frame, height);
    if (render.isSelected) {
      painter.fillRect(frame, tov::SelFillColor());
    } else if (render.isHovered) {
      painter.fillRect(frame, tov::HoverFillColor());
    }
    if (!image.isNull()) {
      painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
      painter.setOpacity(1.0);
      // The 18 by 18 frame leaves 14 by 14 for the icon, and the selection or hover fill shows as
      // a border 2 wide. If the image is absent the fill is still drawn.
      painter.drawImage(frame.adjusted(2, 2, -2, -2), image);
    }
  }
}

}  // namespace cw
