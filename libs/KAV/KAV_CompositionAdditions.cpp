/*
 * Finds or makes the composition track that receives a piece of a movie, then inserts the piece.
 * InsertTrack asks MutableTrackCompatibleWithTrack for a target, adds a track when the answer is
 * null, and turns an av::MediaError_t into a log entry and a null result. The exclusion list
 * passes unchanged through both functions and is compared by address. The composition owns the
 * tracks; callers get plain pointers to them.
 */
#include "KAV_CompositionAdditions.h"

#include <algorithm>

#include "AV_MediaError.h"
#include "BASE_String.h"
#include "KAV_MediaDescriptions.h"
#include "WIN_SystemInfo.h"

namespace kav_composition_additions {

bool IsExcluded(const std::vector<const av::MutableCompositionTrack_t*>& excluded,
                const av::MutableCompositionTrack_t* track) {
  // Compares addresses, so a different track with equal properties does not count as excluded.
  return std::find(excluded.begin(), excluded.end(), track) != excluded.end();
}

std::string Describe(fnd::PlistDictionary_t dictionary) {
  return kav::DescriptionText(fnd::PlistValue_t::Dictionary(std::move(dictionary)));
}

}  // namespace kav_composition_additions

namespace kav {

namespace kca = kav_composition_additions;

av::MutableCompositionTrack_t* MutableTrackCompatibleWithTrack(
    const av::MutableComposition_t& composition, const av::AssetTrack_t* track,
    const std::vector<const av::MutableCompositionTrack_t*>& excluded) {
  if (track == nullptr) {
    win::Log(L"We shouldn't be passing a nil aModelTrack into mutableTrackCompatibleWithTrack");
    return nullptr;
  }
  av::MutableCompositionTrack_t* own = composition.mutableTrackCompatibleWithTrack(*track);
  // Null ends the search at once: the scan below runs only when the composition did offer a track
  // and that track is excluded.
  if (own == nullptr) return nullptr;
  if (!kca::IsExcluded(excluded, own)) return own;
  for (av::MutableCompositionTrack_t* candidate : composition.tracksWithMediaType(track->mediaType)) {
    if (kca::IsExcluded(excluded, candidate)) continue;
    // Equality is exact, without tolerance: a 1920x1080 source at 30 frames per second does not
    // take a 1920x1080 track at 29.97.
    if (candidate->naturalSize().width == track->naturalSize.width &&
        candidate->naturalSize().height == track->naturalSize.height &&
        candidate->nominalFrameRate() == track->nominalFrameRate) {
      return candidate;
    }
  }
  return nullptr;
}

av::MutableCompositionTrack_t* InsertTrack(av::MutableComposition_t& composition, const av::Asset_t& asset,
                                           const av::AssetTrack_t& track, av::TimeRange_t range, av::Time_t atTime,
                                           const std::vector<const av::MutableCompositionTrack_t*>& excluded,
                                           std::wstring* error) {
  av::MutableCompositionTrack_t* target = MutableTrackCompatibleWithTrack(composition, &track, excluded);
  // Remembered now because target is non-null in either case by the time an insert can fail, and
  // only a track added here may be removed then.
  const bool made = target == nullptr;
  if (made) target = composition.addMutableTrackWithMediaType(track.mediaType, 0);
  if (target == nullptr) return nullptr;
  try {
    target->insertTimeRange(range, asset, track, atTime);
  } catch (const av::MediaError_t& failure) {
    win::Log("AVMutableComposition.insertTimeRange error: " + base::string::StringWithWString(failure.Message()) +
             "\ntrack inserting into: " + kca::Describe(DictionaryWithAVAssetTrack(target)) +
             "\ntrack being inserted: " + kca::Describe(DictionaryWithAVAssetTrack(&track)) +
             "\ninsertTimeRange: " + kca::Describe(DictionaryWithCMTimeRange(range)) +
             "\natTime: " + kca::Describe(DictionaryWithCMTime(atTime)));
    if (error) *error = failure.Message();
    // Comes after the log entry, which still reads target. A track that existed before the call
    // stays, since it may hold earlier pieces.
    if (made) composition.removeTrack(target);
    return nullptr;
  }
  return target;
}

}  // namespace kav
