// Raster-tile (JNX) overlay records: the counting constructor, the golden stream form,
// every data-version gate at both header versions, damaged and hostile records, the JNX
// file's clean-up, the provider layers and the two keys.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "GDB_JnxOverlayData.h"
#include "GDB_JnxOverlayDataId.h"
#include "GDB_JnxProviderLayer.h"
#include "GDB_JnxTileId.h"
#include "GDB_OldOverlay.h"
#include "GDB_RouteTrail.h"
#include "GdbJnxSamples.h"
#include "GdbTestStreams.h"
#include "TLX_TestFolder.h"
#include "WIN_Encoding.h"
#include "WIN_Workspace.h"

namespace gdbjnxoverlaytest {

namespace fs = std::filesystem;
using gdb::JnxOverlayData_t;
using gdbtest::Bytes;
using gdbtest::Cat;
using gdbtest::Text;
using gdbtest::I32;
using gdbtest::U32;


using gdb_jnx_samples::FullOverlay;
using gdb_jnx_samples::Layers;

// Key and record as the record file writes them (the key sets the text encoding).
Bytes WrittenRecord(JnxOverlayData_t const& overlay, unsigned short data, unsigned short header = 102,
                    std::wstring const& folder = L"") {
  // The buffer holds the key first and then the record, with nothing between them, so tests that
  // patch bytes count their offsets from the end of the key text.
  bin::stringstream stream;
  doc::Output_t out(stream, gdbtest::Info(data, header), folder);
  gdb::JnxOverlayDataId_t(gdb::Name_t(L"Alps")).Write(out);
  overlay.Write(out);
  return stream.Buffer();
}

// Reads key and record into `overlay`; true when the stream stayed good.
bool ReadRecord(Bytes const& bytes, JnxOverlayData_t& overlay, unsigned short data, unsigned short header = 102,
                std::wstring const& folder = L"") {
  // Key and record must be read in the order they were written, through one input. Whether the
  // read worked shows only in the stream state, so the target's content has to be checked
  // separately by the caller.
  bin::stringstream stream(bytes);
  doc::Input_t in(stream, gdbtest::Info(data, header), false, folder);
  gdb::JnxOverlayDataId_t key;
  key.Read(in);
  overlay.Read(in);
  return stream.good();
}

TEST(GdbJnxOverlay, CountingConstructorDerivesTheDownloadState) {
  struct Case_t {
    int32_t total, complete, failed, state;
  };
  // Settled tiles are complete plus failed. 7 + 2 = 9 is below 10 and gives state 1; 8 + 2 = 10
  // reaches the total with failures and gives 3; without failures it is 4. In the last case the
  // sum is 4294967294, which would wrap to -2 in 32 bits, look smaller than the total and wrongly
  // give 1.
  const Case_t cases[] = {
      {10, 7, 2, 1},  // fewer settled than the total
      {10, 8, 2, 3},  // all settled, some failed
      {0, 5, 0, 4},   // all complete
      {10, 10, 0, 4},
      {INT32_MAX, INT32_MAX, INT32_MAX, 3},  // the sum does not wrap
  };
  for (Case_t const& c : cases) {
    JnxOverlayData_t o(L"f.jnx", L"", L"", L"", L"", 0, geo::Box_t(), {}, false, c.total, c.complete, c.failed, 30);
    EXPECT_EQ(o.DownloadState(), c.state) << c.total << " " << c.complete << " " << c.failed;
    EXPECT_FALSE(o.FlagA());
    ASSERT_TRUE(o.JnxFilePath().IsKnown());
    EXPECT_EQ(o.JnxFilePath().Value(), L"f.jnx");
  }
  // The default constructor differs from the counting one in flag A, which starts true here and
  // false there. State 4 agrees with the counting rule for zero tiles: nothing is left to settle
  // and nothing failed.
  const JnxOverlayData_t empty;
  EXPECT_TRUE(empty.FlagA());
  EXPECT_EQ(empty.DownloadState(), 4);
  EXPECT_EQ(empty.DrawOrder(), 30u);
  EXPECT_FALSE(empty.JnxFilePath().IsKnown());
}

TEST(GdbJnxOverlay, GoldenBytesAtTheCurrentVersion) {
  JnxOverlayData_t o = FullOverlay();
  // With the extensions emptied the record ends in a plain zero count, so the golden bytes don't
  // depend on how an extension is stored.
  o.Extensions() = gdb::Extensions_t();
  // The list follows the stored order. Each text ends in a zero byte, so an empty one still takes
  // one byte. An optional value is a flag byte, followed by the value only when the flag is 1; the
  // absent wide text is therefore a single 0. Layers are stored by ascending id, here 3 before 7,
  // whatever order they were added in.
  const Bytes expected = Cat({
      Text("Alps"),                                      // the key (sets UTF-8)
      U32(2), Text("T1"), Text("T2"),                       // tile keys
      Text(""), Text("Alps \xC3\xA9"), Text("C"), Text(""), Text("N"),  // old path, texts 1 to 4
      {0x02, 0x01},                                   // supplemental number
      {0x00}, I32(100), I32(200), I32(-100), I32(-200),  // box
      U32(2), Text("a"), Text("b"), Text(""), U32(3), Text("x"), Text("y"), Text("z"), U32(7),  // layers by id
      {0x00},                                         // downloads not finished (state 1)
      {0x01}, I32(1600000000),                        // date
      {0x00},                                         // flag A
      {0x01}, Text("n"),                                 // narrow text
      {0x01}, {0x01}, U32(0x01020304), {0x00},        // flag B, number, no wide text
      I32(1),                                         // download state
      {0x01}, Text("/ws/JnxFiles/alps.jnx"),             // JNX file (a bare stream keeps it)
      I32(10), I32(7), I32(2),                        // counters
      U32(31),                                        // draw order
      U32(0),                                         // no extensions
  });
  EXPECT_EQ(WrittenRecord(o, 188), expected);

  // Below 144 the box carries (absent) altitudes; at header 100 they have placeholders.
  const Bytes oldBox = Cat({{0x00}, I32(100), I32(200), {0x00}, I32(-100), I32(-200), {0x00}});
  // The older box takes 19 bytes instead of 17, because each corner is followed by a flag byte
  // saying that it has no altitude. Everything after the box moves by two bytes, which is why only
  // the part up to the box is compared here.
  const Bytes at143 = WrittenRecord(o, 143);
  const Bytes prefix = Cat({Text("Alps"), U32(2), Text("T1"), Text("T2"), Text(""), Text("Alps \xC3\xA9"), Text("C"), Text(""), Text("N"),
                            {0x02, 0x01}});
  // This has to stop the test on failure: the slices below would run past the end of a shorter
  // buffer.
  ASSERT_GE(at143.size(), prefix.size() + oldBox.size());
  EXPECT_EQ(Bytes(at143.begin(), at143.begin() + prefix.size()), prefix);
  EXPECT_EQ(Bytes(at143.begin() + prefix.size(), at143.begin() + prefix.size() + oldBox.size()), oldBox);
}

// What a record written at (data, header) reads back as: the gated fields that the
// version leaves out keep the empty record's values.
void ExpectReadBack(JnxOverlayData_t const& written, JnxOverlayData_t const& read, unsigned short v) {
  EXPECT_EQ(read.TileKeys(), written.TileKeys());
  EXPECT_EQ(read.OldPath(), written.OldPath());
  EXPECT_EQ(read.Text1(), written.Text1());
  EXPECT_EQ(read.Text2(), written.Text2());
  EXPECT_EQ(read.Text3(), written.Text3());
  EXPECT_EQ(read.Text4(), written.Text4());
  EXPECT_EQ(read.SupplementalNumber(), written.SupplementalNumber());
  EXPECT_EQ(read.BoundingBox(), written.BoundingBox());
  EXPECT_EQ(read.ProviderLayers(), written.ProviderLayers());
  EXPECT_TRUE(read.Date().Equal(written.Date()));
  // A field whose gate lies above v is not in the stream, so its expected value comes from a
  // default record and not from the written one.
  const JnxOverlayData_t empty;
  EXPECT_EQ(read.FlagA(), v >= 131 ? written.FlagA() : empty.FlagA());
  EXPECT_TRUE(read.NarrowText().Equal(v >= 133 ? written.NarrowText() : empty.NarrowText()));
  EXPECT_EQ(read.FlagB(), v >= 134 ? written.FlagB() : empty.FlagB());
  EXPECT_TRUE(read.Number().Equal(v >= 134 ? written.Number() : empty.Number()));
  EXPECT_TRUE(read.WideText().Equal(v >= 134 ? written.WideText() : empty.WideText()));
  // Before 135 the state survives only as the one-byte finished flag, so it is coarsened: states
  // 2, 3 and 4 come back as 4, while 0 and 1 come back as 0. A download in state 1 written at 134
  // thus reads as 0.
  const int32_t older = written.DownloadState() >= 2 ? 4 : 0;
  EXPECT_EQ(read.DownloadState(), v >= 135 ? written.DownloadState() : older);
  EXPECT_TRUE(read.JnxFilePath().Equal(v >= 136 ? written.JnxFilePath() : empty.JnxFilePath()));
  EXPECT_EQ(read.TotalTiles(), v >= 137 ? written.TotalTiles() : 0);
  EXPECT_EQ(read.CompleteTiles(), v >= 137 ? written.CompleteTiles() : 0);
  EXPECT_EQ(read.FailedTiles(), v >= 137 ? written.FailedTiles() : 0);
  EXPECT_EQ(read.DrawOrder(), v >= 140 ? written.DrawOrder() : 30u);
  const auto trail = read.Extensions().GetExtension<gdb::RouteTrail_t>(0);
  const auto writtenTrail = written.Extensions().GetExtension<gdb::RouteTrail_t>(0);
  // A trail is expected only if the version stores extensions and the written sample had one. The
  // assertion must end the function on a mismatch, since the comparison below dereferences both
  // trails.
  ASSERT_EQ(static_cast<bool>(trail), v >= 188 && writtenTrail);
  if (trail) {
    EXPECT_TRUE(trail->equals(*writtenTrail));
  }
}

TEST(GdbJnxOverlay, EveryGateRoundTripsAtBothHeaderVersions) {
  // This sample complements the full one: number, narrow text, file path and date are unset and
  // the wide text is set, so both forms of those optional fields pass through the stream. State 2
  // also exercises the coarsening to 4 below version 135.
  JnxOverlayData_t cancelled = FullOverlay();
  cancelled.DownloadState(2);
  cancelled.WideText(std::wstring(L"w\u00e9"));
  cancelled.Number(glo::Optional_t<uint32_t>());
  cancelled.NarrowText(glo::Optional_t<std::string>());
  cancelled.JnxFilePath(glo::Optional_t<std::wstring>());
  cancelled.Date(glo::Optional_t<glo::Time_t>());
  const JnxOverlayData_t samples[] = {FullOverlay(), cancelled, JnxOverlayData_t()};
  // Most entries sit in pairs around a gate, the last version without a field and the first with
  // it, such as 130 and 131 for flag A or 139 and 140 for the draw order. A new gate needs its own
  // pair here. With two headers and three samples the 17 versions make 102 round trips.
  const unsigned short versions[] = {105, 108, 109, 130, 131, 132, 133, 134, 135, 136,
                                     137, 139, 140, 143, 144, 187, 188};
  for (unsigned short header : {100, 102}) {
    for (unsigned short v : versions) {
      for (JnxOverlayData_t const& sample : samples) {
        SCOPED_TRACE(testing::Message() << "data " << v << " header " << header);
        // A fresh target for each pass keeps values of an earlier version from passing as
        // defaults.
        JnxOverlayData_t read;
        ASSERT_TRUE(ReadRecord(WrittenRecord(sample, v, header), read, v, header));
        ExpectReadBack(sample, read, v);
        // What was read writes back the same bytes at the same versions.
        EXPECT_EQ(WrittenRecord(read, v, header), WrittenRecord(sample, v, header));
      }
    }
  }
}

TEST(GdbJnxOverlay, DownloadStateDrawOrderAndCountersAcrossTheirGates) {
  JnxOverlayData_t o = FullOverlay();
  o.DownloadState(2);
  // One target serves all the reads below, so each of them must also overwrite what the previous
  // one left behind.
  JnxOverlayData_t read;
  ASSERT_TRUE(ReadRecord(WrittenRecord(o, 134), read, 134));
  EXPECT_EQ(read.DownloadState(), 4);
  ASSERT_TRUE(ReadRecord(WrittenRecord(o, 135), read, 135));
  EXPECT_EQ(read.DownloadState(), 2);
  ASSERT_TRUE(ReadRecord(WrittenRecord(o, 139), read, 139));
  EXPECT_EQ(read.DrawOrder(), 30u);
  EXPECT_EQ(read.TotalTiles(), 10);
  // The version goes down from 139 to 136 on purpose of the check: the target still holds the
  // total of 10 from the read before, and a read that merely skipped the missing counters would
  // leave it there instead of setting 0.
  ASSERT_TRUE(ReadRecord(WrittenRecord(o, 136), read, 136));
  EXPECT_EQ(read.TotalTiles(), 0);
  EXPECT_EQ(read.CompleteTiles(), 0);
  EXPECT_EQ(read.FailedTiles(), 0);
}

TEST(GdbJnxOverlay, LaterLayerWithTheSameIdReplacesTheEarlier) {
  JnxOverlayData_t o;
  o.Extensions() = gdb::Extensions_t();
  Bytes bytes = WrittenRecord(o, 188);
  // Two layers with id 9 in place of the empty layer list (after the key, the tile
  // count, five empty texts, the number and the empty box).
  const size_t at = Text("Alps").size() + 4 + 5 + 2 + 1;
  // The offset is 5 + 4 + 5 + 2 + 1 = 17, as the key takes four letters and a zero byte and an
  // empty box takes one byte. The check makes a changed layout fail here, before the splice
  // damages some other field.
  ASSERT_EQ(Bytes(bytes.begin() + at, bytes.begin() + at + 4), U32(0));
  const Bytes layers = Cat({U32(2), Text("first"), Text(""), Text(""), U32(9), Text("second"), Text(""), Text(""), U32(9)});
  bytes.erase(bytes.begin() + at, bytes.begin() + at + 4);
  bytes.insert(bytes.begin() + at, layers.begin(), layers.end());
  JnxOverlayData_t read;
  ASSERT_TRUE(ReadRecord(bytes, read, 188));
  // The stored count is 2 but the layers are kept by id, so the result has one entry and the
  // stream must still be consumed for both.
  ASSERT_EQ(read.ProviderLayers().size(), 1u);
  EXPECT_EQ(read.ProviderLayers().at(9).Text1(), L"second");
}

TEST(GdbJnxOverlay, DamagedRecordsFailAndLeaveTheTargetAlone) {
  const JnxOverlayData_t target = FullOverlay();
  // The target is compared through its written form: if a failed read had assigned even one stored
  // field, these bytes would differ afterwards.
  const Bytes before = WrittenRecord(target, 188);
  const Bytes whole = WrittenRecord(JnxOverlayData_t(), 188);
  // Every cut of a whole record.
  for (size_t length = Text("Alps").size(); length < whole.size(); ++length) {
    // Cuts start right after the key, so the key itself is always whole and the failure comes from
    // the record. The longest cut lacks only the final byte, so a read may not change its target
    // before the last field has arrived.
    JnxOverlayData_t o = target;
    EXPECT_FALSE(ReadRecord(Bytes(whole.begin(), whole.begin() + length), o, 188)) << length;
    EXPECT_EQ(WrittenRecord(o, 188), before) << length;
  }

  // Values no record holds: a download state beyond 0 to 4, negative counters, a tile
  // count far beyond the bytes that follow.
  JnxOverlayData_t sample = FullOverlay();
  sample.Extensions() = gdb::Extensions_t();
  const Bytes good = WrittenRecord(sample, 188);
  // These offsets are counted from the end: 12 bytes of counters, 4 of draw order and 4 of
  // extension count make 20. The emptied extensions above are what keeps this length fixed.
  const size_t tail = 4 + 3 * 4 + 4;  // counters, draw order and extension count at the end
  // Before the tail lie the path's flag byte and its 22 bytes of text including the zero, and
  // before those the 4-byte state, so the state starts 20 + 23 + 4 = 47 bytes from the end.
  const size_t stateAt = good.size() - tail - (1 + Text("/ws/JnxFiles/alps.jnx").size()) - 4;
  ASSERT_EQ(Bytes(good.begin() + stateAt, good.begin() + stateAt + 4), I32(1));
  struct Patch_t {
    size_t at;
    Bytes bytes;
  };
  // Each patch replaces four bytes in place, so the length and all later offsets stay as they were
  // and the bad value alone makes the read fail. The counters are stored as total, complete,
  // failed, which puts the failed one 8 bytes into the tail.
  const Patch_t patches[] = {
      {stateAt, I32(5)},
      {stateAt, I32(-1)},
      {good.size() - tail, I32(-1)},      // total tiles
      {good.size() - tail + 8, I32(-3)},  // failed tiles
      {Text("Alps").size(), U32(0xFFFFFFFFu)},
  };
  for (Patch_t const& patch : patches) {
    Bytes bad = good;
    std::copy(patch.bytes.begin(), patch.bytes.end(), bad.begin() + patch.at);
    JnxOverlayData_t o = target;
    EXPECT_FALSE(ReadRecord(bad, o, 188)) << patch.at;
    EXPECT_EQ(WrittenRecord(o, 188), before) << patch.at;
  }
}

TEST(GdbJnxOverlay, DateOutsideThirtyTwoBitsIsNotWritten) {
  JnxOverlayData_t o;
  // The value 2147483648 is one more than the stored 32-bit field can hold; it needs a 64-bit
  // long. Cut to 32 bits it would turn into a date far before 1970, so writing has to throw.
  o.Date(glo::Time_t(static_cast<long>(INT32_MAX) + 1));
  try {
    WrittenRecord(o, 188);
    // Reached only when nothing was thrown. An exception of another type is not caught here and
    // fails the test as well.
    ADD_FAILURE() << "written";
  } catch (base::except::OutOfRange_t const& e) {
    EXPECT_EQ(e.Message(), L"");
  }
  // A negative stored time reads as 1970-01-01.
  o.Date(glo::Time_t(0L));
  o.Extensions() = gdb::Extensions_t();
  Bytes bytes = WrittenRecord(o, 188);
  // The sum is 23 and points at the date's value: after the empty box come 4 bytes of layer count,
  // the finished flag and the date's own flag. The flag at 22 is left at 1, so the patched date
  // still counts as present.
  const size_t at = Text("Alps").size() + 4 + 5 + 2 + 1 + 4 + 1 + 1;
  ASSERT_EQ(Bytes(bytes.begin() + at - 1, bytes.begin() + at + 4), Cat({{0x01}, I32(0)}));
  std::copy_n(I32(-5).begin(), 4, bytes.begin() + at);
  JnxOverlayData_t read;
  ASSERT_TRUE(ReadRecord(bytes, read, 188));
  // The negative time is clamped and not dropped: the date stays known, with the value 0.
  ASSERT_TRUE(read.Date().IsKnown());
  EXPECT_EQ(read.Date().Value().Seconds(), 0);
}

// Gives each test a temporary application workspace and a second folder outside it. The folders
// are members, so they exist before SetUp points the workspace at one of them and are destroyed
// only after TearDown has restored the default.
class JnxOverlayWorkspace : public testing::Test {
 protected:
  void SetUp() override { win::SetAppWorkspace(Dir(workspace)); }
  void TearDown() override { win::UseDefaultAppWorkspace(); }
  static std::wstring Dir(tlx::test::TempFolder_t const& folder) {
    // The trailing slash lets callers append a relative name directly.
    return base::string::FromUtf8(folder.Path().string()) + L"/";
  }
  tlx::test::TempFolder_t workspace{"jnxws"};
  tlx::test::TempFolder_t elsewhere{"jnxout"};
};

TEST_F(JnxOverlayWorkspace, FilePathIsStoredRelativeAndNeverClimbsOut) {
  const std::wstring file = Dir(workspace) + L"JnxFiles/alps.jnx";
  JnxOverlayData_t o = FullOverlay();
  o.JnxFilePath(file);
  // The document folder is deliberately not the workspace, so the stored path can only come out as
  // JnxFiles/alps.jnx if it is taken relative to the workspace.
  const std::wstring documents = Dir(elsewhere);
  const Bytes bytes = WrittenRecord(o, 188, 102, documents);
  const std::string relative = "JnxFiles/alps.jnx";
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), relative.begin(), relative.end() + 1), bytes.end());
  // The search above would also succeed inside a stored absolute path, since that ends in the same
  // characters. Only the absence of the full path shows that the relative form was written.
  EXPECT_EQ(std::search(bytes.begin(), bytes.end(), file.begin(), file.end()), bytes.end());
  JnxOverlayData_t read;
  ASSERT_TRUE(ReadRecord(bytes, read, 188, 102, documents));
  ASSERT_TRUE(read.JnxFilePath().IsKnown());
  EXPECT_EQ(read.JnxFilePath().Value(), file);

  // The first parent step only cancels JnxFiles, the other two climb above the workspace. The
  // record as a whole still reads well; just the path is dropped, and the target must lose the one
  // it kept from the read before.
  o.JnxFilePath(std::wstring(L"JnxFiles/../../../etc/passwd"));
  ASSERT_TRUE(ReadRecord(WrittenRecord(o, 188, 102, documents), read, 188, 102, documents));
  EXPECT_FALSE(read.JnxFilePath().IsKnown());
}

