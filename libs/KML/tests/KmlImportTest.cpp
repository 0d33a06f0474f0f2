// Importing KML files and KMZ archives into a geodata database, and unpacking archives.
#include <gtest/gtest.h>

#include <algorithm>

#include "GDB_KmlOverlayData.h"
#include "GDB_Name.h"
#include "GDB_SideFileFolders.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "JNL_Journal.h"
#include "KML_Exception.h"
#include "KML_Import.h"
#include "KML_Reader.h"
#include "KmlTestSupport.h"

namespace kml_importtest {

using namespace kmltest;

// Imports KML files and KMZ archives from the fixture folders or from documents written on the
// spot, then checks the database, the warnings and the files left on disk. A test usually makes a
// fresh database, calls one import function, looks the entry up by the base name of the imported
// file and resolves it to its overlays. The destination of an import is a folder of that same base
// name below the root handed in. Where one test imports several times into one database or folder,
// the later steps depend on what the earlier ones left there.
class KmlImport : public KmlTest_t {
 protected:
  // The root is handed over with its trailing slash, and the destination folders built from it
  // carry one too: root ".../device/" gives ".../device/Trail/".
  static std::wstring Root(const fs::path& folder) { return W(folder) + L"/"; }
  // Gives null when no entry has this name, so callers assert on it before they dereference. The
  // pointer refers to the stored data and is not a copy, so it must not be used after a change
  // that removes the entry.
  static const gdb::KmlOverlayData_t* Entry(const gdb::Database_t& db, const std::wstring& name) {
    auto it = db.kovl_find(gdb::KmlOverlayDataId_t(gdb::Name_t(name)));
    return it == db.kovl_end() ? nullptr : &it->second;
  }
  // An entry lists only the ids of its overlays; the database has to look up the overlays
  // themselves. The map is returned by value, so hold it in a variable for as long as references
  // into it are used.
  static kml::GroundOverlayMap_t Grounds(const gdb::Database_t& db, const gdb::KmlOverlayData_t& entry) {
    gdb::GroundOverlays_t map;
    db.GovlsFromKovl(entry, map);
    return map;
  }
  static std::vector<std::wstring> WaypointNames(const gdb::Database_t& db) {
    std::vector<std::wstring> names;
    for (auto it = db.wpt_begin(); it != db.wpt_end(); ++it) names.push_back(it->first.Name().Str());
    // Sorting makes the expected lists independent of the order in which the database iterates.
    std::sort(names.begin(), names.end());
    return names;
  }
  static size_t TrackCount(const gdb::Database_t& db) {
    size_t count = 0;
    for (auto it = db.trk_begin(); it != db.trk_end(); ++it) ++count;
    return count;
  }
};

// All three calls unpack to the same destination, so each one meets the files of the call before
// it. The order of the steps is part of the test.
TEST_F(KmlImport, UnzipKmzFindsTopLevelKmlFilesAndClearsLeftovers) {
  const fs::path destination = Own() / "dest";
  // The KML file of this archive lies in a subfolder. It is unpacked there, yet the result is
  // empty, because only a KML file at the top level counts as the document.
  EXPECT_EQ(kml::UnzipKmz(W(Fixtures() / "kmz" / "sub.kmz"), W(destination)), L"");
  EXPECT_TRUE(fs::exists(destination / "sub" / "doc.kml"));

  const std::wstring found = kml::UnzipKmz(W(Fixtures() / "kmz" / "two.kmz"), W(destination));
  // The expected result is the KML file that directory iteration lists last. The file system
  // decides that order, so the name is worked out from the folder and not written down as a
  // constant.
  std::string last;
  for (const auto& entry : fs::directory_iterator(destination)) {
    if (entry.is_regular_file() && entry.path().extension() == ".kml") last = entry.path().filename().string();
  }
  EXPECT_EQ(found, W(destination / last));

  // The upper-case extension shows that clearing ignores case, and the picture shows that files of
  // other types survive it.
  WriteBytes(destination / "x.KML", "left over");
  WriteBytes(destination / "keep.png", "image");
  // A plain KML file has nothing to unpack, so the result is empty, but the destination is cleared
  // all the same. Clearing covers KML files at the top level only, which is why sub/doc.kml is
  // still there afterwards.
  EXPECT_EQ(kml::UnzipKmz(W(Fixtures() / "lone" / "lone.kml"), W(destination)), L"");
  EXPECT_FALSE(fs::exists(destination / "x.KML"));
  EXPECT_FALSE(fs::exists(destination / "a.kml"));
  EXPECT_TRUE(fs::exists(destination / "keep.png"));
  EXPECT_TRUE(fs::exists(destination / "sub" / "doc.kml"));
}

TEST_F(KmlImport, DrawOrderComesFromTheFirstOverlayThatHasOne) {
  // The first overlay that has a draw order gives it, limited to 0 to 100 (high: 250 then
  // 5; low: -5 then 50; later: none then 60).
  const std::pair<const char*, int32_t> cases[] = {{"none", 20}, {"high", 100}, {"low", 0}, {"later", 60}};
  // One database serves all four cases; this works because each file has a different base name and
  // so makes an entry of its own.
  gdb::Database_t db = NewDatabase();
  for (const auto& [name, order] : cases) {
    SCOPED_TRACE(name);
    const kml::ImportFileSuccessStatus_t status = kml::ImportImagery(
        W(Fixtures() / "draw" / (std::string(name) + ".kml")), gdb::gcKmlOverlaysFolder, db, Root(Own() / "root"), {});
    EXPECT_TRUE(status.warnings.empty());
    const gdb::KmlOverlayData_t* entry = Entry(db, base::string::FromUtf8(name));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->DrawOrder(), order);
    const kml::GroundOverlayMap_t grounds = Grounds(db, *entry);
    ASSERT_EQ(grounds.size(), 2u);
    // The order found is given to both overlays and not just to the entry. For "high", 250 is
    // limited to 100 and also replaces the 5 of the second overlay; for "none", both get the
    // default of 20.
    for (const auto& [key, ground] : grounds) EXPECT_EQ(ground.DrawOrder().Value(), order);
  }
}

