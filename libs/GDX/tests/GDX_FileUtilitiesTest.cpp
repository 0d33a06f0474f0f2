// Photos, overlays, card ids and track stamps moved through a unit's transfer, on folder
// trees standing for its volume.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GDB_Database.h"
#include "GDB_Track.h"
#include "GDB_Waypoint.h"
#include "GDX_DeviceXfer.h"
#include "GDX_FakeDeviceServices.h"
#include "GLO_Exception.h"
#include "GDB_JnxOverlayDataId.h"
#include "JnxTestFiles.h"
#include "THR_Cancel.h"
#include "TLX_TestFolder.h"
#include "XIF_Image.h"
#include "XifTestPhotos.h"
#include "impl/GDX_FileXferUtilities.h"

namespace gdx_file_utilities_test {

namespace fs = std::filesystem;
namespace ut = gdx::utilities;
using gdx_fake::N;
using gdx_fake::ReadAll;
using gdx_fake::W;
using gdx_fake::WriteAll;

class GdxFileUtilities : public ::testing::Test {
 protected:
  std::wstring Root() const { return W((folder.Path() / "UNIT").string()) + L"/"; }
  fs::path At(const std::string& relative) const { return folder.Path() / "UNIT" / relative; }
  std::wstring Local(const std::string& name, const std::string& bytes) {
    WriteAll(folder.Path() / "local" / name, bytes);
    return W((folder.Path() / "local" / name).string());
  }
  void SetUp() override { fs::create_directories(At("")); }
  void WritePhoto(const fs::path& path) {
    const std::vector<uint8_t> jpeg = xiftest::PlainJpeg();
    WriteAll(path, std::string(jpeg.begin(), jpeg.end()));
  }

