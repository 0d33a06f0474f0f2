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
  // Track points with every trackpoint extension form: the v1 element beside the others, v3
  // beside v2, acceleration offsets above 32767 and repeated, several power elements, and
  // a time that a zone moves before 1970.
  seeds.emplace_back(
      "sensor-track.gpx",
      BytesOf(gpxtest::TrackDocument({
          gpxtest::TrackPointElement("<gpxtpx:TrackPointExtension><gpxtpx:atemp>20</gpxtpx:atemp><gpxtpx:wtemp>15"
                                     "</gpxtpx:wtemp><gpxtpx:depth>1.5</gpxtpx:depth><gpxtpx:hr>255</gpxtpx:hr>"
                                     "<gpxtpx:cad>255</gpxtpx:cad></gpxtpx:TrackPointExtension>"
                                     "<gpxx:TrackPointExtension><gpxx:Temperature>20</gpxx:Temperature>"
                                     "</gpxx:TrackPointExtension>",
                                     "lat=\"47.5\" lon=\"8.5\"", "<ele>400</ele><time>2014-06-01T10:00:00Z</time>"),
          gpxtest::TrackPointElement("<gpxx2:TrackPointExtension><gpxx2:Depth>7</gpxx2:Depth></gpxx2:TrackPointExtension>"
                                     "<gpxx:TrackPointExtension><gpxx:Depth>5</gpxx:Depth></gpxx:TrackPointExtension>"
                                     "<prs:PressureExtension><prs:apres>92000</prs:apres><prs:bpres>101325</prs:bpres>"
                                     "</prs:PressureExtension>",
                                     "lat=\"-89.999\" lon=\"179.999\"",
                                     "<time>1970-01-01T00:30:00+01:00</time>"),
          gpxtest::TrackPointElement("<acc:AccelerationExtension><acc:accel offset=\"40000\" x=\"1\" y=\"2\" z=\"3\"/>"
                                     "<acc:accel offset=\"100\" x=\"4\" y=\"5\" z=\"6\"/><acc:accel offset=\"100\" "
                                     "x=\"7\" y=\"8\" z=\"9\"/></acc:AccelerationExtension>"
                                     "<pwr:PowerInWatts>100</pwr:PowerInWatts><pwr:PowerInWatts>200</pwr:PowerInWatts>"),
          gpxtest::TrackPointElement("<gpxtpx:TrackPointExtension/>", "lat=\"90\" lon=\"-180\""),
      })));
  int index = 0;
  for (const gpxtest::SchemaSample_t& sample : gpxtest::SchemaSamples()) {
    seeds.emplace_back("schema-sample-" + std::to_string(index++) + ".xml", BytesOf(sample.document));
  }
  return seeds;
}

}  // namespace tlx::fuzz
