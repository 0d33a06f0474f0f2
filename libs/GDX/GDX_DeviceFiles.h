// The file entry points of the device library: reading and writing user-data files, FIT
// files, overlays, photos, adventures and card id files on a device through its file
// transfer interface, and the tables the device code shares. Each forwards to the
// installed device services (GDX_DeviceServices.h).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "GDB_RouteId.h"
#include "GDX_Device.h"
#include "GLO_Optional.h"

namespace dsk {
class Media_t;
}
namespace gdb {
class JnxOverlayData_t;
class KmlOverlayData_t;
class KmlOverlayDataId_t;
}  // namespace gdb

namespace gdx {

class TalvexDeviceFileIntf_t;
using KnownIdentifiers_t = std::map<std::wstring, std::vector<std::wstring>>;

// The format identifiers the program handles per data-type keyword (26 keywords); built
// once, each call returns a copy.
KnownIdentifiers_t KnownIdentifiers();
// The GPX extension mode for a unit: 1 when its description file lists no format for the
// data type "UserDataSync" (in either direction), otherwise 2.
int GpxExtensionMode(const TalvexDeviceFileIntf_t& descriptionFile);
// JNX version -> format identifier: 3 -> "JNX", 4 -> "JNX 4".
const std::map<int, std::wstring>& JnxVersionTable();
// The folder of proxy device mirrors in the application data folder.
std::wstring ProxyDevicePath();

// The relative standard paths of a removable medium.
std::wstring AdmPath();
std::wstring GpxPath();
std::wstring FitLocationsPath();
std::wstring FitActivitiesPath();
std::wstring StandardMapFilePath();
std::wstring GpxFolderPath();
std::wstring CustomMapsFolderPath();
std::wstring SkyviewFolderPath();
std::wstring GeotaggedPhotosJPEGFolderPath();
std::wstring GeotaggedPhotosDCIMFolderPath();
std::wstring SonarFolderPath();

std::wstring ReadCardIdFile(DeviceXferIntf_t& transfer, const std::wstring& path);
void SendCardIdFile(DeviceXferIntf_t& transfer, const std::wstring& id, const std::wstring& path);
void WriteGpxFile(const gdb::Database_t& database, const XferTypes_t& types, int mode, const std::wstring& path,
                  const thr::CancelRequested_t& cancel);
void WriteGpxFile(const gfi::Database_t& database, int mode, const std::wstring& path,
                  const thr::CancelRequested_t& cancel);
void WriteAdmFile(tui::MessageBoxIntf_t& messageBox, const thr::CancelRequested_t& cancel,
                  const gdb::Database_t& database, const XferTypes_t& types, const std::wstring& deviceName,
                  const glo::Optional_t<unsigned long long>& freeSpace, const std::wstring& path);
void ReadGpxFile(TransferProgress_t& progress, const std::wstring& path, const XferTypes_t& types,
                 gdb::Database_t& database, const thr::CancelRequested_t& cancel);
void ReadGpxFile(TransferProgress_t& progress, const std::wstring& path, const XferTypes_t& types,
                 gfi::Database_t& database, const thr::CancelRequested_t& cancel);
void ReadAdmFile(tui::MessageBoxIntf_t& messageBox, TransferProgress_t& progress, const thr::CancelRequested_t& cancel,
                 const std::wstring& path, const XferTypes_t& types, gdb::Database_t& database);
void ReadFitLocations(const thr::CancelRequested_t& cancel, TransferProgress_t& progress, const std::wstring& path,
                      gdb::Database_t& database);
void ReadFitActivities(const thr::CancelRequested_t& cancel, TransferProgress_t& progress, const std::wstring& path,
                       gdb::Database_t& database);
void ReadActxFile(TransferProgress_t& progress, const std::wstring& path, const XferTypes_t& types,
                  gdb::Database_t& database, const thr::CancelRequested_t& cancel);
void ReadFitCourses(const thr::CancelRequested_t& cancel, TransferProgress_t& progress, const std::wstring& path,
                    gdb::Database_t& database);
void AddDeviceInfoToTracksInDb(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                               const glo::Optional_t<std::wstring>& model,
                               const glo::Optional_t<std::wstring>& partNumber);
void SendKmlOverlayFile(DeviceXferIntf_t& transfer, const gdb::KmlOverlayDataId_t& key,
                        const gdb::KmlOverlayData_t& overlay, const std::wstring& path,
                        const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                        tui::MessageBoxIntf_t& messageBox);
void SendJnxOverlayFile(DeviceXferIntf_t& transfer, const gdb::JnxOverlayData_t& overlay, const std::wstring& path,
                        const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                        tui::MessageBoxIntf_t& messageBox);
void SendPhotoFile(DeviceXferIntf_t& transfer, const std::wstring& photoPath, const std::wstring& path,
                   const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                   tui::MessageBoxIntf_t& messageBox);
void SendAdvFile(DeviceXferIntf_t& transfer, adv::Adventure_t& adventure, const std::wstring& path,
                 const thr::CancelRequested_t& cancel, TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox);
void ReceiveGeotaggedPhotoFile(DeviceXferIntf_t& transfer, gdb::Database_t& database,
                               const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                               const std::wstring& path, const std::wstring& folder);
void ReceiveKmlOverlayFile(DeviceXferIntf_t& transfer, gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                           TransferProgress_t& progress, const std::wstring& path, const std::wstring& folder);
void ReceiveJnxOverlayFile(DeviceXferIntf_t& transfer, gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                           TransferProgress_t& progress, const std::wstring& path, const std::wstring& folder);
void ReceiveMapJnxOverlayFile(DeviceXferIntf_t& transfer, gdb::Database_t& database,
                              const thr::CancelRequested_t& cancel, const std::wstring& path);
void ReceivePvnFile(const std::shared_ptr<dsk::Media_t>& media, const std::wstring& path);
bool ReadPvnFile(const std::wstring& path, gdb::Database_t& database);
// Whether a map set at the device path may be replaced; asks the user.
bool IsOkToOverwriteMapSet(DeviceXferIntf_t& transfer, tui::MessageBoxIntf_t& messageBox, const std::wstring& path);

// Adds to `out` the key of every automatically routed route of `database` whose first
// route node lies on a map that none of the map products has (tried in order); routes
// without such a node are left out. Entries already in `out` are kept.
void FindRoutesWithNoMatchingMaps(const gdb::Database_t& database, const std::vector<uint32_t>& productIds,
                                  std::set<gdb::RouteId_t>& out);
// Of the card products (which must all be active on the memory card, the list not empty),
// the one with the most bounding boxes, the earlier on equal counts; 0 when none has any.
uint32_t RecommendedDeviceMapForRouteRecalc(const std::vector<uint32_t>& productIds);

}  // namespace gdx
