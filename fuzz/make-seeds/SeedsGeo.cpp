// Seeds of the geodesy stream forms: each form written by the library's own writer, at
// both header versions, behind the target's form-and-version byte.
#include "FUZZ_Seeds.h"
#include "GEO_Box.h"
#include "GEO_BoxWithAlt.h"
#include "GEO_Polyline.h"
#include "GEO_PolylineWithAlt.h"
#include "GEO_Position.h"
#include "GEO_PositionWithAlt.h"
#include "targets/geo_stream_forms.h"

namespace tlx::fuzz {

Seeds_t GeoStreamSeeds() {
  const geo::Position_t p(-0x3FFFFFFF, 0x7FFFFFFF);
  const geo::PositionWithAlt_t withAlt(p, glo::Optional_t<double>(-12.25));
  const geo::PositionWithAlt_t without(geo::Position_t(5, 6), glo::Optional_t<double>());
  Seeds_t seeds;
  for (unsigned short version : {101, 102}) {
    auto add = [&](unsigned char form, std::vector<unsigned char> const& payload) {
      const uint8_t options = static_cast<uint8_t>(form | (version == 101 ? 8 : 0));
      seeds.emplace_back("form" + std::to_string(form) + "-v" + std::to_string(version) + "-" +
                             std::to_string(seeds.size()),
                         WithOptions(options, SeedBytes_t(payload.begin(), payload.end())));
    };
    add(0, geo_stream_fuzz::Write(p, version));
    add(1, geo_stream_fuzz::Write(withAlt, version));
    add(1, geo_stream_fuzz::Write(without, version));
    add(2, geo_stream_fuzz::Write(geo::Box_t(geo::Position_t(100, -5), geo::Position_t(-100, 5)), version));
    add(2, geo_stream_fuzz::Write(geo::Box_t(), version));
    add(3, geo_stream_fuzz::Write(geo::BoxWithAlt_t(withAlt, without), version));
    add(4, geo_stream_fuzz::Write(geo::Polyline_t{p, geo::Position_t(0, 0), p}, version));
    add(5, geo_stream_fuzz::Write(geo::PolylineWithAlt_t{withAlt, without}, version));
  }
  return seeds;
}

}  // namespace tlx::fuzz
