// The program's schemas: each validates its hand-written sample under xmllint and under
// the program's own validating reader (Xerces, schemas loaded from the program's
// resources), and both refuse the same broken samples.
#include <gtest/gtest.h>

#include <string>

#include "BASE_Utf.h"
#include "GPXEX_Samples.h"
#include "GPXEX_TestSupport.h"
#include "XML_Exception.h"
#include "XML_IStream.h"
#include "XML_Reader.h"
#include "XML_SchemaList.h"

namespace gpxex_schematests {

// The reader's verdict with just this schema loaded.
bool XercesValid(const gpxtest::SchemaSample_t& sample, const std::string& path, std::wstring* message = nullptr) {
  // The resource is named by folder and file alone, without the directory that the xmllint path
  // gets from SchemaDir(); the lookup goes through the resources that SetUp installs.
  const std::wstring resource = base::string::FromUtf8(sample.folder + "/" + sample.file + ".xsd");
  xml::SchemaList_t schemas;
  // The list keeps to one schema, so the verdict cannot lean on another. `resource` is declared
  // before `schemas` and so outlives it, which keeps the raw pointer valid for as long as the list
  // exists.
  schemas.Add(xml::WideToXerces(base::string::FromUtf8(sample.ns)), {L"gpxex", resource.c_str()});
  try {
    xml::IFileStream_t stream(base::string::FromUtf8(path), xml::NamespaceMap_t());
    // Constructing the reader is the whole check: nothing is read from it afterwards, and getting
    // past this line counts as valid. Only a ParseException_t counts as a refusal; another
    // exception type leaves the function and fails the test.
    xml::Reader_t reader(stream.InputSource(), schemas);
    return true;
  } catch (const xml::ParseException_t& e) {
    // Written only on a refusal, so a caller's string stays as it was when the document is valid.
    if (message) *message = e.Message();
    return false;
  }
}

class GpxSchemas : public ::testing::Test {
 protected:
  void SetUp() override { gpxtest::UseProgramResources(); }
  gpxtest::Folder_t mFolder;
};

TEST_F(GpxSchemas, EachSchemaAcceptsItsSampleUnderBothValidators) {
  int index = 0;
  for (const gpxtest::SchemaSample_t& sample : gpxtest::SchemaSamples()) {
    // The running index gives each sample a file of its own in the shared folder, even where two
    // samples have the same schema folder.
    const std::string path = mFolder.File("sample" + std::to_string(index++) + ".xml");
    gpxtest::WriteFile(path, sample.document);
    std::string lint;
    // The GPX 1.1 sample carries every extension: xmllint checks it against all schemas.
    const std::string schema = sample.folder == "GPX11" ? gpxtest::AllSchemas(mFolder)
                                                        : gpxtest::SchemaDir() + "/" + sample.folder + "/" + sample.file + ".xsd";
    // EXPECT rather than ASSERT, so one refused sample does not hide the verdicts on those after
    // it.
    EXPECT_TRUE(gpxtest::XmllintValid(schema, path, &lint)) << sample.folder << "\n" << lint;
    std::wstring message;
    EXPECT_TRUE(XercesValid(sample, path, &message)) << sample.folder << " " << base::string::ToUtf8(message);
  }
}

TEST_F(GpxSchemas, BothValidatorsRefuseBrokenSamples) {
  const struct {
    const char* folder;
    const char* from;
    const char* to;
  } breaks[] = {
      {"GPX11", "<wpt lat=\"47.5\"", "<wpt lat=\"97.5\""},                  // latitude out of range
      {"GPX11", "<name>Peak</name><desc>", "<desc>x</desc><name>Peak</name><desc>"},  // order
      {"GPXX3", "<Proximity>10</Proximity>", "<Proximity>near</Proximity>"},
      {"GPXX3", "<DisplayMode>SymbolAndDescription", "<DisplayMode>Everything"},
      {"GPXX3", "<Subclass>0300FFFF", "<Subclass>0300FFF"},                   // odd hexBinary
      {"GPXX2", "<DisplayMode>SymbolOnly</DisplayMode>", ""},                 // (still valid: optional)
      {"TRKX1", "<hr>150</hr>", "<hr>300</hr>"},                              // beyond an unsigned byte
      {"TRPX1", "<StopDuration>PT1H", "<StopDuration>1 hour"},
      {"VPTMX1", "<TransportationMode>Automotive</TransportationMode>", ""},  // required
      {"VIDX1", " TrackSegmentIndex=\"0\"/><TimeIndex", "/><TimeIndex"},       // required attribute
      {"ACCX1", " z=\"9.81\"", ""},
      {"PWRX1", ">250<", ">-1<"},
      {"TMDX1", "<TripName>Alps</TripName>", ""},
  };
  int index = 0;
  for (const auto& broken : breaks) {
    // Each sample is taken by value because the edit below changes its text; the next row must
    // start from an unbroken document.
    for (gpxtest::SchemaSample_t sample : gpxtest::SchemaSamples()) {
      const size_t at = sample.document.find(broken.from);
      // The text is searched for in each sample of the row's folder, and a sample without it is
      // passed over. A row whose text occurs nowhere writes no file and leaves `index` one short.
      if (sample.folder != broken.folder || at == std::string::npos) continue;
      // Only the first occurrence is replaced, so a document that repeats the text is broken in
      // one place.
      sample.document.replace(at, std::string(broken.from).size(), broken.to);
      const std::string path = mFolder.File("broken" + std::to_string(index++) + ".xml");
      gpxtest::WriteFile(path, sample.document);
      const std::string schema = sample.folder == "GPX11"
                                     ? gpxtest::AllSchemas(mFolder)
                                     : gpxtest::SchemaDir() + "/" + sample.folder + "/" + sample.file + ".xsd";
      const bool lint = gpxtest::XmllintValid(schema, path);
      // The two validators are compared with each other here, and xmllint with the expected
      // verdict below; together the two checks pin both.
      EXPECT_EQ(XercesValid(sample, path), lint) << broken.folder << " " << broken.from;
      // Only the optional display mode may go.
      EXPECT_EQ(lint, std::string(broken.folder) == "GPXX2") << broken.folder << " " << broken.from;
      // One broken document for each row: without this, a second matching sample would raise
      // `index` again and upset the count below.
      break;
    }
  }
  // Shows that each row really found its text. If a sample is reworded so that one of the 13 rows
  // no longer matches, `index` ends at 12 and the test fails instead of quietly checking less.
  EXPECT_EQ(index, static_cast<int>(std::size(breaks)));
}

}  // namespace gpxex_schematests
