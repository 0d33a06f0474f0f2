// The view in which a project or a clip plays: the player's picture, and over exactly the
// picture's rectangle a second widget on which the gauges dock and then the titles dock are
// drawn through the 2D renderer. Every update only marks that overlay for redisplay; the
// drawing happens in the next paint pass. On the edit page it is also where the user
// arranges the overlay: clicks select gauges or titles, drags move them, the arrow keys
// nudge them, Delete removes them, a gauge dragged in from the overlay panel follows the
// pointer live until dropped, and a clip dragged from the clip library is inserted into the
// project; every change is one undo step. Main thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BASE_Geometry.h"

#include "CW_PlaybackInterfaces.h"

class QImage;
class QMenu;
class QMimeData;
class QObject;
class QPainter;
class QTimer;
class QWidget;
class ProjectInfo;
namespace ak {
class PlayerLayer_t;
}
namespace cg {
class DrawnTiles_t;
class Image_t;
}
namespace fnd {
class RunLoopTimer_t;
}

class MovieView : public cw::MovieViewIntf_t {
 public:
  // Modifier bits of a pointer event: Command (Control here) and Shift extend a selection.
  static constexpr unsigned cCommandKeyMask = 1u << 20;
  static constexpr unsigned cShiftKeyMask = 1u << 17;
  // What a drag destination answers.
  enum class DragOperation_t { none, copy };
  // Characters of the delete keys: Backspace (U+007F) and forward delete (U+F728).
  static constexpr wchar_t cDeleteCharacter = 0x7F;
  static constexpr wchar_t cForwardDeleteCharacter = 0xF728;

  explicit MovieView(QWidget* parent = nullptr);
  ~MovieView() override;
  MovieView(const MovieView&) = delete;
  MovieView& operator=(const MovieView&) = delete;

  // The view holding the picture and the overlay; deleted with this object unless its
  // parent deleted it first.
  QWidget* view() const;
  QWidget* overlayView() const;
  ak::PlayerLayer_t* playerLayer() const { return mPlayerLayer.get(); }

  // ---- cw::MovieViewIntf_t ----
  void setPlayer(av::Player_t* player) override;
  bool hasPlayerLayer() const override { return mPlayerLayer != nullptr; }
  bool readyForDisplay() const override;
  void playerItemIsReady() override;
  void setGaugesDock(std::shared_ptr<hud::WidgetDock_t> dock) override;
  void setTitlesDock(std::shared_ptr<hud::WidgetDock_t> dock) override;
  const std::shared_ptr<hud::WidgetDock_t>& gaugesDock() const override { return mGaugesDock; }
  const std::shared_ptr<hud::WidgetDock_t>& titlesDock() const override { return mTitlesDock; }
  void updateWithTrack(const gdb::Track_t* track) override;
  void updateWithGraphFactories(const cw::GraphFactories_t& factories) override;
  void setCurrentGraphFactory(std::shared_ptr<hud::GraphPointsFactoryIntf_t> factory) override;
  void setOverlayHidden(bool hidden) override;
  bool overlayHidden() const override { return mOverlayHidden; }
  void updateWithTrackpointStats(const gdb::InterpolatedTrackStats_t& stats,
                                 const gdb::TrackSegment_t::Stats_t& projectTrackStats,
                                 const gdb::TrackSegment_t::Stats_t& statsTrackStats,
                                 const telemetry::LapsData_t* lapsData, bool use3DSpeed,
                                 av::Time_t movieTime) override;
  void updateWidgetDockAccentColor(const cw::OptionalColor_t& accent, const cw::OptionalColor_t& accent2,
                                   const cw::OptionalColor_t& background) override;
  void removeSelectedWidgets() override;

