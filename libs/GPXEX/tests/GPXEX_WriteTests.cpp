// Writing GPX 1.1: the written file validates under xmllint against the program's schemas,
// a plain XML reading (Python's own parser) finds the same names, points and times, and the file
// form reports an output it cannot create, keeps the previous file when cancelled or cut
// short, and runs its style sheets on the new file before it replaces the old one.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMText.hpp>

#include "GLO_XmlTransformer.h"
#include "GPXEX_Samples.h"
#include "GPXEX_TestSupport.h"
#include "THR_Cancel.h"
#include "WIN_FileOps.h"
#include "XML_Lib.h"
#include "impl/GPXEX_Bindings.h"
#include "impl/GPXEX_Document11.h"
#include "impl/GPXEX_DocumentFactory.h"
#include "impl/GPXEX_Utilities.h"

namespace gpxex_writetests {

constexpr size_t kPoints = 5;

// A GPX 1.1 tree built in code: one waypoint, one track of kPoints sample points, the
// first with a heart-rate extension element.
glo::AutoPtr<gpx11::gpxType> SampleTree() {
  glo::AutoPtr<gpx11::gpxType> gpx(new gpx11::gpxType(L"Talvex test"));
  gpx11::wptType wpt(gpx11::latitudeType(47.25), gpx11::longitudeType(-8.125));
  wpt.name(L"Pass & Peak");
  wpt.time(gpxex::DateTimeConvert(glo::Time_t(2014, 6, 1, 12, 30, 15)));
  wpt.sym(L"Summit");
  gpx->wpt().push_back(wpt);
  gpx11::trkType trk;
  trk.name(L"Ascent");
  gpx11::trksegType segment;
  for (size_t i = 0; i < kPoints; ++i) {
    const gpxtest::Point_t p = gpxtest::SamplePoint(i);
    gpx11::wptType point(gpx11::latitudeType(p.lat), gpx11::longitudeType(p.lon));
    point.ele(p.ele);
    point.time(gpxex::DateTimeConvert(glo::Time_t(2014, 6, 1, 10, 0, static_cast<uint16_t>(i))));
    segment.trkpt().push_back(point);
  }
  // The extension element is made in the extensions' own DOM document.
  gpx11::extensionsType extensions;
  xercesc::DOMDocument& dom = extensions.dom_document();
  const xml::XercesString_t ns = gpxex::gcGpxTrkx1Namespace;
  xercesc::DOMElement* element = dom.createElementNS(ns.c_str(), u"gpxtpx:TrackPointExtension");
  xercesc::DOMElement* hr = dom.createElementNS(ns.c_str(), u"gpxtpx:hr");
  hr->appendChild(dom.createTextNode(u"123"));
  element->appendChild(hr);
  extensions.any().push_back(element);
  segment.trkpt()[0].extensions(extensions);
  trk.trkseg().push_back(segment);
  gpx->trk().push_back(trk);
  return gpx;
}

// What the oracle prints for the sample tree.
std::string ExpectedOracleLines() {
  std::string lines = "wpt Pass & Peak 47.2500000 -8.1250000 2014-06-01T12:30:15Z\ntrk Ascent\n";
  for (size_t i = 0; i < kPoints; ++i) {
    const gpxtest::Point_t p = gpxtest::SamplePoint(i);
    char line[128];
    std::snprintf(line, sizeof line, "pt %.7f %.7f %.2f 2014-06-01T10:00:%02zuZ\n", p.lat, p.lon, p.ele, i);
    lines += line;
  }
  return lines;
}

class GpxWrite : public ::testing::Test {
 protected:
  void SetUp() override { gpxtest::UseProgramResources(); }

  // Writes the sample tree through the file form with the style sheets asked for.
  void WriteSample(const std::string& path, bool geocache, bool prefixes) {
    const thr::CancelRequestedFunctor_t cancel;
    gpxex::WriteDocumentFile(
        base::string::FromUtf8(path),
        [] {
          glo::AutoPtr<gpx11::gpxType> tree = SampleTree();
          return glo::AutoPtr<gpxex::Document11_t>(new gpxex::Document11_t(tree));
        },
        cancel, geocache, prefixes);
  }

  void ExpectValidAndReadable(const std::string& path) {
    std::string lint;
    EXPECT_TRUE(gpxtest::XmllintValid(gpxtest::AllSchemas(mFolder), path, &lint)) << lint;
    std::string oracle;
    tlx::test::SpawnOptions_t options;
    options.output = &oracle;
    const int status = tlx::test::Spawn(
        {"/usr/bin/python3", tlx::test::SourceDir() + "/libs/GPXEX/tests/gpx_oracle.py", path}, options);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(oracle, ExpectedOracleLines());
    // And the program reads it back, extension included.
    const glo::AutoPtr<gpxex::Document11_t> back = gpxex::ReadDocument11(base::string::FromUtf8(path));
    const auto& points = back->Tree()->trk()[0].trkseg()[0].trkpt();
    ASSERT_EQ(points.size(), kPoints);
    ASSERT_TRUE(points[0].extensions());
    EXPECT_EQ(static_cast<int>(*trkx1::TrackPointExtension_t(points[0].extensions()->any()[0]).hr()), 123);
  }

  // Writes the sample with a file-size limit of `bytes`; 0 when the write reported a file
  // error, 1 when it claimed success, 2 for any other error.
  int WriteUnderLimit(const std::string& path, rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
    const xml::Lib_t lib;
    try {
      WriteSample(path, false, false);
      return 1;
    } catch (const win::FileError_t&) {
      return 0;
    } catch (...) {
      return 2;
    }
  }

