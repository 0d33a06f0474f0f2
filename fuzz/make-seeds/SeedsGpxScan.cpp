// Seeds of the quick track point scan: track logs with and without sensor values, and
// documents of the point forms the scan takes (and a few it leaves to the full read).
#include <string>

#include "FUZZ_Seeds.h"
#include "GPXEX_ImportSamples.h"
#include "GPXEX_Samples.h"

namespace tlx::fuzz {

Seeds_t GpxScanSeeds() {
  using namespace gpxtest;
  const std::string m = kMaker;
  Seeds_t seeds;
  seeds.emplace_back("log.gpx", BytesOf(TrackLog(30, true)));
  seeds.emplace_back("log-plain.gpx", BytesOf(TrackLog(8, false)));
  seeds.emplace_back(
      "forms.gpx",
      BytesOf(TrackDocument(
          {"<trkpt lat=\"90\" lon=\"-180\"/>", "<trkpt lon='2' lat='-1.25'>\n <ele> 12.5 </ele>\n</trkpt >",
           "<trkpt lat=\"1\" lon=\"2\"><time>2014-06-01T10:00:00.5+02:00</time><extensions>"
           "<gpxx:TrackPointExtension><gpxx:Temperature>20</gpxx:Temperature></gpxx:TrackPointExtension>"
           "<gpxtpx:TrackPointExtension><gpxtpx:atemp>1</gpxtpx:atemp><gpxtpx:hr>255</gpxtpx:hr>"
           "</gpxtpx:TrackPointExtension></extensions></trkpt>",
           "<trkpt lat=\"1\" lon=\"2\"><extensions><t:TrackPointExtension xmlns:t=\"" + m +
               "TrackPointExtension/v1\"><t:cad>9</t:cad></t:TrackPointExtension></extensions></trkpt>",
           "<trkpt lat=\"1\" lon=\"2\"><!-- c --><ele>1e3</ele></trkpt>"})));
  seeds.emplace_back("segments.gpx",
                     BytesOf(ImportDocument("<trk><trkseg><trkpt lat=\"1\" lon=\"2\"/><extensions/></trkseg><trkseg/>"
                                            "</trk><trk><trkseg><trkpt lat=\"3\" lon=\"4\"/></trkseg></trk>")));
  return seeds;
}

}  // namespace tlx::fuzz
