// Writing a geodata database as GPX 1.1: the written file validates under xmllint in all
// three write modes and a plain XML reading (Python's own parser) finds the same; the
// metadata, waypoints and their extensions by mode, tracks by segment marks with their
// extensions, sail races, cancelling, and supplied extension documents.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>

#include "BASE_System.h"
#include "GDB_DeviceTrackStats.h"
#include "GDB_GeocacheData.h"
#include "GDB_Track.h"
#include "GDB_TrackMovieOffset.h"
#include "GDB_Waypoint.h"
#include "GPXEX_ExportSupport.h"
#include "GPXEX_Samples.h"
#include "GPXEX_Symbol.h"
#include "GPXEX_TestSupport.h"
#include "impl/GPXEX_DocumentFactory.h"
#include "impl/GPXEX_ExportExclusion.h"
#include "impl/GPXEX_RouteWaypoint.h"

namespace gpxex_exporttests {

using gpxexport::At;
using gpxexport::ChildNames;
using gpxexport::ChildText;
using gpxexport::Extension;
using gpxexport::ExtensionNames;
using Names = std::vector<std::string>;

// The texts of the "StreetAddress" children of a waypoint extension's "Address", as written
// (the binding would collapse their white space).
std::vector<std::string> StreetTexts(const xercesc::DOMElement& extension) {
  std::vector<std::string> texts;
  // Walking by element children skips the text nodes between tags, so indentation in the tree
  // can't add empty entries.
  for (const xercesc::DOMElement* child = extension.getFirstElementChild(); child; child = child->getNextElementSibling()) {
    // Only the local name is compared, so the same helper reads the "Address" of the v1 and of the
    // v3 waypoint extension.
    if (std::u16string_view(child->getLocalName()) != u"Address") continue;
    for (const xercesc::DOMElement* line = child->getFirstElementChild(); line; line = line->getNextElementSibling()) {
      if (std::u16string_view(line->getLocalName()) == u"StreetAddress")
        texts.push_back(base::string::ToUtf8(xml::XercesToWide(line->getTextContent())));
    }
  }
  return texts;
}

// Type 0 gives a user waypoint; tests that need another kind pass its number, such as 14 for a
// photo or 17 for the geocache.
gdb::WaypointId_t Key(const std::wstring& name, int type = 0) {
  return gdb::WaypointId_t(gdb::Name_t(name), gdb::WaypointType_t(gdb::WaypointType_t::Type_t(type)));
}
gdb::TrackId_t TrackKey(const std::wstring& name) { return gdb::TrackId_t(gdb::Name_t(name), gdb::TrackType_t::Type_t(0)); }

// Counts the cancel tests and reports a cancel from the given call on (0: never).
class CountingCancel_t : public thr::CancelRequestedFunctor_t {
 public:
  explicit CountingCancel_t(int cancelAt = 0) : mCancelAt(cancelAt) {}
  // The count is raised before the comparison, so the first call is number 1 and a cancelAt of 0
  // never matches. With cancelAt 3 the calls return false, false, true, and the comparison is for
  // equality, so a fourth call would return false again.
  bool operator()() const override { return ++calls == mCancelAt; }
  // Mutable because the fill takes the functor as const and calls a const operator; the tests read
  // the count afterwards.
  mutable int calls = 0;

 private:
  int mCancelAt;
};

class GpxExport : public gpxexport::ExportTest {
 protected:
  void SetUp() override { gpxtest::UseProgramResources(); }

  // A waypoint with every field the extensions carry.
  gdb::Waypoint_t RichWaypoint() {
    // The values are picked so that the tests can tell the written elements apart; changing one
    // means changing the expectations in WaypointElementsAndDetails and in the independent reader
    // test, which relies on the position and creation time.
    gdb::Waypoint_t w(At(47.25, 8.5));
    w.Elevation(512.5);
    w.CreationTime(glo::Time_t(2021, 3, 4, 5, 6, 7));
    // There is one description here but two elements in the output: the text is expected in both
    // cmt and desc.
    w.Description(L"Bench by the lake");
    w.Symbol(gdb::Symbol_t(18));
    w.Proximity(25.0);
    w.Temperature(12.5);
    w.Depth(3.0);
    w.DisplayMode(gdb::DisplayMode_t(3));
    w.UserCategories({L"Rest", L"Lake"});
    // Two line feeds, so that a split at the first one ("A" and "B\nC") differs from a split at
    // each.
    w.StreetAddress(L"A\nB\nC");
    w.City(L"Bern");
    // One number without a category and one with, to cover both the absent and the present
    // Category attribute.
    w.ContactInfos({gdb::ContactInfo_t(L"+41 31 000", {}), gdb::ContactInfo_t(L"+41 79 000", std::wstring(L"Mobile"))});
    // Samples and the expiration below are expected in the v1 extension; the v3 extension is
    // checked to have no Samples child.
    w.Samples(4);
    w.ExpirationTime(glo::Time_t(2030, 1, 1, 0, 0, 0));
    // The empty second link must not reach the file: the tests expect a single link element.
    w.Links(gdb::Links_t({L"http://example.com/bench", L""}));
    return w;
  }

