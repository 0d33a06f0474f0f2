#include "IOU_Notifier.h"

namespace iou {

Notifier_t::~Notifier_t() = default;

void Notifier_t::SetAttachCallback(Callback_t callback, void* userData) {
  mAttach = callback;
  mAttachData = userData;
}

void Notifier_t::SetDetachCallback(Callback_t callback, void* userData) {
  mDetach = callback;
  mDetachData = userData;
}

void Notifier_t::Attached(const std::wstring& registryPath) const {
  if (mAttach) mAttach(registryPath, mAttachData);
}

void Notifier_t::Detached(const std::wstring& registryPath) const {
  if (mDetach) mDetach(registryPath, mDetachData);
}

}  // namespace iou
