// The described mass-storage unit on folder trees standing for its volume, its proxy
// mirrors and their hide marker, and the finders of the library's services over a built
// mount table: identity, readable files, map and base-map files, unread files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BASE_String.h"
#include "DEV_VolumeFixtures.h"
#include "FIL_Exception.h"
#include "GDX_DescriptionFixtures.h"
#include "GDX_DeviceKinds.h"
#include "GDX_FakeDeviceServices.h"
#include "GDX_InvalidXmlDevice.h"
#include "GDB_Database.h"
#include "GDB_Track.h"
#include "GFI_Database.h"
#include "THR_Cancel.h"
#include "WIN_ResourceString.h"
#include "GDX_LibraryServices.h"
#include "GDX_LibraryServicesFixture.h"
#include "GLO_Time.h"
#include "IOM_Volumes.h"
#include "TLX_TestFolder.h"
#include "WIN_FileOps.h"
#include "impl/GDX_DeviceFinder.h"
#include "impl/GDX_Drives.h"
#include "impl/GDX_RemovableMedia.h"
#include "impl/GDX_TalvexDeviceFileFactory.h"

namespace gdx_mass_storage_test {

namespace fs = std::filesystem;
using gdx_fake::W;
using gdx_fake::WriteAll;
using gdx_fixtures::Description_t;
using gdx_fixtures::File_t;

File_t Gpx(const std::string& direction, const std::string& path = "Talvex/GPX",
           std::optional<std::string> baseName = std::nullopt) {
  File_t file;
  file.identifier = gdx_fixtures::kGpx11;
  file.path = path;
  file.baseName = baseName;
  file.direction = direction;
  return file;
}

class GdxMassStorage : public gdx_library_services_fixture::LibraryServicesTest_t {
 protected:
  // A unit's volume with the description; its root.
  std::wstring Unit(const std::string& name, const Description_t& description) {
    WriteAll(folder.Path() / name / "Talvex" / "TalvexDevice.xml", description.Xml());
    return W((folder.Path() / name).string()) + L"/";
  }
  std::unique_ptr<gdx::TalvexMassStorage_t> Open(const std::wstring& root) {
    return std::make_unique<gdx::TalvexMassStorage_t>(root, root + L"Talvex/TalvexDevice.xml", factory);
  }
  fs::path At(const std::wstring& root, const std::string& relative) const {
    return fs::path(gdx_fake::N(root)) / relative;
  }

