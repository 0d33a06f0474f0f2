// Track points: the sensor values of the maker's extension elements read into trackpoints
// (which element wins, first and last matches, the acceleration offsets), the elements
// written for each write mode, the round trips that lose values by design, bad latitudes
// and times, and a written track log checked by xmllint and read back by the validating
// reader.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "GDB_Database.h"
#include "GDB_Track.h"
#include "GDB_Trackpoint.h"
#include "GPXEX_Samples.h"
#include "GPXEX_TestSupport.h"
#include "THR_Cancel.h"
#include "XML_Lib.h"
#include "impl/GPXEX_Bindings.h"
#include "impl/GPXEX_Document11.h"
#include "impl/GPXEX_DocumentFactory.h"
#include "impl/GPXEX_FindExtension.h"
#include "impl/GPXEX_TrackPointScan.h"
#include "impl/GPXEX_Utilities.h"
#include "TLX_CommaLocale.h"

namespace gpxex_trackpointtests {

// Schema paths such as "TrackPointExtension/v1" are appended to this straight away, in the tables
// and in Written(), so the value has to bring its own trailing separator.
const std::string kM = gpxtest::kMaker;

// A GPX 1.1 tree with one track segment holding the given "trkpt" elements, parsed
// without validation so that values no schema allows reach the conversions.
std::unique_ptr<gpx11::gpxType> ParseTrack(const std::vector<std::string>& trkpts) {
  // With dont_initialize the parser leaves starting and stopping Xerces to its caller, so this
  // must run while an xml::Lib_t is alive; the fixture below holds one. The returned pointer owns
  // the whole tree, and references to points inside it last only as long as it does.
  std::istringstream in(gpxtest::TrackDocument(trkpts));
  return gpx11::gpx(in, xml_schema::flags::dont_validate | xml_schema::flags::dont_initialize);
}

// The extension text goes in raw: a prefix used in it has to be declared on the element itself or
// by the surrounding track document.
std::string Trkpt(const std::string& extensions, const std::string& attributes = "lat=\"47.5\" lon=\"8.5\"",
                  const std::string& children = std::string()) {
  return gpxtest::TrackPointElement(extensions, attributes, children);
}

// As "%g" writes it in the C locale.
std::string Number(double value) {
  // The longest result, such as "-1.23457e-308", has 13 characters, so 32 are enough and the error
  // code is not looked at. to_chars ignores the locale, which keeps expectations readable under a
  // decimal comma. Six significant digits hold 101325 and 1013.25 in full; a longer value is
  // compared rounded.
  char text[32];
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
  // to_chars writes no terminating null, so the end comes from r.ptr.
  return std::string(text, r.ptr);
}

// The values of a trackpoint that are set, apart from position, elevation and time, in one
// line: the expectations of the tables below.
std::string Sensors(const gdb::Trackpoint_t& p) {
  std::string text;
  // Unknown values are left out while a known zero is shown: "hr=0" and "" are different results.
  // The parameter is generic because the fields have different types, and the cast to double makes
  // a byte such as the heart rate print as a number, not as a character.
  const auto add = [&](const char* name, const auto& value) {
    if (!value.IsKnown()) return;
    if (!text.empty()) text += " ";
    text += std::string(name) + "=" + Number(static_cast<double>(value.Value()));
  };
  add("temp", p.Temperature);
  add("air", p.AmbientTemperature);
  add("water", p.WaterTemperature);
  add("depth", p.Depth);
  add("hr", p.HeartRate);
  add("cad", p.Cadence);
  add("apres", p.AmbientPressure);
  add("bpres", p.BarometricPressure);
  add("power", p.Power);
  add("speed", p.Speed);
  // Samples come out in the order of their signed keys, not in the order they were read, so -25536
  // stands before 100 in the expected texts.
  for (const auto& [key, v] : p.Accelerations) {
    if (!text.empty()) text += " ";
    text += "acc" + std::to_string(key) + "=" + Number(v.x) + "," + Number(v.y) + "," + Number(v.z);
  }
  return text;
}

class GpxTrackpoint : public ::testing::Test {
 protected:
  // Declared before mDocument so that it is constructed first and destroyed last: the library is
  // up for the document's whole life.
  xml::Lib_t mLib;
  gpxex::Document11_t mDocument{gpxex::eWriteBothExtensions};
};

TEST_F(GpxTrackpoint, ReadsSensorValuesOfTheExtensionElements) {
  // In the rows where one element beats another, the loser stands first in the text, so a reader
  // that simply took the first match would fail. Acceleration offsets are stored as signed 16-bit
  // keys: 40000 - 65536 = -25536. An expected "" means that the point is read but no sensor value
  // is set.
  const struct {
    const char* name;
    std::string extensions;
    std::string expected;
  } rows[] = {
      {"no extensions", "", ""},
      {"v1 with every value, gpxx ignored",
       "<gpxtpx:TrackPointExtension><gpxtpx:atemp>20</gpxtpx:atemp><gpxtpx:wtemp>15</gpxtpx:wtemp>"
       "<gpxtpx:depth>1.5</gpxtpx:depth><gpxtpx:hr>150</gpxtpx:hr><gpxtpx:cad>90</gpxtpx:cad>"
       "<gpxtpx:Extensions/></gpxtpx:TrackPointExtension>"
       "<gpxx:TrackPointExtension><gpxx:Temperature>99</gpxx:Temperature></gpxx:TrackPointExtension>",
       "air=20 water=15 depth=1.5 hr=150 cad=90"},
      {"an empty v1 element beats gpxx",
       "<gpxx:TrackPointExtension><gpxx:Temperature>20</gpxx:Temperature><gpxx:Depth>3</gpxx:Depth>"
       "</gpxx:TrackPointExtension><gpxtpx:TrackPointExtension/>",
       ""},
      {"v3 beats v2",
       "<gpxx2:TrackPointExtension><gpxx2:Temperature>1</gpxx2:Temperature><gpxx2:Depth>7</gpxx2:Depth>"
       "</gpxx2:TrackPointExtension><gpxx:TrackPointExtension><gpxx:Depth>5</gpxx:Depth></gpxx:TrackPointExtension>",
       "depth=5"},
      {"v2 alone", "<gpxx2:TrackPointExtension><gpxx2:Temperature>-3.5</gpxx2:Temperature></gpxx2:TrackPointExtension>",
       "temp=-3.5"},
      {"heart rate and cadence limits kept",
       "<gpxtpx:TrackPointExtension><gpxtpx:hr>0</gpxtpx:hr><gpxtpx:cad>255</gpxtpx:cad></gpxtpx:TrackPointExtension>",
       "hr=0 cad=255"},
      {"pressures", "<prs:PressureExtension><prs:apres>92000</prs:apres><prs:bpres>101325</prs:bpres></prs:PressureExtension>",
       "apres=92000 bpres=101325"},
      {"a malformed first acceleration element does not hide the second",
       "<acc:AccelerationExtension><acc:accel offset=\"0\" y=\"1\" z=\"2\"/></acc:AccelerationExtension>"
       "<acc:AccelerationExtension><acc:accel offset=\"10\" x=\"1\" y=\"2\" z=\"3\"/></acc:AccelerationExtension>",
       "acc10=1,2,3"},
      {"a repeated offset keeps its first sample; 40000 is key -25536, placed first",
       "<acc:AccelerationExtension><acc:accel offset=\"100\" x=\"1\" y=\"1\" z=\"1\"/>"
       "<acc:accel offset=\"40000\" x=\"4\" y=\"5\" z=\"6\"/><acc:accel offset=\"100\" x=\"9\" y=\"9\" z=\"9\"/>"
       "</acc:AccelerationExtension>",
       "acc-25536=4,5,6 acc100=1,1,1"},
      {"the last power element wins", "<pwr:PowerInWatts>100</pwr:PowerInWatts><pwr:PowerInWatts>200</pwr:PowerInWatts>",
       "power=200"},
      {"power text of letters reads 0", "<pwr:PowerInWatts>watts</pwr:PowerInWatts>", "power=0"},
      {"power above 65535 reads 65535", "<pwr:PowerInWatts>70000</pwr:PowerInWatts>", "power=65535"},
      {"power reads the leading number", "<pwr:PowerInWatts> 42 W</pwr:PowerInWatts>", "power=42"},
      {"names and namespaces compared exactly",
       "<x:TrackPointExtension xmlns:x=\"" + kM + "trackpointextension/v1\"><x:hr>1</x:hr></x:TrackPointExtension>"
       "<gpxtpx:trackPointExtension><gpxtpx:hr>2</gpxtpx:hr></gpxtpx:trackPointExtension>"
       "<gpxx:PowerInWatts>3</gpxx:PowerInWatts>",
       ""},
  };
  for (const auto& row : rows) {
    const auto gpx = ParseTrack({Trkpt(row.extensions)});
    // Only the conversion of one point is tested here; the tree comes from ParseTrack() without
    // validation, which is how texts like "watts" or 70000 get this far.
    const gdb::Trackpoint_t point = mDocument.GdbTrackPt(gpx->trk()[0].trkseg()[0].trkpt()[0]);
    EXPECT_EQ(Sensors(point), row.expected) << row.name;
  }
}

TEST_F(GpxTrackpoint, ReadsPositionElevationAndTime) {
  // The offsets are chosen to fall on both sides of the time limits once converted to UTC.
  // 12:00+02:00 is 10:00 UTC, 00:30+01:00 on 1 January 1970 is 1800 seconds before the epoch, and
  // 04:14:08+01:00 in 2038 is 03:14:08 UTC, or 2147483648 seconds.
  const auto gpx = ParseTrack({
      Trkpt("", "lat=\"-33.25\" lon=\"190\"", "<ele>-12.5</ele><time>2014-06-01T12:00:00+02:00</time>"),
      Trkpt("", "lat=\"10\" lon=\"20\"", "<time>1970-01-01T00:30:00+01:00</time>"),
      Trkpt("", "lat=\"91\" lon=\"0\""),
      Trkpt("", "lat=\"10\" lon=\"20\"", "<time>2038-01-19T03:14:07Z</time>"),
      Trkpt("", "lat=\"10\" lon=\"20\"", "<time>2038-01-19T04:14:08+01:00</time>"),
  });
  const auto& points = gpx->trk()[0].trkseg()[0].trkpt();

  const gdb::Trackpoint_t first = mDocument.GdbTrackPt(points[0]);
  // Longitude 190 is wrapped into the range around zero: 190 - 360 = -170. Comparing whole
  // positions leaves the comparison to the type's own stored form, where comparing degrees could
  // trip over rounding.
  geo::Position_t expected;
  expected.LatDegrees(-33.25);
  expected.LonDegrees(-170.0);
  EXPECT_EQ(first.Position, expected);
  EXPECT_EQ(first.Altitude.Value(), -12.5);
  EXPECT_EQ(first.Time.Value().Seconds(), glo::Time_t(2014, 6, 1, 10, 0, 0).Seconds());
  EXPECT_FALSE(first.Speed.IsKnown());

  // A time before 1970 is dropped; the point stays.
  const gdb::Trackpoint_t second = mDocument.GdbTrackPt(points[1]);
  // Both fields are unknown for different reasons: the time was present but out of range, while
  // the elevation was never in the element.
  EXPECT_FALSE(second.Time.IsKnown());
  EXPECT_FALSE(second.Altitude.IsKnown());

  // A latitude out of range is not dropped like a bad time: without a position there is no point,
  // so the conversion throws. AppendTrackSegment() is where such a point gets skipped, as the next
  // test shows.
  EXPECT_THROW(mDocument.GdbTrackPt(points[2]), base::except::OutOfRange_t);

  // The last second the point's record stores is kept; one later is dropped.
  EXPECT_EQ(mDocument.GdbTrackPt(points[3]).Time.Value().Seconds(), 2147483647L);
  // 2147483647 is the largest signed 32-bit value; this point is exactly one second above it.
  EXPECT_FALSE(mDocument.GdbTrackPt(points[4]).Time.IsKnown());
}

// The two bad points lie between good ones, one beyond each pole. The last good point must still
// arrive, so a bad latitude costs only its own point and does not end the segment.
TEST_F(GpxTrackpoint, PointBeyondAPoleIsLeftOutOfItsSegment) {
  const auto gpx = ParseTrack({
      Trkpt("", "lat=\"47.1\" lon=\"8.1\""),
      Trkpt("", "lat=\"91\" lon=\"8.2\""),
      Trkpt("", "lat=\"-90.5\" lon=\"8.3\""),
      Trkpt("", "lat=\"47.4\" lon=\"8.4\""),
  });
  gdb::Track_t track;
  EXPECT_EQ(mDocument.AppendTrackSegment(gpx->trk()[0].trkseg()[0], track), 2u);
  ASSERT_EQ(std::distance(track.begin(), track.end()), 2);
  geo::Position_t first, last;
  first.LatDegrees(47.1);
  first.LonDegrees(8.1);
  last.LatDegrees(47.4);
  last.LonDegrees(8.4);
  EXPECT_EQ(track.begin()->Position, first);
  EXPECT_EQ((++track.begin())->Position, last);
}

// The extension elements of a "trkpt" in one line: prefix and name of each element, its
// namespace checked against the prefix, then its children or its text.
std::string Written(const gpx11::wptType& trkpt) {
  if (!trkpt.extensions()) return "none";
  const std::map<std::wstring, std::string> namespaces = {
      {L"gpxtpx", kM + "TrackPointExtension/v1"}, {L"gpxx", kM + "GpxExtensions/v3"},
      {L"prs", kM + "PressureExtension/v1"},      {L"acc", kM + "AccelerationExtension/v1"},
      {L"pwr", kM + "PowerExtension/v1"}};
  std::wstring text;
  for (const xercesc::DOMElement& element : trkpt.extensions()->any()) {
    const std::wstring prefix = xml::XercesToWide(element.getPrefix());
    const auto ns = namespaces.find(prefix);
    // A wrong or unlisted namespace puts a marker into the text instead of stopping, so the
    // comparison fails and shows where. The prefix gpxx2 is not in the map, so writing an element
    // of that older schema would be caught here as well.
    if (ns == namespaces.end() || base::string::FromUtf8(ns->second) != xml::XercesToWide(element.getNamespaceURI())) {
      text += L"[namespace of " + prefix + L"]";
    }
    if (!text.empty()) text += L" ";
    text += prefix + L":" + xml::XercesToWide(element.getLocalName());
    // Power is the one element that carries its value as its own text; the others carry it in
    // children. An empty element with another prefix falls through and prints as "()".
    if (element.getFirstElementChild() == nullptr && prefix == L"pwr") {
      text += L"=" + xml::XercesToWide(element.getTextContent());
      continue;
    }
    text += L"(";
    // Walking by element children passes over text nodes, so white space between elements does not
    // change the result.
    for (const xercesc::DOMElement* child = element.getFirstElementChild(); child != nullptr;
         child = child->getNextElementSibling()) {
      if (child != element.getFirstElementChild()) text += L",";
      text += xml::XercesToWide(child->getLocalName());
      if (prefix == L"acc") {
        // Attributes are fetched by name in a fixed order, so their order in the tree does not
        // matter. Xerces gives an empty string for an absent attribute, which would show as a
        // stray space in the line.
        for (const char16_t* a : {u"offset", u"x", u"y", u"z"}) text += L" " + xml::XercesToWide(child->getAttribute(a));
      } else {
        text += L"=" + xml::XercesToWide(child->getTextContent());
      }
    }
    text += L")";
  }
  return base::string::ToUtf8(text);
}

// Builds a point from words such as "hr=255 cad=255 acc"; a name that is not in the list below is
// ignored and leaves the point as it was. The namespace anyhost has another Point(), which hides
// this one inside it.
gdb::Trackpoint_t Point(const std::string& values) {
  gdb::Trackpoint_t p;
  std::istringstream in(values);
  std::string item;
  while (in >> item) {
    // "acc" has to be handled before the split at "=": with no "=" found, npos + 1 wraps to 0, and
    // std::stod would be given "acc" and throw.
    if (item == "acc") {
      // Key 5 is inserted before -25536 although the tables expect -25536 first, which shows that
      // the writer follows the keys. The fractions are exact in a float, so they print unchanged.
      p.Accelerations[5] = {0.5f, -1.0f, 9.75f};
      p.Accelerations[-25536] = {1.0f, 2.0f, 3.0f};
      continue;
    }
    const std::string name = item.substr(0, item.find('='));
    // std::stod follows the C locale in force, so fractions such as "21.5" need a decimal point
    // locale. The comma locale test builds its input as text and does not come through here.
    const double v = std::stod(item.substr(item.find('=') + 1));
    if (name == "temp") p.Temperature = v;
    if (name == "air") p.AmbientTemperature = v;
    if (name == "water") p.WaterTemperature = v;
    if (name == "depth") p.Depth = v;
    // The narrowing casts do not clamp: the tables must keep heart rate and cadence within 0 to
    // 255 and power within 0 to 65535.
    if (name == "hr") p.HeartRate = static_cast<unsigned char>(v);
    if (name == "cad") p.Cadence = static_cast<unsigned char>(v);
    if (name == "apres") p.AmbientPressure = v;
    if (name == "bpres") p.BarometricPressure = v;
    if (name == "power") p.Power = static_cast<unsigned short>(v);
    if (name == "speed") p.Speed = v;
  }
  return p;
}

// What is lost follows from the element chosen. In mode 0 "temp=20" goes into both atemp and
// Temperature, and on reading the v1 element wins, so it returns as "air=20". In mode 1 the single
// Temperature takes the first set of temperature, air and water: "air=20 water=15" writes 20 and
// drops 15. Key -25536 goes out as offset -25536 + 65536 = 40000.
TEST_F(GpxTrackpoint, WritesTheElementsOfEachModeAndReadsThemBack) {
  const struct {
    const char* name;
    gpxex::WriteExtensionMode_t mode;
    std::string point;
    std::string written;
    std::string readBack;
  } rows[] = {
      {"nothing set", gpxex::eWriteBothExtensions, "speed=3", "none", ""},
      {"heart rate 0 alone: two empty elements", gpxex::eWriteBothExtensions, "hr=0",
       "gpxtpx:TrackPointExtension() gpxx:TrackPointExtension()", ""},
      {"cadence 255 written as 254, heart rate 255 as it is", gpxex::eWriteBothExtensions, "hr=255 cad=255",
       "gpxtpx:TrackPointExtension(hr=255,cad=254) gpxx:TrackPointExtension()", "hr=255 cad=254"},
      {"the temperature reads back as the air's", gpxex::eWriteBothExtensions, "temp=20",
       "gpxtpx:TrackPointExtension(atemp=20) gpxx:TrackPointExtension(Temperature=20)", "air=20"},
      {"every value in mode 0, in order", gpxex::eWriteBothExtensions,
       "temp=1 air=2 water=3 depth=4 hr=5 cad=6 apres=7 bpres=8 power=9 acc",
       "gpxtpx:TrackPointExtension(atemp=2,wtemp=3,depth=4,hr=5,cad=6) gpxx:TrackPointExtension(Temperature=1,Depth=4) "
       "prs:PressureExtension(apres=7,bpres=8) acc:AccelerationExtension(accel 40000 1 2 3,accel 5 0.5 -1 9.75) "
       "pwr:PowerInWatts=9",
       "air=2 water=3 depth=4 hr=5 cad=6 apres=7 bpres=8 power=9 acc-25536=1,2,3 acc5=0.5,-1,9.75"},
      {"mode 1: water temperature lost, no pressure", gpxex::eWriteV3ExtensionsOnly,
       "air=20 water=15 apres=7 bpres=8 power=250 acc",
       "gpxx:TrackPointExtension(Temperature=20) acc:AccelerationExtension(accel 40000 1 2 3,accel 5 0.5 -1 9.75) "
       "pwr:PowerInWatts=250",
       "temp=20 power=250 acc-25536=1,2,3 acc5=0.5,-1,9.75"},
      {"mode 1: heart rate alone writes nothing", gpxex::eWriteV3ExtensionsOnly, "hr=120", "none", ""},
      {"mode 1: water temperature alone", gpxex::eWriteV3ExtensionsOnly, "water=4 depth=2",
       "gpxx:TrackPointExtension(Temperature=4,Depth=2)", "temp=4 depth=2"},
      {"mode 2: no gpxx element", gpxex::eWriteV1ExtensionsOnly, "temp=-2 depth=1 apres=7",
       "gpxtpx:TrackPointExtension(atemp=-2,depth=1) prs:PressureExtension(apres=7)", "air=-2 depth=1 apres=7"},
  };
  for (const auto& row : rows) {
    gpxex::Document11_t document(row.mode);
    gpx11::wptType trkpt(gpx11::latitudeType(1.0), gpx11::longitudeType(2.0));
    document.GpxTrackPointExtensions(Point(row.point), trkpt);
    EXPECT_EQ(Written(trkpt), row.written) << row.name;
    // Reads back from the same tree without passing through a file, so a difference here comes
    // from the two conversions and not from writing or parsing text.
    EXPECT_EQ(Sensors(document.GdbTrackPt(trkpt)), row.readBack) << row.name;
  }
}

// A failed assertion ends the program.
TEST(GpxTrackpointDeathTest, InvalidModeIsAFailedAssertion) {
  // The threadsafe style starts the test program afresh for the child instead of only forking,
  // which matters when other threads may be running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The library object is made inside the statement, as this test has no fixture to hold one. The
  // cast gives a mode outside the three that the row names above number 0 to 2; the point has
  // values set, so that there is something to write.
  EXPECT_DEATH(
      {
        const xml::Lib_t lib;
        gpxex::Document11_t document(static_cast<gpxex::WriteExtensionMode_t>(3));
        gpx11::wptType trkpt(gpx11::latitudeType(1.0), gpx11::longitudeType(2.0));
        document.GpxTrackPointExtensions(Point("hr=100 power=5"), trkpt);
      },
      "");
}

// A track log written through the trackpoint writer is valid GPX 1.1 with valid extensions
// to xmllint, and the validating reader gives the same values back.
TEST_F(GpxTrackpoint, WrittenTrackLogValidatesAndReadsBack) {
  // The empty text gives a point with no sensor values, and "hr=0" one whose extension elements
  // can be empty; both must pass the schemas. The other points carry the limits 255 and 65535 and
  // values that some modes leave out.
  const std::vector<std::string> points = {"hr=255 cad=255", "temp=21.5 depth=3 apres=95000",
                                           "air=10 water=8 bpres=101325 power=65535 acc", "", "hr=0"};
  for (gpxex::WriteExtensionMode_t mode :
       {gpxex::eWriteBothExtensions, gpxex::eWriteV3ExtensionsOnly, gpxex::eWriteV1ExtensionsOnly}) {
    gpxex::Document11_t writer(mode);
    glo::AutoPtr<gpx11::gpxType> gpx(new gpx11::gpxType(L"test"));
    gpx11::trkType trk;
    gpx11::trksegType segment;
    for (size_t i = 0; i < points.size(); ++i) {
      gpx11::wptType trkpt(gpx11::latitudeType(47.0 + 0.001 * static_cast<double>(i)), gpx11::longitudeType(8.0));
      trkpt.time(gpxex::DateTimeConvert(glo::Time_t(2014, 6, 1, 10, 0, static_cast<uint16_t>(i))));
      writer.GpxTrackPointExtensions(Point(points[i]), trkpt);
      // push_back() stores a copy, so the tree is built from the inside out: a point is finished
      // before it joins the segment, the segment before it joins the track. A later change to the
      // local objects would not reach the tree.
      segment.trkpt().push_back(trkpt);
    }
    trk.trkseg().push_back(segment);
    gpx->trk().push_back(trk);
    // From here on the tree is reached through document.Tree() and no longer through the local
    // pointer handed over.
    gpxex::Document11_t document(gpx);

    gpxtest::Folder_t folder;
    const std::string path = folder.File("log.gpx");
    {
      // The stream lives in its own block so that it is flushed and closed before xmllint opens
      // the file.
      std::ofstream out(path, std::ios::binary);
      document.WriteFile(out);
    }
    std::string messages;
    EXPECT_TRUE(gpxtest::XmllintValid(gpxtest::AllSchemas(folder), path, &messages)) << mode << "\n" << messages;

    // Called before the validating read, as in the other tests here that use ReadDocument11().
    gpxtest::UseProgramResources();
    const glo::AutoPtr<gpxex::Document11_t> read = gpxex::ReadDocument11(folder.WFile("log.gpx"));
    const auto& written = document.Tree()->trk()[0].trkseg()[0].trkpt();
    const auto& readPoints = read->Tree()->trk()[0].trkseg()[0].trkpt();
    ASSERT_EQ(readPoints.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i) {
      // The read values are compared with what the written tree holds, not with the input texts,
      // because writing itself changes some values: cadence 255 becomes 254. What is tested is
      // that the trip through the file adds no further change.
      EXPECT_EQ(Sensors(read->GdbTrackPt(readPoints[i])), Sensors(document.GdbTrackPt(written[i])))
          << mode << " point " << i;
    }
  }
}

// The track-point schemas as watches and sports apps write them, under their own schema host:
// read as under ours by the tree, by the import's quick scan and by the streamed import, and
// written back under our namespace.
namespace anyhost {

// A "trkpt" at second `i` whose extensions hold one element of `ns` with the children given.
std::string Point(size_t i, const std::string& element, const std::string& ns, const std::string& children) {
  // The prefix is declared on the element itself, so only the namespace given decides whether it
  // is recognised. The index is pasted in as a digit, so it must be 0 to 9: 3 gives longitude 8.53
  // and second 03, while 10 would give the malformed second "010".
  return Trkpt("<o:" + element + " xmlns:o=\"" + ns + "\">" + children + "</o:" + element + ">",
               "lat=\"47.5\" lon=\"8.5" + std::to_string(i) + "\"",
               "<time>2014-06-01T10:00:0" + std::to_string(i) + "Z</time>");
}

// `expected` is a line as Sensors() prints it; empty means that the element is passed over while
// its point is still read.
struct Form_t {
  const char* name;
  std::string ns;
  std::string element;
  std::string children;
  std::string expected;
};

const std::string kHrCad = "<o:atemp>21.5</o:atemp><o:hr>142</o:hr><o:cad>88</o:cad>";
// The accepted forms change only the scheme and host; the path after the host has to match
// exactly. The rejected ones each break one part of that: an extra folder, an empty host, another
// scheme, an unknown version.
const std::vector<Form_t>& Forms() {
  // The order matters to the mixed log test: it takes the first four entries as forms that are
  // read, and the second as the one with later children. The list is built once, so references to
  // it stay valid.
  static const std::vector<Form_t> forms = {
      {"TrackPointExtension v1 under another host", "http://www.example.com/xmlschemas/TrackPointExtension/v1",
       "TrackPointExtension", kHrCad, "air=21.5 hr=142 cad=88"},
      {"TrackPointExtension v2 under another host, its later children passed over",
       "https://schemas.example.org/xmlschemas/TrackPointExtension/v2", "TrackPointExtension",
       "<o:hr>150</o:hr><o:cad>90</o:cad><o:speed>4.5</o:speed><o:course>12</o:course>", "hr=150 cad=90"},
      {"GpxExtensions v3 under another host", "http://www.example.com/xmlschemas/GpxExtensions/v3",
       "TrackPointExtension", "<o:Temperature>18</o:Temperature><o:Depth>2</o:Depth>", "temp=18 depth=2"},
      {"TrackPointExtension v2 under our host", kM + "TrackPointExtension/v2", "TrackPointExtension",
       "<o:hr>99</o:hr>", "hr=99"},
      {"a path under a folder of another host is another schema",
       "http://www.example.com/other/xmlschemas/TrackPointExtension/v1", "TrackPointExtension", kHrCad, ""},
      {"no host", "http:///xmlschemas/TrackPointExtension/v1", "TrackPointExtension", kHrCad, ""},
      {"not a web address", "urn:example:/xmlschemas/TrackPointExtension/v1", "TrackPointExtension", kHrCad, ""},
      {"an unknown version", "http://www.example.com/xmlschemas/TrackPointExtension/v3", "TrackPointExtension",
       kHrCad, ""},
      {"GpxExtensions v2 only under our host", "http://www.example.com/xmlschemas/GpxExtensions/v2",
       "TrackPointExtension", "<o:Temperature>18</o:Temperature>", ""},
  };
  return forms;
}

// The sensor values of the file's points, read each of the three ways.
std::vector<std::vector<std::string>> ReadThreeWays(const std::wstring& path) {
  std::vector<std::vector<std::string>> ways;
  const glo::AutoPtr<gpxex::Document11_t> tree = gpxex::ReadDocument11(path);
  ways.emplace_back();
  for (const auto& trkpt : tree->Tree()->trk()[0].trkseg()[0].trkpt()) ways.back().push_back(Sensors(tree->GdbTrackPt(trkpt)));
  const thr::CancelRequestedFunctor_t cancel;
  for (const bool scanned : {true, false}) {
    gdb::Database_t database(gdb::Name_t(L"Test"), 20);
    if (scanned) {
      gpxex::ReadDatabaseFromDocument11(path, cancel, database);
    } else {
      gpxex::ReadDatabaseFromDocumentUnscanned(path, cancel, database);
    }
    ways.emplace_back();
    // The entry has already been added, so an import that stored no track leaves an empty list in
    // its place and the later results keep their positions.
    if (database.trk_begin() == database.trk_end()) continue;
    for (const gdb::Trackpoint_t& point : database.trk_begin()->second) ways.back().push_back(Sensors(point));
  }
  return ways;
}

}  // namespace anyhost

TEST_F(GpxTrackpoint, ReadsTheTrackPointSchemasUnderAnyHostAsUnderOurs) {
  gpxtest::UseProgramResources();
  gpxtest::Folder_t folder;
  const char* const ways[] = {"tree", "quick scan", "streamed import"};
  size_t n = 0;
  for (const anyhost::Form_t& form : anyhost::Forms()) {
    const std::string file = folder.File("form" + std::to_string(n++) + ".gpx");
    gpxtest::WriteFile(file, gpxtest::TrackDocument({anyhost::Point(0, form.element, form.ns, form.children)}));
    const auto read = anyhost::ReadThreeWays(base::string::FromUtf8(file));
    for (size_t way = 0; way < read.size(); ++way) {
      // The size is asserted before the point is indexed. It also holds for rejected forms: an
      // unknown extension must not cost the point.
      ASSERT_EQ(read[way].size(), 1u) << form.name << ", " << ways[way];
      EXPECT_EQ(read[way][0], form.expected) << form.name << ", " << ways[way];
    }
  }
}

TEST_F(GpxTrackpoint, ALogMixingTheFormsReadsEachPointAndIsWrittenUnderOurNamespace) {
  gpxtest::UseProgramResources();
  gpxtest::Folder_t folder;
  const auto& forms = anyhost::Forms();
  std::vector<std::string> points;
  std::vector<std::string> expected;
  // Stops before the fifth form, the first of those that are not read, so each point of the mixed
  // log has a value to lose.
  for (size_t i = 0; i < 4; ++i) {
    points.push_back(anyhost::Point(i, forms[i].element, forms[i].ns, forms[i].children));
    expected.push_back(forms[i].expected);
  }
  // Our own element first beats another host's element of the same schema after it.
  points.push_back(Trkpt("<gpxtpx:TrackPointExtension><gpxtpx:hr>120</gpxtpx:hr></gpxtpx:TrackPointExtension>"
                         "<o:TrackPointExtension xmlns:o=\"" + forms[0].ns + "\"><o:hr>1</o:hr></o:TrackPointExtension>",
                         "lat=\"47.5\" lon=\"8.55\"", "<time>2014-06-01T10:00:05Z</time>"));
  expected.push_back("hr=120");
  const std::string text = gpxtest::TrackDocument(points);
  const std::string file = folder.File("mixed.gpx");
  gpxtest::WriteFile(file, text);
  // Comparing the whole lists also checks the number and order of the points, so values that
  // slipped to a neighbouring point would be noticed.
  for (const auto& way : anyhost::ReadThreeWays(base::string::FromUtf8(file))) EXPECT_EQ(way, expected);

  // Without the second form's later children the quick scan takes every point itself.
  std::vector<std::string> plain = points;
  // Leaves out speed and course and keeps hr and cad. All five points, four forms and the one with
  // two elements, must then be counted as taken.
  plain[1] = anyhost::Point(1, forms[1].element, forms[1].ns, "<o:hr>150</o:hr><o:cad>90</o:cad>");
  const std::optional<gpxex::TrackPointScan_t> scan = gpxex::ScanTrackPoints(gpxtest::TrackDocument(plain));
  ASSERT_TRUE(scan.has_value());
  EXPECT_EQ(scan->taken, plain.size());

  gdb::Database_t database(gdb::Name_t(L"Test"), 20);
  const thr::CancelRequestedFunctor_t cancel;
  // The file still holds the full second form with speed and course, so this import works on the
  // mixed log as first written, not on `plain`.
  gpxex::ReadDatabaseFromDocument11(base::string::FromUtf8(file), cancel, database);
  std::ostringstream out;
  gpxex::WriteDocument(out, database, cancel, gpxex::eWriteBothExtensions);
  const std::string written = out.str();
  // The other hosts in the first four forms both contain "example", so one search covers them.
  EXPECT_EQ(written.find("example"), std::string::npos) << written;
  EXPECT_NE(written.find(kM + "TrackPointExtension/v1"), std::string::npos);
  // 142 and 88 occur only in the first form, so finding them shows that values read under another
  // host were written too. The brackets around them keep longer numbers from matching.
  EXPECT_NE(written.find(">142</"), std::string::npos);
  EXPECT_NE(written.find(">88</"), std::string::npos);
}

// A log read and written under a locale with a decimal comma gives the bytes and values it
// gives under the C locale.
TEST_F(GpxTrackpoint, ALogReadAndWrittenUnderACommaLocaleIsTheSame) {
  gpxtest::UseProgramResources();
  gpxtest::Folder_t folder;
  const std::string file = folder.File("log.gpx");
  gpxtest::WriteFile(file, gpxtest::TrackDocument({Trkpt(
      "<gpxtpx:TrackPointExtension><gpxtpx:atemp>21.5</gpxtpx:atemp><gpxtpx:depth>0.125</gpxtpx:depth>"
      "<gpxtpx:hr>142</gpxtpx:hr></gpxtpx:TrackPointExtension><prs:PressureExtension><prs:apres>1013.25</prs:apres>"
      "</prs:PressureExtension>",
      "lat=\"47.5\" lon=\"8.25\"", "<ele>1614.2</ele><time>2014-06-01T10:00:00Z</time>")}));
  // Runs the whole trip under whatever locale is in force at the call, giving the values through
  // `values` and the document as the result. Calling it twice is what makes the two locales
  // comparable.
  const auto readAndWrite = [&](std::vector<std::vector<std::string>>& values) {
    values = anyhost::ReadThreeWays(base::string::FromUtf8(file));
    gdb::Database_t database(gdb::Name_t(L"Test"), 20);
    const thr::CancelRequestedFunctor_t cancel;
    gpxex::ReadDatabaseFromDocument11(base::string::FromUtf8(file), cancel, database);
    std::ostringstream out;
    gpxex::WriteDocument(out, database, cancel, gpxex::eWriteBothExtensions);
    std::string text = out.str();
    // The time of writing differs between the two writes.
    const std::size_t at = text.find("<metadata>");
    const std::size_t end = text.find("</metadata>");
    // Cuts from the opening tag up to the closing tag, which stays. Both runs are cut the same
    // way, so the rest can be compared byte for byte.
    if (at != std::string::npos && end != std::string::npos) text.erase(at, end - at);
    return text;
  };
  std::vector<std::vector<std::string>> plain;
  const std::string plainText = readAndWrite(plain);
  // Fixes the values before the comma locale comes in; otherwise two equally wrong runs would
  // compare equal. Each fraction would show a reader that stops at the point: 21.5 would become
  // 21.
  ASSERT_EQ(plain[0], std::vector<std::string>{"air=21.5 depth=0.125 hr=142 apres=1013.25"});
  // Elevation is not part of the Sensors() line, so it is checked in the written text.
  EXPECT_NE(plainText.find("<ele>1614.2</ele>"), std::string::npos) << plainText;
  // Made only after the plain run is finished, and kept in scope to the end so that the second run
  // takes place under it. Where no such locale is installed the test is skipped here, after the
  // checks above have been made.
  const tlx::test::CommaLocale_t comma;
  if (!comma.Available()) GTEST_SKIP() << comma.Why();
  std::vector<std::vector<std::string>> underComma;
  const std::string commaText = readAndWrite(underComma);
  EXPECT_EQ(commaText, plainText);
  EXPECT_EQ(underComma, plain);
}

}  // namespace gpxex_trackpointtests
