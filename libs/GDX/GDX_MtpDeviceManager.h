// The process-wide list of the MTP storages shown as devices: one record per storage, keyed
// by the unit's PnP id, "/" and the storage id, each with the device object that stands
// for it. A search asks the MTP controller for units and storages, keeps the devices of
// known storages, makes devices for new ones and forgets those that went away.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GDX_Device.h"
#include "GLO_SmartPtr.h"

namespace gdx {

class MtpXfer_t;

// One managed storage.
class Mtp_t {
 public:
  Mtp_t(const std::wstring& pnpId, MtpXfer_t* transfer, Device_t* device);
  ~Mtp_t();
  Mtp_t(const Mtp_t&) = delete;
  Mtp_t& operator=(const Mtp_t&) = delete;

  const std::wstring& PnpId() const { return mPnpId; }
  // Whether the storage has an object at the local mirror path (scanned once when not).
  bool FileExists(const std::wstring& path) const;
  std::pair<std::wstring, std::wstring> MtpFileId(const std::wstring& path) const;
  // Deletes the storage's mirror folder (only its own).
  void RemoveFileSystem() const;
  const std::wstring& StorageObject() const;
  glo::SmartPtr_t<Device_t> DevicePtr() const { return mDevice; }
  MtpXfer_t& Transfer() const { return *mTransfer; }

 private:
  std::wstring mPnpId;
  MtpXfer_t* mTransfer;  // the device's
  glo::SmartPtr_t<Device_t> mDevice;
};

class MtpDeviceManager_t {
 public:
  MtpDeviceManager_t();
  ~MtpDeviceManager_t();
  MtpDeviceManager_t(const MtpDeviceManager_t&) = delete;
  MtpDeviceManager_t& operator=(const MtpDeviceManager_t&) = delete;

  std::vector<glo::SmartPtr_t<Device_t>> SearchDevices();
  void EraseDevices();
  std::vector<glo::SmartPtr_t<Device_t>> GetDevices() const;
  // None is a failed precondition.
  Mtp_t& GetDevice(const std::wstring& pnpId, const std::wstring& storageId);
  // The unit and object of a local mirror path; none: glo::CommunicationsError_t.
  std::pair<std::wstring, std::wstring> Id(const std::wstring& path) const;

 private:
  void ProcessUnit(const std::wstring& pnpId, const std::wstring& productName, std::vector<std::wstring>& removal);
  void Forget(std::map<std::wstring, std::unique_ptr<Mtp_t>>::iterator record, bool tellController);

  std::map<std::wstring, std::unique_ptr<Mtp_t>> mDevices;
};

MtpDeviceManager_t& MtpDeviceManager();

// The manager's search, its device objects appended (the library services' search of the
// MTP finder).
void AppendMtpDevices(SmartDevices_t& devices);

}  // namespace gdx
