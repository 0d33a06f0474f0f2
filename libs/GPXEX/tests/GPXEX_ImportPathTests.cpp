// The import of a GPX file stores what the whole-document reader stores: every document of
// the GPX tests (and some made for the differences between the two ways) is imported both
// ways, under every segment handling and with a cancel part-way, and the databases are
// compared item by item, field by field (each item's record bytes). Failures must carry the
// same error line and the same parser message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GDB_Registry.h"
#include "GPXEX_ImportSamples.h"
#include "GPXEX_Samples.h"
#include "GPXEX_TestSupport.h"
#include "GdbDatabaseTestSupport.h"
#include "GdbFakeProfileManager.h"
#include "THR_Cancel.h"
#include "XML_Lib.h"
#include "impl/GPXEX_DocumentFactory.h"
#include "impl/GPXEX_Exception.h"
#include "impl/GPXEX_TrackPointScan.h"

namespace gpxex_importpathtests {

// A cancel test that fires from its `limit`-th question on and counts the questions.
class CountingCancel_t : public thr::CancelRequestedFunctor_t {
 public:
  // The limit counts questions, not items or points, so where an import stops depends on how often
  // its reader asks.
  explicit CountingCancel_t(int limit) : mLimit(limit) {}
  // Counts first and compares afterwards, so the question that reaches the limit is itself
  // answered with true. With a limit of 3 the first two questions get false, the third and all
  // later ones true.
  bool operator()() const override { return ++mAsked >= mLimit; }
  int Asked() const { return mAsked; }

 private:
  int mLimit;
  // Mutable because the question is asked through a const operator while the count has to grow.
  mutable int mAsked = 0;
};

// What one import left: the database's items, the cancel questions and the error.
struct Outcome_t {
  // The dump of the whole database as one text. An import that stored nothing is expected to leave
  // it empty, which is how ExpectSameImport tells the runs with items from the rest.
  std::string items;
  int asked = 0;
  // Stays 0 when the read throws no InvalidGpxFile_t. ExpectSameImport takes another value as the
  // sign of a failed read.
  int errorLine = 0;
  std::string errorText;
};

// The parser's message without the place it names (a temporary copy's or the file's).
std::string MessageWithoutPlace(const std::wstring& message) {
  // Two reads of the same bad file can name different places for it, so comparing the full texts
  // would report a difference that does not matter. The cut keeps the marker itself: "some
  // place\nMessage: bad value" becomes "\nMessage: bad value". A text without the marker is kept
  // whole and so still takes part in the comparison.
  const std::string text = base::string::ToUtf8(message);
  const size_t at = text.find("\nMessage: ");
  return at == std::string::npos ? text : text.substr(at);
}

// Runs one reader on the file and gathers what can be compared afterwards. The reader is a
// parameter so that both ways go through exactly the same steps; it must take the path, the cancel
// test and the database in this order. Only InvalidGpxFile_t counts as an outcome. Another
// exception leaves this function and fails the test.
template <class Read>
Outcome_t Import(Read read, const std::wstring& path, int cancelAt) {
  Outcome_t outcome;
  // A new database for each import, so an item left by an earlier read cannot hide one that this
  // read misses.
  gdb::Database_t database(gdb::Name_t(L"Test"), 20);
  CountingCancel_t cancel(cancelAt);
  try {
    read(path, cancel, database);
  } catch (const gpxex::InvalidGpxFile_t& e) {
    outcome.errorLine = e.Line();
    outcome.errorText = MessageWithoutPlace(e.Message());
  }
  // Taken after the catch, so the items stored before an error or a cancel are part of the outcome
  // too. Two readers that fail with the same message but leave different items behind are not
  // equal.
  outcome.items = gdbtest::Dump(database);
  outcome.asked = cancel.Asked();
  return outcome;
}

// The number of cancel questions is compared as well, so both ways must ask equally often, which a
// progress or cancel change in one reader alone would break. A field added to Outcome_t has to be
// added here, or differences in it go unnoticed.
bool operator==(const Outcome_t& a, const Outcome_t& b) {
  return a.items == b.items && a.asked == b.asked && a.errorLine == b.errorLine && a.errorText == b.errorText;
}

// Holds what an import needs around it and the counters that show whether a test compared anything
// of substance. GoogleTest builds a new fixture for each test, so the file numbers and counters
// start at 0 each time.
class GpxImportPath : public ::testing::Test {
 protected:
  void SetUp() override {
    gpxtest::UseProgramResources();
    mProfiles.CurrentProfile(3);
    // The segment handling is a registry setting that outlives the fixture, while ExpectSameImport
    // changes it for each run. The value found here is kept so that TearDown can put it back.
    mSavedHandling = gdb::Registry().SegmentHandling().TryGet(gdb::SegmentHandling_t(0));
  }
  // Without this, the tests that follow would run with the handling of the last comparison.
  void TearDown() override { gdb::Registry().SegmentHandling().Set(mSavedHandling); }

