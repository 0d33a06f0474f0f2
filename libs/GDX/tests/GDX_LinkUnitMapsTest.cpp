// Maps and update regions to a link-protocol unit, against the simulated unit on the
// simulated bus: the map limit, the unit's map status and its question, the map space of
// a ready image, the image sent as the unit's region, the map list read back, and update
// region files. The image builder is a recording builder that writes an image of a set
// size.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "BIN_FileStream.h"
#include "BIN_StringStream.h"
#include "GDB_Database.h"
#include "GDB_Map.h"
#include "GDX_CapabilitiesFinder.h"
#include "GDX_Exception.h"
#include "GDX_FakeDeviceServices.h"
#include "GDX_UsbGps.h"
#include "GLO_Exception.h"
#include "IOA_Channel.h"
#include "IOA_TmapRgnInfo.h"
#include "IOL_Exception.h"
#include "IOL_Link.h"
#include "IOU_SimBus.h"
#include "THR_Cancel.h"
#include "TLX_TestFolder.h"
#include "TUI_ProgressDlg.h"
#include "WIN_ResourceString.h"
#include "WIN_SizeText.h"
#include "WIN_TempFile.h"

namespace gdx_link_unit_maps_test {

using gdx_fake::N;
using Bytes_t = iou::sim::Bytes_t;

// Flags that mark the question asked at status 4. Plain notices in these tests carry 0x30, so
// Questions() can tell the two apart by flags alone.
constexpr unsigned kQuestion = 0x134;

// Writes an image of `size` bytes where the builder is told to.
class ImageBuilder_t : public gdx_fake::FakeMapServices_t {
 public:
  // The base call comes first because it keeps the record the tests read later (builds,
  // builtFreeSpace, builtPartNumber, switches). The override then adds a real file at outputPath,
  // so that the sending code has bytes to read.
  void CreateMapImage(tui::MessageBoxIntf_t& box, gdx::TransferProgress_t& progress, const thr::CancelRequested_t& cancel,
                      mic::MapImagePhaseChangeIntf_t& phases, const std::wstring& outputPath, gdb::Database_t& database,
                      const std::wstring& deviceName, const glo::Optional_t<unsigned long long>& freeSpace,
                      const glo::Optional_t<std::wstring>& partNumber, bool elevation, bool entireDisk,
                      bool third) override {
    FakeMapServices_t::CreateMapImage(box, progress, cancel, phases, outputPath, database, deviceName, freeSpace,
                                      partNumber, elevation, entireDisk, third);
    Bytes_t bytes(size);
    // Byte i is (i * 7 + 3) mod 256: 3, 10, 17 and so on. As 7 is odd, the pattern repeats after
    // 256 bytes and not sooner, so a lost 4080-byte chunk (15 * 256 + 240) would shift it and fail
    // the comparison.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 3);
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the caller opens it.
    std::ofstream(N(outputPath), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Kept so that a test can compare what the unit received with what was built.
    image = bytes;
  }
  // More than the 4080 bytes of a first chunk, yet far below the 1 MiB map space set by the
  // fixture, so the default image fits.
  std::size_t size = 5000;
  Bytes_t image;
};

// A unit that sends update regions as map regions, so that the regions of an update
// file reach the simulated unit.
class RegionUnit_t : public gdx::UsbGps_t {
 public:
  using UsbGps_t::UsbGps_t;
  // Opens a link for this one region. The channel works on the link by reference, so the link has
  // to be declared first and outlive it.
  bool TransferRegion(const thr::CancelRequested_t& cancel, bin::istream& stream, uint16_t regionId, uint32_t size,
                      gdx::TransferProgress_t& progress) override {
    std::unique_ptr<iol::Link_t> link = GetLink(cancel);
    ioa::Channel_t channel(*link);
    // The channel takes a signed id, and ids up to 32767 keep their value in the cast. The tests
    // use 7.
    channel.SetRegion(static_cast<int16_t>(regionId), size, stream, progress);
    // Reached after SetRegion has returned; a transfer that throws leaves no entry here.
    regions.push_back(regionId);
    return true;
  }
  std::vector<uint16_t> regions;
};

// Satisfies the dialog parameter for tests that judge a transfer by the simulated unit and the
// message box.
class NoDialog_t : public tui::ProgressDlgIntf_t {
 public:
  void Start() override {}
  void SetItemText(int, const std::wstring&) override {}
  void SetPercent(int) override {}
  void SetTitle(const std::wstring&) override {}
  void SetBusy() override {}
  void Done() override {}
};

// Each test gets its own bus, unit and database. The unit's map answer comes from `info`, which a
// test may change at any point before the request it is meant for.
class GdxLinkUnitMaps : public ::testing::Test {
 protected:
  GdxLinkUnitMaps() {
    // A900 together with A916 gives the map capabilities; A916 alone would give none, and the
    // sends in these tests would have nothing to work with.
    sim.protocols = std::vector<std::pair<char, uint16_t>>{{'L', 1}, {'A', 10}, {'A', 900}, {'A', 916}};
    sim.productId = 123;
    sim.descriptions = {"Trailmaster 60 Software Version 4.00"};
    // Answers command 63, which arrives as frame 10 with the two data bytes 3F 00, low byte first.
    // Returning false leaves other frames to the simulated unit's own handling.
    sim.hook = [this](iou::sim::Unit_t& unit, const iou::sim::Frame_t& frame) {
      if (frame.id != 10 || frame.data.size() != 2 || (frame.data[0] | frame.data[1] << 8) != 63) return false;
      ++infoRequests;
      // The frame is made from `info` at the time of the request, so a change such as info.status
      // = 4 takes effect on the next question to the unit.
      const iol::Frame_t answer = info.ProduceFrame();
      unit.Send(answer.Id(), Bytes_t(answer.Bytes().begin(), answer.Bytes().end()));
      return true;
    };
    // These values come back in the assertions: 42 as the completed region, 2 as the highest
    // accepted map count, and 1 << 20 (1048576) as the free space given to the builder.
    info.regionId = 42;
    info.mapLimit = 2;
    info.mapSpace = 1u << 20;
  }
  // Adds maps until the selection holds `count`.
  void AddMaps(std::size_t count) {
    // `count` is a total, not an increment: after AddMaps(2), AddMaps(3) adds one map. The next id
    // is the size plus one, which stays unique as long as the selection holds ids 1 to size.
    while (database.Maps().size() < count) {
      const auto id = static_cast<uint32_t>(database.Maps().size() + 1);
      database.map_insert(gdb::Map_t(id, gdb::Name_t(L"Map"), 0x10001, L"", L""));
    }
  }
  std::unique_ptr<RegionUnit_t> Device() {
    return std::make_unique<RegionUnit_t>("usb:1-1", gdx::GetAllCapabilitiesFinders(), bus);
  }
  // Counts entries by flags, so notices in the same box do not disturb the number.
  std::size_t Questions() const {
    std::size_t n = 0;
    for (const auto& [text, flags] : box.asked) n += flags == kQuestion ? 1 : 0;
    return n;
  }
  // The five flags select, in order, maps, waypoints, proximity waypoints, routes and tracks.
  const gdx::XferTypes_t mapsOnly{true, false, false, false, false};

