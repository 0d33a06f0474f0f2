// Seeds of the track-to-route target: the tracks of the conversion's tests, a straight run, a
// track all at one place, a straight run across the target's stand-in road, wandering walks with roomy and tight output routes, and a walk with
// break marks.
#include "FUZZ_Seeds.h"
#include "UNT_TrackToRouteTracks.h"

namespace tlx::fuzz {

Seeds_t MdbTrk2rteTrackSeeds() {
  namespace tracks = unt_track_to_route_tracks;
  Seeds_t seeds;
  seeds.emplace_back("straight", tracks::FuzzInput(200, tracks::Straight({1 << 24, 1 << 24}, {37 << 8, -53 << 8}, 100)));
  seeds.emplace_back("one-place", tracks::FuzzInput(10, std::vector<scposn_type>(50, scposn_type{123456 << 8, 77 << 8})));
  // Across the target's stand-in road, the latitudes from 0 to 2^20.
  seeds.emplace_back("across-road", tracks::FuzzInput(255, tracks::Straight({-(1 << 21), 0}, {1 << 15, 3 << 12}, 128)));
  seeds.emplace_back("across-road-tight", tracks::FuzzInput(20, tracks::Straight({-(1 << 21), 0}, {1 << 15, 3 << 12}, 128)));
  seeds.emplace_back("one-point", tracks::FuzzInput(4, {{1 << 20, 1 << 20}}));
  // Along the second street of the target's street grid (offsets from its south-west corner),
  // then off it into a block.
  auto street = tracks::Straight({0x4000, 0x800}, {0, 0x100}, 120);
  for (auto const& p : tracks::Straight({0x4400, 0x8000}, {0x100, 0}, 40)) street.push_back(p);
  seeds.emplace_back("grid-street", tracks::FuzzInput(254, street));
  for (uint32_t seed : {1u, 7u}) {
    seeds.emplace_back("wander" + std::to_string(seed), tracks::FuzzInput(255, tracks::Wander(seed, 300)));
    seeds.emplace_back("wander-tight" + std::to_string(seed), tracks::FuzzInput(3, tracks::Wander(seed, 200)));
  }
  auto marked = tracks::Wander(3, 120);
  for (std::size_t i = 10; i < marked.size(); i += 25) marked[i].lat |= 12;
  marked[40].lat |= 8;
  marked[60].lat |= 4 | 16;
  seeds.emplace_back("marks", tracks::FuzzInput(255, marked));
  return seeds;
}

}  // namespace tlx::fuzz
