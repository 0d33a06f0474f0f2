// The link-protocol GPS unit on USB. Making it talks to the unit once to learn what it is
// (product data, capability list, unit id) and to name it; each operation then opens a
// fresh link to the same path.
#pragma once

#include <cstdint>
#include <string>

#include "GDX_Gps.h"
#include "GLO_Optional.h"
#include "WIN_Duration.h"

namespace iou {
class UsbBus_t;
}

namespace gdx {

class UsbGps_t : public Gps_t {
 public:
  // The unit at the registry path of the computer's bus, or of the given bus; a unit that
  // cannot be reached throws glo::CommunicationsError_t.
  UsbGps_t(const std::string& path, const CapabilitiesFinderList_t& finders);
  UsbGps_t(const std::string& path, const CapabilitiesFinderList_t& finders, iou::UsbBus_t& bus);
  ~UsbGps_t() override;

  std::wstring DisplayName() const override { return mDisplayName; }
  int ModelType() const override { return 8; }
  uint32_t ReceiveUnitId() const override { return UnitId(); }
  glo::Time_t ReceiveTime() const override;
  glo::Optional_t<win::UniqueDeviceId_t> UniqueDeviceId() const override;
  std::unique_ptr<iol::Link_t> GetLink(const thr::CancelRequested_t& cancel) const override;
  uint32_t UnitId() const override;

  const std::string& LinkName() const { return mLinkName; }
  // The region's size in bytes, or none; a unit without the size query throws
  // gdx::Exception_t.
  glo::Optional_t<int64_t> ReceiveRegionSize(uint32_t region, const thr::CancelRequested_t& cancel) const;
  std::unique_ptr<iol::Link_t> GetLinkWithTimeout(const thr::CancelRequested_t& cancel,
                                                  win::Duration_t timeout) const;

 private:
  iou::UsbBus_t& mBus;
  std::wstring mDisplayName;
  std::string mLinkName;
  glo::Optional_t<uint32_t> mUnitId;
};

}  // namespace gdx
