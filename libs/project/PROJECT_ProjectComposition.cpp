/*
 * Keeps one shared description for each composition track and finds the track again from it.
 */
#include "PROJECT_ProjectComposition.h"

std::shared_ptr<const av::AssetTrack_t> ProjectComposition_t::trackView(const av::MutableCompositionTrack_t& track) {
  std::shared_ptr<av::AssetTrack_t>& view = trackViews[track.trackID()];
  // An existing description is refilled in place, so holders of an earlier pointer see the new
  // values and that pointer stays valid for trackOfView.
  if (!view) view = std::make_shared<av::AssetTrack_t>();
  view->trackID = track.trackID();
  view->mediaType = track.mediaType();
  view->timeRange = track.timeRange();
  view->naturalSize = track.naturalSize();
  view->preferredTransform = track.preferredTransform();
  view->nominalFrameRate = track.nominalFrameRate();
  view->naturalTimeScale = track.naturalTimeScale();
  view->estimatedDataRate = track.estimatedDataRate();
  return view;
}

av::MutableCompositionTrack_t* ProjectComposition_t::trackOfView(
    const std::shared_ptr<const av::AssetTrack_t>& view) const {
  if (!view) return nullptr;
  auto found = trackViews.find(view->trackID);
  // The identifier alone is not enough, since a track of another composition may carry the same
  // one; the object itself must match.
  if (found == trackViews.end() || found->second != view) return nullptr;
  return composition.trackWithTrackID(view->trackID);
}