  gdx::TalvexDeviceFileFactory_t factory;
  tlx::test::TempFolder_t folder{"gdx_mstor_"};
};

TEST_F(GdxMassStorage, IdentityFromTheDescription) {
  Description_t plain;
  plain.model = "Trailmaster 500";
  plain.id = 42;
  const std::wstring root = Unit("PLAIN", plain);
  const auto unit = Open(root);
  EXPECT_EQ(unit->DisplayName(), L"Trailmaster 500 (Unit ID 42)");
  // Kept: a later change of the file does not reach it.
  WriteAll(At(root, "Talvex/TalvexDevice.xml"), "broken now");
  EXPECT_EQ(unit->DisplayName(), L"Trailmaster 500 (Unit ID 42)");
  EXPECT_EQ(unit->VolumePrefix(), root);
  EXPECT_EQ(unit->XmlFilePath(), root + L"Talvex/TalvexDevice.xml");
  ASSERT_TRUE(unit->UniqueDeviceId().IsKnown());
  EXPECT_EQ(unit->UniqueDeviceId().Value(), win::UniqueDeviceId_t(42u, root, {}));
  EXPECT_EQ(unit->GetFileXferIntf()->DisplayName(), L"Trailmaster 500 (Unit ID 42)");

  Description_t named;
  named.displayName = "My Hiking Unit";
  named.model = "Kelvara 10";
  EXPECT_EQ(Open(Unit("NAMED", named))->DisplayName(), L"My Hiking Unit");
  EXPECT_EQ(Open(Unit("NAMED", named))->ModelType(), 1);  // classified with the library's services
  EXPECT_THROW(Open(root), gdx::InvalidTalvexDeviceFile_t);
}

TEST_F(GdxMassStorage, ReadableFilesMapsAndBaseMaps) {
  Description_t d;
  File_t builtIn;
  builtIn.identifier = "IMG";
  builtIn.path = "TALVEX";
  builtIn.baseName = "TMAPBLTN";
  builtIn.extension = "IMG";
  builtIn.direction = "InputToUnit";
  d.dataTypes = {{"GPSData", {Gpx("OutputFromUnit")}}, {"BaseMaps", {builtIn}}};
  const std::wstring root = Unit("UNIT", d);
  const auto unit = Open(root);
  for (const char* file : {"Talvex/GPX/a.GPX", "Talvex/GPX/sub/b.gpx", "Talvex/GPX/c.fit", "Talvex/other.gpx"}) {
    WriteAll(At(root, file), "x");
  }
  EXPECT_TRUE(unit->IsReadableFilePath(L"Talvex/GPX/a.GPX"));
  EXPECT_TRUE(unit->IsReadableFilePath(root + L"Talvex/GPX/a.GPX"));  // relative and absolute agree
  EXPECT_TRUE(unit->IsReadableFilePath(L"Talvex/GPX/sub/b.gpx"));
  EXPECT_FALSE(unit->IsReadableFilePath(L"Talvex/GPX/c.fit"));
  EXPECT_FALSE(unit->IsReadableFilePath(L"Talvex/other.gpx"));
  // A path that climbs out of the readable folder, or off the unit, is not readable.
  EXPECT_FALSE(unit->IsReadableFilePath(L"Talvex/GPX/../other.gpx"));
  EXPECT_FALSE(unit->IsReadableFilePath(L"Talvex/GPX/sub/../../../../outside.gpx"));
  EXPECT_TRUE(unit->IsReadableFilePath(L"Talvex/GPX/sub/../a.GPX"));

  WriteAll(At(root, "Talvex/gmapsupp.img"), "m");
  WriteAll(At(root, "Map/europe.IMG"), "m");
  const std::wstring base = root + L"TALVEX/TMAPBLTN.IMG";
  std::vector<std::wstring> maps = unit->MapLocations();
  EXPECT_EQ(maps, (std::vector<std::wstring>{root + L"Map/europe.IMG", root + L"Talvex/gmapsupp.img"}));
  EXPECT_TRUE(unit->BaseMapLocations().empty());  // the file is not there
  WriteAll(At(root, "Talvex/tmapbltn.img"), "b");
  EXPECT_EQ(unit->BaseMapLocations(), std::vector<std::wstring>{base});
  maps = unit->MapLocations();
  EXPECT_EQ(maps, (std::vector<std::wstring>{root + L"Map/europe.IMG", root + L"Talvex/gmapsupp.img"}));
}

TEST_F(GdxMassStorage, UnreadFilesAndTheirMarking) {
  // Input and output places apart.
  Description_t apart;
  apart.dataTypes = {{"GPSData", {Gpx("InputToUnit", "Talvex/GPX", std::string("Current")),
                                  Gpx("OutputFromUnit", "Talvex/GPX/Out", std::string("Current"))}}};
  const std::wstring root = Unit("APART", apart);
  const auto unit = Open(root);
  EXPECT_FALSE(unit->HasUnreadFile());  // no input file
  WriteAll(At(root, "Talvex/GPX/Current.gpx"), "in");
  EXPECT_TRUE(unit->HasUnreadFile());  // only the input file
  WriteAll(At(root, "Talvex/GPX/Out/Current.gpx"), "out");
  win::SetFileWriteTimeStamp(root + L"Talvex/GPX/Current.gpx", glo::Time_t(1500000000));
  win::SetFileWriteTimeStamp(root + L"Talvex/GPX/Out/Current.gpx", glo::Time_t(1500000100));
  EXPECT_FALSE(unit->HasUnreadFile());
  EXPECT_FALSE(unit->EnsureFileIsMarkedUnread(L"Talvex/GPX/none.gpx"));  // nothing changes
  EXPECT_EQ(win::FileModificationDate(root + L"Talvex/GPX/Out/Current.gpx"), glo::Time_t(1500000100));
  EXPECT_TRUE(unit->EnsureFileIsMarkedUnread(root + L"Talvex/GPX/Current.gpx"));
  EXPECT_EQ(win::FileModificationDate(root + L"Talvex/GPX/Out/Current.gpx"), glo::Time_t(1499999999));
  EXPECT_TRUE(unit->HasUnreadFile());

  // One file both ways: its own time goes back a second and it never reads as unread.
  Description_t same;
  same.dataTypes = {{"GPSData", {Gpx("InputOutput", "Talvex/GPX", std::string("Current"))}}};
  const std::wstring one = Unit("SAME", same);
  const auto both = Open(one);
  WriteAll(At(one, "Talvex/GPX/Current.gpx"), "x");
  win::SetFileWriteTimeStamp(one + L"Talvex/GPX/Current.gpx", glo::Time_t(1600000000));
  EXPECT_TRUE(both->EnsureFileIsMarkedUnread(L"Talvex/GPX/Current.gpx"));
  EXPECT_EQ(win::FileModificationDate(one + L"Talvex/GPX/Current.gpx"), glo::Time_t(1599999999));
  EXPECT_EQ(both->LocationForXfer(L"GPSData", gdx::gcGPX, L"Talvex", L"Temp", gdx::Send),
            both->LocationForXfer(L"GPSData", gdx::gcGPX, L"Talvex", L"Temp", gdx::Receive));
  EXPECT_FALSE(both->HasUnreadFile());

  // A unit that synchronises user data never has one; the output file is still marked.
  Description_t sync = apart;
  File_t syncFile = Gpx("InputOutput", "Talvex/Sync");
  sync.dataTypes.push_back({"UserDataSync", {syncFile}});
  const std::wstring s = Unit("SYNC", sync);
  const auto synced = Open(s);
  WriteAll(At(s, "Talvex/GPX/Current.gpx"), "in");
  WriteAll(At(s, "Talvex/GPX/Out/Current.gpx"), "out");
  win::SetFileWriteTimeStamp(s + L"Talvex/GPX/Current.gpx", glo::Time_t(1700000000));
  EXPECT_FALSE(synced->HasUnreadFile());
  EXPECT_TRUE(synced->EnsureFileIsMarkedUnread(L"Talvex/GPX/Current.gpx"));
  EXPECT_EQ(win::FileModificationDate(s + L"Talvex/GPX/Out/Current.gpx"), glo::Time_t(1699999999));
}

TEST_F(GdxMassStorage, ProxyMirrorsAndTheirHideMarker) {
  const fs::path devices = folder.Path() / "Devices";
  const std::string valid = gdx_fixtures::FullUnit(2).Xml();
  WriteAll(devices / "Skyvault" / "TalvexDevice.XML", valid);
  WriteAll(devices / "A" / "TalvexDevice.XML", valid);
  WriteAll(devices / "B" / "talvexdevice.xml", "not a description");  // skipped without a message
  WriteAll(devices / "notes.txt", "a file, not a mirror");
  const std::wstring proxyFolder = W(devices.string()) + L"/";
  gdx::SmartDevices_t found;
  gdx_fake::RecordingMessageBox_t box;
  gdx::ProxyTalvexMassStorageFinder_t(proxyFolder).AppendSmartDevices(found, box);
  ASSERT_EQ(found.size(), 1u);
  auto* mirror = dynamic_cast<gdx::ProxyTalvexMassStorage_t*>(found[0].Get());
  ASSERT_NE(mirror, nullptr);
  EXPECT_EQ(mirror->VolumePrefix(), proxyFolder + L"A/");
  EXPECT_TRUE(box.asked.empty());

  ASSERT_TRUE(mirror->SupportsHideableIntf());
  gdx::HideableIntf_t& hide = mirror->GetHideableIntf();
  EXPECT_FALSE(hide.IsHidden());
  hide.RemoveHideFile();  // no marker: nothing happens
  hide.SendHideFile();
  EXPECT_TRUE(hide.IsHidden());
  EXPECT_TRUE(fs::exists(devices / "A" / ".talvex.hidden"));
  hide.RemoveHideFile();
  EXPECT_FALSE(hide.IsHidden());

  // A mirror folder without a description file ends the listing.
  fs::create_directories(devices / "0-empty");
  found.clear();
  EXPECT_THROW(gdx::ProxyTalvexMassStorageFinder_t(proxyFolder).AppendSmartDevices(found, box), fil::FileNotFound_t);
}

TEST_F(GdxMassStorage, TheVolumeFindersShareOneScan) {
  dev_volume_fixtures::Machine_t machine(folder.Path() / "machine");
  const std::wstring unitRoot = Unit("UNIT", gdx_fixtures::FullUnit(2));
  fs::create_directories(folder.Path() / "CARD");
  using dev_volume_fixtures::Machine_t;
  machine.Add({Machine_t::Escaped(gdx_fake::N(unitRoot).substr(0, gdx_fake::N(unitRoot).size() - 1)), "1-2", 0, true,
               "UNIT"});
  machine.Add({Machine_t::Escaped((folder.Path() / "CARD").string()), "1-2", 1, true, ""});
  // A unit whose description file does not parse: listed as the placeholder.
  WriteAll(folder.Path() / "BROKEN" / "Talvex" / "TalvexDevice.xml",
           "<Device><Model><PartNumber>006-B7777-00</PartNumber></Model><Id>");
  machine.Add({Machine_t::Escaped((folder.Path() / "BROKEN").string()), "3-1", 0, true, "BROKEN"});
  iom::SetVolumeSource(machine.Paths());

  gdx::Finders_t finders;
  finders.Append(gdx::TalvexMassStorageFinder_t({}));
  finders.Append(gdx::RemovableMediaFinder_t(true, {}));
  gdx::Devices_t devices;
  gdx_fake::RecordingMessageBox_t box;
  const unsigned long scans = iom::ScanCount();
  gdx::AppendAvailableDevices(devices, finders, box, true, true);
  EXPECT_EQ(iom::ScanCount(), scans + 1);
  ASSERT_EQ(devices.size(), 3u);
  EXPECT_NE(dynamic_cast<gdx::TalvexMassStorage_t*>(devices[0]), nullptr);
  auto* placeholder = dynamic_cast<gdx::InvalidMassStorage_t*>(devices[2]);
  ASSERT_NE(placeholder, nullptr);
  EXPECT_EQ(placeholder->PartNumber(), L"006-B7777-00");
  EXPECT_EQ(placeholder->VolumePrefix(), W((folder.Path() / "BROKEN").string()) + L"/");
  auto* card = dynamic_cast<gdx::RemovableMedia_t*>(devices[1]);
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->VolumePrefix(), W((folder.Path() / "CARD").string()) + L"/");
  // The card's parent is the listed unit.
  ASSERT_TRUE(devices.ParentDevice(1).IsKnown());
  EXPECT_EQ(devices.ParentDevice(1).Value(), 0u);
  ASSERT_EQ(box.asked.size(), 1u);  // the broken unit is named
  EXPECT_EQ(box.asked[0].second, 48u);
}