  // Must stay above `sim`, whose initializer adds the unit to this bus and keeps a reference to
  // it.
  iou::sim::Bus_t bus;
  iou::sim::Unit_t& sim = bus.Add("usb:1-1");
  ioa::TmapRgnInfo_t info;
  int infoRequests = 0;
  gdx_fake::FakeDeviceServices_t services;
  ImageBuilder_t builder;
  gdb::Database_t database{gdb::Name_t(L"test"), 10};
  thr::CancelRequestedFunctor_t cancel;
  gdx_fake::RecordingProgress_t progress;
  gdx_fake::RecordingMessageBox_t box;
};

TEST(GdxTmapRgnInfo, RecordFormAndBadFrames) {
  ioa::TmapRgnInfo_t info;
  info.regionId = 0x0102;
  info.mapLimit = 0x0304;
  info.mapSpace = 0x05060708;
  info.status = 4;
  const iol::Frame_t frame = info.ProduceFrame();
  EXPECT_EQ(frame.Id(), 95);
  // Fields are packed low byte first: region id 0x0102 as 2, 1; limit 0x0304 as 4, 3; space
  // 0x05060708 as 8, 7, 6, 5; then one status byte, nine bytes in all.
  EXPECT_EQ(frame.Bytes(), (std::vector<unsigned char>{2, 1, 4, 3, 8, 7, 6, 5, 4}));
  ioa::TmapRgnInfo_t read;
  read.AcceptFrame(frame);
  EXPECT_EQ(read.mapSpace, 0x05060708u);
  EXPECT_EQ(read.status, 4);
  // Without the status: 0; a status above 4 or a short frame: a bad frame.
  read.AcceptFrame(iol::Frame_t(95, {2, 1, 4, 3, 8, 7, 6, 5}));
  // `read` still held status 4 from the frame before, so 0 shows that the eight-byte form resets
  // the field instead of leaving it alone.
  EXPECT_EQ(read.status, 0);
  EXPECT_THROW(read.AcceptFrame(iol::Frame_t(95, {2, 1, 4, 3, 8, 7, 6, 5, 5})), iol::BadFrame_t);
  EXPECT_THROW(read.AcceptFrame(iol::Frame_t(95, {2, 1, 4, 3, 8, 7, 6})), iol::BadFrame_t);
}

TEST_F(GdxLinkUnitMaps, StatusDecidesPerDirection) {
  struct Case_t {
    uint8_t status;
    const wchar_t* message;  // null: no message
    bool towards;
    bool from;
  };
  gdx_fake::RecordingMessageBox_t answers;
  // Status 0 allows both directions silently. 1 and 2 share one text, 3 has another, and all three
  // refuse sending and receiving alike.
  for (const Case_t& c : {Case_t{0, nullptr, true, true}, Case_t{1, L"IDS_GDX_44", false, false},
                          Case_t{2, L"IDS_GDX_44", false, false}, Case_t{3, L"IDS_GDX_45", false, false}}) {
    SCOPED_TRACE(c.status);
    ioa::TmapRgnInfo_t record;
    record.status = c.status;
    answers.asked.clear();
    EXPECT_EQ(gdx::Gps_t::TmapRgnInfoIsOK(record, gdx::Send, answers), c.towards);
    EXPECT_EQ(gdx::Gps_t::TmapRgnInfoIsOK(record, gdx::Receive, answers), c.from);
    if (c.message == nullptr) {
      EXPECT_TRUE(answers.asked.empty());
    } else {
      // One message for each of the two calls above; a refusal is reported in the receiving
      // direction too.
      ASSERT_EQ(answers.asked.size(), 2u);
      EXPECT_EQ(answers.asked[0], std::make_pair(win::ResourceString(L"gdx", c.message), 0x30u));
      EXPECT_EQ(answers.asked[0].first.find(L"IDS_"), std::wstring::npos) << "a text, not its key";
      EXPECT_EQ(answers.asked[1], answers.asked[0]);
    }
  }
  ioa::TmapRgnInfo_t busy;
  busy.status = 4;
  answers.asked.clear();
  answers.answer = 7;  // No
  EXPECT_FALSE(gdx::Gps_t::TmapRgnInfoIsOK(busy, gdx::Send, answers));
  answers.answer = 6;
  EXPECT_TRUE(gdx::Gps_t::TmapRgnInfoIsOK(busy, gdx::Send, answers));
  // The count below stays at 2, for the No and the Yes when sending: receiving at status 4 is
  // allowed without a question.
  EXPECT_TRUE(gdx::Gps_t::TmapRgnInfoIsOK(busy, gdx::Receive, answers));
  EXPECT_EQ(answers.asked.size(), 2u);
  EXPECT_EQ(answers.asked[0], std::make_pair(win::ResourceString(L"gdx", L"IDS_GDX_43"), kQuestion));
  // Set directly on the record, past AcceptFrame, which would already refuse a 5 arriving from the
  // unit.
  busy.status = 5;
  EXPECT_THROW(gdx::Gps_t::TmapRgnInfoIsOK(busy, gdx::Send, answers), base::except::OutOfRange_t);
}

// The limit is inclusive: with mapLimit 2, two maps go through and the third stops the transfer
// before anything is built.
TEST_F(GdxLinkUnitMaps, AsManyMapsAsTheLimitAreSentOneMoreIsRefused) {
  const auto device = Device();
  AddMaps(2);
  device->SendDatabase(database, mapsOnly, cancel, progress, box);
  EXPECT_TRUE(box.asked.empty());
  EXPECT_EQ(builder.builds, 1);
  // The builder is given the map space the unit reported, not a figure of the device code's own.
  EXPECT_EQ(builder.builtFreeSpace.Value(), 1u << 20);
  EXPECT_FALSE(builder.builtPartNumber.IsKnown());
  EXPECT_EQ(builder.switches, (std::vector<bool>{false, false, false}));  // no elevation protocol
  EXPECT_EQ(sim.region, builder.image);
  EXPECT_EQ(sim.regionsCompleted, std::vector<int16_t>{42});

  AddMaps(3);
  EXPECT_THROW(device->SendDatabase(database, mapsOnly, cancel, progress, box), glo::ExitThread_t);
  ASSERT_EQ(box.asked.size(), 1u);
  // The inserted "1" is the excess, 3 selected maps minus the limit of 2, not the limit or the
  // total.
  EXPECT_EQ(box.asked[0], std::make_pair(win::ResourceString(L"gdx", L"IDS_GDX_81", "", 0, L"1"), 0x30u));
  // The user reads how many maps are too many, not the text's key.
  EXPECT_EQ(box.asked[0].first.find(L"IDS_"), std::wstring::npos);
  EXPECT_NE(box.asked[0].first.find(L"1"), std::wstring::npos);
  // Still the one build from the first send, so the limit is checked before the costly image is
  // made.
  EXPECT_EQ(builder.builds, 1);
  auto image = std::make_unique<win::SmartTempFile_t>(L"img", 0);
  // Building without sending applies the same check and shows its own notice, the second in the
  // box.
  EXPECT_THROW(device->BuildMapImage(database, cancel, progress, box, *image), glo::ExitThread_t);
  EXPECT_EQ(box.asked.size(), 2u);
  EXPECT_EQ(builder.builds, 1);
}

// Each entry point that sends or prepares maps asks for itself. `expected` is a running total;
// EXPECT_EQ evaluates its arguments once, so the increments inside it are sound.
TEST_F(GdxLinkUnitMaps, StatusFourAsksOncePerCallAndNeverWhenReceiving) {
  info.status = 4;
  box.answer = 6;  // Yes
  const auto device = Device();
  AddMaps(1);
  std::size_t expected = 0;
  EXPECT_TRUE(device->SupportsMapXfer(box));
  EXPECT_EQ(Questions(), ++expected);
  auto image = std::make_unique<win::SmartTempFile_t>(L"img", 0);
  device->BuildMapImage(database, cancel, progress, box, *image);
  EXPECT_EQ(Questions(), ++expected);
  device->SendMapImage(*image, database, L"", cancel, progress, box);
  EXPECT_EQ(Questions(), ++expected);
  EXPECT_EQ(sim.region, builder.image);
  EXPECT_EQ(progress.phases.back(), std::make_pair(16, 0u));
  // This call both builds and sends, yet adds one question, not the two that the separate calls
  // above asked in total.
  device->SendDatabase(database, mapsOnly, cancel, progress, box);
  EXPECT_EQ(Questions(), ++expected);
  bin::stringstream ready(Bytes_t(100, 9));
  NoDialog_t dialog;
  device->SendSupplementalMapImage(ready, 100, dialog, box, cancel);
  EXPECT_EQ(Questions(), ++expected);

  // Receiving the unit's map list: no question.
  const std::string list = "map 5 65537\n";
  // One line of the list describes one map, here id 5 with 65537, which is the 0x10001 that
  // AddMaps uses.
  sim.files["PLOTVANE.PVN"] = Bytes_t(list.begin(), list.end());
  device->ReceiveSupplementalMaps(database, cancel, progress, box);
  // The selection already held map 1. One map afterwards means that the list replaced the
  // selection and was not added to it.
  EXPECT_EQ(database.Maps().size(), 1u);
  gdb::Database_t received{gdb::Name_t(L"received"), 10};
  device->ReceiveDatabase(received, mapsOnly, cancel, progress, box);
  EXPECT_EQ(received.Maps().size(), 1u);
  EXPECT_EQ(Questions(), expected);

  // A No at the question sends nothing.
  box.answer = 7;
  // The earlier sends have completed regions too, so the check compares with this count instead of
  // with zero.
  const std::size_t sent = sim.regionsCompleted.size();
  EXPECT_THROW(device->SendMapImage(*image, database, L"", cancel, progress, box), glo::ExitThread_t);
  // The same No gives a plain false here, whereas the sending call ends by throwing ExitThread_t.
  EXPECT_FALSE(device->SupportsMapXfer(box));
  EXPECT_EQ(sim.regionsCompleted.size(), sent);
}

TEST_F(GdxLinkUnitMaps, AUnitWithoutAMapListListsNoMapsAndAnUnreadableListStillFails) {
  const auto device = Device();
  ASSERT_EQ(sim.files.count("PLOTVANE.PVN"), 0u);
  // With a map already selected, the empty result below shows that a unit without a list clears
  // the selection.
  AddMaps(1);
  device->ReceiveSupplementalMaps(database, cancel, progress, box);
  EXPECT_TRUE(database.Maps().empty());
  // The transfer still reaches its finishing phase although there was no file to read.
  EXPECT_EQ(progress.phases.back(), std::make_pair(16, 0u));
  gdb::Database_t received{gdb::Name_t(L"received"), 10};
  device->ReceiveDatabase(received, mapsOnly, cancel, progress, box);
  EXPECT_TRUE(received.Maps().empty());
  EXPECT_EQ(progress.phases.back(), std::make_pair(16, 0u));
  EXPECT_TRUE(box.asked.empty());

  // A file that exists but does not parse is an error, unlike an absent one, and must not pass for
  // an empty list.
  const std::string unreadable = "UNREADABLE\n";
  sim.files["PLOTVANE.PVN"] = Bytes_t(unreadable.begin(), unreadable.end());
  EXPECT_THROW(device->ReceiveSupplementalMaps(database, cancel, progress, box), glo::Exception_t);
  EXPECT_THROW(device->ReceiveDatabase(received, mapsOnly, cancel, progress, box), glo::Exception_t);
}

// The size check is inclusive: 3000 bytes fit a space of 3000, while 3001 are refused with a
// notice naming the image size first and the space second.
TEST_F(GdxLinkUnitMaps, AReadyImageOfExactlyTheMapSpaceIsSent) {
  info.mapSpace = 3000;
  const auto device = Device();
  NoDialog_t dialog;
  bin::stringstream exact(Bytes_t(3000, 1));
  device->SendSupplementalMapImage(exact, 3000, dialog, box, cancel);
  EXPECT_EQ(sim.region.size(), 3000u);
  EXPECT_TRUE(box.asked.empty());
  bin::stringstream larger(Bytes_t(3001, 1));
  EXPECT_THROW(device->SendSupplementalMapImage(larger, 3001, dialog, box, cancel), glo::ExitThread_t);
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0], std::make_pair(win::ResourceString(L"gdx", L"IDS_GDX_47", "", 0,
                                                              win::FileSizeString(3001, win::FileSizeType_t(0)),
                                                              win::FileSizeString(3000, win::FileSizeType_t(0))),
                                         0x30u));
  // Still the one region from the exact fit; the larger image was turned down before it was
  // transferred.
  EXPECT_EQ(sim.regionsCompleted.size(), 1u);
}

