// The project's side of the overlay-only image sequence: copies of its gauge and title docks,
// and per frame time the gauge values, the graph factory and whether the clip playing then
// shows its overlays. Asked from the export's thread while the project lives on the main
// thread: every answer goes through the project's frame queries, which read one whole build
// of its telemetry.
#pragma once

#include <memory>

#include "HUD_OverlaySequence.h"

class ProjectInfo;

class ProjectOverlayDataSource_t : public hud::OverlayExportDataSourceIntf_t {
 public:
  explicit ProjectOverlayDataSource_t(std::shared_ptr<ProjectInfo> project);
  ~ProjectOverlayDataSource_t() override;

  // The gauges only when the project track has points (it is built first).
  std::unique_ptr<hud::WidgetDock_t> GetGaugesDock() override;
  std::unique_ptr<hud::WidgetDock_t> GetTitlesDock() override;
  // False where no clip plays or the clip playing hides its overlays.
  bool ShowGaugesAtTime(double seconds) override;
  hud::ValueDataMap_t GetValueDataMapAtTime(double seconds) override;
  std::shared_ptr<hud::GraphPointsFactoryIntf_t> GetGraphFactoryAtTime(double seconds) override;

 private:
  std::shared_ptr<ProjectInfo> mProject;
};
