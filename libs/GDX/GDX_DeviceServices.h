// The device work that lives outside this part of the device library, reached through one
// process-wide service so that the callers keep their names: the scan of mounted volumes,
// the finders' searches, the file transfer over a mounted volume, the user-data file
// readers and writers, the cache folders of received files; and, on the map side, the
// installed map products, the overwrite question, the named-trails databases and the map
// image builder.
//
// The program installs the services with InstallDeviceServices and InstallMapServices
// (as the profile manager is installed); tests install fakes. Until the device library
// brings them, the installed default finds no device and answers every file service with
// gdx::CommunicationsError_t naming the service (logged once per service).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "GDX_Device.h"
#include "GDX_MapImagePhases.h"
#include "GLO_Optional.h"

namespace dsk {
class Media_t;
}
namespace gdb {
class Database_t;
class JnxOverlayData_t;
class KmlOverlayData_t;
class KmlOverlayDataId_t;
}  // namespace gdb
namespace tdb {
class Product_t;
}

namespace gdx {

class FinderIntf_t;
class TalvexDeviceFileIntf_t;

// Data-type keyword -> the format identifiers the program handles for it.
using KnownIdentifiers_t = std::map<std::wstring, std::vector<std::wstring>>;
// Scanned volumes: group -> (volume path -> volume name).
using VolumeGroup_t = std::map<std::wstring, std::wstring>;
using VolumeGroups_t = std::map<int, VolumeGroup_t>;
// The group of volumes whose description file cannot be read.
inline constexpr int gcInvalidMassStorageGroup = 3;

class DeviceServicesIntf_t {
 public:
  virtual ~DeviceServicesIntf_t();

  // The mounted volumes, sorted into groups (only below the allowed paths when the set is
  // not empty).
  virtual VolumeGroups_t ScanVolumes(const std::set<std::wstring>& allowedPaths) = 0;
  // The device path of the one USB mass-storage unit that carries the volume; empty when
  // there is not exactly one.
  virtual std::wstring UsbDevicePathOfVolume(const std::wstring& volumePath) = 0;
  // Whether the volume's root may be written. The base asks the platform: the mount's
  // read-only flag and the access test.
  virtual bool IsWritableVolume(const std::wstring& volumePath);
  // The product family of a described unit, from its display name and model description.
  // The base answers 0, the type of a unit not yet classified.
  virtual uint32_t DeviceModelType(const std::wstring& displayName, const std::wstring& modelDescription);

  // The search of a finder of the device library, and forgetting its last search.
  virtual void AppendDevices(const FinderIntf_t& finder, SmartDevices_t& devices,
                             tui::MessageBoxIntf_t& messageBox) = 0;
  virtual void ResetFindState(const FinderIntf_t& finder) = 0;
  // The folder of proxy device mirrors in the application data folder.
  virtual std::wstring ProxyDevicePath() = 0;

  // The file transfer over a mounted volume.
  virtual std::unique_ptr<DeviceXferIntf_t> VolumeXfer(const std::wstring& volumePath,
                                                       const std::wstring& displayName) = 0;
  // A folder for received files of a kind in the device's cache data folder.
  virtual std::wstring CacheDataFolder(const Device_t& device, const std::wstring& kind) = 0;