  // The text of an earlier export, longer than any write limit of the tests.
  static std::string PreviousExport() {
    std::string text = "<?xml version=\"1.0\"?>\n<gpx>\n";
    for (int i = 0; i < 200; ++i) text += "  <wpt lat=\"1\" lon=\"" + std::to_string(i) + "\"/>\n";
    return text + "</gpx>\n";
  }

  std::vector<std::string> FilesInFolder() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(mFolder.Path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  gpxtest::Folder_t mFolder;
};

TEST_F(GpxWrite, WrittenFileIsValidAndReadsBackTheSame) {
  const std::string path = mFolder.File("out.gpx");
  {
    glo::AutoPtr<gpx11::gpxType> tree = SampleTree();
    const gpxex::Document11_t document(tree);
    std::ofstream out(path, std::ios::binary);
    document.WriteFile(out);
  }
  const std::string text = gpxtest::ReadFile(path);
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"", 0), 0u) << text.substr(0, 80);
  EXPECT_NE(text.find("xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 "
                      "http://www.topografix.com/GPX/1/1/gpx.xsd\""),
            std::string::npos);
  EXPECT_NE(text.find("<time>2014-06-01T12:30:15Z</time>"), std::string::npos);
  EXPECT_NE(text.find("\n  <wpt"), std::string::npos);  // indented
  ExpectValidAndReadable(path);
}

TEST_F(GpxWrite, StyleSheetsRunInPlaceAndKeepTheFileReadable) {
  const std::string path = mFolder.File("prefixed.gpx");
  WriteSample(path, false, true);
  const std::string text = gpxtest::ReadFile(path);
  // The root binds the extension prefixes; the extension element uses its prefix.
  const std::string root = text.substr(text.find("<gpx "), text.find('>', text.find("<gpx ")) - text.find("<gpx "));
  EXPECT_NE(root.find("xmlns:gpxtpx=\"" + gpxtest::kMaker + "TrackPointExtension/v1\""), std::string::npos) << root;
  EXPECT_NE(root.find("xmlns:gpxx="), std::string::npos) << root;
  EXPECT_NE(text.find("<gpxtpx:TrackPointExtension>"), std::string::npos) << text;
  ExpectValidAndReadable(path);

  const std::string geocache = mFolder.File("geocache.gpx");
  WriteSample(geocache, true, true);
  const std::string geocacheText = gpxtest::ReadFile(geocache);
  EXPECT_NE(geocacheText.find("xmlns:groundspeak=\"http://www.groundspeak.com/cache/1/0\""), std::string::npos);
  ExpectValidAndReadable(geocache);
}

TEST_F(GpxWrite, AnOutputThatCannotBeCreatedIsReported) {
  const thr::CancelRequestedFunctor_t cancel;
  bool made = false;
  EXPECT_THROW(gpxex::WriteDocumentFile(
                   mFolder.WFile("missing/out.gpx"),
                   [&made] {
                     made = true;
                     return glo::AutoPtr<gpxex::Document11_t>(new gpxex::Document11_t(gpxex::eWriteBothExtensions));
                   },
                   cancel, true, true),
               win::FileError_t);
  EXPECT_FALSE(made);
}

// A cancelled export keeps the previous file byte for byte, and makes none where there was
// none; no temporary file stays behind.
TEST_F(GpxWrite, ACancelledWriteKeepsThePreviousFile) {
  const std::string previous = PreviousExport();
  const std::string path = mFolder.File("cancelled.gpx");
  gpxtest::WriteFile(path, previous);
  for (const std::string& file : {path, mFolder.File("new.gpx")}) {
    thr::CancelRequestedFunctor_t cancel;
    gpxex::WriteDocumentFile(
        base::string::FromUtf8(file),
        [&cancel] {
          cancel.Set();
          glo::AutoPtr<gpx11::gpxType> tree = SampleTree();
          return glo::AutoPtr<gpxex::Document11_t>(new gpxex::Document11_t(tree));
        },
        cancel, true, true);
  }
  EXPECT_EQ(gpxtest::ReadFile(path), previous);
  EXPECT_EQ(FilesInFolder(), std::vector<std::string>{"cancelled.gpx"});
}

using GpxWriteDeathTest = GpxWrite;

// A write that the file-size limit stops (as a full disk would) is reported, and the
// previous file is kept byte for byte. The limit applies in a child process only.
TEST_F(GpxWriteDeathTest, AWriteCutShortKeepsThePreviousFile) {
  const std::string previous = PreviousExport();
  const std::string path = mFolder.File("limited.gpx");
  gpxtest::WriteFile(path, previous);
  EXPECT_EXIT(std::_Exit(WriteUnderLimit(path, 512)),
              ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(gpxtest::ReadFile(path), previous);
  EXPECT_EQ(FilesInFolder(), std::vector<std::string>{"limited.gpx"});
  // Without the limit the same write replaces the file.
  const xml::Lib_t lib;
  WriteSample(path, false, false);
  EXPECT_NE(gpxtest::ReadFile(path), previous);
  ExpectValidAndReadable(path);
}

TEST_F(GpxWrite, AFailingInPlaceStyleSheetLeavesTheFileAsItWas) {
  const std::string path = mFolder.File("broken.gpx");
  gpxtest::WriteFile(path, "no XML here");
  EXPECT_THROW(glo::TransformXmlFile(base::string::FromUtf8(path), {L"gpxex", gpxex::stylesheets::gcAddPrefixes}),
               glo::XsltException_t);
  EXPECT_EQ(gpxtest::ReadFile(path), "no XML here");
}

TEST_F(GpxWrite, WritingWithoutATreeIsABrokenPrecondition) {
  const gpxex::Document11_t document(gpxex::eWriteBothExtensions);
  std::ostringstream out;
  EXPECT_DEATH(document.WriteFile(out), "");
}

}  // namespace gpxex_writetests
