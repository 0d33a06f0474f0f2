#include "GDX_UsbGps.h"

#include "BASE_Exception.h"
#include "GDX_Exception.h"
#include "GLO_Exception.h"
#include "GLO_Time.h"
#include "IOA_Channel.h"
#include "IOU_Exception.h"
#include "IOU_UsbLink.h"
#include "IOU_UsbOps.h"
#include "THR_Cancel.h"
#include "WIN_ResourceString.h"

namespace gdx {

namespace gdx_usbgps {

constexpr win::Duration_t kTimeout = 3000;

// A link on the bus; a unit the transport cannot reach is a communications error.
std::unique_ptr<iou::UsbLink_t> OpenLink(const thr::CancelRequested_t& cancel, iou::UsbBus_t& bus,
                                         const std::string& path, win::Duration_t timeout) {
  try {
    // The link clears the caller's cancel test after a cancelled exchange, as the
    // channel's cancel handling asks.
    return std::make_unique<iou::UsbLink_t>(const_cast<thr::CancelRequested_t&>(cancel), bus, path, timeout);
  } catch (const iou::Exception_t&) {
    BASE_THROW(glo::CommunicationsError_t, std::wstring());
  }
}

}  // namespace gdx_usbgps

UsbGps_t::UsbGps_t(const std::string& path, const CapabilitiesFinderList_t& finders)
    : UsbGps_t(path, finders, iou::SystemBus()) {}

UsbGps_t::UsbGps_t(const std::string& path, const CapabilitiesFinderList_t& finders, iou::UsbBus_t& bus)
    : mBus(bus), mLinkName(path) {
  ioa::Protocols_t protocols;
  ioa::ProductData_t productData;
  {
    const thr::CancelRequestedFunctor_t never;
    std::unique_ptr<iou::UsbLink_t> link = gdx_usbgps::OpenLink(never, mBus, path, gdx_usbgps::kTimeout);
    try {
      ioa::Channel_t channel(*link);
      protocols = channel.Protocols();
      productData = channel.ProductData();
      const std::wstring suffix = win::ResourceString(L"xfr", L"IDS_XFR_UNITID", __FILE__, __LINE__) + L" " +
                                  std::to_wstring(link->UnitId());
      mDisplayName = channel.DisplayName(suffix);
      mUnitId = glo::Optional_t<uint32_t>(link->UnitId());
    } catch (const iou::Exception_t&) {
      BASE_THROW(glo::CommunicationsError_t, std::wstring());
    }
  }
  Init(protocols, productData, finders);
}

UsbGps_t::~UsbGps_t() = default;

std::unique_ptr<iol::Link_t> UsbGps_t::GetLink(const thr::CancelRequested_t& cancel) const {
  return gdx_usbgps::OpenLink(cancel, mBus, mLinkName, gdx_usbgps::kTimeout);
}

std::unique_ptr<iol::Link_t> UsbGps_t::GetLinkWithTimeout(const thr::CancelRequested_t& cancel,
                                                          win::Duration_t timeout) const {
  return gdx_usbgps::OpenLink(cancel, mBus, mLinkName, timeout);
}

uint32_t UsbGps_t::UnitId() const {
  BASE_ASSERT(mUnitId.IsKnown());
  return mUnitId.Value();
}

glo::Optional_t<win::UniqueDeviceId_t> UsbGps_t::UniqueDeviceId() const {
  return glo::Optional_t<win::UniqueDeviceId_t>(
      win::UniqueDeviceId_t(mUnitId, glo::Optional_t<std::wstring>(), glo::Optional_t<std::wstring>()));
}

glo::Time_t UsbGps_t::ReceiveTime() const {
  const thr::CancelRequestedFunctor_t never;
  std::unique_ptr<iou::UsbLink_t> link = gdx_usbgps::OpenLink(never, mBus, mLinkName, gdx_usbgps::kTimeout);
  try {
    ioa::Channel_t channel(*link);
    const ioa::TimeData_t time = channel.GetTimeData();
    return glo::Time_t(time.year, time.month, time.day, time.hour, time.minute, time.second);
  } catch (const iou::Exception_t&) {
    BASE_THROW(glo::CommunicationsError_t, std::wstring());
  }
}

glo::Optional_t<int64_t> UsbGps_t::ReceiveRegionSize(uint32_t region, const thr::CancelRequested_t& cancel) const {
  std::unique_ptr<iol::Link_t> link = GetLink(cancel);
  ioa::Channel_t channel(*link);
  if (!channel.Protocols().SupportsRegionSizeQuery()) BASE_THROW(Exception_t, std::wstring());
  return channel.GetRgnSize(region);
}

}  // namespace gdx