TEST_F(KmlImport, AnOverlayWithoutBoxWarnsAndStillMakesTheEntry) {
  gdb::Database_t db = NewDatabase();
  const kml::ImportFileSuccessStatus_t status =
      kml::ImportImagery(W(Fixtures() / "nobox" / "North.kml"), gdb::gcKmlOverlaysFolder, db, Root(Own()), {});
  // The warning names the element and the overlay before the message text, so that a user can find
  // the faulty overlay in the file.
  EXPECT_EQ(status.warnings,
            (std::vector<std::wstring>{L"GroundOverlay:North:" + Text(L"crl", L"IDS_CRL_INVALID_LATLONBOX")}));
  ASSERT_TRUE(status.entryKey.IsKnown());
  EXPECT_EQ(status.entryKey.Value().Name().Str(), L"North");
  const gdb::KmlOverlayData_t* entry = Entry(db, L"North");
  ASSERT_NE(entry, nullptr);
  // The overlay without a box is dropped, and with no overlay left there is nothing to span a box,
  // so the entry's own box is empty too.
  EXPECT_TRUE(entry->GroundOverlays().empty());
  EXPECT_TRUE(entry->Box().IsEmpty());
}

TEST_F(KmlImport, AFileWithoutOverlaysInsertsNothingAndWarnsOfNothing) {
  const fs::path file = Own() / "Links.kml";
  // The document holds a link but no overlay. The file link leads nowhere, and the import still
  // reports no warning about it.
  WriteBytes(file, "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document><NetworkLink><Link><href>file:///x.kml"
                   "</href></Link></NetworkLink></Document></kml>");
  gdb::Database_t db = NewDatabase();
  const kml::ImportFileSuccessStatus_t status = kml::ImportImagery(W(file), gdb::gcKmlOverlaysFolder, db, Root(Own()), {});
  EXPECT_TRUE(status.warnings.empty());
  // Finding nothing is no error: the call returns normally, and an unknown entry key is the only
  // sign that no entry was made.
  EXPECT_FALSE(status.entryKey.IsKnown());
  EXPECT_EQ(db.kovl_begin(), db.kovl_end());
}

