// The finder list and its order, running the finders into a device list, volumes whose
// description file cannot be read, dropping read-only cards without maps, the parent unit
// of a card, and the helpers beside them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include "GDB_Observer.h"
#include "GDB_Broadcaster.h"
#include "GDX_DeviceKinds.h"
#include "GDX_FakeDeviceServices.h"
#include "GDX_InvalidXmlDevice.h"
#include "GDX_Utilities.h"
#include "TLX_TestFolder.h"
#include "WIN_ResourceString.h"
#include "impl/GDX_DeviceFinder.h"
#include "impl/GDX_Drives.h"

namespace gdx_device_finder_test {

using namespace gdx_fake;
using gdx::Capability_t;

// Expected messages are looked up by key, so the checks compare whole texts without fixing their
// wording here.
std::wstring Text(const wchar_t* key) { return win::ResourceString(L"gdx", key); }
// text0 is the piece that varies, such as the path of a missing file or the name of a volume.
std::wstring Text(const wchar_t* key, const std::wstring& text0) {
  return win::ResourceString(L"gdx", key, "", 0, text0);
}

// A unit with a description file, as the mass-storage finder lists it.
class Unit_t : public gdx::TalvexMassStorage_t {
 public:
  Unit_t(std::wstring path, uint32_t unitId) : mPath(std::move(path)), mUnitId(unitId) {}
  std::wstring DisplayName() const override { return L"Unit"; }
  gdx::Capabilities_t Capabilities() const override { return {Capability_t::UnitId}; }
  std::wstring ModelDescription() const override { return L"Unit"; }
  std::vector<std::wstring> LocationsForXfer(const std::wstring&, const std::wstring&, const std::wstring&,
                                             const std::wstring&, int) const override {
    return {};
  }
  std::wstring DevicePath() const override { return mPath; }
  uint32_t ReceiveUnitId() const override { return mUnitId; }

 private:
  std::wstring mPath;
  uint32_t mUnitId;
};

// A storage inside an MTP unit. Its key is what ties it to an MtpUnit_t with the same key; tests
// that don't care about the parent use the default.
class MtpStorage_t : public gdx::MtpRemovableMedia_t {
 public:
  explicit MtpStorage_t(std::wstring key = L"mtp:1") : gdx::MtpRemovableMedia_t(L"Storage"), mKey(std::move(key)) {}
  std::wstring MtpDeviceKey() const override { return mKey; }

 private:
  std::wstring mKey;
};

// The display name is the key itself, so a unit can be told apart by either.
class MtpUnit_t : public gdx::TalvexMtpDevice_t {
 public:
  explicit MtpUnit_t(std::wstring key) : mKey(std::move(key)) {}
  std::wstring DisplayName() const override { return mKey; }
  gdx::Capabilities_t Capabilities() const override { return {}; }
  std::wstring ModelDescription() const override { return L"Unit"; }
  std::vector<std::wstring> LocationsForXfer(const std::wstring&, const std::wstring&, const std::wstring&,
                                             const std::wstring&, int) const override {
    return {};
  }
  std::wstring MtpDeviceKey() const override { return mKey; }

