// The placeholder of a unit with a broken description file and the part-number salvage.
#include <gtest/gtest.h>

#include <string>

#include <filesystem>

#include "BASE_String.h"
#include "GDX_DeviceXfer.h"
#include "GDX_InvalidXmlDevice.h"
#include "TUI_MessageBox.h"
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
      {"<Model><PartNumber>x</PartNumber></Model>" + std::string(10, ' '), L""},      // 51 bytes
      {"<Model><PartNumber>x</PartNumber></Model>" + std::string(11, ' '), L"x"},     // 52 bytes
      {std::string("<Model>\0<PartNumber>x</PartNumber></Model>", 42) + pad, L""},  // cut at the zero byte
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::wstring path = folder.MakeTextFile(std::string("d").append(std::to_string(n++)).append(".xml"), c.text);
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

// A placeholder over a folder standing for the unit's volume.
class FolderPlaceholder_t : public gdx::InvalidXmlDevice_t {
 public:
  explicit FolderPlaceholder_t(const std::wstring& root) : InvalidXmlDevice_t(L"Unit", L"") {
    SetFileXferIntf(std::make_unique<gdx::DeviceXfer_t>(root, L"Unit"));
  }
};

TEST(GdxInvalidXmlDevice, UpdateAndMapLocationsOnTheVolume) {
  tlx::test::TempFolder_t folder;
  const std::wstring root = base::string::WStringWithNSString(folder.Path().string()) + L"/";
  FolderPlaceholder_t unit(root);
  EXPECT_EQ(unit.VolumePrefix(), root);
  EXPECT_EQ(unit.LocationForUpdate(), root + L"Talvex/TUPDATE.TCD");
  std::filesystem::create_directories(folder.Path() / ".system");  // the name in other letters
  EXPECT_EQ(unit.LocationForUpdate(), root + L".System/TUPDATE.TCD");
  folder.MakeTextFile("Map/a.img", "a");
  folder.MakeTextFile("Talvex/sub/b.IMG", "b");
  folder.MakeTextFile("Talvex/c.txt", "c");
  EXPECT_EQ(unit.MapLocations(), (std::vector<std::wstring>{root + L"Talvex/sub/b.IMG", root + L"Map/a.img"}));
  struct SilentBox_t : tui::MessageBoxIntf_t {
    int Ask(const std::wstring&, unsigned int) override { return 0; }
  } box;
  EXPECT_FALSE(unit.SupportsMapXfer(box));
}

}  // namespace