  // The file entry points (paths on a device are relative to its root, local paths are
  // files on the computer).
  virtual std::wstring ReadCardIdFile(DeviceXferIntf_t& transfer, const std::wstring& path) = 0;
  virtual void SendCardIdFile(DeviceXferIntf_t& transfer, const std::wstring& id, const std::wstring& path) = 0;
  virtual void WriteGpxFile(const gdb::Database_t& database, const XferTypes_t& types, int mode,
                            const std::wstring& localPath, const thr::CancelRequested_t& cancel) = 0;
  virtual void WriteGpxFile(const gfi::Database_t& database, int mode, const std::wstring& localPath,
                            const thr::CancelRequested_t& cancel) = 0;
  virtual void WriteAdmFile(tui::MessageBoxIntf_t& messageBox, const thr::CancelRequested_t& cancel,
                            const gdb::Database_t& database, const XferTypes_t& types, const std::wstring& deviceName,
                            const glo::Optional_t<unsigned long long>& freeSpace, const std::wstring& localPath) = 0;
  virtual void ReadGpxFile(TransferProgress_t& progress, const std::wstring& localPath, const XferTypes_t& types,
                           gdb::Database_t& database, const thr::CancelRequested_t& cancel) = 0;
  virtual void ReadGpxFile(TransferProgress_t& progress, const std::wstring& localPath, const XferTypes_t& types,
                           gfi::Database_t& database, const thr::CancelRequested_t& cancel) = 0;
  virtual void ReadAdmFile(tui::MessageBoxIntf_t& messageBox, TransferProgress_t& progress,
                           const thr::CancelRequested_t& cancel, const std::wstring& localPath,
                           const XferTypes_t& types, gdb::Database_t& database) = 0;
  virtual void ReadFitLocations(const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                                const std::wstring& path, gdb::Database_t& database) = 0;
  virtual void ReadFitActivities(const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                                 const std::wstring& path, gdb::Database_t& database) = 0;
  // An activity file turned into GPX and read; FIT course files. The base reads with the
  // library's file entry points (GDX_UserDataFiles.h).
  virtual void ReadActxFile(TransferProgress_t& progress, const std::wstring& path, const XferTypes_t& types,
                            gdb::Database_t& database, const thr::CancelRequested_t& cancel);
  virtual void ReadFitCourses(const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                              const std::wstring& path, gdb::Database_t& database);
  virtual void AddDeviceInfoToTracksInDb(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                                         const glo::Optional_t<std::wstring>& model,
                                         const glo::Optional_t<std::wstring>& partNumber) = 0;
  virtual void SendKmlOverlayFile(DeviceXferIntf_t& transfer, const gdb::KmlOverlayDataId_t& key,
                                  const gdb::KmlOverlayData_t& overlay, const std::wstring& path,
                                  const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                                  tui::MessageBoxIntf_t& messageBox) = 0;
  virtual void SendJnxOverlayFile(DeviceXferIntf_t& transfer, const gdb::JnxOverlayData_t& overlay,
                                  const std::wstring& path, const thr::CancelRequested_t& cancel,
                                  TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox) = 0;
  virtual void SendPhotoFile(DeviceXferIntf_t& transfer, const std::wstring& photoPath, const std::wstring& path,
                             const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                             tui::MessageBoxIntf_t& messageBox) = 0;
  virtual void SendAdvFile(DeviceXferIntf_t& transfer, adv::Adventure_t& adventure, const std::wstring& path,
                           const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                           tui::MessageBoxIntf_t& messageBox) = 0;
  // kind: "photo", "kml" or "jnx".
  virtual void ReceiveOverlayFile(const std::wstring& kind, DeviceXferIntf_t& transfer, gdb::Database_t& database,
                                  const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                                  const std::wstring& path, const std::wstring& folder) = 0;
  virtual void ReceiveMapJnxOverlayFile(DeviceXferIntf_t& transfer, gdb::Database_t& database,
                                        const thr::CancelRequested_t& cancel, const std::wstring& path) = 0;
  virtual void ReceivePvnFile(const std::shared_ptr<dsk::Media_t>& media, const std::wstring& localPath) = 0;
  virtual bool ReadPvnFile(const std::wstring& localPath, gdb::Database_t& database) = 0;
};

class MapServicesIntf_t {
 public:
  virtual ~MapServicesIntf_t();

  // The data format of an installed product; unset when the product is not installed.
  virtual glo::Optional_t<int> ProductDataFormat(uint32_t productId) = 0;
  // Whether the family is installed; its named-trails database file, when it has one.
  virtual bool FindFamily(uint16_t familyId, glo::Optional_t<std::wstring>& namedTrailsFile) = 0;
  // Whether a map set already at the device path may be replaced: the base asks the user
  // about a preprogrammed image (AskToOverwriteMapSet, GDX_MapTransfer.h).
  virtual bool IsOkToOverwriteMapSet(DeviceXferIntf_t& transfer, tui::MessageBoxIntf_t& messageBox,
                                     const std::wstring& path);
  // The part number of a named-trails database (opened with the named-trail manager).
  virtual std::wstring NamedTrailDbPartNumber(const std::wstring& path) = 0;
  // Builds the database's maps into one image file.
  virtual void CreateMapImage(tui::MessageBoxIntf_t& messageBox, TransferProgress_t& progress,
                              const thr::CancelRequested_t& cancel, mic::MapImagePhaseChangeIntf_t& phases,
                              const std::wstring& outputPath, gdb::Database_t& database,
                              const std::wstring& deviceName, const glo::Optional_t<unsigned long long>& freeSpace,
                              const glo::Optional_t<std::wstring>& namedTrailsPartNumber, bool elevationData,
                              bool entireDisk, bool thirdSwitch) = 0;

  // The map selection of the map-image library, for planning transfers. The base has no
  // selection database: it adds nothing and its split fails.
  // Every map of the product.
  virtual void AddMapsInProductToDb(const tdb::Product_t& product, gdb::Database_t& selection);
  // The product's maps whose region ids are in the set.
  virtual void AddMapsInPartialProductToDb(const tdb::Product_t& product, const std::set<unsigned int>& regionIds,
                                           gdb::Database_t& selection);
  // One image a storage space, filled in the order of the limits (bytes): each piece's space
  // index (unset when it fits none) and estimated size. False when the split failed.
  struct MapImagePiece_t {
    glo::Optional_t<unsigned int> spaceIndex;
    unsigned int size = 0;
  };
  virtual bool SplitNMapDatabase(const gdb::Database_t& selection, const std::vector<unsigned long long>& limits,
                                 std::vector<MapImagePiece_t>& pieces);
  // The bytes of the extra files the device takes with the selection's maps.
  virtual unsigned long long AdditionalFilesSizeEstimate(const gdb::Database_t& selection, Device_t& device);
};

// The installed services; the defaults when none is installed.
DeviceServicesIntf_t& DeviceServices();
// The defaults: no device found, every file service unavailable.
DeviceServicesIntf_t& UnavailableDeviceServices();
MapServicesIntf_t& MapServices();
// Installs the process-wide services (null restores the defaults); the caller keeps
// ownership.
void InstallDeviceServices(DeviceServicesIntf_t* services);
void InstallMapServices(MapServicesIntf_t* services);

}  // namespace gdx
