// The USB link to one link-protocol unit: constructing it opens the device and starts the
// session; destroying it ends both. Every call is made on the thread that made it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "GLO_NonCopyable.h"
#include "IOL_Link.h"

namespace iou {

class Session_t;
class UsbBus_t;

class UsbLinkImpl_t : public glo::NonCopyable_t {
 public:
  UsbLinkImpl_t(UsbBus_t& bus, const std::string& path, win::Duration_t timeout);
  virtual ~UsbLinkImpl_t();
  Session_t& Session() { return *mSession; }
  const Session_t& Session() const { return *mSession; }

 private:
  std::unique_ptr<Session_t> mSession;
};

class UsbLink_t : public iol::Link_t, public glo::NonCopyable_t {
 public:
  // A unit on the computer's bus, named by its path.
  UsbLink_t(thr::CancelRequested_t& cancel, const std::string& path, win::Duration_t timeout);
  // A unit on the given bus.
  UsbLink_t(thr::CancelRequested_t& cancel, UsbBus_t& bus, const std::string& path, win::Duration_t timeout);
  iol::Frame_t GetFrameWithTimeout(win::Duration_t timeout) override;
  // Sends the frame as an application-layer packet.
  void SendFrameWithTimeout(const iol::Frame_t& frame, win::Duration_t timeout) override;
  // The frame is written straight into the USB packet.
  void SendFrameInPlace(uint16_t id, std::size_t size, iol::FrameFiller_t fill, win::Duration_t timeout) override;
  std::optional<iol::Frame_t> PollFrame() override;
  ~UsbLink_t() override;
  uint32_t MaxPacketSize() const override;
  uint32_t UnitId() const;

 private:
  std::unique_ptr<UsbLinkImpl_t> mImpl;
};

}  // namespace iou