TEST_F(JnxOverlayWorkspace, CleanupDeletesTheJnxFileOnlyInsideTheWorkspace) {
  const std::wstring inside = workspace.MakeTextFile("JnxFiles/a.jnx", "jnx");
  const std::wstring outside = elsewhere.MakeTextFile("b.jnx", "keep");
  fs::create_symlink(base::string::ToUtf8(outside), workspace.Path() / "JnxFiles" / "link.jnx");

  auto cleanup = [](glo::Optional_t<std::wstring> const& path) {
    JnxOverlayData_t o;
    o.JnxFilePath(path);
    o.CleanupJnxFile();
  };
  cleanup(outside);
  // This path starts with the workspace's own name, yet its two parent steps lead to the folder
  // beside it and to the outside file. Comparing the beginning of the text would accept it, so the
  // path has to be resolved first.
  cleanup(Dir(workspace) + L"JnxFiles/../../" + base::string::FromUtf8(elsewhere.Path().filename().string()) +
          L"/b.jnx");
  cleanup(Dir(workspace) + L"JnxFiles/link.jnx");  // the link goes, its target stays
  cleanup(Dir(workspace) + L"JnxFiles");           // a folder is no JNX file
  cleanup(glo::Optional_t<std::wstring>());
  EXPECT_TRUE(fs::exists(base::string::ToUtf8(outside)));
  // symlink_status looks at the link itself, whereas a plain exists on the path would follow it to
  // its target.
  EXPECT_FALSE(fs::exists(fs::symlink_status(workspace.Path() / "JnxFiles" / "link.jnx")));
  EXPECT_TRUE(fs::is_directory(workspace.Path() / "JnxFiles"));
  EXPECT_TRUE(fs::exists(base::string::ToUtf8(inside)));
  cleanup(inside);
  EXPECT_FALSE(fs::exists(base::string::ToUtf8(inside)));
  cleanup(inside);  // gone already: nothing thrown
}

