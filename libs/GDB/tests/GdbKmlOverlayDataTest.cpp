// KML overlay records: building from ground overlays, the stream form across its gates,
// the conversion from the older record, the key, and deleting the overlay's folder.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "GDB_KmlOverlayData.h"
#include "GDB_OldOverlay.h"
#include "GDB_RouteTrail.h"
#include "GdbKmlSamples.h"
#include "GdbTestStreams.h"
#include "TLX_TestFolder.h"
#include "WIN_Encoding.h"
#include "WIN_Workspace.h"

namespace fs = std::filesystem;
using gdb::KmlGroundOverlay_t;
using gdb::KmlGroundOverlayId_t;
using gdb::KmlOverlayData_t;
using gdbtest::Bytes;
using gdbtest::Cat;
using gdbtest::Text;
using gdbtest::I32;
using gdbtest::Reader_t;
using gdbtest::U32;
using gdbtest::Written;

namespace gdbkmloverlaydatatest {


// Tests the KML overlay record through its own interface, using values built in memory, byte
// strings put together by hand, and real folders on disk. Sample supplies a filled record, and
// Everything turns a record into its bytes at version 188, so that two records can be compared
// whole. Text in a record needs a stream set to UTF-8, so the record tests set that before they
// write or read. The folder tests share a fixture that points the application workspace at a
// temporary folder and puts the default back afterwards.
KmlGroundOverlay_t Ground(bool downloadable, KmlGroundOverlay_t::DownloadState_t state) {
  return gdbtest::KmlGround(downloadable, state);
}

// The north-east corner comes first, then the south-west: north 1000, east 3000, south -1000, west
// 2000.
const geo::Box_t kBox(geo::Position_t(1000, 3000), geo::Position_t(-1000, 2000));

TEST(GdbKmlOverlayData, BuiltFromItsGroundOverlays) {
  using S = KmlGroundOverlay_t;
  const KmlGroundOverlay_t::DownloadState_t started = S::started;
  // Key "a" is given twice on purpose: the record keeps two distinct keys, yet the downloadable
  // count is also 2, because it counts the entries passed in and not the keys kept.
  const KmlOverlayData_t twice({{KmlGroundOverlayId_t("a"), Ground(true, S::completed)},
                                {KmlGroundOverlayId_t("a"), Ground(true, S::completed)},
                                {KmlGroundOverlayId_t("b"), Ground(false, S::completed)}},
                               kBox, L"/ws/KmlOverlays/x/");
  EXPECT_EQ(twice.GroundOverlays().size(), 2u);
  EXPECT_EQ(twice.DownloadableCount(), 2u);
  EXPECT_TRUE(twice.DownloadsFinished());
  EXPECT_EQ(twice.Box(), kBox);
  EXPECT_EQ(twice.FolderPath(), L"/ws/KmlOverlays/x/");
  // 20 is the draw order of a record that was given none; it turns up again after reading versions
  // before 147 and after the conversion.
  EXPECT_EQ(twice.DrawOrder(), 20);
  EXPECT_FALSE(twice.AddedTime().IsKnown());

  struct Case_t {
    KmlGroundOverlay_t::DownloadState_t state;
    bool finished;
  };
  // The first overlay needs no download, so the second one's state alone decides the result.
  // Finished means that nothing is pending, not that it worked: cancelled and failed count as
  // well.
  for (Case_t const& c : {Case_t{S::notStarted, false}, Case_t{started, false}, Case_t{S::cancelled, true},
                          Case_t{S::failed, true}, Case_t{S::completed, true}}) {
    const KmlOverlayData_t data({{KmlGroundOverlayId_t("a"), Ground(false, S::completed)},
                                 {KmlGroundOverlayId_t("b"), Ground(true, c.state)}},
                                kBox, L"");
    EXPECT_EQ(data.DownloadsFinished(), c.finished) << c.state;
  }
  // A default record is not finished, while one built from an empty list is, since no entry in it
  // is waiting.
  EXPECT_FALSE(KmlOverlayData_t().DownloadsFinished());
  EXPECT_TRUE(KmlOverlayData_t({}, kBox, L"").DownloadsFinished());
}

// Returns a new record on each call, so a test can change its copy without affecting the others.
KmlOverlayData_t Sample() { return gdbtest::KmlOverlayDataSample(); }

TEST(GdbKmlOverlayData, GoldenBytes) {
  const Bytes box = Cat({Bytes{0}, I32(1000), I32(3000), I32(-1000), I32(2000)});
  // The version 143 form has one more byte after each corner, zero here, which makes the box two
  // bytes longer.
  const Bytes boxWithAlt = Cat({Bytes{0}, I32(1000), I32(3000), Bytes{0}, I32(-1000), I32(2000), Bytes{0}});
  // In order: folder path, downloadable count, finished flag, time-known flag, time in seconds,
  // key count, keys. The sample is built with g2 before g1, but the keys are written sorted.
  const Bytes middle = Cat({Text("/data/KmlOverlays/Alps \xC3\xA9/"), U32(1), Bytes{0}, Bytes{1}, I32(1600000000),
                            U32(2), Text("g1"), Text("g2")});
  KmlOverlayData_t data = Sample();
  // Without the sample's extension, the end of the record is just a zero count.
  data.Extensions() = gdb::Extensions_t();
  const auto utf8 = [](KmlOverlayData_t const& value, unsigned short version, unsigned short header = 102) {
    gdbtest::Writer_t w(version, header);
    w.Out().Stream().encodingp(win::Utf8Encoding());  // as the key before it leaves it
    value.Write(w.Out());
    return w.Data();
  };
  // Each step down in version loses something: 188 ends with the draw order and the extension
  // count, 147 with the draw order, 146 with the keys, and 143 also goes back to the longer box.
  EXPECT_EQ(utf8(data, 188), Cat({box, middle, I32(-5), U32(0)}));
  EXPECT_EQ(utf8(data, 147), Cat({box, middle, I32(-5)}));
  EXPECT_EQ(utf8(data, 146), Cat({box, middle}));
  EXPECT_EQ(utf8(data, 143), Cat({boxWithAlt, middle}));
  // An absent time: its byte alone, or with a filler time under header 101.
  data.AddedTime(glo::Optional_t<glo::Time_t>());
  const Bytes noTime = utf8(data, 188);
  // The four bytes saved are the 32-bit time; its flag byte is still written.
  EXPECT_EQ(noTime.size(), Cat({box, middle, I32(-5), U32(0)}).size() - 4);
  EXPECT_EQ(utf8(data, 188, 101).size(), noTime.size() + 4);
}

// Everything the record holds, as its bytes at the newest version.
Bytes Everything(KmlOverlayData_t const& data) {
  gdbtest::Writer_t w(188);
  w.Out().Stream().encodingp(win::Utf8Encoding());
  data.Write(w.Out());
  return w.Data();
}

TEST(GdbKmlOverlayData, RoundTripAcrossGatesAndHeaders) {
  const KmlOverlayData_t sample = Sample();
  // 146 and 147 lie on either side of the draw order's gate, 187 and 188 on either side of the
  // extensions' gate, and 143 covers the longer box.
  for (unsigned short data : {143, 144, 146, 147, 187, 188}) {
    for (unsigned short header : {101, 102}) {
      SCOPED_TRACE(testing::Message() << data << "/" << header);
      gdbtest::Writer_t w(data, header);
      w.Out().Stream().encodingp(win::Utf8Encoding());
      sample.Write(w.Out());
      // The reader must get the same version and header as the writer, because the bytes are laid
      // out according to both.
      Reader_t r(w.Data(), data, header);
      r.In().Stream().encodingg(win::Utf8Encoding());
      KmlOverlayData_t read;
      read.Read(r.In());
      ASSERT_TRUE(r.Good());
      EXPECT_EQ(read.GroundOverlays(), sample.GroundOverlays());
      EXPECT_EQ(read.Box(), sample.Box());
      EXPECT_EQ(read.FolderPath(), sample.FolderPath());
      // The record stores only the keys of its ground overlays, not their states, so the count and
      // the finished flag have to come from their own stored fields.
      EXPECT_EQ(read.DownloadableCount(), 1u);
      EXPECT_FALSE(read.DownloadsFinished());
      EXPECT_EQ(read.AddedTime().Value().Seconds(), 1600000000L);
      // The draw order from 147 on, the extensions from 188 on.
      EXPECT_EQ(read.DrawOrder(), data >= 147 ? -5 : 20);
      EXPECT_EQ(read.Extensions().ContainsExtension<gdb::RouteTrail_t>(3), data >= 188);
      // A stored extension block keeps the header it was written with.
      if (data >= 188 && header == 102) {
        EXPECT_EQ(Everything(read), Everything(sample));
      }
    }
  }
}

TEST(GdbKmlOverlayData, TimesKeysAndDamagedRecords) {
  // A time beyond the signed 32-bit range cannot be written.
  KmlOverlayData_t late = Sample();
  // The cast comes before the addition so that the sum, 2147483648, is not computed in int, where
  // it would overflow.
  late.AddedTime(glo::Time_t(static_cast<long>(INT32_MAX) + 1));
  gdbtest::Writer_t w(188);
  w.Out().Stream().encodingp(win::Utf8Encoding());
  EXPECT_THROW(late.Write(w.Out()), base::except::OutOfRange_t);

  // A negative stored time reads as 1970; a key stored twice is kept once.
  const Bytes box = Cat({Bytes{0}, I32(1000), I32(3000), I32(-1000), I32(2000)});
  const Bytes record = Cat({box, Text(""), U32(0), Bytes{1}, Bytes{1}, I32(-7), U32(2), Text("k"), Text("k"), I32(3),
                            U32(0)});
  KmlOverlayData_t read;
  Reader_t r(record, 188);
  r.In().Stream().encodingg(win::Utf8Encoding());
  read.Read(r.In());
  ASSERT_TRUE(r.Good());
  EXPECT_EQ(read.AddedTime().Value().Seconds(), 0L);
  EXPECT_EQ(read.GroundOverlays().size(), 1u);
  // The draw order follows the keys, so reading 3 here shows that both stored copies of "k" were
  // consumed although one was kept.
  EXPECT_EQ(read.DrawOrder(), 3);

  // Every cut of a good record fails and leaves the target as it was; so does a box
  // whose north edge lies below its south edge.
  const Bytes good = Everything(Sample());
  // The loop stops one byte short of the full size, since the whole record would read
  // successfully.
  for (std::size_t size = 0; size < good.size(); ++size) {
    KmlOverlayData_t target = Sample();
    Reader_t cut(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size)), 188);
    cut.In().Stream().encodingg(win::Utf8Encoding());
    target.Read(cut.In());
    EXPECT_FALSE(cut.Good()) << size;
    EXPECT_EQ(Everything(target), good) << size;
  }
  // Only the box is wrong here, with north -1000 and south 1000; the fields after it are well
  // formed. They differ from the sample's, so a field assigned before the failure would show in
  // the final comparison.
  const Bytes upsideDown = Cat({Bytes{0}, I32(-1000), I32(3000), I32(1000), I32(2000), Text(""), U32(0), Bytes{1},
                                Bytes{0}, U32(0), I32(3), U32(0)});
  KmlOverlayData_t target = Sample();
  Reader_t bad(upsideDown, 188);
  bad.In().Stream().encodingg(win::Utf8Encoding());
  target.Read(bad.In());
  EXPECT_FALSE(bad.Good());
  EXPECT_EQ(Everything(target), good);
}

