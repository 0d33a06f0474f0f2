#include "KAV_CompositionAdditions.h"

#include "AV_MediaError.h"

namespace kav {

av::MutableCompositionTrack_t* InsertTrack(av::MutableComposition_t& composition, const av::Asset_t& asset,
                                           const av::AssetTrack_t& track, av::TimeRange_t range, av::Time_t atTime,
                                           const std::vector<const av::MutableCompositionTrack_t*>& excluded,
                                           std::wstring* error) {
  av::MutableCompositionTrack_t* target = composition.mutableTrackCompatibleWithTrack(track, excluded);
  const bool made = target == nullptr;
  if (made) target = composition.addMutableTrackWithMediaType(track.mediaType);
  try {
    target->insertTimeRange(range, asset, track, atTime);
  } catch (const av::MediaError_t& failure) {
    if (error) *error = failure.Message();
    if (made) composition.removeTrack(target);
    return nullptr;
  }
  return target;
}

}  // namespace kav