TEST_F(KmlImport, ADeviceImportKeepsTheArchiveAndTheImagesUsed) {
  const std::wstring root = Root(Own() / "device");
  const std::wstring archive = kml::KmzFileImportPath(W(Fixtures() / "kmz" / "Trail.kmz"), root);
  EXPECT_EQ(archive, W(Own() / "device" / "Trail" / "Trail.kmz"));
  // The unpack destination is the very folder that holds the archive's import path, so a device
  // import unpacks around its own source file.
  EXPECT_EQ(kml::UnzipDestinationPath(W(Fixtures() / "kmz" / "Trail.kmz"), root), W(Own() / "device" / "Trail") + L"/");
  // A name whose base name leaves the root ("...kmz" has "..") gets no import path at all.
  for (const char* name : {"...kmz", "..kmz"}) {
    SCOPED_TRACE(name);
    // The base name of "..kmz" is ".", which would make the root itself the destination, while
    // ".." would make it the root's parent.
    EXPECT_THROW(kml::KmzFileImportPath(W(Own() / "unit" / name), root), kml::InvalidKmlFile_t);
  }
  // The archive has to lie at its import path before the import, because the import reads it from
  // there.
  WriteBytes(U(archive), ReadBytes(Fixtures() / "kmz" / "Trail.kmz"));
  gdb::Database_t db = NewDatabase();
  const kml::ImportFileSuccessStatus_t status =
      kml::ImportImagery(archive, gdb::gcKmlOverlaysFolder, db, root, {archive});
  EXPECT_TRUE(status.warnings.empty());
  // The listing is complete, so it also shows that the unpacked KML document is gone once its
  // overlays are in the database.
  EXPECT_EQ(FilesBelow(Own() / "device" / "Trail"), (std::vector<std::string>{"Trail.kmz", "files/map.png"}));
  const gdb::KmlOverlayData_t* entry = Entry(db, L"Trail");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->FolderPath(), W(Own() / "device" / "Trail") + L"/");
  const kml::GroundOverlayMap_t grounds = Grounds(db, *entry);
  ASSERT_EQ(grounds.size(), 1u);
  EXPECT_TRUE(grounds.begin()->second.HasValidImage());
  EXPECT_EQ(ReadBytes(U(grounds.begin()->second.ImagePath())), ReadBytes(Fixtures() / "lone" / "map.png"));
}

TEST_F(KmlImport, ADeviceImportOfALooseKmlFileReadsTheCopyItKeeps) {
  // A unit's custom map as a loose KML file, copied to its import path, which lies in the
  // destination folder: the copy is the file to read, not a leftover to clear.
  const std::wstring root = Root(Own() / "device");
  // Only the path is worked out from the unit's file name; no file needs to exist there. The
  // result is device/Map/Map.kml.
  const std::wstring copy = kml::KmzFileImportPath(W(Own() / "unit" / "Map.kml"), root);
  WriteBytes(U(copy), "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document><GroundOverlay><name>M</name><Icon>"
                      "<href>http://host/m.png</href></Icon><LatLonBox><north>1</north><south>0</south><east>1"
                      "</east><west>0</west></LatLonBox></GroundOverlay></Document></kml>");
  // This file has the same extension and folder as the copy. Only the list of files to keep tells
  // them apart, so one goes and the other stays.
  WriteBytes(Own() / "device" / "Map" / "old.kml", "left over");
  gdb::Database_t db = NewDatabase();
  const kml::ImportFileSuccessStatus_t status = kml::ImportImagery(copy, gdb::gcKmlOverlaysFolder, db, root, {copy});
  EXPECT_TRUE(status.warnings.empty());
  const gdb::KmlOverlayData_t* entry = Entry(db, L"Map");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(Grounds(db, *entry).size(), 1u);
  EXPECT_EQ(FilesBelow(Own() / "device" / "Map"), std::vector<std::string>{"Map.kml"});
}

TEST_F(KmlImport, LooseFilesAndClimbingLinksStayWhereTheyAre) {
  // No destination folder: the images stay beside the KML file.
  const fs::path loose = Copy("v2.2");
  gdb::Database_t db = NewDatabase();
  // The root does not exist, and the import neither creates it nor moves anything there.
  kml::ImportImagery(W(loose / "full.kml"), gdb::gcKmlOverlaysFolder, db, Root(Own() / "nowhere"), {});
  const gdb::KmlOverlayData_t* entry = Entry(db, L"full");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(Grounds(db, *entry).begin()->second.ImagePath(), W(loose / "files" / "map.png"));
  EXPECT_TRUE(fs::exists(loose / "files" / "map.png"));
  EXPECT_FALSE(fs::exists(Own() / "nowhere"));

  // An archive linking ../x.png, with such a file beside the destination folder.
  const fs::path folder = Copy("kmz");
  // Seen from the destination folder Climb, ../x.png is this file. Its bytes are noted first, so
  // that both overwriting and removal would show.
  const std::string before = ReadBytes(folder / "x.png");
  kml::ImportImagery(W(folder / "Climb.kmz"), gdb::gcKmlOverlaysFolder, db, Root(folder), {});
  EXPECT_EQ(ReadBytes(folder / "x.png"), before);
  // The archive is not refused with an exception, but its climbing link gives no entry either.
  EXPECT_EQ(Entry(db, L"Climb"), nullptr);
}