TEST(GdbKmlOverlayData, ConversionFromTheOlderRecord) {
  gdb::OldOverlayData_t old;
  old.groundOverlays = {gdb::OldGroundOverlayId_t{L"b"}, gdb::OldGroundOverlayId_t{L"a\u00e9"},
                        gdb::OldGroundOverlayId_t{L"b"}};
  // One corner has an altitude and the other has none; the converted box keeps neither.
  old.box = geo::BoxWithAlt_t(geo::PositionWithAlt_t(geo::Position_t(10, 20), 100.0),
                              geo::PositionWithAlt_t(geo::Position_t(5, 15), glo::Optional_t<double>()));
  old.path = L"/ws/KmlOverlays/o/";
  // Taken over as it stands: the result is 3 even though the list above holds only two distinct
  // keys.
  old.downloadableCount = 3;
  old.downloadsFinished = true;
  old.addedTime = glo::Time_t(1234L);

  const KmlOverlayData_t converted(old);
  EXPECT_EQ(converted.GroundOverlays(),
            (KmlOverlayData_t::GroundOverlayIds_t{KmlGroundOverlayId_t("a?"), KmlGroundOverlayId_t("b")}));
  EXPECT_EQ(converted.Box(), geo::Box_t(geo::Position_t(10, 20), geo::Position_t(5, 15)));
  EXPECT_EQ(converted.FolderPath(), L"/ws/KmlOverlays/o/");
  EXPECT_EQ(converted.DownloadableCount(), 3u);
  EXPECT_TRUE(converted.DownloadsFinished());
  EXPECT_EQ(converted.AddedTime().Value().Seconds(), 1234L);
  EXPECT_EQ(converted.DrawOrder(), 20);
  old.addedTime = glo::Optional_t<glo::Time_t>();
  EXPECT_FALSE(KmlOverlayData_t(old).AddedTime().IsKnown());

  // An old record of a raster-tile overlay does not belong here.
  old.jnxMetadata = gdb::OldOverlayData_t::JnxMetadata_t();
  // The braces matter: with parentheses this statement would declare a new variable called old
  // instead of converting the record.
  EXPECT_DEATH(KmlOverlayData_t{old}, "");
}

