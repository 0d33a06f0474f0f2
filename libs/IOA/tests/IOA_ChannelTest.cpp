// The application channel, the region upload and the file exchange against the simulated
// unit over the USB link.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "BASE_Utf.h"
#include "BIN_StringStream.h"
#include "GLO_Exception.h"
#include "IOA_Channel.h"
#include "IOA_Exception.h"
#include "IOA_FileSender.h"
#include "IOA_Gftp.h"
#include "IOL_Exception.h"
#include "IOU_SimBus.h"
#include "IOU_UsbLink.h"
#include "THR_Cancel.h"
#include "TLX_TestFolder.h"

namespace ioa_channeltest {

using iou::sim::Bytes_t;
using Protocols_t = std::vector<std::pair<char, uint16_t>>;

// A001 is left out on purpose of the list, so that a channel reporting PCP support shows the entry
// was appended.
const Protocols_t kUsualArray = {{'L', 1}, {'A', 10}, {'A', 100}, {'D', 110}, {'A', 601}};

class ChannelTest : public ::testing::Test {
 protected:
  // The bus owns the unit, and the reference stays for the test to set up answers and read what
  // was received. The path must be the one Link() opens.
  iou::sim::Unit_t& Unit(uint32_t packetSize = 4096) {
    iou::sim::Unit_t& unit = mBus.Add("usb:1-1");
    unit.packetSizeAnswer = packetSize;
    unit.protocols = kUsualArray;
    return unit;
  }
  // A second call destroys the link made before, so a reference from the first call must not be
  // used after it.
  iou::UsbLink_t& Link() {
    mLink = std::make_unique<iou::UsbLink_t>(mCancel, mBus, "usb:1-1", 3000);
    return *mLink;
  }
  std::vector<uint16_t> ReceivedIds(const iou::sim::Unit_t& unit) const {
    std::vector<uint16_t> ids;
    for (const auto& frame : unit.received) ids.push_back(frame.id);
    return ids;
  }

