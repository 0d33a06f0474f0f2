// The view in which a project or a clip plays: the player's picture, and over exactly the
// picture's rectangle a second widget on which the gauges dock and then the titles dock are
// drawn through the 2D renderer. Every update only marks that overlay for redisplay; the
// drawing happens in the next paint pass. Main thread only.
#pragma once

#include <memory>

#include "CW_PlaybackInterfaces.h"

class QImage;
class QPainter;
class QWidget;
namespace ak {
class PlayerLayer_t;
}
namespace base::graphics {
class Rect_t;
}
namespace cg {
class Image_t;
}

class MovieView : public cw::MovieViewIntf_t {
 public:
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

  // While disabled nothing is drawn and the picture and the overlay are out of the view.
  void setPlayerDisabled(bool disabled);
  bool playerDisabled() const { return mPlayerDisabled; }
  // Told when the picture's readyForDisplay changes (the playback controller).
  void setReadyForDisplayHandler(std::function<void()> handler);

  // Lays the picture over the whole view and the overlay over the picture's rectangle.
  void layoutSublayers();
  // Draws the docks into an image of the overlay's size (what a paint pass shows).
  void drawOverlay(cg::Image_t& target) const;
  // Paint passes of the overlay so far.
  int overlayPaints() const { return mOverlayPaints; }

 private:
  class OverlayWidget_t;
  void redisplay();
  void paintOverlay(QPainter& painter);

  QWidget* mView;
  OverlayWidget_t* mOverlay;
  std::unique_ptr<ak::PlayerLayer_t> mPlayerLayer;
  std::shared_ptr<hud::WidgetDock_t> mGaugesDock;
  std::shared_ptr<hud::WidgetDock_t> mTitlesDock;
  bool mOverlayHidden = false;
  bool mPlayerDisabled = false;
  int mOverlayPaints = 0;
  // The overlay's pixels, kept between paint passes while its size stays.
  std::unique_ptr<QImage> mOverlayImage;
  std::function<void()> mReadyHandler;
};