// ---- Older records ------------------------------------------------------------------

// An older record of a raster-tile overlay: tile keys out of order, one twice and one
// beyond ASCII; an outer box that differs from the metadata's box; layer 7 twice.
gdb::OldOverlayData_t OldJnxOverlay() {
  gdb::OldOverlayData_t old;
  old.groundOverlays = {gdb::OldGroundOverlayId_t{L"T2"}, gdb::OldGroundOverlayId_t{L"T1"},
                        gdb::OldGroundOverlayId_t{L"T\u00e9"}, gdb::OldGroundOverlayId_t{L"T2"}};
  old.box = geo::BoxWithAlt_t(gdb_jnx_samples::Box(-1, -1, 1, 1));
  old.path = L"/old/GcsOverlays/Alps";
  // This count is not carried over: the conversion test expects all three tile counters to be 0.
  old.downloadableCount = 4;
  old.addedTime = glo::Time_t(1234L);
  gdb::OldOverlayData_t::JnxMetadata_t metadata;
  metadata.productName = L"Alps \u00e9";
  metadata.copyright = L"(c)";
  metadata.description = L"Summer";
  metadata.text = L"four";
  metadata.number = 0x0203;
  // One corner has an altitude and the other has none; the converted box is expected to drop both
  // forms.
  metadata.box = geo::BoxWithAlt_t(geo::PositionWithAlt_t(geo::Position_t(100, 200), 1500.0),
                                   geo::PositionWithAlt_t(geo::Position_t(-100, -200), glo::Optional_t<double>()));
  // The layers are out of order and id 7 occurs twice. After conversion two remain, 3 and 7, and
  // the last entry wins, so layer 7 has the text "later".
  metadata.layers = {{L"x", L"y", L"z", 7}, {L"a", L"b", L"", 3}, {L"later", L"", L"", 7}};
  old.jnxMetadata = metadata;
  return old;
}

