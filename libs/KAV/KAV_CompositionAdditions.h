// Putting one track of a movie into a composition beside pieces it must not share a track
// with.
#pragma once

#include <string>
#include <vector>

#include "AV_MutableComposition.h"

namespace kav {

// A composition track that may take the media of `track` and is not one of the excluded
// tracks. The composition's own choice when it is not excluded; otherwise the first other
// track of the same media type, not excluded, whose natural size and nominal frame rate
// equal the source track's exactly. Null when none qualifies, and for a null track (which
// is logged).
av::MutableCompositionTrack_t* MutableTrackCompatibleWithTrack(
    const av::MutableComposition_t& composition, const av::AssetTrack_t* track,
    const std::vector<const av::MutableCompositionTrack_t*>& excluded);

// Inserts `range` of the asset's track at `atTime` into a compatible composition track (see
// above), or into a new track when none is. Null when the insert fails: the failure is
// logged with descriptions of both tracks, the range and the time, the reason goes to
// `error` when given, and a track made for the insert is removed again.
av::MutableCompositionTrack_t* InsertTrack(av::MutableComposition_t& composition, const av::Asset_t& asset,
                                           const av::AssetTrack_t& track, av::TimeRange_t range, av::Time_t atTime,
                                           const std::vector<const av::MutableCompositionTrack_t*>& excluded,
                                           std::wstring* error);

}  // namespace kav