TEST(GdbKmlOverlayDataId, NameStreamAndText) {
  // The blanks around the name are dropped, as the text and the bytes below show.
  const gdb::KmlOverlayDataId_t key(gdb::Name_t(L" Alps \u00e9 "));
  EXPECT_EQ(key.String(), L"KML overlay: Alps \u00e9");
  EXPECT_TRUE(key.LessThan(gdb::KmlOverlayDataId_t(gdb::Name_t(L"alpz"))));
  // No encoding is set on the stream here, unlike for the record, because the key switches it to
  // UTF-8 itself.
  EXPECT_EQ(Written(key, 188), Text("Alps \xC3\xA9"));
  gdb::KmlOverlayDataId_t read;
  Reader_t r(Text("Alps \xC3\xA9"), 188);
  read.Read(r.In());
  EXPECT_EQ(read.Name(), key.Name());
  const gdb::KmlOverlayDataId_t fromOld(gdb::OldOverlayDataId_t(gdb::Name_t(L"Old")));
  EXPECT_EQ(fromOld.Name().Str(), L"Old");
}

// ---- Deleting the folder -------------------------------------------------------------

class KmlOverlayCleanup : public testing::Test {
 protected:
  // CleanupFilesOnDisk judges paths against the application workspace, so that is set before any
  // test body runs. A and B are neighbours, to show that deleting one spares the other; the keep
  // folder lies outside the workspace and must survive every test.
  void SetUp() override {
    win::SetAppWorkspace(Dir(workspace));
    workspace.MakeTextFile("KmlOverlays/A/doc.kml", "a");
    workspace.MakeTextFile("KmlOverlays/A/files/i.png", "i");
    workspace.MakeTextFile("KmlOverlays/B/doc.kml", "b");
    elsewhere.MakeTextFile("keep/doc.kml", "keep");
  }
  // The workspace setting outlives the fixture, so without this later tests would still point at
  // this test's temporary folder.
  void TearDown() override { win::UseDefaultAppWorkspace(); }
  // Ends in a separator, so callers can append a relative path directly.
  static std::wstring Dir(tlx::test::TempFolder_t const& folder) {
    return base::string::FromUtf8(folder.Path().string()) + L"/";
  }
  static KmlOverlayData_t In(std::wstring const& folder) {
    KmlOverlayData_t data;
    data.FolderPath(folder);
    return data;
  }
  // Looks at the entry itself without following a link, so a link counts as present whatever its
  // target is. The check that a link was removed relies on this.
  bool Exists(std::string const& name) const { return fs::exists(fs::symlink_status(workspace.Path() / name)); }

