#include "IOU_UsbOps.h"

namespace iou {

UsbOps_t::~UsbOps_t() = default;
UsbHotplugWatch_t::~UsbHotplugWatch_t() = default;
UsbBus_t::~UsbBus_t() = default;

}  // namespace iou
