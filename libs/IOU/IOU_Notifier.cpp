#include "IOU_Notifier.h"

#include <atomic>

#include "BASE_Exception.h"
#include "FND_RunLoop.h"
#include "IOU_UsbOps.h"

namespace iou {

namespace iou_notifier {

struct Shared_t {
  std::atomic<bool> alive{true};
  Notifier_t::Callback_t attach = nullptr;
  void* attachData = nullptr;
  Notifier_t::Callback_t detach = nullptr;
  void* detachData = nullptr;
};

}  // namespace iou_notifier

class NotifierImpl_t {
 public:
  explicit NotifierImpl_t(UsbBus_t& bus)
      : mBus(bus), mLoop(fnd::RunLoop_t::CurrentRef()), mShared(std::make_shared<iou_notifier::Shared_t>()) {}
  ~NotifierImpl_t() {
    mShared->alive = false;
    mAttachWatch.reset();
    mDetachWatch.reset();
  }

  std::unique_ptr<UsbHotplugWatch_t> Watch(bool arrivals) {
    std::weak_ptr<fnd::RunLoop_t> loop = mLoop;
    std::shared_ptr<iou_notifier::Shared_t> shared = mShared;
    return mBus.Watch([loop, shared, arrivals](bool arrived, const UsbDeviceInfo_t& device) {
      if (arrived != arrivals) return;
      if (arrived && device.vendorId != gcTalvexVendorId) return;
      std::shared_ptr<fnd::RunLoop_t> target = loop.lock();
      if (!target) return;
      std::string path = device.path;
      target->Post(
          [shared, arrived, path] {
            if (!shared->alive) return;
            if (arrived && shared->attach) shared->attach(path, shared->attachData);
            if (!arrived && shared->detach) shared->detach(path, shared->detachData);
          },
          fnd::kDefaultRunLoopMode);
    });
  }

  UsbBus_t& mBus;
  std::shared_ptr<fnd::RunLoop_t> mLoop;
  std::shared_ptr<iou_notifier::Shared_t> mShared;
  std::unique_ptr<UsbHotplugWatch_t> mAttachWatch;
  std::unique_ptr<UsbHotplugWatch_t> mDetachWatch;
};

Notifier_t::Notifier_t() : Notifier_t(SystemBus()) {}

Notifier_t::Notifier_t(UsbBus_t& bus) : mImpl(std::make_unique<NotifierImpl_t>(bus)) {}

Notifier_t::~Notifier_t() = default;

void Notifier_t::SetAttachCallback(Callback_t callback, void* userData) {
  BASE_ASSERT(callback != nullptr && mImpl->mShared->attach == nullptr);
  mImpl->mShared->attach = callback;
  mImpl->mShared->attachData = userData;
  mImpl->mAttachWatch = mImpl->Watch(true);
  // The units already attached are reported before the registration returns.
  for (const UsbDeviceInfo_t& device : mImpl->mBus.Devices()) {
    if (device.vendorId == gcTalvexVendorId) callback(device.path, userData);
  }
}

void Notifier_t::SetDetachCallback(Callback_t callback, void* userData) {
  BASE_ASSERT(callback != nullptr && mImpl->mShared->detach == nullptr);
  mImpl->mShared->detach = callback;
  mImpl->mShared->detachData = userData;
  mImpl->mDetachWatch = mImpl->Watch(false);
}

void Notifier_t::SetAttachWpdCallback(Callback_t, void*) { BASE_ASSERT(false); }

}  // namespace iou
