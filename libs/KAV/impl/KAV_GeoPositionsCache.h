// Every BD-09 position the conversion service has given, keyed by the exact GPS position
// it came from, kept for the life of the process and shared by every converter.
#pragma once

#include <list>
#include <map>
#include <mutex>
#include <utility>

#include "GEO_Position.h"
#include "KAV_TrackJson.h"

namespace gdb {
class Track_t;
}

namespace kav {

struct BaiduGeoConvertJob_t;

// One converted position, in BD-09 degrees.
struct BaiduCoordinates_t {
  double latitude = 0.0;
  double longitude = 0.0;
};

class GeoPositionsCache_t {
 public:
  // The process-wide cache, made on first use.
  static GeoPositionsCache_t& Instance();

  GeoPositionsCache_t() = default;
  GeoPositionsCache_t(const GeoPositionsCache_t&) = delete;
  GeoPositionsCache_t& operator=(const GeoPositionsCache_t&) = delete;

  // Pairs the job's latitude and longitude texts (split at ",", empty pieces skipped) with
  // the positions of its batch track in order, as far as a position and both values
  // remain; a position saved again takes the later value.
  void SaveToCache(BaiduGeoConvertJob_t const& job);
  // The converted position; the largest finite double twice when it is not cached.
  std::pair<double, double> SearchCacheForPosition(geo::Position_t const& position) const;
  // The segment's converted texts "[ v,v ]" ("[  ]" for no points); both texts empty when
  // any position is not cached.
  LatsLonsJson_t SearchCacheForTrackSegment(gdb::Track_t const& segment) const;
  // One item per segment of the track (a segment begins at each point that starts a new
  // one); an empty list unless every position is cached.
  std::list<LatsLonsJson_t> SearchCacheForTrack(gdb::Track_t const& track) const;

  // How many positions are cached.
  size_t Size() const;

 private:
  // Positions ordered by latitude, then longitude, in semicircles.
  struct Less_t {
    bool operator()(geo::Position_t const& a, geo::Position_t const& b) const { return a.LessThan(b); }
  };

  mutable std::recursive_mutex mMutex;
  std::map<geo::Position_t, BaiduCoordinates_t, Less_t> mPositions;
};

}  // namespace kav
