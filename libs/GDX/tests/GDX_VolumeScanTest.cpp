// The library's volume scan sorted into the cache's lists, over mount tables and sysfs
// trees the tests build: units with a readable, an unreadable or no description file,
// the allowed-path filter, and the parent unit of a card.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "BASE_Exception.h"
#include "BASE_String.h"
#include "DEV_VolumeFixtures.h"
#include "GDX_DescriptionFixtures.h"
#include "GDX_LibraryServices.h"
#include "GDX_LibraryServicesFixture.h"
#include "IOM_Volumes.h"
#include "TLX_TestFolder.h"
#include "impl/GDX_Drives.h"
#include "impl/GDX_RemovableMedia.h"

namespace gdx_volume_scan_test {

namespace fs = std::filesystem;
using dev_volume_fixtures::Machine_t;

std::wstring W(const std::string& text) { return base::string::WStringWithNSString(text); }

class GdxVolumeScan : public gdx_library_services_fixture::LibraryServicesTest_t {
 protected:
  std::string Volume(const std::string& name, const std::string& description = "") {
    const fs::path path = folder.Path() / "Volumes" / name;
    fs::create_directories(path);
    if (!description.empty()) Machine_t::Write(path / "Talvex" / "TalvexDevice.xml", description);
    return Machine_t::Escaped(path.string());
  }
  std::wstring Root(const std::string& name) const { return W((folder.Path() / "Volumes" / name).string()) + L"/"; }

  tlx::test::TempFolder_t folder{"gdx_scan_"};
  Machine_t machine{folder.Path() / "machine"};
};

TEST_F(GdxVolumeScan, VolumesGoToOneListEach) {
  const std::string valid = gdx_fixtures::FullUnit(2).Xml();
  machine.Add({Volume("UNIT", valid), "1-2", 0, true, "UNIT"});
  machine.Add({Volume("UNITCARD"), "1-2", 1, true, ""});
  machine.Add({Volume("BROKEN", "<Device>not a description"), "1-4", 0, true, ""});
  machine.Add({Volume("STICK"), "1-5", 0, true, ""});
  machine.Add({Volume("DISK", valid), "", 0, false, ""});  // not removable: never listed
  iom::SetVolumeSource(machine.Paths());

  // Read before any finder ran: scanned without a filter, and found from then on.
  EXPECT_TRUE(gdx::Drives().InaccessibleDevices().empty());
  EXPECT_TRUE(gdx::Drives().Found());
  EXPECT_EQ(gdx::Drives().MassStorage(), (gdx::VolumeGroup_t{{Root("UNIT"), L"UNIT"}}));
  EXPECT_EQ(gdx::Drives().RemovableMedia(),
            (gdx::VolumeGroup_t{{Root("STICK"), L"STICK"}, {Root("UNITCARD"), L"UNITCARD"}}));
  EXPECT_EQ(gdx::Drives().InvalidMassStorage(), (gdx::VolumeGroup_t{{Root("BROKEN"), L"BROKEN"}}));
  EXPECT_TRUE(gdx::Drives().OtherMedia().empty());

  // The card's parent is the unit on the same USB device; a stick has none.
  EXPECT_EQ(services.UsbDevicePathOfVolume(Root("UNITCARD")), Root("UNIT"));
  EXPECT_EQ(services.UsbDevicePathOfVolume(Root("STICK")), L"");
  gdx::RemovableMedia_t card(Root("UNITCARD"), L"UNITCARD");
  EXPECT_EQ(card.ParentDevicePath(), Root("UNIT"));
}

TEST_F(GdxVolumeScan, AllowedPathsCompareWholeComponents) {
  const fs::path volumes = folder.Path() / "Volumes";
  const std::wstring base = W(volumes.string());
  const struct {
    std::wstring allowed;
    bool ab;
    bool a;
  } cases[] = {
      {base + L"/A", false, true},     // "/Volumes/AB/" does not start with "/Volumes/A/"
      {base + L"/A/", false, true},    // a trailing "/" changes nothing
      {base + L"//A", false, true},    // nor do doubled slashes
      {base + L"/./A", false, true},
      {base, true, true},
      {base + L"/AB", true, false},
      {L"/elsewhere", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gdx::IsAllowedVolume(base + L"/AB/", {c.allowed}), c.ab) << c.allowed;
    EXPECT_EQ(gdx::IsAllowedVolume(base + L"/A/", {c.allowed}), c.a) << c.allowed;
  }
  EXPECT_TRUE(gdx::IsAllowedVolume(base + L"/AB/", {}));

  machine.Add({Volume("A"), "1-2", 0, true, ""});
  machine.Add({Volume("AB"), "1-3", 0, true, ""});
  iom::SetVolumeSource(machine.Paths());
  gdx::Drives().Find({base + L"/A"});
  EXPECT_EQ(gdx::Drives().RemovableMedia(), (gdx::VolumeGroup_t{{Root("A"), L"A"}}));
  EXPECT_EQ(gdx::Drives().InaccessibleDevices(), (gdx::VolumeGroup_t{{Root("AB"), L"AB"}}));
  // Find does not clear: a second scan adds to the lists.
  gdx::Drives().Find({});
  EXPECT_EQ(gdx::Drives().RemovableMedia().size(), 2u);
}

TEST(GdxSortVolumes, TheDescriptionFileOfARoot) {
  EXPECT_EQ(gdx::TalvexDeviceFilePath(L"/Volumes/U/"), L"/Volumes/U/Talvex/TalvexDevice.xml");
}

}  // namespace gdx_volume_scan_test