  thr::CancelRequestedFunctor_t mCancel;
  iou::sim::Bus_t mBus;
  // Declared after the cancel functor and the bus, so it is destroyed before them; the link is
  // built on both.
  std::unique_ptr<iou::UsbLink_t> mLink;
};

TEST_F(ChannelTest, IdentifiesTheUnitAndSwitchesItsUnaskedDataOff) {
  iou::sim::Unit_t& unit = Unit();
  unit.productId = 29;
  unit.softwareVersion = 230;
  unit.descriptions = {"Unit Software Version 2.30", "extra"};
  ioa::Channel_t channel(Link());
  EXPECT_EQ(channel.ProductData().ProductId(), 29);
  EXPECT_TRUE(channel.Protocols().SupportsWaypointTransfer());
  EXPECT_TRUE(channel.Protocols().SupportsPCP());  // appended
  // Building the channel sends just these two frames: 254 asks for the product data, and 28 with
  // the value 0 follows once the unit has answered.
  EXPECT_EQ(ReceivedIds(unit), (std::vector<uint16_t>{254, 28}));
  EXPECT_EQ(unit.received.back().data, (Bytes_t{0, 0}));
  // Naming without a name: the product's name and the suffix; with one: the name alone.
  EXPECT_EQ(channel.DisplayName(L"x"), L"Unit (x)");
  // The name is set after the first DisplayName call and the second one returns it, so the channel
  // does not hold on to its earlier answer.
  unit.unitName = "Mine";
  EXPECT_EQ(channel.DisplayName(L"x"), L"Mine");
  EXPECT_EQ(channel.GetUnitID(), unit.unitId);
}

TEST_F(ChannelTest, AUnitWithoutACapabilityListGetsOneFromItsProductDataAfterASecond) {
  iou::sim::Unit_t& unit = Unit();
  // With no list set the simulated unit sends none, and the channel has to fall back on the table
  // for product 29. Version 399 takes the row that starts at 0, with D101 after A100.
  unit.protocols.reset();
  unit.productId = 29;
  unit.softwareVersion = 399;
  auto& link = Link();
  // The time is the simulated bus's own and is taken before the channel is built, because the wait
  // for the list happens inside the constructor.
  const auto before = mBus.Now();
  ioa::Channel_t channel(link);
  EXPECT_GE(mBus.Now() - before, std::chrono::milliseconds(1000));
  EXPECT_EQ(*(channel.Protocols().find({'A', 100}) + 1), (ioa::Protocol_t{'D', 101}));
  // An unknown product without a list cannot be served.
  iou::sim::Bus_t bus;
  // A bus of its own lets this unit use the same path without meeting the first one. Its list is
  // not set either, and the constructor itself throws.
  iou::sim::Unit_t& other = bus.Add("usb:1-1");
  other.productId = 9999;
  iou::UsbLink_t otherLink(mCancel, bus, "usb:1-1", 3000);
  EXPECT_THROW(ioa::Channel_t{otherLink}, ioa::InvalidProtocolInformation_t);
}

TEST_F(ChannelTest, QueriesAndTheirRefusedAnswers) {
  iou::sim::Unit_t& unit = Unit();
  ioa::Channel_t channel(Link());
  // Extended product data: only complete texts; none within a second is an empty list.
  unit.hook = [](iou::sim::Unit_t& u, const iou::sim::Frame_t& f) {
    if (f.id != 254) return false;
    // The hook's true return takes the place of the unit's own answer. Two texts have their NUL,
    // "a" and "bc"; the "d" after them has none and is dropped.
    u.Send(248, Bytes_t{'a', 0, 'b', 'c', 0, 'd'});
    return true;
  };
  EXPECT_EQ(channel.ProductDataExt().texts, (std::vector<std::wstring>{L"a", L"bc"}));
  unit.hook = [](iou::sim::Unit_t&, const iou::sim::Frame_t& f) { return f.id == 254; };
  EXPECT_TRUE(channel.ProductDataExt().texts.empty());
  unit.hook = nullptr;
  // Zero and negative sizes both count as unknown. The size below, 5000000000, is above the 32-bit
  // limit of 4294967295 and has to come through whole.
  for (int64_t size : {int64_t(0), int64_t(-5)}) {
    unit.regionSize = size;
    EXPECT_FALSE(channel.GetRgnSize(3).IsKnown());
  }
  unit.regionSize = 5000000000;
  EXPECT_EQ(channel.GetRgnSize(255).Value(), 5000000000);
  const std::size_t sent = unit.received.size();
  // 255 is accepted and 256 is not. The unchanged count of received frames shows the id is checked
  // before anything is sent.
  EXPECT_THROW(channel.GetRgnSize(256), base::except::OutOfRange_t);
  EXPECT_EQ(unit.received.size(), sent);
  // The completion carries the command it belongs to, so 2 is refused when 1 is expected. The
  // refused frame is used up: the next call reads the one sent after it.
  unit.Send(12, {2, 0});
  EXPECT_THROW(channel.GetXferCmplt(1), ioa::Exception_t);
  unit.Send(12, {1, 0});
  channel.GetXferCmplt(1);
}

TEST_F(ChannelTest, UploadChunksFollowThePacketSizeAndNeverCrossA64KiBBoundary) {
  // Both results match the packet size less 16, rounded down to an even number: 4096 gives 4080,
  // and 4095 gives 4079 and then 4078.
  for (const auto& [answer, chunk] : std::vector<std::pair<uint32_t, uint32_t>>{{4096, 4080}, {4095, 4078}}) {
    iou::sim::Bus_t bus;
    iou::sim::Unit_t& unit = bus.Add("usb:1-1");
    unit.packetSizeAnswer = answer;
    iou::UsbLink_t link(mCancel, bus, "usb:1-1", 3000);
    EXPECT_EQ(ioa::FileSender_t::ChunkSize(link, glo::Optional_t<uint32_t>()), chunk);
  }
  iou::sim::Unit_t& unit = Unit();
  ioa::FileSender_t sender(Link());
  // All 2000 bytes would fit one chunk, so only the boundary at 65536 splits them: 536 bytes up to
  // it and 1464 from it. The temporary buffer lives until the call returns.
  sender.SendData(65000, Bytes_t(2000, 1).data(), 2000);
  // These 100 bytes start at 65436 and end at 65535, the last offset before the boundary, and so
  // stay in one chunk.
  sender.SendData(65535 - 99, Bytes_t(100, 2).data(), 100);
  ASSERT_EQ(unit.regionData.size(), 3u);
  EXPECT_EQ(unit.regionData[0].offset, 65000u);
  EXPECT_EQ(unit.regionData[0].size, 536u);
  EXPECT_EQ(unit.regionData[1].offset, 65536u);
  EXPECT_EQ(unit.regionData[1].size, 1464u);
  EXPECT_EQ(unit.regionData[2].offset, 65436u);
  EXPECT_EQ(unit.regionData[2].size, 100u);
}

TEST_F(ChannelTest, ARegionGoesWholeAndIsClosed) {
  iou::sim::Unit_t& unit = Unit();
  ioa::Channel_t channel(Link());
  Bytes_t data(200000);
  // The shifted term changes the pattern every 512 bytes; i * 13 alone would repeat every 256, and
  // a misplaced chunk could go unnoticed.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 13 + (i >> 9));
  bin::stringstream stream(data);
  thr::PhasedProgress_t<thr::TransferPhase_t> progress;
  channel.SetRegion(7, static_cast<uint32_t>(data.size()), stream, progress);
  EXPECT_EQ(unit.region, data);
  EXPECT_EQ(unit.regionsCompleted, (std::vector<int16_t>{7}));
  EXPECT_EQ(progress.Completed(), data.size());
  // The upper bits of a chunk's first and last offset are equal only if both lie in the same 64
  // KiB. The 200000 bytes pass three such boundaries.
  for (const auto& chunk : unit.regionData) EXPECT_EQ(chunk.offset >> 16, (chunk.offset + chunk.size - 1) >> 16);
}

TEST_F(ChannelTest, ARefusedRegionOrAStatusMidUploadAbortsAndClosesIt) {
  iou::sim::Unit_t& unit = Unit();
  ioa::Channel_t channel(Link());
  thr::PhasedProgress_t<thr::TransferPhase_t> progress;
  // The unit refuses the region before any data goes out. The region must still be closed, the
  // cause is 2, and the link gets back the 3000 timeout it was opened with.
  unit.regionStatus = 3;
  bin::stringstream refused(Bytes_t(10000, 1));
  try {
    channel.SetRegion(4, 10000, refused, progress);
    FAIL();
  } catch (const iol::Abort_t& e) {
    EXPECT_EQ(e.Cause(), 2);
  }
  EXPECT_EQ(unit.regionsCompleted, (std::vector<int16_t>{4}));
  EXPECT_TRUE(unit.regionData.empty());
  EXPECT_EQ(channel.Link().Timeout(), 3000u);
  unit.regionStatus = 0;
  unit.statusAfterData = 2;
  bin::stringstream interrupted(Bytes_t(100000, 1));
  try {
    channel.SetRegion(5, 100000, interrupted, progress);
    FAIL();
  } catch (const iol::Abort_t& e) {
    EXPECT_EQ(e.Cause(), 1);
  }
  EXPECT_EQ(unit.regionsCompleted, (std::vector<int16_t>{4, 5}));
  // At 4080 bytes a chunk the whole stream would take at least 25, so fewer than five shows that
  // the status stopped the upload early. The refused region before it added none.
  EXPECT_LT(unit.regionData.size(), 5u);
}

// The checksum exchange: the request carries the count low half first; progress frames and
// frames of other ids come before the answer, whose status decides.
TEST_F(ChannelTest, TheRegionChecksumSkipsOtherFramesAndFollowsTheStatus) {
  iou::sim::Unit_t& unit = Unit();
  ioa::Channel_t channel(Link());
  struct Case_t {
    uint64_t processed;
    uint16_t status;
  };
  // The hook holds this by reference, so changing it before a call changes what the unit answers
  // without setting a new hook.
  Case_t answer{};
  Bytes_t request;
  unit.hook = [&](iou::sim::Unit_t& u, const iou::sim::Frame_t& f) {
    if (f.id != 932) return false;
    request = f.data;
    u.Send(51, Bytes_t(64, 0));
    Bytes_t progress;
    for (int i = 0; i < 8; ++i) iou::sim::PutU8(progress, static_cast<unsigned>(answer.processed >> (8 * i)));
    progress.insert(progress.end(), 9, 0);
    u.Send(937, progress);
    u.Send(38, Bytes_t{1, 2, 3, 4});
    Bytes_t result;
    iou::sim::PutU16(result, answer.status);
    iou::sim::PutU8(result, 9);
    iou::sim::PutU8(result, 0);
    // The checksum is the last of the four values, after three zeros, so reading any of the others
    // would give 0.
    for (uint32_t value : {0u, 0u, 0u, 0xDEADBEEFu}) iou::sim::PutU32(result, value);
    u.Send(993, result);
    return true;
  };
  thr::Progress_t progress;
  answer = {600, 0};
  // The count has a high half of 1 and a low half of 5, sent as 5, 0, 0, 0, 1, 0, 0, 0. It does
  // not fit the 32-bit progress total, which stops at 0xFFFFFFFF.
  EXPECT_EQ(channel.GetRgnChecksum(9, 0x100000005ull, progress), 0xDEADBEEFu);
  EXPECT_EQ(request, (Bytes_t{9, 0, 0xE8, 0x03, 5, 0, 0, 0, 1, 0, 0, 0}));
  EXPECT_EQ(progress.Total(), 0xFFFFFFFFu);
  EXPECT_EQ(progress.Completed(), 600u);
  answer = {600, 1};
  EXPECT_THROW(channel.GetRgnChecksum(9, 1000, progress), ioa::ChecksumFailed_t);
  // A processed count one above the 32-bit maximum throws, whereas a requested count that large
  // only limits the total.
  answer = {0x100000000ull, 0};
  EXPECT_THROW(channel.GetRgnChecksum(9, 1000, progress), base::except::OutOfRange_t);
  EXPECT_THROW(channel.GetRgnChecksum(256, 1000, progress), base::except::OutOfRange_t);
}

class GftpTest : public ChannelTest {
 protected:
  std::wstring Path(const std::string& name) const { return mFolder.PathOf(name); }
  void Write(const std::string& name, const Bytes_t& bytes) { mFolder.MakeFile(name, bytes); }
  Bytes_t Read(const std::string& name) const { return mFolder.ReadFile(name); }
  // Lists the number and payload size of each block the unit received, in order. The first byte of
  // a 90 frame is the block number, hence the size less one.
  std::vector<std::pair<int, std::size_t>> Blocks(const iou::sim::Unit_t& unit) const {
    std::vector<std::pair<int, std::size_t>> blocks;
    for (const auto& frame : unit.received)
      if (frame.id == 90) blocks.emplace_back(frame.data[0], frame.data.size() - 1);
    return blocks;
  }
  tlx::test::TempFolder_t mFolder;
};

TEST_F(GftpTest, FilesGoToTheUnitInBlocksOf254) {
  iou::sim::Unit_t& unit = Unit();
  ioa::Channel_t channel(Link());
  Bytes_t bytes(600);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i);
  Write("six", bytes);
  channel.GftpWrite({0, 10, L"OUT.BIN"}, Path("six"));
  // 600 bytes make 254 + 254 + 92.
  EXPECT_EQ(Blocks(unit), (std::vector<std::pair<int, std::size_t>>{{0, 254}, {1, 254}, {2, 92}}));
  EXPECT_EQ(unit.files["OUT.BIN"], bytes);
  unit.received.clear();
  // 508 is exactly two blocks of 254, the case where no empty block may follow the last full one.
  // The received frames are cleared first, so only this transfer is counted.
  Write("five", Bytes_t(508, 3));
  channel.GftpWrite({0, 10, L"TWO.BIN"}, Path("five"));
  EXPECT_EQ(Blocks(unit), (std::vector<std::pair<int, std::size_t>>{{0, 254}, {1, 254}}));
  EXPECT_THROW(channel.GftpWrite({0, 10, L"X"}, Path("missing")), ioa::GftpLocalFileError_t);
}