  // Imports the document both ways and compares. A waypoint without a time of its own is
  // stamped with the time of reading, so the whole-document import runs before and after
  // the other: one of the two read within the same second.
  void ExpectSameImport(const std::string& what, const std::string& document) {
    // The running number gives each document a file of its own: in0.gpx, in1.gpx and so on within
    // the test's folder.
    const std::string file = mFolder.File("in" + std::to_string(mCount++) + ".gpx");
    gpxtest::WriteFile(file, document);
    const std::wstring path = base::string::FromUtf8(file);
    // Three runs go through the segment handlings 0, 1 and 2 with a limit of a million questions,
    // which stands for no cancel. The fourth repeats handling 0 with a cancel from the third
    // question on, to compare what a broken-off import leaves. One call therefore makes four
    // comparisons.
    const struct {
      int handling;
      int cancelAt;
    } runs[] = {{0, 1000000}, {1, 1000000}, {2, 1000000}, {0, 3}};
    for (const auto [handling, cancelAt] : runs) {
      // Import passes no handling to the readers, so it has to be in the registry before the first
      // of them runs.
      gdb::Registry().SegmentHandling().Set(gdb::SegmentHandling_t(handling));
      {
        // An import that itself spans a second boundary stamps its waypoints with two
        // different times: such a round is read again (a real difference shows in every round).
        Outcome_t before;
        // Both outcomes are declared outside the loop so that the message below can print those of
        // the last round.
        Outcome_t outcome;
        bool same = false;
        // Ends with the first round that agrees, so a document without a difference normally needs
        // one. Five rounds without agreement count as a real difference.
        for (int round = 0; round < 5 && !same; ++round) {
          before = Import(gpxex::ReadDatabaseFromWholeDocument, path, cancelAt);
          outcome = Import(gpxex::ReadDatabaseFromDocument, path, cancelAt);
          // The second whole-document import runs only when the first one differs. Example: the
          // first whole import stamps a waypoint 10:00:00, the clock moves on, and the tested
          // import stamps 10:00:01. The first comparison fails, but the whole import run now also
          // stamps 10:00:01 and agrees.
          same = outcome == before || outcome == Import(gpxex::ReadDatabaseFromWholeDocument, path, cancelAt);
        }
        // The text marked "whole" is the import made before the tested one in the last round. The
        // one made after it is not kept, so a difference in a time stamp alone may come from the
        // clock.
        EXPECT_TRUE(same)
            << what << ", segment handling " << handling << ", cancel at " << cancelAt << "\nread:  " << outcome.errorLine
            << " " << outcome.errorText << " asked " << outcome.asked << "\n" << outcome.items
            << "\nwhole: " << before.errorLine << " " << before.errorText << " asked " << before.asked << "\n"
            << before.items;
        ++mCompared;
        // Two outcomes that are both empty, or two reads that both fail, are equal as well. The
        // two counters below let a test demand that some of its runs really failed or really
        // stored items. They count runs, so one document can add up to four.
        if (outcome.errorLine != 0) ++mFailed;
        if (!outcome.items.empty()) ++mWithItems;
      }
    }
  }