 private:
  std::wstring mKey;
};

// A finder that logs its reset and search, appends its devices, then throws as told.
struct ScriptedFinder_t : gdx::FinderIntf_t {
  // The log is borrowed and shared by several finders, so it shows how their calls interleave. It
  // has to outlive them.
  ScriptedFinder_t(std::string name, std::vector<std::string>* log) : mName(std::move(name)), mLog(log) {}
  void ResetFindState() override { mLog->push_back("reset " + mName); }
  void AppendSmartDevices(gdx::SmartDevices_t& devices, tui::MessageBoxIntf_t&) override {
    mLog->push_back("search " + mName);
    // Devices go in before fail runs, so a finder that throws has already delivered its part. The
    // failure test depends on this order.
    for (const auto& device : add) devices.push_back(device);
    // An empty fail means the search succeeds; calling an empty std::function would itself throw.
    if (fail) fail();
  }
  std::string mName;
  std::vector<std::string>* mLog;
  std::vector<glo::SmartPtr_t<gdx::Device_t>> add;
  std::function<void()> fail;
};

class GdxDeviceFinder : public ::testing::Test {
 protected:
  // The drives object is shared by the whole process and keeps its last scan, so it is reset on
  // both sides of a test. TearDown runs before the members are destroyed, which means services
  // still exists during the second reset.
  void SetUp() override { gdx::Drives().Reset(); }
  void TearDown() override { gdx::Drives().Reset(); }
  FakeDeviceServices_t services;
  RecordingMessageBox_t box;
};

// The position of a finder decides where its devices land in the list. Each slot is checked by
// casting to the expected type, as a wrong order gives a null pointer.
TEST_F(GdxDeviceFinder, AllFindersInTheirOrder) {
  glo::SmartPtr_t<gdx::Finders_t> finders = gdx::GetAllFinders();
  // Fatal on purpose, because the indexes up to 4 below would otherwise run past a shorter list.
  ASSERT_EQ(finders->size(), 5u);
  EXPECT_NE(dynamic_cast<gdx::UsbFinder_t*>((*finders)[0].get()), nullptr);
  auto* mass = dynamic_cast<gdx::TalvexMassStorageFinder_t*>((*finders)[1].get());
  ASSERT_NE(mass, nullptr);
  EXPECT_TRUE(mass->AllowedPaths().empty());
  auto* media = dynamic_cast<gdx::RemovableMediaFinder_t*>((*finders)[2].get());
  ASSERT_NE(media, nullptr);
  EXPECT_TRUE(media->Flag());
  EXPECT_TRUE(media->AllowedPaths().empty());
  auto* proxy = dynamic_cast<gdx::ProxyTalvexMassStorageFinder_t*>((*finders)[3].get());
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ(proxy->Folder(), L"/proxy/Devices");
  auto* mtp = dynamic_cast<gdx::MtpDeviceFinder_t*>((*finders)[4].get());
  ASSERT_NE(mtp, nullptr);
  EXPECT_FALSE(mtp->ForgetKnownDevices());
}

// Four finders run, and the second and third throw after adding a device. The run has to go on to
// the fourth, show one message per failure and keep what the failing finders had already added.
TEST_F(GdxDeviceFinder, EveryFinderIsResetBeforeAnySearchesAndFailuresAreToldOnce) {
  std::vector<std::string> log;
  gdx::Finders_t finders;
  auto first = std::make_unique<ScriptedFinder_t>("usb", &log);
  first->add = {new Unit_t(L"usb:1", 1)};
  auto missing = std::make_unique<ScriptedFinder_t>("mass", &log);
  missing->add = {new Unit_t(L"usb:2", 2)};
  // The path in this exception turns up in the expected message, unlike the text of the general
  // one below.
  missing->fail = [] { throw fil::FileNotFound_t(__FILE__, __LINE__, L"/etc/missing.xml"); };
  auto broken = std::make_unique<ScriptedFinder_t>("mtp", &log);
  broken->add = {new Unit_t(L"usb:3", 3)};
  // Stands for a failure other than a missing file. Its text "bus" does not appear in the expected
  // message.
  broken->fail = [] { BASE_THROW(glo::Exception_t, std::wstring(L"bus")); };
  auto last = std::make_unique<ScriptedFinder_t>("proxy", &log);
  last->add = {new Unit_t(L"usb:4", 4)};
  finders.push_back(std::move(first));
  finders.push_back(std::move(missing));
  finders.push_back(std::move(broken));
  finders.push_back(std::move(last));

  gdx::Devices_t devices;
  // Left over from an earlier search. It is absent from the expected paths, which shows that the
  // list is emptied first.
  devices.push_back(new Unit_t(L"old", 9));
  gdx::AppendAvailableDevices(devices, finders, box, true, false);
  // All four resets come before the first search. The volume finders share one scan, so a reset
  // between two searches would throw away a scan already made.
  EXPECT_EQ(log, (std::vector<std::string>{"reset usb", "reset mass", "reset mtp", "reset proxy", "search usb",
                                           "search mass", "search mtp", "search proxy"}));
  ASSERT_EQ(box.asked.size(), 2u);
  EXPECT_EQ(box.asked[0], std::make_pair(Text(L"IDS_GDX_137", L"/etc/missing.xml"), 0u));
  EXPECT_EQ(box.asked[1], std::make_pair(Text(L"IDS_GDX_94"), 0u));
  std::vector<std::wstring> paths;
  for (gdx::Device_t* device : devices) paths.push_back(device->DevicePath());
  // usb:2 and usb:3 come from the finders that threw, and the order is still that of the finders.
  EXPECT_EQ(paths, (std::vector<std::wstring>{L"usb:1", L"usb:2", L"usb:3", L"usb:4"}));
}

// The same broken volume is searched twice with no finders at all, so whatever appears comes from
// the handling of invalid volumes. The last argument alone differs between the two calls.
TEST_F(GdxDeviceFinder, UnreadableDescriptionsBecomePlaceholdersOnlyWhenAsked) {
  tlx::test::TempFolder_t volume;
  // The trailing slash belongs to the root, because VolumePrefix is later compared with this exact
  // string.
  const std::wstring root = W(volume.Path().string()) + L"/";
  std::filesystem::create_directories(volume.Path() / "Talvex");
  // The file breaks off inside a tag, so it is not well-formed XML, yet the part number before the
  // break is complete. The temporary stream closes at the end of the statement, so the text is on
  // disk before the search.
  std::ofstream(volume.Path() / "Talvex" / "TalvexDevice.xml")
      << "<Device><Model><PartNumber> 006-B9999-00 </PartNumber></Model><Broken";
  services.groups[gdx::gcInvalidMassStorageGroup] = {{root, L"Broken Unit"}};
  gdx::Finders_t none;
  gdx::Devices_t devices;
  gdx::AppendAvailableDevices(devices, none, box, true, false);
  EXPECT_TRUE(devices.empty());
  EXPECT_TRUE(box.asked.empty());

  gdx::AppendAvailableDevices(devices, none, box, true, true);
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0], std::make_pair(Text(L"IDS_GDX_BAD_MSTOR_DEVICE", L"Broken Unit"), 48u));
  ASSERT_EQ(devices.size(), 1u);
  auto* placeholder = dynamic_cast<gdx::InvalidMassStorage_t*>(devices[0]);
  ASSERT_NE(placeholder, nullptr);
  EXPECT_EQ(placeholder->DisplayName(), L"Broken Unit");
  EXPECT_EQ(placeholder->VolumePrefix(), root);
  // Recovered from the damaged file and trimmed: " 006-B9999-00 " becomes "006-B9999-00".
  EXPECT_EQ(placeholder->PartNumber(), L"006-B9999-00");
  EXPECT_EQ(placeholder->Capabilities(), gdx::Capabilities_t{gdx::Capability_t::SendUpdates});
}