TEST(GdbJnxOverlay, ConversionFromTheOlderRecord) {
  struct Case_t {
    bool downloadsFinished;
    bool dateKnown;
    int32_t state;
  };
  // The older record knows only finished or not, so conversion yields just states 4 and 0. The
  // second case also leaves the date out, to show that it stays unset instead of becoming 0.
  const Case_t cases[] = {{true, true, 4}, {false, false, 0}};
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.downloadsFinished);
    gdb::OldOverlayData_t old = OldJnxOverlay();
    old.downloadsFinished = c.downloadsFinished;
    if (!c.dateKnown) old.addedTime = glo::Optional_t<glo::Time_t>();
    const JnxOverlayData_t converted(old);

    // Tile keys keep their order and their duplicate, unlike the layers, and the character beyond
    // ASCII becomes a question mark.
    EXPECT_EQ(converted.TileKeys(), (std::vector<gdb::JnxTileId_t>{gdb::JnxTileId_t("T2"), gdb::JnxTileId_t("T1"),
                                                                   gdb::JnxTileId_t("T?"), gdb::JnxTileId_t("T2")}));
    EXPECT_EQ(converted.OldPath(), L"/old/GcsOverlays/Alps");
    EXPECT_EQ(converted.Text1(), L"Alps \u00e9");
    EXPECT_EQ(converted.Text2(), L"(c)");
    EXPECT_EQ(converted.Text3(), L"Summer");
    EXPECT_EQ(converted.Text4(), L"four");
    EXPECT_EQ(converted.SupplementalNumber(), 0x0203);
    // The metadata's box without altitudes, not the outer box.
    EXPECT_EQ(converted.BoundingBox(), gdb_jnx_samples::Box(-100, -200, 100, 200));
    JnxOverlayData_t::ProviderLayers_t layers;
    layers[3] = gdb::JnxProviderLayer_t(L"a", L"b", L"", 3);
    layers[7] = gdb::JnxProviderLayer_t(L"later", L"", L"", 7);
    EXPECT_EQ(converted.ProviderLayers(), layers);
    EXPECT_EQ(converted.DownloadState(), c.state);
    EXPECT_EQ(converted.Date().IsKnown(), c.dateKnown);
    if (c.dateKnown) {
      EXPECT_EQ(converted.Date().Value().Seconds(), 1234L);
    }

    // The rest as in the empty record.
    EXPECT_TRUE(converted.FlagA());
    EXPECT_FALSE(converted.FlagB());
    EXPECT_EQ(converted.TotalTiles(), 0);
    EXPECT_EQ(converted.CompleteTiles(), 0);
    EXPECT_EQ(converted.FailedTiles(), 0);
    EXPECT_EQ(converted.DrawOrder(), 30u);
    EXPECT_FALSE(converted.NarrowText().IsKnown());
    EXPECT_FALSE(converted.Number().IsKnown());
    EXPECT_FALSE(converted.WideText().IsKnown());
    EXPECT_FALSE(converted.JnxFilePath().IsKnown());
    // The extensions are compared by their written bytes.
    EXPECT_EQ(gdbtest::Written(converted.Extensions(), 188), gdbtest::Written(gdb::Extensions_t(), 188));

    // The converted record is stored and read back whole.
    JnxOverlayData_t read;
    ASSERT_TRUE(ReadRecord(WrittenRecord(converted, 188), read, 188));
    EXPECT_EQ(WrittenRecord(read, 188), WrittenRecord(converted, 188));
    EXPECT_EQ(read.DownloadState(), c.state);
  }

  // An older record of a KML overlay does not belong here.
  gdb::OldOverlayData_t kml = OldJnxOverlay();
  // The metadata is what marks an older record as a raster-tile overlay, so having it is a
  // precondition of the converting constructor.
  kml.jnxMetadata = glo::Optional_t<gdb::OldOverlayData_t::JnxMetadata_t>();
  // The constructor runs in a child process that must die; the empty pattern accepts whatever it
  // prints.
  EXPECT_DEATH(JnxOverlayData_t{kml}, "");
}

