// Writing a database as GPX 1.1 writes the track points straight to the output: the text
// is byte for byte what serialising the whole filled tree gives (every write mode, every
// segment handling, every sensor value and the odd numbers among them, supplied extension
// documents, sail races), and it validates under xmllint.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <xercesc/dom/DOMCDATASection.hpp>
#include <xercesc/dom/DOMComment.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>

#include "GDB_DeviceTrackStats.h"
#include "GDB_Track.h"
#include "GDB_Waypoint.h"
#include "GPXEX_ExportSupport.h"
#include "GPXEX_TestSupport.h"
#include "impl/GPXEX_DocumentFactory.h"

namespace gpxex_streamedwritetests {

using gpxexport::At;

gdb::TrackId_t TrackKey(const std::wstring& name) { return gdb::TrackId_t(gdb::Name_t(name), gdb::TrackType_t::Type_t(0)); }
gdb::WaypointId_t Key(const std::wstring& name) { return gdb::WaypointId_t(gdb::Name_t(name), gdb::WaypointType_t()); }

// Blanks the text of the first `tag` inside each element that opens with `open`.
void BlankFirst(std::string& text, const std::string& open, const std::string& close, const std::string& tag) {
  const std::string start = "<" + tag + ">";
  const std::string end = "</" + tag + ">";
  for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
    const std::size_t from = text.find(start, at);
    const std::size_t to = text.find(end, from);
    if (from == std::string::npos || to == std::string::npos || text.find(close, at) < from) continue;
    text.erase(from + start.size(), to - from - start.size());
  }
}

// The metadata time is the time of writing, and so are the time and creation time of the
// waypoints a sail race adds: blanked, so that two writes compare.
std::string WithoutWriteTime(std::string text) {
  BlankFirst(text, "<metadata>", "</metadata>", "time");
  BlankFirst(text, "<wpt ", "</wpt>", "time");
  BlankFirst(text, "<wpt ", "</wpt>", "ctx:CreationTime");
  return text;
}

