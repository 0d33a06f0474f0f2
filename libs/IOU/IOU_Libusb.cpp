// The computer's USB bus over libusb-1.0: one libusb context per session, so a session's
// pump handles only its own transfers; asynchronous transfers pumped by
// libusb_handle_events_timeout_completed; hot-plug callbacks on a watcher thread of their
// own. Devices are named "usb:<bus>-<port>.<port>...". Only compiled and started here: this
// machine has no USB bus and no unit.
#include <libusb-1.0/libusb.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "IOU_Exception.h"
#include "IOU_LibusbEndpoint.h"
#include "IOU_UsbOps.h"

namespace iou {

namespace iou_libusb {

std::string PathOf(libusb_device* device) {
  uint8_t ports[8];
  const int count = libusb_get_port_numbers(device, ports, sizeof ports);
  return UsbPortPath(libusb_get_bus_number(device), ports, count);
}

UsbDeviceInfo_t InfoOf(libusb_device* device) {
  UsbDeviceInfo_t info;
  info.path = PathOf(device);
  libusb_device_descriptor descriptor{};
  if (libusb_get_device_descriptor(device, &descriptor) == 0) {
    info.vendorId = descriptor.idVendor;
    info.productId = descriptor.idProduct;
    info.releaseNumber = descriptor.bcdDevice;
  }
  return info;
}

int32_t ResultOf(int code) { return code == 0 ? gcUsbSuccess : (code == LIBUSB_ERROR_NOT_FOUND ? gcUsbNotFound : gcUsbError); }

class Ops_t;

struct Transfer_t {
  Ops_t* ops;
  uint8_t endpoint;
  UsbCompletion_t done;
};

class Ops_t : public UsbOps_t {
 public:
  Ops_t() { mInit = libusb_init(&mContext); }
  ~Ops_t() override {
    if (!mContext) return;
    for (libusb_transfer* transfer : mInFlight) libusb_cancel_transfer(transfer);
    const UsbTime_t deadline = Now() + std::chrono::seconds(1);
    while (!mInFlight.empty() && Now() < deadline) HandleEvents(deadline);
    CloseInterface();
    CloseDevice();
    // A transfer that never ended keeps its context: the context is left alive rather than
    // freed under it.
    if (mInFlight.empty()) libusb_exit(mContext);
  }

