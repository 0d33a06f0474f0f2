// The description-file factory and its readers: choosing the reader by the root, the
// fallback read without extensions, rename, errors, and nothing fetched while reading.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "FIL_Exception.h"
#include "GDX_Exception.h"
#include "GDX_TestSupport.h"
#include "GLO_Exception.h"
#include "TLX_LoopbackServer.h"
#include "impl/GDX_TalvexDeviceFilev1.h"
#include "impl/GDX_TalvexDeviceFilev2.h"

namespace gdx_talvexdevicefiletest {

using gdx_fixtures::Description_t;
using gdx_test::Open;

// Holds a temporary folder for each test, which writes description XML into it, opens the file
// through `gdx_test::Open` and checks the reader or the exception that comes back. Several tests
// write one document after another under the same default name, so a path stands for whatever was
// written last and must be opened before the next `Write`.
class GdxDeviceFile : public ::testing::Test {
 protected:
  std::wstring Write(const std::string& xml, const std::string& name = "Talvex/TalvexDevice.xml") {
    return mFolder.MakeTextFile(name, xml);
  }
  // Shares its default name with `Write`, so `PathOf()` is the narrow form of the path that
  // `Write(xml)` returned, as xmllint and std::filesystem take it here.
  std::string PathOf(const std::string& name = "Talvex/TalvexDevice.xml") const { return (mFolder.Path() / name).string(); }
  // Returns the message of the expected refusal. The check of `File()` ties the error to the
  // factory and not to one of the readers. An exception of another type is not caught and fails
  // the test; a successful read is recorded as a failure and gives an empty text, so the caller
  // still runs on.
  std::wstring Invalid(const std::string& xml) {
    const std::wstring path = Write(xml);
    try {
      Open(path);
    } catch (const gdx::InvalidTalvexDeviceFile_t& e) {
      EXPECT_EQ(e.File(), "libs/GDX/impl/GDX_TalvexDeviceFileFactory");
      return e.Message();
    }
    ADD_FAILURE() << "read without error: " << xml;
    return std::wstring();
  }

