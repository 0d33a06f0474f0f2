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
#include "JNX_Import.h"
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

// JNX files whose provider ids the test sets: 1 user-made, 2 a map product's.
class FakeJnx_t : public jnx::JnxImporterIntf_t {
 public:
  FakeJnx_t() { jnx::InstallJnxImporter(this); }
  ~FakeJnx_t() override { jnx::InstallJnxImporter(nullptr); }
  glo::Optional_t<gdb::JnxOverlayDataId_t> ImportJnxFile(std::wstring const& source, gdb::Database_t&,
                                                         std::wstring const&, std::wstring const& name) override {
    events.push_back(L"import " + name + L" " + std::to_wstring(fs::exists(N(source))));
    return {};
  }
  std::wstring ImportJnxFilePath(std::wstring const&, std::wstring const&) override { return {}; }
  glo::Optional_t<uint32_t> JnxProviderId(std::wstring const& path) override {
    const std::string bytes = ReadAll(N(path));
    if (bytes == "user") return 1u;
    if (bytes == "map") return 2u;
    return {};
  }
  bool IsUserDataJnxFile(uint32_t provider) override { return provider == 1; }
  void ReadMapJnxFile(std::wstring const&, gdb::Database_t&, std::wstring const& name) override {
    events.push_back(L"map " + name);
  }
  std::vector<std::wstring> events;
};

TEST_F(GdxFileUtilities, JnxFilesGoToTheImporterOfTheirKind) {
  FakeJnx_t jnx;
  WriteAll(At("Talvex/Skyview/mine.jnx"), "user");
  WriteAll(At("Talvex/Skyview/product.jnx"), "map");
  WriteAll(At("Talvex/Skyview/odd.jnx"), "?");
  const std::wstring cache = W((folder.Path() / "jnx").string());
  for (const wchar_t* file : {L"Talvex/Skyview/mine.jnx", L"Talvex/Skyview/product.jnx", L"Talvex/Skyview/odd.jnx"}) {
    ut::ReceiveJnxOverlayFile(xfer, database, cancel, progress, file, cache);
    ut::ReceiveMapJnxOverlayFile(xfer, database, cancel, file);
  }
  EXPECT_EQ(jnx.events, (std::vector<std::wstring>{L"import mine 1", L"map product", L"import odd 1", L"map odd"}));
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
