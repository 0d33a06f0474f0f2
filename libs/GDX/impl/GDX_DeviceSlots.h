// The photo, overlay and adventure transfers that every device with a file interface does
// the same way: the first overlay or photo waypoint of the database is sent, a received
// file goes through the device's cache folder, and progress ends with phase 16. The
// devices (removable media, described units) answer their slots with these.
#pragma once

#include <string>

#include "GDX_Device.h"

namespace gdx {
namespace slots {

// The first KML overlay of the database, when there is one; then phase 16.
void SendKmlOverlay(DeviceXferIntf_t& transfer, gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                    TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox, const std::wstring& path);
// The first JNX overlay of the database, when there is one; then phase 16.
void SendJnxOverlay(DeviceXferIntf_t& transfer, gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                    TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox, const std::wstring& path);
// Phase 13; the photo of the first waypoint when it is a photo waypoint (type 14) with a
// photo, then phase 16. Any other first waypoint ends the call without phase 16; an empty
// database ends with phase 16.
void SendGeotaggedPhoto(DeviceXferIntf_t& transfer, gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                        TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox, const std::wstring& path);
void SendAdventure(DeviceXferIntf_t& transfer, adv::Adventure_t& adventure, const std::wstring& path,
                   const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                   tui::MessageBoxIntf_t& messageBox);

// Each receives the file at the path into the cache folder and completes the database's
// transaction; phase 13 first (photos with a total of 0, overlays with 100 of which 20
// done), phase 16 last (the JNX overlay with doneBeforeComplete: phase 16 before the
// transaction is completed).
void ReceiveGeotaggedPhoto(DeviceXferIntf_t& transfer, gdb::Database_t& database,
                           const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                           const std::wstring& path, const std::wstring& folder);
void ReceiveKmlOverlay(DeviceXferIntf_t& transfer, gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                       TransferProgress_t& progress, const std::wstring& path, const std::wstring& folder);
void ReceiveJnxOverlay(DeviceXferIntf_t& transfer, gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                       TransferProgress_t& progress, const std::wstring& path, const std::wstring& folder,
                       bool doneBeforeComplete);
// Without progress; completes the database's transaction.
void ReceiveMapJnxOverlay(DeviceXferIntf_t& transfer, gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                          const std::wstring& path);

// Photo waypoints (type 14) become plain waypoints (type 8): how a collection takes the
// photo waypoints of a GPX file.
void PhotoWaypointsToPlain(gdb::Database_t& database);

}  // namespace slots
}  // namespace gdx
