// The properties of a libusb endpoint as the USB seams report them, for the two libusb
// sides (the link transport's and the MTP client's); only their sources include it.
#pragma once

#include <libusb-1.0/libusb.h>

#include "IOU_UsbOps.h"

namespace iou {

inline PipeProperties_t PipePropertiesOf(const libusb_endpoint_descriptor& endpoint) {
  PipeProperties_t properties;
  properties.direction = (endpoint.bEndpointAddress & LIBUSB_ENDPOINT_IN) ? PipeDirection_t::In : PipeDirection_t::Out;
  properties.number = endpoint.bEndpointAddress & 0x0F;
  properties.transferType = static_cast<TransferType_t>(endpoint.bmAttributes & 0x03);
  properties.maxPacketSize = endpoint.wMaxPacketSize;
  properties.interval = endpoint.bInterval;
  return properties;
}

}  // namespace iou