  // A database with one of everything: waypoints of several kinds, a route, a track with
  // extensions.
  void FillDatabase() {
    // The cancel and bounds tests depend on what is stored here: two waypoints, one route and one
    // track, with the two waypoints as the extremes of the area. Adding an item changes their
    // expected numbers.
    mDatabase.wpt_insert(Key(L"Bench"), RichWaypoint());
    // No creation time is set on the geocache, which is why its expected extension list has no
    // CreationTimeExtension.
    gdb::Waypoint_t cache(At(46.9, 7.4));
    gdb::GeocacheData_t data;
    data.Name(L"Old Mill");
    data.Difficulty(2.3f);
    data.AddOwner({L"7", L"Ann"});
    data.AddShortDescription({L"By the mill", false});
    gdb::GeocacheData_t::Log_t log;
    log.type = L"Found it";
    log.AddFinder({L"", L"Bob"});
    log.AddText({L"TFTC", L"False"});
    log.AddLogWpt(At(46.9, 7.4));
    data.AddLog(log);
    data.AddTravelBug({L"Bug", L"TB1", L"TBREF"});
    data.IsOpenCaching(true);
    data.AddTag(L"forest");
    cache.GeocacheData(data);
    mDatabase.wpt_insert(Key(L"GC1", 17), cache);
    gdb::Route_t route;
    route.push_back(gdb::RouteWaypoint_t(Key(L"Bench"), gdb::Path_t()), gdb::Path_t(), false);
    // The path runs from the first waypoint's position to the second's, so the route adds nothing
    // beyond the area the waypoints already span.
    route.push_back(gdb::RouteWaypoint_t(Key(L"GC1"), gdb::Path_t()), gdb::Path_t(At(47.25, 8.5), At(46.9, 7.4)), false);
    route.Color(gdb::Color_t(10));
    mDatabase.rte_insert_noAutoname(gdb::RouteId_t(gdb::Name_t(L"Walk"), true), route);
    mDatabase.trk_insert(TrackKey(L"Ride"), RichTrack());
  }

  gdb::Track_t RichTrack() {
    gdb::Track_t track;
    for (int i = 0; i < 4; ++i) {
      // Point 2 carries the segment mark, and the coordinates climb in small steps from 47.0, 8.0
      // to 47.003, 8.006, inside the box of the two waypoints.
      gdb::Trackpoint_t point = gpxexport::Point(47.0 + 0.001 * i, 8.0 + 0.002 * i, i == 2);
      point.Altitude = 500.0 + i;
      point.Time = glo::Time_t(2021, 3, 4, 6, 0, static_cast<uint16_t>(i));
      // A heart rate gives each point an extension of its own, which TrackExtensionsNeedTheirData
      // needs to compare the owner documents of points and track.
      point.HeartRate = static_cast<unsigned char>(120 + i);
      track.push_back(point);
    }
    track.Color(gdb::Color_t(13));
    // Just three statistics are set; the fields left unset must not appear as elements, so the
    // test expects exactly Distance, MovingTime and Calories.
    gdb::DeviceTrackStats_t stats;
    stats.Distance = 1234.5;
    stats.MovingTime = 600u;
    stats.Calories = 75u;
    track.DeviceStats(stats);
    track.MoviePath(L"/videos/ride.mp4");
    // The arguments are movie time, optional track time and segment index. The first entry has a
    // track time of 5, the second has none and points at segment 1, so both forms of the optional
    // value get written.
    track.AddMovieTimeIndex(0, 5u, 0);
    track.AddMovieTimeIndex(1000, {}, 1);
    track.Extensions().AddOrReplaceExtension(std::make_shared<gdb::TrackMovieOffset_t>(12.5), 0);
    return track;
  }

  // Searches the tree of the fixture's document, so a Fill has to come first. The name is
  // dereferenced unchecked, which holds because each written waypoint has a name element, even an
  // empty one.
  const gpx11::wptType& Wpt(const std::wstring& name) {
    for (const gpx11::wptType& wpt : Tree().wpt()) {
      if (*wpt.name() == name) return wpt;
    }
    ADD_FAILURE() << "no waypoint";
    // ADD_FAILURE records the failure without leaving the function, so some reference must still
    // be returned. This needs at least one waypoint in the tree.
    return Tree().wpt()[0];
  }

