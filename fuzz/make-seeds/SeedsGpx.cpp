// Seeds of the GPX reader: the documents of the GPX layer's tests (GPX 1.1 with every
// extension, GPX 1.0 and 1.0.1, a short track log, the schema samples) and the damaged
// forms its tests read (a control character, a malformed extension value).
#include <string>

#include "FUZZ_Seeds.h"
#include "GPXEX_Samples.h"

namespace tlx::fuzz {

Seeds_t GpxReadSeeds() {
  Seeds_t seeds;
  seeds.emplace_back("full-gpx11.gpx", BytesOf(gpxtest::FullGpx11()));
  seeds.emplace_back("gpx10.gpx", BytesOf(gpxtest::Gpx10()));
  seeds.emplace_back("gpx101.gpx", BytesOf(gpxtest::Gpx101()));
  seeds.emplace_back("track-log.gpx", BytesOf(gpxtest::TrackLog(20)));
  seeds.emplace_back("control-character.gpx", BytesOf(gpxtest::FullGpx11("Summit\x01 cross")));
  std::string badProximity = gpxtest::FullGpx11();
  badProximity.replace(badProximity.find("<gpxx:Proximity>25"), 18, "<gpxx:Proximity>near");
  seeds.emplace_back("bad-proximity.gpx", BytesOf(badProximity));
  int index = 0;
  for (const gpxtest::SchemaSample_t& sample : gpxtest::SchemaSamples()) {
    seeds.emplace_back("schema-sample-" + std::to_string(index++) + ".xml", BytesOf(sample.document));
  }
  return seeds;
}

}  // namespace tlx::fuzz
