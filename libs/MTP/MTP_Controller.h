// The process-wide MTP controller: one cache object per connected unit, keyed by the
// unit's port path, through which every request of the device layer reaches the unit.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GLO_Optional.h"
#include "GLO_Time.h"
#include "MTP_Object.h"
#include "THR_Progress.h"
#include "WIN_Lock.h"

namespace thr {
class CancelRequested_t;
}

namespace mtp {

class CachedDevice_t;
class UsbHost_t;

// A unit (its port path) and an object key on it.
using ObjectId_t = std::pair<std::wstring, std::wstring>;

class Controller_t {
 public:
  // Over the host current at each request (mtp::CurrentUsbHost()), or over the given one.
  Controller_t();
  explicit Controller_t(UsbHost_t& host);
  ~Controller_t();
  Controller_t(const Controller_t&) = delete;
  Controller_t& operator=(const Controller_t&) = delete;

  // The unit's cache object, made when there is none; it stays valid until DeviceRemoved. (The
  // controller's own requests hold the object while they run, so that a unit forgotten
  // meanwhile by another thread is freed only after them.)
  CachedDevice_t& GetDevice(const std::wstring& device);
  std::map<std::wstring, std::wstring> GetMtpDrives();
  bool IsTalvexMtpDevice(const std::wstring& device);
  // The unit's interface is held by another program.
  bool IsInUseByAnotherProgram(const std::wstring& device);
  void DeviceRemoved(const std::wstring& device);
  void GetStorages(const std::wstring& device, std::vector<Object_t>& storages);
  uint64_t BytesAvailable(const std::wstring& device, const std::wstring& storageKey);
  uint64_t TotalDiskSpace(const std::wstring& device, const std::wstring& storageKey);
  uint64_t ObjectSize(const ObjectId_t& id);
  glo::Optional_t<glo::Time_t> ModificationDate(const ObjectId_t& id);
  bool ModificationDate(const ObjectId_t& id, const glo::Time_t& time);
  glo::Optional_t<glo::Time_t> CreationDate(const ObjectId_t& id);
  uint32_t Read(const ObjectId_t& id, uint32_t offset, uint32_t length, void* buffer);
  // A closed unit throws mtp::Exception_t: the caller must not take an empty file for the
  // object's content.
  void ReceiveFile(const ObjectId_t& id, const std::wstring& localPath,
                   thr::PhasedProgress_t<thr::TransferPhase_t>& progress, const thr::CancelRequested_t& cancel);
  // True when the file arrived.
  bool SendFile(const std::wstring& device, Tree_t& tree, const Object_t& storage, const std::wstring& localPath,
                const std::wstring& devicePath, thr::PhasedProgress_t<thr::TransferPhase_t>& progress,
                const thr::CancelRequested_t& cancel);
  void CreateFolder(const std::wstring& device, Tree_t& tree, const Object_t& storage, const std::wstring& devicePath);
  // True when the unit deleted the object.
  bool RemoveObject(const std::wstring& device, Tree_t& tree, const std::wstring& devicePath);
  bool ScanFileSystem(const std::wstring& device, const Object_t& storage, Tree_t& tree);
  bool ScanFileSystemAt(const std::wstring& device, const Object_t& storage, const std::wstring& path, Tree_t& tree);
  std::wstring PathToKey(const std::wstring& path) const;
  void CreateDummyFile(const Object_t& object) const;

 private:
  // The unit's cache object (made when there is none), held for the caller.
  std::shared_ptr<CachedDevice_t> Cached(const std::wstring& device);
  // The same when it is open, else null.
  std::shared_ptr<CachedDevice_t> OpenDevice(const std::wstring& device);

  UsbHost_t& Host();

  UsbHost_t* mHost;
  win::CriticalSection_t mLock;
  std::map<std::wstring, std::shared_ptr<CachedDevice_t>> mDevices;
};

Controller_t& Controller();

}  // namespace mtp
