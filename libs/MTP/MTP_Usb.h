// The USB operations the MTP client stands on, as one seam with two sides: libusb-1.0 for
// the computer's bus (MTP_Libusb.cpp) and the simulated unit of the tests. A host lists the
// attached devices and makes the handle of one; a handle opens the device, reads its
// descriptors, claims its first interface and moves blocking bulk transfers with a time-out.
// Every call answers a status: 0 for success, else one of the codes below.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "IOU_UsbOps.h"

namespace mtp {

inline constexpr int32_t gcUsbOk = 0;
inline constexpr int32_t gcUsbError = static_cast<int32_t>(0xE00002BCu);
inline constexpr int32_t gcUsbBadArgument = static_cast<int32_t>(0xE00002C2u);
inline constexpr int32_t gcUsbNoDevice = static_cast<int32_t>(0xE00002C0u);
// Another program holds the device or its interface.
inline constexpr int32_t gcUsbExclusiveAccess = static_cast<int32_t>(0xE00002C5u);
inline constexpr int32_t gcUsbPipeStalled = static_cast<int32_t>(0xE000404Fu);
inline constexpr int32_t gcUsbTimeout = static_cast<int32_t>(0xE0004051u);

using iou::PipeDirection_t;
using iou::PipeProperties_t;
using iou::TransferType_t;

struct UsbDeviceEntry_t {
  std::string path;  // the port path, the unit's handle in every layer above
  uint16_t vendorId = 0;
};

// One device of the bus, closed until Open.
class UsbDevice_t {
 public:
  virtual ~UsbDevice_t();
  virtual int32_t Open() = 0;
  // Releases the interface when claimed and closes the device.
  virtual void Close() = 0;
  virtual int32_t VendorId(uint16_t& vendorId) = 0;
  // The string index of the product name in the device descriptor.
  virtual int32_t ProductStringIndex(uint8_t& index) = 0;
  virtual int32_t ConfigurationCount(uint8_t& count) = 0;
  // The whole configuration descriptor with the descriptors after it.
  virtual int32_t ConfigurationDescriptor(uint8_t index, std::vector<uint8_t>& bytes) = 0;
  // The raw string descriptor (GET_DESCRIPTOR 0x0300 + index), at most maxLength bytes.
  virtual int32_t StringDescriptor(uint8_t index, uint16_t languageId, uint16_t maxLength,
                                   std::vector<uint8_t>& bytes) = 0;
  // Claims the first interface; gcUsbExclusiveAccess when another program holds it.
  virtual int32_t ClaimFirstInterface() = 0;
  virtual void ReleaseInterface() = 0;
  virtual int32_t EndpointCount(uint8_t& count) = 0;
  // Pipe references count from 1.
  virtual int32_t GetPipeProperties(uint8_t pipeRef, PipeProperties_t& properties) = 0;
  // One bulk transfer: a read takes at most size bytes and tells the count read.
  virtual int32_t ReadPipe(uint8_t pipeRef, uint8_t* buffer, uint32_t size, uint32_t& read, uint32_t timeoutMs) = 0;
  virtual int32_t WritePipe(uint8_t pipeRef, const uint8_t* buffer, uint32_t size, uint32_t timeoutMs) = 0;
  // gcUsbPipeStalled for a halted pipe.
  virtual int32_t PipeStatus(uint8_t pipeRef) = 0;
  // Clears the halt on host and device.
  virtual int32_t ClearPipeStall(uint8_t pipeRef) = 0;
  virtual int32_t Reset() = 0;
};

class UsbHost_t {
 public:
  virtual ~UsbHost_t();
  // Every attached device; none when the computer has no USB.
  virtual std::vector<UsbDeviceEntry_t> Devices() = 0;
  // The handle of the device at the path, or null when none is attached there.
  virtual std::unique_ptr<UsbDevice_t> MakeDevice(const std::string& path) = 0;
};

// The computer's bus (libusb), made on first use.
UsbHost_t& SystemUsbHost();
// The host the controller uses: the computer's bus unless a test put another in its place.
UsbHost_t& CurrentUsbHost();
// Null puts the computer's bus back. The host must outlive its use.
void SetUsbHost(UsbHost_t* host);

}  // namespace mtp