TEST_F(GftpTest, TheUnitsFileIsReadOnceEvenWithARepeatedBlock) {
  iou::sim::Unit_t& unit = Unit();
  Bytes_t pvn(1000);
  for (std::size_t i = 0; i < pvn.size(); ++i) pvn[i] = static_cast<unsigned char>(i * 3);
  unit.files["PLOTVANE.PVN"] = pvn;
  // One block comes twice; the copy must still equal the 1000 bytes, so the repeat is not written
  // again.
  unit.duplicateBlock = 1;
  ioa::Channel_t channel(Link());
  channel.GftpRead({0, 10, L"PLOTVANE.PVN"}, Path("copy.pvn"));
  EXPECT_EQ(Read("copy.pvn"), pvn);
  try {
    channel.GftpRead({0, 10, L"NONE.PVN"}, Path("none"));
    FAIL();
  } catch (const ioa::GftpTransferError_t& e) {
    EXPECT_EQ(e.Type(), 2);
    EXPECT_EQ(e.Message(), L"Code: 2");
  }
}

TEST_F(GftpTest, ServingStaysInsideTheFolder) {
  iou::sim::Unit_t& unit = Unit();
  Write("a.txt", Bytes_t(10, 'a'));
  ioa::Channel_t channel(Link());
  // The unit asks for the next file once it has its answer, and ends the serving with an
  // error packet of its own while the last file comes.
  const std::vector<std::pair<uint16_t, std::string>> requests = {
      {0, "../a.txt"}, {1, "sub/b.txt"}, {0, ".."}, {0, "a.txt"}};
  std::size_t next = 0;
  // Called once to begin and again after each error answer, so three refusals lead to the fourth
  // and last request. That one has to be served: another refusal would ask for an entry beyond the
  // list.
  auto request = [&unit, &requests, &next] {
    const auto& [kind, name] = requests[next++];
    // The kind, 10 at byte 4, then the name and its NUL.
    Bytes_t data(6 + name.size() + 1, 0);
    data[0] = static_cast<unsigned char>(kind);
    data[4] = 10;
    std::copy(name.begin(), name.end(), data.begin() + 6);
    unit.SendLater(50, 89, data);
  };
  std::vector<uint16_t> errors;
  // Error answers are recorded, their code read from two bytes, low byte first. Returning true for
  // every frame leaves the whole conversation to this hook.
  unit.hook = [&](iou::sim::Unit_t& u, const iou::sim::Frame_t& f) {
    if (f.id == 92) {
      errors.push_back(static_cast<uint16_t>(f.data[0] | f.data[1] << 8));
      request();
    }
    if (f.id == 90) u.Send(92, {0, 0, 0});
    return true;
  };
  request();
  channel.GftpServer(base::string::FromUtf8(mFolder.Path().string()));
  EXPECT_EQ(errors, (std::vector<uint16_t>{2, 1, 2}));
  EXPECT_FALSE(std::filesystem::exists(mFolder.Path() / "sub" / "b.txt"));
}

}  // namespace ioa_channeltest