  tlx::test::TempFolder_t folder{"gdx_utilities_"};
  gdx::DeviceXfer_t xfer{Root(), L"Unit"};
  thr::CancelRequestedFunctor_t cancel;
  gdx_fake::RecordingProgress_t progress;
  gdx_fake::RecordingMessageBox_t box;
  gdb::Database_t database{gdb::Name_t(L"Waypoint"), 10};
};

TEST_F(GdxFileUtilities, SendLinkedPhotosRewritesTheLinks) {
  const std::wstring photo = Local("a.JPG", "photo");
  const std::wstring text = Local("b.txt", "text");
  gdb::Waypoint_t waypoint = gdx_fake::Wpt(1);
  waypoint.Links(gdb::Links_t({photo, text, L"https://youtu.be/xyz", L"https://example.com/page"}));
  database.wpt_insert(gdx_fake::WptKey(L"linked"), waypoint);
  gdb::Waypoint_t missing = gdx_fake::Wpt(2);
  missing.Links(gdb::Links_t({L"/nowhere/gone.jpg"}));
  database.wpt_insert(gdx_fake::WptKey(L"missing"), missing);

  ut::SendLinkedPhotos(xfer, database, L"Talvex/JPEG/", cancel, progress, box);
  EXPECT_EQ(database.wpt_find(gdx_fake::WptKey(L"linked"))->second.Links().Links(),
            (std::vector<std::wstring>{L"Talvex/JPEG/a.JPG", text, L"https://youtu.be/xyz"}));
  EXPECT_EQ(ReadAll(At("Talvex/JPEG/a.JPG")), "photo");
  EXPECT_EQ(database.wpt_find(gdx_fake::WptKey(L"missing"))->second.Links().Links(),
            std::vector<std::wstring>{L"/nowhere/gone.jpg"});
  EXPECT_EQ(progress.phases.front(), std::make_pair(13, 0u));
  EXPECT_TRUE(ut::IsPhotoLink(L"x/a.JPEG"));
  EXPECT_FALSE(ut::IsPhotoLink(L"x.jpg/a"));
}

TEST_F(GdxFileUtilities, GeotaggedPhotosBecomeWaypointsOnlyWithAPosition) {
  WritePhoto(At("DCIM/plain.jpg"));
  WritePhoto(At("DCIM/tagged.jpg"));
  {
    xif::Image_t image(W(At("DCIM/tagged.jpg").string()));
    image.Position(xiftest::At(47.5, 8.25));
    image.Description(L"Summit");
    image.SaveExifData();
  }
  WriteAll(At("DCIM/broken.jpg"), "not a photo");
  const std::wstring cache = W((folder.Path() / "cache").string()) + L"/";
  for (const wchar_t* photo : {L"DCIM/plain.jpg", L"DCIM/broken.jpg", L"DCIM/tagged.jpg"}) {
    ut::ReceiveGeotaggedPhotoFile(xfer, database, cancel, progress, photo, cache);
  }
  int count = 0;
  for (auto it = database.wpt_begin(); it != database.wpt_end(); ++it) ++count;
  ASSERT_EQ(count, 1);
  const gdb::wpt_iterator first = database.wpt_begin();
  const auto& [key, waypoint] = *first;
  EXPECT_EQ(key.Name().Str(), L"tagged");
  EXPECT_EQ(static_cast<int>(key.Type().Type()), 14);
  EXPECT_EQ(waypoint.Description(), L"Summit");
  EXPECT_TRUE(fs::exists(folder.Path() / "cache" / "tagged.jpg"));
  cancel.Set();
  EXPECT_THROW(ut::ReceiveGeotaggedPhotoFile(xfer, database, cancel, progress, L"DCIM/plain.jpg", cache),
               glo::Terminate_t);
}

// JNX files of both kinds: a user's (provider id 0) is imported from the cache folder,
// a map product's (provider id 10000) is registered where it lies on the unit; a file
// that is no JNX file is offered to both and taken by neither.
TEST_F(GdxFileUtilities, JnxFilesGoToTheImporterOfTheirKind) {
  jnx_test_files::FixtureOptions_t product;
  product.providerId = 10000;
  const jnx_test_files::Bytes user = jnx_test_files::HandFile();
  const jnx_test_files::Bytes map = jnx_test_files::HandFile(product);
  WriteAll(At("Talvex/Skyview/mine.jnx"), std::string(user.begin(), user.end()));
  WriteAll(At("Talvex/Skyview/product.jnx"), std::string(map.begin(), map.end()));
  WriteAll(At("Talvex/Skyview/odd.jnx"), "?");
  const std::wstring cache = W((folder.Path() / "jnx").string());
  for (const wchar_t* file : {L"Talvex/Skyview/mine.jnx", L"Talvex/Skyview/product.jnx", L"Talvex/Skyview/odd.jnx"}) {
    ut::ReceiveJnxOverlayFile(xfer, database, cancel, progress, file, cache);
    ut::ReceiveMapJnxOverlayFile(xfer, database, cancel, file);
  }
  std::vector<std::wstring> overlays;
  for (auto it = database.jovl_begin(); it != database.jovl_end(); ++it)
    overlays.push_back((*it).first.Name().Str() + L" " + (*it).second.JnxFilePath().Value());
  EXPECT_EQ(overlays, (std::vector<std::wstring>{L"mine " + cache + L"/mine.jnx",
                                                 L"product " + W(At("Talvex/Skyview/product.jnx").string())}));
  EXPECT_TRUE(fs::exists(folder.Path() / "jnx" / "odd.jnx"));  // copied to the cache, then refused
}

TEST_F(GdxFileUtilities, CardIdFiles) {
  ut::SendCardIdFile(xfer, L"Karte-\u00e4", L"Id.txt");
  EXPECT_EQ(ReadAll(At("Id.txt")), std::string("Karte-\xc3\xa4\0", 9));
  EXPECT_EQ(ut::ReadCardIdFile(xfer, L"Id.txt"), L"Karte-\u00e4");
  EXPECT_EQ(ut::ReadCardIdFile(xfer, L"none.txt"), L"");
  const struct {
    const char* name;
    std::string bytes;
  } damaged[] = {
      {"no end", "ABC"},
      {"not UTF-8", std::string("\xff\xfe\0", 3)},
      {"too long", std::string(5000, 'x') + std::string(1, '\0')},
  };
  for (const auto& d : damaged) {
    WriteAll(At("Id.txt"), d.bytes);
    EXPECT_EQ(ut::ReadCardIdFile(xfer, L"Id.txt"), L"") << d.name;
  }
  WriteAll(At("Id.txt"), std::string("AB\0junk", 7));
  EXPECT_EQ(ut::ReadCardIdFile(xfer, L"Id.txt"), L"AB");
}

TEST_F(GdxFileUtilities, TracksAreStampedWithTheUnit) {
  database.trk_insert(gdx_fake::TrkKey(L"a"), gdx_fake::Trk());
  database.trk_insert(gdx_fake::TrkKey(L"b"), gdx_fake::Trk());
  ut::AddDeviceInfoToTracksInDb(database, cancel, std::wstring(L" Unit 7 (software 2.30)"), std::wstring(L"006-B1"));
  for (auto it = database.trk_begin(); it != database.trk_end(); ++it) {
    EXPECT_EQ(it->second.DeviceName().Value(), L"Unit 7");
    EXPECT_EQ(it->second.DevicePartNumber().Value(), L"006-B1");
  }
  ut::AddDeviceInfoToTracksInDb(database, cancel, {}, std::wstring(L"006-B2"));
  for (auto it = database.trk_begin(); it != database.trk_end(); ++it) {
    EXPECT_FALSE(it->second.DeviceName().IsKnown());
    EXPECT_EQ(it->second.DevicePartNumber().Value(), L"006-B2");
  }
  ut::AddDeviceInfoToTracksInDb(database, cancel, {}, {});  // nothing known: nothing changes
  EXPECT_EQ(database.trk_begin()->second.DevicePartNumber().Value(), L"006-B2");
  cancel.Set();
  EXPECT_THROW(ut::AddDeviceInfoToTracksInDb(database, cancel, std::wstring(L"X"), {}), glo::Terminate_t);
}

}  // namespace gdx_file_utilities_test
