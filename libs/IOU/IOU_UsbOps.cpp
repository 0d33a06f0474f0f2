/*
 * Anchors the abstract USB interfaces with their destructors and builds the text path that names a
 * device.
 */
#include "IOU_UsbOps.h"

namespace iou {

UsbOps_t::~UsbOps_t() = default;
UsbHotplugWatch_t::~UsbHotplugWatch_t() = default;
UsbBus_t::~UsbBus_t() = default;

// Bus 1 with ports 2 and 3 gives "usb:1-2.3"; a count of 0 gives "usb:1".
std::string UsbPortPath(uint8_t bus, const uint8_t* ports, int count) {
  std::string path = "usb:";
  path += std::to_string(bus);
  for (int i = 0; i < count; ++i) {
    path += i == 0 ? '-' : '.';
    path += std::to_string(ports[i]);
  }
  return path;
}

}  // namespace iou
