/*
 * Checks positions held as signed 32-bit latitude and longitude in semicircles, alone and with an
 * optional altitude. Values go in through constructors, setters and degree conversions, and come
 * back out through comparison, byte streams and the thread stack. The stream tests compare the
 * written bytes with a hand-built buffer, then read them back into a target that holds other
 * values. Refused input must leave that target as it was, so failure cases start from recognisable
 * coordinates.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "BASE_Exception.h"
#include "GEO_Position.h"
#include "GEO_PositionWithAlt.h"
#include "GeoTestStreams.h"
#include "THR_Stack.h"

namespace geo_position_test {

using geo::Position_t;
using geotest::Bytes;

TEST(GeoPosition, LatitudeBeyondAPoleThrowsWithItsSourcePosition) {
  EXPECT_NO_THROW(Position_t(geo::gcMaxLat, 5));
  EXPECT_NO_THROW(Position_t(geo::gcMinLat, geo::gcMinLon));
  EXPECT_THROW(Position_t(geo::gcMaxLat + 1, 0), base::except::OutOfRange_t);
  // Both limits are themselves valid; one semicircle beyond either is the first value refused.
  EXPECT_THROW(Position_t(geo::gcMinLat - 1, 0), base::except::OutOfRange_t);

  Position_t p(10, 20);
  try {
    p.Lat(geo::gcMaxLat + 1);
    FAIL() << "no throw";
  } catch (base::except::OutOfRange_t const& e) {
    // File, line and empty message are compared exactly, so any change in what the throw reports
    // fails here.
    EXPECT_EQ(e.File(), "../GEO/GEO_Position");
    EXPECT_EQ(e.Line(), 119);
    EXPECT_TRUE(e.Message().empty());
  }
  EXPECT_EQ(p, Position_t(10, 20));
  // The longitude is never checked.
  p.Lon(geo::gcMinLon);
  EXPECT_EQ(p.Lon(), geo::gcMinLon);
}

TEST(GeoPosition, OrderedByLatitudeThenLongitudeSigned) {
  // Latitude decides although the longitudes are the other way round; compared as unsigned, -1
  // would sort after 0.
  EXPECT_LT(Position_t(-1, 100), Position_t(0, -100));
  EXPECT_LT(Position_t(0, geo::gcMinLon), Position_t(0, -1));
  EXPECT_FALSE(Position_t(0, 1) < Position_t(0, 1));
  EXPECT_EQ(Position_t(3, 4), Position_t(3, 4));
  EXPECT_FALSE(Position_t(3, 4) == Position_t(4, 3));
}

TEST(GeoPosition, DegreesWrapRoundAndCheckThePoles) {
  struct Case_t {
    double degrees;
    long long lat;  // expected semicircles, or 1LL << 40 when the latitude throws
    long long lon;
  };
  // 2^40 lies outside the 32-bit range, so it cannot be mistaken for a real latitude.
  constexpr long long kThrows = 1LL << 40;
  // One degree is 2^31 / 180 semicircles, so 90.000001 gives 1073741824 + 11.93, rounded to
  // 1073741836: too far for a latitude, ordinary for a longitude.
  const Case_t cases[] = {
      {0.0, 0, 0},
      {90.0, 1LL << 30, 1LL << 30},
      {-90.0, -(1LL << 30), -(1LL << 30)},
      {45.0, 1LL << 29, 1LL << 29},
      {90.000001, kThrows, 1073741836},
      {-90.000001, kThrows, -1073741836},
      {180.0, kThrows, -(1LL << 31)},
      {-180.0, kThrows, -(1LL << 31)},
      {270.0, -(1LL << 30), -(1LL << 30)},   // wrapped to -90
      {-270.0, 1LL << 30, 1LL << 30},        // wrapped to 90
      {540.0, kThrows, -(1LL << 31)},        // wrapped to -180
      {359.9999999999, 0, 0},                // wrapped to just below 0, rounds to 0
      {179.99999999999997, kThrows, -(1LL << 31)},  // rounds to 2^31: the same meridian as -180
      {1e-7, 1, 1},                          // 1.193 semicircles
      {-1e-7, -1, -1},
  };
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.degrees);
    Position_t p(7, 8);
    if (c.lat == kThrows) {
      EXPECT_THROW(p.LatDegrees(c.degrees), base::except::OutOfRange_t);
      EXPECT_EQ(p.Lat(), 7);
    } else {
      p.LatDegrees(c.degrees);
      EXPECT_EQ(p.Lat(), c.lat);
    }
    // The longitude takes the same degrees even where the latitude threw, since it wraps at 180
    // and has no pole to pass.
    p.LonDegrees(c.degrees);
    EXPECT_EQ(p.Lon(), c.lon);
  }
  // Rounding halves away from zero: 0.5 and -0.5 semicircles.
  const double half = 0.5 / geo::gcSemicirclesPerDegree;
  // The product must be exactly 0.5, or the checks below would not test a tie.
  ASSERT_EQ(half * geo::gcSemicirclesPerDegree, 0.5);
  Position_t p;
  p.LatDegrees(half);
  EXPECT_EQ(p.Lat(), 1);
  p.LatDegrees(-half);
  EXPECT_EQ(p.Lat(), -1);

  // Not a number: refused, position unchanged.
  Position_t q(7, 8);
  EXPECT_THROW(q.LatDegrees(std::nan("")), base::except::OutOfRange_t);
  // Raw longitudes go unchecked, but a conversion from degrees still refuses a value that is not
  // finite.
  EXPECT_THROW(q.LonDegrees(std::numeric_limits<double>::infinity()), base::except::OutOfRange_t);
  EXPECT_EQ(q, Position_t(7, 8));
}

TEST(GeoPosition, StreamFormAndDamagedLatitudes) {
  const Bytes bytes = geotest::Write(Position_t(-5, geo::gcMinLon));
  Bytes expected;
  geotest::Append<int32_t>(expected, -5);
  geotest::Append<int32_t>(expected, geo::gcMinLon);
  EXPECT_EQ(bytes, expected);
  {
    geotest::Reader_t reader(bytes);
    Position_t p;
    reader.In() >> p;
    EXPECT_TRUE(reader.Good());
    EXPECT_EQ(p, Position_t(-5, geo::gcMinLon));
  }
  // Past the poles, or cut short: the stream fails and the target stays as it was.
  for (int32_t lat : {geo::gcMaxLat + 1, geo::gcMinLat - 1, INT32_MAX, INT32_MIN}) {
    Bytes damaged;
    geotest::Append<int32_t>(damaged, lat);
    // Longitude 0 is valid, so only the latitude can fail the stream.
    geotest::Append<int32_t>(damaged, 0);
    geotest::Reader_t reader(damaged);
    Position_t p(1, 2);
    reader.In() >> p;
    EXPECT_FALSE(reader.Good());
    EXPECT_EQ(p, Position_t(1, 2));
  }
  // Six of the eight bytes hold the whole latitude and half the longitude, so a latitude stored
  // before the longitude was read would show as -5.
  geotest::Reader_t shortReader(Bytes(bytes.begin(), bytes.begin() + 6));
  Position_t p(1, 2);
  shortReader.In() >> p;
  EXPECT_FALSE(shortReader.Good());
  EXPECT_EQ(p, Position_t(1, 2));
}

TEST(GeoPosition, ThreadStackPushesLatitudeFirstAndPopsLongitudeFirst) {
  thr::Stack_t stack;
  stack << Position_t(0x01020304, -2);
  ASSERT_EQ(stack.size(), 8u);
  const Bytes bytes(stack.begin(), stack.end());
  // Each value lies low byte first, and -2 becomes FE FF FF FF.
  EXPECT_EQ(bytes, (Bytes{0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF, 0xFF, 0xFF}));
  // The top of the stack is the longitude.
  int lon = 0;
  // Popped from a copy, so that the full stack is left for reading the whole position below.
  thr::Stack_t copy(stack.begin(), stack.end());
  copy >> lon;
  EXPECT_EQ(lon, -2);
  Position_t p;
  stack >> p;
  EXPECT_EQ(p, Position_t(0x01020304, -2));
  EXPECT_TRUE(stack.empty());
}

TEST(GeoPositionWithAlt, StreamFormWithAndWithoutPlaceholders) {
  const geo::PositionWithAlt_t known(Position_t(1, 2), glo::Optional_t<double>(12.5));
  const geo::PositionWithAlt_t unknown(Position_t(3, 4), glo::Optional_t<double>());
  Bytes knownBytes;
  geotest::Append<int32_t>(knownBytes, 1);
  geotest::Append<int32_t>(knownBytes, 2);
  knownBytes.push_back(1);
  geotest::Append<double>(knownBytes, 12.5);
  Bytes unknownBytes;
  geotest::Append<int32_t>(unknownBytes, 3);
  geotest::Append<int32_t>(unknownBytes, 4);
  unknownBytes.push_back(0);
  // Copied before the placeholder is added: the newer form of an unknown altitude ends at its
  // flag, 9 bytes, while the older one carries eight more for a zero double, 17 in all.
  Bytes unknownOldBytes = unknownBytes;
  geotest::Append<double>(unknownOldBytes, 0.0);

  struct Case_t {
    geo::PositionWithAlt_t value;
    unsigned short headerVersion;
    Bytes bytes;
  };
  // A known altitude has the same bytes in versions 101 and 102; only the unknown one changes form
  // between them.
  const Case_t cases[] = {
      {known, 102, knownBytes},
      {known, 101, knownBytes},
      {unknown, 102, unknownBytes},
      {unknown, 101, unknownOldBytes},
      {unknown, 100, unknownOldBytes},
  };
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.headerVersion);
    EXPECT_EQ(geotest::Write(c.value, c.headerVersion), c.bytes);
    geotest::Reader_t reader(c.bytes, c.headerVersion);
    // Starts with a known altitude, so reading an unknown one must clear it.
    geo::PositionWithAlt_t read(Position_t(9, 9), glo::Optional_t<double>(1.0));
    reader.In() >> read;
    EXPECT_TRUE(reader.Good());
    // Nothing may remain: an unread placeholder would leave 8 bytes and shift whatever is read
    // next.
    EXPECT_EQ(reader.Remaining(), 0u);
    EXPECT_TRUE(read == c.value);
  }
  // A latitude past the pole fails the stream; the target keeps its value.
  Bytes damaged = knownBytes;
  // Byte 3 is the high byte of latitude 1, which becomes 0x7F000001, well above the pole's 2^30.
  damaged[3] = 0x7F;
  geotest::Reader_t reader(damaged);
  geo::PositionWithAlt_t read(Position_t(9, 9), glo::Optional_t<double>(1.0));
  reader.In() >> read;
  EXPECT_FALSE(reader.Good());
  EXPECT_TRUE(read == geo::PositionWithAlt_t(Position_t(9, 9), glo::Optional_t<double>(1.0)));
}

}  // namespace geo_position_test