  // Holds the combined schema and the GPX files that the external checkers read.
  gpxtest::Folder_t mFolder;
};

TEST_F(GpxExport, EmptyDatabaseGivesMetadataOnlyWithoutAskingTheCancelTest) {
  // The document is built directly instead of through Fill, because the test has to pass its own
  // counting functor.
  gpxex::Document11_t document(gpxex::eWriteBothExtensions);
  const CountingCancel_t cancel;
  document.GetFromDatabase(mDatabase, cancel);
  // The cancel test is asked once per item, so a database without items never asks it.
  EXPECT_EQ(cancel.calls, 0);
  const gpx11::gpxType& gpx = *document.Tree();
  const base::system::AppMetaData_t& app = base::system::AppMetaData();
  EXPECT_EQ(std::wstring(gpx.creator()), app.ProductName() + L" " + app.FormattedVersion());
  ASSERT_TRUE(gpx.metadata());
  const gpx11::metadataType& metadata = *gpx.metadata();
  ASSERT_EQ(metadata.link().size(), 1u);
  EXPECT_EQ(*metadata.link()[0].text(), L"Talvex International");
  EXPECT_TRUE(metadata.time());
  // With no item there is no area to describe, so the bounds element is left out rather than
  // written with made-up limits. Keywords appear only with a sail race.
  EXPECT_FALSE(metadata.bounds());
  EXPECT_FALSE(metadata.keywords());
  EXPECT_TRUE(gpx.wpt().empty() && gpx.rte().empty() && gpx.trk().empty());
}

TEST_F(GpxExport, EveryModeIsValidAndCarriesItsWaypointExtensions) {
  FillDatabase();
  // The expected names are local names, so the v3 and v1 extensions both read "WaypointExtension"
  // and mode "both" lists it twice. The namespace lookups in the loop tell which of the two a
  // single entry is.
  struct Case_t {
    gpxex::WriteExtensionMode_t mode;
    Names bench;
  } const cases[] = {
      {gpxex::eWriteBothExtensions, {"WaypointExtension", "WaypointExtension", "CreationTimeExtension"}},
      {gpxex::eWriteV3ExtensionsOnly, {"WaypointExtension", "CreationTimeExtension"}},
      {gpxex::eWriteV1ExtensionsOnly, {"WaypointExtension", "CreationTimeExtension"}},
  };
  // Every schema of the program, the geocache and OpenCaching ones included.
  std::string all = gpxtest::ReadFile(gpxtest::AllSchemas(mFolder));
  // The two imports are added by hand to the combined schema, because the geocache waypoint writes
  // elements from these namespaces too.
  const std::string geocache =
      "<xsd:import namespace=\"http://www.groundspeak.com/cache/1/0\" schemaLocation=\"file://" + gpxtest::SchemaDir() +
      "/GPXGC10/cache10.xsd\"/>\n<xsd:import namespace=\"http://www.opencaching.com/xmlschemas/opencaching/1/0\" "
      "schemaLocation=\"file://" + gpxtest::SchemaDir() + "/OCX1/opencaching10.xsd\"/>\n";
  // The imports go just before the closing tag, so they become children of the schema element. If
  // the tag were missing, find would return npos and insert would throw.
  all.insert(all.find("</xsd:schema>"), geocache);
  const std::string schema = mFolder.File("everything.xsd");
  gpxtest::WriteFile(schema, all);
  for (const Case_t& c : cases) {
    // A failure inside the loop is reported with the mode that caused it.
    SCOPED_TRACE(c.mode);
    Fill(c.mode);
    // The mode's number in the name keeps the three files apart in the same folder.
    const std::string path = mFolder.File("mode" + std::to_string(c.mode) + ".gpx");
    gpxtest::WriteFile(path, Text());
    std::string lint;
    // The messages of xmllint are collected and printed with the failure, since the bare result
    // would not tell which element was refused.
    EXPECT_TRUE(gpxtest::XmllintValid(schema, path, &lint)) << lint;

    const gpx11::wptType& bench = Wpt(L"Bench");
    EXPECT_EQ(ExtensionNames(bench), c.bench);
    // The v3 extension must be there in modes "both" and "v3 only", the v1 extension below in
    // "both" and "v1 only". Each mode thus fails if it writes the wrong version under the right
    // name.
    EXPECT_EQ(Extension(bench, gpxex::gcGpxx3Namespace, u"WaypointExtension") != nullptr,
              c.mode != gpxex::eWriteV1ExtensionsOnly);
    EXPECT_EQ(Extension(bench, gpxex::gcGpxWptx1Namespace, u"WaypointExtension") != nullptr,
              c.mode != gpxex::eWriteV3ExtensionsOnly);
    // The geocache: details, then the cache and OpenCaching elements.
    Names geocache = {"WaypointExtension", "cache", "opencaching"};
    // In mode "both" the details come as two extensions, giving four names in all; in the other
    // modes it is three.
    if (c.mode == gpxex::eWriteBothExtensions) geocache.insert(geocache.begin(), "WaypointExtension");
    EXPECT_EQ(ExtensionNames(Wpt(L"GC1")), geocache);
    // Routes and tracks keep their v3 extensions in every mode.
    EXPECT_EQ(ExtensionNames(Tree().rte()[0]), Names{"RouteExtension"});
    EXPECT_EQ(ExtensionNames(Tree().trk()[0]),
              (Names{"TrackExtension", "TrackStatsExtension", "VideoExtension", "TrackMovieOffsetExtension"}));
  }
}

TEST_F(GpxExport, WaypointElementsAndDetails) {
  mDatabase.wpt_insert(Key(L"Bench"), RichWaypoint());
  Fill();
  const gpx11::wptType& wpt = Wpt(L"Bench");
  // The stored position is rounded to semicircles of 180/2^31, about 8.4e-8 degrees, so it can be
  // off by up to 4.2e-8. An exact comparison would fail, while 1e-7 leaves just enough room.
  EXPECT_NEAR(wpt.lat(), 47.25, 1e-7);
  // 512.5 has an exact binary form, so the elevation can be compared without a tolerance.
  EXPECT_EQ(*wpt.ele(), 512.5);
  EXPECT_EQ(*wpt.cmt(), L"Bench by the lake");
  EXPECT_EQ(*wpt.desc(), L"Bench by the lake");
  EXPECT_EQ(*wpt.sym(), L"Waypoint");
  EXPECT_EQ(*wpt.type(), L"user");
  ASSERT_EQ(wpt.link().size(), 1u);
  EXPECT_FALSE(wpt.link()[0].text());

  // The pointer is dereferenced unchecked: Fill without an argument writes both versions, which
  // the v3 lookup further down relies on as well.
  const xercesc::DOMElement& v1 = *Extension(wpt, gpxex::gcGpxWptx1Namespace, u"WaypointExtension");
  // ChildNames keeps document order, so this also fixes the sequence of the elements. City and
  // street share one Address, while each contact gets a PhoneNumber of its own.
  EXPECT_EQ(ChildNames(v1), (Names{"Proximity", "Temperature", "Depth", "DisplayMode", "Categories", "Address",
                                   "PhoneNumber", "PhoneNumber", "Samples", "Expiration"}));
  EXPECT_EQ(ChildText(v1, u"DisplayMode"), "SymbolAndName");
  EXPECT_EQ(ChildText(v1, u"Expiration"), "2030-01-01T00:00:00Z");
  const wptx1::WaypointExtension_t typed(v1);
  // The street lines are read from the DOM and not from the typed object, because the line feed
  // kept inside "B\nC" has to be seen as written.
  EXPECT_EQ(StreetTexts(v1), (std::vector<std::string>{"A", "B\nC"}));
  EXPECT_FALSE(typed.PhoneNumber()[0].Category());
  EXPECT_EQ(*typed.PhoneNumber()[1].Category(), L"Mobile");
  EXPECT_EQ(typed.Categories()->Category().size(), 2u);
  const xercesc::DOMElement& v3 = *Extension(wpt, gpxex::gcGpxx3Namespace, u"WaypointExtension");
  EXPECT_EQ(ChildText(v3, u"Samples"), "<none>");
  EXPECT_EQ(ChildText(*Extension(wpt, gpxex::gcCTX1Namespace, u"CreationTimeExtension"), u"CreationTime"),
            "2021-03-04T05:06:07Z");
}

TEST_F(GpxExport, StreetAddressesSplitAtTheFirstLineFeed) {
  // An empty part on either side of the split gives no element: "\nRest" splits into "" and
  // "Rest", and only "Rest" is written. "Only\n" leaves an empty remainder that is dropped in the
  // same way.
  const std::pair<const wchar_t*, std::vector<std::string>> cases[] = {
      {L"A\nB\nC", {"A", "B\nC"}}, {L"\nRest", {"Rest"}}, {L"Only\n", {"Only"}}, {L"Plain", {"Plain"}}};
  for (const auto& [text, expected] : cases) {
    // Each round reuses the key "W" and reads the first waypoint, so the previous one has to go
    // first.
    mDatabase.clear();
    gdb::Waypoint_t w(At(1, 1));
    w.StreetAddress(text);
    mDatabase.wpt_insert(Key(L"W"), w);
    Fill(gpxex::eWriteV3ExtensionsOnly);
    EXPECT_EQ(StreetTexts(*Extension(Tree().wpt()[0], gpxex::gcGpxx3Namespace, u"WaypointExtension")), expected);
  }
}

TEST_F(GpxExport, WhichWaypointsAreWrittenAndTheirTypeWordsAndLinks) {
  gdb::Waypoint_t plain(At(1, 1));
  plain.Links(gdb::Links_t({L"http://example.com/a"}));
  gdb::Waypoint_t photo = plain;  // stored links do not count for a photo
  gdb::Waypoint_t video = plain;
  // The video still has the stored link copied from plain, yet the single link expected for it is
  // the video path.
  video.VideoPath(L"/videos/clip.mp4");
  gdb::Waypoint_t hidden = plain;
  // A true flag under key 1 keeps the waypoint out of the file. The waypoint with a false flag is
  // written like one without the flag, so the value counts and not its presence.
  hidden.Extensions().AddOrReplaceExtension(std::make_shared<base::containers::ValueExtension_t<bool>>(true), 1);
  gdb::Waypoint_t shown = plain;
  shown.Extensions().AddOrReplaceExtension(std::make_shared<base::containers::ValueExtension_t<bool>>(false), 1);
  // An empty name is no reason to skip a waypoint; this one is expected as ":user".
  mDatabase.wpt_insert(Key(L""), plain);
  mDatabase.wpt_insert(Key(L"Photo", 14), photo);
  mDatabase.wpt_insert(Key(L"Note", 15), plain);
  mDatabase.wpt_insert(Key(L"Video", 16), video);
  mDatabase.wpt_insert(Key(L"Shown", 20), shown);
  mDatabase.wpt_insert(Key(L"Hidden"), hidden);
  // A map waypoint, type 3, is left out of the file: the expected list has no entry for it.
  mDatabase.wpt_insert(Key(L"Map", 3), plain);
  Fill(gpxex::eWriteV1ExtensionsOnly);
  std::vector<std::wstring> written;
  for (const gpx11::wptType& wpt : Tree().wpt()) written.push_back(*wpt.name() + L":" + std::wstring(*wpt.type()));
  // The order is that of the database by name and not that of insertion: Note comes before Photo
  // although it was inserted after it. Type 20 gets the word "user", like type 0.
  EXPECT_EQ(written, (std::vector<std::wstring>{L":user", L"Note:annotation", L"Photo:photo", L"Shown:user",
                                                L"Video:video"}));
  // The photo has a stored link too, so an empty list shows that it was passed over and not that
  // there was none.
  EXPECT_TRUE(Wpt(L"Photo").link().empty());
  ASSERT_EQ(Wpt(L"Video").link().size(), 1u);
  EXPECT_EQ(std::wstring(Wpt(L"Video").link()[0].href()), L"/videos/clip.mp4");
  EXPECT_EQ(Wpt(L"Note").link().size(), 1u);
  // No description was set, so the comment element is absent rather than empty.
  EXPECT_FALSE(Wpt(L"Note").cmt());
}

TEST_F(GpxExport, ASymbolWithoutAGpxNameEndsTheFillWithWhatWasWritten) {
  mDatabase.wpt_insert(Key(L"A"), gdb::Waypoint_t(At(1, 1)));
  gdb::Waypoint_t odd(At(2, 2));
  // The symbol number 300 has no GPX name. The lookup throws while "B" is being written, after
  // "A", which sorts first, has been added.
  odd.Symbol(gdb::Symbol_t(300));
  mDatabase.wpt_insert(Key(L"B"), odd);
  // Set up by hand so that the document stays in the fixture after the exception and Tree() can
  // show what the interrupted fill left behind.
  mDocument.reset(new gpxex::Document11_t(gpxex::eWriteBothExtensions));
  const thr::CancelRequestedFunctor_t cancel;
  EXPECT_THROW(mDocument->GetFromDatabase(mDatabase, cancel), base::except::OutOfRange_t);
  EXPECT_EQ(Tree().wpt().size(), 1u);
}

using GpxExportDeathTest = GpxExport;

TEST_F(GpxExportDeathTest, ModeAbove2IsABrokenPreconditionAtTheFirstWaypoint) {
  // The mode is only checked when a waypoint is written, so the database needs one for the
  // precondition to be reached.
  mDatabase.wpt_insert(Key(L"W"), gdb::Waypoint_t(At(1, 1)));
  // The modes run from 0 to 2. EXPECT_DEATH runs the statement in a child process, and the empty
  // pattern accepts whatever message it prints.
  EXPECT_DEATH(Fill(gpxex::WriteExtensionMode_t(3)), "");
}

TEST_F(GpxExport, MetadataBoundsCoverEveryItem) {
  FillDatabase();
  Fill();
  const gpx11::boundsType& bounds = *Tree().metadata()->bounds();
  // The minimum is the geocache at 46.9, 7.4 and the maximum the bench at 47.25, 8.5. The track
  // lies between them, so both corners come from the waypoints.
  EXPECT_NEAR(bounds.minlat(), 46.9, 1e-6);
  EXPECT_NEAR(bounds.minlon(), 7.4, 1e-6);
  EXPECT_NEAR(bounds.maxlat(), 47.25, 1e-6);
  EXPECT_NEAR(bounds.maxlon(), 8.5, 1e-6);
}

TEST_F(GpxExport, TrackSegmentsFollowTheMarksOnlyUnderSegmentHandling2) {
  gdb::Track_t marks;  // off, on, off, on
  for (int i = 0; i < 4; ++i) marks.push_back(gpxexport::Point(1.0 + i, 2.0, i % 2 == 1));
  gdb::Track_t firstMarked;  // on, off
  firstMarked.push_back(gpxexport::Point(1.0, 2.0, true));
  firstMarked.push_back(gpxexport::Point(1.5, 2.0, false));
  mDatabase.trk_insert(TrackKey(L"A marks"), marks);
  mDatabase.trk_insert(TrackKey(L"B first"), firstMarked);
  mDatabase.trk_insert(TrackKey(L"C empty"), gdb::Track_t());
  // Under handling 2 a marked point opens a new segment: off, on, off, on gives 1, 2, 1. A mark on
  // the very first point opens no extra segment, so "B first" stays at 2 points. The empty track
  // has no segment under handling 2, but one empty segment under 0 and 1.
  struct Case_t {
    int handling;
    std::vector<std::vector<std::size_t>> sizes;  // points per segment, per track
  } const cases[] = {
      {2, {{1, 2, 1}, {2}, {}}},
      {1, {{4}, {2}, {0}}},
      {0, {{4}, {2}, {0}}},
  };
  for (const Case_t& c : cases) {
    // Has to exist before Fill, since the segments are split during the fill; each round makes its
    // own.
    const gpxexport::SegmentHandling_t handling(c.handling);
    Fill();
    std::vector<std::vector<std::size_t>> sizes;
    for (const gpx11::trkType& trk : Tree().trk()) {
      // The entry is added before the segments are looked at, so a track without segments counts
      // as {} and can be told from one with an empty segment, {0}.
      sizes.emplace_back();
      for (const gpx11::trksegType& segment : trk.trkseg()) sizes.back().push_back(segment.trkpt().size());
    }
    EXPECT_EQ(sizes, c.sizes) << c.handling;
  }
}

TEST_F(GpxExport, TrackExtensionsNeedTheirData) {
  gdb::Track_t track = RichTrack();
  mDatabase.trk_insert(TrackKey(L"Full"), track);
  // The movie time indexes and the points' heart rates stay in the copy; just the colour, the
  // statistics, the path and the extensions are taken away.
  track.Color(gdb::Color_t(0));
  track.DeviceStats(gdb::DeviceTrackStats_t());
  track.MoviePath(L"");
  track.Extensions() = gdb::Extensions_t();
  mDatabase.trk_insert(TrackKey(L"Bare"), track);
  Fill();
  // "Bare" sorts before "Full", so it comes first although it was inserted second.
  const gpx11::trkType& bare = Tree().trk()[0];
  EXPECT_EQ(*bare.name(), L"Bare");
  // A colour without a name and a movie index without a movie path write nothing; empty
  // statistics an element without children.
  EXPECT_EQ(ExtensionNames(bare), Names{"TrackStatsExtension"});
  EXPECT_TRUE(ChildNames(*Extension(bare, gpxex::gcTrkStatsxNamespace, u"TrackStatsExtension")).empty());

  const gpx11::trkType& full = Tree().trk()[1];
  EXPECT_EQ(ChildText(*Extension(full, gpxex::gcGpxx3Namespace, u"TrackExtension"), u"DisplayColor"), "Blue");
  const xercesc::DOMElement& stats = *Extension(full, gpxex::gcTrkStatsxNamespace, u"TrackStatsExtension");
  EXPECT_EQ(ChildNames(stats), (Names{"Distance", "MovingTime", "Calories"}));
  const vidx1::VideoExtension_t video(*Extension(full, gpxex::gcVidx1Namespace, u"VideoExtension"));
  // Both time indexes belong to the same movie, so they share one table entry that names the path
  // once.
  ASSERT_EQ(video.TimeIndexTable().size(), 1u);
  EXPECT_EQ(std::wstring(video.TimeIndexTable()[0].MoviePath()), L"/videos/ride.mp4");
  const auto& index = video.TimeIndexTable()[0].TimeIndex();
  ASSERT_EQ(index.size(), 2u);
  EXPECT_EQ(*index[0].TrackTime(), 5u);
  // An index without a track time must leave the value out; a written 0 would mean the start of
  // the track.
  EXPECT_FALSE(index[1].TrackTime());
  EXPECT_EQ(index[1].MovieTime(), 1000u);
  EXPECT_EQ(index[1].TrackSegmentIndex(), 1u);
  EXPECT_EQ(ChildText(*Extension(full, gpxex::gcTmox1Namespace, u"TrackMovieOffsetExtension"), u"StartOffsetSecs"),
            "12.5");
  // The points carry their own extensions, all made in one document of the fill.
  const gpx11::trksegType& points = full.trkseg()[0];
  // An assertion and not an expectation, because the optional values are dereferenced in the next
  // lines.
  ASSERT_TRUE(points.trkpt()[0].extensions() && points.trkpt()[1].extensions());
  // The addresses are compared: equal ones mean the very same DOM document, not just equal
  // content.
  EXPECT_EQ(&points.trkpt()[0].extensions()->dom_document(), &points.trkpt()[1].extensions()->dom_document());
  EXPECT_EQ(&points.trkpt()[0].extensions()->dom_document(), &full.extensions()->dom_document());
}

TEST_F(GpxExport, SailRaceWritesTheStartingLineFromAPrivateCopy) {
  gdb::Track_t track;
  track.push_back(gpxexport::Point(47.0, 8.0));
  track.push_back(gpxexport::Point(47.01, 8.01));
  track.StartingLine({At(47.0, 7.99), At(47.0, 8.01)});
  mDatabase.trk_insert(TrackKey(L"Race"), track);
  // A track without a starting line in the same database shows that only the race gets the "SR_"
  // name.
  mDatabase.trk_insert(TrackKey(L"Calm"), gdb::Track_t());
  mDatabase.wpt_insert(Key(L"SL1_Race"), gdb::Waypoint_t(At(1, 1)));  // the name is taken
  Fill();
  EXPECT_EQ(*Tree().metadata()->keywords(), gpxex::gcSailRace);
  std::vector<std::wstring> tracks;
  for (const gpx11::trkType& trk : Tree().trk()) tracks.push_back(*trk.name());
  EXPECT_EQ(tracks, (std::vector<std::wstring>{L"Calm", L"SR_Race"}));
  std::vector<std::wstring> names;
  for (const gpx11::wptType& wpt : Tree().wpt()) names.push_back(*wpt.name());
  // One waypoint of the caller plus the two ends of the line. The count is asserted because the
  // indexes below depend on it.
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[2], L"SL2_Race");
  // "SL1_Race" is taken, so the first end gets a longer name that starts with it. The test leaves
  // the added part open and checks the first eight characters only.
  EXPECT_NE(names[1], L"SL1_Race");
  EXPECT_EQ(names[1].substr(0, 8), L"SL1_Race");
  // Starts at 1 to pass over the caller's own "SL1_Race", which sorts first and is no end of the
  // line.
  for (std::size_t i = 1; i < 3; ++i) {
    const gpx11::wptType& end = Tree().wpt()[i];
    EXPECT_EQ(*end.sym(), L"Dot, White");
    EXPECT_NEAR(end.lat(), 47.0, 1e-7);
    // The first end of the line becomes SL1 and the second SL2, so the order given to StartingLine
    // is kept.
    EXPECT_NEAR(end.lon(), i == 1 ? 7.99 : 8.01, 1e-7);
    EXPECT_TRUE(end.time());
  }
  // The caller's database is unchanged.
  EXPECT_NE(mDatabase.trk_find(TrackKey(L"Race")), mDatabase.trk_end());
  EXPECT_EQ(mDatabase.trk_find(TrackKey(L"SR_Race")), mDatabase.trk_end());
  EXPECT_EQ(mDatabase.wpt_find(Key(L"SL2_Race")), mDatabase.wpt_end());
}

