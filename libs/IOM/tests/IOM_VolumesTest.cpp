// The volume scan over mount tables and sysfs trees the tests build: which volumes count,
// their names, the description file in any case of letters, and the volumes of one USB
// unit; one real tmpfs mount where the machine allows a private mount namespace.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "BASE_String.h"
#include "DEV_VolumeFixtures.h"
#include "IOM_Volumes.h"
#include "TLX_TestFolder.h"

namespace iom_volumes_test {

namespace fs = std::filesystem;
using dev_volume_fixtures::Disk_t;
using dev_volume_fixtures::Machine_t;

std::wstring W(const std::string& text) { return base::string::WStringWithNSString(text); }

std::vector<std::wstring> Paths(const iom::Disks_t& disks) {
  std::vector<std::wstring> paths;
  for (const iom::Disk_t& disk : disks) paths.push_back(iom::GetTalvexDevicePath(disk));
  return paths;
}

class IomVolumes : public ::testing::Test {
 protected:
  void TearDown() override { iom::SetVolumeSource(dev::VolumeSourcePaths_t()); }

  std::string Volume(const std::string& name) {
    const fs::path path = folder.Path() / "media" / name;
    fs::create_directories(path);
    return path.string();
  }

  tlx::test::TempFolder_t folder{"iom_volumes_"};
  Machine_t machine{folder.Path() / "machine"};
};

TEST_F(IomVolumes, RemovableVolumesNamesAndTheUnitsCard) {
  const std::string unit = Volume("UNIT");
  const std::string card = Volume("card");
  const std::string reader = Volume("READER CARD");
  const std::string internal = Volume("internal");
  const std::string nameless = Volume("nameless");
  // The description file in other letter cases than the usual ones.
  Machine_t::Write(fs::path(unit) / "talvex" / "TALVEXDEVICE.xml", "<Device/>");
  Machine_t::Write(fs::path(internal) / "Talvex" / "TalvexDevice.XML", "<Device/>");
  // A mount whose device sysfs does not know comes first: it is skipped, the rest scanned.
  machine.Line("8:250", Volume("gone"), "vfat", "/dev/sdx1");
  machine.Add({unit, "1-2", 0, true, "UNIT"});
  machine.Add({card, "1-2", 1, false, "Card\\x20A"});  // a USB unit's card reports 0
  machine.Add({folder.Path().string() + "/media/READER\\040CARD", "1-3", 0, true, ""});
  machine.Add({internal, "", 0, false, "INTERNAL"});
  machine.Add({nameless, "", 0, true, ""});
  iom::SetVolumeSource(machine.Paths());

  const unsigned long scans = iom::ScanCount();
  const iom::VolumeMap_t volumes = iom::FindAllRemovableVolumes();
  EXPECT_EQ(iom::ScanCount(), scans + 1);
  const iom::VolumeMap_t expected{{W(unit) + L"/", L"UNIT"},
                                  {W(card) + L"/", L"Card A"},
                                  {W(reader) + L"/", L"READER CARD"},  // the blank of the table kept
                                  {W(nameless) + L"/", L"nameless"}};
  EXPECT_EQ(volumes, expected);

  EXPECT_EQ(Paths(iom::FindAllTalvexDevices()), std::vector<std::wstring>{W(unit)});
  EXPECT_EQ(Paths(iom::FindAllRemovableMedia()), (std::vector<std::wstring>{W(card), W(reader), W(nameless)}));
  ASSERT_TRUE(iom::FindFirstTalvexDevice().has_value());
  EXPECT_EQ(iom::GetTalvexDeviceXMLPath(*iom::FindFirstTalvexDevice()), W(unit) + L"/talvex/TALVEXDEVICE.xml");

  // The unit and its card answer each other; the card in a reader has no unit.
  EXPECT_EQ(Paths(iom::FindAllMStorsForMediaAtVolume(W(card) + L"/")), std::vector<std::wstring>{W(unit)});
  EXPECT_EQ(Paths(iom::FindAllMediaForDeviceAtVolume(W(unit) + L"/")), std::vector<std::wstring>{W(card)});
  EXPECT_TRUE(iom::FindAllMStorsForMediaAtVolume(W(reader) + L"/").empty());
  EXPECT_TRUE(iom::FindAllMStorsForMediaAtVolume(W(card)).empty());  // the path must end with "/"
  EXPECT_TRUE(iom::FindAllMStorsForMediaAtVolume(W(nameless) + L"/").empty());  // not on USB
}

TEST_F(IomVolumes, AVolumeMountedTwiceIsOneVolume) {
  // The unit's volume mounted a second time (a bind mount, a second mount of the same
  // device): one unit, listed once under its first mount, and its card still finds it.
  const std::string unit = Volume("UNIT");
  const std::string again = Volume("again");
  const std::string card = Volume("card");
  Machine_t::Write(fs::path(unit) / "Talvex" / "TalvexDevice.xml", "<Device/>");
  Machine_t::Write(fs::path(again) / "Talvex" / "TalvexDevice.xml", "<Device/>");
  const std::string number = machine.Add({unit, "1-2", 0, true, "UNIT"});
  machine.Add({card, "1-2", 1, true, "CARD"});
  machine.Line(number, again, "vfat", "/dev/sdb1");
  iom::SetVolumeSource(machine.Paths());

  const iom::VolumeMap_t expected{{W(unit) + L"/", L"UNIT"}, {W(card) + L"/", L"CARD"}};
  EXPECT_EQ(iom::FindAllRemovableVolumes(), expected);
  EXPECT_EQ(Paths(iom::FindAllTalvexDevices()), std::vector<std::wstring>{W(unit)});
  EXPECT_EQ(Paths(iom::FindAllMStorsForMediaAtVolume(W(card) + L"/")), std::vector<std::wstring>{W(unit)});
}

TEST(IomVolumeNames, UsbDevicesLabelsAndNames) {
  const struct {
    const char* devicePath;
    const char* usb;
  } cases[] = {
      {"/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/host6/target6:0:0/6:0:0:1/block/sdc/sdc1", "1-2"},
      {"/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1.4/2-1.4:1.0/host7/block/sdd", "2-1.4"},  // behind a hub
      {"/devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda/sda1", ""},
      {"/devices/virtual/block/loop0", ""},
      {"/devices/x/1-/2-3./-4/5-6..7", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(dev::UsbDeviceOfDevicePath(c.devicePath), c.usb) << c.devicePath;
  EXPECT_EQ(dev::DecodedLabel("MY\\x20CARD"), "MY CARD");
  EXPECT_EQ(dev::DecodedLabel("A\\x2"), "A\\x2");
  EXPECT_EQ(dev::DecodedLabel("\\x00"), "\\x00");

  iom::Disk_t disk;
  disk.volumePath = L"/Volumes/UNIT";
  EXPECT_EQ(iom::GetTalvexDeviceName(disk), L"UNIT");
  disk.volumePath = L"/media/u/UNIT";
  EXPECT_EQ(iom::GetTalvexDeviceName(disk), L"/media/u/UNIT");
  disk.volumeName = L"Named";
  EXPECT_EQ(iom::GetTalvexDeviceName(disk), L"Named");
  EXPECT_FALSE(iom::IsTalvexMassStorage(disk));  // not removable
}

TEST(IomVolumeNames, ExistingPathIgnoringCase) {
  tlx::test::TempFolder_t folder("iom_case_");
  const fs::path root = folder.Path();
  Machine_t::Write(root / "Talvex" / "GPX" / "a.gpx", "x");
  EXPECT_EQ(iom::ExistingPathIgnoringCase(root.string(), "talvex/gpx/A.GPX"), (root / "Talvex/GPX/a.gpx").string());
  EXPECT_EQ(iom::ExistingPathIgnoringCase(root.string() + "/", "Talvex/GPX"), (root / "Talvex/GPX").string());
  EXPECT_EQ(iom::ExistingPathIgnoringCase(root.string(), "Talvex/../Talvex/GPX"), "");
  EXPECT_EQ(iom::ExistingPathIgnoringCase(root.string(), "Talvex/none"), "");
}

// A tmpfs mounted at a path with a blank, in a private mount namespace, read from the
// kernel's own table; the fixture sysfs makes its device number a removable USB disk.
TEST_F(IomVolumes, ARealMountReadFromTheKernelsTable) {
  const std::string point = (folder.Path() / "media" / "REAL CARD").string();
  fs::create_directories(point);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", point.c_str(), "tmpfs", 0, "size=1m") != 0) {
      ::_exit(77);
    }
    struct stat info;
    if (::stat(point.c_str(), &info) != 0) ::_exit(2);
    const std::string number = std::to_string(major(info.st_dev)) + ":" + std::to_string(minor(info.st_dev));
    machine.MapDevice(number, "3-1");
    dev::VolumeSourcePaths_t paths = machine.Paths();
    paths.mountTable = "/proc/self/mountinfo";
    iom::SetVolumeSource(paths);
    const iom::VolumeMap_t volumes = iom::FindAllRemovableVolumes();
    const auto found = volumes.find(W(point) + L"/");
    ::_exit(found != volumes.end() && found->second == L"REAL CARD" ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "mounting a tmpfs needs root in a private mount namespace";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no stat of the mount, 3: the mount was not found as a removable volume";
}

}  // namespace iom_volumes_test
