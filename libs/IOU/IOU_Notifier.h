// Attach and detach events of link-protocol GPS units on USB. Each event calls the
// function set for it with the unit's registry path and the user data given with the
// function, on the run loop of the thread that made the notifier.
//
// The watching of the bus itself (hot-plug events of the USB library) belongs to the device
// library; a notifier made without it delivers the events handed to it through Attached
// and Detached.
#pragma once

#include <string>

namespace iou {

class Notifier_t {
 public:
  using Callback_t = void (*)(const std::wstring& registryPath, void* userData);

  Notifier_t() = default;
  virtual ~Notifier_t();
  Notifier_t(const Notifier_t&) = delete;
  Notifier_t& operator=(const Notifier_t&) = delete;

  void SetAttachCallback(Callback_t callback, void* userData);
  void SetDetachCallback(Callback_t callback, void* userData);

  // Delivers one event to the function set for it (nothing when none is set). Called on
  // the thread that made the notifier.
  void Attached(const std::wstring& registryPath) const;
  void Detached(const std::wstring& registryPath) const;

 private:
  Callback_t mAttach = nullptr;
  void* mAttachData = nullptr;
  Callback_t mDetach = nullptr;
  void* mDetachData = nullptr;
};

}  // namespace iou
