// Seeds of the GPX import: the documents of the import tests (waypoints with every
// waypoint extension, geocaches, tracks with their extensions, routes with trip and
// route-point extensions, a sail race, a phone app's export).
#include <string>

#include "FUZZ_Seeds.h"
#include "GPXEX_ImportSamples.h"

namespace tlx::fuzz {

// Builds each GPX text in memory from the fragment helpers of gpxtest and stores its bytes under a
// file name, so nothing touches the disk. Four documents come ready-made from the samples; the
// track and route documents are put together here so that one input mixes full and sparse
// elements.
Seeds_t GpxImportSeeds() {
  using namespace gpxtest;
  Seeds_t seeds;
  seeds.emplace_back("waypoints.gpx", BytesOf(WaypointsDocument()));
  seeds.emplace_back("geocaches.gpx", BytesOf(GeocachesDocument()));
  seeds.emplace_back("sail-race.gpx", BytesOf(SailRaceDocument()));
  seeds.emplace_back("phone-app.gpx", BytesOf(PhoneAppExport(12)));
  // The second track has an empty name and no extensions, beside a named one that has them.
  seeds.emplace_back("tracks.gpx", BytesOf(ImportDocument(TrackElement("Ride", {3, 0, 2}, TrackExtensions()) +
                                                          TrackElement("", {2}))));
  // Built apart because point A needs it in front of its own route-point extension, so that one
  // point carries both.
  const std::string via = ViaPoint("ShorterDistance", "<trp:DepartureTime>2024-01-01T08:00:00Z</trp:DepartureTime>");
  // Both points of the route "Plain" are named Home, but only the first lies at the waypoint's 47,
  // 8; the second is at 47.5, 8.5, so the name alone does not settle the position.
  seeds.emplace_back(
      "routes.gpx",
      BytesOf(ImportDocument(
          "<wpt lat=\"47\" lon=\"8\"><name>Home</name></wpt>\n"
          "<rte><name>Plain</name>" +
          Rtept("Home", "lat=\"47\" lon=\"8\"") + Rtept("Home", "lat=\"47.5\" lon=\"8.5\"") +
          "</rte>\n<rte><name>Trip</name><extensions><trp:Trip><trp:TransportationMode>Automotive"
          "</trp:TransportationMode></trp:Trip></extensions>" +
          Rtept("A", "lat=\"46\" lon=\"7\"",
                via + "<gpxx:RoutePointExtension><gpxx:Subclass>2329040302010D0C0B0A2100334455667788"
                      "</gpxx:Subclass><gpxx:rpt lat=\"46.1\" lon=\"7.1\"/><gpxx:rpt lat=\"46.2\" lon=\"7.2\">"
                      "<gpxx:Subclass>0100010000000200000000000000</gpxx:Subclass></gpxx:rpt>"
                      "</gpxx:RoutePointExtension>") +
          Rtept("B", "lat=\"46.5\" lon=\"7.5\"", "<trp:ShapingPoint/>" + TransportationMode("Walking")) +
          Rtept("C", "lat=\"46.6\" lon=\"7.6\"", ViaPoint("direct") + TransportationMode("Direct")) + "</rte>\n")));
  return seeds;
}

}  // namespace tlx::fuzz
