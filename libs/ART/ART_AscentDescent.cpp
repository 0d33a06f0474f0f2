#include "ART_AscentDescent.h"

#include "GDB_Path.h"
#include "GEO_AscentDescent.h"
#include "GEO_Distance.h"
#include "GEO_Line.h"
#include "GEO_Polyline.h"
#include "GEO_Vector.h"

namespace art {

Profile_t PathProfile(geo::Polyline_t const& polyline, Elevation_t const& elevation) {
  Profile_t pairs;
  double distance = 0.0;
  for (std::size_t i = 0; i < polyline.size(); ++i) {
    glo::Optional_t<double> const height = elevation(polyline[i]);
    if (height.IsKnown()) pairs.emplace_back(distance, height.Value());
    if (i + 1 < polyline.size()) distance += geo::Vector_t(geo::Line_t(polyline[i], polyline[i + 1])).Distance();
  }
  return pairs;
}

Profile_t StraightLegProfile(geo::Position_t const& a, geo::Position_t const& b, Elevation_t const& elevation,
                             std::function<void(int percent)> const& progress) {
  Profile_t pairs;
  glo::Optional_t<double> const first = elevation(a);
  if (first.IsKnown()) pairs.emplace_back(0.0, first.Value());
  glo::Optional_t<double> const last = elevation(b);
  if (!last.IsKnown()) return pairs;
  geo::Vector_t const leg(geo::Line_t(a, b));
  double const d = leg.Distance();
  if (d >= 5.0) {
    int const n = d < 500.0 ? static_cast<int>(d / 5.0) : 100;
    double const step = d / n;
    for (int i = 1; i < n; ++i) {
      geo::Position_t const at = geo::Line_t(geo::Vector_t(a, i * step, leg.Heading())).B();
      glo::Optional_t<double> const height = elevation(at);
      if (height.IsKnown()) pairs.emplace_back(i * step, height.Value());
      if (progress) progress(i * 100 / n);
    }
  }
  pairs.emplace_back(d, last.Value());
  return pairs;
}

bool SetAscentDescent(gdb::Path_t& path, Profile_t const& profile) {
  double ascent = 0.0;
  double descent = 0.0;
  if (!geo::AscentDescent(profile, ascent, descent, false)) return false;
  path.Ascent(ascent);
  path.Descent(descent);
  return true;
}

}  // namespace art
