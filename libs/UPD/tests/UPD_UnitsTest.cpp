// Device update records: requests from products, records from answers.
#include <gtest/gtest.h>

#include "UPD_TestSupport.h"
#include "UPD_Units.h"

namespace upd_unitstest {

// The extra elements go between the version and the file, where the tests put change descriptions
// and notes. Each update has a size of 10, so a record's total is ten times its updates.
std::string UnitUpdate(int region, int major, int minor, const std::string& description = "Software",
                       const std::string& extra = "", const std::string& location = "https://example.invalid/a/f.rgn") {
  return "<Update><Description>" + description + "</Description><RequestedRegionId>" + std::to_string(region) +
         "</RequestedRegionId><Version><VersionMajor>" + std::to_string(major) + "</VersionMajor><VersionMinor>" +
         std::to_string(minor) + "</VersionMinor><BuildType>Beta</BuildType></Version>" + extra +
         "<UpdateFile><Location>" + location + "</Location><Size>10</Size></UpdateFile></Update>";
}

// The text passes through the validating reader, so a test's input has to satisfy the unit schema
// before a record is made from it.
updunit3::Response_t Response(const std::string& updates, const char* part = "006-B1234-00") {
  const xml::WildcardPtr_t root = updtest::Read(
      updtest::UnitResponses(std::string("<Response><RequestedPartNumber>") + part +
                             "</RequestedPartNumber><LicenseLocation>https://example.invalid/l</LicenseLocation>" +
                             updates + "</Response>"),
      updtest::UnitMap());
  EXPECT_NE(root.Get(), nullptr);
  return root.Make<updunit3::Responses_t>().responses.at(0);
}

// Both products share one part number, which lets a test see which of them a record picks.
const std::vector<upd::UnitProduct_t> kProducts = {upd::UnitProduct_t(L"a", L"Cam A", L"006-B1234-00", L"USB"),
                                                   upd::UnitProduct_t(L"b", L"Cam B", L"006-B1234-00", L"Card")};

TEST(UpdUnits, RegionsAndProducts) {
  // The minor number is padded to two digits, so 3 and 5 read "3.05", distinct from "3.40".
  EXPECT_EQ(upd::UnitRegion_t(14, 3, 5).VersionString(), L"3.05");
  EXPECT_EQ(upd::UnitRegion_t(14, 3, 40).VersionString(), L"3.40");
  EXPECT_LT(upd::UnitRegion_t(14, 2, 99).Version(), upd::UnitRegion_t(14, 3, 0).Version());
  // Product numbers are padded to at least four digits; a fifth digit is kept.
  EXPECT_EQ(upd::UnitProduct_t::CreatePartNumber(42), L"006-B0042-00");
  EXPECT_EQ(upd::UnitProduct_t::CreatePartNumber(12345), L"006-B12345-00");
  upd::UnitProduct_t product(L"a", L"Cam", uint16_t{42}, L"Serial");
  EXPECT_EQ(product.PartNumber(), L"006-B0042-00");
  // The product's version is that of region 14. Without one the text is empty, and adding region 3
  // alone would not supply it.
  EXPECT_EQ(product.ProductVersionString(), L"");
  product.AddRegion(upd::UnitRegion_t(3, 1, 0));
  product.AddRegion(upd::UnitRegion_t(14, 2, 7));
  EXPECT_EQ(product.ProductVersionString(), L"2.07");
  const updunit3::Request_t request = product.CreateRequest();
  // A product made with "Serial" asks the service for "Card".
  EXPECT_EQ(request.transferType.Value(), L"Card");
  EXPECT_EQ(request.regions.size(), 2u);
  // A region number above 127 goes to the signed byte bit for bit.
  EXPECT_EQ(upd::UnitRegion_t(200, 1, 0).CreateRegion().regionId.Value(), static_cast<int8_t>(200));
}

TEST(UpdUnitsDeathTest, AnotherTransferTypeIsABrokenPrecondition) {
  // The transfer type is compared with its case: "USB" is accepted above, while "usb" ends the
  // process.
  EXPECT_DEATH(upd::UnitProduct_t(L"Cam", L"Cam", L"006-B1234-00", L"usb"), "");
}

TEST(UpdUnits, RecordsFromAnswers) {
  // Region 14 comes twice, as 3.05 and 3.40, and three updates of 10 make the total of 30.
  const upd::UnitFirmwareUpdate_t record(
      Response(UnitUpdate(14, 3, 5, "Main (region file only) x", "<ChangeDescription>A%20b+c</ChangeDescription>") +
               UnitUpdate(2, 1, 0, "(WebFetcher) hidden", "<Notes>%C3%A9t%C3%A9</Notes>") +
               UnitUpdate(14, 3, 40, "Later ", "<ChangeDescription>d%C3%A9j%C3%A0 vu</ChangeDescription>")),
      kProducts);
  EXPECT_EQ(record.productName, L"Cam A");  // the first product of that part number
  EXPECT_EQ(record.licenceLocation, L"https://example.invalid/l");
  EXPECT_EQ(record.versionText, L"3.40");  // the later region 14 wins
  EXPECT_EQ(record.totalSize, 30u);
  ASSERT_EQ(record.regionUpdates.size(), 3u);
  // The text is cut where the bracketed marker begins; the space before it stays.
  EXPECT_EQ(record.regionUpdates[0].description, L"Main ");
  // Both "%20" and "+" decode to a space.
  EXPECT_EQ(record.regionUpdates[0].changeDescription.Value(), L"A b c");
  // The answer said Beta, yet the region reports Release.
  EXPECT_EQ(record.regionUpdates[0].region.BuildType(), L"Release");
  // Here the marker opens the text, so nothing is left of the description.
  EXPECT_EQ(record.regionUpdates[1].description, L"");
  // The escapes are UTF-8 bytes: C3 and A9 together give one character.
  EXPECT_EQ(record.regionUpdates[1].notes.Value(), L"\u00e9t\u00e9");
  // This entry, whose description is now empty, cannot be turned back into its XML type.
  EXPECT_THROW(record.regionUpdates[1].Xml(), base::except::OutOfRange_t);
  EXPECT_EQ(record.regionUpdates[2].changeDescription.Value(), L"d\u00e9j\u00e0 vu");
  // A text that is not plain ASCII stays as received.
  const upd::UnitFirmwareUpdate_t raw(Response(UnitUpdate(14, 1, 0, "M", "<ChangeDescription>\xC3\xA9+%20</ChangeDescription>")), kProducts);
  EXPECT_EQ(raw.regionUpdates[0].changeDescription.Value(), L"\u00e9+%20");
  // Without a region 14 a record's version reads "0.0", where a product's is empty.
  EXPECT_EQ(upd::UnitFirmwareUpdate_t(Response(UnitUpdate(3, 1, 0)), kProducts).versionText, L"0.0");
  // A plain try block, since the test also needs the part number the exception carries.
  try {
    upd::UnitFirmwareUpdate_t(Response("", "006-B9999-00"), kProducts);
    FAIL() << "accepted";
  } catch (const upd::InvalidResponse_t& e) {
    EXPECT_EQ(e.PartNumber(), L"006-B9999-00");
  }
  EXPECT_THROW(upd::UnitFirmwareUpdate_t(Response(""), {}), upd::InvalidResponse_t);
}

TEST(UpdUnits, LocalCopiesOfARecord) {
  upd::UnitFirmwareUpdate_t record(
      Response(UnitUpdate(14, 3, 5, "Main", "", "https://example.invalid/a/file.rgn?x=1") +
               UnitUpdate(2, 1, 0, "Other", "", "https://example.invalid/a/noext")),
      kProducts);
  // The new name is the part number with the extension of the old location. The query "?x=1" is
  // dropped first, and a location without an extension yields a name without one.
  record.MakeRegionPathsRelative(L"/tmp/fw/");
  EXPECT_EQ(record.regionUpdates[0].location, L"/tmp/fw/006-B1234-00.rgn");
  EXPECT_EQ(record.regionUpdates[1].location, L"/tmp/fw/006-B1234-00");
  xml::OStringStream_t stream;
  record.Write(stream);
  EXPECT_TRUE(updtest::XmllintValid(updtest::UnitSchema(), stream.Str())) << stream.Str();
  EXPECT_NE(stream.Str().find("UnitSoftwareUpdatev3.xsd"), std::string::npos);
}

TEST(UpdUnits, AControlCharacterInADecodedTextFailsTheWriteCleanly) {
  // "%10" decodes to a character no XML document can hold: the local copy is refused with
  // the XML layer's error, not a crash.
  const upd::UnitFirmwareUpdate_t record(
      Response(UnitUpdate(14, 3, 5, "Main", "<ChangeDescription>A%10b+c</ChangeDescription>")), kProducts);
  // The literal is split because "b" is a hexadecimal digit and would otherwise be read as part of
  // the escape.
  EXPECT_EQ(record.regionUpdates[0].changeDescription.Value(), L"A\x10" L"b c");
  xml::OStringStream_t stream;
  EXPECT_THROW(record.Write(stream), xml::Exception_t);
}

}  // namespace upd_unitstest
