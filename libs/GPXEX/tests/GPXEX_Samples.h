// GPX documents for the GPX layer's tests, its fuzz seeds and its benchmark: GPX 1.1 with
// every extension schema, the same content as GPX 1.0 and GPX 1.0.1, a track log of any
// length with heart rate and cadence, and one hand-written sample of each extension
// schema on its own.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "TLX_DecimalText.h"

namespace gpxtest {

// Both GPX namespace strings are compared character for character by XML readers, so neither may
// gain a trailing slash. This one is only the default of Gpx10(), which can write its document
// under another namespace.
inline const std::string kGpx10 = "http://www.topografix.com/GPX/1/0";
inline const std::string kGpx11 = "http://www.topografix.com/GPX/1/1";
// Ends in a slash because a schema path is appended directly: kMaker + "GpxExtensions/v3" is the
// namespace of that extension. Without the slash, the extension elements would land in namespaces
// that no schema declares.
inline const std::string kMaker = "http://www.talvex.com/xmlschemas/";

// The position, elevation and time of the i-th point of a sample track: a walk north-east
// from 47.5 N 8.5 E, one point a second from 2014-06-01 10:00:00 UTC.
struct Point_t {
  double lat;
  double lon;
  double ele;
  // UTC date and time as finished text, such as 2014-06-01T10:00:00Z, so that TrackPoint can put
  // it into the element unchanged.
  std::string time;
};

// Depends on the index alone, so a point is the same in every run and in logs of different length.
// The month is fixed in the format string, so the text is a June date for i up to 2,555,999, the
// last second of 30 June.
inline Point_t SamplePoint(size_t i) {
  // Seconds since midnight of 1 June, with the start at 10:00 counted in. The last point of the
  // first day is i = 50399, which gives 86399 and so 23:59:59; i = 50400 gives 86400, which
  // becomes day 2 with a rest of 0.
  const long seconds = 10 * 3600 + static_cast<long>(i);
  const long day = 1 + seconds / 86400;
  const long rest = seconds % 86400;
  char time[96];  // room for any long in every field
  // rest / 60 % 60 is evaluated from the left: whole minutes first, then the minutes within the
  // hour. For i = 9296, rest is 45296 and the time reads 12:34:56. The leading zeros are part of
  // the XML date format, so the widths must stay.
  std::snprintf(time, sizeof time, "2014-06-%02ldT%02ld:%02ld:%02ldZ", day, rest / 3600, rest / 60 % 60, rest % 60);
  // The elevation is a sawtooth: it rises by 0.5 a point from 400 to 424.5 at i = 49 and drops
  // back to 400 at i = 50. Latitude and longitude grow steadily, so no two neighbouring points
  // share a position before rounding to text. The char buffer is copied into the string member
  // here, so it may go out of scope.
  return {47.5 + 0.00001 * static_cast<double>(i), 8.5 + 0.000015 * static_cast<double>(i),
          400.0 + static_cast<double>(i % 50) * 0.5, time};
}

// The one place that decides how latitude, longitude and elevation of generated points are turned
// into text; the fixed documents below hold their numbers as literals.
inline std::string Number(double value) { return tlx::test::General(value, 7); }

// Returns a fragment, not a document: the prefix gpxtpx is used but not bound here, so the
// enclosing root must bind it, as TrackLog and TrackDocument do. The children stand in the order
// GPX 1.1 prescribes: ele, time, extensions.
inline std::string TrackPoint(size_t i, bool heartRate) {
  const Point_t p = SamplePoint(i);
  std::string text = "<trkpt lat=\"" + Number(p.lat) + "\" lon=\"" + Number(p.lon) + "\"><ele>" + Number(p.ele) +
                     "</ele><time>" + p.time + "</time>";
  if (heartRate) {
    // Heart rate runs through 100 to 179 and cadence through 60 to 99, so both change from point
    // to point yet can be computed from the index. Point 85 has heart rate 105 (85 % 80 = 5) and
    // cadence 65 (85 % 40 = 5).
    text += "<extensions><gpxtpx:TrackPointExtension><gpxtpx:hr>" + std::to_string(100 + i % 80) +
            "</gpxtpx:hr><gpxtpx:cad>" + std::to_string(60 + i % 40) +
            "</gpxtpx:cad></gpxtpx:TrackPointExtension></extensions>";
  }
  return text + "</trkpt>\n";
}

// A GPX 1.1 track log of `points` points in one segment, each with heart rate and cadence
// in the maker's TrackPointExtension v1 when `heartRate` is set.
inline std::string TrackLog(size_t points, bool heartRate = true) {
  // The prefix gpxtpx is bound even when heartRate is false, so logs with and without sensor
  // values differ only in their points.
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx xmlns=\"" + kGpx11 +
                     "\" xmlns:gpxtpx=\"" + kMaker + "TrackPointExtension/v1\" version=\"1.1\" creator=\"test\">\n"
                     "<trk><name>Log</name><trkseg>\n";
  // An estimate that spares most of the repeated copying while a long log grows. It affects speed
  // only: the string still grows when the points need more room.
  text.reserve(points * 200);
  // With points = 0 nothing is added and the result is a well-formed document with an empty
  // trkseg.
  for (size_t i = 0; i < points; ++i) text += TrackPoint(i, heartRate);
  return text + "</trkseg></trk>\n</gpx>\n";
}

// A GPX 1.1 document of one track segment holding the given "trkpt" elements; the root
// binds the prefixes gpxtpx, gpxx, gpxx2, prs, acc and pwr to the trackpoint extension
// namespaces.
inline std::string TrackDocument(const std::vector<std::string>& trkpts) {
  const std::string m = kMaker;
  // Binding the prefixes once at the root lets callers pass short fragments. A fragment that uses
  // another prefix has to bind it itself, or the document is not namespace-well-formed.
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx xmlns=\"" + kGpx11 +
                     "\" xmlns:gpxtpx=\"" + m + "TrackPointExtension/v1\" xmlns:gpxx=\"" + m +
                     "GpxExtensions/v3\" xmlns:gpxx2=\"" + m + "GpxExtensions/v2\" xmlns:prs=\"" + m +
                     "PressureExtension/v1\" xmlns:acc=\"" + m + "AccelerationExtension/v1\" xmlns:pwr=\"" + m +
                     "PowerExtension/v1\" version=\"1.1\" creator=\"test\"><trk><trkseg>\n";
  // The elements go in as they are, without escaping or checking, so a test can also pass broken
  // or out-of-schema points. An empty vector leaves an empty segment.
  for (const std::string& trkpt : trkpts) text += trkpt + "\n";
  return text + "</trkseg></trk></gpx>\n";
}

// A "trkpt" with the attributes, the children before "extensions" and the content of its
// "extensions" element (none when empty).
inline std::string TrackPointElement(const std::string& extensions,
                                     const std::string& attributes = "lat=\"47.5\" lon=\"8.5\"",
                                     const std::string& children = std::string()) {
  // All three arguments are XML text, not plain values, and are inserted unescaped. Passing only
  // "<pwr:PowerInWatts>250</pwr:PowerInWatts>" gives a point at 47.5, 8.5 whose extensions element
  // holds that one child; its prefix is bound by TrackDocument.
  std::string text = "<trkpt " + attributes + ">" + children;
  // Leaving the element out keeps a point without extensions distinct from one with an empty
  // extensions element. It comes after the children because GPX 1.1 puts extensions last in a
  // trkpt.
  if (!extensions.empty()) text += "<extensions>" + extensions + "</extensions>";
  return text + "</trkpt>";
}

// A GPX 1.1 document with a waypoint, a route and a track that carry an element of every
// extension schema the program validates, and a track-statistics element. `desc` is the
// waypoint's description as it stands in the file (markup allowed).
inline std::string FullGpx11(const std::string& desc = "Summit cross") {
  const std::string m = kMaker;
  // Each extension element binds its own prefix where it stands, so it can be moved or copied
  // without touching the root. Proximity (25) and the first trackpoint's temperature (12.5) appear
  // under two schemas with equal values, so the result does not depend on which one a reader
  // prefers. The waypoint's time and its CreationTime differ on purpose of telling them apart: 1
  // June and 30 May. desc is inserted raw, so a plain ampersand must arrive as an entity.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<gpx xmlns=\"" + kGpx11 + "\" version=\"1.1\" creator=\"test\">\n"
         "<metadata><name>Sample</name><time>2014-06-01T09:00:00Z</time></metadata>\n"
         "<wpt lat=\"47.5\" lon=\"8.5\"><ele>1200</ele><time>2014-06-01T12:00:00Z</time><name>Peak</name>"
         "<desc>" + desc + "</desc><sym>Summit</sym><type>user</type><extensions>"
         "<gpxx:WaypointExtension xmlns:gpxx=\"" + m + "GpxExtensions/v3\"><gpxx:Proximity>25</gpxx:Proximity>"
         "<gpxx:DisplayMode>SymbolAndName</gpxx:DisplayMode><gpxx:Categories><gpxx:Category>Hike</gpxx:Category>"
         "</gpxx:Categories></gpxx:WaypointExtension>"
         "<wptx1:WaypointExtension xmlns:wptx1=\"" + m + "WaypointExtension/v1\"><wptx1:Proximity>25</wptx1:Proximity>"
         "<wptx1:Samples>3</wptx1:Samples></wptx1:WaypointExtension>"
         "<ctx:CreationTimeExtension xmlns:ctx=\"" + m + "CreationTimeExtension/v1\">"
         "<ctx:CreationTime>2014-05-30T08:00:00Z</ctx:CreationTime></ctx:CreationTimeExtension>"
         "</extensions></wpt>\n"
         "<rte><name>Way up</name><extensions>"
         "<gpxx:RouteExtension xmlns:gpxx=\"" + m + "GpxExtensions/v3\"><gpxx:IsAutoNamed>false</gpxx:IsAutoNamed>"
         "<gpxx:DisplayColor>Magenta</gpxx:DisplayColor></gpxx:RouteExtension>"
         "<trp:Trip xmlns:trp=\"" + m + "TripExtensions/v1\"><trp:TransportationMode>Hiking</trp:TransportationMode></trp:Trip>"
         "<tmd:TripMetaData xmlns:tmd=\"" + m + "TripMetaDataExtensions/v1\"><tmd:TripName>Alps</tmd:TripName>"
         "<tmd:DayNumber>2</tmd:DayNumber></tmd:TripMetaData>"
         "</extensions>"
         "<rtept lat=\"47.4\" lon=\"8.4\"><name>Start</name><extensions>"
         "<trp:ViaPoint xmlns:trp=\"" + m + "TripExtensions/v1\"><trp:StopDuration>PT5M</trp:StopDuration>"
         "<trp:CalculationMode>FasterTime</trp:CalculationMode></trp:ViaPoint>"
         "<vptm:ViaPointTransportationMode xmlns:vptm=\"" + m + "ViaPointTransportationModeExtensions/v1\">"
         "<vptm:TransportationMode>Hiking</vptm:TransportationMode></vptm:ViaPointTransportationMode>"
         "<gpxx:RoutePointExtension xmlns:gpxx=\"" + m + "GpxExtensions/v3\"><gpxx:Subclass>0300A1B2</gpxx:Subclass>"
         "<gpxx:rpt lat=\"47.45\" lon=\"8.45\"/></gpxx:RoutePointExtension>"
         "</extensions></rtept>"
         "<rtept lat=\"47.5\" lon=\"8.5\"><name>Peak</name></rtept></rte>\n"
         "<trk><name>Ascent</name><extensions>"
         "<gpxx:TrackExtension xmlns:gpxx=\"" + m + "GpxExtensions/v3\"><gpxx:DisplayColor>Red</gpxx:DisplayColor>"
         "</gpxx:TrackExtension>"
         "<gpxtrkx:TrackStatsExtension xmlns:gpxtrkx=\"" + m + "TrackStatsExtension/v1\">"
         "<gpxtrkx:Distance>1234.5</gpxtrkx:Distance><gpxtrkx:MovingTime>600</gpxtrkx:MovingTime>"
         "</gpxtrkx:TrackStatsExtension>"
         "<vidx1:VideoExtension xmlns:vidx1=\"" + m + "VideoExtension/v1\"><vidx1:TimeIndexTable MoviePath=\"clip.mp4\">"
         "<vidx1:TimeIndex MovieTime=\"0\" TrackTime=\"2\" TrackSegmentIndex=\"0\"/></vidx1:TimeIndexTable>"
         "</vidx1:VideoExtension>"
         "<tmox1:TrackMovieOffsetExtension xmlns:tmox1=\"" + m + "TrackMovieOffsetExtension/v1\">"
         "<tmox1:StartOffsetSecs>1.5</tmox1:StartOffsetSecs></tmox1:TrackMovieOffsetExtension>"
         "</extensions><trkseg>\n"
         "<trkpt lat=\"47.4\" lon=\"8.4\"><ele>800</ele><time>2014-06-01T10:00:00Z</time><extensions>"
         "<gpxtpx:TrackPointExtension xmlns:gpxtpx=\"" + m + "TrackPointExtension/v1\"><gpxtpx:atemp>12.5</gpxtpx:atemp>"
         "<gpxtpx:hr>120</gpxtpx:hr><gpxtpx:cad>80</gpxtpx:cad></gpxtpx:TrackPointExtension>"
         "<gpxx:TrackPointExtension xmlns:gpxx=\"" + m + "GpxExtensions/v3\"><gpxx:Temperature>12.5</gpxx:Temperature>"
         "</gpxx:TrackPointExtension>"
         "<prs:PressureExtension xmlns:prs=\"" + m + "PressureExtension/v1\"><prs:apres>92000</prs:apres>"
         "</prs:PressureExtension>"
         "<acc:AccelerationExtension xmlns:acc=\"" + m + "AccelerationExtension/v1\">"
         "<acc:accel offset=\"0\" x=\"0.1\" y=\"-0.2\" z=\"9.8\"/></acc:AccelerationExtension>"
         "<pwr:PowerInWatts xmlns:pwr=\"" + m + "PowerExtension/v1\">210</pwr:PowerInWatts>"
         "</extensions></trkpt>\n"
         "<trkpt lat=\"47.45\" lon=\"8.45\"><ele>1000</ele><time>2014-06-01T11:00:00Z</time><extensions>"
         "<gpxx2:TrackPointExtension xmlns:gpxx2=\"" + m + "GpxExtensions/v2\"><gpxx2:Depth>0</gpxx2:Depth>"
         "</gpxx2:TrackPointExtension></extensions></trkpt>\n"
         "</trkseg></trk>\n</gpx>\n";
}

// The same waypoint, route and track as GPX 1.0 (extensions in GPX 1.0's own places).
inline std::string Gpx10(const std::string& ns = kGpx10, const std::string& version = "1.0") {
  // GPX 1.0 has no metadata or extensions elements: name, author and the like stand directly below
  // gpx, and the foreign WaypointExtension directly below wpt. Course and speed, which GPX 1.1
  // dropped, are on the first trackpoint only. ns and version must be passed as a matching pair,
  // and any change to the body also changes the result of Gpx101().
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<gpx xmlns=\"" + ns + "\" version=\"" + version + "\" creator=\"test\">\n"
         "<name>Sample</name><author>Ann</author><email>ann@example.org</email>"
         "<url>http://example.org/</url><urlname>Home</urlname><time>2014-06-01T09:00:00Z</time>\n"
         "<wpt lat=\"47.5\" lon=\"8.5\"><ele>1200</ele><time>2014-06-01T12:00:00Z</time><name>Peak</name>"
         "<desc>Summit cross</desc><url>http://example.org/peak</url><sym>Summit</sym>"
         "<gpxx:WaypointExtension xmlns:gpxx=\"" + kMaker + "GpxExtensions/v3\"><gpxx:Proximity>25</gpxx:Proximity>"
         "</gpxx:WaypointExtension></wpt>\n"
         "<rte><name>Way up</name><number>1</number><rtept lat=\"47.4\" lon=\"8.4\"><name>Start</name></rtept></rte>\n"
         "<trk><name>Ascent</name><trkseg>"
         "<trkpt lat=\"47.4\" lon=\"8.4\"><ele>800</ele><time>2014-06-01T10:00:00Z</time><course>45</course>"
         "<speed>1.2</speed></trkpt>"
         "<trkpt lat=\"47.45\" lon=\"8.45\"><ele>1000</ele><time>2014-06-01T11:00:00Z</time></trkpt>"
         "</trkseg></trk>\n</gpx>\n";
}

// GPX 1.0.1: the GPX 1.0 form under its own namespace and version.
inline std::string Gpx101() { return Gpx10("http://www.topografix.com/GPX/1/0/1", "1.0.1"); }

// One hand-written document of each schema: its folder and file below resources/schemas
// (without ".xsd"), its namespace, and a document whose root is one of its elements.
struct SchemaSample_t {
  // Not a unique key: GPXX3 occurs twice in SchemaSamples(), with a different root element each
  // time.
  std::string folder;
  // Combined with the folder: "GPX11" and "GPXv11" stand for resources/schemas/GPX11/GPXv11.xsd.
  std::string file;
  // Must equal the namespace that the root of the document declares, since it is stated separately
  // in each entry.
  std::string ns;
  std::string document;
};

// Builds a new vector on every call, so a caller may alter its copy. Where a sample has several
// child elements, their order matters, because these schemas describe sequences.
inline std::vector<SchemaSample_t> SchemaSamples() {
  const std::string m = kMaker;
  // Declares the namespace as the default one on the root, so unprefixed children in body belong
  // to it too. doc(ns, "PowerInWatts", "250") yields a PowerInWatts element with that xmlns around
  // the text 250. Text for attributes is appended right after the closing quote of xmlns and so
  // must begin with a space.
  const auto doc = [](const std::string& ns, const std::string& root, const std::string& body,
                      const std::string& attributes = std::string()) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + " xmlns=\"" + ns + "\"" + attributes + ">" + body +
           "</" + root + ">\n";
  };
  // Carries no prefix, so it takes the default namespace of whatever root it is placed in. That is
  // how the same text serves both GpxExtensions v3 and WaypointExtension v1.
  const std::string address =
      "<Address><StreetAddress>Main Street 1</StreetAddress><City>Bern</City><Country>CH</Country>"
      "<PostalCode>3000</PostalCode></Address><PhoneNumber Category=\"Work\">+41 31 000 00 00</PhoneNumber>";
  // An element from an unrelated namespace that binds its own prefix, to exercise the place where
  // the schema admits foreign content.
  const std::string foreign = "<Extensions><x:Note xmlns:x=\"urn:example:note\">any</x:Note></Extensions>";
  std::vector<SchemaSample_t> samples;
  // The one entry not made by doc(): a whole GPX document in which the other extension schemas are
  // nested, so validating it needs those schemas as well.
  samples.push_back({"GPX11", "GPXv11", kGpx11, FullGpx11()});
  samples.push_back({"GPXX3", "GpxExtensionsv3", m + "GpxExtensions/v3",
                     doc(m + "GpxExtensions/v3", "WaypointExtension",
                         "<Proximity>10</Proximity><Temperature>-3.5</Temperature><Depth>2</Depth>"
                         "<DisplayMode>SymbolAndDescription</DisplayMode><Categories><Category>A</Category>"
                         "<Category>B</Category></Categories>" + address + foreign)});
  // A second root of the same schema. The first rpt has a nested Subclass and the second is empty,
  // which covers both forms, and the longitudes are negative.
  samples.push_back({"GPXX3", "GpxExtensionsv3", m + "GpxExtensions/v3",
                     doc(m + "GpxExtensions/v3", "RoutePointExtension",
                         "<Subclass>0300FFFF</Subclass><rpt lat=\"1.5\" lon=\"-2.5\"><Subclass>00</Subclass></rpt>"
                         "<rpt lat=\"1.6\" lon=\"-2.6\"/>")});
  samples.push_back({"GPXX2", "GpxExtensionsv2", m + "GpxExtensions/v2",
                     doc(m + "GpxExtensions/v2", "WaypointExtension",
                         "<Proximity>10</Proximity><DisplayMode>SymbolOnly</DisplayMode>"
                         "<Categories><Category>A</Category></Categories>")});
  samples.push_back({"WPTX1", "WaypointExtensionv1", m + "WaypointExtension/v1",
                     doc(m + "WaypointExtension/v1", "WaypointExtension",
                         "<Proximity>10</Proximity><DisplayMode>SymbolAndName</DisplayMode>" + address +
                             "<Samples>4</Samples><Expiration>2015-01-01T00:00:00Z</Expiration>")});
  samples.push_back({"TRKX1", "TrackPointExtensionv1", m + "TrackPointExtension/v1",
                     doc(m + "TrackPointExtension/v1", "TrackPointExtension",
                         "<atemp>20</atemp><wtemp>15</wtemp><depth>1.5</depth><hr>150</hr><cad>90</cad>")});
  // The times fit together: arrival at 09:00 plus a stop of PT1H gives the departure at 10:00,
  // although the departure is written first.
  samples.push_back({"TRPX1", "TripExtensionsv1", m + "TripExtensions/v1",
                     doc(m + "TripExtensions/v1", "ViaPoint",
                         "<DepartureTime>2014-06-01T10:00:00Z</DepartureTime><StopDuration>PT1H</StopDuration>"
                         "<ArrivalTime>2014-06-01T09:00:00Z</ArrivalTime><CalculationMode>ShorterDistance"
                         "</CalculationMode><ElevationMode>Standard</ElevationMode><NamedRoad><Name>A1</Name>"
                         "<Id>7</Id><ProductId>2</ProductId></NamedRoad>")});
  samples.push_back({"VPTMX1", "ViaPointTransportationModeExtensionsv1",
                     m + "ViaPointTransportationModeExtensions/v1",
                     doc(m + "ViaPointTransportationModeExtensions/v1", "ViaPointTransportationMode",
                         "<TransportationMode>Automotive</TransportationMode>")});
  // The main figures agree with each other: 500 moving and 200 stopped make 700 elapsed, a
  // distance of 1000 in 500 gives the moving speed 2, and 900 less 400 is the ascent of 500. Keep
  // them consistent when changing one.
  samples.push_back({"GPXTRKX", "TrackStatsExtension", m + "TrackStatsExtension/v1",
                     doc(m + "TrackStatsExtension/v1", "TrackStatsExtension",
                         "<Distance>1000</Distance><TimerTime>600</TimerTime><TotalElapsedTime>700</TotalElapsedTime>"
                         "<MovingTime>500</MovingTime><StoppedTime>200</StoppedTime><MovingSpeed>2</MovingSpeed>"
                         "<MaxSpeed>5</MaxSpeed><MaxElevation>900</MaxElevation><MinElevation>400</MinElevation>"
                         "<Ascent>500</Ascent><Descent>10</Descent><AvgAscentRate>0.5</AvgAscentRate>"
                         "<MaxAscentRate>1</MaxAscentRate><AvgDescentRate>0.1</AvgDescentRate>"
                         "<MaxDescentRate>0.2</MaxDescentRate><Calories>300</Calories>"
                         "<AvgHeartRate>130</AvgHeartRate><AvgCadence>80</AvgCadence>")});
  // The first TimeIndex has no TrackTime and the second has one, so both the absent and the
  // present form of this attribute are covered.
  samples.push_back({"VIDX1", "VideoExtensionv1", m + "VideoExtension/v1",
                     doc(m + "VideoExtension/v1", "VideoExtension",
                         "<TimeIndexTable MoviePath=\"a.mp4\"><TimeIndex MovieTime=\"0\" TrackSegmentIndex=\"0\"/>"
                         "<TimeIndex MovieTime=\"1000\" TrackTime=\"1\" TrackSegmentIndex=\"0\"/></TimeIndexTable>")});
  // A negative offset with a fraction; the one in FullGpx11() is positive.
  samples.push_back({"TMOX1", "TrackMovieOffsetExtensionv1", m + "TrackMovieOffsetExtension/v1",
                     doc(m + "TrackMovieOffsetExtension/v1", "TrackMovieOffsetExtension",
                         "<StartOffsetSecs>-2.25</StartOffsetSecs>")});
  samples.push_back({"CTX", "CreationTimeExtensionv1", m + "CreationTimeExtension/v1",
                     doc(m + "CreationTimeExtension/v1", "CreationTimeExtension",
                         "<CreationTime>2014-06-01T10:00:00Z</CreationTime>")});
  // Gives both pressures, whereas the trackpoint in FullGpx11() has apres alone.
  samples.push_back({"PRSX1", "PressureExtensionv1", m + "PressureExtension/v1",
                     doc(m + "PressureExtension/v1", "PressureExtension", "<apres>95000</apres><bpres>101325</bpres>")});
  // Two accel entries with different offsets and a negative component, so repetition and sign are
  // both covered.
  samples.push_back({"ACCX1", "AccelerationExtensionv1", m + "AccelerationExtension/v1",
                     doc(m + "AccelerationExtension/v1", "AccelerationExtension",
                         "<accel offset=\"0\" x=\"0\" y=\"0\" z=\"9.81\"/><accel offset=\"100\" x=\"1\" y=\"-1\" z=\"9\"/>")});
  // The root holds the number itself and has no child elements, so body is plain text here.
  samples.push_back({"PWRX1", "PowerExtensionv1", m + "PowerExtension/v1",
                     doc(m + "PowerExtension/v1", "PowerInWatts", "250")});
  // Includes the Date that the TripMetaData in FullGpx11() leaves out.
  samples.push_back({"TMDX1", "TripMetaDataExtensionsv1", m + "TripMetaDataExtensions/v1",
                     doc(m + "TripMetaDataExtensions/v1", "TripMetaData",
                         "<TripName>Alps</TripName><Date>2014-06-01T00:00:00Z</Date><DayNumber>1</DayNumber>")});
  return samples;
}

}  // namespace gpxtest