  // Must stay declared before `mAllSchemas`: members are initialized in the order of declaration,
  // and `WriteAllSchemas` needs the finished folder.
  tlx::test::TempFolder_t mFolder{"gdx_devicefile_"};
  const std::string mAllSchemas = gdx_test::WriteAllSchemas(mFolder);
};

TEST_F(GdxDeviceFile, EachVersionGivesTheReaderOfItsRoot) {
  for (const int version : {1, 2}) {
    // Both versions are written without a namespace prefix and with the prefix "m", four documents
    // in all, so choosing the reader cannot depend on the literal spelling of the root tag.
    for (const std::string prefix : {"", "m"}) {
      Description_t d = gdx_fixtures::FullUnit(version);
      d.prefix = prefix;
      const std::wstring path = Write(d.Xml());
      EXPECT_TRUE(gdx_test::XmllintValid(mAllSchemas, PathOf())) << version << prefix;
      gdx_test::Reader_t reader = Open(path);
      ASSERT_TRUE(reader);
      // `Open` hands out the same type for both versions, so only a dynamic_cast can tell which
      // class was built; it gives null for a class that does not match.
      if (version == 1) {
        EXPECT_NE(dynamic_cast<gdx::TalvexDeviceFilev1_t*>(reader.Get()), nullptr);
      } else {
        EXPECT_NE(dynamic_cast<gdx::TalvexDeviceFilev2_t*>(reader.Get()), nullptr);
      }
      EXPECT_EQ(reader->ModelDescription(), L"Trailmaster 500");
      EXPECT_EQ(reader->PartNumber(), L"006-B1234-00");
      EXPECT_EQ(reader->ModelVersion(), 360);
      // Larger than 2147483647, so an id that passed through a signed 32-bit integer would show up
      // here as a wrong value.
      EXPECT_EQ(reader->UnitId(), 3456789012u);
      ASSERT_TRUE(reader->DisplayName().IsKnown());
      EXPECT_EQ(reader->DisplayName().Value(), L"Hiking Unit");
      // Every extension of the description is read in the first, full read.
      ASSERT_TRUE(reader->DeviceLimitsExtension().IsKnown());
      EXPECT_EQ(reader->DeviceLimitsExtension().Value().MaxRoutes.Value().Value(), 50u);
      ASSERT_TRUE(reader->CustomMapsExtension().IsKnown());
      EXPECT_EQ(reader->CustomMapsExtension().Value().AllowedFileType.size(), 2u);
      ASSERT_TRUE(reader->DeviceExtension().IsKnown());
      EXPECT_EQ(reader->DeviceExtension().Value().IMEI.Value().Value(), L"490154203237518");
      EXPECT_EQ(reader->DeviceExtension().Value().ActiveItem.at(0).Location.at(0).FileExtension.Value(), L"msg");
    }
  }
}

// Builds the readers directly, past the factory. Errors therefore arrive as
// `CommunicationsError_t` and not as the `InvalidTalvexDeviceFile_t` that the factory tests
// expect. The two files have names of their own because both must exist at once for the crossed
// reads.
TEST_F(GdxDeviceFile, ReadersBuiltFromAPathReadTheirOwnVersion) {
  const std::wstring one = Write(gdx_fixtures::FullUnit(1).Xml(), "one.xml");
  const std::wstring two = Write(gdx_fixtures::FullUnit(2).Xml(), "two.xml");
  gdx::TalvexDeviceFilev1_t v1(one);
  EXPECT_EQ(v1.UnitId(), 3456789012u);
  EXPECT_TRUE(v1.DeviceLimitsExtension().IsKnown());
  gdx::TalvexDeviceFilev2_t v2(two, xml::NamespaceMap_t());
  EXPECT_TRUE(v2.DeviceExtension().IsKnown());
  // Another version's file, or no XML at all, is a communication error.
  EXPECT_THROW(gdx::TalvexDeviceFilev1_t{two}, glo::CommunicationsError_t);
  // The extra parentheses keep the comma between the braces from splitting the macro's argument in
  // two; the preprocessor does not treat braces as grouping.
  EXPECT_THROW((gdx::TalvexDeviceFilev2_t{one, xml::NamespaceMap_t()}), glo::CommunicationsError_t);
  const std::wstring junk = Write("not xml", "junk.xml");
  try {
    gdx::TalvexDeviceFilev1_t reader(junk);
    ADD_FAILURE() << "read without error";
  } catch (const glo::CommunicationsError_t& e) {
    EXPECT_EQ(e.File(), "libs/GDX/impl/GDX_TalvexDeviceFilev1");
    EXPECT_NE(e.Message().find(L"Message: "), std::wstring::npos);
  }
}

TEST_F(GdxDeviceFile, ABrokenExtensionIsDroppedAndARenameWritesTheFileWithoutExtensions) {
  Description_t d = gdx_fixtures::FullUnit(2);
  // Only the limit extension is broken; the device extension beside it is good. Both are lost all
  // the same, because the second read takes no extension at all.
  d.deviceExtensions = gdx_fixtures::LimitExtension("many") + gdx_fixtures::DeviceExtensionV2();
  const std::wstring path = Write(d.Xml());
  // Confirms the premise: if this document were valid, the first read would succeed and the
  // fallback would go untested.
  EXPECT_FALSE(gdx_test::XmllintValid(mAllSchemas, PathOf()));
  gdx_test::Reader_t reader = Open(path);
  ASSERT_NE(dynamic_cast<gdx::TalvexDeviceFilev2_t*>(reader.Get()), nullptr);
  EXPECT_FALSE(reader->DeviceLimitsExtension().IsKnown());
  EXPECT_FALSE(reader->DeviceExtension().IsKnown());  // read as an unknown node too
  // Locations belong to the base description and survive the fallback. The file name N comes from
  // the call, while the folder D does not appear, since the file declares its own folder.
  EXPECT_EQ(reader->LocationForXfer(L"GPSData", L"http://www.topografix.com/GPX/1/1",
                                    L"D", L"N", gdx::Send),
            std::vector<std::wstring>{L"Talvex/GPX/N.gpx"});

  // The rename writes what the reader holds, and after the fallback that includes no extensions.
  // Dropping the broken one is also what makes the written file valid again, as the xmllint check
  // below shows.
  reader->Rename(L"Trail");
  const std::string written = mFolder.ReadTextFile("Talvex/TalvexDevice.xml");
  for (const char* element : {"LimitExtension", "DeviceExtension", "CustomMapsExtension", "DataTypeLocationExtension"}) {
    EXPECT_EQ(written.find(element), std::string::npos) << element << "\n" << written;
  }
  EXPECT_NE(written.find("Trail"), std::string::npos);
  EXPECT_TRUE(gdx_test::XmllintValid(mAllSchemas, PathOf())) << written;
  gdx_test::Reader_t again = Open(path);
  EXPECT_EQ(again->DisplayName().Value(), L"Trail");
  EXPECT_EQ(again->UnitId(), 3456789012u);
  EXPECT_EQ(again->UpdateFilePartNumbers(), reader->UpdateFilePartNumbers());
}

TEST_F(GdxDeviceFile, RenameKeepsRegisteredExtensionsAndCreatesTheDisplayName) {
  Description_t d = gdx_fixtures::FullUnit(2);
  // Without a display name in the file, the rename has to add the element and not just replace its
  // text. The xmllint check then covers its position as well, and the "ä" covers the encoding on
  // the way out and back.
  d.displayName.reset();
  const std::wstring path = Write(d.Xml());
  gdx_test::Reader_t reader = Open(path);
  EXPECT_FALSE(reader->DisplayName().IsKnown());
  reader->Rename(L"Trail ä");
  EXPECT_FALSE(reader->DisplayName().IsKnown());  // the reader keeps what it read
  const std::string written = mFolder.ReadTextFile("Talvex/TalvexDevice.xml");
  EXPECT_TRUE(gdx_test::XmllintValid(mAllSchemas, PathOf())) << written;
  // The unregistered extension is gone, the registered ones and the rest stay.
  EXPECT_EQ(written.find("urn:example:foreign"), std::string::npos);
  gdx_test::Reader_t again = Open(path);
  EXPECT_EQ(again->DisplayName().Value(), L"Trail ä");
  EXPECT_TRUE(again->DeviceLimitsExtension().IsKnown());
  EXPECT_TRUE(again->CustomMapsExtension().IsKnown());
  EXPECT_TRUE(again->DeviceExtension().IsKnown());
  EXPECT_EQ(again->ExternalLocationForXfer(L"SupplementalMaps", {}, gdx::Send).Value(), L"/ext maps");
  // `reader` still holds the state from before the rename, which makes it the reference for
  // everything the rename must leave alone.
  EXPECT_EQ(again->AllLocationsForReceiving(), reader->AllLocationsForReceiving());
  EXPECT_EQ(again->ProductInventory().Regions(), reader->ProductInventory().Regions());
}

TEST_F(GdxDeviceFile, AVersion1FileReturnsAVersion2DeviceExtension) {
  Description_t d = gdx_fixtures::FullUnit(1);
  // The two device extensions stand side by side, and the IMEI passed to the version 2 one shows
  // which of them was returned.
  d.deviceExtensions = gdx_fixtures::DeviceExtensionV1() + gdx_fixtures::DeviceExtensionV2("123456789012345");
  gdx_test::Reader_t reader = Open(Write(d.Xml()));
  ASSERT_NE(dynamic_cast<gdx::TalvexDeviceFilev1_t*>(reader.Get()), nullptr);
  ASSERT_TRUE(reader->DeviceExtension().IsKnown());
  EXPECT_EQ(reader->DeviceExtension().Value().IMEI.Value().Value(), L"123456789012345");
  // A version 1 DeviceExtension alone is never returned.
  d.deviceExtensions = gdx_fixtures::DeviceExtensionV1();
  EXPECT_FALSE(Open(Write(d.Xml()))->DeviceExtension().IsKnown());
}

TEST_F(GdxDeviceFile, FilesThatAreNoDescriptionFail) {
  // A valid extension element as the root.
  EXPECT_EQ(Invalid("<?xml version='1.0'?>\n" + gdx_fixtures::LimitExtension()), L"Unsupported Schema");
  // Not XML: the XML layer's text with severity, file, position and message.
  const std::wstring message = Invalid("this is not a description\n");
  // regex_match has to cover the whole text, and "." does not match a line break, so the message
  // must have exactly these three lines. The optional "Fatal " leaves the severity open.
  EXPECT_TRUE(std::regex_match(message, std::wregex(L"^(Fatal )?Error: \nFile Path: .*TalvexDevice\\.xml, line: [0-9]+, "
                                                    L"char: [0-9]+\nMessage: .+$")))
      << base::string::ToUtf8(message);
  // A description that breaks the base schema (no Id) fails in both reads.
  std::string noId = Description_t().Xml();
  // The 5 is the length of "</Id>", so the end tag goes too. With "<Id>" at 100 and "</Id>" at
  // 114, 114 + 5 - 100 = 19 characters are erased.
  noId.erase(noId.find("<Id>"), noId.find("</Id>") + 5 - noId.find("<Id>"));
  EXPECT_NE(Invalid(noId).find(L"Message: "), std::wstring::npos);
  EXPECT_FALSE(gdx_test::XmllintValid(mAllSchemas, PathOf()));
  // A file that does not exist.
  gdx::TalvexDeviceFileFactory_t factory;
  // A missing file raises the same exception type as unreadable content.
  EXPECT_THROW(factory.GetDeviceFile(mFolder.PathOf("missing.xml")), gdx::InvalidTalvexDeviceFile_t);
}

// A file larger than any description is refused before it is parsed, saying why; a
// description of exactly the limit is read.
TEST_F(GdxDeviceFile, AFileLargerThanAnyDescriptionIsRefusedUnparsed) {
  const size_t limit = gdx::TalvexDeviceFileFactory_t::kMaxDescriptionFileBytes;
  EXPECT_EQ(limit, 1048576u);
  const std::string open = "<!-- ", close = " -->\n";
  std::string xml = gdx_fixtures::FullUnit(2).Xml();
  // Guards the subtraction below, which is unsigned and would wrap to a huge length if the
  // description were already over the limit.
  ASSERT_LT(xml.size() + open.size() + close.size(), limit);
  // Pads with an XML comment after the root element, where XML allows one. Its delimiters take 5
  // characters each, so a description of 5000 characters gets 1048576 - 5000 - 10 = 1043566 fill
  // characters. The fill must not contain "--", which XML forbids inside a comment.
  xml += open + std::string(limit - xml.size() - open.size() - close.size(), 'x') + close;
  ASSERT_EQ(xml.size(), limit);
  EXPECT_NO_THROW(Open(Write(xml)));
  // Opens the file as it lies on disk, unlike `Invalid`, which would write it first and so undo
  // the resize further down.
  const auto refusal = [this] {
    try {
      Open(base::string::FromUtf8(PathOf()));
    } catch (const gdx::InvalidTalvexDeviceFile_t& e) {
      return e.Message();
    }
    return std::wstring(L"read without error");
  };
  // A trailing space is legal XML, so the single extra byte is the only possible reason for the
  // refusal.
  Write(xml + " ");
  EXPECT_EQ(refusal(),
            L"The device description file holds 1048577 bytes, more than the 1048576 bytes a description may take");
  // 30 MB, which would take the parser long to read, are not parsed at all.
  std::filesystem::resize_file(PathOf(), 30u << 20);
  EXPECT_EQ(refusal(),
            L"The device description file holds 31457280 bytes, more than the 1048576 bytes a description may take");
}

TEST_F(GdxDeviceFile, AMissingSchemaResourceIsNotConverted) {
  const std::filesystem::path bundle = mFolder.Path() / "bundle";
  std::filesystem::create_directories(bundle);
  std::filesystem::copy(gdx_test::SchemaDir(), bundle / "schemas", std::filesystem::copy_options::recursive);
  std::filesystem::remove(bundle / "schemas" / "DTLX1" / "DataTypeLocationExtension1.xsd");
  fnd::Bundle_t::ResetMainForTesting(bundle.string());
  const std::wstring path = Write(gdx_fixtures::FullUnit(2).Xml());
  // The fault lies in the installed schemas and not in the unit's file, so the exception must pass
  // through the factory unchanged.
  EXPECT_THROW(Open(path), fil::FileNotFound_t);
  // The main bundle is shared by the whole process, so it is reset before the test ends. Reading
  // the same file again then shows that the missing schema alone caused the error.
  fnd::Bundle_t::ResetMainForTesting();
  EXPECT_NO_THROW(Open(path));
}

TEST_F(GdxDeviceFile, ReadingFetchesNothingAndOpensNoOtherFile) {
  tlx::test::LoopbackServer_t server;
  mFolder.MakeTextFile("secret.txt", "SECRET-TEXT");
  const std::string secret = PathOf("secret.txt");
  Description_t d;
  d.displayName = "&e;";
  // Cuts off the first line so that a DOCTYPE can be put in front; an XML declaration may stand
  // only at the very start of a document.
  const std::string body = d.Xml().substr(d.Xml().find('\n') + 1);
  const std::string xsi = " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation=\"" +
                          gdx_fixtures::DeviceNamespace(2) + " " + server.Url("TalvexDevicev2.xsd") + "\"";
  std::string located = Description_t().Xml();
  // Places the attributes just before the ">" that closes the root's start tag.
  located.insert(located.find('>', located.find("<Device")), xsi);
  // In order: nested internal entities, where a has 10 characters, b 100 and e 1000; an entity
  // naming a local file; an entity naming a URL of the server; and a schema location pointing at
  // the server.
  const std::string documents[] = {
      "<!DOCTYPE Device [<!ENTITY a 'aaaaaaaaaa'><!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;'>"
      "<!ENTITY e '&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;'>]>\n" + body,
      "<!DOCTYPE Device [<!ENTITY e SYSTEM 'file://" + secret + "'>]>\n" + body,
      "<!DOCTYPE Device [<!ENTITY e SYSTEM '" + server.Url("e.txt") + "'>]>\n" + body,
      located,
  };
  for (const std::string& text : documents) {
    const std::wstring path = Write(text);
    // Reading and refusing are both accepted. What counts is that no foreign text gets in and that
    // the server, which is running and would count a request, sees none.
    try {
      gdx_test::Reader_t reader = Open(path);
      // Whatever was read, no entity brought in another file's text.
      if (reader->DisplayName().IsKnown()) {
        EXPECT_EQ(reader->DisplayName().Value().find(L"SECRET"), std::wstring::npos);
      }
    } catch (const gdx::InvalidTalvexDeviceFile_t&) {
    }
    EXPECT_EQ(server.Requests(), 0) << text;
  }
}

}  // namespace gdx_talvexdevicefiletest

