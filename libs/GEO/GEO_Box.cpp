/*
 * Does latitude and longitude box geometry on integer semicircles, where longitude wraps modulo
 * 2^32 and latitude stops at the poles. Set operations turn each box into an arc, a west edge plus
 * an eastward width, work on widths in 64 bits, and turn the resulting arc back into two corners.
 * Edges and extents are read through the corner accessors, which throw on an empty box, so the
 * operations test the empty flag first.
 */
#include "GEO_Box.h"

#include <algorithm>
#include <string>
#include <vector>

#include "BASE_Exception.h"
#include "BIN_Stream.h"
#include "DOC_Document.h"
#include "GEO_BoxStream.h"
#include "GEO_BoxWithAlt.h"
#include "GEO_Polyline.h"
#include "GEO_Semidiff.h"

namespace geo {

namespace geo_box {

// Arcs of longitude: a west edge and an eastward width. Widths are held in 64 bits so that
// sums of widths never wrap.
constexpr std::uint64_t gcFullWidth = 0xFFFFFFFFull;  // a range of this width holds every longitude

// East is derived, never stored: West 2^31 - 10 with Width 20 wraps to -2^31 + 10. Width must stay
// at or below gcFullWidth, since the cast keeps only 32 bits; MakeArc ensures that.
struct Arc_t {
  Semicircle_t West;
  std::uint64_t Width;
  Semicircle_t East() const { return LonAdd(West, static_cast<std::uint32_t>(Width)); }
};

Arc_t Whole() { return {gcMinLon, gcFullWidth}; }

// An arc from west of the given width, every longitude when the width reaches round.
Arc_t MakeArc(Semicircle_t west, std::uint64_t width) { return width >= gcFullWidth ? Whole() : Arc_t{west, width}; }

// The latitude clamped to the poles.
Semicircle_t ClampLat(long long lat) { return static_cast<Semicircle_t>(std::clamp<long long>(lat, gcMinLat, gcMaxLat)); }

}  // namespace geo_box

using geo_box::Arc_t;

Box_t::Box_t(BoxWithAlt_t const& box) {
  // Returning here keeps the default members, which are the empty box.
  if (box.IsEmpty()) return;
  *this = Box_t(box.NE().Position(), box.SW().Position());
}

Box_t::Box_t(Polyline_t const& polyline) {
  if (polyline.empty()) return;
  Semicircle_t north = polyline.front().Lat();
  Semicircle_t south = north;
  std::vector<Semicircle_t> lons;
  lons.reserve(polyline.size());
  for (Position_t const& p : polyline) {
    north = std::max(north, p.Lat());
    south = std::min(south, p.Lat());
    lons.push_back(p.Lon());
  }
  // Sorting makes neighbours in the array neighbours on the circle, so one pass sees every gap but
  // the one that wraps.
  std::sort(lons.begin(), lons.end());
  lons.erase(std::unique(lons.begin(), lons.end()), lons.end());
  // The range leaves out the widest gap between neighbouring longitudes; the gap across
  // the 180-degree meridian is preferred on a tie, so a polyline away from the meridian
  // gets its plain minimum and maximum.
  Semicircle_t west = lons.front();
  Semicircle_t east = lons.back();
  // Starts with the gap from the last longitude across the meridian to the first. For -2^31 + 10
  // and 2^31 - 10 it is 20, the inner gap is 2^32 - 20, so the loop picks west 2^31 - 10 and east
  // -2^31 + 10, a range 20 wide. A single longitude skips the loop and gives width 0.
  std::uint64_t widest = (1ull << 32) - (static_cast<std::uint64_t>(static_cast<long long>(lons.back()) -
                                                                     static_cast<long long>(lons.front())));
  for (size_t i = 1; i < lons.size(); ++i) {
    const auto gap = static_cast<std::uint64_t>(static_cast<long long>(lons[i]) - static_cast<long long>(lons[i - 1]));
    if (gap > widest) {
      widest = gap;
      west = lons[i];
      east = lons[i - 1];
    }
  }
  *this = Box_t(Position_t(north, east), Position_t(south, west));
}

Position_t const& Box_t::NE() const {
  if (mEmpty) throw base::except::OutOfRange_t("libs/GEO/GEO_Box", 202, std::wstring());
  return mNorthEast;
}

Position_t const& Box_t::SW() const {
  if (mEmpty) throw base::except::OutOfRange_t("libs/GEO/GEO_Box", 216, std::wstring());
  return mSouthWest;
}

std::pair<std::uint32_t, std::uint32_t> Box_t::Size() const {
  Position_t const& northEast = NE();
  Position_t const& southWest = SW();
  // The difference is taken modulo 2^32, so a range across the meridian still gets its eastward
  // width.
  return {LonDiff(northEast.Lat(), southWest.Lat()), LonDiff(northEast.Lon(), southWest.Lon())};
}

Position_t Box_t::Center() const {
  const auto [height, width] = Size();
  // Summed in 64 bits because half the height may carry the value past 32-bit range when the
  // corners were given with south above north. Odd extents round towards the south-west.
  const long long lat = static_cast<long long>(South()) + height / 2;
  return Position_t(geo_box::ClampLat(lat), LonAdd(West(), width / 2));
}

bool Box_t::Contains(Position_t const& position) const {
  if (mEmpty) return false;
  const Semicircle_t lon = position.Lon();
  // Both differences run eastwards to lon. For west 10 and east 20, lon 15 gives 5 < 2^32 - 5,
  // inside; lon 25 gives 15 < 5, outside. The east edge needs its own test, as its difference to
  // itself is 0.
  return South() <= position.Lat() && position.Lat() <= North() &&
         (LonDiff(lon, West()) < LonDiff(lon, East()) || lon == East());
}

bool Box_t::Contains(Box_t const& other) const {
  if (mEmpty || other.mEmpty) return false;
  return Contains(other.mNorthEast) && Contains(other.mSouthWest);
}

bool Box_t::Overlaps(Box_t const& other) const {
  if (mEmpty || other.mEmpty) return false;
  return North() >= other.South() && other.North() >= South() && LonOverlaps(other);
}

bool Box_t::LonOverlaps(Box_t const& other) const {
  if (mEmpty || other.mEmpty) return false;
  auto onRange = [](Box_t const& box, Semicircle_t lon) {
    return LonDiff(lon, box.West()) <= LonDiff(box.East(), box.West());
  };
  // Both directions are needed: with this range 40 to 60 inside another of 0 to 100, neither outer
  // edge lies on this range, but this east edge lies on the other.
  return onRange(*this, other.East()) || onRange(*this, other.West()) || onRange(other, East()) ||
         onRange(other, West());
}

bool Box_t::Equals(Box_t const& other) const {
  if (mEmpty || other.mEmpty) return false;
  return mNorthEast == other.mNorthEast && mSouthWest == other.mSouthWest;
}

Box_t Box_t::Union(Box_t const& other) const {
  if (other.mEmpty) return *this;
  if (mEmpty) return other;
  const Arc_t a{West(), Width()};
  const Arc_t b{other.West(), other.Width()};
  // Eastward distances from one west edge to the other; a distance within the first arc's width
  // means the second arc starts on it.
  const std::uint64_t bFromA = LonDiff(b.West, a.West);
  const std::uint64_t aFromB = LonDiff(a.West, b.West);
  Arc_t lon;
  if (bFromA <= a.Width) {
    // With a from 0 to 10 and b from 5 to 15 the width is max(10, 5 + 10) = 15. When b runs on
    // round to a's start, the sum reaches full width and MakeArc returns every longitude.
    lon = geo_box::MakeArc(a.West, std::max(a.Width, bFromA + b.Width));
  } else if (aFromB <= b.Width) {
    lon = geo_box::MakeArc(b.West, std::max(b.Width, aFromB + a.Width));
  } else if (LonDiff(a.West, b.East()) <= LonDiff(b.West, a.East())) {
    // Apart: bridge the shorter gap (from the other's east to this west, or from this
    // east to the other's west).
    lon = geo_box::MakeArc(b.West, aFromB + a.Width);
  } else {
    // For a from 0 to 10 and b from 30 to 40, the gap of 20 after a is the shorter one, giving
    // west 0 and width 30 + 10 = 40.
    lon = geo_box::MakeArc(a.West, bFromA + b.Width);
  }
  return Box_t(Position_t(std::max(North(), other.North()), lon.East()),
               Position_t(std::min(South(), other.South()), lon.West));
}

Box_t Box_t::Intersect(Box_t const& other) const {
  if (mEmpty || other.mEmpty) return Box_t();
  const Semicircle_t north = std::min(North(), other.North());
  const Semicircle_t south = std::max(South(), other.South());
  if (south > north) return Box_t();
  const Arc_t a{West(), Width()};
  const Arc_t b{other.West(), other.Width()};
  const std::uint64_t bFromA = LonDiff(b.West, a.West);
  const std::uint64_t aFromB = LonDiff(a.West, b.West);
  Box_t result;
  // The piece that starts at the other's west edge, and the one that starts at this west
  // edge (the same piece when the west edges coincide).
  if (bFromA <= a.Width) {
    // The piece ends at whichever arc ends first: a from 0 to 10 and b from 5 to 15 leave min(10,
    // 10 - 5) = 5, so 5 to 10.
    const Arc_t piece = geo_box::MakeArc(b.West, std::min(b.Width, a.Width - bFromA));
    result = result.Union(Box_t(Position_t(north, piece.East()), Position_t(south, piece.West)));
  }
  // Equal west edges were handled above, so the second test keeps the same piece from being added
  // twice.
  if (aFromB <= b.Width && bFromA != 0) {
    const Arc_t piece = geo_box::MakeArc(a.West, std::min(a.Width, b.Width - aFromB));
    result = result.Union(Box_t(Position_t(north, piece.East()), Position_t(south, piece.West)));
  }
  return result;
}

void Box_t::Minimize() {
  if (mEmpty) return;
  if (mSouthWest.Lat() > mNorthEast.Lat()) {
    const Semicircle_t north = mSouthWest.Lat();
    mSouthWest.Lat(mNorthEast.Lat());
    mNorthEast.Lat(north);
  }
  // Compares the way from east round to west with the box's own width. West 30 and east 10 give 20
  // against 2^32 - 20, so the edges swap to 10 and 30; a tie leaves them alone.
  if (LonDiff(West(), East()) < LonDiff(East(), West())) {
    const Semicircle_t east = West();
    mSouthWest.Lon(East());
    mNorthEast.Lon(east);
  }
}

void Box_t::InitBox(Position_t const& centre, Semidiff_t const& latitudeHalfExtent,
                    Semidiff_t const& longitudeHalfExtent) {
  const long long lat = centre.Lat();
  // Adding the unsigned negation steps west with wraparound. The doubling is done in 64 bits: a
  // half-extent of 2^31 gives 2^32, which means every longitude, where 32 bits would give 0.
  // Centre is fully read before a corner is written, so it may refer to a corner of this box.
  const Arc_t lon = geo_box::MakeArc(LonAdd(centre.Lon(), 0u - longitudeHalfExtent.Value()),
                                     2ull * longitudeHalfExtent.Value());
  mEmpty = false;
  mNorthEast = Position_t(geo_box::ClampLat(lat + latitudeHalfExtent.Value()), lon.East());
  mSouthWest = Position_t(geo_box::ClampLat(lat - latitudeHalfExtent.Value()), lon.West);
}

void Box_t::Expand(Semidiff_t const& latitudeAmount, Semidiff_t const& longitudeAmount) {
  if (mEmpty) return;
  // Computed before either corner changes, because the width depends on both. West 10 and width 20
  // widened by 5 become west 5 and width 30.
  const Arc_t lon = geo_box::MakeArc(LonAdd(West(), 0u - longitudeAmount.Value()),
                                     static_cast<std::uint64_t>(Width()) + 2ull * longitudeAmount.Value());
  mNorthEast = Position_t(geo_box::ClampLat(static_cast<long long>(North()) + latitudeAmount.Value()), lon.East());
  mSouthWest = Position_t(geo_box::ClampLat(static_cast<long long>(South()) - latitudeAmount.Value()), lon.West);
}

doc::Output_t& operator<<(doc::Output_t& out, Box_t const& box) {
  return box_stream::Write<Box_t, Position_t>(out, box);
}

doc::Input_t& operator>>(doc::Input_t& in, Box_t& box) {
  return box_stream::Read<Box_t, Position_t>(in, box);
}

}  // namespace geo
