// The two update schemas' documents: what our classes write validates under xmllint with
// our schemas, our validating reader and xmllint agree on a table of documents, and the
// value rules hold when values are made in code.
#include <gtest/gtest.h>

#include "BASE_Exception.h"
#include "UPD_TestSupport.h"

namespace upd_documentstest {

using updtest::kPcNs;
using updtest::kUnitNs;

// Two requests that differ in build type and last argument. The second puts 65535 in the first
// version field, which the schema still accepts; the table of verdicts below shows 70000 refused.
updpc2::Requests_t PcRequests() {
  xml::Vector_t<updpc2::Request_t> requests;
  requests.push_back(updpc2::Request_t(updpc2::PartNumber_t(L"006-A1234-12"),
                                       updpc2::Version_t(1, 4, 2, 0, updpc2::BuildType_t(L"Release")), 0));
  requests.push_back(updpc2::Request_t(updpc2::PartNumber_t(L"006-A1234-11"),
                                       updpc2::Version_t(65535, 0, 7, 9, updpc2::BuildType_t(L"Beta")), 1033));
  return updpc2::Requests_t(requests);
}

// The region is a signed byte, so negative numbers are possible and 127 is the highest. The bare
// braces pass default values for the parts these tests leave out.
updunit3::Update_t UnitUpdate(int8_t region) {
  return updunit3::Update_t(updunit3::NonEmptyString_t(L"Camera software"), region, {},
                            updunit3::Version_t(3, 5, updunit3::BuildType_t(L"Release")), {}, {},
                            updunit3::DownloadFile_t(L"https://example.invalid/f.rgn", 12u));
}

TEST(UpdDocuments, WrittenRequestsAndResponsesValidateWithOurSchemas) {
  const std::string pc = updtest::Write(PcRequests());
  EXPECT_TRUE(updtest::XmllintValid(updtest::PcSchema(), pc)) << pc;
  // The whole start tag is compared, closing bracket included, so the namespace must be the
  // default one, without a prefix, and no other attribute may follow it.
  EXPECT_NE(pc.find(std::string("<Requests xmlns=\"") + kPcNs + "\">"), std::string::npos) << pc;
  EXPECT_EQ(pc.find("schemaLocation"), std::string::npos);
  // A reverse search from position 0 can match only at the very start, so this says that the text
  // does not begin with a UTF-8 byte order mark.
  EXPECT_EQ(pc.rfind("\xEF\xBB\xBF", 0), std::string::npos);

  xml::Vector_t<updunit3::Region_t> regions;
  // One positive and one negative region. A signed byte put into a stream as it stands comes out
  // as a character, so the searches below for the digits 14 and -3 also hold the writer to
  // printing a number.
  regions.push_back(updunit3::Region_t(14, updunit3::Version_t(3, 60, updunit3::BuildType_t(L"Release"))));
  regions.push_back(updunit3::Region_t(-3, updunit3::Version_t(0, 1, updunit3::BuildType_t(L"Internal"))));
  xml::Vector_t<updunit3::Request_t> requests;
  requests.push_back(
      updunit3::Request_t(updunit3::PartNumber_t(L"006-B1234-00"), updunit3::TransferType_t(L"Card"), regions));
  // An empty list of regions must leave the element out altogether, and the schema has to accept
  // that.
  requests.push_back(updunit3::Request_t(updunit3::PartNumber_t(L"006-B0042-00"), updunit3::TransferType_t(L"USB"),
                                         xml::Vector_t<updunit3::Region_t>()));
  const std::string unit = updtest::Write(updunit3::Requests_t(requests));
  EXPECT_TRUE(updtest::XmllintValid(updtest::UnitSchema(), unit)) << unit;
  EXPECT_NE(unit.find("<RegionId>14</RegionId>"), std::string::npos);
  EXPECT_NE(unit.find("<RegionId>-3</RegionId>"), std::string::npos);
  // A Request without Region: PartNumber and TransferType only.
  EXPECT_NE(unit.find("<PartNumber>006-B0042-00</PartNumber>\n    <TransferType>USB</TransferType>\n  </Request>"),
            std::string::npos)
      << unit;

  // Empty documents are roots without children.
  const std::string empty = updtest::Write(updpc2::Requests_t(xml::Vector_t<updpc2::Request_t>()));
  EXPECT_TRUE(updtest::XmllintValid(updtest::PcSchema(), empty)) << empty;
  // The closing bracket in the search text matters: "<Requests" of the root does not match
  // "<Request>", so a hit could only be a child.
  EXPECT_EQ(empty.find("<Request>"), std::string::npos);

  // A local Responses document names its schema's location.
  xml::Vector_t<updunit3::Update_t> updates;
  updates.push_back(UnitUpdate(14));
  xml::Vector_t<updunit3::Response_t> responses;
  responses.push_back(updunit3::Response_t(updunit3::PartNumber_t(L"006-B1234-00"), L"https://example.invalid/l", {},
                                           updates));
  // The second argument is what brings the schema's address into the root. The PC requests above
  // were made without one, and their text has no schemaLocation.
  const std::string local =
      updtest::Write(updunit3::Responses_t(responses, xml::OptXercesString_t(updunit3::gXmlSchemaAddress)));
  EXPECT_TRUE(updtest::XmllintValid(updtest::UnitSchema(), local)) << local;
  // The attribute holds a pair, the namespace and then the address of its schema, parted by one
  // space.
  EXPECT_NE(local.find(std::string("xsi:schemaLocation=\"") + kUnitNs +
                       " http://www.talvex.com/xmlschemas/UnitSoftwareUpdatev3.xsd\""),
            std::string::npos)
      << local;
}

// Both readers get the same text, and each is held to the expected verdict, not just to the
// other's. A mistake shared by both therefore shows, and the failing line tells which of them
// strayed.
TEST(UpdDocuments, OurReaderAndXmllintGiveTheSameVerdicts) {
  // Valid fragments shared by the unit rows, so that a refused row differs from the accepted one
  // in a single place.
  const std::string version = "<Version><VersionMajor>1</VersionMajor><VersionMinor>2</VersionMinor>"
                              "<BuildType>Release</BuildType></Version>";
  const std::string file = "<UpdateFile><Location>x</Location><Size>5</Size></UpdateFile>";
  // The first member picks the schema, the last is the verdict. The part numbers fail by a
  // lower-case letter, a first group of two characters and one of four, so the pattern must cover
  // the whole text. 70000 is beyond the 65535 of a version field, region 200 is beyond the 127 of
  // a signed byte, and an empty Description breaks the rule of at least one character.
  const struct {
    bool unit;
    std::string text;
    bool valid;
  } cases[] = {
      {false, updtest::PcResponses(""), true},
      {false, updtest::PcResponses(updtest::PcResponse("006-A1234-12", updtest::PcUpdate("3.0.0.0", "Beta"))), true},
      {false, updtest::PcResponses(updtest::PcResponse("006-a1234-12", "")), false},
      {false, updtest::PcResponses(updtest::PcResponse("06-A1234-12", "")), false},
      {false, updtest::PcResponses(updtest::PcResponse("X006-A1234-12", "")), false},
      {false, updtest::PcResponses(updtest::PcResponse("006-A1234-12", updtest::PcUpdate("3.0.0.0", "release"))), false},
      {false, updtest::PcResponses(updtest::PcResponse("006-A1234-12", updtest::PcUpdate("70000.0.0.0", "Beta"))), false},
      {false, updtest::PcResponses("<Response/>"), false},
      {false, updtest::UnitResponses(""), false},  // another namespace
      {true, updtest::UnitResponses("<Response><RequestedPartNumber>006-B1234-00</RequestedPartNumber>"
                                    "<LicenseLocation>l</LicenseLocation><Update><Description>d</Description>"
                                    "<RequestedRegionId>14</RequestedRegionId>" + version + file + "</Update></Response>"),
       true},
      {true, updtest::UnitResponses("<Response><RequestedPartNumber>006-B1234-00</RequestedPartNumber>"
                                    "<LicenseLocation>l</LicenseLocation><Update><Description></Description>"
                                    "<RequestedRegionId>14</RequestedRegionId>" + version + file + "</Update></Response>"),
       false},
      {true, updtest::UnitResponses("<Response><RequestedPartNumber>006-B1234-00</RequestedPartNumber>"
                                    "<LicenseLocation>l</LicenseLocation><Update><Description>d</Description>"
                                    "<RequestedRegionId>200</RequestedRegionId>" + version + file + "</Update></Response>"),
       false},
      {true, std::string("<Requests xmlns=\"") + kUnitNs + "\"><Request><PartNumber>006-B1234-00</PartNumber>"
                 "<TransferType>usb</TransferType></Request></Requests>", false},
      {true, std::string("<Requests xmlns=\"") + kUnitNs + "\"><Request><PartNumber>006-B1234-00</PartNumber>"
                 "<TransferType>USB</TransferType></Request></Requests>", true},
      {true, "not xml at all", false},
  };
  for (const auto& c : cases) {
    const bool xmllint = updtest::XmllintValid(c.unit ? updtest::UnitSchema() : updtest::PcSchema(), c.text);
    // A refused document shows as a null root, not as an exception. That holds for text that is no
    // XML too, so the loop runs through to its last row.
    const bool ours = updtest::Read(c.text, c.unit ? updtest::UnitMap() : updtest::PcMap()).Get() != nullptr;
    EXPECT_EQ(xmllint, c.valid) << c.text;
    EXPECT_EQ(ours, c.valid) << c.text;
  }
}

// Here no parser stands in front of the values: the constructors themselves have to throw. Both
// schemas' types are tried, since each has its own name for the same rule.
TEST(UpdDocuments, ValuesMadeInCodeKeepTheirRules) {
  // Letters and digits may stand in any of the three groups: the first is all digits in one text
  // and all letters in another.
  for (const wchar_t* good : {L"006-A1234-12", L"ABC-DEFGH-00", L"123-45678-90"}) {
    // The character pointer and the std::wstring go through different constructors, so every text
    // is tried both ways, one with each schema's type.
    EXPECT_NO_THROW(updpc2::PartNumber_t{good}) << good;
    EXPECT_NO_THROW(updunit3::PartNumber_t{std::wstring(good)}) << good;
  }
  // In turn: a lower-case letter, a first group one short, a leading space, a character too many
  // at the end, nothing at all, and underscores for hyphens. The space and the trailing letter
  // show that the text is neither trimmed nor matched in part.
  for (const wchar_t* bad : {L"006-a1234-12", L"06-A1234-12", L" 006-A1234-12", L"006-A1234-12x", L"", L"006_A1234_12"}) {
    EXPECT_THROW(updpc2::PartNumber_t{bad}, base::except::OutOfRange_t) << bad;
    EXPECT_THROW(updunit3::PartNumber_t{std::wstring(bad)}, base::except::OutOfRange_t) << bad;
  }
  // The names are compared with regard to case, so "release" is as wrong as a word that is not in
  // the list.
  EXPECT_THROW(updpc2::BuildType_t{L"release"}, base::except::OutOfRange_t);
  EXPECT_THROW(updunit3::BuildType_t{L"Final"}, base::except::OutOfRange_t);
  for (const wchar_t* type : {L"Release", L"Beta", L"Alpha", L"Internal"}) EXPECT_NO_THROW(updpc2::BuildType_t{type});
  EXPECT_THROW(updunit3::TransferType_t{L"usb"}, base::except::OutOfRange_t);
  for (const wchar_t* type : {L"Serial", L"USB", L"Card"}) EXPECT_NO_THROW(updunit3::TransferType_t{type});
  EXPECT_THROW(updunit3::NonEmptyString_t{L""}, base::except::OutOfRange_t);
  // The rule counts characters and does not trim, so a single space is enough.
  EXPECT_NO_THROW(updunit3::NonEmptyString_t{L" "});
}

// Goes both ways: the document is read, its optional parts are looked at, and the same objects are
// written again. An unset part must not come back as an empty element.
TEST(UpdDocuments, AnUpdateWithoutItsOptionalPartsReadsThemUnsetAndWritesWithoutThem) {
  const std::string text = updtest::UnitResponses(
      "<Response><RequestedPartNumber>006-B1234-00</RequestedPartNumber><LicenseLocation>l</LicenseLocation>"
      "<Update><Description>d</Description><RequestedRegionId>-3</RequestedRegionId><Version>"
      "<VersionMajor>1</VersionMajor><VersionMinor>2</VersionMinor><BuildType>Beta</BuildType></Version>"
      "<UpdateFile><Location>x</Location><Size>5</Size></UpdateFile></Update></Response>");
  const xml::WildcardPtr_t root = updtest::Read(text, updtest::UnitMap());
  // Asserted, like the two sizes below, because the lines after it use the root and index the
  // lists without a check of their own.
  ASSERT_NE(root.Get(), nullptr);
  const auto& responses = root.Make<updunit3::Responses_t>();
  ASSERT_EQ(responses.responses.size(), 1u);
  ASSERT_EQ(responses.responses[0].updates.size(), 1u);
  const updunit3::Update_t& update = responses.responses[0].updates[0];
  // Unset is a state of its own, apart from a text that is present but empty.
  EXPECT_FALSE(update.changeDescription.IsKnown());
  EXPECT_FALSE(update.notes.IsKnown());
  EXPECT_FALSE(update.updateFile.md5Sum.IsKnown());
  EXPECT_FALSE(responses.responses[0].additionalInfo.IsKnown());
  // The sign has to survive the reading here and the writing at the end of the test.
  EXPECT_EQ(update.requestedRegionId.Value(), -3);
  EXPECT_EQ(update.version.buildType.Value(), L"Beta");
  const std::string written = updtest::Write(responses);
  EXPECT_TRUE(updtest::XmllintValid(updtest::UnitSchema(), written)) << written;
  // The bare names are searched for, without brackets, so that a start tag, an end tag and an
  // empty element such as <Notes/> would all be found.
  for (const char* absent : {"ChangeDescription", "Notes", "MD5Sum", "AdditionalInfo"})
    EXPECT_EQ(written.find(absent), std::string::npos) << absent;
  EXPECT_NE(written.find("<RequestedRegionId>-3</RequestedRegionId>"), std::string::npos);

}

}  // namespace upd_documentstest

