// The USB operations the link transport stands on, as one seam with two implementations:
// libusb-1.0 for real units (IOU_Libusb) and the simulated bus of the tests. A bus lists
// the attached devices, reports their arrival and removal, and makes the operations of one
// session; a session's operations open one device, move its pipes' transfers and pump
// their completions. Completions run only inside HandleEvents, on the session's thread, so
// one session's events never reach another.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace iou {

using UsbClock_t = std::chrono::steady_clock;
using UsbTime_t = UsbClock_t::time_point;

// Result codes, in the values the transport's error latch records.
inline constexpr int32_t gcUsbSuccess = 0;
inline constexpr int32_t gcUsbAborted = static_cast<int32_t>(0xE00002EBu);
inline constexpr int32_t gcUsbError = static_cast<int32_t>(0xE00002BCu);
inline constexpr int32_t gcUsbNotFound = static_cast<int32_t>(0xE00002F0u);

// The maker's USB vendor id. PLACEHOLDER: the real value is the maker's and not known here.
inline constexpr uint16_t gcTalvexVendorId = 0x2E1F;
// Link-protocol units are product 3, release number 1.
inline constexpr uint16_t gcLinkUnitProductId = 3;
inline constexpr uint16_t gcLinkUnitReleaseNumber = 1;

enum class PipeDirection_t : uint8_t { Out = 0, In = 1 };
enum class TransferType_t : uint8_t { Control = 0, Isochronous = 1, Bulk = 2, Interrupt = 3 };

struct PipeProperties_t {
  PipeDirection_t direction = PipeDirection_t::Out;
  uint8_t number = 0;
  TransferType_t transferType = TransferType_t::Control;
  uint16_t maxPacketSize = 0;
  uint8_t interval = 0;
};

struct UsbDeviceInfo_t {
  std::string path;  // the handle every layer passes around
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  uint16_t releaseNumber = 0;
};

// A transfer's end: its result and the bytes moved. Move-only, and kept in place (a
// callable of at most kSize bytes), so that starting a transfer allocates nothing for it.
class UsbCompletion_t {
 public:
  static constexpr std::size_t kSize = 64;

  UsbCompletion_t() noexcept = default;
  template <class Fn_t>
    requires(!std::is_same_v<std::decay_t<Fn_t>, UsbCompletion_t> &&
             std::is_invocable_v<std::decay_t<Fn_t>&, int32_t, uint64_t>)
  UsbCompletion_t(Fn_t&& fn)  // NOLINT: implicit, a lambda passes as it is
      : mOps(&kOps<std::decay_t<Fn_t>>) {
    using F = std::decay_t<Fn_t>;
    static_assert(sizeof(F) <= kSize && alignof(F) <= alignof(std::max_align_t), "a completion this large");
    static_assert(std::is_nothrow_move_constructible_v<F>);
    ::new (static_cast<void*>(mStorage)) F(std::forward<Fn_t>(fn));
  }
  UsbCompletion_t(UsbCompletion_t&& other) noexcept { Take(other); }
  UsbCompletion_t& operator=(UsbCompletion_t&& other) noexcept {
    if (this != &other) {
      Reset();
      Take(other);
    }
    return *this;
  }
  UsbCompletion_t(const UsbCompletion_t&) = delete;
  UsbCompletion_t& operator=(const UsbCompletion_t&) = delete;
  ~UsbCompletion_t() { Reset(); }

  explicit operator bool() const noexcept { return mOps != nullptr; }
  void operator()(int32_t result, uint64_t byteCount) { mOps->call(mStorage, result, byteCount); }

 private:
  struct Ops_t {
    void (*call)(void*, int32_t, uint64_t);
    void (*move)(void* from, void* to) noexcept;
    void (*destroy)(void*) noexcept;
  };
  template <class F>
  static constexpr Ops_t kOps = {
      [](void* f, int32_t result, uint64_t count) { (*static_cast<F*>(f))(result, count); },
      [](void* from, void* to) noexcept {
        ::new (to) F(std::move(*static_cast<F*>(from)));
        static_cast<F*>(from)->~F();
      },
      [](void* f) noexcept { static_cast<F*>(f)->~F(); }};

  void Reset() noexcept {
    if (mOps) mOps->destroy(mStorage);
    mOps = nullptr;
  }
  void Take(UsbCompletion_t& other) noexcept {
    mOps = other.mOps;
    if (mOps) mOps->move(other.mStorage, mStorage);
    other.mOps = nullptr;
  }

  alignas(std::max_align_t) unsigned char mStorage[kSize];
  const Ops_t* mOps = nullptr;
};

class UsbOps_t {
 public:
  virtual ~UsbOps_t();
  // Finds the device by path and opens it.
  virtual int32_t OpenDevice(const std::string& path) = 0;
  virtual void CloseDevice() = 0;
  // Reads configuration descriptor 0 and sets its configuration value.
  virtual int32_t SetConfiguration0() = 0;
  virtual int32_t DeviceIds(uint16_t& vendorId, uint16_t& productId, uint16_t& releaseNumber) = 0;
  // Opens the device's first interface; none is an error.
  virtual int32_t OpenFirstInterface() = 0;
  virtual void CloseInterface() = 0;
  virtual int32_t EndpointCount(uint8_t& count) = 0;
  // Pipe references count from 1.
  virtual int32_t GetPipeProperties(uint8_t pipeRef, PipeProperties_t& properties) = 0;
  // The buffer stays the caller's and valid until the completion has run.
  virtual int32_t ReadPipeAsync(uint8_t pipeRef, unsigned char* buffer, uint32_t size, UsbCompletion_t done) = 0;
  virtual int32_t WritePipeAsync(uint8_t pipeRef, const unsigned char* buffer, uint32_t size, UsbCompletion_t done) = 0;
  // Ends the pipe's transfers: each completes with gcUsbAborted at the next pump.
  virtual int32_t AbortPipe(uint8_t pipeRef) = 0;
  // Runs completions until one has run or `until` has passed; true when one ran.
  virtual bool HandleEvents(UsbTime_t until) = 0;
  // The clock the session's waits and timer read.
  virtual UsbTime_t Now() const = 0;
};

class UsbHotplugWatch_t {
 public:
  virtual ~UsbHotplugWatch_t();
};

class UsbBus_t {
 public:
  // Called on any thread: true for an arrival, false for a removal.
  using HotplugCallback_t = std::function<void(bool arrived, const UsbDeviceInfo_t& device)>;

  virtual ~UsbBus_t();
  virtual std::unique_ptr<UsbOps_t> MakeSession() = 0;
  // Every attached USB device; a failed look-up throws iou::Exception_t.
  virtual std::vector<UsbDeviceInfo_t> Devices() = 0;
  // Reports arrivals and removals until the watch is destroyed; a refusal throws
  // iou::Exception_t.
  virtual std::unique_ptr<UsbHotplugWatch_t> Watch(HotplugCallback_t callback) = 0;
};

// The bus of the computer (libusb), made on first use.
UsbBus_t& SystemBus();

// The path that names a device of the computer's bus: "usb:<bus>-<port>.<port>...", from
// the bus number and the port numbers from the root on. The MTP client names its units so too.
std::string UsbPortPath(uint8_t bus, const uint8_t* ports, int count);

}  // namespace iou
