// The cache object of one MTP unit: it opens the unit (claims its interface, finds the bulk
// pipes, opens a session) when made and closes it when destroyed, and runs every operation
// on the unit under its own lock. Also the discovery of the maker's MTP units.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GLO_Optional.h"
#include "GLO_Time.h"
#include "MTP_DataSet.h"
#include "MTP_Object.h"
#include "MTP_Transaction.h"
#include "THR_Progress.h"
#include "WIN_Lock.h"

namespace thr {
class CancelRequested_t;
}

namespace mtp {

class UsbDevice_t;
class UsbHost_t;

// From port path to product name of every attached MTP unit of the maker.
std::map<std::wstring, std::wstring> GetMtpDrives(UsbHost_t& host);
std::map<std::wstring, std::wstring> GetMtpDrives();

class CachedDevice_t {
 public:
  // Opens the unit and its session; a unit that cannot be reached stays closed.
  CachedDevice_t(const std::wstring& registryPath, UsbHost_t& host);
  ~CachedDevice_t();
  CachedDevice_t(const CachedDevice_t&) = delete;
  CachedDevice_t& operator=(const CachedDevice_t&) = delete;

  bool IsOpen() const { return mOpen; }
  // The unit's interface is held by another program: it was not opened.
  bool InUseByAnotherProgram() const { return mInUse; }
  uint32_t SessionId() const { return mSessionId; }
  const std::wstring& RegistryPath() const { return mPath; }

  void OpenDevice();
  void OpenSession();
  void CloseDevice();

  void GetStorages(std::vector<Object_t>& storages);
  StorageInfo_t GetStorageInfo(const std::wstring& storageKey);
  uint64_t BytesAvailable(const std::wstring& storageKey);
  uint64_t TotalDiskSpace(const std::wstring& storageKey);
  uint64_t ObjectSize(const std::wstring& key);
  glo::Optional_t<glo::Time_t> ModificationDate(const std::wstring& key);
  bool ModificationDate(const std::wstring& key, const glo::Time_t& time);
  glo::Optional_t<glo::Time_t> CreationDate(const std::wstring& key);
  uint32_t Read(const std::wstring& key, uint32_t offset, uint32_t length, void* buffer);
  void ReceiveFile(const std::wstring& key, const std::wstring& localPath);
  bool SendFile(Tree_t& tree, const Object_t& storage, const std::wstring& localPath, const std::wstring& devicePath,
                thr::PhasedProgress_t<thr::TransferPhase_t>& progress);
  void CreateFolder(Tree_t& tree, const Object_t& storage, const std::wstring& devicePath);
  bool RemoveObject(Tree_t& tree, const std::wstring& devicePath);
  bool ScanFileSystem(const Object_t& storage, Tree_t& tree);
  bool ScanFileSystemAt(const Object_t& storage, const std::wstring& path, Tree_t& tree);

  TransactionManager_t& Manager() { return mManager; }

 private:
  TransactionManager_t mManager;
  std::wstring mPath;
  UsbHost_t& mHost;
  std::unique_ptr<UsbDevice_t> mDevice;
  bool mClaimed = false;  // this program claimed the interface: only then is the unit reset
  uint8_t mInPipe = 0;
  uint8_t mOutPipe = 0;
  uint8_t mInterruptPipe = 0;
  uint32_t mSessionId = 0;
  bool mOpen = false;
  bool mInUse = false;
  mutable win::CriticalSection_t mLock;
};

}  // namespace mtp
