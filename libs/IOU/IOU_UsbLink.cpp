#include "IOU_UsbLink.h"

#include "IOU_Session.h"
#include "IOU_UsbOps.h"

namespace iou {

UsbLinkImpl_t::UsbLinkImpl_t(UsbBus_t& bus, const std::string& path, win::Duration_t timeout)
    : mSession(std::make_unique<Session_t>(bus, path, timeout)) {}

UsbLinkImpl_t::~UsbLinkImpl_t() = default;

UsbLink_t::UsbLink_t(thr::CancelRequested_t& cancel, const std::string& path, win::Duration_t timeout)
    : UsbLink_t(cancel, SystemBus(), path, timeout) {}

UsbLink_t::UsbLink_t(thr::CancelRequested_t& cancel, UsbBus_t& bus, const std::string& path, win::Duration_t timeout)
    : iol::Link_t(cancel, timeout, [this] { return mImpl->Session().Now(); }),
      mImpl(std::make_unique<UsbLinkImpl_t>(bus, path, timeout)) {}

UsbLink_t::~UsbLink_t() = default;

iol::Frame_t UsbLink_t::GetFrameWithTimeout(win::Duration_t timeout) {
  return mImpl->Session().GetFrameWithTimeout(timeout);
}

std::optional<iol::Frame_t> UsbLink_t::PollFrame() { return mImpl->Session().TryGetFrame(0); }

void UsbLink_t::SendFrameWithTimeout(const iol::Frame_t& frame, win::Duration_t timeout) {
  mImpl->Session().SendFrameWithTimeout(frame, gcApplicationLayer, timeout);
}

void UsbLink_t::SendFrameInPlace(uint16_t id, std::size_t size, iol::FrameFiller_t fill, win::Duration_t timeout) {
  mImpl->Session().SendInPlace(id, size, fill, gcApplicationLayer, timeout);
}

uint32_t UsbLink_t::MaxPacketSize() const { return mImpl->Session().MaxPacketSize(); }

uint32_t UsbLink_t::UnitId() const { return mImpl->Session().UnitId(); }

}  // namespace iou