  // ---- Editing on the picture (window points are in view() coordinates) ----
  void mouseDown(const base::graphics::Point_t& windowPoint, unsigned modifiers);
  void mouseDragged(const base::graphics::Point_t& windowPoint);
  void mouseUp(const base::graphics::Point_t& windowPoint, unsigned modifiers);
  // The context menu of a click there, owned by the caller: a press first, then "delete"
  // when something is selected (empty otherwise).
  std::unique_ptr<QMenu> menuForEvent(const base::graphics::Point_t& windowPoint, unsigned modifiers);
  static std::unique_ptr<QMenu> defaultMenu();
  bool resignFirstResponder();
  // True when the key was used (a delete key with something selected).
  bool performKeyEquivalent(const std::wstring& characters);
  void moveUp();
  void moveDown();
  void moveLeft();
  void moveRight();
  void moveSelectedWidgetsByDeltaX(double dx, double dy);
  void updateTitlesSelection();
  void serializeWidgetDockWithUndoString(const std::wstring& undoText, const std::wstring& redoText);
  void serializeGaugeDocksTimerFired();
  void serializeTitleDocksTimerFired();
  bool isWindowPointInOverlayFrame(const base::graphics::Point_t& windowPoint) const;
  base::graphics::Point_t widgetDockPointFromPointInWindow(const base::graphics::Point_t& windowPoint) const;
  bool isEditMovieView() const;
  bool widgetDocksAreEditable() const;
  std::shared_ptr<ProjectInfo> projectInfo() const;
  // The bounds of the overlay (the picture rectangle at the origin), as every dock call gets.
  base::graphics::Rect_t overlayBounds() const;

  // ---- Dragging destination ----
  DragOperation_t draggingEntered();
  DragOperation_t draggingUpdated(const QMimeData& data, const base::graphics::Point_t& windowPoint,
                                  const QObject* dragSource);
  void draggingExited();
  void draggingEnded();
  bool performDragOperation(const QMimeData& data);
  bool wantsPeriodicDraggingUpdates() const { return false; }
  // Whether the drag's own image is held back while the live gauge follows the pointer.
  bool dragImageHidden() const { return mDragImageHidden; }
  bool serializeGaugeTimerPending() const;
  bool serializeTitleTimerPending() const;

  // While disabled nothing is drawn and the picture and the overlay are out of the view.
  void setPlayerDisabled(bool disabled);
  bool playerDisabled() const { return mPlayerDisabled; }
  // Told when the picture's readyForDisplay changes (the playback controller).
  void setReadyForDisplayHandler(std::function<void()> handler);

  // Lays the picture over the whole view and the overlay over the picture's rectangle.
  void layoutSublayers();
  // Draws the docks into an image of the overlay's size (what a paint pass shows); with
  // `tiles`, marks there the tiles drawn in.
  void drawOverlay(cg::Image_t& target, cg::DrawnTiles_t* tiles = nullptr) const;
  // Paint passes of the overlay so far, and those of them that drew the docks anew.
  int overlayPaints() const { return mOverlayPaints; }
  int overlayDraws() const { return mOverlayDraws; }

 private:
  class OverlayWidget_t;
  void redisplay();
  void hideImageInDragInfo();
  void showImageInDragInfo();
  void serializeTitles(const std::wstring& undoText, const std::wstring& redoText);
  void showLapStartTimeAlert();
  void paintOverlay(QPainter& painter);
  // Whether the player plays and the picture got a frame just now.
  bool pictureIsPlaying() const;
  void frameShown();

  QWidget* mView;
  OverlayWidget_t* mOverlay;
  // Paints a change of the overlay that waited for a frame that did not come.
  QTimer* mRedisplayTimer;
  std::chrono::steady_clock::time_point mLastFrameShown{};
  std::unique_ptr<ak::PlayerLayer_t> mPlayerLayer;
  std::shared_ptr<hud::WidgetDock_t> mGaugesDock;
  std::shared_ptr<hud::WidgetDock_t> mTitlesDock;
  bool mOverlayHidden = false;
  bool mPlayerDisabled = false;
  int mOverlayPaints = 0;
  int mOverlayDraws = 0;
  // Set when a change was marked for redisplay since the docks were last drawn.
  bool mOverlayStale = true;
  // The overlay's pixels, kept between paint passes while its size stays; clear outside the
  // tiles marked in mOverlayTiles (those the docks drew in at the last pass).
  std::unique_ptr<QImage> mOverlayImage;
  std::unique_ptr<cg::DrawnTiles_t> mOverlayTiles;
  std::function<void()> mReadyHandler;

  // ---- Editing state ----
  bool mDidSelectWidget = false;
  std::optional<base::graphics::Point_t> mPrevMouseLoc;
  bool mDidMoveWidget = false;
  bool mShowLapStartTimeAlertIfNeeded = false;
  bool mDragPerformed = false;
  bool mDragImageHidden = false;
  std::shared_ptr<fnd::RunLoopTimer_t> mSerializeGaugeDockTimer;
  std::shared_ptr<fnd::RunLoopTimer_t> mSerializeTitleDockTimer;
};
