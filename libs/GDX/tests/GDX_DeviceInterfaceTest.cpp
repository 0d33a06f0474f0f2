// The device vocabulary and interface: the known file kinds, the transfer kinds, the device
// cache folder and the parent rule over a list with a card and its unit.
#include <gtest/gtest.h>

#include <string>

#include "BASE_String.h"
#include "GDB_Database.h"
#include "GDX_Device.h"
#include "GDX_DeviceFiles.h"
#include "GDX_DeviceXfer.h"
#include "GDX_FakeDeviceServices.h"
#include "GDX_TalvexXmlDevice.h"
#include "WIN_FileCopy.h"
#include "WIN_Folders.h"
#include "impl/GDX_RemovableMedia.h"

namespace gdx_device_interface_test {

// Takes the table by value, checks its size and a few entries, then empties its copy and asks for
// the table again to show that callers cannot change each other's view.
TEST(GdxKnownIdentifiers, TheTableOfHandledFormats) {
  gdx::KnownIdentifiers_t known = gdx::KnownIdentifiers();
  EXPECT_EQ(known.size(), 26u);
  // The index operator is why this copy is not const. A name missing from the table would be added
  // here with an empty list and then fail the comparison.
  EXPECT_EQ(known[L"PreProgrammedLaneAssist"], std::vector<std::wstring>{L"JCV"});
  EXPECT_EQ(known[L"Skyview"], (std::vector<std::wstring>{L"JNX", L"JNX 4"}));
  EXPECT_EQ(known[L"GPSData"], (std::vector<std::wstring>{gdx::gcGPX, L"ADM 1.1 Default"}));
  EXPECT_EQ(known[L"FitnessHistory"], std::vector<std::wstring>{gdx::gcACTX});
  known.clear();  // a copy: the next caller gets the whole table
  const gdx::KnownIdentifiers_t again = gdx::KnownIdentifiers();
  // These names must not be in the table. They are looked up with count, which adds no entry and
  // works on a const table.
  for (const wchar_t* absent : {L"BuiltInMaps", L"BaseMaps", L"FIT_TYPE_6", L"ASR"}) {
    EXPECT_EQ(again.count(absent), 0u) << absent;
  }
  EXPECT_EQ(again.begin()->first, L"Adventure");  // plain wide-character order
}

// Treats the transfer kinds as a set. The first constructor flag is maps, the fourth routes and
// the fifth tracks, so mapsTracks and tracksRoutes share exactly the tracks.
TEST(GdxXferTypes, SetsOfTransferKinds) {
  const gdx::XferTypes_t tracks(false, false, false, false, true);
  EXPECT_TRUE(tracks.Tracks());
  EXPECT_FALSE(tracks.Maps());
  EXPECT_TRUE(tracks.Any());
  EXPECT_FALSE(tracks.All());
  const gdx::XferTypes_t mapsTracks(true, false, false, false, true);
  const gdx::XferTypes_t tracksRoutes(false, false, false, true, true);
  // {maps, tracks} without {routes, tracks} leaves {maps}, so the order of the two arguments
  // matters here, unlike in the intersection and the union.
  EXPECT_EQ(gdx::XferTypes_t::Difference(mapsTracks, tracksRoutes), gdx::XferTypes_t(true, false, false, false, false));
  EXPECT_EQ(gdx::XferTypes_t::Intersection(mapsTracks, tracksRoutes), tracks);
  // The shared kind counts once: maps, routes and tracks make 3, not 4.
  EXPECT_EQ(gdx::XferTypes_t::Union(mapsTracks, tracksRoutes).size(), 3u);
  EXPECT_TRUE(gdx::XferTypes_t::Union(gdx::XferTypes_t(), gdx::XferTypes_t(false)).None());
  gdx::XferTypes_t set = tracks;
  // Clearing a kind that was not set must leave the other kinds as they were.
  set.Waypoints(false);
  EXPECT_EQ(set, tracks);
  set.All(true);
  EXPECT_TRUE(set.All());
  EXPECT_TRUE(gdx::XferTypes_t(true).ProxWaypoints());

  // From a database: waypoints only for user waypoints.
  gdb::Database_t database{gdb::Name_t(L"Waypoint"), 10};
  EXPECT_TRUE(gdx::XferTypes_t(database).None());
  // Type 3 is not a user waypoint, so this entry alone must not switch on the waypoint kind.
  database.wpt_insert(gdx_fake::WptKey(L"map point", 3), gdx_fake::Wpt(1));
  EXPECT_FALSE(gdx::XferTypes_t(database).Waypoints());
  database.trk_insert(gdx_fake::TrkKey(L"t"), gdx_fake::Trk());
  EXPECT_EQ(gdx::XferTypes_t(database), tracks);
  // Type 0 is a user waypoint. The kind now appears although the database still holds the type 3
  // entry as well.
  database.wpt_insert(gdx_fake::WptKey(L"mine", 0), gdx_fake::Wpt(2));
  EXPECT_TRUE(gdx::XferTypes_t(database).Waypoints());
}

// A device with nothing but an identity: the cache folder tests need no more than the id, so the
// other answers are fixed.
class IdDevice_t : public gdx::Device_t {
 public:
  explicit IdDevice_t(win::UniqueDeviceId_t id) : mId(std::move(id)) {}
  std::wstring DisplayName() const override { return L"d"; }
  gdx::Capabilities_t Capabilities() const override { return {}; }
  glo::Optional_t<win::UniqueDeviceId_t> UniqueDeviceId() const override { return mId; }