// Uses the short overload, which takes neither a finder list nor flags. The old device still has
// to go.
TEST_F(GdxDeviceFinder, WithNothingAttachedAClearedListEndsEmpty) {
  gdx::Devices_t devices;
  devices.push_back(new Unit_t(L"old", 1));
  gdx::AppendAvailableDevices(devices, box);
  EXPECT_TRUE(devices.empty());
  EXPECT_TRUE(box.asked.empty());
  // Both volume finders reset the scan, the invalid volumes then scan once.
  EXPECT_EQ(services.scans, 1);
}

// A plain TEST, so no fake services object exists and the fixture's resets don't run. The drives
// are therefore reset by hand to drop any scan left by an earlier test.
TEST(GdxDeviceFinderDefault, WithoutTheDeviceServicesNothingIsFound) {
  gdx::Drives().Reset();
  RecordingMessageBox_t box;
  gdx::Devices_t devices;
  gdx::AppendAvailableDevices(devices, box);
  EXPECT_TRUE(devices.empty());
  EXPECT_TRUE(box.asked.empty());
  glo::SmartPtr_t<gdx::Finders_t> finders = gdx::GetAllFinders();
  auto* proxy = dynamic_cast<gdx::ProxyTalvexMassStorageFinder_t*>((*finders)[3].get());
  ASSERT_NE(proxy, nullptr);
  // Without the fake services the start of the folder is not fixed, so the check looks just for
  // the part that is.
  EXPECT_NE(proxy->Folder().find(L"/Devices"), std::wstring::npos);
}

