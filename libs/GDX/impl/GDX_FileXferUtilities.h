// Moving files other than user data to and from any device through its file transfer:
// photos linked to waypoints, geotagged photos, KML and JNX overlay files, adventures and
// the card id file of a plain memory card; and stamping received tracks with the unit
// that recorded them. Device paths are relative to the device's root; cache folders end
// with "/".
#pragma once

#include <set>
#include <string>
#include <vector>

#include "GDX_Device.h"
#include "GLO_Optional.h"
#include "GLO_SmartPtr.h"

namespace gdb {
class JnxOverlayData_t;
class KmlOverlayData_t;
class KmlOverlayDataId_t;
}  // namespace gdb

namespace gdx {
// The work behind the file entry points of GDX_DeviceFiles.h (which reach it through the
// installed device services, so that tests can record the calls instead).
namespace utilities {

// A link whose extension is ".jpg" or ".jpeg" (case ignored).
bool IsPhotoLink(const std::wstring& link);

// Sends the local photo unless the device copy has its time (SyncCacheFileToDevice). A
// file-layer error becomes gdx::CommunicationsError_t with its message, any other error
// one with an empty message.
bool SendPhotoFile(const DeviceXferIntf_t& xfer, const std::wstring& photoPath, const std::wstring& devicePath,
                   const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                   tui::MessageBoxIntf_t& messageBox);
// For every waypoint: local photos are sent to deviceFolder + their file name and linked
// there, other local files keep their links, web links are kept only for the video site
// and its short links; a waypoint whose new list is empty is left alone.
void SendLinkedPhotos(const DeviceXferIntf_t& xfer, gdb::Database_t& db, const std::wstring& deviceFolder,
                      const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                      tui::MessageBoxIntf_t& messageBox);
// For every waypoint with links: each photo is copied to cacheFolder + its name (errors
// ignored) and linked there; a photo copied this time gives the waypoint its description.
void ReceiveLinkedPhotos(const DeviceXferIntf_t& xfer, gdb::Database_t& db, const thr::CancelRequested_t& cancel,
                         TransferProgress_t& progress, const std::wstring& cacheFolder);
// Copies the photo to the cache folder and, when it has a position, inserts a photo
// waypoint (type 14, named after the file without extension). A cancel request seen
// afterwards throws glo::Terminate_t.
void ReceiveGeotaggedPhotoFile(const DeviceXferIntf_t& xfer, gdb::Database_t& db, const thr::CancelRequested_t& cancel,
                               TransferProgress_t& progress, const std::wstring& devicePath,
                               const std::wstring& cacheFolder);
void SendKmlOverlayFile(const DeviceXferIntf_t& xfer, const gdb::KmlOverlayDataId_t& key,
                        const gdb::KmlOverlayData_t& overlay, const std::wstring& devicePath,
                        const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                        tui::MessageBoxIntf_t& messageBox);
void ReceiveKmlOverlayFile(const DeviceXferIntf_t& xfer, gdb::Database_t& db, const thr::CancelRequested_t& cancel,
                           TransferProgress_t& progress, const std::wstring& devicePath,
                           const std::wstring& cacheFolder);
// Sends the overlay's local file; an overlay without one sends nothing.
void SendJnxOverlayFile(const DeviceXferIntf_t& xfer, const gdb::JnxOverlayData_t& overlay,
                        const std::wstring& devicePath, const thr::CancelRequested_t& cancel,
                        TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox);
// Imports a user-made JNX file (a map raster file is left alone) through the cache folder.
void ReceiveJnxOverlayFile(const DeviceXferIntf_t& xfer, gdb::Database_t& db, const thr::CancelRequested_t& cancel,
                           TransferProgress_t& progress, const std::wstring& devicePath,
                           const std::wstring& cacheFolder);
// Reads a map raster file's header straight from the unit (a user-made file is left alone).
void ReceiveMapJnxOverlayFile(const DeviceXferIntf_t& xfer, gdb::Database_t& db, const thr::CancelRequested_t& cancel,
                              const std::wstring& devicePath);
// Writes the adventure to a temporary file and sends it; too little room tells the user
// ("IDS_GDX_48") and ends with glo::ExitThread_t.
void SendAdvFile(const DeviceXferIntf_t& xfer, const adv::Adventure_t& adventure, const std::wstring& devicePath,
                 const thr::CancelRequested_t& cancel, TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox);
// The adventures of "Talvex/Adventures/*.ADV"; files that cannot be read are skipped.
void DiscoverAdventures(const DeviceXferIntf_t& xfer, std::vector<glo::SmartPtr_t<adv::Adventure_t>>& out);
// The device user-data files of the adventures, upper-cased, overlays left out.
void AdventureComponentFiles(const std::vector<glo::SmartPtr_t<adv::Adventure_t>>& adventures,
                             std::set<std::wstring>& out);
// The card id: UTF-8 text ended by a zero byte. Any error gives an empty text.
std::wstring ReadCardIdFile(const DeviceXferIntf_t& xfer, const std::wstring& devicePath);
// Any error is ignored.
void SendCardIdFile(const DeviceXferIntf_t& xfer, const std::wstring& cardId, const std::wstring& devicePath);
// Sets every track's device name (cut at its first "(" and trimmed) and part number, the
// unknown one included; nothing when both are unknown. A cancel request before a track
// throws glo::Terminate_t.
void AddDeviceInfoToTracksInDb(gdb::Database_t& db, const thr::CancelRequested_t& cancel,
                               const glo::Optional_t<std::wstring>& deviceName,
                               const glo::Optional_t<std::wstring>& partNumber);

// The largest card id file read.
inline constexpr unsigned long gcMaxCardIdFileBytes = 4096;

}  // namespace utilities
}  // namespace gdx
