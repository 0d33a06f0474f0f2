// Attach and detach notices of USB devices. The attach callback hears every device of the
// maker that arrives (whatever its product), and at registration every one already
// attached; the detach callback hears every USB device that goes. Both run on the run loop
// of the thread that made the notifier, in its default mode.
#pragma once

#include <memory>
#include <string>

namespace iou {

class UsbBus_t;
class NotifierImpl_t;

class Notifier_t {
 public:
  using Callback_t = void (*)(std::string registryPath, void* userData);

  // Watches the computer's bus.
  Notifier_t();
  explicit Notifier_t(UsbBus_t& bus);
  virtual ~Notifier_t();
  Notifier_t(const Notifier_t&) = delete;
  Notifier_t& operator=(const Notifier_t&) = delete;

  // Each may be set once, never to null; a refused registration throws iou::Exception_t.
  void SetAttachCallback(Callback_t callback, void* userData);
  void SetDetachCallback(Callback_t callback, void* userData);
  // Not supported here: a broken precondition.
  void SetAttachWpdCallback(Callback_t callback, void* userData);

 private:
  std::unique_ptr<NotifierImpl_t> mImpl;
};

}  // namespace iou
