// The device services of the device library itself, which the programs install at start:
// the scan of the mounted volumes (iom) sorted into the cache's lists, the parent unit of
// a memory card, the transfer over a mounted volume, the device cache folders, the file
// utilities and the user-data file readers and writers (GDX_UserDataFiles.h).
#pragma once

#include "GDX_DeviceServices.h"

namespace gdx {

class LibraryDeviceServices_t : public DeviceServicesIntf_t {
 public:
  VolumeGroups_t ScanVolumes(const std::set<std::wstring>& allowedPaths) override;
  // The volume path + "/" of the one described unit on the same USB unit as the medium.
  std::wstring UsbDevicePathOfVolume(const std::wstring& volumePath) override;
  // ClassifyDeviceModel.
  uint32_t DeviceModelType(const std::wstring& displayName, const std::wstring& modelDescription) override;
  void AppendDevices(const FinderIntf_t& finder, SmartDevices_t& devices, tui::MessageBoxIntf_t& messageBox) override;
  void ResetFindState(const FinderIntf_t& finder) override;
  std::wstring ProxyDevicePath() override;
  std::unique_ptr<DeviceXferIntf_t> VolumeXfer(const std::wstring& volumePath,
                                               const std::wstring& displayName) override;
  std::wstring CacheDataFolder(const Device_t& device, const std::wstring& kind) override;
  std::wstring ReadCardIdFile(DeviceXferIntf_t& transfer, const std::wstring& path) override;
  void SendCardIdFile(DeviceXferIntf_t& transfer, const std::wstring& id, const std::wstring& path) override;
  void WriteGpxFile(const gdb::Database_t& database, const XferTypes_t& types, int mode, const std::wstring& localPath,
                    const thr::CancelRequested_t& cancel) override;
  void WriteGpxFile(const gfi::Database_t& database, int mode, const std::wstring& localPath,
                    const thr::CancelRequested_t& cancel) override;
  void WriteAdmFile(tui::MessageBoxIntf_t& messageBox, const thr::CancelRequested_t& cancel,
                    const gdb::Database_t& database, const XferTypes_t& types, const std::wstring& deviceName,
                    const glo::Optional_t<unsigned long long>& freeSpace, const std::wstring& localPath) override;
  void ReadGpxFile(TransferProgress_t& progress, const std::wstring& localPath, const XferTypes_t& types,
                   gdb::Database_t& database, const thr::CancelRequested_t& cancel) override;
  void ReadGpxFile(TransferProgress_t& progress, const std::wstring& localPath, const XferTypes_t& types,
                   gfi::Database_t& database, const thr::CancelRequested_t& cancel) override;
  void ReadAdmFile(tui::MessageBoxIntf_t& messageBox, TransferProgress_t& progress, const thr::CancelRequested_t& cancel,
                   const std::wstring& localPath, const XferTypes_t& types, gdb::Database_t& database) override;
  void ReadFitLocations(const thr::CancelRequested_t& cancel, TransferProgress_t& progress, const std::wstring& path,
                        gdb::Database_t& database) override;
  void ReadFitActivities(const thr::CancelRequested_t& cancel, TransferProgress_t& progress, const std::wstring& path,
                         gdb::Database_t& database) override;
  void AddDeviceInfoToTracksInDb(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                                 const glo::Optional_t<std::wstring>& model,
                                 const glo::Optional_t<std::wstring>& partNumber) override;
  void SendKmlOverlayFile(DeviceXferIntf_t& transfer, const gdb::KmlOverlayDataId_t& key,
                          const gdb::KmlOverlayData_t& overlay, const std::wstring& path,
                          const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                          tui::MessageBoxIntf_t& messageBox) override;
  void SendJnxOverlayFile(DeviceXferIntf_t& transfer, const gdb::JnxOverlayData_t& overlay, const std::wstring& path,
                          const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                          tui::MessageBoxIntf_t& messageBox) override;
  void SendPhotoFile(DeviceXferIntf_t& transfer, const std::wstring& photoPath, const std::wstring& path,
                     const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                     tui::MessageBoxIntf_t& messageBox) override;
  void SendAdvFile(DeviceXferIntf_t& transfer, adv::Adventure_t& adventure, const std::wstring& path,
                   const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                   tui::MessageBoxIntf_t& messageBox) override;
  void ReceiveOverlayFile(const std::wstring& kind, DeviceXferIntf_t& transfer, gdb::Database_t& database,
                          const thr::CancelRequested_t& cancel, TransferProgress_t& progress, const std::wstring& path,
                          const std::wstring& folder) override;
  void ReceiveMapJnxOverlayFile(DeviceXferIntf_t& transfer, gdb::Database_t& database,
                                const thr::CancelRequested_t& cancel, const std::wstring& path) override;
  void ReceivePvnFile(const std::shared_ptr<dsk::Media_t>& media, const std::wstring& localPath) override;
  bool ReadPvnFile(const std::wstring& localPath, gdb::Database_t& database) override;
};

// Installs one process-wide LibraryDeviceServices_t (the programs call it at start).
void InstallLibraryDeviceServices();

}  // namespace gdx