  tlx::test::TempFolder_t workspace{"kmlcw"};
  tlx::test::TempFolder_t elsewhere{"kmlco"};
};

TEST_F(KmlOverlayCleanup, DeletesTheOverlaysOwnFolder) {
  In(Dir(workspace) + L"KmlOverlays/A/").CleanupFilesOnDisk();
  EXPECT_FALSE(Exists("KmlOverlays/A"));
  EXPECT_TRUE(Exists("KmlOverlays/B/doc.kml"));
  // Without a trailing separator too; an empty path deletes nothing.
  In(Dir(workspace) + L"KmlOverlays/B").CleanupFilesOnDisk();
  EXPECT_FALSE(Exists("KmlOverlays/B"));
  // A and B are gone by now, so a new folder is needed for the empty path to leave alone.
  workspace.MakeTextFile("KmlOverlays/C/doc.kml", "c");
  In(L"").CleanupFilesOnDisk();
  EXPECT_TRUE(Exists("KmlOverlays/C/doc.kml"));
}

TEST_F(KmlOverlayCleanup, NeverLeavesTheWorkspaceOrTouchesSharedFolders) {
  const std::wstring keep = Dir(elsewhere) + L"keep/";
  fs::create_directory_symlink(elsewhere.Path() / "keep", workspace.Path() / "KmlOverlays" / "L");
  // Makes linked/keep look like a path inside the workspace although it resolves to the folder
  // outside.
  fs::create_directory_symlink(elsewhere.Path(), workspace.Path() / "linked");
  // The first ".." leads from KmlOverlays to the workspace and the second to its parent, from
  // where the path goes down into the other temporary folder if both share that parent.
  const std::wstring climbing =
      Dir(workspace) + L"KmlOverlays/../../" + base::string::FromUtf8(elsewhere.Path().filename().string()) + L"/keep";
  // The relative path names a folder that does exist under the workspace, yet A must stay:
  // relative paths are not completed. These calls act on the real file system, "/" included, so
  // the guards in CleanupFilesOnDisk have to hold whenever this runs.
  for (std::wstring const& folder :
       {keep, climbing, Dir(workspace), Dir(workspace) + L"KmlOverlays/", Dir(workspace) + L"KmlOverlays",
        Dir(workspace) + L"linked/keep", std::wstring(L"KmlOverlays/A"), std::wstring(L"/")}) {
    In(folder).CleanupFilesOnDisk();
    EXPECT_TRUE(fs::exists(elsewhere.Path() / "keep" / "doc.kml")) << base::string::ToUtf8(folder);
    EXPECT_TRUE(Exists("KmlOverlays/A/doc.kml")) << base::string::ToUtf8(folder);
  }
  // A link in the overlay's place is removed itself, never followed.
  In(Dir(workspace) + L"KmlOverlays/L/").CleanupFilesOnDisk();
  EXPECT_FALSE(Exists("KmlOverlays/L"));
  EXPECT_TRUE(fs::exists(elsewhere.Path() / "keep" / "doc.kml"));
}

TEST_F(KmlOverlayCleanup, KeepsAFolderAnotherOverlayUses) {
  const std::wstring a = Dir(workspace) + L"KmlOverlays/A/";
  // The same folder, a folder inside it, or one holding it.
  In(a).CleanupFilesOnDisk({Dir(workspace) + L"KmlOverlays/B/", a});
  EXPECT_TRUE(Exists("KmlOverlays/A/doc.kml"));
  // The folder is given without a trailing separator and the one in use with it; the overlap must
  // be found all the same.
  In(a + L"files").CleanupFilesOnDisk({a});
  EXPECT_TRUE(Exists("KmlOverlays/A/files/i.png"));
  In(a).CleanupFilesOnDisk({a + L"files/"});
  EXPECT_TRUE(Exists("KmlOverlays/A/doc.kml"));
  // Other overlays' folders alone do not hold it.
  In(a).CleanupFilesOnDisk({Dir(workspace) + L"KmlOverlays/B/", L""});
  EXPECT_FALSE(Exists("KmlOverlays/A"));
  EXPECT_TRUE(Exists("KmlOverlays/B/doc.kml"));
}

}  // namespace gdbkmloverlaydatatest
