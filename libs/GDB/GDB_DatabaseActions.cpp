#include "GDB_DatabaseActions.h"

#include <string>
#include <vector>

#include "GDB_Database.h"
#include "GDB_GeocacheData.h"
#include "GDB_Thumbnail.h"
#include "GDB_WorkspaceFilePath.h"

namespace gdb {

void WptInsert_t::Undo() const { Database().wpt_erase(StoredKey()); }
void WptUpdate_t::Undo() const { Database().wpt_update(StoredKey(), StoredItem(), true); }
void WptErase_t::Undo() const { Database().wpt_insert(StoredKey(), StoredItem()); }
void WptChangeKey_t::Undo() const { Database().wpt_change_key(NewKey(), OldKey()); }

void WptErase_t::Cleanup() {
  Waypoint_t waypoint = StoredItem();
  constexpr int photo = 14;
  if (StoredKey().Type().Type() == photo && waypoint.HasPhoto() && Database().GeoTaggedPhotoIsUsed(waypoint.PhotoPath()))
    return;
  bool const thumbnailUsed = Database().ThumbnailFileIsUsed(waypoint.Thumbnail().Guid());
  bool const logsUsed = waypoint.GeocacheData().IsKnown() &&
                        Database().LogsFileIsUsed(waypoint.GeocacheData().Value().LogsGuid());
  if (!thumbnailUsed && !logsUsed) {
    waypoint.CleanupFilesOnDisk();
    return;
  }
  // A side file that a stored waypoint names stays; the erased waypoint's other files go.
  try {
    if (waypoint.HasPhoto()) RemoveWorkspaceFile(waypoint.PhotoPath());
  } catch (...) {
    // The photo stays.
  }
  if (!thumbnailUsed) waypoint.Thumbnail().Cleanup();
  if (waypoint.GeocacheData().IsKnown() && !logsUsed) waypoint.GeocacheData().Value().Cleanup();
}

void RteInsert_t::Undo() const { Database().rte_erase(StoredKey()); }
void RteUpdate_t::Undo() const { Database().rte_update_noAutoname(StoredKey(), StoredItem()); }
void RteErase_t::Undo() const { Database().rte_insert_noAutoname(StoredKey(), StoredItem()); }
void RteChangeKey_t::Undo() const { Database().rte_change_key_noAutoname(NewKey(), OldKey()); }

void TrkInsert_t::Undo() const { Database().trk_erase(StoredKey()); }
void TrkUpdate_t::Undo() const { Database().trk_update(StoredKey(), StoredItem()); }
void TrkErase_t::Undo() const { Database().trk_insert(StoredKey(), StoredItem()); }
void TrkChangeKey_t::Undo() const { Database().trk_change_key(NewKey(), OldKey()); }

void TrkErase_t::Cleanup() {
  Track_t track = StoredItem();
  // The points file stays while a stored track names it.
  if (!Database().SegmentsFileIsUsed(track.SegmentsGuid())) track.Cleanup();
  auto const sonar = track.SonarFileName();
  if (sonar.IsKnown() && !Database().SonarFileIsUsed(sonar.Value())) track.CleanupSonarFile();
}

void KovlInsert_t::Undo() const { Database().kovl_erase(StoredKey()); }
void KovlUpdate_t::Undo() const { Database().kovl_update(StoredKey(), StoredItem(), true); }
void KovlErase_t::Undo() const { Database().kovl_insert(StoredKey(), StoredItem(), mGroundOverlays); }
void KovlChangeKey_t::Undo() const { Database().kovl_change_key(NewKey(), OldKey()); }

void KovlErase_t::Cleanup() {
  for (auto& entry : mGroundOverlays) {
    if (Database().kovl_find(entry.first).empty()) entry.second.ClearGroundOverlayImages();
  }
  // The folder stays while another overlay of the database keeps its files in it.
  std::vector<std::wstring> foldersInUse;
  for (auto overlay = Database().kovl_begin(); overlay != Database().kovl_end(); ++overlay) {
    if (!(*overlay).second.FolderPath().empty()) foldersInUse.push_back((*overlay).second.FolderPath());
  }
  StoredItem().CleanupFilesOnDisk(foldersInUse);
}

void JovlInsert_t::Undo() const { Database().jovl_erase(StoredKey(), true); }
void JovlUpdate_t::Undo() const { Database().jovl_update(StoredKey(), StoredItem(), true); }
void JovlErase_t::Undo() const { Database().jovl_insert(StoredKey(), StoredItem()); }
void JovlChangeKey_t::Undo() const { Database().jovl_change_key(NewKey(), OldKey()); }

void JovlErase_t::Cleanup() {
  auto const& path = StoredItem().JnxFilePath();
  if (path.IsKnown() && !Database().JnxFileIsUsed(path.Value())) StoredItem().CleanupJnxFile();
}

void Rt0Insert_t::Undo() const { Database().rt0_erase(); }
void Rt0Update_t::Undo() const { Database().rt0_update(mRecord); }
void Rt0Erase_t::Undo() const { Database().rt0_insert(mRecord); }

void GeocacheVisitInsert_t::Undo() const { Database().visit_erase(StoredKey()); }
void GeocacheVisitUpdate_t::Undo() const { Database().visit_update(StoredKey(), StoredItem()); }
void GeocacheVisitErase_t::Undo() const { Database().visit_insert(StoredKey(), StoredItem()); }

void VehicleInsert_t::Undo() const { Database().vehicle_erase(StoredKey()); }
void VehicleUpdate_t::Undo() const { Database().vehicle_update(StoredKey(), StoredItem()); }
void VehicleErase_t::Undo() const { Database().vehicle_insert(StoredKey(), StoredItem()); }

void MapInsert_t::Undo() const { Database().map_erase(mMap); }
void MapErase_t::Undo() const { Database().map_insert(mMap); }
void VolUpdate_t::Undo() const { Database().vol_update(mVolume); }

}  // namespace gdb
