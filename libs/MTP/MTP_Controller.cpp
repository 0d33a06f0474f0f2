#include "MTP_Controller.h"

#include "BASE_Exception.h"
#include "GLO_Singleton.h"
#include "MTP_Device.h"
#include "MTP_Exception.h"
#include "MTP_Usb.h"

namespace mtp {

Controller_t::Controller_t() : mHost(nullptr) {}
Controller_t::Controller_t(UsbHost_t& host) : mHost(&host) {}

UsbHost_t& Controller_t::Host() { return mHost ? *mHost : CurrentUsbHost(); }
Controller_t::~Controller_t() = default;

Controller_t& Controller() { return glo::Singleton<Controller_t>(); }

std::shared_ptr<CachedDevice_t> Controller_t::Cached(const std::wstring& device) {
  win::SmartCriticalSection_t guard(&mLock);
  auto found = mDevices.find(device);
  if (found == mDevices.end()) {
    found = mDevices.emplace(device, std::make_shared<CachedDevice_t>(device, Host())).first;
  }
  return found->second;
}

CachedDevice_t& Controller_t::GetDevice(const std::wstring& device) { return *Cached(device); }

std::shared_ptr<CachedDevice_t> Controller_t::OpenDevice(const std::wstring& device) {
  std::shared_ptr<CachedDevice_t> cached = Cached(device);
  return cached->IsOpen() ? cached : nullptr;
}

std::map<std::wstring, std::wstring> Controller_t::GetMtpDrives() {
  win::SmartCriticalSection_t guard(&mLock);
  return mtp::GetMtpDrives(Host());
}

bool Controller_t::IsTalvexMtpDevice(const std::wstring& device) { return OpenDevice(device) != nullptr; }

bool Controller_t::IsInUseByAnotherProgram(const std::wstring& device) {
  return Cached(device)->InUseByAnotherProgram();
}

void Controller_t::DeviceRemoved(const std::wstring& device) {
  std::shared_ptr<CachedDevice_t> forgotten;
  {
    win::SmartCriticalSection_t guard(&mLock);
    auto found = mDevices.find(device);
    if (found == mDevices.end()) return;
    forgotten = std::move(found->second);
    mDevices.erase(found);
  }
  // Closed here when no request holds it any more, else when the last one ends; the other
  // units' requests do not wait for it.
}

void Controller_t::GetStorages(const std::wstring& device, std::vector<Object_t>& storages) {
  std::shared_ptr<CachedDevice_t> cached = OpenDevice(device);
  if (!cached) {
    DeviceRemoved(device);
    return;
  }
  cached->GetStorages(storages);
}

uint64_t Controller_t::BytesAvailable(const std::wstring& device, const std::wstring& storageKey) {
  std::shared_ptr<CachedDevice_t> cached = OpenDevice(device);
  if (!cached) {
    BASE_THROW(Exception_t, L"\ninvalid cached device\nfailed to get free space\nstorage id: " + storageKey);
  }
  return cached->BytesAvailable(storageKey);
}

uint64_t Controller_t::TotalDiskSpace(const std::wstring& device, const std::wstring& storageKey) {
  std::shared_ptr<CachedDevice_t> cached = OpenDevice(device);
  if (!cached) {
    BASE_THROW(Exception_t, L"\ninvalid cached device\nfailed to get total disk space\nstorage id: " + storageKey);
  }
  return cached->TotalDiskSpace(storageKey);
}

uint64_t Controller_t::ObjectSize(const ObjectId_t& id) {
  std::shared_ptr<CachedDevice_t> cached = OpenDevice(id.first);
  if (!cached) BASE_THROW(Exception_t, L"\ninvalid cached device\nfailed to get object size\nid: " + id.second);
  return cached->ObjectSize(id.second);
}

glo::Optional_t<glo::Time_t> Controller_t::ModificationDate(const ObjectId_t& id) {
  std::shared_ptr<CachedDevice_t> cached = OpenDevice(id.first);
  return cached ? cached->ModificationDate(id.second) : glo::Optional_t<glo::Time_t>();
}

bool Controller_t::ModificationDate(const ObjectId_t& id, const glo::Time_t& time) {
  std::shared_ptr<CachedDevice_t> cached = OpenDevice(id.first);
  return cached && cached->ModificationDate(id.second, time);
}

glo::Optional_t<glo::Time_t> Controller_t::CreationDate(const ObjectId_t& id) {
  std::shared_ptr<CachedDevice_t> cached = OpenDevice(id.first);
  return cached ? cached->CreationDate(id.second) : glo::Optional_t<glo::Time_t>();
}

uint32_t Controller_t::Read(const ObjectId_t& id, uint32_t offset, uint32_t length, void* buffer) {
  std::shared_ptr<CachedDevice_t> cached = OpenDevice(id.first);
  return cached ? cached->Read(id.second, offset, length, buffer) : 0;
}

void Controller_t::ReceiveFile(const ObjectId_t& id, const std::wstring& localPath,
                               thr::PhasedProgress_t<thr::TransferPhase_t>&, const thr::CancelRequested_t&) {
  Cached(id.first)->ReceiveFile(id.second, localPath);
}

bool Controller_t::SendFile(const std::wstring& device, Tree_t& tree, const Object_t& storage,
                            const std::wstring& localPath, const std::wstring& devicePath,
                            thr::PhasedProgress_t<thr::TransferPhase_t>& progress, const thr::CancelRequested_t&) {
  std::shared_ptr<CachedDevice_t> cached = OpenDevice(device);
  return cached && cached->SendFile(tree, storage, localPath, devicePath, progress);
}

void Controller_t::CreateFolder(const std::wstring& device, Tree_t& tree, const Object_t& storage,
                                const std::wstring& devicePath) {
  if (std::shared_ptr<CachedDevice_t> cached = OpenDevice(device)) cached->CreateFolder(tree, storage, devicePath);
}

bool Controller_t::RemoveObject(const std::wstring& device, Tree_t& tree, const std::wstring& devicePath) {
  std::shared_ptr<CachedDevice_t> cached = OpenDevice(device);
  return cached && cached->RemoveObject(tree, devicePath);
}

bool Controller_t::ScanFileSystem(const std::wstring& device, const Object_t& storage, Tree_t& tree) {
  std::shared_ptr<CachedDevice_t> cached = OpenDevice(device);
  return cached && cached->ScanFileSystem(storage, tree);
}

bool Controller_t::ScanFileSystemAt(const std::wstring& device, const Object_t& storage, const std::wstring& path,
                                    Tree_t& tree) {
  std::shared_ptr<CachedDevice_t> cached = OpenDevice(device);
  return cached && cached->ScanFileSystemAt(storage, path, tree);
}

std::wstring Controller_t::PathToKey(const std::wstring& path) const { return mtp::PathToKey(path); }

void Controller_t::CreateDummyFile(const Object_t& object) const { mtp::CreateDummyFile(object); }

}  // namespace mtp