// The creator names the program and its version: blanked too, for texts kept in files.
std::string WithoutWriteTimeAndCreator(std::string text) {
  const std::size_t creator = text.find(" creator=\"");
  if (creator != std::string::npos) {
    const std::size_t start = creator + 10;
    text.erase(start, text.find('"', start) - start);
  }
  return WithoutWriteTime(text);
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Values that take every branch of the number formats: signed zero, tiny and huge
// magnitudes (exponent forms), fifteen significant digits, sums that do not round.
const double kOddDoubles[] = {0.0,   -0.0,   1e-7,  -1e-5, 0.1 + 0.2, 21.5,     -40.0,  123456789.123456789,
                              1e16,  -1e20,  1e300, 5e-324, 8848.86,  0.000123, 99.995, 2.5e-15,
                              kInf,  -kInf,  kNaN};
const float kOddFloats[] = {0.0f, -0.0f, 1.5f, -9.81f, 1e-8f, 3.4e38f, 1.17549435e-38f, 123456.789f, 0.1f};
const double kOddTimes[] = {0.0, 946684799.0, 2147483648.0, 4102444800.0, 1400000000.0, 86399.0};

class GpxStreamedWrite : public gpxexport::ExportTest {
 protected:
  void SetUp() override { gpxtest::UseProgramResources(); }

  // What serialising the whole filled tree writes.
  std::string TreeText(gpxex::WriteExtensionMode_t mode) {
    Fill(mode);
    return WithoutWriteTime(Text());
  }
  // What the export writes.
  std::string StreamText(gpxex::WriteExtensionMode_t mode) {
    std::ostringstream out;
    const thr::CancelRequestedFunctor_t cancel;
    gpxex::WriteDocument(out, mDatabase, cancel, mode);
    return WithoutWriteTime(out.str());
  }

  void ExpectSameTextInEveryModeAndHandling() {
    for (const int handling : {0, 1, 2}) {
      const gpxexport::SegmentHandling_t setting(handling);
      for (const int mode : {0, 1, 2}) {
        const auto m = static_cast<gpxex::WriteExtensionMode_t>(mode);
        const std::string tree = TreeText(m);
        const std::string streamed = StreamText(m);
        EXPECT_EQ(streamed, tree) << "mode " << mode << ", handling " << handling;
        EXPECT_EQ(tree.find("<trkseg") != std::string::npos, mDatabase.trk_begin() != mDatabase.trk_end());
      }
    }
  }

  // A track whose points carry a random choice of values; with `odd`, from the tables of
  // odd numbers (some of which no schema allows), else plain values.
  static gdb::Track_t SensorTrack(std::size_t points, unsigned seed, bool odd) {
    std::mt19937 random(seed);
    const auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    const auto some = [&random] { return random() % 2 == 0; };
    const auto value = [&](double plain) {
      return odd ? kOddDoubles[pick(std::size(kOddDoubles))] : plain;
    };
    gdb::Track_t track;
    for (std::size_t i = 0; i < points; ++i) {
      gdb::Trackpoint_t point;
      const double lat = odd ? -89.9 + static_cast<double>(pick(1800)) * 0.0999 : 46.5 + 0.000123 * i;
      const double lon = odd ? -179.9 + static_cast<double>(pick(3600)) * 0.0999 : 7.25 - 0.000321 * i;
      point.Position = At(lat, lon);
      point.NewSegment = pick(5) == 0;
      if (some()) point.Altitude = value(400.0 + 0.25 * i);
      if (some()) {
        point.Time = odd ? glo::Time_t(static_cast<long>(kOddTimes[pick(std::size(kOddTimes))]))
                         : glo::Time_t(static_cast<long>(1400000000 + i));
      }
      if (some()) point.Temperature = value(18.5);
      if (some()) point.AmbientTemperature = value(21.25);
      if (some()) point.WaterTemperature = value(14.0);
      if (some()) point.Depth = value(3.5);
      if (some()) point.HeartRate = static_cast<unsigned char>(odd ? std::vector<int>{0, 1, 255}[pick(3)] : 120 + i % 60);
      if (some()) point.Cadence = static_cast<unsigned char>(odd ? std::vector<int>{0, 254, 255}[pick(3)] : 80 + i % 20);
      if (some()) point.AmbientPressure = value(101325.0);
      if (some()) point.BarometricPressure = value(1013.25);
      if (some()) point.Power = static_cast<unsigned short>(odd ? std::vector<int>{0, 1, 65535}[pick(3)] : 200 + i);
      if (pick(4) == 0) {
        const int samples = 1 + static_cast<int>(pick(3));
        for (int s = 0; s < samples; ++s) {
          const int16_t offset = odd ? static_cast<int16_t>(std::vector<int>{-25536, -1, 0, 40, 32767}[pick(5)])
                                     : static_cast<int16_t>(40 * s);
          const float x = odd ? kOddFloats[pick(std::size(kOddFloats))] : 0.5f * s;
          const float y = odd ? kOddFloats[pick(std::size(kOddFloats))] : -1.25f;
          const float z = odd ? kOddFloats[pick(std::size(kOddFloats))] : 9.75f;
          point.Accelerations.emplace(offset, gdb::Trackpoint_t::AccelerationVector_t{x, y, z});
        }
      }
      track.push_back(point);
    }
    return track;
  }

  // Waypoints, a route and tracks of every shape: with extensions before the segments, one
  // point, no point, marks for segments, names that need escaping.
  void FillDatabase(bool odd) {
    gdb::Waypoint_t bench(At(47.25, 8.5));
    bench.Description(L"Bench <by> the \"lake\" & more");
    bench.Temperature(12.5);
    mDatabase.wpt_insert(Key(L"Bench"), bench);
    mDatabase.wpt_insert(Key(L"Gate"), gdb::Waypoint_t(At(47.2, 8.4)));
    gdb::Route_t route;
    route.push_back(gdb::RouteWaypoint_t(Key(L"Bench"), gdb::Path_t()), gdb::Path_t(), false);
    route.push_back(gdb::RouteWaypoint_t(Key(L"Gate"), gdb::Path_t()), gdb::Path_t(At(47.25, 8.5), At(47.2, 8.4)),
                    false);
    mDatabase.rte_insert_noAutoname(gdb::RouteId_t(gdb::Name_t(L"Walk"), false), route);

    gdb::Track_t ride = SensorTrack(300, 7, odd);
    ride.Color(gdb::Color_t(13));
    gdb::DeviceTrackStats_t stats;
    stats.Distance = 1234.5;
    stats.Calories = 75u;
    ride.DeviceStats(stats);
    ride.MoviePath(L"/videos/ride & run.mp4");
    ride.AddMovieTimeIndex(0, 5u, 0);
    ride.Description(L"Up & <down>\nand back");
    mDatabase.trk_insert(TrackKey(L"Ride \"one\" & <two>"), ride);
    mDatabase.trk_insert(TrackKey(L"Second"), SensorTrack(40, 11, odd));
    mDatabase.trk_insert(TrackKey(L"Single"), SensorTrack(1, 13, odd));
    mDatabase.trk_insert(TrackKey(L"Empty"), gdb::Track_t());
  }

  // Two tracks for the kept texts: plain values with the track's extensions, and odd ones.
  void FillTracks() {
    gdb::Track_t ride = SensorTrack(8, 21, false);
    ride.Color(gdb::Color_t(13));
    gdb::DeviceTrackStats_t stats;
    stats.Distance = 1234.5;
    ride.DeviceStats(stats);
    ride.MoviePath(L"/videos/ride.mp4");
    ride.AddMovieTimeIndex(0, 5u, 0);
    mDatabase.trk_insert(TrackKey(L"Ride"), ride);
    mDatabase.trk_insert(TrackKey(L"Odd"), SensorTrack(6, 17, true));
  }

  gpxtest::Folder_t mFolder;
};

TEST_F(GpxStreamedWrite, PlainValuesWriteTheTreesTextAndValidate) {
  FillDatabase(false);
  ExpectSameTextInEveryModeAndHandling();
  // The file form writes the same, and xmllint finds it valid with every extension.
  for (const int mode : {0, 1, 2}) {
    const auto m = static_cast<gpxex::WriteExtensionMode_t>(mode);
    const std::string path = mFolder.File("plain" + std::to_string(mode) + ".gpx");
    const thr::CancelRequestedFunctor_t cancel;
    gpxex::WriteDocument(base::string::FromUtf8(path), mDatabase, cancel, m, false, false);
    EXPECT_EQ(WithoutWriteTime(gpxtest::ReadFile(path)), TreeText(m)) << mode;
    std::string lint;
    EXPECT_TRUE(gpxtest::XmllintValid(gpxtest::AllSchemas(mFolder), path, &lint)) << lint;
  }
}

TEST_F(GpxStreamedWrite, OddNumbersAndTimesWriteTheTreesText) {
  FillDatabase(true);
  // Every table value turns up somewhere.
  ExpectSameTextInEveryModeAndHandling();
  const std::string text = StreamText(gpxex::eWriteBothExtensions);
  for (const char* word : {"INF", "NaN", "e-05", "e+16", ">-0<", "\"-0\""}) {
    EXPECT_NE(text.find(word), std::string::npos) << word;
  }
}

TEST_F(GpxStreamedWrite, SailRaceAndEmptyDatabaseWriteTheTreesText) {
  ExpectSameTextInEveryModeAndHandling();
  gdb::Track_t race = SensorTrack(20, 3, false);
  race.StartingLine({At(47.0, 7.99), At(47.0, 8.01)});
  mDatabase.trk_insert(TrackKey(L"Race"), race);
  ExpectSameTextInEveryModeAndHandling();
  EXPECT_NE(StreamText(gpxex::eWriteBothExtensions).find("SR_Race"), std::string::npos);
}

// Supplied documents may hold anything, a "trkseg" element of GPX 1.1 and the text of an
// empty segment included: the points still go into the segments, and only there.
TEST_F(GpxStreamedWrite, SuppliedDocumentsWriteTheTreesText) {
  mDatabase.trk_insert(TrackKey(L"Ride"), SensorTrack(30, 5, false));
  mDatabase.trk_insert(TrackKey(L"Walk"), SensorTrack(3, 9, false));
  const xml::Lib_t lib;
  const auto make = [] {
    xercesc::DOMImplementation* impl = xercesc::DOMImplementationRegistry::getDOMImplementation(u"");
    xercesc::DOMDocument* document = impl->createDocument(u"urn:talvex:test", u"t:extra", nullptr);
    xercesc::DOMElement* segment = document->createElementNS(u"http://www.topografix.com/GPX/1/1", u"trkseg");
    document->getDocumentElement()->appendChild(segment);
    document->getDocumentElement()->appendChild(document->createCDATASection(u"<trkseg/>"));
    document->getDocumentElement()->appendChild(document->createComment(u"<trkseg/>"));
    return document;
  };
  for (const int handling : {0, 2}) {
    const gpxexport::SegmentHandling_t setting(handling);
    std::string tree;
    {
      gpxex::SuppliedTrackDocuments_t tracks{{TrackKey(L"Ride"), make()}, {TrackKey(L"Walk"), make()}};
      gpxex::Document11_t document({}, {}, tracks, gpxex::eWriteBothExtensions);
      const thr::CancelRequestedFunctor_t cancel;
      document.GetFromDatabase(mDatabase, cancel);
      std::ostringstream out;
      document.WriteFile(out);
      tree = WithoutWriteTime(out.str());
    }
    const std::string path = mFolder.File("supplied.gpx");
    gpxex::SuppliedTrackDocuments_t tracks{{TrackKey(L"Ride"), make()}, {TrackKey(L"Walk"), make()}};
    const thr::CancelRequestedFunctor_t cancel;
    gpxex::WriteDocument(base::string::FromUtf8(path), mDatabase, cancel, {}, {}, tracks, gpxex::eWriteBothExtensions,
                         false, false);
    EXPECT_EQ(WithoutWriteTime(gpxtest::ReadFile(path)), tree) << handling;
    EXPECT_NE(tree.find("<![CDATA[<trkseg/>]]>"), std::string::npos);
  }
}

// The texts the export wrote before its points were streamed (the whole tree serialised
// at once), kept for a small database in every mode.
TEST_F(GpxStreamedWrite, TextIsTheKeptTextOfTheWholeTreeWriter) {
  FillTracks();
  const gpxexport::SegmentHandling_t setting(2);
  for (const int mode : {0, 1, 2}) {
    const auto m = static_cast<gpxex::WriteExtensionMode_t>(mode);
    const std::string kept = gpxtest::ReadFile(tlx::test::SourceDir() + "/libs/GPXEX/tests/data/export-mode" +
                                               std::to_string(mode) + ".gpx");
    ASSERT_FALSE(kept.empty()) << mode;
    EXPECT_EQ(WithoutWriteTimeAndCreator(StreamText(m)), kept) << mode;
  }
}

// Reports a cancel from the given call on (0: never) and counts the calls.
class CancelFrom_t : public thr::CancelRequestedFunctor_t {
 public:
  explicit CancelFrom_t(int from) : mFrom(from) {}
  bool operator()() const override { return ++calls >= mFrom && mFrom != 0; }
  mutable int calls = 0;

 private:
  int mFrom;
};

// The cancel test is asked before every item and once before writing, as by the whole-tree
// writer; a cancel anywhere writes nothing to a stream and keeps the previous file.
TEST_F(GpxStreamedWrite, ACancelAnywhereWritesNothing) {
  FillDatabase(false);
  const int items = 2 + 1 + 4;  // waypoints, route, tracks
  const std::string path = mFolder.File("cancelled.gpx");
  for (int from = 0; from <= items + 1; ++from) {
    SCOPED_TRACE(from);
    const CancelFrom_t cancel(from);
    std::ostringstream out;
    gpxex::WriteDocument(out, mDatabase, cancel, gpxex::eWriteBothExtensions);
    EXPECT_EQ(out.str().empty(), from != 0);
    EXPECT_EQ(cancel.calls, from == 0 || from > items ? items + 1 : from + 1);

    gpxtest::WriteFile(path, "previous");
    const CancelFrom_t fileCancel(from);
    gpxex::WriteDocument(base::string::FromUtf8(path), mDatabase, fileCancel, gpxex::eWriteBothExtensions, false,
                         false);
    EXPECT_EQ(gpxtest::ReadFile(path) == "previous", from != 0);
    EXPECT_EQ(fileCancel.calls, cancel.calls);
  }
}

}  // namespace gpxex_streamedwritetests