TEST(GdbJnxKeys, TileKeysOverlayKeysAndLayers) {
  EXPECT_EQ(gdb::JnxTileId_t("L3_12").String(), L"JNX Tile: L3_12");
  struct Order_t {
    char const* a;
    char const* b;
    bool less;
  };
  // In the last pair a signed comparison would read 0x80 as -128 and sort it before 0x7F, which
  // would change the order of keys beyond ASCII.
  const Order_t orders[] = {
      {"A", "B", true},  {"B", "A", false}, {"AB", "ABC", true}, {"ABC", "AB", false},
      {"a", "B", false},  // byte order: upper case first
      {"A", "A", false},  {"", "A", true},  {"\x7F", "\x80", true},  // bytes unsigned
  };
  for (Order_t const& o : orders) {
    EXPECT_EQ(gdb::JnxTileId_t(o.a).LessThan(gdb::JnxTileId_t(o.b)), o.less) << o.a << " " << o.b;
  }

  // The spaces around the name are trimmed when the key is made, so neither the display text nor
  // the stored bytes contain them, and a key read back compares equal.
  const gdb::JnxOverlayDataId_t key(gdb::Name_t(L" Alps \u00e9 "));
  EXPECT_EQ(key.String(), L"JNX overlay: Alps \u00e9");
  EXPECT_EQ(gdbtest::Written(key, 188), Text("Alps \xC3\xA9"));
  EXPECT_EQ(gdbtest::Written(gdb::JnxTileId_t("K1"), 188), Text("K1"));
  gdbtest::Reader_t keyReader(Text("Alps \xC3\xA9"), 188);
  gdb::JnxOverlayDataId_t readKey;
  readKey.Read(keyReader.In());
  EXPECT_EQ(readKey.Name().Key(), key.Name().Key());

  // Keys of older records: the tile key as ASCII, the overlay's name whole.
  EXPECT_EQ(gdb::JnxTileId_t(gdb::OldGroundOverlayId_t{L"L3_12 \u00e9\u4e2d"}).Key(), "L3_12 ??");
  EXPECT_EQ(gdb::JnxTileId_t(gdb::OldGroundOverlayId_t{L""}).Key(), "");
  const gdb::JnxOverlayDataId_t fromOld(gdb::OldOverlayDataId_t(gdb::Name_t(L" Alps \u00e9 ")));
  EXPECT_EQ(fromOld.Name().Str(), L"Alps \u00e9");
  EXPECT_EQ(fromOld.Name().Key(), key.Name().Key());
  EXPECT_EQ(fromOld.String(), L"JNX overlay: Alps \u00e9");

  // A layer: three texts, then the id; a cut one changes nothing.
  const gdb::JnxProviderLayer_t layer(L"Prov", L"\u00e9", L"", 0x0A0B0C0D);
  const Bytes bytes = Cat({Text("Prov"), Text("\xC3\xA9"), Text(""), U32(0x0A0B0C0D)});
  EXPECT_EQ(gdbtest::Written(layer, 188), bytes);
  // The bound is inclusive: the 13 bytes are 5 + 3 + 1 + 4, and only the last pass has them all.
  // In every shorter pass the layer must keep its old texts and id, so exactly one of the two
  // comparisons below is true each time.
  for (size_t length = 0; length <= bytes.size(); ++length) {
    gdbtest::Reader_t r(Bytes(bytes.begin(), bytes.begin() + length), 188);
    gdb::JnxProviderLayer_t read(L"old", L"", L"", 1);
    read.Read(r.In());
    EXPECT_EQ(read == layer, length == bytes.size()) << length;
    EXPECT_EQ(read == gdb::JnxProviderLayer_t(L"old", L"", L"", 1), length < bytes.size()) << length;
  }
}

}  // namespace gdbjnxoverlaytest
