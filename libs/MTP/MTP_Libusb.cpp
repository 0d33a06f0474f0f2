// The computer's USB bus for the MTP client, over libusb-1.0 with blocking bulk transfers.
// Devices are named by their port path as the link transport names them. There is no
// equivalent of seizing a device another program holds: a claim refused as busy is
// reported as exclusive access. Only compiled and started here: this machine has no USB
// bus and no unit.
#include <libusb-1.0/libusb.h>

#include <atomic>
#include <mutex>

#include "IOU_LibusbEndpoint.h"
#include "MTP_Usb.h"

namespace mtp {

UsbDevice_t::~UsbDevice_t() = default;
UsbHost_t::~UsbHost_t() = default;

namespace mtp_libusb {

std::string PathOf(libusb_device* device) {
  uint8_t ports[8];
  const int count = libusb_get_port_numbers(device, ports, sizeof ports);
  return iou::UsbPortPath(libusb_get_bus_number(device), ports, count < 0 ? 0 : count);
}

int32_t StatusOf(int code) {
  switch (code) {
    case LIBUSB_SUCCESS: return gcUsbOk;
    case LIBUSB_ERROR_NO_DEVICE:
    case LIBUSB_ERROR_NOT_FOUND: return gcUsbNoDevice;
    case LIBUSB_ERROR_BUSY:
    case LIBUSB_ERROR_ACCESS: return gcUsbExclusiveAccess;
    case LIBUSB_ERROR_PIPE: return gcUsbPipeStalled;
    case LIBUSB_ERROR_TIMEOUT: return gcUsbTimeout;
    case LIBUSB_ERROR_INVALID_PARAM: return gcUsbBadArgument;
    default: return gcUsbError;
  }
}

class Device_t : public UsbDevice_t {
 public:
  Device_t(libusb_context* context, libusb_device* device) : mContext(context), mDevice(libusb_ref_device(device)) {}
  ~Device_t() override {
    Close();
    if (mConfig) libusb_free_config_descriptor(mConfig);
    libusb_unref_device(mDevice);
  }

  int32_t Open() override {
    if (mHandle) return gcUsbOk;
    return StatusOf(libusb_open(mDevice, &mHandle));
  }
  void Close() override {
    ReleaseInterface();
    if (mHandle) libusb_close(mHandle);
    mHandle = nullptr;
  }
  int32_t VendorId(uint16_t& vendorId) override {
    libusb_device_descriptor descriptor{};
    if (int code = libusb_get_device_descriptor(mDevice, &descriptor); code != 0) return StatusOf(code);
    vendorId = descriptor.idVendor;
    return gcUsbOk;
  }
  int32_t ProductStringIndex(uint8_t& index) override {
    libusb_device_descriptor descriptor{};
    if (int code = libusb_get_device_descriptor(mDevice, &descriptor); code != 0) return StatusOf(code);
    index = descriptor.iProduct;
    return gcUsbOk;
  }
  int32_t ConfigurationCount(uint8_t& count) override {
    libusb_device_descriptor descriptor{};
    if (int code = libusb_get_device_descriptor(mDevice, &descriptor); code != 0) return StatusOf(code);
    count = descriptor.bNumConfigurations;
    return gcUsbOk;
  }
  int32_t ConfigurationDescriptor(uint8_t index, std::vector<uint8_t>& bytes) override {
    if (!mHandle) return gcUsbError;
    uint8_t head[9] = {};
    int got = libusb_get_descriptor(mHandle, LIBUSB_DT_CONFIG, index, head, sizeof head);
    if (got < 4) return got < 0 ? StatusOf(got) : gcUsbError;
    const uint16_t total = static_cast<uint16_t>(head[2] | (head[3] << 8));
    bytes.assign(total, 0);
    got = libusb_get_descriptor(mHandle, LIBUSB_DT_CONFIG, index, bytes.data(), total);
    if (got < 0) return StatusOf(got);
    bytes.resize(static_cast<size_t>(got));
    return gcUsbOk;
  }
  int32_t StringDescriptor(uint8_t index, uint16_t languageId, uint16_t maxLength,
                           std::vector<uint8_t>& bytes) override {
    if (!mHandle) return gcUsbError;
    bytes.assign(maxLength, 0);
    const int got = libusb_control_transfer(mHandle, 0x80, LIBUSB_REQUEST_GET_DESCRIPTOR,
                                            static_cast<uint16_t>(0x0300 + index), languageId, bytes.data(),
                                            maxLength, 1000);
    if (got < 0) return StatusOf(got);
    bytes.resize(static_cast<size_t>(got));
    return gcUsbOk;
  }
  int32_t ClaimFirstInterface() override {
    if (!mHandle) return gcUsbError;
    if (!mConfig) {
      if (int code = libusb_get_active_config_descriptor(mDevice, &mConfig); code != 0) return StatusOf(code);
    }
    if (mConfig->bNumInterfaces == 0 || mConfig->interface[0].num_altsetting == 0) return gcUsbNoDevice;
    mInterface = &mConfig->interface[0].altsetting[0];
    // A kernel driver bound to the interface is detached for the session and back after it;
    // a desktop program that holds the unit is not displaced (the claim answers busy).
    libusb_set_auto_detach_kernel_driver(mHandle, 1);
    const int32_t status = StatusOf(libusb_claim_interface(mHandle, mInterface->bInterfaceNumber));
    if (status == gcUsbOk) mClaimed = true;
    return status;
  }
  void ReleaseInterface() override {
    if (mClaimed && mHandle) libusb_release_interface(mHandle, mInterface->bInterfaceNumber);
    mClaimed = false;
  }
  int32_t EndpointCount(uint8_t& count) override {
    if (!mInterface) return gcUsbError;
    count = mInterface->bNumEndpoints;
    return gcUsbOk;
  }
  int32_t GetPipeProperties(uint8_t pipeRef, PipeProperties_t& properties) override {
    const libusb_endpoint_descriptor* endpoint = Endpoint(pipeRef);
    if (!endpoint) return gcUsbBadArgument;
    properties = iou::PipePropertiesOf(*endpoint);
    return gcUsbOk;
  }
  int32_t ReadPipe(uint8_t pipeRef, uint8_t* buffer, uint32_t size, uint32_t& read, uint32_t timeoutMs) override {
    read = 0;
    const libusb_endpoint_descriptor* endpoint = Endpoint(pipeRef);
    if (!endpoint || !mHandle) return gcUsbBadArgument;
    int moved = 0;
    const int code = libusb_bulk_transfer(mHandle, endpoint->bEndpointAddress, buffer, static_cast<int>(size), &moved,
                                          timeoutMs);
    read = static_cast<uint32_t>(moved < 0 ? 0 : moved);
    return StatusOf(code);
  }
  int32_t WritePipe(uint8_t pipeRef, const uint8_t* buffer, uint32_t size, uint32_t timeoutMs) override {
    const libusb_endpoint_descriptor* endpoint = Endpoint(pipeRef);
    if (!endpoint || !mHandle) return gcUsbBadArgument;
    int moved = 0;
    // libusb takes a non-const buffer for both directions; an output transfer only reads it.
    const int code = libusb_bulk_transfer(mHandle, endpoint->bEndpointAddress, const_cast<uint8_t*>(buffer),
                                          static_cast<int>(size), &moved, timeoutMs);
    if (code == 0 && static_cast<uint32_t>(moved) != size) return gcUsbError;
    return StatusOf(code);
  }
  int32_t PipeStatus(uint8_t pipeRef) override {
    const libusb_endpoint_descriptor* endpoint = Endpoint(pipeRef);
    if (!endpoint || !mHandle) return gcUsbBadArgument;
    // GET_STATUS of the endpoint: bit 0 is its halt feature.
    uint8_t status[2] = {};
    const int got = libusb_control_transfer(mHandle, 0x82, LIBUSB_REQUEST_GET_STATUS, 0, endpoint->bEndpointAddress,
                                            status, 2, 1000);
    if (got < 0) return StatusOf(got);
    return (got == 2 && (status[0] & 1)) ? gcUsbPipeStalled : gcUsbOk;
  }
  int32_t ClearPipeStall(uint8_t pipeRef) override {
    const libusb_endpoint_descriptor* endpoint = Endpoint(pipeRef);
    if (!endpoint || !mHandle) return gcUsbBadArgument;
    return StatusOf(libusb_clear_halt(mHandle, endpoint->bEndpointAddress));
  }
  int32_t Reset() override {
    if (!mHandle) return gcUsbError;
    return StatusOf(libusb_reset_device(mHandle));
  }