TEST_F(GpxExport, CancelStopsBetweenItems) {
  FillDatabase();
  // The cancel test is asked before each item, in the order waypoints, route, track. Cancelling at
  // call 3 therefore leaves both waypoints and nothing else, and at call 4 the route is there but
  // not the track. With 0 all four items are written.
  struct Case_t {
    int cancelAt;
    std::size_t wpts, rtes, trks;
  } const cases[] = {{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 2, 0, 0}, {4, 2, 1, 0}, {0, 2, 1, 1}};
  for (const Case_t& c : cases) {
    gpxex::Document11_t document(gpxex::eWriteBothExtensions);
    // A new counter for each round, since the count would otherwise run on from the round before.
    const CountingCancel_t cancel(c.cancelAt);
    // A cancelled fill returns normally and keeps what it has written so far, so the tree can be
    // counted afterwards.
    document.GetFromDatabase(mDatabase, cancel);
    EXPECT_EQ(document.Tree()->wpt().size(), c.wpts) << c.cancelAt;
    EXPECT_EQ(document.Tree()->rte().size(), c.rtes) << c.cancelAt;
    EXPECT_EQ(document.Tree()->trk().size(), c.trks) << c.cancelAt;
  }
}

TEST_F(GpxExport, SuppliedDocumentsAreWrittenByTheFirstFillOnly) {
  FillDatabase();
  // Xerces must be initialised before a document is made. Declared first, it is destroyed last,
  // after the maps and the GPX document that hold DOM documents.
  const xml::Lib_t lib;
  const auto make = [](const char16_t* name) {
    xercesc::DOMImplementation* impl = xercesc::DOMImplementationRegistry::getDOMImplementation(u"");
    return impl->createDocument(u"urn:talvex:test", name, nullptr);
  };
  // The key is spelled "bench" while the waypoint is "Bench": names are matched without regard to
  // case.
  gpxex::SuppliedWaypointDocuments_t waypoints{{Key(L"bench"), make(u"extra")}};
  gpxex::SuppliedTrackDocuments_t tracks{{TrackKey(L"Ride"), make(u"more")}};
  gpxex::Document11_t document(waypoints, {}, tracks, gpxex::eWriteBothExtensions);
  const thr::CancelRequestedFunctor_t cancel;
  document.GetFromDatabase(mDatabase, cancel);
  // Supplied documents follow the item's own extensions, so the last name is the one to look at.
  // "Bench" sorts before "GC1" and is the first waypoint.
  EXPECT_EQ(ExtensionNames(document.Tree()->wpt()[0]).back(), "extra");
  EXPECT_EQ(ExtensionNames(document.Tree()->trk()[0]).back(), "more");
  // The first fill took the documents out of the maps, so the second one ends with the last
  // extension the item has of itself.
  document.GetFromDatabase(mDatabase, cancel);
  EXPECT_EQ(ExtensionNames(document.Tree()->wpt()[0]).back(), "CreationTimeExtension");
  EXPECT_EQ(ExtensionNames(document.Tree()->trk()[0]).back(), "TrackMovieOffsetExtension");
}