TEST_F(GdxDeviceFinder, ReadOnlyCardsWithoutMapsAreDropped) {
  tlx::test::TempFolder_t folder;
  // Makes a card folder, with a map file if asked, and registers its write state under the same
  // path string that the medium gets. A different spelling of the path would miss the entry.
  auto card = [&](const std::string& name, bool writable, bool map) {
    const fs::path root = folder.Path() / name;
    fs::create_directories(root);
    if (map) WriteAll(root / "Map" / "topo.img", "x");
    services.writable[W(root.string())] = writable;
    return new gdx::RemovableMedia_t(W(root.string()), W(name));
  };
  gdx::Devices_t devices;
  devices.push_back(card("ReadOnlyWithMap", false, true));
  devices.push_back(card("WritableWithout", true, false));
  devices.push_back(new MtpStorage_t());
  // Two cards to be dropped stand next to each other. A loop that erases one and then steps on
  // would skip ReadOnlyB and leave it in the list.
  devices.push_back(card("ReadOnlyA", false, false));
  devices.push_back(card("ReadOnlyB", false, false));
  devices.push_back(new Unit_t(L"usb:1", 1));
  gdx::RemoveReadOnlyMediaWithNoMaps(devices);
  std::vector<std::wstring> names;
  for (gdx::Device_t* device : devices) names.push_back(device->DisplayName());
  // Of six devices four remain in their old order. The MTP storage and the unit stay although
  // neither was given a write state.
  EXPECT_EQ(names, (std::vector<std::wstring>{L"ReadOnlyWithMap", L"WritableWithout", L"Storage", L"Unit"}));
}

