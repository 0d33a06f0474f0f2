#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "GEO_Distance.h"
#include "GEO_Position.h"
#include "GEO_Semidiff.h"
#include "TLX_Spawn.h"
#include "TLX_TestPaths.h"

namespace geo_distance_test {

using geo::Position_t;

struct Pair_t {
  Position_t a;
  Position_t b;
};

std::string Python() { return std::ifstream("/usr/bin/python3").good() ? "/usr/bin/python3" : "python3"; }

// Pairs spread evenly over the sphere, and pairs a few metres to 20 km apart (the legs
// and laps of tracks), both from fixed seeds.
std::vector<Pair_t> RandomPairs(unsigned seed, bool shortPairs) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int32_t> lon(INT32_MIN, INT32_MAX);
  std::vector<Pair_t> pairs;
  while (pairs.size() < 1000) {
    const auto lat = [&] { return static_cast<int32_t>(std::asin(unit(random)) * geo::gcSemicirclesPerRadian); };
    const Position_t a(lat(), lon(random));
    if (!shortPairs) {
      pairs.push_back({a, Position_t(lat(), lon(random))});
      continue;
    }
    const double metres = std::exp(std::log(1.0) + (unit(random) + 1) / 2 * std::log(20000.0));
    const double bearing = (unit(random) + 1) * geo::gcPi;
    const double dLat = metres * std::cos(bearing) / geo::gcMetersPerSemicircle;
    const double cosLat = std::cos(a.Lat() / geo::gcSemicirclesPerRadian);
    if (cosLat < 0.05) continue;  // no legs across the poles
    const double dLon = metres * std::sin(bearing) / geo::gcMetersPerSemicircle / cosLat;
    const double lat2 = a.Lat() + dLat;
    if (std::fabs(lat2) > geo::gcMaxLat) continue;
    pairs.push_back({a, Position_t(static_cast<int32_t>(lat2), geo::LonAdd(a.Lon(), static_cast<uint32_t>(
                                                                                       static_cast<int64_t>(dLon))))});
  }
  return pairs;
}

struct Errors_t {
  double maxModel = 0;      // |ours - oracle's same model|, metres
  double maxWgs84 = 0;      // |ours - WGS 84 geodesic|, metres
  double medianWgs84 = 0;
  double maxRelative = 0;   // of the error against WGS 84
  double maxSphereRelative = 0;  // the plain sphere's, for comparison
};

Errors_t Compare(std::vector<Pair_t> const& pairs) {
  std::ostringstream input;
  for (Pair_t const& p : pairs) input << p.a.Lat() << ' ' << p.a.Lon() << ' ' << p.b.Lat() << ' ' << p.b.Lon() << '\n';
  const std::string in = input.str();
  std::string out;
  tlx::test::SpawnOptions_t options;
  options.input = &in;
  options.output = &out;
  const int status =
      tlx::test::Spawn({Python(), tlx::test::SourceDir() + "/libs/GEO/tests/geodesy_oracle.py"}, options);
  EXPECT_EQ(status, 0) << "the oracle needs python3 with geographiclib (scripts/install-deps.sh)";
  std::istringstream lines(out);
  Errors_t errors;
  std::vector<double> wgs84Errors;
  for (Pair_t const& p : pairs) {
    double model = NAN;
    double wgs84 = NAN;
    lines >> model >> wgs84;
    if (!lines) {
      ADD_FAILURE() << "the oracle gave too few answers";
      break;
    }
    const double ours = geo::Distance(p.a, p.b);
    EXPECT_NEAR(ours, geo::Distance(p.b, p.a), 1e-6);
    errors.maxModel = std::max(errors.maxModel, std::fabs(ours - model));
    const double error = std::fabs(ours - wgs84);
    wgs84Errors.push_back(error);
    errors.maxWgs84 = std::max(errors.maxWgs84, error);
    if (wgs84 > 0) {
      errors.maxRelative = std::max(errors.maxRelative, error / wgs84);
      const double lat1 = p.a.Lat() / geo::gcSemicirclesPerRadian;
      const double lat2 = p.b.Lat() / geo::gcSemicirclesPerRadian;
      const double dLon = static_cast<int32_t>(geo::LonDiff(p.b.Lon(), p.a.Lon())) / geo::gcSemicirclesPerRadian;
      const double h = std::pow(std::sin((lat2 - lat1) / 2), 2) +
                       std::cos(lat1) * std::cos(lat2) * std::pow(std::sin(dLon / 2), 2);
      const double sphere = 2 * geo::gcEarthRadius * std::asin(std::sqrt(std::min(1.0, h)));
      errors.maxSphereRelative = std::max(errors.maxSphereRelative, std::fabs(sphere - wgs84) / wgs84);
    }
  }
  std::sort(wgs84Errors.begin(), wgs84Errors.end());
  if (!wgs84Errors.empty()) errors.medianWgs84 = wgs84Errors[wgs84Errors.size() / 2];
  return errors;
}