// ---- Update regions --------------------------------------------------------------------------

struct RegionFile_t {
  Bytes_t bytes;
  // Keeps the low eight bits and returns the object itself, so that a file can be written as one
  // chain of calls.
  RegionFile_t& U8(unsigned v) {
    bytes.push_back(static_cast<unsigned char>(v));
    return *this;
  }
  // Numbers are stored low byte first: U16(0x0102) appends 02 01, and U32 appends its low half
  // before its high half.
  RegionFile_t& U16(unsigned v) { return U8(v & 0xFF).U8(v >> 8); }
  RegionFile_t& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
  RegionFile_t& Header(uint32_t magic = 0x7247704B, unsigned version = 100) { return U32(magic).U16(version); }
  // A record is a four-byte length, a type letter and the payload. The length leaves out the
  // letter: the two 16-bit values here make 4.
  RegionFile_t& Data(unsigned version = 100) { return U32(4).U8('D').U16(version).U16(0); }
  RegionFile_t& Region(unsigned id, uint32_t delay, const Bytes_t& data) {
    // The 10 covers id (2), delay (4) and data size (4). With data {9, 9} the record length is 12
    // and the inner size 2.
    U32(10 + static_cast<uint32_t>(data.size())).U8('R').U16(id).U32(delay).U32(static_cast<uint32_t>(data.size()));
    bytes.insert(bytes.end(), data.begin(), data.end());
    return *this;
  }
  // A record with a letter that Data and Region do not use, for checking that a reader steps over
  // it by its length.
  RegionFile_t& Other(const Bytes_t& data) {
    U32(static_cast<uint32_t>(data.size())).U8('X');
    bytes.insert(bytes.end(), data.begin(), data.end());
    return *this;
  }
};

