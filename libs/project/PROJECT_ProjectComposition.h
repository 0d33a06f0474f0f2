// A composition being built from a project's clips, with the descriptions of its tracks
// that the clips hold on to (weakly) to find their pictures and sound again: the layer and
// volume instructions name a clip's composition track through them, and they lapse when
// the composition is dropped.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "AV_MutableComposition.h"

struct ProjectComposition_t {
  av::MutableComposition_t composition;
  // Composition track identifier -> its description.
  std::map<int32_t, std::shared_ptr<av::AssetTrack_t>> trackViews;

  // The description of the track (identifier, type, size, transform, rates), made on first
  // demand and brought up to date on every call.
  std::shared_ptr<const av::AssetTrack_t> trackView(const av::MutableCompositionTrack_t& track);
  // The composition track a description stands for; null when it is not of this composition.
  av::MutableCompositionTrack_t* trackOfView(const std::shared_ptr<const av::AssetTrack_t>& view) const;
};