  int32_t OpenDevice(const std::string& path) override {
    if (mInit != 0) return ResultOf(mInit);
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(mContext, &list);
    if (count < 0) return ResultOf(static_cast<int>(count));
    int32_t result = gcUsbNotFound;
    for (ssize_t i = 0; i < count; ++i) {
      if (PathOf(list[i]) != path) continue;
      result = ResultOf(libusb_open(list[i], &mHandle));
      if (result == gcUsbSuccess) mDevice = libusb_ref_device(list[i]);
      break;
    }
    libusb_free_device_list(list, 1);
    return result;
  }
  void CloseDevice() override {
    if (mHandle) libusb_close(mHandle);
    mHandle = nullptr;
    if (mDevice) libusb_unref_device(mDevice);
    mDevice = nullptr;
    if (mConfig) libusb_free_config_descriptor(mConfig);
    mConfig = nullptr;
  }
  int32_t SetConfiguration0() override {
    if (int code = libusb_get_config_descriptor(mDevice, 0, &mConfig); code != 0) return ResultOf(code);
    int current = 0;
    if (libusb_get_configuration(mHandle, &current) == 0 && current == mConfig->bConfigurationValue) return gcUsbSuccess;
    return ResultOf(libusb_set_configuration(mHandle, mConfig->bConfigurationValue));
  }
  int32_t DeviceIds(uint16_t& vendorId, uint16_t& productId, uint16_t& releaseNumber) override {
    libusb_device_descriptor descriptor{};
    if (int code = libusb_get_device_descriptor(mDevice, &descriptor); code != 0) return ResultOf(code);
    vendorId = descriptor.idVendor;
    productId = descriptor.idProduct;
    releaseNumber = descriptor.bcdDevice;
    return gcUsbSuccess;
  }
  int32_t OpenFirstInterface() override {
    if (!mConfig || mConfig->bNumInterfaces == 0 || mConfig->interface[0].num_altsetting == 0) return gcUsbNotFound;
    mInterface = &mConfig->interface[0].altsetting[0];
    libusb_set_auto_detach_kernel_driver(mHandle, 1);
    const int32_t result = ResultOf(libusb_claim_interface(mHandle, mInterface->bInterfaceNumber));
    if (result == gcUsbSuccess) mClaimed = true;
    return result;
  }
  void CloseInterface() override {
    if (mClaimed && mHandle) libusb_release_interface(mHandle, mInterface->bInterfaceNumber);
    mClaimed = false;
  }
  int32_t EndpointCount(uint8_t& count) override {
    if (!mInterface) return gcUsbError;
    count = mInterface->bNumEndpoints;
    return gcUsbSuccess;
  }
  int32_t GetPipeProperties(uint8_t pipeRef, PipeProperties_t& properties) override {
    if (!mInterface || pipeRef == 0 || pipeRef > mInterface->bNumEndpoints) return gcUsbError;
    properties = PipePropertiesOf(mInterface->endpoint[pipeRef - 1]);
    return gcUsbSuccess;
  }
  int32_t ReadPipeAsync(uint8_t pipeRef, unsigned char* buffer, uint32_t size, UsbCompletion_t done) override {
    return Submit(pipeRef, buffer, size, std::move(done));
  }
  int32_t WritePipeAsync(uint8_t pipeRef, const unsigned char* buffer, uint32_t size, UsbCompletion_t done) override {
    // libusb takes a non-const buffer for both directions; an output transfer only reads it.
    return Submit(pipeRef, const_cast<unsigned char*>(buffer), size, std::move(done));
  }
  int32_t AbortPipe(uint8_t pipeRef) override {
    if (!mInterface || pipeRef == 0 || pipeRef > mInterface->bNumEndpoints) return gcUsbError;
    const uint8_t address = mInterface->endpoint[pipeRef - 1].bEndpointAddress;
    for (libusb_transfer* transfer : mInFlight) {
      if (transfer->endpoint == address) libusb_cancel_transfer(transfer);
    }
    return gcUsbSuccess;
  }
  bool HandleEvents(UsbTime_t until) override {
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(until - Now());
    const long long micros = std::max<long long>(0, left.count());
    timeval tv{static_cast<time_t>(micros / 1000000), static_cast<suseconds_t>(micros % 1000000)};
    mCompleted = 0;
    libusb_handle_events_timeout_completed(mContext, &tv, &mCompleted);
    return mCompleted != 0;
  }
  UsbTime_t Now() const override { return UsbClock_t::now(); }

 private:
  static void LIBUSB_CALL Callback(libusb_transfer* transfer) {
    auto* context = static_cast<Transfer_t*>(transfer->user_data);
    Ops_t* ops = context->ops;
    ops->mInFlight.erase(transfer);
    ops->mCompleted = 1;
    int32_t result = gcUsbError;
    if (transfer->status == LIBUSB_TRANSFER_COMPLETED) result = gcUsbSuccess;
    if (transfer->status == LIBUSB_TRANSFER_CANCELLED) result = gcUsbAborted;
    const uint64_t count = static_cast<uint64_t>(std::max(0, transfer->actual_length));
    UsbCompletion_t done = std::move(context->done);
    delete context;
    libusb_free_transfer(transfer);
    if (done) done(result, count);
  }