TEST_F(GdxLinkUnitMaps, UpdateRegionsAreUploadedInChunks) {
  tlx::test::TempFolder_t folder;
  Bytes_t data(10000);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 31 + 1);
  // The foreign record and region 0 stand before region 7, so region 7 is found only if both are
  // skipped by their exact lengths.
  const RegionFile_t file = RegionFile_t().Header().Data().Other({1, 2, 3}).Region(0, 5, {9, 9}).Region(7, 0, data);
  const std::wstring path = folder.MakeFile("update.RGN", file.bytes);
  // Same contents under a name that does not end in .rgn. If it were read, region 7 would be
  // recorded twice. The upper-case ending of the other file must be accepted.
  const std::wstring skipped = folder.MakeFile("update.rgn.bak", file.bytes);
  const auto device = Device();
  device->SendUpdates({skipped, path}, cancel, progress, box);
  EXPECT_EQ(device->regions, std::vector<uint16_t>{7});  // region 0 is skipped
  EXPECT_EQ(sim.region, data);
  // 10000 bytes at 4080 a chunk need three: 4080, 4080 and 1840.
  ASSERT_GE(sim.regionData.size(), 3u);  // in chunks of the link's packet size
  EXPECT_EQ(sim.regionData[0].size, 4080u);
  // Region 0's delay still sets phase 17; the end is phase 16.
  std::vector<int> phases = progress.Numbers();
  EXPECT_NE(std::find(phases.begin(), phases.end(), 17), phases.end());
  EXPECT_EQ(phases.back(), 16);

  // Header and data record alone: nothing sent, phase 16.
  progress.phases.clear();
  device->regions.clear();
  device->SendUpdates({folder.MakeFile("empty.rgn", RegionFile_t().Header().Data().bytes)}, cancel, progress, box);
  EXPECT_TRUE(device->regions.empty());
  EXPECT_EQ(progress.phases, (std::vector<std::pair<int, unsigned int>>{{16, 0}}));

  // In order: a wrong magic number, header version 101, data version 99, another record where the
  // data record must come, and a header with nothing after it.
  for (const Bytes_t& bad : {RegionFile_t().Header(0x12345678).Data().bytes, RegionFile_t().Header(0x7247704B, 101).Data().bytes,
                             RegionFile_t().Header().Data(99).bytes, RegionFile_t().Header().Other({1, 2}).bytes,
                             RegionFile_t().Header().bytes}) {
    EXPECT_THROW(device->SendUpdates({folder.MakeFile("bad.rgn", bad)}, cancel, progress, box), gdx::BadRegionFile_t);
  }
}

}  // namespace gdx_link_unit_maps_test
