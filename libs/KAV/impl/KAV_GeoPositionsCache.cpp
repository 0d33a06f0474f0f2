/*
 * Stores converted coordinates under the GPS position they came from and rebuilds bracketed value
 * lists from them. Saving splits a job's two texts and pairs the pieces with its points by index.
 * The lookups build on each other: the track search cuts out the segments and hands each to the
 * segment search. Both take the same mutex, so it has to be recursive. Entries are added or
 * overwritten here, but none is removed.
 */
#include "KAV_GeoPositionsCache.h"

#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "GDB_Track.h"
#include "KAV_BaiduGeoConvertWorker.h"

namespace kav_geopositionscache {

std::vector<std::wstring> Tokens(std::wstring const& text) {
  std::vector<std::wstring> tokens;
  size_t start = 0;
  // With <=, a text that ends in a comma gets one more pass, which finds no piece and leaves
  // through the break: "1.5,,2," gives "1.5" and "2".
  while (start <= text.size()) {
    const size_t end = text.find(L',', start);
    const size_t stop = end == std::wstring::npos ? text.size() : end;
    if (stop > start) tokens.push_back(text.substr(start, stop - start));
    if (end == std::wstring::npos) break;
    start = end + 1;
  }
  return tokens;
}

}  // namespace kav_geopositionscache

namespace kav {

GeoPositionsCache_t& GeoPositionsCache_t::Instance() {
  static GeoPositionsCache_t theCache;
  return theCache;
}

void GeoPositionsCache_t::SaveToCache(BaiduGeoConvertJob_t const& job) {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  const std::vector<std::wstring> lats = kav_geopositionscache::Tokens(job.lats);
  const std::vector<std::wstring> lons = kav_geopositionscache::Tokens(job.lons);
  size_t index = 0;
  for (gdb::Trackpoint_t const& point : job.batchTrack) {
    // The shorter side decides: three points with two values cache only the first two points.
    if (index >= lats.size() || index >= lons.size()) break;
    mPositions[point.Position] = BaiduCoordinates_t{BaiduLeadingNumber(lats[index]),
                                                    BaiduLeadingNumber(lons[index])};
    ++index;
  }
}

std::pair<double, double> GeoPositionsCache_t::SearchCacheForPosition(geo::Position_t const& position) const {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  const auto found = mPositions.find(position);
  if (found == mPositions.end()) {
    return {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
  }
  return {found->second.latitude, found->second.longitude};
}

LatsLonsJson_t GeoPositionsCache_t::SearchCacheForTrackSegment(gdb::Track_t const& segment) const {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  LatsLonsJson_t json{L"[ ", L"[ "};
  bool first = true;
  for (gdb::Trackpoint_t const& point : segment) {
    if (!first) {
      json.lats += L',';
      json.lons += L',';
    }
    first = false;
    const auto found = mPositions.find(point.Position);
    // The half-built texts are dropped for two empty ones. A segment without points never gets
    // here and returns "[  ]", so empty texts can only mean a miss.
    if (found == mPositions.end()) return LatsLonsJson_t();
    json.lats += BaiduDegreesText(found->second.latitude);
    json.lons += BaiduDegreesText(found->second.longitude);
  }
  json.lats += L" ]";
  json.lons += L" ]";
  return json;
}

std::list<LatsLonsJson_t> GeoPositionsCache_t::SearchCacheForTrack(gdb::Track_t const& track) const {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  std::list<LatsLonsJson_t> result;
  gdb::Track_t segment;
  for (auto point = track.begin(); point != track.end(); ++point) {
    segment.push_back(*point);
    const auto next = std::next(point);
    // The flag sits on the first point of a segment, so the current segment ends when the next
    // point carries it. Points A, B, C with C flagged give {A, B} and {C}; a flag on A makes no
    // empty segment.
    if (next == track.end() || next->NewSegment) {
      LatsLonsJson_t item = SearchCacheForTrackSegment(segment);
      if (item.lats.empty() || item.lons.empty()) return std::list<LatsLonsJson_t>();
      result.push_back(std::move(item));
      segment.clear();
    }
  }
  return result;
}

size_t GeoPositionsCache_t::Size() const {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  return mPositions.size();
}

}  // namespace kav
