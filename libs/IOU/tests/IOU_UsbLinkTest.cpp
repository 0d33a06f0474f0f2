// The USB transport against the simulated bus: session start, packet sizes, zero-length
// packets, reassembly, refused buffers, time-outs, the error latch; discovery and the
// notifier's preconditions (its notices across threads: IOU_NotifierThreadTest.cpp).
#include <gtest/gtest.h>

#include "GLO_Exception.h"
#include "IOU_Exception.h"
#include "IOU_FindDevices.h"
#include "IOU_Notifier.h"
#include "IOU_SimBus.h"
#include "IOU_UsbLink.h"
#include "IOU_UsbPacket.h"
#include "THR_Cancel.h"

namespace {

using iou::sim::Bytes_t;

iol::Frame_t FrameOf(uint16_t id, const Bytes_t& bytes) { return iol::Frame_t(id, bytes.data(), bytes.size()); }

class UsbLinkTest : public ::testing::Test {
 protected:
  std::unique_ptr<iou::UsbLink_t> Open(const std::string& path = "usb:1-1", win::Duration_t timeout = 3000) {
    return std::make_unique<iou::UsbLink_t>(mCancel, mBus, path, timeout);
  }
  thr::CancelRequestedFunctor_t mCancel;
  iou::sim::Bus_t mBus;
};

TEST_F(UsbLinkTest, TheSessionGivesTheUnitIdAndThePacketSize) {
  iou::sim::Unit_t& unit = mBus.Add("usb:1-1");
  unit.unitId = 0x01020304;
  unit.packetSizeAnswer = 4096;
  auto link = Open();
  EXPECT_EQ(link->UnitId(), 0x01020304u);
  EXPECT_EQ(link->MaxPacketSize(), 4084u);
  EXPECT_EQ(unit.startRequests, 1);
}

TEST_F(UsbLinkTest, PacketSizeAnswersOfTwelveOrNoneGive255) {
  for (std::optional<uint32_t> answer : {std::optional<uint32_t>(12), std::optional<uint32_t>()}) {
    iou::sim::Bus_t bus;
    bus.Add("usb:1-1").packetSizeAnswer = answer;
    iou::UsbLink_t link(mCancel, bus, "usb:1-1", 3000);
    EXPECT_EQ(link.MaxPacketSize(), 255u);
  }
}

TEST_F(UsbLinkTest, UnitsOfAnotherProductOrReleaseCannotBeOpened) {
  mBus.Add("usb:1-2", 4, 1);
  mBus.Add("usb:1-3", 3, 2);
  mBus.Add("usb:1-4", 3, 1, 0x1234);
  for (const char* path : {"usb:1-2", "usb:1-3", "usb:1-4", "usb:9-9"}) {
    EXPECT_THROW(Open(path), iou::BadUsbDevice_t) << path;
  }
}

TEST_F(UsbLinkTest, ALateOrMalformedSessionAnswerIsRetriedUntilTheDeadline) {
  iou::sim::Unit_t& late = mBus.Add("usb:1-1");
  late.sessionRequestsIgnored = 3;
  auto link = Open();
  EXPECT_EQ(late.startRequests, 4);
  iou::sim::Unit_t& wrong = mBus.Add("usb:1-2");
  wrong.sessionAnswerSize = 5;
  const auto before = mBus.Now();
  EXPECT_THROW(Open("usb:1-2", 3000), glo::Timeout_t);
  EXPECT_GE(mBus.Now() - before, std::chrono::milliseconds(3000));
  EXPECT_GE(wrong.startRequests, 3);
  // A time-out of 0 still makes one attempt.
  iou::sim::Unit_t& silent = mBus.Add("usb:1-3");
  silent.silent = true;
  EXPECT_THROW(Open("usb:1-3", 0), glo::Timeout_t);
  EXPECT_EQ(silent.writes.size(), 1u);
}

TEST_F(UsbLinkTest, AFrameFillingWholeEndpointPacketsIsFollowedByAZeroLengthWrite) {
  iou::sim::Unit_t& unit = mBus.Add("usb:1-1");
  unit.bulkOutPacketSize = 64;
  auto link = Open();
  unit.writes.clear();
  link->SendFrameWithTimeout(FrameOf(10, Bytes_t(52, 1)), 3000);  // 12 + 52 = 64
  link->SendFrameWithTimeout(FrameOf(10, Bytes_t(53, 1)), 3000);
  link->SendFrameWithTimeout(FrameOf(10, Bytes_t(116, 1)), 3000);  // 128
  EXPECT_EQ(unit.writes, (std::vector<std::size_t>{64, 0, 65, 128, 0}));
  // The send ends only with its zero-length write: one that stalls times out.
  unit.writes.clear();
  unit.hook = [](iou::sim::Unit_t& u, const iou::sim::Frame_t&) {
    u.stallWrites = true;
    return true;
  };
  EXPECT_THROW(link->SendFrameWithTimeout(FrameOf(10, Bytes_t(52, 1)), 100), glo::Timeout_t);
  EXPECT_EQ(unit.writes, (std::vector<std::size_t>{64}));
  EXPECT_EQ(unit.abortedWrites.size(), 1u);
  EXPECT_TRUE(unit.abortedWrites[0].empty());
}

// A frame written in place goes as one packet with its header; a shorter packet after a
// longer one in the reused send buffer carries only its own bytes; a fill that throws sends
// nothing and leaves the link working.
TEST_F(UsbLinkTest, FramesWrittenInPlaceGoAsOnePacketEach) {
  iou::sim::Unit_t& unit = mBus.Add("usb:1-1");
  auto link = Open();
  unit.writes.clear();
  auto fill = [](unsigned char* data) {
    for (int i = 0; i < 100; ++i) data[i] = static_cast<unsigned char>(i);
  };
  link->SendFrameInPlace(40, 100, fill, 3000);
  link->SendFrameWithTimeout(FrameOf(41, {7, 8}), 3000);
  auto fail = [](unsigned char* data) {
    data[0] = 1;
    throw glo::Timeout_t(__FILE__, __LINE__);
  };
  EXPECT_THROW(link->SendFrameInPlace(42, 5, fail, 3000), glo::Timeout_t);
  link->SendFrameWithTimeout(FrameOf(43, {}), 3000);
  EXPECT_EQ(unit.writes, (std::vector<std::size_t>{112, 14, 12}));
  ASSERT_EQ(unit.received.size(), 3u);
  EXPECT_EQ(unit.received[0].id, 40);
  EXPECT_EQ(unit.received[0].data.size(), 100u);
  EXPECT_EQ(unit.received[0].data[99], 99);
  EXPECT_EQ(unit.received[1].id, 41);
  EXPECT_EQ(unit.received[1].data, (Bytes_t{7, 8}));
  EXPECT_EQ(unit.received[2].id, 43);
  EXPECT_TRUE(unit.received[2].data.empty());
}

TEST_F(UsbLinkTest, ReadsOfFullBuffersAreGatheredUntilAShorterRead) {
  iou::sim::Unit_t& unit = mBus.Add("usb:1-1");
  auto link = Open();
  Bytes_t big(4096 - 12, 0);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<unsigned char>(i * 7);
  Bytes_t larger(3 * 4096 + 100, 0x5A);
  unit.Send(300, big);     // exactly 4096 bytes: complete at the following empty read
  unit.Send(301, larger);  // four reads
  unit.Send(302, {});
  iol::Frame_t first = link->GetFrameWithTimeout(1000);
  EXPECT_EQ(first.Id(), 300);
  EXPECT_EQ(first.Bytes(), big);
  iol::Frame_t second = link->GetFrameWithTimeout(1000);
  EXPECT_EQ(second.Id(), 301);
  EXPECT_EQ(second.Bytes(), larger);
  EXPECT_EQ(link->GetFrameWithTimeout(1000).Id(), 302);
}

TEST_F(UsbLinkTest, BuffersThatAreNoPacketAreDroppedAndReadingGoesOn) {
  iou::sim::Unit_t& unit = mBus.Add("usb:1-1");
  auto link = Open();
  unit.SendRaw(Bytes_t(11, 20));
  Bytes_t badLayer = iou::sim::UsbPacket(1, 40, {1});
  unit.SendRaw(badLayer);
  Bytes_t badSize = iou::sim::UsbPacket(20, 41, {1, 2});
  badSize[8] = 3;
  unit.SendRaw(badSize);
  unit.Send(42, {9});
  // A late session answer is a frame like any other.
  unit.Send(6, {1, 2, 3, 4}, 0);
  iol::Frame_t frame = link->GetFrameWithTimeout(1000);
  EXPECT_EQ(frame.Id(), 42);
  EXPECT_EQ(frame.Bytes(), Bytes_t{9});
  EXPECT_EQ(link->GetFrameWithTimeout(1000).Id(), 6);
  EXPECT_THROW(link->GetFrameWithTimeout(1000), glo::Timeout_t);
  EXPECT_FALSE(iou::MakeUsbPacket(Bytes_t(11, 0)).has_value());
  EXPECT_TRUE(iou::MakeUsbPacket(iou::sim::UsbPacket(0, 2, {})).has_value());
}

TEST_F(UsbLinkTest, ATimedOutSendCancelsItsWriteAndKeepsItsBytesUntilItEnds) {
  iou::sim::Unit_t& unit = mBus.Add("usb:1-1");
  auto link = Open();
  unit.stallWrites = true;
  const Bytes_t data = {1, 2, 3, 4, 5};
  const auto before = mBus.Now();
  EXPECT_THROW(link->SendFrameWithTimeout(FrameOf(77, data), 250), glo::Timeout_t);
  EXPECT_GE(mBus.Now() - before, std::chrono::milliseconds(250));
  // The simulated unit reads the aborted write's bytes when it ends, after the send has
  // returned: under AddressSanitizer a buffer freed early fails here.
  ASSERT_EQ(unit.abortedWrites.size(), 1u);
  EXPECT_EQ(unit.abortedWrites[0], iou::sim::UsbPacket(20, 77, data));
  // The link goes on: the next send completes by itself.
  unit.stallWrites = false;
  link->SendFrameWithTimeout(FrameOf(78, {}), 250);
  EXPECT_EQ(unit.received.back().id, 78);
}

TEST_F(UsbLinkTest, AFailedTransferLatchesTheSessionForGood) {
  iou::sim::Unit_t& unit = mBus.Add("usb:1-1");
  auto link = Open();
  unit.writeResult = iou::gcUsbError;
  EXPECT_THROW(link->SendFrameWithTimeout(FrameOf(10, {1, 0}), 1000), iou::BadUsbDevice_t);
  unit.writeResult = iou::gcUsbSuccess;
  EXPECT_THROW(link->SendFrameWithTimeout(FrameOf(10, {1, 0}), 1000), iou::BadUsbDevice_t);
  EXPECT_THROW(link->GetFrameWithTimeout(1000), iou::BadUsbDevice_t);
  // Unplugging in the middle of a wait.
  mBus.Add("usb:1-2");
  auto second = Open("usb:1-2");
  mBus.Unplug("usb:1-2");
  EXPECT_THROW(second->GetFrameWithTimeout(1000), iou::BadUsbDevice_t);
}

TEST_F(UsbLinkTest, FindsOnlyMatchingUnits) {
  EXPECT_TRUE(iou::FindAllTalvexDevices(mBus).empty());
  EXPECT_FALSE(iou::FindFirstTalvexDevice(mBus).IsKnown());
  mBus.Add("usb:1-1");
  mBus.Add("usb:1-2", 9);
  mBus.Add("usb:1-3");
  EXPECT_EQ(iou::FindAllTalvexDevices(mBus), (std::vector<std::string>{"usb:1-1", "usb:1-3"}));
  EXPECT_EQ(iou::FindFirstTalvexDevice(mBus).Value(), "usb:1-1");
  mBus.failLookups = true;
  EXPECT_THROW(iou::FindAllTalvexDevices(mBus), iou::Exception_t);
}

struct Heard_t {
  std::vector<std::string> attached;
  std::vector<std::string> detached;
};

void OnAttach(std::string path, void* user) { static_cast<Heard_t*>(user)->attached.push_back(path); }

TEST(IouNotifierDeathTest, CallbacksAreSetOnceAndNeverNull) {
  iou::sim::Bus_t bus;
  Heard_t heard;
  EXPECT_DEATH(
      {
        iou::Notifier_t notifier(bus);
        notifier.SetAttachCallback(&OnAttach, &heard);
        notifier.SetAttachCallback(&OnAttach, &heard);
      },
      "");
  EXPECT_DEATH(
      {
        iou::Notifier_t notifier(bus);
        notifier.SetDetachCallback(nullptr, &heard);
      },
      "");
  EXPECT_DEATH(
      {
        iou::Notifier_t notifier(bus);
        notifier.SetAttachWpdCallback(&OnAttach, &heard);
      },
      "");
}

// The computer's bus over libusb starts and answers with no unit attached (there is no USB
// bus here); nothing more of it can be tested without a unit.
TEST(IouLibusbTest, StartsWithNoUnits) {
  EXPECT_TRUE(iou::FindAllTalvexDevices().empty());
  thr::CancelRequestedFunctor_t cancel;
  EXPECT_THROW(iou::UsbLink_t(cancel, "usb:1-1", 100), iou::BadUsbDevice_t);
}

}  // namespace
