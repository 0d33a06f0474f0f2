// The placeholder of a unit with a broken description file and the part-number salvage.
#include <gtest/gtest.h>

#include <string>

#include "GDX_InvalidXmlDevice.h"
#include "TLX_TestFolder.h"

namespace {

TEST(GdxInvalidXmlDevice, SalvagesThePartNumberInsideTheModelElement) {
  tlx::test::TempFolder_t folder;
  const std::string pad(20, ' ');
  struct Case_t {
    std::string text;
    std::wstring expected;
  } const cases[] = {
      {"<Device><Model><PartNumber> 006-B1234-00 \n</PartNumber></Model>" + pad + "<broken", L"006-B1234-00"},
      {"<PartNumber>outside</PartNumber><Model><PartNumber>inner</PartNumber></Model>" + pad, L"inner"},
      {"<Model></Model><PartNumber>after</PartNumber>" + pad + pad, L""},     // not inside the model
      {"<Model><PartNumber>open" + pad + pad + pad, L""},                      // no closing tags
      {"<Model><PartNumber>x</PartNumber></Model>", L""},                      // shorter than 52 bytes
      {std::string(2100, ' ') + "<Model><PartNumber>late</PartNumber></Model>", L""},  // past 2048 bytes
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::wstring path = folder.MakeTextFile("d" + std::to_string(n++) + ".xml", c.text);
    EXPECT_EQ(gdx::PartNumberFromInvalidXml(path), c.expected) << c.text;
  }
  EXPECT_EQ(gdx::PartNumberFromInvalidXml(folder.PathOf("missing.xml")), L"");
}

TEST(GdxInvalidXmlDevice, OffersOnlyUpdatesAndTheFileInterfaces) {
  gdx::InvalidXmlDevice_t device(L"Unit", L"006-B1234-00");
  EXPECT_EQ(device.DisplayName(), L"Unit");
  EXPECT_EQ(device.PartNumber(), L"006-B1234-00");
  EXPECT_EQ(device.ModelType(), 0);
  EXPECT_EQ(device.Capabilities(), gdx::Capabilities_t{gdx::Capability_t::SendUpdates});
  EXPECT_TRUE(device.SupportsFileIntf());
  EXPECT_TRUE(device.SupportsFileLocationIntf());
  EXPECT_EQ(device.GetFileXferIntf(), nullptr);
}

}  // namespace