 private:
  const libusb_endpoint_descriptor* Endpoint(uint8_t pipeRef) const {
    if (!mInterface || pipeRef == 0 || pipeRef > mInterface->bNumEndpoints) return nullptr;
    return &mInterface->endpoint[pipeRef - 1];
  }

  libusb_context* mContext;
  libusb_device* mDevice;
  libusb_device_handle* mHandle = nullptr;
  libusb_config_descriptor* mConfig = nullptr;
  const libusb_interface_descriptor* mInterface = nullptr;
  bool mClaimed = false;
};

class Host_t : public UsbHost_t {
 public:
  ~Host_t() override {
    if (mContext) libusb_exit(mContext);
  }
  std::vector<UsbDeviceEntry_t> Devices() override {
    std::vector<UsbDeviceEntry_t> devices;
    std::lock_guard<std::mutex> lock(mMutex);
    if (!Init()) return devices;
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(mContext, &list);
    if (count < 0) return devices;
    for (ssize_t i = 0; i < count; ++i) {
      libusb_device_descriptor descriptor{};
      if (libusb_get_device_descriptor(list[i], &descriptor) != 0) continue;
      devices.push_back({PathOf(list[i]), descriptor.idVendor});
    }
    libusb_free_device_list(list, 1);
    return devices;
  }
  std::unique_ptr<UsbDevice_t> MakeDevice(const std::string& path) override {
    std::lock_guard<std::mutex> lock(mMutex);
    if (!Init()) return nullptr;
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(mContext, &list);
    if (count < 0) return nullptr;
    std::unique_ptr<UsbDevice_t> found;
    for (ssize_t i = 0; i < count && !found; ++i) {
      if (PathOf(list[i]) == path) found = std::make_unique<Device_t>(mContext, list[i]);
    }
    libusb_free_device_list(list, 1);
    return found;
  }

 private:
  // A computer without a USB subsystem has no units; that is no failure.
  bool Init() {
    if (!mContext && !mInitFailed && libusb_init(&mContext) != 0) {
      mContext = nullptr;
      mInitFailed = true;
    }
    return mContext != nullptr;
  }

  std::mutex mMutex;
  libusb_context* mContext = nullptr;
  bool mInitFailed = false;
};

std::atomic<UsbHost_t*> gHost{nullptr};

}  // namespace mtp_libusb

UsbHost_t& SystemUsbHost() {
  static mtp_libusb::Host_t host;
  return host;
}

UsbHost_t& CurrentUsbHost() {
  UsbHost_t* host = mtp_libusb::gHost.load();
  return host ? *host : SystemUsbHost();
}

void SetUsbHost(UsbHost_t* host) { mtp_libusb::gHost = host; }

}  // namespace mtp