  int32_t Submit(uint8_t pipeRef, unsigned char* buffer, uint32_t size, UsbCompletion_t done) {
    if (!mInterface || pipeRef == 0 || pipeRef > mInterface->bNumEndpoints) return gcUsbError;
    const libusb_endpoint_descriptor& endpoint = mInterface->endpoint[pipeRef - 1];
    libusb_transfer* transfer = libusb_alloc_transfer(0);
    if (!transfer) return gcUsbError;
    auto* context = new Transfer_t{this, endpoint.bEndpointAddress, std::move(done)};
    if ((endpoint.bmAttributes & 0x03) == LIBUSB_TRANSFER_TYPE_INTERRUPT) {
      libusb_fill_interrupt_transfer(transfer, mHandle, endpoint.bEndpointAddress, buffer, static_cast<int>(size),
                                     &Callback, context, 0);
    } else {
      libusb_fill_bulk_transfer(transfer, mHandle, endpoint.bEndpointAddress, buffer, static_cast<int>(size), &Callback,
                                context, 0);
    }
    const int code = libusb_submit_transfer(transfer);
    if (code != 0) {
      delete context;
      libusb_free_transfer(transfer);
      return ResultOf(code);
    }
    mInFlight.insert(transfer);
    return gcUsbSuccess;
  }

  libusb_context* mContext = nullptr;
  int mInit = 0;
  libusb_device* mDevice = nullptr;
  libusb_device_handle* mHandle = nullptr;
  libusb_config_descriptor* mConfig = nullptr;
  const libusb_interface_descriptor* mInterface = nullptr;
  bool mClaimed = false;
  std::set<libusb_transfer*> mInFlight;
  int mCompleted = 0;
};

// A hot-plug registration with the thread that pumps its context.
class Watch_t : public UsbHotplugWatch_t {
 public:
  explicit Watch_t(UsbBus_t::HotplugCallback_t callback) : mCallback(std::move(callback)) {
    if (libusb_init(&mContext) != 0) {
      mContext = nullptr;
      BASE_THROW(Exception_t);
    }
    if (!libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG) ||
        libusb_hotplug_register_callback(
            mContext,
            static_cast<libusb_hotplug_event>(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT),
            static_cast<libusb_hotplug_flag>(0), LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
            LIBUSB_HOTPLUG_MATCH_ANY, &Watch_t::Event, this, &mHandle) != 0) {
      libusb_exit(mContext);
      mContext = nullptr;
      BASE_THROW(Exception_t);
    }
    mThread = std::thread([this] {
      while (!mStop) {
        timeval tv{0, 200000};
        libusb_handle_events_timeout_completed(mContext, &tv, nullptr);
      }
    });
  }
  ~Watch_t() override {
    mStop = true;
    libusb_hotplug_deregister_callback(mContext, mHandle);  // wakes the pump
    if (mThread.joinable()) mThread.join();
    libusb_exit(mContext);
  }

 private:
  static int LIBUSB_CALL Event(libusb_context*, libusb_device* device, libusb_hotplug_event event, void* user) {
    auto* self = static_cast<Watch_t*>(user);
    self->mCallback(event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED, InfoOf(device));
    return 0;
  }

  UsbBus_t::HotplugCallback_t mCallback;
  libusb_context* mContext = nullptr;
  libusb_hotplug_callback_handle mHandle = 0;
  std::atomic<bool> mStop{false};
  std::thread mThread;
};

class Bus_t : public UsbBus_t {
 public:
  std::unique_ptr<UsbOps_t> MakeSession() override { return std::make_unique<Ops_t>(); }

  std::vector<UsbDeviceInfo_t> Devices() override {
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mContext) {
      // A computer without a USB subsystem has no units; that is not a failed look-up.
      if (libusb_init(&mContext) != 0) {
        mContext = nullptr;
        return {};
      }
    }
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(mContext, &list);
    if (count < 0) BASE_THROW(Exception_t);
    std::vector<UsbDeviceInfo_t> devices;
    for (ssize_t i = 0; i < count; ++i) devices.push_back(InfoOf(list[i]));
    libusb_free_device_list(list, 1);
    return devices;
  }

  std::unique_ptr<UsbHotplugWatch_t> Watch(HotplugCallback_t callback) override {
    return std::make_unique<Watch_t>(std::move(callback));
  }

 private:
  std::mutex mMutex;
  libusb_context* mContext = nullptr;
};

}  // namespace iou_libusb

UsbBus_t& SystemBus() {
  static iou_libusb::Bus_t bus;
  return bus;
}

}  // namespace iou