 private:
  win::UniqueDeviceId_t mId;
};

// The cache folder is named by the unit number when there is one, here 42, and by the card id
// otherwise, here ABC. The mount path of the card does not take that place.
TEST(GdxDeviceCache, FolderOfAUnitIdOrACardId) {
  const std::wstring caches = win::ApplicationCachePath(L"DeviceCache");
  const IdDevice_t unit(win::UniqueDeviceId_t(42u, {}, {}));
  const auto endsWith = [](const std::wstring& text, const std::wstring& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
  };
  const std::wstring photos = gdx::DeviceCacheDataPath(unit, L"Photos");
  EXPECT_TRUE(endsWith(photos, L"/DeviceCache/42/Photos/")) << photos;
  EXPECT_EQ(photos.rfind(caches, 0), 0u);
  // An empty kind gives the folder of the device itself, with a single closing slash.
  const std::wstring plain = gdx::DeviceCacheDataPath(unit, L"");
  EXPECT_TRUE(endsWith(plain, L"/DeviceCache/42/")) << plain;
  const IdDevice_t card(win::UniqueDeviceId_t({}, std::wstring(L"/media/CARD/"), std::wstring(L"ABC")));
  // A kind that already ends in a slash must not get a second one, so both spellings of a kind
  // lead to the same folder.
  const std::wstring linked = gdx::DeviceCacheDataPath(card, L"LinkedPhotos/");
  EXPECT_TRUE(endsWith(linked, L"/DeviceCache/ABC/LinkedPhotos/")) << linked;
}

TEST(GdxDeviceCache, ACardIdThatNamesAnotherPlaceStaysOneFolderOfTheCache) {
  // The card id is read from the card: whatever it holds names one folder inside the cache.
  const std::wstring caches = win::NormalizePath(win::ApplicationCachePath(L"DeviceCache") + L"/");
  for (const wchar_t* id : {L"../../escape", L"..", L".", L"a/../../b", L"..\\x", L"/etc"}) {
    const IdDevice_t card(win::UniqueDeviceId_t({}, std::wstring(L"/media/CARD/"), std::wstring(id)));
    const std::wstring path = gdx::DeviceCacheDataPath(card, L"KmlOverlays");
    // An assertion and not an expectation: the slicing below counts from the end of this prefix
    // and would make no sense for a path outside it.
    ASSERT_EQ(path.rfind(caches, 0), 0u) << path;
    // Cuts out the part between the cache folder and the kind. For
    // ".../DeviceCache/KEY/KmlOverlays/" the prefix and the 13 characters of "/KmlOverlays/" go,
    // and KEY stays.
    const std::wstring key = path.substr(caches.size(), path.size() - caches.size() - std::wstring(L"/KmlOverlays/").size());
    // A key without separators that is neither empty nor one of the dot names can only be one
    // folder directly below the cache.
    EXPECT_EQ(key.find_first_of(L"/\\"), std::wstring::npos) << path;
    EXPECT_NE(key, L"..") << path;
    EXPECT_NE(key, L".") << path;
    EXPECT_FALSE(key.empty()) << path;
  }
}

// A described unit whose volume is a folder.
class Unit_t : public gdx::TalvexXmlDevice_t {
 public:
  // The root reaches the base class through the transfer, which is how the parent lookup and the
  // exact path check can tell one unit from another.
  explicit Unit_t(const std::wstring& root) { mTransfer = std::make_unique<gdx::DeviceXfer_t>(root, L"Unit"); }
  std::wstring DisplayName() const override { return L"Unit"; }
  std::vector<std::wstring> LocationsForXfer(const std::wstring&, const std::wstring&, const std::wstring&,
                                             const std::wstring&, int) const override {
    return {};
  }
};

// Looks up a card's parent in two steps: the services give the USB path behind the card's volume,
// then the list is searched for a device with that path.
TEST(GdxParentDevice, ACardsParentIsItsListedUnit) {
  // Must exist before the lookups, because its constructor installs it as the device services that
  // the card asks for its unit.
  gdx_fake::FakeDeviceServices_t services;
  services.usbParents[L"/media/CARD/"] = L"/media/UNIT/";
  gdx::Devices_t devices;
  devices.push_back(new gdx::RemovableMedia_t(L"/media/STICK/", L"STICK"));
  devices.push_back(new Unit_t(L"/media/OTHER/"));
  devices.push_back(new gdx::RemovableMedia_t(L"/media/CARD/", L"CARD"));
  EXPECT_FALSE(devices.ParentDevice(2).IsKnown());  // its unit is not listed
  devices.push_back(new Unit_t(L"/media/UNIT/"));
  ASSERT_TRUE(devices.ParentDevice(2).IsKnown());
  // The answer is an index into the list, and the unit may come after its card: the card is at 2,
  // its unit at 3.
  EXPECT_EQ(devices.ParentDevice(2).Value(), 3u);
  EXPECT_FALSE(devices.ParentDevice(3).IsKnown());  // a unit has none
  EXPECT_FALSE(devices.ParentDevice(0).IsKnown());  // a stick has none
  EXPECT_FALSE(devices.ParentDevice(4).IsKnown());  // past the end
  EXPECT_TRUE(gdx::HasExactDevicePath(devices[3], L"/media/UNIT/"));
  EXPECT_FALSE(gdx::HasExactDevicePath(nullptr, L"/media/UNIT/"));
}

}  // namespace gdx_device_interface_test
