// GPX 1.1 documents for the tests of reading into the geodata database and for the
// fuzz seeds of the import: waypoints with every kind of extension, geocaches, routes with
// trip and route-point extensions, tracks with their extensions, a sail race, and the
// export of a phone app (its own sensor namespace, heart rate and cadence, fractional
// seconds, no elevation).
#pragma once

#include <string>

#include "GPXEX_Samples.h"

namespace gpxtest {

// A geocache element is recognised by its namespace and not by its prefix or local name.
// GeocachesDocument has a "cache" bound to another URI, and the tests expect no geocache data from
// it. ImportDocument binds the prefixes "groundspeak" and "opencaching" to these two strings, so a
// change here reaches the samples that use those prefixes.
inline const std::string kGroundspeak = "http://www.groundspeak.com/cache/1/0";
inline const std::string kOpenCaching = "http://www.opencaching.com/xmlschemas/opencaching/1/0";

// A GPX 1.1 document whose root declares every prefix the samples use.
inline std::string ImportDocument(const std::string& body, const std::string& metadata = std::string()) {
  // The extension names are appended straight to this stem, so any separator between the two has
  // to be at the end of kMaker.
  const std::string& m = kMaker;
  // Body and metadata go in as raw markup. Callers must pass well-formed XML, with text already
  // escaped, and keep the GPX order of waypoints, then routes, then tracks. Empty metadata writes
  // no "metadata" element at all. The prefixes are bound on the root because a fragment with an
  // unbound prefix would make the whole document fail in a namespace-aware parser.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx xmlns=\"" + kGpx11 +
         "\" version=\"1.1\" creator=\"test\" xmlns:gpxx=\"" + m + "GpxExtensions/v3\" xmlns:gpxx2=\"" + m +
         "GpxExtensions/v2\" xmlns:wptx1=\"" + m + "WaypointExtension/v1\" xmlns:gpxtpx=\"" + m +
         "TrackPointExtension/v1\" xmlns:trp=\"" + m + "TripExtensions/v1\" xmlns:vptm=\"" + m +
         "ViaPointTransportationModeExtensions/v1\" xmlns:gpxtrkx=\"" + m +
         "TrackStatsExtension/v1\" xmlns:vidx1=\"" + m + "VideoExtension/v1\" xmlns:tmox1=\"" + m +
         "TrackMovieOffsetExtension/v1\" xmlns:groundspeak=\"" + kGroundspeak + "\" xmlns:opencaching=\"" +
         kOpenCaching + "\">\n" + (metadata.empty() ? "" : "<metadata>" + metadata + "</metadata>\n") + body +
         "</gpx>\n";
}

// A "wpt" at the position with the inner elements (from "ele" to "extensions").
inline std::string Wpt(const std::string& position, const std::string& inner, const std::string& tag = "wpt") {
  // The position is the literal attribute text, such as lat="47.1" lon="8.1", so a test can leave
  // out an attribute or write a bad one. Nothing is escaped. The tag parameter lets Rtept build
  // route points from the same code, as GPX gives "wpt" and "rtept" the same content.
  return "<" + tag + " " + position + ">" + inner + "</" + tag + ">\n";
}

// Waypoints named after what they show: the type words, "cmt" over "desc", times at the
// edge of the device epoch, photo links, symbols, and the precedence of the waypoint
// extensions (v1 over GpxExtensions v3 over v2).
inline std::string WaypointsDocument() {
  // The tests look these waypoints up by name, so the names must stay distinct. "Early" lies one
  // second before "Epoch", which puts the two on either side of the limit. "V1First" writes its v3
  // block before the v1 block, and "V3Only" its v2 block before the v3 block, each with a
  // different proximity (99 against 25, 7 against 50). A reader that simply took the first block
  // in document order would therefore fail. "V2Only" has no rival block.
  return ImportDocument(
      Wpt("lat=\"47.1\" lon=\"8.1\"", "<name>NoCache</name><type>geocache</type>") +
      Wpt("lat=\"47.2\" lon=\"8.2\"", "<name>Both</name><cmt>from cmt</cmt><desc>from desc</desc>") +
      Wpt("lat=\"47.3\" lon=\"8.3\"", "<time>1989-12-30T23:59:59Z</time><name>Early</name>") +
      Wpt("lat=\"47.4\" lon=\"8.4\"", "<time>1989-12-31T00:00:00Z</time><name>Epoch</name>") +
      Wpt("lat=\"47.5\" lon=\"8.5\"", "<name>NoTime</name><desc>only desc</desc>") +
      Wpt("lat=\"47.6\" lon=\"8.6\"",
          "<name>Photo</name><link href=\"/photos/my%20summit.jpg\"/><link href=\"/photos/second.jpg\"/>"
          "<type>photo</type>") +
      Wpt("lat=\"47.7\" lon=\"8.7\"",
          "<name>Linked</name><link href=\"http://example.org/a%20b\"/><link href=\"notes.txt\"/>"
          "<sym>flag, blue</sym><type>annotation</type>") +
      Wpt("lat=\"47.8\" lon=\"8.8\"", "<name>OddSymbol</name><sym>No such symbol</sym><type>User</type>") +
      Wpt("lat=\"46.1\" lon=\"7.1\"",
          "<ele>512.5</ele><name>V1First</name><extensions>"
          "<gpxx:WaypointExtension><gpxx:Proximity>99</gpxx:Proximity><gpxx:Depth>9</gpxx:Depth>"
          "<gpxx:Categories><gpxx:Category>v3 category</gpxx:Category></gpxx:Categories>"
          "<gpxx:Address><gpxx:StreetAddress>v3 street</gpxx:StreetAddress></gpxx:Address>"
          "<gpxx:PhoneNumber>333</gpxx:PhoneNumber></gpxx:WaypointExtension>"
          "<wptx1:WaypointExtension><wptx1:Proximity>25</wptx1:Proximity><wptx1:Temperature>4.5</wptx1:Temperature>"
          "<wptx1:Depth>1.5</wptx1:Depth><wptx1:DisplayMode>SymbolAndDescription</wptx1:DisplayMode>"
          "<wptx1:Categories><wptx1:Category>Hut</wptx1:Category><wptx1:Category>Food</wptx1:Category>"
          "</wptx1:Categories><wptx1:Address><wptx1:StreetAddress>Main Street 1</wptx1:StreetAddress>"
          "<wptx1:StreetAddress>Back door</wptx1:StreetAddress><wptx1:City>Alpstadt</wptx1:City>"
          "<wptx1:State>GR</wptx1:State><wptx1:Country>CH</wptx1:Country><wptx1:PostalCode>7000</wptx1:PostalCode>"
          "</wptx1:Address><wptx1:PhoneNumber Category=\"Mobile\">+41 79 000 00 00</wptx1:PhoneNumber>"
          "<wptx1:PhoneNumber>+41 81 000 00 00</wptx1:PhoneNumber><wptx1:Samples>4</wptx1:Samples>"
          "<wptx1:Expiration>2030-01-02T03:04:05Z</wptx1:Expiration></wptx1:WaypointExtension>"
          "</extensions>") +
      Wpt("lat=\"46.2\" lon=\"7.2\"",
          "<name>V3Only</name><extensions>"
          "<gpxx2:WaypointExtension><gpxx2:Proximity>7</gpxx2:Proximity></gpxx2:WaypointExtension>"
          "<gpxx:WaypointExtension><gpxx:Proximity>50</gpxx:Proximity>"
          "<gpxx:DisplayMode>SymbolOnly</gpxx:DisplayMode>"
          "<gpxx:Address><gpxx:City>Bergdorf</gpxx:City></gpxx:Address></gpxx:WaypointExtension>"
          "</extensions>") +
      Wpt("lat=\"46.3\" lon=\"7.3\"",
          "<name>V2Only</name><extensions><gpxx2:WaypointExtension><gpxx2:Temperature>-3</gpxx2:Temperature>"
          "<gpxx2:Categories><gpxx2:Category>Old</gpxx2:Category></gpxx2:Categories>"
          "</gpxx2:WaypointExtension></extensions>"));
}

// Geocaches: a full cache element with OpenCaching ratings and tags, a cache element whose
// children are out of order and stop at a repeated child, one whose description is written
// as XHTML elements, a cache element in another namespace, and an OpenCaching element
// without a cache.
inline std::string GeocachesDocument() {
  // Repeated children differ in one detail each: an owner with and without an id, descriptions
  // with html "True", "yes", "false" and no attribute, and a log position that is complete, lacks
  // "lon" or holds text that is no plain number. The short description carries its markup escaped,
  // so to the parser it is text and not elements. The OpenCaching element follows the cache as a
  // sibling, and its difficulty of 4 differs from the cache's 2 so that a test can tell which one
  // was kept.
  const std::string full =
      "<groundspeak:cache id=\"42\" available=\"True\" archived=\"False\">"
      "<groundspeak:name>Old Mill</groundspeak:name><groundspeak:placed_by>Miller</groundspeak:placed_by>"
      "<groundspeak:owner id=\"7\">Miller</groundspeak:owner><groundspeak:owner>Helper</groundspeak:owner>"
      "<groundspeak:type>Traditional Cache</groundspeak:type><groundspeak:container>Small</groundspeak:container>"
      "<groundspeak:attributes><groundspeak:attribute id=\"1\">Dogs</groundspeak:attribute></groundspeak:attributes>"
      "<groundspeak:difficulty>2</groundspeak:difficulty><groundspeak:terrain>3 stars</groundspeak:terrain>"
      "<groundspeak:country>Switzerland</groundspeak:country><groundspeak:state>Zurich</groundspeak:state>"
      "<groundspeak:short_description html=\"True\">&lt;b&gt;short&lt;/b&gt;</groundspeak:short_description>"
      "<groundspeak:short_description html=\"yes\">plain</groundspeak:short_description>"
      "<groundspeak:long_description>first long</groundspeak:long_description>"
      "<groundspeak:long_description html=\"false\">second long</groundspeak:long_description>"
      "<groundspeak:encoded_hints>under the stone</groundspeak:encoded_hints>"
      "<groundspeak:logs><groundspeak:log id=\"1001\"><groundspeak:date>2020-05-01T00:00:00</groundspeak:date>"
      "<groundspeak:type>Found it</groundspeak:type><groundspeak:finder id=\"9\">Finder</groundspeak:finder>"
      "<groundspeak:text encoded=\"False\">TFTC</groundspeak:text>"
      "<groundspeak:log_wpt lat=\"47.5\" lon=\"8.25\"/><groundspeak:log_wpt lat=\"47.6\"/>"
      "<groundspeak:log_wpt lat=\"north\" lon=\"8.5e0x\"/></groundspeak:log>"
      "<groundspeak:log><groundspeak:finder>Anonymous</groundspeak:finder></groundspeak:log></groundspeak:logs>"
      "<groundspeak:travelbugs><groundspeak:travelbug id=\"55\" ref=\"TB55\"><groundspeak:name>Bug</groundspeak:name>"
      "</groundspeak:travelbug><groundspeak:travelbug ref=\"TB56\"/></groundspeak:travelbugs>"
      "</groundspeak:cache>"
      "<opencaching:opencaching><opencaching:ratings><opencaching:awesomeness>3.5</opencaching:awesomeness>"
      "<opencaching:difficulty>4</opencaching:difficulty><opencaching:size>2</opencaching:size>"
      "</opencaching:ratings><opencaching:tags><opencaching:tag>Historic</opencaching:tag>"
      "<opencaching:tag>Water</opencaching:tag></opencaching:tags></opencaching:opencaching>";
  // The container "Lost" comes after the second name on purpose: if it turns up in the result,
  // reading did not stop at the repeated child. The difficulty stands before the first name to
  // show that order does not matter.
  const std::string lenient =
      "<groundspeak:cache><groundspeak:difficulty>1.5</groundspeak:difficulty>"
      "<groundspeak:exported>2020-01-01</groundspeak:exported><groundspeak:name>Reordered</groundspeak:name>"
      "<groundspeak:lastUpdated>2020-01-02</groundspeak:lastUpdated><groundspeak:type>Multi-cache</groundspeak:type>"
      "<groundspeak:name>Second name</groundspeak:name><groundspeak:container>Lost</groundspeak:container>"
      "</groundspeak:cache>";
  // GC42 states the type "user" although it holds a cache, so its resulting type has to come from
  // the extension. "Elsewhere" declares the prefix "c" on its own element, which is why
  // ImportDocument needs no entry for it. It also carries the type word "geocache", so neither
  // that word nor the local name "cache" is enough to make geocache data.
  return ImportDocument(
      Wpt("lat=\"47.35\" lon=\"8.55\"",
          "<name>GC42</name><link href=\"http://example.org/cache\"/>"
          "<link href=\"HTTP://WWW.OPENCACHING.COM/cache/42\"/><type>user</type><extensions>" +
              full + "</extensions>") +
      Wpt("lat=\"47.36\" lon=\"8.56\"", "<name>GC43</name><extensions>" + lenient + "</extensions>") +
      Wpt("lat=\"47.365\" lon=\"8.565\"",
          "<name>GC44</name><extensions><groundspeak:cache><groundspeak:name>Markup</groundspeak:name>"
          "<groundspeak:long_description html=\"True\"><p xmlns=\"http://www.w3.org/1999/xhtml\">Walk "
          "<b>north</b>.</p></groundspeak:long_description><groundspeak:encoded_hints>tree"
          "</groundspeak:encoded_hints></groundspeak:cache></extensions>") +
      Wpt("lat=\"47.37\" lon=\"8.57\"",
          "<name>Elsewhere</name><type>geocache</type><extensions><c:cache xmlns:c=\"urn:example:other\">"
          "<c:name>Not ours</c:name></c:cache></extensions>") +
      Wpt("lat=\"47.38\" lon=\"8.58\"",
          "<name>OnlyOC</name><extensions><opencaching:opencaching><opencaching:tags><opencaching:tag>x"
          "</opencaching:tag></opencaching:tags></opencaching:opencaching></extensions>"));
}

// A "trk" named `name` (none when empty) with the segments' point counts; points are the
// sample walk, one a second, with heart rate.
inline std::string TrackElement(const std::string& name, const std::vector<size_t>& segments,
                                const std::string& extensions = std::string()) {
  // The description holds a real line break and the link an encoded space, and the segment test
  // checks that both come through for each track it reads. Extensions are written before the
  // segments, which is the order GPX prescribes. The name is not escaped.
  std::string text = "<trk>" + (name.empty() ? "" : "<name>" + name + "</name>") +
                     "<desc>line one\nline two</desc><link href=\"http://example.org/t%20rack\"/>" +
                     (extensions.empty() ? "" : "<extensions>" + extensions + "</extensions>");
  // The index runs on across segments instead of starting again. With {4, 0, 2} the first segment
  // holds points 0 to 3 and the last holds points 4 and 5, so the walk continues over the gap.
  size_t index = 0;
  for (size_t count : segments) {
    // A count of 0 still writes the opening and closing tags, which gives the empty segments the
    // segment test relies on.
    text += "<trkseg>";
    for (size_t i = 0; i < count; ++i) text += TrackPoint(index++, true);
    text += "</trkseg>";
  }
  return text + "</trk>\n";
}

// The statistics, video and movie-offset extensions of a track, and its colour.
inline std::string TrackExtensions(const std::string& color = "DarkBlue") {
  // Only the colour varies. The total elapsed time and the descent are left out so that a test can
  // see absent statistics stay unknown. The second time index has no TrackTime for the same
  // reason, and the second movie table is there to show that only the first one counts.
  return "<gpxx:TrackExtension><gpxx:DisplayColor>" + color +
         "</gpxx:DisplayColor></gpxx:TrackExtension>"
         "<gpxtrkx:TrackStatsExtension><gpxtrkx:Distance>1234.5</gpxtrkx:Distance>"
         "<gpxtrkx:TimerTime>600</gpxtrkx:TimerTime><gpxtrkx:MovingTime>550</gpxtrkx:MovingTime>"
         "<gpxtrkx:MaxSpeed>4.25</gpxtrkx:MaxSpeed><gpxtrkx:Ascent>120</gpxtrkx:Ascent>"
         "<gpxtrkx:Calories>321</gpxtrkx:Calories><gpxtrkx:AvgHeartRate>141.5</gpxtrkx:AvgHeartRate>"
         "<gpxtrkx:AvgCadence>85</gpxtrkx:AvgCadence></gpxtrkx:TrackStatsExtension>"
         "<vidx1:VideoExtension><vidx1:TimeIndexTable MoviePath=\"/movies/run.mp4\">"
         "<vidx1:TimeIndex MovieTime=\"0\" TrackTime=\"5\" TrackSegmentIndex=\"0\"/>"
         "<vidx1:TimeIndex MovieTime=\"10\" TrackSegmentIndex=\"1\"/></vidx1:TimeIndexTable>"
         "<vidx1:TimeIndexTable MoviePath=\"/movies/other.mp4\"><vidx1:TimeIndex MovieTime=\"1\" "
         "TrackSegmentIndex=\"0\"/></vidx1:TimeIndexTable></vidx1:VideoExtension>"
         "<tmox1:TrackMovieOffsetExtension><tmox1:StartOffsetSecs>-2.5</tmox1:StartOffsetSecs>"
         "</tmox1:TrackMovieOffsetExtension>";
}

// A sail race: the start line of race A (both ends) and of race B (only its start), and
// the tracks of both races.
inline std::string SailRaceDocument() {
  // The letter after the underscore ties the waypoints SL1_ and SL2_ to the track SR_ of the same
  // race. The tracks have 3 and 2 points, so a test can tell them apart by length. The keyword
  // switches the handling on. It must be the first "sail_race" in the text, because a test finds
  // and replaces the first match.
  return ImportDocument(Wpt("lat=\"47.20\" lon=\"8.70\"", "<name>SL1_A</name>") +
                            Wpt("lat=\"47.21\" lon=\"8.71\"", "<name>SL2_A</name>") +
                            Wpt("lat=\"47.30\" lon=\"8.80\"", "<name>SL1_B</name>") +
                            Wpt("lat=\"47.40\" lon=\"8.90\"", "<name>Buoy</name>") +
                            TrackElement("SR_A", {3}) + TrackElement("SR_B", {2}),
                        "<keywords>sail_race</keywords>");
}

// A route point with the extensions (empty: none).
inline std::string Rtept(const std::string& name, const std::string& position,
                         const std::string& extensions = std::string()) {
  // With no extensions the whole "extensions" element is left out instead of being written empty.
  // The name comes first because GPX places "extensions" last in a point.
  return Wpt(position, "<name>" + name + "</name>" + (extensions.empty() ? "" : "<extensions>" + extensions +
                                                                                    "</extensions>"),
             "rtept");
}

// Builds the via-point extension for Rtept. The extra markup goes in front of the calculation
// mode, so it must be made of elements that may precede it. An empty mode drops its element:
// ViaPoint("", "<trp:StopDuration>PT1H</trp:StopDuration>") holds the stop alone, and with both
// arguments empty the element has no children.
inline std::string ViaPoint(const std::string& calculationMode, const std::string& more = std::string()) {
  return "<trp:ViaPoint>" + more +
         (calculationMode.empty() ? "" : "<trp:CalculationMode>" + calculationMode + "</trp:CalculationMode>") +
         "</trp:ViaPoint>";
}

// Unlike the calculation mode in ViaPoint, an empty mode here still writes its element, with no
// text in it. The prefix is bound by ImportDocument, so the fragment cannot be used in a document
// with another root.
inline std::string TransportationMode(const std::string& mode) {
  return "<vptm:ViaPointTransportationMode><vptm:TransportationMode>" + mode +
         "</vptm:TransportationMode></vptm:ViaPointTransportationMode>";
}

// The export of a phone app: its own sensor namespace beside the trackpoint extension with
// heart rate and cadence, times with fractions of a second, no elevation.
inline std::string PhoneAppExport(size_t points) {
  // The root is written here and not by ImportDocument because this sample needs its own creator,
  // schema location and sensor namespace. Only the prefixes declared here may appear in the points
  // below. The line breaks and indents put whitespace text between the elements, which the other
  // samples mostly lack.
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<gpx creator=\"RunPhone 7.3 (iPhone)\" version=\"1.1\" xmlns=\"" +
      kGpx11 +
      "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation=\"" + kGpx11 +
      " http://www.topografix.com/GPX/1/1/gpx.xsd\" xmlns:gpxtpx=\"" + kMaker +
      "TrackPointExtension/v1\" xmlns:rp=\"urn:example:runphone:sensors:2\">\n"
      " <metadata>\n  <time>2024-05-01T06:00:00.000Z</time>\n </metadata>\n"
      " <trk>\n  <name>Morning Run</name>\n  <type>running</type>\n  <trkseg>\n";
  for (size_t i = 0; i < points; ++i) {
    // snprintf cuts off what does not fit, and a point cut short would lose its closing tags and
    // break the document. Enlarge the buffer if the format grows.
    char line[640];
    // Every value follows from the index, so the test can compute what it expects. Point 149 gets
    // the time 06:02:29.250, battery 41, 447 steps, heart rate 149 and cadence 89. The battery
    // stays between 41 and 90, so the unsigned subtraction cannot wrap. The minutes do wrap after
    // 3600 points, from where the times repeat.
    std::snprintf(line, sizeof line,
                  "   <trkpt lat=\"%.7f\" lon=\"%.7f\">\n"
                  "    <time>2024-05-01T06:%02zu:%02zu.%03zuZ</time>\n"
                  "    <extensions>\n"
                  "     <rp:Sensors><rp:Battery>%zu</rp:Battery><rp:Steps>%zu</rp:Steps></rp:Sensors>\n"
                  "     <gpxtpx:TrackPointExtension><gpxtpx:hr>%zu</gpxtpx:hr><gpxtpx:cad>%zu</gpxtpx:cad>"
                  "</gpxtpx:TrackPointExtension>\n"
                  "    </extensions>\n"
                  "   </trkpt>\n",
                  47.3769 + 0.0001 * static_cast<double>(i), 8.5417 + 0.0001 * static_cast<double>(i), i / 60 % 60,
                  i % 60, (i * 250) % 1000, 90 - i % 50, i * 3, 120 + i % 40, 80 + i % 10);
    text += line;
  }
  return text + "  </trkseg>\n </trk>\n</gpx>\n";
}

}  // namespace gpxtest