// The log picker's read of a folder unit with the library's services: the unit's GPX file
// through a temporary copy into a collection, its track stamped with the unit; a file that
// does not parse is told as a communication failure.
TEST_F(GdxMassStorage, ACollectionTakesTheUnitsTracksStampedWithItsModelAndPartNumber) {
  Description_t d;
  d.model = "Trailmaster 500 (EU)";
  d.dataTypes = {{"GPSData", {Gpx("InputOutput", "Talvex/GPX", std::string("Current"))}}};
  const std::wstring root = Unit("TRACKS", d);
  WriteAll(At(root, "Talvex/GPX/Current.gpx"),
           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" creator=\"test\">"
           "<trk><name>Morning</name><trkseg>"
           "<trkpt lat=\"47.1\" lon=\"8.5\"><time>2026-05-01T07:00:00Z</time></trkpt>"
           "<trkpt lat=\"47.2\" lon=\"8.6\"><time>2026-05-01T07:10:00Z</time></trkpt>"
           "</trkseg></trk></gpx>\n");
  const auto unit = Open(root);
  gdb::Database_t geodata(gdb::Name_t(L"Logs"), 20);
  gfi::Database_t collections(geodata);
  thr::CancelRequestedFunctor_t cancel;
  gdx_fake::RecordingProgress_t progress;
  gdx_fake::RecordingMessageBox_t box;
  unit->ReceiveDatabase(collections, gdx::XferTypes_t(false, false, false, false, true), cancel, progress, box,
                        root + L"Talvex/GPX/Current.gpx");
  ASSERT_EQ(gdx_fake::TrackNames(geodata), std::vector<std::wstring>{L"Morning"});
  const gdb::Track_t& track = geodata.trk_begin()->second;
  ASSERT_TRUE(track.DeviceName().IsKnown());
  EXPECT_EQ(track.DeviceName().Value(), L"Trailmaster 500");
  EXPECT_EQ(track.DevicePartNumber().Value(), L"006-B1234-00");
  EXPECT_EQ(progress.Numbers().back(), 16);
  EXPECT_TRUE(box.asked.empty());

  WriteAll(At(root, "Talvex/GPX/Current.gpx"), "<gpx><trk>");
  EXPECT_THROW(unit->ReceiveDatabase(collections, gdx::XferTypes_t(true), cancel, progress, box,
                                     root + L"Talvex/GPX/Current.gpx"),
               glo::ExitThread_t);
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0], std::make_pair(win::ResourceString(L"gdx", L"IDS_GDX_133", __FILE__, __LINE__), 48u));
}

}  // namespace gdx_mass_storage_test

namespace gdx_mass_storage_test {

// A description may leave out MassStorageMode. Such a unit still lists the map images in
// its standard folders and answers every location query with nothing, rather than
// ending the program when the map installer or a transfer asks it.
TEST_F(GdxMassStorage, AUnitThatDeclaresNoDataTypesAnswersEmpty) {
  Description_t bare;
  bare.massStorageMode = false;
  const std::wstring root = Unit("BARE", bare);
  WriteAll(At(root, "Talvex/tmapsupp.img"), "image");
  const auto unit = Open(root);
  EXPECT_EQ(unit->MapLocations().size(), 1u);
  EXPECT_TRUE(unit->BaseMapLocations().empty());
  EXPECT_TRUE(unit->SupportedJnxFileFormats().empty());
  EXPECT_TRUE(unit->AllLocationsForReceiving().empty());
  EXPECT_FALSE(unit->IsReadableFilePath(root + L"Talvex/GPX/a.gpx"));
  EXPECT_EQ(unit->LocationForXfer(L"GPSData", gdx::gcGPX, L"Talvex", L"Temp", gdx::Send), L"");
}

}  // namespace gdx_mass_storage_test
