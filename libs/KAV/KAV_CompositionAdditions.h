// Putting one track of a movie into a composition beside pieces it must not share a track
// with.
#pragma once

#include <string>
#include <vector>

#include "AV_MutableComposition.h"

namespace kav {

// Inserts `range` of the asset's track at `atTime` into a composition track that can take
// it and is not one of the excluded tracks, or into a new track when none can. Null when
// the insert fails: the reason goes to `error` when given, and a track made for the insert
// is removed again.
av::MutableCompositionTrack_t* InsertTrack(av::MutableComposition_t& composition, const av::Asset_t& asset,
                                           const av::AssetTrack_t& track, av::TimeRange_t range, av::Time_t atTime,
                                           const std::vector<const av::MutableCompositionTrack_t*>& excluded,
                                           std::wstring* error);

}  // namespace kav