TEST(GeoDistance, AgreesWithAnIndependentComputationAndMeasuresItsErrorAgainstWgs84) {
  const Errors_t global = Compare(RandomPairs(4242, false));
  const Errors_t legs = Compare(RandomPairs(4243, true));
  std::cout << "pairs over the sphere: max " << global.maxWgs84 << " m, median " << global.medianWgs84
            << " m, max relative " << global.maxRelative << " (plain sphere " << global.maxSphereRelative << ")\n"
            << "pairs 1 m to 20 km apart: max " << legs.maxWgs84 << " m, median " << legs.medianWgs84
            << " m, max relative " << legs.maxRelative << " (plain sphere " << legs.maxSphereRelative << ")\n";
  EXPECT_LT(global.maxModel, 0.001);
  EXPECT_LT(legs.maxModel, 0.001);
  // The flattening correction: within 1e-4 of the geodesic over the sphere and within
  // 1e-5 on short legs, where the plain sphere is off by up to 0.7 %.
  EXPECT_LT(global.maxRelative, 1e-4);
  EXPECT_LT(legs.maxRelative, 1e-5);
  EXPECT_GT(legs.maxSphereRelative, 3e-3);
}

TEST(GeoDistance, SpecialPairsAndWholeSemicircles) {
  const Position_t origin(0, 0);
  EXPECT_EQ(geo::Distance(origin, origin), 0.0);
  // Along the equator the correction vanishes: a quarter of the sphere's circumference.
  EXPECT_NEAR(geo::Distance(origin, Position_t(0, 1 << 30)), geo::gcPi / 2 * geo::gcEarthRadius, 1e-6);
  // Across the meridian the short way.
  EXPECT_NEAR(geo::Distance(Position_t(0, geo::gcMaxLon), Position_t(0, geo::gcMinLon)),
              geo::gcMetersPerSemicircle, 1e-9);
  // Exactly antipodal points and the poles give finite distances.
  EXPECT_NEAR(geo::Distance(origin, Position_t(0, geo::gcMinLon)), geo::gcPi * geo::gcEarthRadius, 1e-6);
  const double poleToPole = geo::Distance(Position_t(geo::gcMaxLat, 0), Position_t(geo::gcMinLat, 0));
  EXPECT_NEAR(poleToPole, 20003931.46, 100.0);  // twice the WGS 84 meridian quadrant, 10001965.73 m

  // Whole semicircles: metres over 0.009330691929342794, truncated.
  const Position_t a(100, 200);
  const Position_t b(123456, -654321);
  EXPECT_EQ(geo::Semidiff_t(a, b).Value(), static_cast<uint32_t>(geo::Distance(a, b) / 0.009330691929342794));
  EXPECT_EQ(geo::Semidiff_t::FromMeters(-5).Value(), 0u);
  EXPECT_EQ(geo::Semidiff_t::FromMeters(1e12).Value(), UINT32_MAX);
  EXPECT_EQ(geo::Semidiff_t::FromMeters(0.0186).Value(), 1u);
}

}  // namespace geo_distance_test
