#include "GDX_LibraryServices.h"

#include <algorithm>

#include "BASE_Exception.h"
#include "BASE_String.h"
#include "FIL_Exception.h"
#include "GDX_DeviceConstants.h"
#include "GDX_DeviceKinds.h"
#include "GDX_DeviceXfer.h"
#include "GDX_Exception.h"
#include "GDX_Finder.h"
#include "WIN_Error.h"
#include "WIN_FoundFile.h"
#include "impl/GDX_RemovableMedia.h"
#include "impl/GDX_TalvexDeviceFileFactory.h"
#include "GDX_ModelClassification.h"
#include "IOM_Volumes.h"
#include "THR_Progress.h"
#include "WIN_Folders.h"
#include "impl/GDX_Drives.h"
#include "GDX_UserDataFiles.h"
#include "impl/GDX_FileXferUtilities.h"

namespace gdx {

VolumeGroups_t LibraryDeviceServices_t::ScanVolumes(const std::set<std::wstring>& allowedPaths) {
  return SortVolumes(iom::FindAllRemovableVolumes(), allowedPaths);
}

std::wstring LibraryDeviceServices_t::UsbDevicePathOfVolume(const std::wstring& volumePath) {
  std::wstring path = volumePath;
  if (path.empty() || path.back() != L'/') path += L'/';
  const iom::Disks_t units = iom::FindAllMStorsForMediaAtVolume(path);
  if (units.size() != 1) return {};
  std::wstring unit = iom::GetTalvexDevicePath(units.front());
  if (unit.empty() || unit.back() != L'/') unit += L'/';
  return unit;
}

uint32_t LibraryDeviceServices_t::DeviceModelType(const std::wstring& displayName,
                                                  const std::wstring& modelDescription) {
  return ClassifyDeviceModel(displayName, modelDescription);
}

namespace gdx_library_services {

std::wstring W(const std::string& text) { return base::string::WStringWithNSString(text); }
std::string N(const std::wstring& text) { return base::string::StringWithWString(text); }

// The description file of a unit's volume as it is spelled there (the units' own file
// systems ignore case; a copy on another may not).
std::wstring DescriptionFileOnVolume(const std::wstring& root) {
  const std::string found = iom::ExistingPathIgnoringCase(N(root), N(gcTalvexDeviceXmlRelativePath));
  return found.empty() ? TalvexDeviceFilePath(root) : W(found);
}

void AppendMassStorage(const TalvexMassStorageFinder_t& finder, SmartDevices_t& devices) {
  Drives().FindIfNeeded(finder.AllowedPaths());
  const TalvexDeviceFileFactory_t factory;
  for (const auto& [path, name] : Drives().MassStorage()) {
    devices.push_back(glo::SmartPtr_t<Device_t>(new TalvexMassStorage_t(path, DescriptionFileOnVolume(path), factory)));
  }
}

void AppendRemovableMedia(const RemovableMediaFinder_t& finder, SmartDevices_t& devices) {
  Drives().FindIfNeeded(finder.AllowedPaths());
  for (const auto& [path, name] : Drives().RemovableMedia()) {
    devices.push_back(glo::SmartPtr_t<Device_t>(new RemovableMedia_t(path, name)));
  }
  if (!finder.Flag()) return;
  Drives().FindIfNeeded(finder.AllowedPaths());
  for (const auto& [path, name] : Drives().OtherMedia()) {
    devices.push_back(glo::SmartPtr_t<Device_t>(new RemovableMedia_t(path, name)));
  }
}

// Every subfolder of the proxy folder but "Skyvault" whose description file parses is a
// mirror; a subfolder without one ends the listing with fil::FileNotFound_t.
void AppendProxies(const ProxyTalvexMassStorageFinder_t& finder, SmartDevices_t& devices) {
  std::wstring folder = finder.Folder();
  if (folder.empty()) return;
  if (folder.back() != L'/') folder += L'/';
  std::vector<std::wstring> names;
  for (win::FoundFile_t entry(folder + L"*"); entry.IsValid(); ++entry) {
    const std::wstring name = entry.Name();
    if (!entry.IsDirectory() || name == L"." || name == L".." || name == L"Skyvault") continue;
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  const TalvexDeviceFileFactory_t factory;
  for (const std::wstring& name : names) {
    const std::wstring mirror = folder + name + L"/";
    const std::string found = iom::ExistingPathIgnoringCase(N(mirror), N(gcTalvexDeviceFileName));
    if (found.empty()) BASE_THROW(fil::FileNotFound_t, mirror + gcTalvexDeviceFileName);
    const std::wstring description = W(found);
    try {
      factory.GetDeviceFile(description);
    } catch (const InvalidTalvexDeviceFile_t&) {
      continue;
    } catch (const win::Error_t&) {
      continue;
    }
    devices.push_back(glo::SmartPtr_t<Device_t>(new ProxyTalvexMassStorage_t(mirror, description, factory)));
  }
}

}  // namespace gdx_library_services

void LibraryDeviceServices_t::AppendDevices(const FinderIntf_t& finder, SmartDevices_t& devices,
                                            tui::MessageBoxIntf_t& messageBox) {
  namespace ls = gdx_library_services;
  if (const auto* mass = dynamic_cast<const TalvexMassStorageFinder_t*>(&finder)) {
    ls::AppendMassStorage(*mass, devices);
  } else if (const auto* media = dynamic_cast<const RemovableMediaFinder_t*>(&finder)) {
    ls::AppendRemovableMedia(*media, devices);
  } else if (const auto* proxy = dynamic_cast<const ProxyTalvexMassStorageFinder_t*>(&finder)) {
    ls::AppendProxies(*proxy, devices);
  } else if (const auto* usb = dynamic_cast<const UsbFinder_t*>(&finder)) {
    usb->AppendUnits(devices);
  } else {
    // MTP units are not found by this build.
    UnavailableDeviceServices().AppendDevices(finder, devices, messageBox);
  }
}

void LibraryDeviceServices_t::ResetFindState(const FinderIntf_t& finder) {
  UnavailableDeviceServices().ResetFindState(finder);
}

std::wstring LibraryDeviceServices_t::ProxyDevicePath() {
  static const std::wstring folder = [] {
    std::wstring path = win::AppDataPath(L"Devices");
    if (path.empty() || path.back() != L'/') path += L'/';
    return path;
  }();
  return folder;
}

std::unique_ptr<DeviceXferIntf_t> LibraryDeviceServices_t::VolumeXfer(const std::wstring& volumePath,
                                                                      const std::wstring& displayName) {
  std::wstring root = volumePath;
  if (root.empty() || root.back() != L'/') root += L'/';
  return std::make_unique<DeviceXfer_t>(root, displayName);
}

std::wstring LibraryDeviceServices_t::CacheDataFolder(const Device_t& device, const std::wstring& kind) {
  return DeviceCacheDataPath(device, kind);
}

std::wstring LibraryDeviceServices_t::ReadCardIdFile(DeviceXferIntf_t& transfer, const std::wstring& path) {
  return utilities::ReadCardIdFile(transfer, path);
}

void LibraryDeviceServices_t::SendCardIdFile(DeviceXferIntf_t& transfer, const std::wstring& id,
                                             const std::wstring& path) {
  utilities::SendCardIdFile(transfer, id, path);
}

void LibraryDeviceServices_t::WriteGpxFile(const gdb::Database_t& database, const XferTypes_t& types, int mode,
                                           const std::wstring& localPath, const thr::CancelRequested_t& cancel) {
  files::WriteGpxFile(database, types, mode, localPath, cancel);
}

void LibraryDeviceServices_t::WriteGpxFile(const gfi::Database_t& database, int mode, const std::wstring& localPath,
                                           const thr::CancelRequested_t& cancel) {
  files::WriteGpxFile(database, mode, localPath, cancel);
}

void LibraryDeviceServices_t::WriteAdmFile(tui::MessageBoxIntf_t& messageBox, const thr::CancelRequested_t& cancel,
                                           const gdb::Database_t& database, const XferTypes_t& types,
                                           const std::wstring& deviceName,
                                           const glo::Optional_t<unsigned long long>& freeSpace,
                                           const std::wstring& localPath) {
  files::WriteAdmFile(messageBox, cancel, database, types, deviceName, freeSpace, localPath);
}

void LibraryDeviceServices_t::ReadGpxFile(TransferProgress_t& progress, const std::wstring& localPath,
                                          const XferTypes_t& types, gdb::Database_t& database,
                                          const thr::CancelRequested_t& cancel) {
  files::ReadGpxFile(progress, localPath, types, database, cancel);
}

void LibraryDeviceServices_t::ReadGpxFile(TransferProgress_t& progress, const std::wstring& localPath,
                                          const XferTypes_t& types, gfi::Database_t& database,
                                          const thr::CancelRequested_t& cancel) {
  files::ReadGpxFile(progress, localPath, types, database, cancel);
}

void LibraryDeviceServices_t::ReadAdmFile(tui::MessageBoxIntf_t& messageBox, TransferProgress_t& progress,
                                          const thr::CancelRequested_t& cancel, const std::wstring& localPath,
                                          const XferTypes_t& types, gdb::Database_t& database) {
  files::ReadAdmFile(messageBox, progress, cancel, localPath, types, database);
}

void LibraryDeviceServices_t::ReadFitLocations(const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                                               const std::wstring& path, gdb::Database_t& database) {
  files::ReadFitLocations(cancel, progress, path, database);
}

void LibraryDeviceServices_t::ReadFitActivities(const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                                                const std::wstring& path, gdb::Database_t& database) {
  files::ReadFitActivities(cancel, progress, path, database);
}

void LibraryDeviceServices_t::AddDeviceInfoToTracksInDb(gdb::Database_t& database,
                                                        const thr::CancelRequested_t& cancel,
                                                        const glo::Optional_t<std::wstring>& model,
                                                        const glo::Optional_t<std::wstring>& partNumber) {
  utilities::AddDeviceInfoToTracksInDb(database, cancel, model, partNumber);
}

void LibraryDeviceServices_t::SendKmlOverlayFile(DeviceXferIntf_t& transfer, const gdb::KmlOverlayDataId_t& key,
                                                 const gdb::KmlOverlayData_t& overlay, const std::wstring& path,
                                                 const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                                                 tui::MessageBoxIntf_t& messageBox) {
  utilities::SendKmlOverlayFile(transfer, key, overlay, path, cancel, progress, messageBox);
}

void LibraryDeviceServices_t::SendJnxOverlayFile(DeviceXferIntf_t& transfer, const gdb::JnxOverlayData_t& overlay,
                                                 const std::wstring& path, const thr::CancelRequested_t& cancel,
                                                 TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox) {
  utilities::SendJnxOverlayFile(transfer, overlay, path, cancel, progress, messageBox);
}

void LibraryDeviceServices_t::SendPhotoFile(DeviceXferIntf_t& transfer, const std::wstring& photoPath,
                                            const std::wstring& path, const thr::CancelRequested_t& cancel,
                                            TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox) {
  utilities::SendPhotoFile(transfer, photoPath, path, cancel, progress, messageBox);
}

void LibraryDeviceServices_t::SendAdvFile(DeviceXferIntf_t& transfer, adv::Adventure_t& adventure,
                                          const std::wstring& path, const thr::CancelRequested_t& cancel,
                                          TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox) {
  utilities::SendAdvFile(transfer, adventure, path, cancel, progress, messageBox);
}

void LibraryDeviceServices_t::ReceiveOverlayFile(const std::wstring& kind, DeviceXferIntf_t& transfer,
                                                 gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                                                 TransferProgress_t& progress, const std::wstring& path,
                                                 const std::wstring& folder) {
  if (kind == L"photo") {
    utilities::ReceiveGeotaggedPhotoFile(transfer, database, cancel, progress, path, folder);
  } else if (kind == L"kml") {
    utilities::ReceiveKmlOverlayFile(transfer, database, cancel, progress, path, folder);
  } else if (kind == L"jnx") {
    utilities::ReceiveJnxOverlayFile(transfer, database, cancel, progress, path, folder);
  } else {
    UnavailableDeviceServices().ReceiveOverlayFile(kind, transfer, database, cancel, progress, path, folder);
  }
}

void LibraryDeviceServices_t::ReceiveMapJnxOverlayFile(DeviceXferIntf_t& transfer, gdb::Database_t& database,
                                                       const thr::CancelRequested_t& cancel,
                                                       const std::wstring& path) {
  utilities::ReceiveMapJnxOverlayFile(transfer, database, cancel, path);
}

void LibraryDeviceServices_t::ReceivePvnFile(const std::shared_ptr<dsk::Media_t>& media,
                                             const std::wstring& localPath) {
  files::ReceivePvnFile(media, localPath);
}

bool LibraryDeviceServices_t::ReadPvnFile(const std::wstring& localPath, gdb::Database_t& database) {
  return files::ReadPvnFile(localPath, database);
}

void InstallLibraryDeviceServices() {
  static LibraryDeviceServices_t services;
  InstallDeviceServices(&services);
}

}  // namespace gdx
