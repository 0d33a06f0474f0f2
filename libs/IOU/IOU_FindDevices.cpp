#include "IOU_FindDevices.h"

#include "IOU_UsbOps.h"

namespace iou {

bool MatchingDictionary_t::Matches(const UsbDeviceInfo_t& device) const {
  return device.vendorId == idVendor && device.productId == idProduct && device.releaseNumber == bcdDevice;
}

MatchingDictionary_t MatchingDictionary() {
  return MatchingDictionary_t{gcTalvexVendorId, gcLinkUnitProductId, gcLinkUnitReleaseNumber};
}

std::vector<std::string> FindAllTalvexDevices() { return FindAllTalvexDevices(SystemBus()); }

std::vector<std::string> FindAllTalvexDevices(UsbBus_t& bus) {
  const MatchingDictionary_t rule = MatchingDictionary();
  std::vector<std::string> paths;
  for (const UsbDeviceInfo_t& device : bus.Devices()) {
    if (rule.Matches(device)) paths.push_back(device.path);
  }
  return paths;
}

glo::Optional_t<std::string> FindFirstTalvexDevice() { return FindFirstTalvexDevice(SystemBus()); }

glo::Optional_t<std::string> FindFirstTalvexDevice(UsbBus_t& bus) {
  const std::vector<std::string> paths = FindAllTalvexDevices(bus);
  if (paths.empty()) return glo::Optional_t<std::string>();
  return glo::Optional_t<std::string>(paths.front());
}

}  // namespace iou
