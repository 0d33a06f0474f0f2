#include "impl/GDX_DeviceSlots.h"

#include <vector>

#include "GDB_Database.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GDX_DeviceFiles.h"
#include "GDX_DeviceXferIntf.h"
#include "THR_Progress.h"

namespace gdx {
namespace slots {
namespace gdx_device_slots {

// Progress phases of a transfer: one file, and finished.
constexpr int kPhaseFile = 13;
constexpr int kPhaseDone = 16;
// The waypoint type of a geotagged photo.
constexpr int kPhotoWaypoint = 14;

}  // namespace gdx_device_slots

namespace ds = gdx_device_slots;

void SendKmlOverlay(DeviceXferIntf_t& transfer, gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                    TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox, const std::wstring& path) {
  gdb::kovl_iterator first = database.kovl_begin();
  if (first != database.kovl_end()) {
    SendKmlOverlayFile(transfer, first->first, first->second, transfer.RelativePath(path), cancel, progress,
                       messageBox);
  }
  progress.Phase(ds::kPhaseDone, 0);
}

void SendJnxOverlay(DeviceXferIntf_t& transfer, gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                    TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox, const std::wstring& path) {
  gdb::jovl_iterator first = database.jovl_begin();
  if (first != database.jovl_end()) {
    SendJnxOverlayFile(transfer, first->second, transfer.RelativePath(path), cancel, progress, messageBox);
  }
  progress.Phase(ds::kPhaseDone, 0);
}

void SendGeotaggedPhoto(DeviceXferIntf_t& transfer, gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                        TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox, const std::wstring& path) {
  progress.Phase(ds::kPhaseFile, 0);
  gdb::wpt_iterator first = database.wpt_begin();
  if (first != database.wpt_end()) {
    if (first->first.Type().Type() != ds::kPhotoWaypoint || !first->second.HasPhoto()) return;
    SendPhotoFile(transfer, first->second.PhotoPath(), transfer.RelativePath(path), cancel, progress, messageBox);
  }
  progress.Phase(ds::kPhaseDone, 0);
}

void SendAdventure(DeviceXferIntf_t& transfer, adv::Adventure_t& adventure, const std::wstring& path,
                   const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                   tui::MessageBoxIntf_t& messageBox) {
  SendAdvFile(transfer, adventure, transfer.RelativePath(path), cancel, progress, messageBox);
}

void ReceiveGeotaggedPhoto(DeviceXferIntf_t& transfer, gdb::Database_t& database,
                           const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                           const std::wstring& path, const std::wstring& folder) {
  progress.Phase(ds::kPhaseFile, 0);
  ReceiveGeotaggedPhotoFile(transfer, database, cancel, progress, transfer.RelativePath(path), folder);
  database.transaction_complete();
  progress.Phase(ds::kPhaseDone, 0);
}

void ReceiveKmlOverlay(DeviceXferIntf_t& transfer, gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                       TransferProgress_t& progress, const std::wstring& path, const std::wstring& folder) {
  progress.Phase(ds::kPhaseFile, 100);
  progress.Completed(20);
  ReceiveKmlOverlayFile(transfer, database, cancel, progress, transfer.RelativePath(path), folder);
  database.transaction_complete();
  progress.Phase(ds::kPhaseDone, 0);
}

void ReceiveJnxOverlay(DeviceXferIntf_t& transfer, gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                       TransferProgress_t& progress, const std::wstring& path, const std::wstring& folder,
                       bool doneBeforeComplete) {
  progress.Phase(ds::kPhaseFile, 100);
  progress.Completed(20);
  ReceiveJnxOverlayFile(transfer, database, cancel, progress, transfer.RelativePath(path), folder);
  if (doneBeforeComplete) progress.Phase(ds::kPhaseDone, 0);
  database.transaction_complete();
  if (!doneBeforeComplete) progress.Phase(ds::kPhaseDone, 0);
}

void ReceiveMapJnxOverlay(DeviceXferIntf_t& transfer, gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                          const std::wstring& path) {
  ReceiveMapJnxOverlayFile(transfer, database, cancel, transfer.RelativePath(path));
  database.transaction_complete();
}

void PhotoWaypointsToPlain(gdb::Database_t& database) {
  std::vector<gdb::WaypointId_t> photos;
  for (gdb::wpt_iterator it = database.wpt_begin(); it != database.wpt_end(); ++it) {
    if (it->first.Type().Type() == ds::kPhotoWaypoint) photos.push_back(it->first);
  }
  for (const gdb::WaypointId_t& key : photos) {
    gdb::WaypointId_t changed = key;
    changed.Type(gdb::WaypointType_t(gdb::WaypointType_t::Type_t(8)));
    database.wpt_change_key(key, changed);
  }
}

}  // namespace slots
}  // namespace gdx