  // Members are built in the order written here and destroyed in reverse. The library object
  // therefore exists before the others and outlives them.
  xml::Lib_t mLib;
  gdbtest::FakeProfileManager_t mProfiles;
  // Takes mProfiles, so it has to stand after it: the manager is then built before it is installed
  // and is still there when the installation ends.
  gdbtest::FakeProfileManager_t::Installed_t mInstalled{mProfiles};
  gpxtest::Folder_t mFolder;
  gdb::SegmentHandling_t mSavedHandling{};
  int mCount = 0;
  int mCompared = 0;
  int mFailed = 0;
  int mWithItems = 0;
};

// Takes the sample documents of the other GPX tests, from full files to plain track logs, so that
// the two ways are compared on the contents those tests rely on.
TEST_F(GpxImportPath, TheTestsDocumentsImportAsTheWholeDocumentDoes) {
  ExpectSameImport("full GPX 1.1", gpxtest::FullGpx11());
  ExpectSameImport("GPX 1.0", gpxtest::Gpx10());
  ExpectSameImport("GPX 1.0.1", gpxtest::Gpx101());
  ExpectSameImport("track log", gpxtest::TrackLog(120, true));
  ExpectSameImport("track log without sensors", gpxtest::TrackLog(40, false));
  ExpectSameImport("waypoints", gpxtest::WaypointsDocument());
  ExpectSameImport("geocaches", gpxtest::GeocachesDocument());
  ExpectSameImport("sail race", gpxtest::SailRaceDocument());
  ExpectSameImport("phone app", gpxtest::PhoneAppExport(30));
  // Brings together the track shapes that are easy to treat differently: a list with a 0 in the
  // middle, a track with an empty name, one with an empty list, and the name "Ride" used twice, so
  // that both ways must also settle a repeated name alike.
  ExpectSameImport("tracks and segments",
                   gpxtest::ImportDocument(gpxtest::TrackElement("Ride", {3, 0, 2}, gpxtest::TrackExtensions()) +
                                           gpxtest::TrackElement("", {1}) + gpxtest::TrackElement("Empty", {}) +
                                           gpxtest::TrackElement("Ride", {4})));
  for (const gpxtest::SchemaSample_t& sample : gpxtest::SchemaSamples()) ExpectSameImport(sample.file, sample.document);
  // Guards against a test that passes on empty databases alone.
  EXPECT_GT(mWithItems, 0);
}

// Varies what a single track point holds: bare and empty points, comments, extreme positions and
// the sensor extensions. The documents are built around the points by TrackDocument.
TEST_F(GpxImportPath, EveryKindOfTrackPointImportsAsTheWholeDocumentDoes) {
  const std::string m = gpxtest::kMaker;
  // A few entries test a limit. The offset 40000 does not fit a signed 16-bit number, and the time
  // of 1969 lies one second before the Unix epoch. The last entry binds the prefix x to a foreign
  // namespace, so a reader that matched the local name TrackPointExtension alone would wrongly
  // take its heart rate 7.
  const std::vector<std::string> trkpts = {
      gpxtest::TrackPointElement(""),
      "<trkpt lat=\"1\" lon=\"2\"/>",
      "<trkpt lat=\"3\" lon=\"4\"><!-- a comment --><?note x?><ele>5</ele></trkpt>",
      gpxtest::TrackPointElement("", "lat=\"-90\" lon=\"180\"", "<ele>-12.5</ele><time>1969-12-31T23:59:59Z</time>"),
      gpxtest::TrackPointElement("", "lat=\"90\" lon=\"-180\"", "<time>2014-06-01T10:00:00.250+02:00</time>"),
      gpxtest::TrackPointElement("<gpxtpx:TrackPointExtension><gpxtpx:atemp>20</gpxtpx:atemp><gpxtpx:wtemp>15"
                                 "</gpxtpx:wtemp><gpxtpx:depth>1.5</gpxtpx:depth><gpxtpx:hr>150</gpxtpx:hr>"
                                 "<gpxtpx:cad>90</gpxtpx:cad></gpxtpx:TrackPointExtension>"),
      gpxtest::TrackPointElement("<gpxtpx:TrackPointExtension><gpxtpx:hr>0</gpxtpx:hr><gpxtpx:cad>255</gpxtpx:cad>"
                                 "</gpxtpx:TrackPointExtension>"),
      gpxtest::TrackPointElement("<gpxx:TrackPointExtension><gpxx:Temperature>20</gpxx:Temperature><gpxx:Depth>3"
                                 "</gpxx:Depth></gpxx:TrackPointExtension><gpxtpx:TrackPointExtension>"
                                 "<gpxtpx:Extensions/></gpxtpx:TrackPointExtension>"),
      gpxtest::TrackPointElement("<gpxx2:TrackPointExtension><gpxx2:Temperature>-3.5</gpxx2:Temperature>"
                                 "</gpxx2:TrackPointExtension><prs:PressureExtension><prs:apres>92000</prs:apres>"
                                 "<prs:bpres>101325</prs:bpres></prs:PressureExtension>"),
      gpxtest::TrackPointElement("<acc:AccelerationExtension><acc:accel offset=\"0\" x=\"1\" y=\"2\" z=\"3\"/>"
                                 "<acc:accel offset=\"40000\" x=\"-1\" y=\"0\" z=\"0.5\"/></acc:AccelerationExtension>"
                                 "<pwr:PowerInWatts>100</pwr:PowerInWatts>"),
      gpxtest::TrackPointElement("<x:TrackPointExtension xmlns:x=\"urn:example:other\"><x:hr>7</x:hr>"
                                 "</x:TrackPointExtension>"),
  };
  // Each kind is followed by the plain point of index 0. A sensor value that a reader carried over
  // from the first point to the next would show up in the second.
  for (size_t i = 0; i < trkpts.size(); ++i) {
    ExpectSameImport("track point " + std::to_string(i), gpxtest::TrackDocument({trkpts[i], trkpts[0]}));
  }
  ExpectSameImport("every track point", gpxtest::TrackDocument(trkpts));
}

// Covers the spellings the XML Schema types allow for one value, and extensions that occur more
// than once, where both ways must choose the same element.
TEST_F(GpxImportPath, NumberAndTimeFormsAndRepeatedExtensionsImportAsTheWholeDocumentDoes) {
  // The extensions come first here because most forms vary only them. The helper expects the
  // attributes before the children, so the last two arguments change places in the call.
  const auto point = [](const std::string& extensions, const std::string& children = std::string(),
                        const std::string& attributes = "lat=\"47.5\" lon=\"8.5\"") {
    return gpxtest::TrackPointElement(extensions, attributes, children);
  };
  // The prefix gpxtpx is not declared here, so the document put around the point has to declare
  // it.
  const auto v1 = [](const std::string& content) {
    return "<gpxtpx:TrackPointExtension>" + content + "</gpxtpx:TrackPointExtension>";
  };
  // Some values as they should be understood: " 070 " is 70 and not octal 56, "9<!-- x -->0" is 90
  // because a comment does not end the text, and 24:00:00 on 1 June is midnight at the start of 2
  // June. The times at the ends belong to a signed 32-bit count of seconds: 1901-12-13T20:45:52Z
  // is -2147483648, and 17:14:07+14:00 is 03:14:07Z, which is 2147483647.
  const std::vector<std::string> trkpts = {
      // Numbers and times in every form their types allow (a form a schema refuses fails
      // the read, which must fail alike).
      point("", "<ele> +0012.50 </ele><time> 2014-06-01T10:00:00.123456Z </time>", "lat=\" +47.50 \" lon=\"-008.\""),
      point("", "<ele>-.5</ele><time>2014-06-01T10:00:00-05:30</time>", "lat=\"-0.0\" lon=\"179.999999999999999\""),
      point("", "<ele>4<!-- split -->5</ele><time>2014-06-01T10:00:00</time>"),
      point("", "<ele><![CDATA[7.25]]></ele><time>2014-06-01T24:00:00Z</time>"),
      // The ends of the times a stored point can hold.
      point("", "<time>1901-12-13T20:45:52Z</time>"),
      point("", "<time>2038-01-19T03:14:07.999+00:00</time>"),
      point("", "<time>2038-01-19T17:14:07+14:00</time>"),
      point(v1("<gpxtpx:atemp>INF</gpxtpx:atemp><gpxtpx:wtemp>-INF</gpxtpx:wtemp><gpxtpx:depth>NaN</gpxtpx:depth>")),
      point(v1("<gpxtpx:atemp> 2.5E-1 </gpxtpx:atemp><gpxtpx:depth>1e3</gpxtpx:depth><gpxtpx:hr> 070 </gpxtpx:hr>"
               "<gpxtpx:cad>+5</gpxtpx:cad>")),
      point(v1("<gpxtpx:hr><![CDATA[99]]></gpxtpx:hr><gpxtpx:cad>9<!-- x -->0</gpxtpx:cad>")),
      // The first TrackPointExtension v1 counts, and alone; one nested in another's
      // extensions is not the point's.
      point(v1("<gpxtpx:hr>100</gpxtpx:hr>") + v1("<gpxtpx:hr>120</gpxtpx:hr><gpxtpx:cad>3</gpxtpx:cad>") +
            "<gpxx:TrackPointExtension><gpxx:Temperature>9</gpxx:Temperature></gpxx:TrackPointExtension>"),
      point(v1("<gpxtpx:Extensions><gpxx:TrackPointExtension><gpxx:Temperature>9</gpxx:Temperature>"
               "</gpxx:TrackPointExtension></gpxtpx:Extensions>")),
      point("<gpxtpx:hr>5</gpxtpx:hr><gpxx:TrackPointExtension><gpxx:Depth>2</gpxx:Depth></gpxx:TrackPointExtension>"),
      // GpxExtensions v3 before v2, and v2 alone.
      point("<gpxx2:TrackPointExtension><gpxx2:Temperature>1</gpxx2:Temperature><gpxx2:Depth>2</gpxx2:Depth>"
            "</gpxx2:TrackPointExtension><gpxx:TrackPointExtension><gpxx:Temperature>3</gpxx:Temperature>"
            "</gpxx:TrackPointExtension><gpxx:TrackPointExtension><gpxx:Depth>4</gpxx:Depth></gpxx:TrackPointExtension>"),
      point("<gpxx2:TrackPointExtension><gpxx2:Depth>-2.5</gpxx2:Depth></gpxx2:TrackPointExtension>"),
      // The first pressure and acceleration elements count, the last power; a repeated
      // offset keeps its first sample.
      point("<prs:PressureExtension><prs:bpres>1</prs:bpres></prs:PressureExtension><prs:PressureExtension>"
            "<prs:apres>2</prs:apres></prs:PressureExtension><pwr:PowerInWatts>100</pwr:PowerInWatts>"
            "<pwr:PowerInWatts> +250 </pwr:PowerInWatts>"),
      point("<acc:AccelerationExtension><acc:accel offset=\"7\" x=\"1e-3\" y=\"-INF\" z=\"NaN\"/><acc:accel "
            "offset=\"7\" x=\"2\" y=\"2\" z=\"2\"/><acc:accel offset=\" 65535 \" x=\"+.5\" y=\"0\" z=\"-0\"/>"
            "</acc:AccelerationExtension><acc:AccelerationExtension><acc:accel offset=\"1\" x=\"1\" y=\"1\" z=\"1\"/>"
            "</acc:AccelerationExtension><pwr:PowerInWatts>0</pwr:PowerInWatts>"),
      // Every child a track point may have, around the ones that are read.
      point(v1("<gpxtpx:hr>80</gpxtpx:hr>"),
            "<ele>1</ele><time>2014-06-01T10:00:00Z</time><magvar>10</magvar><geoidheight>2</geoidheight>"
            "<name>n</name><cmt>c</cmt><desc>d</desc><src>s</src><link href=\"http://example.com/\"><text>t</text>"
            "</link><sym>x</sym><type>t</type><fix>3d</fix><sat>7</sat><hdop>1</hdop><vdop>2</vdop><pdop>3</pdop>"
            "<ageofdgpsdata>4</ageofdgpsdata><dgpsid>5</dgpsid>"),
  };
  // Each form gets its own document because a refused form ends the read and would hide the forms
  // behind it. The second point is form 0, which is itself one with padded and signed numbers.
  for (size_t i = 0; i < trkpts.size(); ++i) {
    ExpectSameImport("track point form " + std::to_string(i), gpxtest::TrackDocument({trkpts[i], trkpts[0]}));
  }
}

// No row says whether its file should be read or refused. The test asks only that both ways agree,
// in the items stored as well as in the error's line and message.
TEST_F(GpxImportPath, DamagedAndUnusualFilesFailOrImportAsTheWholeDocumentDoes) {
  const std::string full = gpxtest::FullGpx11();
  // Changes the first occurrence in the full sample. The text looked for must occur in it, since
  // replace throws out_of_range for the position find returns otherwise.
  const auto replaced = [&](const std::string& what, const std::string& with) {
    std::string text = full;
    text.replace(text.find(what), what.size(), with);
    return text;
  };
  const std::string log = gpxtest::TrackLog(30, true);
  // Changes the last occurrence instead, so that many good points come before the damage and the
  // items stored up to there are compared as well. Putting 91 behind lat=" turns a latitude such
  // as 47.5 into 9147.5.
  const auto logReplaced = [&](const std::string& what, const std::string& with) {
    std::string text = log;
    text.replace(text.rfind(what), what.size(), with);
    return text;
  };
  // The name becomes a reference, and the next line declares its entity. The reference is well
  // formed only with that declaration.
  std::string entity = replaced("<name>Peak<", "<name>&peak;<");
  // Skips the three characters of "?>" and the line break, so the document type stands after the
  // XML declaration and before the root element, where XML requires it.
  entity.insert(entity.find("?>\n") + 3, "<!DOCTYPE gpx [<!ENTITY peak \"Peak\">]>\n");
  // In the rows with control characters the escape ends at the first character that is no hex
  // digit: "\x01x" is the character 1 followed by the letter x. A digit or a letter from a to f
  // written directly behind it would become part of the escape.
  const struct {
    const char* what;
    std::string content;
  } rows[] = {
      {"no namespace", "<gpx version=\"1.1\" creator=\"x\"/>"},
      {"not XML", "this is no XML at all"},
      {"empty file", ""},
      {"other namespace", "<kml xmlns=\"http://www.opengis.net/kml/2.2\"/>"},
      {"invalid GPX", "<gpx xmlns=\"" + gpxtest::kGpx11 + "\" version=\"1.1\" creator=\"x\"><wpt lon=\"1\"/></gpx>"},
      {"not well formed", "<gpx xmlns=\"" + gpxtest::kGpx11 + "\" version=\"1.1\" creator=\"x\"><wpt>"},
      {"cut short in the track", log.substr(0, log.size() * 2 / 3)},
      {"a latitude beyond a pole late in the track", logReplaced("lat=\"", "lat=\"91")},
      {"a bad heart rate late in the track", logReplaced("<gpxtpx:hr>", "<gpxtpx:hr>x")},
      {"an element out of place after the track", logReplaced("</trk>", "</trk><wpt lat=\"1\" lon=\"1\"/>")},
      {"control characters", gpxtest::FullGpx11("a\x02")},
      {"a control character in a track point", logReplaced("<ele>", "<ele>\x01")},
      {"a control character and a bad value", logReplaced("<ele>", "<ele>\x01x")},
      {"version 1.1 written 1.0.1", replaced("version=\"1.1\"", "version=\"1.0.1\"")},
      {"another encoding", replaced("UTF-8", "ISO-8859-1")},
      {"an internal entity", entity},
      {"a GPX 1.0.1 element", replaced("<extensions>", "<extensions><o:x xmlns:o=\"http://www.topografix.com/GPX/1/0/1\"/>")},
      {"a CDATA section and references", replaced("Summit cross", "<![CDATA[Summit <cross>]]> &#x263A; &amp;")},
  };
  for (const auto& row : rows) ExpectSameImport(row.what, row.content);
  // At least one run must have failed with a line number, or the comparison of error lines and
  // messages would have tested nothing.
  EXPECT_GT(mFailed, 0);
}

// The GPX files kept in the tree (the program's demo track, the export test's expected files).
TEST_F(GpxImportPath, TheTreesGpxFilesImportAsTheWholeDocumentDoes) {
  // The files are read from the source tree, so that tree has to be present when the test runs.
  const std::string source = tlx::test::SourceDir();
  for (const char* file : {"/resources/demo_track.gpx", "/libs/GPXEX/tests/data/export-mode0.gpx",
                           "/libs/GPXEX/tests/data/export-mode1.gpx", "/libs/GPXEX/tests/data/export-mode2.gpx"}) {
    const std::string document = gpxtest::ReadFile(source + file);
    // An empty text would fail alike both ways and so pass the comparison, which is why it stops
    // the test here.
    ASSERT_FALSE(document.empty()) << file;
    ExpectSameImport(file, document);
  }
  // The demo track is a plain track log: its points are scanned.
  const std::optional<gpxex::TrackPointScan_t> scan =
      gpxex::ScanTrackPoints(gpxtest::ReadFile(source + "/resources/demo_track.gpx"));
  // The scan returns an empty optional for a file it leaves to the full read, so this has to hold
  // before the count is looked at.
  ASSERT_TRUE(scan.has_value());
  // The number belongs to the demo track as it is stored; replacing that file means changing it
  // here.
  EXPECT_EQ(scan->taken, 601u);
  EXPECT_GT(mWithItems, 0);
}

// The quick scan takes the points of the forms it knows and gives every other file to the
// full read: either way the database and the errors are the whole-document reader's.
TEST_F(GpxImportPath, ScannedAndUnscannedTrackPointsImportAsTheWholeDocumentDoes) {
  const std::string m = gpxtest::kMaker;
  const std::string g = gpxtest::kGpx11;
  const auto doc = [](const std::vector<std::string>& trkpts) { return gpxtest::TrackDocument(trkpts); };
  // Writes the element itself, with the children first, so that the scan sees exactly the
  // characters given here. An extension has to be wrapped with ext below.
  const auto point = [](const std::string& children, const std::string& attributes = "lat=\"47.5\" lon=\"8.5\"") {
    return "<trkpt " + attributes + ">" + children + "</trkpt>";
  };
  const auto at = [&](const std::string& time) { return point("<ele>1</ele><time>" + time + "</time>"); };
  const auto ext = [&](const std::string& content) { return point("<extensions>" + content + "</extensions>"); };
  const auto v1 = [](const std::string& content) {
    return "<gpxtpx:TrackPointExtension>" + content + "</gpxtpx:TrackPointExtension>";
  };
  // A point the scan takes. In many of the refused rows it stands before the odd point, which
  // shows that one such point makes the scan give up the whole file, including the points it has
  // already passed.
  const std::string plain = point("<ele>2</ele>");
  const std::string log = gpxtest::TrackLog(25, true);
  // The last occurrence again, so the scan has gone through most of the log before it meets the
  // change.
  const auto logReplaced = [&](const std::string& what, const std::string& with) {
    std::string text = log;
    text.replace(text.rfind(what), what.size(), with);
    return text;
  };
  // The limits stand in pairs, one row on each side: heart rate 255 and 256, power 65535 and
  // 65536, zone +14:00 and +14:30, 29 February in 2000 and in 1900. Positions need more than a
  // comparison of doubles: 90.0000000000000000001 rounds to 90 but must be refused, while
  // 179.999999999999999 rounds to 180 but must be taken.
  const struct {
    const char* what;
    std::string document;
    // Whether ScanTrackPoints returns a result, which is not the same as the file being valid. The
    // row with a waypoint after the track is scanned and still fails, because what stands around
    // the points is validated as well.
    bool scanned;
  } rows[] = {
      // Forms the scan takes.
      {"track log", log, true},
      {"track log without sensors", gpxtest::TrackLog(10, false), true},
      {"empty and bare points", doc({"<trkpt lat=\"1\" lon=\"2\"/>", "<trkpt lon='2' lat='-1.25'></trkpt>"}), true},
      {"spaces everywhere",
       doc({"<trkpt\n lat=\"1\"\tlon = \"2\" >\r\n <ele> 12.5\n</ele >\n<time>\n2014-06-01T10:00:00Z </time\n></trkpt >"}),
       true},
      {"the bounds of positions",
       doc({point("", "lat=\"90\" lon=\"-180\""), point("", "lat=\"-90.000\" lon=\"179.999999999999999\""),
            point("", "lat=\"-0\" lon=\"000.5\"")}),
       true},
      {"times",
       doc({at("2014-06-01T10:00:00.999999999+14:00"), at("2014-06-01T10:00:00-05:30"), at("2014-06-01T10:00:59"),
            at("1969-12-31T23:59:59Z"), at("2016-02-29T00:00:00Z"), at("2000-02-29T23:59:59.5Z"),
            at("2038-01-19T03:14:07Z"), at("2038-01-19T17:14:07+14:00")}),
       true},
      {"TrackPointExtension v1",
       doc({ext(v1("<gpxtpx:atemp>-3.5</gpxtpx:atemp><gpxtpx:wtemp>12</gpxtpx:wtemp><gpxtpx:depth> 0.25 </gpxtpx:depth>"
                   "<gpxtpx:hr>0</gpxtpx:hr><gpxtpx:cad>255</gpxtpx:cad>")),
            ext("<gpxtpx:TrackPointExtension/>"), ext(v1("<gpxtpx:hr>070</gpxtpx:hr>") + v1("<gpxtpx:cad>5</gpxtpx:cad>")),
            ext(""), point("<extensions/>"), plain}),
       true},
      {"GpxExtensions v3 and declarations on the extension element",
       doc({ext("<gpxx:TrackPointExtension><gpxx:Temperature>20</gpxx:Temperature><gpxx:Depth>3</gpxx:Depth>"
                "</gpxx:TrackPointExtension>" + v1("<gpxtpx:hr>90</gpxtpx:hr>")),
            ext("<t:TrackPointExtension xmlns:t=\"" + m + "TrackPointExtension/v1\"><t:hr>1</t:hr></t:TrackPointExtension>"),
            ext("<TrackPointExtension xmlns=\"" + m + "GpxExtensions/v3\"><Depth>1</Depth></TrackPointExtension>"),
            ext("<gpxtpx:TrackPointExtension xmlns:gpxtpx=\"" + m + "GpxExtensions/v3\"><gpxtpx:Temperature>4"
                "</gpxtpx:Temperature></gpxtpx:TrackPointExtension>"),
            ext("<gpxx:TrackPointExtension/><gpxx:TrackPointExtension><gpxx:Depth>9</gpxx:Depth></gpxx:TrackPointExtension>")}),
       true},
      {"power",
       doc({ext("<pwr:PowerInWatts>100</pwr:PowerInWatts>" + v1("<gpxtpx:hr>90</gpxtpx:hr>") +
                "<pwr:PowerInWatts> 250\n</pwr:PowerInWatts>"),
            ext("<p:PowerInWatts xmlns:p=\"" + m + "PowerExtension/v1\">65535</p:PowerInWatts>"),
            ext("<pwr:PowerInWatts>0</pwr:PowerInWatts>"), plain}),
       true},
      {"segments, tracks and what stands around them",
       gpxtest::ImportDocument("<trk><name>A</name><trkseg>" + plain + "<!-- c --><?pi x?>" + plain +
                               "<extensions><gpxtpx:TrackPointExtension/></extensions></trkseg><trkseg/><trkseg>" +
                               plain + "</trkseg></trk><trk><trkseg>" + plain + "</trkseg></trk>"),
       true},
      // The rest does not validate: the full read's error.
      {"an element out of place after the track", logReplaced("</trk>", "</trk><wpt lat=\"1\" lon=\"1\"/>"), true},
      {"an unknown root attribute", logReplaced("creator=", "colour=\"red\" creator="), true},
      // Forms the scan leaves to the full read.
      {"a comment in a point", doc({point("<!-- x --><ele>1</ele>")}), false},
      {"a processing instruction in a point", doc({point("<?x y?><ele>1</ele>")}), false},
      {"CDATA in an elevation", doc({point("<ele><![CDATA[1]]></ele>")}), false},
      {"a character reference in a latitude", doc({point("", "lat=\"4&#55;\" lon=\"1\"")}), false},
      {"a latitude beyond a pole", doc({plain, point("", "lat=\"90.0000000000000000001\" lon=\"1\"")}), false},
      {"a longitude of 180", doc({plain, point("", "lat=\"1\" lon=\"180\"")}), false},
      {"a longitude below -180", doc({plain, point("", "lat=\"1\" lon=\"-180.01\"")}), false},
      {"numbers of other forms", doc({point("<ele>.5</ele>"), point("", "lat=\"+1\" lon=\"2.\"")}), false},
      {"a number with an exponent", doc({plain, point("<ele>1e3</ele>")}), false},
      {"an empty elevation", doc({plain, point("<ele/>")}), false},
      {"hour 24", doc({at("2014-06-01T24:00:00Z")}), false},
      {"the 30th of February", doc({plain, at("2014-02-30T10:00:00Z")}), false},
      {"the 29th of February 1900", doc({plain, at("1900-02-29T10:00:00Z")}), false},
      {"a zone beyond 14 hours", doc({plain, at("2014-06-01T10:00:00+14:30")}), false},
      {"a time of another form", doc({plain, at("2014-06-01T10:00Z")}), false},
      {"a heart rate above 255", doc({plain, ext(v1("<gpxtpx:hr>256</gpxtpx:hr>"))}), false},
      {"a signed heart rate", doc({plain, ext(v1("<gpxtpx:hr>+5</gpxtpx:hr>"))}), false},
      {"children out of order", doc({plain, ext(v1("<gpxtpx:cad>5</gpxtpx:cad><gpxtpx:hr>5</gpxtpx:hr>"))}), false},
      {"time before elevation", doc({plain, point("<time>2014-06-01T10:00:00Z</time><ele>1</ele>")}), false},
      {"an extension of another kind", doc({ext("<prs:PressureExtension><prs:apres>2</prs:apres></prs:PressureExtension>")}), false},
      {"a power above 65535", doc({plain, ext("<pwr:PowerInWatts>65536</pwr:PowerInWatts>")}), false},
      {"a signed power", doc({plain, ext("<pwr:PowerInWatts>+5</pwr:PowerInWatts>")}), false},
      {"an empty power", doc({plain, ext("<pwr:PowerInWatts/>")}), false},
      {"an extension of an undeclared prefix", doc({ext("<q:TrackPointExtension/>")}), false},
      {"an extension in GPX 1.1", doc({ext("<TrackPointExtension/>")}), false},
      {"an extension nested in v1", doc({ext(v1("<gpxtpx:Extensions/>"))}), false},
      {"another child", doc({point("<ele>1</ele><name>n</name>")}), false},
      {"another attribute", doc({plain, point("", "lat=\"1\" lon=\"1\" x=\"1\"")}), false},
      {"a namespace declaration on a point", doc({point("", "lat=\"1\" lon=\"1\" xmlns:q=\"urn:q\"")}), false},
      {"GPX 1.1 under a prefix",
       "<g:gpx xmlns:g=\"" + g + "\" version=\"1.1\" creator=\"t\"><g:trk><g:trkseg><g:trkpt lat=\"1\" lon=\"2\"/>"
       "</g:trkseg></g:trk></g:gpx>",
       false},
      {"GPX 1.1 under a second prefix as well",
       "<gpx xmlns=\"" + g + "\" xmlns:g=\"" + g + "\" version=\"1.1\" creator=\"t\"><trk><trkseg>" + plain +
           "<g:trkpt lat=\"1\" lon=\"2\"/></trkseg></trk></gpx>",
       false},
      {"a declaration on a segment", logReplaced("<trkseg>", "<trkseg xmlns:gpxtpx=\"urn:other\">"), false},
      {"a point after the segment's extensions",
       gpxtest::ImportDocument("<trk><trkseg>" + plain + "<extensions/>" + plain + "</trkseg></trk>"), false},
      {"a point in a track", gpxtest::ImportDocument("<trk>" + plain + "<trkseg>" + plain + "</trkseg></trk>"), false},
      {"a document type", [&] {
         // Insert works on a named string in which the position can be looked up first, so the
         // lambda builds the text and is called on the spot. The offset 3 again skips "?>" and the
         // line break.
         std::string text = doc({plain});
         return text.insert(text.find("?>\n") + 3, "<!DOCTYPE gpx>\n");
       }(), false},
      {"a control character in a point", logReplaced("<ele>", "<ele>\x01"), false},
      {"cut short in a point", log.substr(0, log.rfind("<gpxtpx:hr>") + 5), false},
  };
  for (const auto& row : rows) {
    // Checks which way a file goes. Without it, a scan that gave up on everything would still
    // pass, since the full read gives the same database.
    EXPECT_EQ(gpxex::ScanTrackPoints(row.document).has_value(), row.scanned) << row.what;
    // Made for taken and refused rows alike, so a change to the scan's forms needs the flag of the
    // row adjusted but no other expectation.
    ExpectSameImport(row.what, row.document);
  }
  EXPECT_GT(mFailed, 0);
}

}  // namespace gpxex_importpathtests