// A plain XML reading (Python's own parser, not our reader) finds the same waypoints and track points.
TEST_F(GpxExport, IndependentReaderReadsTheSamePoints) {
  // The ampersand has to be escaped in the file and must come back as a single character from the
  // other parser.
  mDatabase.wpt_insert(Key(L"Pass & Peak"), RichWaypoint());
  gdb::Track_t track;
  // The rounding to semicircles moves a coordinate by less than 5e-8 degrees, so with seven
  // decimals 47.25 still reads 47.2500000.
  std::string expected = "wpt Pass & Peak 47.2500000 8.5000000 2021-03-04T05:06:07Z\ntrk Log\n";
  for (size_t i = 0; i < 20; ++i) {
    const gpxtest::Point_t p = gpxtest::SamplePoint(i);
    gdb::Trackpoint_t point = gpxexport::Point(p.lat, p.lon);
    point.Altitude = p.ele;
    // The index serves as the seconds, so the 20 points run from 10:00:00 to 10:00:19 and a
    // swapped or lost point shows in the comparison.
    point.Time = glo::Time_t(2014, 6, 1, 10, 0, static_cast<uint16_t>(i));
    track.push_back(point);
    char line[128];
    // The stored position is rounded to semicircles.
    std::snprintf(line, sizeof line, "pt %.7f %.7f %.2f 2014-06-01T10:00:%02zuZ\n",
                  gpxex::LatitudeDegrees(point.Position), gpxex::LongitudeDegrees(point.Position), p.ele, i);
    expected += line;
  }
  mDatabase.trk_insert(TrackKey(L"Log"), track);
  const std::string path = mFolder.File("oracle.gpx");
  const thr::CancelRequestedFunctor_t cancel;
  // Goes through the function that writes a whole file, so the reader gets real output and not the
  // text the fixture makes in memory.
  gpxex::WriteDocument(base::string::FromUtf8(path), mDatabase, cancel, gpxex::eWriteBothExtensions, false, false);
  std::string oracle;
  tlx::test::SpawnOptions_t options;
  // The string must outlive the call to Spawn, which fills it with what the script prints.
  options.output = &oracle;
  const int status = tlx::test::Spawn(
      {"/usr/bin/python3", tlx::test::SourceDir() + "/libs/GPXEX/tests/gpx_oracle.py", path}, options);
  EXPECT_EQ(status, 0);
  // The whole text is compared at once, so the order, the count and the format of the lines all
  // have to agree.
  EXPECT_EQ(oracle, expected);
}

}  // namespace gpxex_exporttests
