// The channel tests' common ground: a simulated unit on a simulated bus, a channel over a
// fresh USB link to it, a database and a progress record; records turned into the unit's
// stored frames. Header-only.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "GDB_Database.h"
#include "IOG_Channel.h"
#include "IOU_SimBus.h"
#include "IOU_UsbLink.h"
#include "THR_Cancel.h"

namespace iog_channelfixture {

using Protocols_t = std::vector<std::pair<char, uint16_t>>;
using Frames_t = std::vector<iou::sim::Frame_t>;

inline iou::sim::Frame_t FrameOf(const iol::Packet_t& record) {
  const iol::Frame_t frame = record.ProduceFrame();
  return {frame.Id(), iou::sim::Bytes_t(frame.Bytes().begin(), frame.Bytes().end())};
}

class ChannelFixture_t : public ::testing::Test {
 protected:
  iou::sim::Unit_t& Unit(const Protocols_t& protocols) {
    iou::sim::Unit_t& unit = mBus.Add("usb:1-1");
    unit.protocols = protocols;
    return unit;
  }
  // A channel over a new link; one session with the unit at a time.
  iog::Channel_t& Channel() {
    mChannel.reset();
    mLink.reset();
    mLink = std::make_unique<iou::UsbLink_t>(mCancel, mBus, "usb:1-1", 3000);
    mChannel = std::make_unique<iog::Channel_t>(*mLink);
    return *mChannel;
  }

  thr::CancelRequestedFunctor_t mCancel;
  iou::sim::Bus_t mBus;
  std::unique_ptr<iou::UsbLink_t> mLink;
  std::unique_ptr<iog::Channel_t> mChannel;
  gdb::Database_t mDatabase{gdb::Name_t(L"test"), 10};
  iog::TransferProgress_t mProgress;
};

}  // namespace iog_channelfixture