TEST_F(KmlImport, ALinkWithBackslashesFindsTheImageItKeeps) {
  // An archive made on Windows links files\map.png: the image is kept and is the overlay's.
  gdb::Database_t db = NewDatabase();
  const fs::path folder = Copy("kmz");
  kml::ImportImagery(W(folder / "Windows.kmz"), gdb::gcKmlOverlaysFolder, db, Root(folder), {});
  // The kept file sits in a real subfolder "files". Were the backslash taken as part of a file
  // name, the image would not match its link and would be cleared as unused.
  EXPECT_EQ(FilesBelow(folder / "Windows"), std::vector<std::string>{"files/map.png"});
  const gdb::KmlOverlayData_t* entry = Entry(db, L"Windows");
  ASSERT_NE(entry, nullptr);
  const kml::GroundOverlayMap_t grounds = Grounds(db, *entry);
  ASSERT_EQ(grounds.size(), 1u);
  const gdb::KmlGroundOverlay_t& ground = grounds.begin()->second;
  EXPECT_TRUE(ground.HasValidImage());
  EXPECT_EQ(ground.ImagePath(), W(folder / "Windows" / "files" / "map.png"));
}

TEST_F(KmlImport, TheImportIsOneUndoableChange) {
  gdb::Database_t db = NewDatabase();
  journal::Journal_t journal;
  // Recording has to start before the import; changes made earlier would not be in the journal and
  // could not be played back.
  db.record_to(&journal);
  const fs::path folder = Copy("kmz");
  kml::ImportImagery(W(folder / "Trail.kmz"), gdb::gcKmlOverlaysFolder, db, Root(folder), {});
  // Closes the transaction, so that everything recorded since the start counts as one step for the
  // playback below.
  db.transaction_complete();
  const gdb::KmlOverlayData_t* entry = Entry(db, L"Trail");
  ASSERT_NE(entry, nullptr);
  // The id is copied out now, because the entry it comes from no longer exists after the playback.
  const gdb::KmlGroundOverlayId_t ground = *entry->GroundOverlays().begin();
  ASSERT_NE(db.govl_find(ground), nullptr);
  journal::Journal_t redo;
  // The playback changes the database too. Those changes are recorded in a second journal, so that
  // the first is not written to while it is being read.
  db.record_to(&redo);
  db.playback_from(journal);
  // Both journals are local and are destroyed before the database, so the database must let go of
  // them first.
  db.record_to(nullptr);
  EXPECT_EQ(Entry(db, L"Trail"), nullptr);
  EXPECT_EQ(db.govl_find(ground), nullptr);
}

TEST_F(KmlImport, ASecondImportOfTheSameNameFailsAndTouchesNothing) {
  gdb::Database_t db = NewDatabase();
  const fs::path folder = Copy("kmz");
  kml::ImportImagery(W(folder / "Trail.kmz"), gdb::gcKmlOverlaysFolder, db, Root(folder), {});
  const std::vector<std::string> files = FilesBelow(folder / "Trail");
  const std::string image = ReadBytes(folder / "Trail" / "files" / "map.png");
  ASSERT_EQ(files, (std::vector<std::string>{"files/map.png"}));
  // A different archive in another folder but with the same base name. The entry is named after
  // the base name alone, so this import collides with the first.
  const fs::path other = Copy("v2.2") / "Trail.kmz";
  WriteBytes(other, ReadBytes(Fixtures() / "kmz" / "Climb.kmz"));
  // A try block is used in place of EXPECT_THROW because the message is compared as well.
  try {
    kml::ImportImagery(W(other), gdb::gcKmlOverlaysFolder, db, Root(folder), {});
    ADD_FAILURE() << "imported twice";
  } catch (const kml::InvalidKmlFile_t& error) {
    EXPECT_EQ(error.Message(), Text(L"crl", L"IDS_CRL_CANNOT_IMPORT_FILE"));
  }
  // The refusal has to come before anything is unpacked or cleared, since both imports share the
  // destination folder Trail.
  EXPECT_EQ(FilesBelow(folder / "Trail"), files);
  EXPECT_EQ(ReadBytes(folder / "Trail" / "files" / "map.png"), image);
}

