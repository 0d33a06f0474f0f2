#include "GDX_CapabilitiesFinder.h"
#include "GDX_Finder.h"
#include "GDX_UsbGps.h"
#include "GLO_Exception.h"
#include "IOU_FindDevices.h"
#include "IOU_UsbOps.h"

namespace gdx {

UsbFinder_t::UsbFinder_t() : mBus(&iou::SystemBus()) {}

Device_t* UsbFinder_t::ProduceDevice(const std::string& path) const {
  return new UsbGps_t(path, GetAllCapabilitiesFinders(), *mBus);
}

glo::SmartPtr_t<Device_t> UsbFinder_t::ProduceSmartDevice(const std::string& path) const {
  return glo::SmartPtr_t<Device_t>(new UsbGps_t(path, GetAllCapabilitiesFinders(), *mBus));
}

void UsbFinder_t::AppendUnits(SmartDevices_t& devices) const {
  for (const std::string& path : iou::FindAllTalvexDevices(*mBus)) {
    try {
      devices.push_back(ProduceSmartDevice(path));
    } catch (const glo::CommunicationsError_t&) {
      // A unit that cannot be reached or identified (the transport's errors arrive as
      // communications errors) is passed over; the others are still listed.
    }
  }
}

}  // namespace gdx