namespace upd_documentstest {

// A change description is HTML, which a service may send as a CDATA section set on lines
// of its own, or as escaped text and CDATA in turn: the value is the whole content.
TEST(UpdDocuments, ATextValueIsTheWholeOfItsTextAndCdataContent) {
  // The content is XML source and the value is what a reader must make of it. In the first row the
  // line breaks and the two spaces around the CDATA section belong to the value. In the second,
  // "&lt;p&gt;" becomes "<p>" while the CDATA part is taken as it stands, and the two are joined
  // in document order. In the third, adjacent sections join with nothing between them.
  const struct {
    const char* content;
    const wchar_t* value;
  } cases[] = {
      {"\n  <![CDATA[<p>New <b>gauges</b></p>]]>\n", L"\n  <p>New <b>gauges</b></p>\n"},
      {"&lt;p&gt;Intro&lt;/p&gt;<![CDATA[<ul><li>Maps</li></ul>]]>", L"<p>Intro</p><ul><li>Maps</li></ul>"},
      {"<![CDATA[<p>a</p>]]><![CDATA[<p>b</p>]]>", L"<p>a</p><p>b</p>"},
      {"plain", L"plain"},
  };
  for (const auto& c : cases) {
    // The content must reach the document unescaped. Were it escaped once more, "&lt;" would be
    // read back as those four characters and not as "<".
    const std::string update =
        updtest::PcUpdate("3.0.0.0", "Release", 1024, "https://example.invalid/App.deb", c.content);
    const std::string text = updtest::PcResponses(updtest::PcResponse("006-A1234-12", update));
    const xml::WildcardPtr_t root = updtest::Read(text, updtest::PcMap());
    ASSERT_NE(root.Get(), nullptr) << c.content;
    const auto& responses = root.Make<updpc2::Responses_t>();
    // The lists are indexed with at(), so a missing response or update ends in an exception and
    // not in a read beyond the list.
    EXPECT_EQ(responses.responses.at(0).updates.at(0).changeDescriptionFile.Value(), c.value) << c.content;
  }
}

}  // namespace upd_documentstest
