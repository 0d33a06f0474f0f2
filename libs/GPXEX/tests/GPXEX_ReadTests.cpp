// Reading GPX files: every supported version, the clean-up of characters XML does not
// allow, the errors and the lines that tell them apart, and extension validation.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <xercesc/dom/DOMElement.hpp>

#include "GLO_XmlTransformer.h"
#include "GPXEX_Samples.h"
#include "GPXEX_TestSupport.h"
#include "WIN_Encoding.h"
#include "WIN_TempFile.h"
#include "XML_String.h"
#include "impl/GPXEX_Bindings.h"
#include "impl/GPXEX_Document11.h"
#include "impl/GPXEX_DocumentFactory.h"
#include "impl/GPXEX_Exception.h"
#include "impl/GPXEX_Utilities.h"

namespace gpxex_readtests {

// Base of the tests here: it supplies numbered input files and the cast to the GPX 1.1 tree.
// GoogleTest builds a new fixture for each test, so the folder and the counter start afresh every
// time.
class GpxRead : public ::testing::Test {
 protected:
  void SetUp() override { gpxtest::UseProgramResources(); }

  // Takes UTF-8 content and returns the wide path that the readers expect. The counter gives each
  // call its own name, in0.gpx, then in1.gpx, so a test can write several files without
  // overwriting one that it has already read.
  std::wstring Write(const std::string& content) {
    const std::string path = mFolder.File("in" + std::to_string(mCount++) + ".gpx");
    gpxtest::WriteFile(path, content);
    return base::string::FromUtf8(path);
  }

  // ReadDocument's result as the GPX 1.1 tree.
  static const gpx11::gpxType& Tree(const glo::AutoPtr<gpxex::DocumentIntf_t>& document) {
    // The caller gets a reference into the tree that the document holds, so the document has to
    // stay alive for as long as the result is used.
    const auto* gpx11 = dynamic_cast<const gpxex::Document11_t*>(document.get());
    EXPECT_NE(gpx11, nullptr);
    EXPECT_NE(gpx11->Tree(), nullptr);
    return *gpx11->Tree();
  }

