/*
 * Matches the units reported by the MTP controller against a keyed map of records, so a storage
 * that stays connected keeps its device object from one search to the next. A search first marks
 * every known key for removal, ProcessUnit strikes off those still present and adds new storages,
 * and whatever is left marked is forgotten. A record's transfer pointer refers to an object that
 * its device owns, so it is valid only as long as the device. The finder builds on this and gives
 * its callers copies of usable units and media.
 */
#include "GDX_MtpDeviceManager.h"

#include <algorithm>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "GDX_DeviceKinds.h"
#include "GDX_Exception.h"
#include "GDX_Finder.h"
#include "GDX_InvalidXmlDevice.h"
#include "GDX_MtpXfer.h"
#include "GLO_Singleton.h"
#include "MTP_Controller.h"
#include "WIN_DebugServer.h"
#include "impl/GDX_TalvexDeviceFileFactory.h"

namespace gdx {

namespace gdx_mtp_device_manager {

void LogException(const base::except::Exception_t& e, const std::wstring& context) {
  win::DebugServer().PrintException(e, context);
}

void LogText(const std::wstring& text) { base::except::StreamTextToDebugServer(text + L"\n"); }

}  // namespace gdx_mtp_device_manager

Mtp_t::Mtp_t(const std::wstring& pnpId, MtpXfer_t* transfer, Device_t* device)
    : mPnpId(pnpId), mTransfer(transfer), mDevice(device) {}

Mtp_t::~Mtp_t() {
  // The transfer belongs to the device, so the pointer is only cleared, not deleted. A caller that
  // still holds the smart pointer keeps the device alive beyond its record.
  mDevice = glo::SmartPtr_t<Device_t>();
  mTransfer = nullptr;
}

bool Mtp_t::FileExists(const std::wstring& path) const {
  const std::wstring relative = mTransfer->RelativePath(path);
  if (mTransfer->FileExists(relative)) return true;
  // The scan is made only after a miss and takes the full mirror path, while both lookups use the
  // relative one.
  mTransfer->ScanFileSystem(path);
  return mTransfer->FileExists(relative);
}

std::pair<std::wstring, std::wstring> Mtp_t::MtpFileId(const std::wstring& path) const {
  return mTransfer->MtpFileId(path);
}

void Mtp_t::RemoveFileSystem() const { mTransfer->RemoveFileSystem(); }

const std::wstring& Mtp_t::StorageObject() const { return mTransfer->StorageObject(); }

MtpDeviceManager_t::MtpDeviceManager_t() = default;

MtpDeviceManager_t::~MtpDeviceManager_t() {
  // Cleans up the mirror folders only; unlike Forget, it does not call the controller.
  for (auto& [key, record] : mDevices) record->RemoveFileSystem();
}

MtpDeviceManager_t& MtpDeviceManager() { return glo::Singleton<MtpDeviceManager_t>(); }

void MtpDeviceManager_t::ProcessUnit(const std::wstring& pnpId, const std::wstring& productName,
                                     std::vector<std::wstring>& removal) {
  std::vector<mtp::Object_t> storages;
  mtp::Controller().GetStorages(pnpId, storages);
  for (const mtp::Object_t& storage : storages) {
    const std::wstring key = pnpId + L"/" + storage.key;
    // A known storage keeps its record and device. Taking its key off the removal list is what
    // saves it from being forgotten at the end of the search.
    if (mDevices.count(key)) {
      removal.erase(std::remove(removal.begin(), removal.end(), key), removal.end());
      continue;
    }
    auto transfer = std::make_unique<MtpXfer_t>(pnpId, productName, storage);
    if (!mtp::Controller().IsTalvexMtpDevice(pnpId)) continue;  // the transfer goes with this scope
    // Taken before a device constructor receives the transfer, because the record needs the
    // pointer afterwards.
    MtpXfer_t* raw = transfer.get();
    Device_t* device = nullptr;
    if (storage.IsInternalStorage() && transfer->FileExists(MtpXfer_t::kTalvexDeviceXmlPath)) {
      const std::wstring local = transfer->AbsolutePath(MtpXfer_t::kTalvexDeviceXmlPath);
      TalvexDeviceFileFactory_t factory;
      try {
        glo::AutoPtr<TalvexDeviceFileIntf_t> file = factory.GetDeviceFile(local);
        device = new TalvexMtpDevice_t(transfer, file, factory);
      } catch (const InvalidTalvexDeviceFile_t&) {
        // A unit whose description file is rejected is still shown if a part number can be read
        // from it. Otherwise no device is made.
        const std::wstring partNumber = PartNumberFromInvalidXml(local);
        if (!partNumber.empty()) device = new InvalidTalvexMtpDevice_t(productName, partNumber, transfer);
      }
    } else {
      device = new MtpRemovableMedia_t(productName, productName + L" " + storage.name, transfer);
    }
    // Without a device no record is stored, so the next search meets the storage as new and tries
    // it again.
    if (device) mDevices[key] = std::make_unique<Mtp_t>(pnpId, raw, device);
  }
}

std::vector<glo::SmartPtr_t<Device_t>> MtpDeviceManager_t::SearchDevices() {
  namespace dm = gdx_mtp_device_manager;
  std::vector<std::wstring> removal;
  // Every known key starts as a candidate for removal.
  for (const auto& [key, record] : mDevices) removal.push_back(key);
  std::map<std::wstring, std::wstring> drives;
  try {
    // If the drives cannot be listed, the search returns nothing but leaves the records as they
    // are, so a failed query does not forget any device.
    drives = mtp::Controller().GetMtpDrives();
  } catch (const glo::Exception_t& e) {
    dm::LogException(e, L"Getting MTP Drives");
    return {};
  } catch (...) {
    dm::LogText(L"Unknown Error: " + base::string::FromUtf8(__FILE__) + L" " + std::to_wstring(__LINE__) + L" Getting MTP Drives");
    return {};
  }
  for (const auto& [pnpId, productName] : drives) {
    // Each unit has its own try block, so one that fails does not keep the others from being
    // processed. Any of its keys not yet struck off stay marked for removal.
    try {
      ProcessUnit(pnpId, productName, removal);
    } catch (const glo::Exception_t& e) {
      dm::LogException(e, L"Error while processing device '" + productName + L"'");
    } catch (...) {
      dm::LogText(L"Unknown error while processing device '" + productName + L"'");
    }
  }
  for (const std::wstring& key : removal) {
    auto record = mDevices.find(key);
    if (record != mDevices.end()) Forget(record, true);
  }
  return GetDevices();
}

// The erase comes last because it destroys the record that the two steps before it still use, and
// it invalidates the iterator passed in.
void MtpDeviceManager_t::Forget(std::map<std::wstring, std::unique_ptr<Mtp_t>>::iterator record, bool tellController) {
  record->second->RemoveFileSystem();
  if (tellController) mtp::Controller().DeviceRemoved(record->second->PnpId());
  mDevices.erase(record);
}

void MtpDeviceManager_t::EraseDevices() {
  while (!mDevices.empty()) Forget(mDevices.begin(), true);
}

std::vector<glo::SmartPtr_t<Device_t>> MtpDeviceManager_t::GetDevices() const {
  std::vector<glo::SmartPtr_t<Device_t>> devices;
  for (const auto& [key, record] : mDevices) devices.push_back(record->DevicePtr());
  return devices;
}

Mtp_t& MtpDeviceManager_t::GetDevice(const std::wstring& pnpId, const std::wstring& storageId) {
  for (auto& [key, record] : mDevices) {
    if (record->PnpId() == pnpId && record->StorageObject() == storageId) return *record;
  }
  BASE_ASSERT(false);
  return *mDevices.begin()->second;
}

std::pair<std::wstring, std::wstring> MtpDeviceManager_t::Id(const std::wstring& path) const {
  for (const auto& [key, record] : mDevices) {
    // Asking a record may scan its storage, so a path on the last storage can cause a scan of each
    // one before it.
    if (record->FileExists(path)) return record->MtpFileId(path);
  }
  BASE_THROW(glo::CommunicationsError_t, std::wstring());
}

MtpDeviceFinder_t::MtpDeviceFinder_t(bool forgetKnownDevices) : mForgetKnownDevices(forgetKnownDevices) {
  // With the records gone, the next search builds every device anew instead of reusing known ones.
  if (forgetKnownDevices) MtpDeviceManager().EraseDevices();
}

void MtpDeviceFinder_t::AppendDevices(Devices_t& devices, tui::MessageBoxIntf_t& messageBox) {
  SmartDevices_t found;
  AppendSmartDevices(found, messageBox);
  for (const glo::SmartPtr_t<Device_t>& device : found) {
    // Units and media with a transfer are copied, so the caller's object is separate from the
    // managed one. A unit whose description file is rejected during copying is left out.
    if (auto* unit = dynamic_cast<TalvexMtpDevice_t*>(device.Get()); unit && unit->HasTransfer()) {
      try {
        TalvexDeviceFileFactory_t factory;
        devices.push_back(new TalvexMtpDevice_t(*unit, factory));
      } catch (const InvalidTalvexDeviceFile_t&) {
      }
    } else if (auto* medium = dynamic_cast<MtpRemovableMedia_t*>(device.Get()); medium && medium->Transfer()) {
      devices.push_back(new MtpRemovableMedia_t(*medium));
    } else if (!dynamic_cast<InvalidTalvexMtpDevice_t*>(device.Get())) {
      devices.push_back(device.Get());  // a device the services made otherwise is shared as found
    }
  }
}

// Passes on the manager's own shared device objects, including those made for invalid description
// files.
void AppendMtpDevices(SmartDevices_t& devices) {
  for (const glo::SmartPtr_t<Device_t>& device : MtpDeviceManager().SearchDevices()) devices.push_back(device);
}

}  // namespace gdx
