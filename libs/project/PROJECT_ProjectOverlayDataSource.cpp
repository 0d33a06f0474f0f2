/*
 * Answers an overlay export by turning its frame times in seconds into movie times and passing
 * each question to the project. Without a project the answers are null, false or an empty map.
 */
#include "PROJECT_ProjectOverlayDataSource.h"

#include "AV_Time.h"
#include "HUD_WidgetDock.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ProjectInfo.h"

namespace project_project_overlay_data_source {

av::Time_t MovieTime(double seconds) { return av::Time_t::MakeWithSeconds(seconds, 1000000000); }

}  // namespace project_project_overlay_data_source

namespace ppods = project_project_overlay_data_source;

ProjectOverlayDataSource_t::ProjectOverlayDataSource_t(std::shared_ptr<ProjectInfo> project)
    : mProject(std::move(project)) {}

ProjectOverlayDataSource_t::~ProjectOverlayDataSource_t() = default;

std::unique_ptr<hud::WidgetDock_t> ProjectOverlayDataSource_t::GetGaugesDock() {
  if (!mProject) return nullptr;
  // Has to come before the copy, so that the dock is made when the project's telemetry has been
  // built.
  mProject->buildTracksIfNecessary();
  return mProject->copyGaugesDock();
}

std::unique_ptr<hud::WidgetDock_t> ProjectOverlayDataSource_t::GetTitlesDock() {
  return mProject ? mProject->copyTitlesDock() : nullptr;
}

bool ProjectOverlayDataSource_t::ShowGaugesAtTime(double seconds) {
  if (!mProject) return false;
  const std::shared_ptr<ClipInfo> clip = mProject->clipAtTime(ppods::MovieTime(seconds));
  return clip && clip->showAllOverlays();
}

hud::ValueDataMap_t ProjectOverlayDataSource_t::GetValueDataMapAtTime(double seconds) {
  if (!mProject) return {};
  const av::Time_t time = ppods::MovieTime(seconds);
  // The project returns a map even where no data lies; it then holds just the movie time.
  return *mProject->getValueDataMapAtTime(&time);
}

std::shared_ptr<hud::GraphPointsFactoryIntf_t> ProjectOverlayDataSource_t::GetGraphFactoryAtTime(double seconds) {
  if (!mProject) return nullptr;
  // Where no clip plays, the null clip has no index in the telemetry and the factory is null.
  return mProject->graphFactoryForClip(mProject->clipAtTime(ppods::MovieTime(seconds)));
}