  gpxtest::Folder_t mFolder;
  int mCount = 0;
};

// The waypoint, route and track that every sample carries.
void ExpectSampleItems(const gpx11::gpxType& gpx) {
  // ASSERT_ leaves only this helper, not the test that called it. The size checks come first
  // because the lines after them index into the sequences.
  ASSERT_EQ(gpx.wpt().size(), 1u);
  const gpx11::wptType& wpt = gpx.wpt()[0];
  EXPECT_DOUBLE_EQ(wpt.lat(), 47.5);
  EXPECT_DOUBLE_EQ(wpt.lon(), 8.5);
  EXPECT_EQ(*wpt.name(), L"Peak");
  EXPECT_EQ(*wpt.desc(), L"Summit cross");
  EXPECT_EQ(*wpt.sym(), L"Summit");
  // Both sides are reduced to seconds, so the comparison is between points in time and not between
  // two date types.
  EXPECT_EQ(gpxex::DateTimeConvert(*wpt.time()).Seconds(), glo::Time_t(2014, 6, 1, 12, 0, 0).Seconds());
  ASSERT_EQ(gpx.rte().size(), 1u);
  EXPECT_EQ(*gpx.rte()[0].name(), L"Way up");
  ASSERT_EQ(gpx.trk().size(), 1u);
  ASSERT_EQ(gpx.trk()[0].trkseg().size(), 1u);
  const auto& points = gpx.trk()[0].trkseg()[0].trkpt();
  ASSERT_EQ(points.size(), 2u);
  EXPECT_DOUBLE_EQ(*points[1].ele(), 1000);
}

// The extension elements stay plain DOM after reading; a typed object exists only once one is
// built from an element, as done below for heart rate and acceleration.
TEST_F(GpxRead, Gpx11KeepsItsExtensionsAsDom) {
  const glo::AutoPtr<gpxex::DocumentIntf_t> document = gpxex::ReadDocument(Write(gpxtest::FullGpx11()));
  const gpx11::gpxType& gpx = Tree(document);
  ExpectSampleItems(gpx);
  EXPECT_EQ(document->Encoding(), win::Utf8Encoding());
  EXPECT_EQ(dynamic_cast<const gpxex::Document11_t&>(*document).Mode(), gpxex::eWriteBothExtensions);
  // The first trackpoint's five extension elements, typed on demand from their DOM.
  const auto& any = gpx.trk()[0].trkseg()[0].trkpt()[0].extensions()->any();
  ASSERT_EQ(any.size(), 5u);
  EXPECT_EQ(xml::XercesString_t(any[0].getNamespaceURI()), gpxex::gcGpxTrkx1Namespace);
  // The typed classes are built directly from a DOM element, so the index has to match the
  // element's place in the sample: 0 is the track point extension, 3 the acceleration.
  const trkx1::TrackPointExtension_t heart(any[0]);
  EXPECT_EQ(static_cast<int>(*heart.hr()), 120);
  const accx1::AccelerationExtension_t acceleration(any[3]);
  ASSERT_EQ(acceleration.accel().size(), 1u);
  EXPECT_FLOAT_EQ(acceleration.accel()[0].z(), 9.8f);
  // ReadDocument11 reads the same file to the same tree.
  const glo::AutoPtr<gpxex::Document11_t> direct = gpxex::ReadDocument11(Write(gpxtest::FullGpx11()));
  ExpectSampleItems(*direct->Tree());
}

TEST_F(GpxRead, ExtensionsShareOneDocumentAndCopiesStandAlone) {
  // Declared outside the block so that it outlives the document, which is destroyed at the closing
  // brace.
  std::unique_ptr<gpx11::wptType> copy;
  {
    const glo::AutoPtr<gpxex::Document11_t> document = gpxex::ReadDocument11(Write(gpxtest::TrackLog(3)));
    const auto& points = document->Tree()->trk()[0].trkseg()[0].trkpt();
    ASSERT_EQ(points.size(), 3u);
    // One DOM document holds the extension elements of every point, not one document each.
    for (const gpx11::wptType& point : points) {
      ASSERT_TRUE(point.extensions());
      ASSERT_EQ(point.extensions()->any().size(), 1u);
      // Addresses are compared, not contents: every point has to refer to the very same DOM
      // document object as the first point.
      EXPECT_EQ(&point.extensions()->dom_document(), &points[0].extensions()->dom_document());
      EXPECT_EQ(point.extensions()->any()[0].getOwnerDocument(), &point.extensions()->dom_document());
    }
    // _clone returns a new object that the caller owns, hence the unique_ptr. The clone must bring
    // a DOM document of its own, otherwise its elements would dangle after the block.
    copy.reset(points[2]._clone());
    EXPECT_NE(&copy->extensions()->dom_document(), &points[0].extensions()->dom_document());
  }
  // The copy keeps its content after the document and its DOM are gone.
  ASSERT_EQ(copy->extensions()->any().size(), 1u);
  // The value comes from the third point, points[2], and is read only now, when just the clone's
  // own DOM can supply it.
  EXPECT_EQ(static_cast<int>(*trkx1::TrackPointExtension_t(copy->extensions()->any()[0]).hr()), 102);
}

TEST_F(GpxRead, OlderVersionsAreUpgraded) {
  for (const std::string& content : {gpxtest::Gpx10(), gpxtest::Gpx101()}) {
    const glo::AutoPtr<gpxex::DocumentIntf_t> document = gpxex::ReadDocument(Write(content));
    const gpx11::gpxType& gpx = Tree(document);
    ExpectSampleItems(gpx);
    ASSERT_TRUE(gpx.metadata());
    EXPECT_EQ(*gpx.metadata()->name(), L"Sample");
    EXPECT_EQ(*gpx.metadata()->author()->name(), L"Ann");
    EXPECT_EQ(gpx.metadata()->author()->email()->id(), L"ann");
    EXPECT_EQ(gpx.metadata()->author()->email()->domain(), L"example.org");
    ASSERT_EQ(gpx.metadata()->link().size(), 1u);
    EXPECT_EQ(*gpx.metadata()->link()[0].text(), L"Home");
    const gpx11::wptType& wpt = gpx.wpt()[0];
    ASSERT_EQ(wpt.link().size(), 1u);
    EXPECT_EQ(std::wstring(wpt.link()[0].href()), L"http://example.org/peak");
    // The extension GPX 1.0 kept inside the waypoint moved into its extensions.
    ASSERT_TRUE(wpt.extensions());
    ASSERT_EQ(wpt.extensions()->any().size(), 1u);
    EXPECT_DOUBLE_EQ(*gpxx3::WaypointExtension_t(wpt.extensions()->any()[0]).Proximity(), 25);
    EXPECT_EQ(*gpx.rte()[0].number(), 1u);
    // The GPX 1.0 form is not GPX 1.1.
    EXPECT_THROW(gpxex::ReadDocument11(Write(content)), gpxex::InvalidGpxFile_t);
  }
}

TEST_F(GpxRead, ControlCharactersAreDroppedByTheFullReaderOnly) {
  // The argument becomes the waypoint's description. With \x01 and \x1F removed, "Summit\x01
  // cross\x1F" is again "Summit cross", which is what ExpectSampleItems compares with. The space
  // after \x01 also ends the hex escape.
  const std::wstring path = Write(gpxtest::FullGpx11("Summit\x01 cross\x1F"));
  const glo::AutoPtr<gpxex::DocumentIntf_t> document = gpxex::ReadDocument(path);
  ExpectSampleItems(Tree(document));
  try {
    gpxex::ReadDocument11(path);
    // Reached only if no exception was thrown, which would mean that the strict reader had
    // accepted the control character.
    ADD_FAILURE() << "read";
  } catch (const gpxex::InvalidGpxFile_t& e) {
    EXPECT_EQ(e.Line(), 353);
    EXPECT_NE(e.Message().find(L"invalid character"), std::wstring::npos) << base::string::ToUtf8(e.Message());
  }
}

TEST_F(GpxRead, AControlCharacterAnywhereCostsNothingButItself) {
  // Inside an attribute value or a comment: a forgiving parser would drop or garble what
  // follows.
  const std::string full = gpxtest::FullGpx11();
  std::vector<std::string> inputs;
  inputs.push_back(full);
  const std::string point = "<trkpt lat=\"47.4\"";
  // Edits the copy in the vector, so full stays intact for the second input. Without the control
  // character the attribute is "47.4" again, the latitude checked in the loop below.
  inputs.back().replace(inputs.back().find(point), point.size(), "<trkpt lat=\"47.4\x01\"");
  inputs.push_back(full);
  inputs.back().insert(inputs.back().find("<wpt "), "<!-- \x1B -->");
  for (const std::string& input : inputs) {
    const glo::AutoPtr<gpxex::DocumentIntf_t> document = gpxex::ReadDocument(Write(input));
    ExpectSampleItems(Tree(document));
    // The latitude is checked apart from the sample items because ExpectSampleItems does not look
    // at the first track point's position.
    EXPECT_DOUBLE_EQ(Tree(document).trk()[0].trkseg()[0].trkpt()[0].lat(), 47.4);
  }
}

TEST_F(GpxRead, FailuresNameTheirReason) {
  // Proximity holds the word "near" where a number belongs, so the XML is well formed but the
  // extension does not fit its type.
  const std::string wptx = "<wptx1:WaypointExtension xmlns:wptx1=\"" + gpxtest::kMaker +
                           "WaypointExtension/v1\"><wptx1:Proximity>near</wptx1:Proximity></wptx1:WaypointExtension>";
  const std::string full = gpxtest::FullGpx11();
  // Puts the text in front of the first gpxx waypoint extension. With an empty string the result
  // equals full, which is why the track statistics row can use an offset found in full. The 24
  // characters it replaces are "<gpxtrkx:Distance>" (18) and "1234.5" (6).
  const auto withWaypointExtension = [&](const std::string& extension) {
    std::string text = full;
    text.insert(text.find("<gpxx:WaypointExtension"), extension);
    return text;
  };
  // ReadDocument's expected lines fall into three groups: 240 where no root element with a
  // namespace can be found, 279 where the namespace is not a GPX one, 310 where the root is GPX
  // but the content fails. ReadDocument11 reports 353 for all failures here except the extension
  // root, which gives 202.
  const struct {
    const char* what;
    std::string content;
    int readDocument;    // line of ReadDocument's error, 0 = reads
    int readDocument11;  // line of ReadDocument11's error, 0 = reads
    bool emptyText;
  } rows[] = {
      {"no namespace", "<gpx version=\"1.1\" creator=\"x\"/>", 240, 353, true},
      {"not XML", "this is no XML at all", 240, 353, true},
      {"empty file", "", 240, 353, true},
      {"other namespace", "<kml xmlns=\"http://www.opengis.net/kml/2.2\"/>", 279, 353, true},
      {"extension root", "<WaypointExtension xmlns=\"" + gpxtest::kMaker + "WaypointExtension/v1\"/>", 279, 202, true},
      {"invalid GPX", "<gpx xmlns=\"" + gpxtest::kGpx11 + "\" version=\"1.1\" creator=\"x\"><wpt lon=\"1\"/></gpx>",
       310, 353, false},
      {"not well formed", "<gpx xmlns=\"" + gpxtest::kGpx11 + "\" version=\"1.1\" creator=\"x\"><wpt>", 310, 353,
       false},
      {"malformed waypoint extension", withWaypointExtension(wptx), 310, 353, false},
      {"malformed track statistics are not validated",
       withWaypointExtension("") .replace(full.find("<gpxtrkx:Distance>1234.5"), 24, "<gpxtrkx:Distance>far"), 0, 0,
       false},
  };
  for (const auto& row : rows) {
    const std::wstring path = Write(row.content);
    // The reader is passed as a generic parameter because the two lambdas below have different
    // types; both go through the same checks.
    const auto check = [&](auto read, int line, const char* reader) {
      try {
        read(path);
        // Runs only when the read succeeded, so it fails for rows that expect an error. A row with
        // 0 that throws instead fails at the line comparison in the handler.
        EXPECT_EQ(line, 0) << row.what << " " << reader;
      } catch (const gpxex::InvalidGpxFile_t& e) {
        EXPECT_EQ(e.Line(), line) << row.what << " " << reader << " " << base::string::ToUtf8(e.Message());
        EXPECT_EQ(e.File(), "libs/GPXEX/impl/GPXEX_DocumentFactory");
        if (row.emptyText && line != 353) { EXPECT_TRUE(e.Message().empty()) << row.what; }
        if (!row.emptyText) { EXPECT_FALSE(e.Message().empty()) << row.what; }
      }
    };
    check([](const std::wstring& p) { gpxex::ReadDocument(p); }, row.readDocument, "ReadDocument");
    check([](const std::wstring& p) { gpxex::ReadDocument11(p); }, row.readDocument11, "ReadDocument11");
  }
}

// The input is GPX 1.0, so reading it needs the style sheet and therefore reaches the external
// tool.
TEST_F(GpxRead, XsltprocGetsTheFileAsOneArgumentWithoutNetworkOrValidation) {
  // A stand-in for xsltproc that records its arguments, one a line, and fails, so that the
  // in-process engine does the work.
  const std::string log = mFolder.File("arguments.txt");
  const std::string tool = mFolder.File("xsltproc");
  // "$@" in quotes keeps each argument whole, so a path with spaces still takes up one line of the
  // log. The exit status 1 is what makes the transformer turn to its own engine.
  gpxtest::WriteFile(tool, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + log + "'\nexit 1\n");
  ::chmod(tool.c_str(), 0700);
  // The path is set on the class and not on an object, so it would carry over into later tests. It
  // is set again right after the read, before the checks.
  glo::GLOXmlTransformer::SetXsltprocPathForTesting(tool);
  // Spaces, quotes, $(date) and a semicolon all mean something to a shell. If the path went
  // through a command line, it would be split or expanded and the log would not show it unchanged.
  const std::string input = mFolder.File("my 'track' $(date);.gpx");
  gpxtest::WriteFile(input, gpxtest::Gpx10());
  const glo::AutoPtr<gpxex::DocumentIntf_t> document = gpxex::ReadDocument(base::string::FromUtf8(input));
  glo::GLOXmlTransformer::SetXsltprocPathForTesting("");
  ExpectSampleItems(Tree(document));
  const std::string arguments = gpxtest::ReadFile(log);
  // The two options must stand next to each other in this order. --nonet keeps xsltproc from
  // fetching over the network, --novalid from loading the document type definition.
  EXPECT_NE(arguments.find("--nonet\n--novalid\n"), std::string::npos) << arguments;
  // The line breaks on both sides make this match a complete line, so the path has to be one whole
  // argument and not part of a longer one.
  EXPECT_NE(arguments.find("\n" + input + "\n"), std::string::npos) << arguments;
}

TEST_F(GpxRead, TheUpgradingStyleSheetRunsOnlyWhereItChangesSomething) {
  // A stand-in for xsltproc that records each call and fails, so that the in-process
  // engine does the work where the style sheet runs.
  const std::string log = mFolder.File("calls.txt");
  const std::string tool = mFolder.File("xsltproc");
  gpxtest::WriteFile(tool, "#!/bin/sh\necho call >> '" + log + "'\nexit 1\n");
  ::chmod(tool.c_str(), 0700);
  glo::GLOXmlTransformer::SetXsltprocPathForTesting(tool);
  const std::string full = gpxtest::FullGpx11();
  // Replaces the first occurrence only, in a copy of the sample. The searched text has to occur
  // there: otherwise find returns npos and replace throws std::out_of_range.
  const auto replaced = [&](const std::string& what, const std::string& with) {
    std::string text = full;
    text.replace(text.find(what), what.size(), with);
    return text;
  };
  // The first occurrence in the sample belongs to the waypoint, so an element added behind this
  // tag becomes the first child of the waypoint's extensions.
  const std::string extension = "<extensions>";
  const std::string oldNamespace = "http://www.topografix.com/GPX/1/0/1";
  // The last row spells the final slash as &#47;. A parser resolves it to the same GPX 1.0.1
  // namespace, but a plain search of the file's text for that namespace would not find it, and the
  // style sheet still has to run.
  const struct {
    const char* what;
    std::string content;
    bool styleSheet;
  } rows[] = {
      {"plain GPX 1.1", full, false},
      {"without a declaration", full.substr(full.find("<gpx")), false},
      {"byte-order mark, comment and instruction", "\xEF\xBB\xBF" + replaced("?>\n", "?>\n<!-- a -->\n<?pi x?>\n"),
       false},
      {"another encoding", replaced("UTF-8", "ISO-8859-1"), true},
      {"a GPX 1.0.1 element", replaced(extension, extension + "<o:x xmlns:o=\"" + oldNamespace + "\"/>"), true},
      {"a namespace spelled by references",
       replaced(extension, extension + "<o:x xmlns:o=\"http://www.topografix.com/GPX/1/0&#47;1\"/>"), true},
  };
  for (const auto& row : rows) {
    // The log must be gone before each read, since its mere existence is the evidence: the script
    // creates it on its first call. Removing a file that does not exist is no error.
    std::filesystem::remove(log);
    const glo::AutoPtr<gpxex::DocumentIntf_t> document = gpxex::ReadDocument(Write(row.content));
    ExpectSampleItems(Tree(document));
    EXPECT_EQ(std::filesystem::exists(log), row.styleSheet) << row.what;
  }
  glo::GLOXmlTransformer::SetXsltprocPathForTesting("");

  // What the style sheet does to such files is kept: the element moves to GPX 1.0. (A file
  // with a document type goes to the in-process engine alone; the import comparison tests
  // cover it.)
  for (const std::string& ns : {oldNamespace, std::string("http://www.topografix.com/GPX/1/0&#47;1")}) {
    const glo::AutoPtr<gpxex::DocumentIntf_t> document =
        gpxex::ReadDocument(Write(replaced(extension, extension + "<o:x xmlns:o=\"" + ns + "\"/>")));
    // A reference into the DOM that the document keeps alive. begin() is the inserted element,
    // ahead of the extensions that the sample already had.
    const xercesc::DOMElement& element = *Tree(document).wpt()[0].extensions()->any().begin();
    EXPECT_EQ(xml::XercesToWide(element.getNamespaceURI()), base::string::FromUtf8(gpxtest::kGpx10));
  }
}

TEST_F(GpxRead, TemporaryFilesAreRemoved) {
  // Counts the entries directly in the temporary folder whose names start with "gpx"; rfind with
  // position 0 can match only at the start. The inputs from Write begin with "in" and so are not
  // counted.
  const auto count = [] {
    int files = 0;
    std::error_code error;
    // With the error code overload, a folder that cannot be opened gives an empty range instead of
    // an exception.
    for (const auto& entry : std::filesystem::directory_iterator(
             base::string::ToUtf8(win::SmartTempFile_t::RootPath()), error)) {
      if (entry.path().filename().string().rfind("gpx", 0) == 0) ++files;
    }
    return files;
  };
  // Other files with this prefix may already be there, so the test compares with the number before
  // and does not expect zero.
  const int before = count();
  // Three ways through the reader: an upgrade from GPX 1.0, a file with a control character to
  // drop, and a foreign root that ends in an exception. The last one shows that the clean-up also
  // happens when reading fails.
  gpxex::ReadDocument(Write(gpxtest::Gpx10()));
  gpxex::ReadDocument(Write(gpxtest::FullGpx11("a\x02")));
  EXPECT_THROW(gpxex::ReadDocument(Write("<kml xmlns=\"urn:x\"/>")), gpxex::InvalidGpxFile_t);
  EXPECT_EQ(count(), before);
}

}  // namespace gpxex_readtests
