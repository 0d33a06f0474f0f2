// The removable medium on folders standing for mounted volumes: its card id, standard
// locations, capabilities and the parent-unit rule, the hide file, and the operations a
// plain medium refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>

#include "GDX_DeviceFiles.h"
#include "GDX_FakeDeviceServices.h"
#include "GDX_LibraryServicesFixture.h"
#include "GDX_RemovableMedia.h"
#include "GLO_Time.h"
#include "IOA_ProductInventory.h"
#include "TLX_TestFolder.h"

namespace gdx_removable_media_test {

using namespace gdx_fake;
using gdx::Capability_t;

// A temporary folder that plays the mounted volume. root is initialized from folder and so has to
// follow it. A new card has no Id.txt, so a test that needs a certain id writes the file before it
// constructs the medium.
struct Card_t {
  tlx::test::TempFolder_t folder;
  std::wstring root = W(folder.Path().string());
  fs::path Path(const std::string& relative) const { return folder.Path() / relative; }
};

// Accepts the 36-character form without braces and with upper-case hex digits; a lower-case "a" to
// "f" fails.
bool IsGuid(const std::wstring& id) {
  if (id.size() != 36) return false;
  for (std::size_t i = 0; i < id.size(); ++i) {
    // The groups have 8, 4, 4, 4 and 12 digits, so the dashes fall at 8, 8 + 5 = 13, 18 and 23,
    // and 12 digits remain up to index 35.
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    // One comparison catches both errors: a dash inside a group and another character where a dash
    // belongs.
    if (dash != (id[i] == L'-')) return false;
    if (!dash && !(std::iswdigit(id[i]) || (id[i] >= L'A' && id[i] <= L'F'))) return false;
  }
  return true;
}

TEST(GdxRemovableMedia, CardIdFileGivesTheUnitIdAndIsNotRewritten) {
  FakeDeviceServices_t services;
  Card_t card;
  // The 4 bytes include the terminating 0, which ends the id in the file but is no part of UnitId.
  WriteAll(card.Path("Id.txt"), std::string("ABC\0", 4));
  gdx::RemovableMedia_t medium(card.root, L"CARD");
  ASSERT_TRUE(medium.UnitId().IsKnown());
  EXPECT_EQ(medium.UnitId().Value(), L"ABC");
  EXPECT_TRUE(services.cardIdWrites.empty());
  EXPECT_EQ(ReadAll(card.Path("Id.txt")), std::string("ABC\0", 4));
  EXPECT_EQ(medium.VolumePrefix(), card.root);
  EXPECT_EQ(medium.DisplayName(), L"CARD");

  // A volume whose name is not ASCII.
  const fs::path umlaut = card.Path("Kärtchen");
  // The ü takes two bytes in UTF-8, so four letters and the 0 byte make 6 bytes. A length of 5
  // would cut off the terminator.
  WriteAll(umlaut / "Id.txt", std::string("Grün\0", 6));
  gdx::RemovableMedia_t other(W(umlaut.string()), L"Kärtchen");
  EXPECT_EQ(other.UnitId().Value(), L"Grün");
  // The name now travels both ways: the wide root is turned into a file system path for the
  // search, and the file name found comes back as wide text.
  WriteAll(umlaut / "Talvex" / "Größe.gpx", "x");
  EXPECT_EQ(other.LocationsForXfer(L"gpx", L"Talvex", L"Temp"),
            std::vector<std::wstring>{W(umlaut.string()) + L"/Talvex/Größe.gpx"});
}

TEST(GdxRemovableMedia, MissingOrEmptyCardIdFileGetsANewGuidThatTheNextScanReads) {
  for (const bool emptyFile : {false, true}) {
    SCOPED_TRACE(emptyFile ? "empty Id.txt" : "no Id.txt");
    // Created anew in each round, so the count of id writes starts at zero for both cases.
    FakeDeviceServices_t services;
    Card_t card;
    if (emptyFile) WriteAll(card.Path("Id.txt"), "");
    gdx::RemovableMedia_t first(card.root, L"CARD");
    ASSERT_TRUE(first.UnitId().IsKnown());
    const std::wstring id = first.UnitId().Value();
    EXPECT_TRUE(IsGuid(id)) << N(id);
    ASSERT_EQ(services.cardIdWrites, std::vector<std::wstring>{id});
    // The new id is stored in the same form that is read: UTF-8 text and one 0 byte.
    EXPECT_EQ(ReadAll(card.Path("Id.txt")), N(id) + std::string(1, '\0'));
    // A second medium on the same root stands for the next scan. It finds the stored id, so the
    // number of writes stays at 1.
    gdx::RemovableMedia_t second(card.root, L"CARD");
    ASSERT_TRUE(second.UnitId().IsKnown());
    EXPECT_EQ(second.UnitId().Value(), id);
    EXPECT_EQ(services.cardIdWrites.size(), 1u);
  }
}

using GdxRemovableMediaIdFile = gdx_library_services_fixture::LibraryServicesTest_t;

// None of the three contents yields an id. In the first two the string ends at the first byte, so
// "ABC" behind it is never reached, and FF FE cannot be decoded as UTF-8.
TEST_F(GdxRemovableMediaIdFile, AnIdFileHoldingNoIdGetsANewGuidThatNamesTheCardsCacheFolder) {
  // Read with the library's own card id reader: the first 0-terminated string, as UTF-8.
  const std::pair<const char*, std::string> cases[] = {
      {"a 0 byte only", std::string(1, '\0')},
      {"a 0 byte before text", std::string("\0ABC\0", 5)},
      {"bytes that are no UTF-8", std::string("\xFF\xFE\0", 3)},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    Card_t card;
    WriteAll(card.Path("Id.txt"), bytes);
    gdx::RemovableMedia_t medium(card.root, L"CARD");
    ASSERT_TRUE(medium.UnitId().IsKnown());
    const std::wstring id = medium.UnitId().Value();
    EXPECT_TRUE(IsGuid(id)) << N(id);
    // The old bytes are replaced and not appended to: the file now has 36 characters and the 0
    // byte, 37 bytes in all.
    EXPECT_EQ(ReadAll(card.Path("Id.txt")), N(id) + std::string(1, '\0'));
    const glo::Optional_t<win::UniqueDeviceId_t> identity = medium.UniqueDeviceId();
    ASSERT_TRUE(identity.IsKnown());
    EXPECT_EQ(identity.Value().TextUnitId().Value(), id);
    // Photos, KML and JNX files received from the card go to the folder of that id.
    const std::wstring photos = gdx::DeviceCacheDataPath(medium, L"Photos");
    const std::wstring end = L"/" + id + L"/Photos/";
    // Only the tail is compared, because the folders in front of it do not matter here. For a
    // 36-character id the tail is 1 + 36 + 8 = 45 characters long.
    EXPECT_EQ(photos.compare(photos.size() - end.size(), end.size(), end), 0) << N(photos);
    // The next scan of the card reads the id written.
    gdx::RemovableMedia_t again(card.root, L"CARD");
    EXPECT_EQ(again.UnitId().Value(), id);
  }
}

TEST(GdxRemovableMedia, WriteProtectedCardGetsAnIdAtEveryScan) {
  FakeDeviceServices_t services;
  Card_t card;
  // Set before the first medium exists, since the constructor is what tries to store the id.
  services.VolumeAt(card.root).writeProtected = true;
  gdx::RemovableMedia_t first(card.root, L"CARD");
  gdx::RemovableMedia_t second(card.root, L"CARD");
  ASSERT_TRUE(first.UnitId().IsKnown());
  ASSERT_TRUE(second.UnitId().IsKnown());
  EXPECT_TRUE(IsGuid(first.UnitId().Value()));
  // Nothing could be stored, so the second scan has nothing to read and makes an id of its own. An
  // id from such a card therefore does not identify it from one scan to the next.
  EXPECT_NE(first.UnitId().Value(), second.UnitId().Value());
  EXPECT_FALSE(fs::exists(card.Path("Id.txt")));
}

// No FakeDeviceServices_t is created here. Construction still succeeds and leaves the id unset;
// only work that needs the volume throws.
TEST(GdxRemovableMedia, WithoutTheDeviceServicesTheIdStaysUnsetAndFileWorkFails) {
  Card_t card;
  gdx::RemovableMedia_t medium(card.root, L"CARD");
  EXPECT_FALSE(medium.UnitId().IsKnown());
  EXPECT_THROW(medium.LocationsForXfer(L"gpx", L"Talvex", L"Temp"), gdx::CommunicationsError_t);
  EXPECT_FALSE(fs::exists(card.Path("Id.txt")));
}

TEST(GdxRemovableMedia, StartsWithTheTwentyThreeCapabilitiesAndFollowsTheUnitForMapsAndTrails) {
  FakeDeviceServices_t services;
  Card_t card;
  gdx::RemovableMedia_t medium(card.root, L"CARD");
  // Collected as numbers in a sorted set, so the comparison does not depend on the order in which
  // the medium holds its capabilities.
  std::set<int> numbers;
  for (Capability_t capability : medium.Capabilities()) numbers.insert(static_cast<int>(capability));
  const std::set<int> expected{0, 1, 2, 3, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 19, 20, 21, 22, 27, 38, 65, 66};
  EXPECT_EQ(numbers, expected);

  // An empty reference before any unit was set leaves the starting set alone.
  medium.ParentDeviceFile(glo::SmartPtr_t<const gdx::TalvexDeviceFileIntf_t>());
  EXPECT_EQ(medium.Capabilities().size(), 23u);

  auto* unit = new FakeDescription_t();
  // SendNMaps is among the capabilities that follow the unit, while UnitId is not. The unit has
  // the first, so number 5 is added, and it lacks number 6, so that is removed. The size stays at
  // 23 - 1 + 1 = 23.
  unit->capabilities = {Capability_t::SendNMaps, Capability_t::UnitId};
  medium.ParentDeviceFile(glo::SmartPtr_t<const gdx::TalvexDeviceFileIntf_t>(unit));
  std::set<int> after;
  for (Capability_t capability : medium.Capabilities()) after.insert(static_cast<int>(capability));
  std::set<int> wanted = expected;
  wanted.erase(6);
  wanted.insert(5);
  EXPECT_EQ(after, wanted);  // the unit's other capabilities do not pass to the card
  EXPECT_EQ(medium.ParentDescriptionFile().Get(), unit);

  medium.ParentDeviceFile(glo::SmartPtr_t<const gdx::TalvexDeviceFileIntf_t>());
  EXPECT_EQ(medium.Capabilities().size(), 23u);  // an empty reference changes nothing
  // The size is 23 both before and after the unit was set, so it alone could not show a return to
  // the starting set. SendNMaps still being there does.
  EXPECT_EQ(medium.Capabilities().count(Capability_t::SendNMaps), 1u);
}

TEST(GdxRemovableMedia, LocationsForXferFindsFilesOfTheExtensionOrGivesTheDefault) {
  FakeDeviceServices_t services;
  Card_t card;
  gdx::RemovableMedia_t medium(card.root, L"CARD");
  // With no matching file the answer is one path built from folder, default name and extension;
  // the file need not exist.
  EXPECT_EQ(medium.LocationsForXfer(L"gpx", L"Talvex", L"Temp"), std::vector<std::wstring>{card.root + L"/Talvex/Temp.gpx"});
  // An empty default name leaves nothing to build a path from, so the list is empty.
  EXPECT_TRUE(medium.LocationsForXfer(L"gpx", L"Talvex", L"").empty());
  WriteAll(card.Path("Talvex/GPX/a.gpx"), "x");
  // The search goes into subfolders and ignores the case of the extension. c.fit has another
  // extension and Other/d.gpx lies outside the folder asked for, so both are left out.
  WriteAll(card.Path("Talvex/x/b.GPX"), "x");
  WriteAll(card.Path("Talvex/x/c.fit"), "x");
  WriteAll(card.Path("Other/d.gpx"), "x");
  const std::vector<std::wstring> found = medium.LocationsForXfer(L"gpx", L"Talvex", L"Temp");
  // Once files are found, the default Temp.gpx is no longer added.
  EXPECT_EQ(found, (std::vector<std::wstring>{card.root + L"/Talvex/GPX/a.gpx", card.root + L"/Talvex/x/b.GPX"}));
  EXPECT_EQ(medium.LocationForXfer(L"db", L"Talvex/SQL", L"Temp"), card.root + L"/Talvex/SQL/Temp.db");
  EXPECT_EQ(medium.AdmPath(), card.root + L"/Talvex/userdata/userdata.adm");
  EXPECT_EQ(medium.GpxPath(), card.root + L"/Talvex/GPX/userdata.gpx");
  EXPECT_EQ(medium.FitLocationsPath(), card.root + L"/Talvex/Locations/Locations.fit");
  EXPECT_EQ(medium.StandardMapFilePath(), card.root + L"/Talvex/tmapsupp.img");
}

TEST(GdxRemovableMedia, MapLocationsListTalvexBeforeMapAndNoBaseMaps) {
  FakeDeviceServices_t services;
  Card_t card;
  // Map would come before Talvex by name, so the expected list shows that the order is fixed and
  // not alphabetical.
  WriteAll(card.Path("Map/topo.img"), "x");
  WriteAll(card.Path("Talvex/tmapsupp.img"), "x");
  gdx::RemovableMedia_t medium(card.root, L"CARD");
  EXPECT_EQ(medium.MapLocations(),
            (std::vector<std::wstring>{card.root + L"/Talvex/tmapsupp.img", card.root + L"/Map/topo.img"}));
  EXPECT_TRUE(medium.BaseMapLocations().empty());
  services.VolumeAt(card.root).freeSpace = 5000;
  // Only the 1 byte of tmapsupp.img is added, as it would be replaced. With the byte of
  // Map/topo.img the sum would be 5002.
  EXPECT_EQ(medium.ReceiveMapSpace(), 5001u);  // the free space plus the image already there
}

TEST(GdxRemovableMedia, HideFileMarksTheCard) {
  FakeDeviceServices_t services;
  Card_t card;
  gdx::RemovableMedia_t medium(card.root, L"CARD");
  EXPECT_FALSE(medium.IsHidden());
  // Removing a mark that is not there must not throw.
  medium.RemoveHideFile();  // nothing to remove
  EXPECT_FALSE(medium.IsHidden());
  medium.SendHideFile();
  EXPECT_TRUE(medium.IsHidden());
  // The file is empty: its presence alone hides the card, and removing it shows the card again.
  EXPECT_EQ(fs::file_size(card.Path(".talvex.hidden")), 0u);
  medium.RemoveHideFile();
  EXPECT_FALSE(fs::exists(card.Path(".talvex.hidden")));
}

TEST(GdxRemovableMedia, IdentityJnxFormatsAndInterfaces) {
  FakeDeviceServices_t services;
  Card_t card;
  WriteAll(card.Path("Id.txt"), std::string("XYZ\0", 4));
  services.usbParents[card.root] = L"usb:3";
  gdx::RemovableMedia_t medium(card.root, L"CARD");
  EXPECT_EQ(medium.SupportedJnxFileFormats(), (std::vector<int>{3, 4}));
  const glo::Optional_t<win::UniqueDeviceId_t> id = medium.UniqueDeviceId();
  ASSERT_TRUE(id.IsKnown());
  // A card has no numeric unit id. It is identified by its volume path and the text from Id.txt.
  EXPECT_FALSE(id.Value().UnitId().IsKnown());
  EXPECT_EQ(id.Value().VolumePath().Value(), card.root);
  EXPECT_EQ(id.Value().TextUnitId().Value(), L"XYZ");
  EXPECT_EQ(medium.ModelType(), 0);
  EXPECT_TRUE(medium.SupportsFileIntf());
  EXPECT_TRUE(medium.SupportsFileLocationIntf());
  EXPECT_FALSE(medium.SupportsAsyncFileIntf());
  // SendHideFile, RemoveHideFile and IsHidden work on the medium itself all the same; it only
  // offers no separate interface for them.
  EXPECT_FALSE(medium.SupportsHideableIntf());
  EXPECT_FALSE(medium.DisableMapTransfer());
  EXPECT_TRUE(medium.ReceiveMapNames().empty());
  EXPECT_NE(medium.GetFileXferIntf(), nullptr);
  EXPECT_NE(medium.GetFileLocationIntf(), nullptr);
  // Asking for the missing asynchronous interface gives null, whereas GetHideableIntf ends the
  // process, as the death test below shows. A caller has to check SupportsHideableIntf first.
  EXPECT_EQ(medium.GetAsyncFileXferIntf(), nullptr);
  EXPECT_EQ(medium.ParentDevicePath(), L"usb:3");
  EXPECT_EQ(medium.ReceiveKmlOverlayLocation(), L"/cache/KmlOverlays");
}

TEST(GdxRemovableMedia, CopyKeepsIdVolumeAndCapabilitiesWithoutTouchingTheIdFile) {
  FakeDeviceServices_t services;
  Card_t card;
  gdx::RemovableMedia_t medium(card.root, L"CARD");
  auto* unit = new FakeDescription_t();
  unit->capabilities = {Capability_t::SendNMaps};
  medium.ParentDeviceFile(glo::SmartPtr_t<const gdx::TalvexDeviceFileIntf_t>(unit));
  // With the file gone, a copy that looked for its id again would find none and write a new one.
  // The counters, taken after the original has done its own reading and writing, would show either
  // step.
  fs::remove(card.Path("Id.txt"));
  const int reads = services.cardIdReads;
  const std::size_t writes = services.cardIdWrites.size();
  gdx::RemovableMedia_t copy(medium);
  EXPECT_EQ(copy.UnitId().Value(), medium.UnitId().Value());
  EXPECT_EQ(copy.VolumePrefix(), card.root);
  EXPECT_EQ(copy.Capabilities(), medium.Capabilities());
  // The copy keeps the capabilities that came from the unit but not the unit itself. It still has
  // SendNMaps without a parent description.
  EXPECT_FALSE(copy.ParentDescriptionFile());
  EXPECT_EQ(services.cardIdReads, reads);
  EXPECT_EQ(services.cardIdWrites.size(), writes);
  EXPECT_FALSE(fs::exists(card.Path("Id.txt")));
  // The copy can do file work on the volume by itself.
  EXPECT_EQ(copy.LocationForXfer(L"gpx", L"Talvex", L"a"), card.root + L"/Talvex/a.gpx");
}

TEST(GdxRemovableMediaDeathTest, OperationsAPlainMediumDoesNotSupportFail) {
  // In this style the child process runs the test again from its start up to the statement that
  // should die, and does not go on from a fork of a process that may have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  FakeDeviceServices_t services;
  Card_t card;
  gdx::RemovableMedia_t medium(card.root, L"CARD");
  gdb::Database_t database(gdb::Name_t(L"Waypoint"), 10);
  thr::CancelRequestedFunctor_t cancel;
  gdx::TransferProgress_t progress;
  tui::DummyMessageBox_t box;
  // The empty pattern matches whatever is printed, so only the end of the process is checked here
  // and below.
  EXPECT_DEATH(medium.ReceiveUnitId(), "");
  EXPECT_DEATH(medium.Rename(L"x"), "");
  EXPECT_DEATH(medium.ReceiveSonarRecording(database, cancel, progress, box, L"a", L"b"), "");
  EXPECT_DEATH(medium.ReceiveTime(), "");
  EXPECT_DEATH(medium.ReceiveProductInventory(), "");
  EXPECT_DEATH(medium.ReceiveLinkedPhotos(database, cancel, progress, box, L"f"), "");
  EXPECT_DEATH(medium.SendLinkedPhotos(database, cancel, progress, box), "");
  EXPECT_DEATH(medium.SendUpdates({}, cancel, progress, box), "");
  EXPECT_DEATH(medium.GetHideableIntf(), "");
  // Built from a name alone, this medium has no volume. Asking it for the file interface ends the
  // process, and so does copying it.
  gdx::RemovableMedia_t bare(L"bare");
  EXPECT_DEATH(bare.GetFileXferIntf(), "");
  EXPECT_DEATH(gdx::RemovableMedia_t copy(bare), "");
}

}  // namespace gdx_removable_media_test