// On a tmpfs mounted read-only, in a private mount namespace of a child process.
TEST_F(GdxDeviceFinder, ReadOnlyMountIsNotWritable) {
  // No write state is registered for these folders. ro-empty and rw both lack maps, so the
  // different results expected for them must come from the mounts.
  tlx::test::TempFolder_t folder;
  const fs::path readOnlyMap = folder.Path() / "ro-map";
  const fs::path readOnlyEmpty = folder.Path() / "ro-empty";
  const fs::path writable = folder.Path() / "rw";
  for (const fs::path& path : {readOnlyMap, readOnlyEmpty, writable}) fs::create_directories(path);
  // The mounts are made in a child, so the test process keeps its own view of the file system and
  // they vanish when the child ends.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A new namespace may still pass mounts on to the one it was copied from, so all mounts are
    // made private first. Exit code 77 means the system does not allow this, as opposed to a wrong
    // result.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(77);
    for (const fs::path& path : {readOnlyMap, readOnlyEmpty, writable}) {
      // Mounted writable at first, because the map file has to be written before the remount makes
      // the volume read-only.
      if (mount("tmpfs", path.c_str(), "tmpfs", 0, "size=1m") != 0) _exit(77);
    }
    WriteAll(readOnlyMap / "Talvex" / "tmapsupp.img", "x");
    for (const fs::path& path : {readOnlyMap, readOnlyEmpty}) {
      if (mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) _exit(77);
    }
    gdx::Devices_t devices;
    for (const fs::path& path : {readOnlyMap, readOnlyEmpty, writable}) {
      devices.push_back(new gdx::RemovableMedia_t(W(path.string()), W(path.filename().string())));
    }
    gdx::RemoveReadOnlyMediaWithNoMaps(devices);
    // The size is tested first, so the indexes are not evaluated on a shorter list.
    const bool right = devices.size() == 2 && devices[0]->DisplayName() == L"ro-map" && devices[1]->DisplayName() == L"rw";
    // _exit skips destructors and exit handlers. A normal return would let the child delete the
    // temporary folder that the parent still owns, and carry on with the remaining tests.
    _exit(right ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child killed by a signal has no exit code to read, so a crash fails here.
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no private mount namespace here (needs root)";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Two cards are listed, one carried by the unit and one in a separate reader. The link runs from
// the card's path through usbParents to a device path, which is matched against the unit's.
TEST_F(GdxDeviceFinder, ParentDeviceOfACardIsTheUnitThatCarriesIt) {
  tlx::test::TempFolder_t folder;
  const std::wstring inUnit = W((folder.Path() / "UNITCARD").string());
  const std::wstring inReader = W((folder.Path() / "READER").string());
  fs::create_directories(N(inUnit));
  fs::create_directories(N(inReader));
  services.usbParents[inUnit] = L"usb:1";
  // Held here so that the result can be compared by address: the very object from the list is
  // expected, not an equal one.
  glo::SmartPtr_t<Unit_t> unit(new Unit_t(L"usb:1", 1));
  // The hook is called with the finder that is searching, so the type of the finder decides which
  // devices it supplies.
  services.findDevices = [&](const gdx::FinderIntf_t& finder, gdx::SmartDevices_t& devices) {
    if (dynamic_cast<const gdx::TalvexMassStorageFinder_t*>(&finder) != nullptr) devices.push_back(unit.Get());
    if (dynamic_cast<const gdx::RemovableMediaFinder_t*>(&finder) != nullptr) {
      devices.push_back(new gdx::RemovableMedia_t(inReader, L"READER"));
      devices.push_back(new gdx::RemovableMedia_t(inUnit, L"UNITCARD"));
    }
  };
  gdx::RemovableMedia_t card(inUnit, L"UNITCARD");
  gdx::RemovableMedia_t loose(inReader, L"READER");
  EXPECT_EQ(gdx::ParentDevice(card).Get(), unit.Get());
  // The reader card has no parent entry, so the result is empty even though a unit is present.
  EXPECT_FALSE(gdx::ParentDevice(loose));
  EXPECT_EQ(services.scans, 0);  // the last scan is reused
}

// The match is made on the key. For "mtp:2" the first unit, "mtp:1x", has to be passed over; for
// "mtp:3" neither fits and the result is empty.
TEST_F(GdxDeviceFinder, MtpParentDeviceIsTheUnitWithTheStoragesKey) {
  glo::SmartPtr_t<MtpUnit_t> unit(new MtpUnit_t(L"mtp:2"));
  services.findDevices = [&](const gdx::FinderIntf_t& finder, gdx::SmartDevices_t& devices) {
    auto* mtp = dynamic_cast<const gdx::MtpDeviceFinder_t*>(&finder);
    if (mtp == nullptr) return;
    EXPECT_FALSE(mtp->ForgetKnownDevices());
    devices.push_back(new MtpUnit_t(L"mtp:1x"));
    devices.push_back(unit.Get());
  };
  EXPECT_EQ(gdx::MtpParentDevice(MtpStorage_t(L"mtp:2")).Get(), unit.Get());
  EXPECT_FALSE(gdx::MtpParentDevice(MtpStorage_t(L"mtp:3")));
  EXPECT_TRUE(box.asked.empty());
}

// A card and a unit are both listed, and the card has no unit id to offer. Looking for 8 finds no
// match, so that search has to get past the card as well and end in null.
TEST_F(GdxDeviceFinder, DeviceByUnitIdNeverAsksAMedium) {
  tlx::test::TempFolder_t volume;
  services.findDevices = [&](const gdx::FinderIntf_t& finder, gdx::SmartDevices_t& devices) {
    if (dynamic_cast<const gdx::RemovableMediaFinder_t*>(&finder) != nullptr) {
      devices.push_back(new gdx::RemovableMedia_t(W(volume.Path().string()), L"CARD"));
    }
    if (dynamic_cast<const gdx::UsbFinder_t*>(&finder) != nullptr) devices.push_back(new Unit_t(L"usb:7", 7));
  };
  glo::SmartPtr_t<gdx::Finders_t> finders = gdx::GetAllFinders();
  gdx::DeviceFinder_t finder(*finders, box);
  // Both devices must be present, otherwise the lookups below would pass without a card in the
  // list.
  ASSERT_EQ(finder.Devices().size(), 2u);
  gdx::Device_t* found = finder.Device(7);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->DevicePath(), L"usb:7");
  EXPECT_EQ(finder.Device(8), nullptr);
  finder.Clear();
  EXPECT_TRUE(finder.Devices().empty());
}

TEST(GdxUtilities, CleanupModelDescription) {
  // The expected model ends before the software, version or beta wording or a bracket, whatever
  // the case of the letters, with outer white space removed. "Unit 7" shows that a number in the
  // name itself stays, and "(x)" that nothing may be left.
  const std::pair<std::wstring, std::wstring> cases[] = {
      {L"Unit 7 Software Version 3.10 (Beta)", L"Unit 7"},
      {L"  Trail Unit  ", L"Trail Unit"},
      {L"ABC beta software", L"ABC"},
      {L"(x)", L""},
      {L"", L""},
      {L"Trail software Beta", L"Trail"},
      {L"\tRoad Unit Beta 2\r\n", L"Road Unit"},
  };
  // The text is added to the message, since the line number is the same for all cases.
  for (const auto& [text, model] : cases) EXPECT_EQ(gdx::CleanupModelDescription(text), model) << N(text);
}

// Path and unit id are both filled in whatever the kind, so the resulting id shows which of them
// was chosen.
struct Record_t : gdx::DeviceDb_t {
  int32_t ConnectionKind() const override { return kind; }
  glo::Optional_t<std::wstring> VolumePath() const override { return path; }
  uint32_t UnitId() const override { return 42; }
  int32_t kind = 1;
  glo::Optional_t<std::wstring> path = std::wstring(L"/media/CARD");
};

// Kind 1 gives an id made of the path alone, kind 2 one made of unit id 42 alone. The other value
// is left out although the record has it.
TEST(GdxUtilities, UniqueIdOfAStoredRecord) {
  Record_t volume;
  EXPECT_EQ(gdx::UniqueIdForDeviceDb(volume), win::UniqueDeviceId_t({}, std::wstring(L"/media/CARD"), {}));
  Record_t unit;
  unit.kind = 2;
  EXPECT_EQ(gdx::UniqueIdForDeviceDb(unit), win::UniqueDeviceId_t(42u, {}, {}));
}

class UpdateCounter_t : public gdb::StdObserver_t {
 public:
  void wpt_update(const gdb::WaypointId_t&, const gdb::Waypoint_t&) override { ++updates; }
  int updates = 0;
};

// One waypoint carries four links that differ in where they point, and a second has a link that
// must stay relative.
TEST(GdxUtilities, ReceivedWaypointLinksBecomeAbsoluteInsideTheFolder) {
  tlx::test::TempFolder_t folder;
  const fs::path received = folder.Path() / "in" / "deeper";
  WriteAll(received / "a.jpg", "x");
  // This file exists, and "../../outside.jpg" from in/deeper leads exactly to it. The link is thus
  // left alone for leaving the folder, not because its target is missing.
  WriteAll(folder.Path() / "outside.jpg", "x");
  const std::wstring prefix = W(received.string()) + L"/";
  gdb::Database_t database(gdb::Name_t(L"Waypoint"), 10);
  gdb::Waypoint_t plain = Wpt(1);
  // In order: a web address, a file in the folder, a file that does not exist, and one outside the
  // folder. The second alone is expected to change.
  plain.Links(gdb::Links_t({L"http://example.invalid/a.jpg", L"a.jpg", L"missing.jpg", L"../../outside.jpg"}));
  database.wpt_insert(WptKey(L"Plain"), plain);
  gdb::Waypoint_t photo = Wpt(2);
  photo.Links(gdb::Links_t({L"a.jpg"}));
  // The link names the same existing a.jpg, but under this key it has to stay as it is.
  database.wpt_insert(WptKey(L"Photo", 14), photo);
  UpdateCounter_t counter;
  // Attached after the inserts, so the count covers the call below and nothing from the setup.
  database.Broadcaster().Attach(&counter);
  gdx::FixReceivedWptLinks(database, prefix);
  // The counter is declared after the database and destroyed before it, so it must not stay
  // attached.
  database.Broadcaster().Detach(&counter);
  EXPECT_EQ(counter.updates, 2);
  EXPECT_EQ(database.wpt_find(WptKey(L"Plain"))->second.Links().Links(),
            (std::vector<std::wstring>{L"http://example.invalid/a.jpg", prefix + L"a.jpg", L"missing.jpg",
                                       L"../../outside.jpg"}));
  EXPECT_EQ(database.wpt_find(WptKey(L"Photo", 14))->second.Links().Links(), std::vector<std::wstring>{L"a.jpg"});
}

}  // namespace gdx_device_finder_test
