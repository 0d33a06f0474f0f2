// The described unit's answers taken from its parsed description file and its transfer.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "BASE_Exception.h"
#include "GDX_InvalidXmlDevice.h"
#include "GDX_TalvexXmlDevice.h"
#include "GDX_TestSupport.h"
#include "impl/GDX_MSTORIdentifiers.h"

namespace gdx_talvexxmldevicetest {

// A transfer whose absolute paths lie under a fixed root.
class RootXfer_t : public gdx::DeviceXferIntf_t {
 public:
  // An empty path gives "/vol/", the value the test expects as the volume prefix.
  std::wstring AbsolutePath(const std::wstring& path) const override { return L"/vol/" + path; }
  bool FileExists(const std::wstring&) const override { return false; }
  std::wstring RelativePath(const std::wstring& path) const override { return path; }
};

// A minimal concrete unit that fills the inherited holders directly, with no real device behind
// it.
class Unit_t : public gdx::TalvexXmlDevice_t {
 public:
  Unit_t(gdx_test::Reader_t file, bool withTransfer) {
    mDescriptionFile = std::move(file);
    if (withTransfer) mTransfer = std::make_unique<RootXfer_t>();
    mDisplayName = L"Unit";
    GetDeviceModelType();
  }
  // Leaves the copying to the base class, whose treatment of the holders is checked at the end of
  // the first test.
  Unit_t(const Unit_t& other) = default;
  std::wstring DisplayName() const override { return mDisplayName; }
  // Returns nothing, so a location the test gets from `LocationForXfer` cannot have come from
  // here.
  std::vector<std::wstring> LocationsForXfer(const std::wstring&, const std::wstring&, const std::wstring&,
                                             const std::wstring&, int) const override {
    return {};
  }
};

TEST(GdxTalvexXmlDevice, AnswersFromTheDescriptionFileAndTheTransfer) {
  tlx::test::TempFolder_t folder;
  gdx_fixtures::Description_t description;
  gdx_fixtures::File_t gpx;
  gpx.identifier = gdx_fixtures::kGpx11;
  gpx.path = "Talvex/GPX";
  gpx.baseName = "Current";
  description.dataTypes = {{"GPSData", {gpx}}};
  const std::wstring path = folder.MakeTextFile("Talvex/TalvexDevice.xml", description.Xml());

  const Unit_t unit(gdx_test::Open(path), true);
  EXPECT_EQ(unit.ModelDescription(), L"Trailmaster 500");
  EXPECT_EQ(unit.ReceiveUnitId(), 3456789012u);
  EXPECT_EQ(unit.ModelType(), 0);
  EXPECT_EQ(unit.VolumePrefix(), L"/vol/");
  // The declared folder, base name and extension give Talvex/GPX/Current.gpx, and the transfer
  // puts /vol/ in front. The declared name "Current" wins over the "Temp" passed in.
  EXPECT_EQ(unit.LocationForXfer(L"GPSData", gdx::gcGPX, L"Talvex", L"Temp", gdx::Send), L"/vol/Talvex/GPX/Current.gpx");
  // An undeclared data type gives an empty text, not the bare volume prefix.
  EXPECT_EQ(unit.LocationForXfer(L"Undeclared", gdx::gcGPX, L"Talvex", L"Temp", gdx::Send), L"");
  // The call runs in a child process, so the test goes on after its death; the empty pattern
  // accepts any error output.
  EXPECT_DEATH((void)unit.XmlFilePath(), "");

  // A copy keeps the model type but none of the holders.
  const Unit_t copy(unit);
  // Without its holders the copy has to answer with empty values and must not fail.
  EXPECT_EQ(copy.VolumePrefix(), L"");
  EXPECT_EQ(copy.ModelDescription(), L"");
  EXPECT_TRUE(copy.Capabilities().empty());
  EXPECT_EQ(copy.LocationForXfer(L"GPSData", gdx::gcGPX, L"Talvex", L"Temp", gdx::Send), L"");
}

TEST(GdxTalvexXmlDevice, SalvagesThePartNumberOfAWrittenDescriptionCutShort) {
  tlx::test::TempFolder_t folder;
  const std::string text = gdx_fixtures::Description_t().Xml();
  // Losing the last 12 characters removes the root's end tag, so the text is no longer well-formed
  // XML. The part number stands earlier and is still there to be found.
  const std::wstring path = folder.MakeTextFile("broken.xml", text.substr(0, text.size() - 12));
  EXPECT_EQ(gdx::PartNumberFromInvalidXml(path), L"006-B1234-00");
}

}  // namespace gdx_talvexxmldevicetest