namespace gdx_talvexdevicefiletest {

// Each schema the project writes compiles as a schema under xmllint: a document it does not
// declare fails to validate (status 3) instead of the schema failing to compile (status 5).
TEST(GdxSchemas, EachSchemaIsItselfValid) {
  tlx::test::TempFolder_t folder("gdx_schemas_");
  folder.MakeTextFile("other.xml", "<Other/>");
  const char* const schemas[] = {
      "MSTOR1/TalvexDevicev1.xsd",           "MSTOR2/TalvexDevicev2.xsd",
      "MSTORCM1/CustomMapsExtension.xsd",    "MSTORDL1/LimitExtension.xsd",
      "MSTORDX1/TalvexDeviceExtensionv1.xsd", "MSTORDX2/TalvexDeviceExtensionv2.xsd",
      "DTLX1/DataTypeLocationExtension1.xsd", "GADV1/TalvexAdventurev1.xsd",
  };
  for (const char* schema : schemas) {
    const std::string command = "xmllint --noout --nonet --schema '" + gdx_test::SchemaDir() + "/" + schema + "' '" +
                                (folder.Path() / "other.xml").string() + "' >/dev/null 2>&1";
    // std::system returns a wait status, so the exit code has to be unpacked first. A shell that
    // cannot find xmllint exits with 127, which fails the comparison too.
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << schema;
    EXPECT_EQ(WEXITSTATUS(status), 3) << schema;
  }
}

}  // namespace gdx_talvexdevicefiletest
