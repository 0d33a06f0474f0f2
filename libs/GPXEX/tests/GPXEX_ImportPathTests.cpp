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

namespace gpxex_importpathtests {

// A cancel test that fires from its `limit`-th question on and counts the questions.
class CountingCancel_t : public thr::CancelRequestedFunctor_t {
 public:
  explicit CountingCancel_t(int limit) : mLimit(limit) {}
  bool operator()() const override { return ++mAsked >= mLimit; }
  int Asked() const { return mAsked; }

 private:
  int mLimit;
  mutable int mAsked = 0;
};

// What one import left: the database's items, the cancel questions and the error.
struct Outcome_t {
  std::string items;
  int asked = 0;
  int errorLine = 0;
  std::string errorText;
};

// The parser's message without the place it names (a temporary copy's or the file's).
std::string MessageWithoutPlace(const std::wstring& message) {
  const std::string text = base::string::ToUtf8(message);
  const size_t at = text.find("\nMessage: ");
  return at == std::string::npos ? text : text.substr(at);
}

template <class Read>
Outcome_t Import(Read read, const std::wstring& path, int cancelAt) {
  Outcome_t outcome;
  gdb::Database_t database(gdb::Name_t(L"Test"), 20);
  CountingCancel_t cancel(cancelAt);
  try {
    read(path, cancel, database);
  } catch (const gpxex::InvalidGpxFile_t& e) {
    outcome.errorLine = e.Line();
    outcome.errorText = MessageWithoutPlace(e.Message());
  }
  outcome.items = gdbtest::Dump(database);
  outcome.asked = cancel.Asked();
  return outcome;
}

bool operator==(const Outcome_t& a, const Outcome_t& b) {
  return a.items == b.items && a.asked == b.asked && a.errorLine == b.errorLine && a.errorText == b.errorText;
}

class GpxImportPath : public ::testing::Test {
 protected:
  void SetUp() override {
    gpxtest::UseProgramResources();
    mProfiles.CurrentProfile(3);
    mSavedHandling = gdb::Registry().SegmentHandling().TryGet(gdb::SegmentHandling_t(0));
  }
  void TearDown() override { gdb::Registry().SegmentHandling().Set(mSavedHandling); }

  // Imports the document both ways and compares. A waypoint without a time of its own is
  // stamped with the time of reading, so the whole-document import runs before and after
  // the other: one of the two read within the same second.
  void ExpectSameImport(const std::string& what, const std::string& document) {
    const std::string file = mFolder.File("in" + std::to_string(mCount++) + ".gpx");
    gpxtest::WriteFile(file, document);
    const std::wstring path = base::string::FromUtf8(file);
    const struct {
      int handling;
      int cancelAt;
    } runs[] = {{0, 1000000}, {1, 1000000}, {2, 1000000}, {0, 3}};
    for (const auto [handling, cancelAt] : runs) {
      gdb::Registry().SegmentHandling().Set(gdb::SegmentHandling_t(handling));
      {
        // An import that itself spans a second boundary stamps its waypoints with two
        // different times: such a round is read again (a real difference shows in every round).
        Outcome_t before;
        Outcome_t outcome;
        bool same = false;
        for (int round = 0; round < 5 && !same; ++round) {
          before = Import(gpxex::ReadDatabaseFromWholeDocument, path, cancelAt);
          outcome = Import(gpxex::ReadDatabaseFromDocument, path, cancelAt);
          same = outcome == before || outcome == Import(gpxex::ReadDatabaseFromWholeDocument, path, cancelAt);
        }
        EXPECT_TRUE(same)
            << what << ", segment handling " << handling << ", cancel at " << cancelAt << "\nread:  " << outcome.errorLine
            << " " << outcome.errorText << " asked " << outcome.asked << "\n" << outcome.items
            << "\nwhole: " << before.errorLine << " " << before.errorText << " asked " << before.asked << "\n"
            << before.items;
        ++mCompared;
        if (outcome.errorLine != 0) ++mFailed;
        if (!outcome.items.empty()) ++mWithItems;
      }
    }
  }

  xml::Lib_t mLib;
  gdbtest::FakeProfileManager_t mProfiles;
  gdbtest::FakeProfileManager_t::Installed_t mInstalled{mProfiles};
  gpxtest::Folder_t mFolder;
  gdb::SegmentHandling_t mSavedHandling{};
  int mCount = 0;
  int mCompared = 0;
  int mFailed = 0;
  int mWithItems = 0;
};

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
  ExpectSameImport("tracks and segments",
                   gpxtest::ImportDocument(gpxtest::TrackElement("Ride", {3, 0, 2}, gpxtest::TrackExtensions()) +
                                           gpxtest::TrackElement("", {1}) + gpxtest::TrackElement("Empty", {}) +
                                           gpxtest::TrackElement("Ride", {4})));
  for (const gpxtest::SchemaSample_t& sample : gpxtest::SchemaSamples()) ExpectSameImport(sample.file, sample.document);
  EXPECT_GT(mWithItems, 0);
}

TEST_F(GpxImportPath, EveryKindOfTrackPointImportsAsTheWholeDocumentDoes) {
  const std::string m = gpxtest::kMaker;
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
  for (size_t i = 0; i < trkpts.size(); ++i) {
    ExpectSameImport("track point " + std::to_string(i), gpxtest::TrackDocument({trkpts[i], trkpts[0]}));
  }
  ExpectSameImport("every track point", gpxtest::TrackDocument(trkpts));
}

TEST_F(GpxImportPath, NumberAndTimeFormsAndRepeatedExtensionsImportAsTheWholeDocumentDoes) {
  const auto point = [](const std::string& extensions, const std::string& children = std::string(),
                        const std::string& attributes = "lat=\"47.5\" lon=\"8.5\"") {
    return gpxtest::TrackPointElement(extensions, attributes, children);
  };
  const auto v1 = [](const std::string& content) {
    return "<gpxtpx:TrackPointExtension>" + content + "</gpxtpx:TrackPointExtension>";
  };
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
  for (size_t i = 0; i < trkpts.size(); ++i) {
    ExpectSameImport("track point form " + std::to_string(i), gpxtest::TrackDocument({trkpts[i], trkpts[0]}));
  }
}

TEST_F(GpxImportPath, DamagedAndUnusualFilesFailOrImportAsTheWholeDocumentDoes) {
  const std::string full = gpxtest::FullGpx11();
  const auto replaced = [&](const std::string& what, const std::string& with) {
    std::string text = full;
    text.replace(text.find(what), what.size(), with);
    return text;
  };
  const std::string log = gpxtest::TrackLog(30, true);
  const auto logReplaced = [&](const std::string& what, const std::string& with) {
    std::string text = log;
    text.replace(text.rfind(what), what.size(), with);
    return text;
  };
  std::string entity = replaced("<name>Peak<", "<name>&peak;<");
  entity.insert(entity.find("?>\n") + 3, "<!DOCTYPE gpx [<!ENTITY peak \"Peak\">]>\n");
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
  EXPECT_GT(mFailed, 0);
}

}  // namespace gpxex_importpathtests