TEST_F(KmlImport, NamesThatAreNoPlainFileNamesAndMissingFilesAreRefused) {
  gdb::Database_t db = NewDatabase();
  const fs::path folder = Own() / "root";
  // If a name such as "." were accepted, the root itself would become the destination and be
  // cleared and filled. This file and the exact listing below would reveal that.
  WriteBytes(folder / "victim" / "keep.txt", "keep");
  for (const char* name : {".kmz", "..kmz"}) {
    SCOPED_TRACE(name);
    WriteBytes(Own() / name, ReadBytes(Fixtures() / "kmz" / "Trail.kmz"));
    EXPECT_THROW(kml::ImportImagery(W(Own() / name), gdb::gcKmlOverlaysFolder, db, Root(folder), {}),
                 kml::InvalidKmlFile_t);
  }
  EXPECT_EQ(FilesBelow(folder), (std::vector<std::string>{"victim/keep.txt"}));
  try {
    // An empty path gets the message for a file not found, which differs from the one for a name
    // already imported.
    kml::ImportImagery(L"", gdb::gcKmlOverlaysFolder, db, Root(folder), {});
    ADD_FAILURE();
  } catch (const kml::InvalidKmlFile_t& error) {
    EXPECT_EQ(error.Message(), Text(L"crl", L"IDS_CRL_CANNOT_FIND_FILE"));
  }
  // Not an archive at all.
  WriteBytes(Own() / "Junk.kmz", "not a zip archive");
  EXPECT_THROW(kml::ImportImagery(W(Own() / "Junk.kmz"), gdb::gcKmlOverlaysFolder, db, Root(folder), {}),
               kml::InvalidKmlFile_t);
  // Checked once at the end, so it covers each of the refused imports above.
  EXPECT_EQ(db.kovl_begin(), db.kovl_end());
}

// ---- User data ----

TEST_F(KmlImport, UserDataArrivesWithTheOverlays) {
  gdb::Database_t db = NewDatabase();
  const fs::path folder = Copy("userdata");
  // Overlays and user data come from one call: ground overlays become the entry, while placemarks
  // become waypoints and tracks.
  kml::ImportFileSuccessStatus_t status =
      kml::ImportImageryAndUserData(W(folder / "Hike.kmz"), gdb::gcKmlOverlaysFolder, db, Root(folder));
  EXPECT_TRUE(status.warnings.empty());
  ASSERT_NE(Entry(db, L"Hike"), nullptr);
  EXPECT_EQ(WaypointNames(db), (std::vector<std::wstring>{L"Start", L"Summit"}));
  EXPECT_EQ(TrackCount(db), 1u);

  // Without ground overlays: no entry, the user data all the same.
  gdb::Database_t plain = NewDatabase();
  status = kml::ImportImageryAndUserData(W(folder / "Plain.kml"), gdb::gcKmlOverlaysFolder, plain, Root(folder));
  EXPECT_TRUE(status.warnings.empty());
  EXPECT_FALSE(status.entryKey.IsKnown());
  EXPECT_EQ(WaypointNames(plain), (std::vector<std::wstring>{L"Start", L"Summit"}));

  // What the GPX sheet cannot convert keeps the overlays and warns once.
  gdb::Database_t odd = NewDatabase();
  status = kml::ImportImageryAndUserData(W(folder / "Odd.kml"), gdb::gcKmlOverlaysFolder, odd, Root(folder));
  // Failing user data costs one warning in all, however much could not be converted, and does not
  // undo the overlays imported with it.
  EXPECT_EQ(status.warnings, (std::vector<std::wstring>{Text(L"kml", L"IDS_KML_DATA_WARNING")}));
  EXPECT_NE(Entry(odd, L"Odd"), nullptr);
  EXPECT_TRUE(WaypointNames(odd).empty());
}

TEST_F(KmlImport, AFailedUserDataImportLeavesTheDatabaseAsItWas) {
  gdb::Database_t db = NewDatabase();
  const fs::path folder = Own() / "bad";
  // Placemarks and a ground overlay whose document does not validate.
  WriteBytes(folder / "Bad.kml", "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document><Placemark><name>P</name>"
                                 "<Point><coordinates>8,47</coordinates></Point></Placemark><GroundOverlay>"
                                 "<drawOrder>x</drawOrder></GroundOverlay></Document></kml>");
  WriteBytes(folder / "Junk.kmz", "no archive");
  // Both files use the same database, so the second case also relies on the first having left
  // nothing behind.
  for (const char* name : {"Bad.kml", "Junk.kmz"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(kml::ImportImageryAndUserData(W(folder / name), gdb::gcKmlOverlaysFolder, db, Root(folder)),
                 kml::InvalidKmlFile_t);
    EXPECT_TRUE(WaypointNames(db).empty());
    EXPECT_EQ(db.kovl_begin(), db.kovl_end());
  }
}

}  // namespace kml_importtest
