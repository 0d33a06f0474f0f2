#include "GDB_DatabaseActions.h"

#include <string>
#include <vector>

#include "GDB_Database.h"
#include "GDB_GeocacheData.h"
#include "GDB_Thumbnail.h"
#include "GDB_WorkspaceFilePath.h"

namespace gdb {

namespace gdb_database_actions {

std::wstring LogsPathOf(Waypoint_t const& waypoint) {
  return waypoint.GeocacheData().IsKnown() ? waypoint.GeocacheData().Value().LogsPath() : std::wstring();
}

// Whether a kept record other than the one holding `hold`, or a kept copy of the record
// file (the backup), names its file; if so, the file is released to go with the last of
// them.
bool KeptElsewhere(SegmentsFileHold_t const& hold) {
  if (hold.Path().empty()) return false;
  if (hold.Files().Holders(hold.Path()) <= 1 && !hold.Files().IsProtected(hold.Path())) return false;
  hold.Files().Release(hold.Path());
  return true;
}

}  // namespace gdb_database_actions

void WptInsert_t::Undo() const { Database().wpt_erase(StoredKey()); }
void WptUpdate_t::Undo() const { Database().wpt_update(StoredKey(), StoredItem(), true); }
void WptErase_t::Undo() const { Database().wpt_insert(StoredKey(), StoredItem()); }
void WptChangeKey_t::Undo() const { Database().wpt_change_key(NewKey(), OldKey()); }

WptUpdate_t::WptUpdate_t(Database_t& database, WaypointId_t const& key, Waypoint_t const& waypoint)
    : KeyItemAction_t(database, key, waypoint),
      mThumbnailHold(database, waypoint.Thumbnail().SideFilePath()),
      mLogsHold(database, gdb_database_actions::LogsPathOf(waypoint)) {}

void WptUpdate_t::Cleanup() {
  Waypoint_t const& waypoint = StoredItem();
  bool const logsStored = waypoint.GeocacheData().IsKnown() &&
                          Database().LogsFileIsUsed(waypoint.GeocacheData().Value().LogsGuid());
  mThumbnailHold.Files().Discard(mThumbnailHold.Path(), Database().ThumbnailFileIsUsed(waypoint.Thumbnail().Guid()));
  mLogsHold.Files().Discard(mLogsHold.Path(), logsStored);
}

WptErase_t::WptErase_t(Database_t& database, WaypointId_t const& key, Waypoint_t const& waypoint)
    : KeyItemAction_t(database, key, waypoint),
      mThumbnailHold(database, waypoint.Thumbnail().SideFilePath()),
      mLogsHold(database, gdb_database_actions::LogsPathOf(waypoint)) {}

void WptErase_t::Cleanup() {
  using gdb_database_actions::KeptElsewhere;
  Waypoint_t waypoint = StoredItem();
  constexpr int photo = 14;
  if (StoredKey().Type().Type() == photo && waypoint.HasPhoto() && Database().GeoTaggedPhotoIsUsed(waypoint.PhotoPath()))
    return;
  bool const thumbnailUsed =
      Database().ThumbnailFileIsUsed(waypoint.Thumbnail().Guid()) || KeptElsewhere(mThumbnailHold);
  bool const logsUsed = waypoint.GeocacheData().IsKnown() &&
                        (Database().LogsFileIsUsed(waypoint.GeocacheData().Value().LogsGuid()) || KeptElsewhere(mLogsHold));
  if (!thumbnailUsed && !logsUsed) {
    waypoint.CleanupFilesOnDisk();
    return;
  }
  // A side file that a stored waypoint or another kept record names stays; the erased
  // waypoint's other files go.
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
void RteChangeKey_t::Undo() const {
  // Renaming a waypoint at an end of an automatically named route renames the route too,
  // and records that as an action of its own after the waypoint's. Played back in the
  // other order (a redo), the waypoint's rename has renamed the route already: then the
  // route stands under the old key and this rename has nothing left to do.
  Database_t const& database = Database();
  if (database.rte_find(NewKey()) == database.rte_end() && database.rte_find(OldKey()) != database.rte_end()) return;
  Database().rte_change_key_noAutoname(NewKey(), OldKey());
}

void TrkInsert_t::Undo() const { Database().trk_erase(StoredKey()); }
void TrkUpdate_t::Undo() const { Database().trk_update(StoredKey(), StoredItem()); }
void TrkErase_t::Undo() const { Database().trk_insert(StoredKey(), StoredItem()); }
void TrkChangeKey_t::Undo() const { Database().trk_change_key(NewKey(), OldKey()); }

SegmentsFileHold_t::SegmentsFileHold_t(Database_t const& database, Track_t const& track)
    : mFiles(database.KeptSegmentFiles()), mPath(track.SegmentsPath()) {
  mFiles->Hold(mPath);
}

SegmentsFileHold_t::SegmentsFileHold_t(Database_t const& database, std::wstring const& path)
    : mFiles(database.KeptSegmentFiles()), mPath(path) {
  mFiles->Hold(mPath);
}

SegmentsFileHold_t::SegmentsFileHold_t(SegmentsFileHold_t const& other) : mFiles(other.mFiles), mPath(other.mPath) {
  mFiles->Hold(mPath);
}

SegmentsFileHold_t::~SegmentsFileHold_t() { mFiles->Unhold(mPath); }

void TrkUpdate_t::Cleanup() {
  mHold.Files().Discard(mHold.Path(), Database().SegmentsFileIsUsed(StoredItem().SegmentsGuid()));
}

void TrkErase_t::Cleanup() {
  Track_t track = StoredItem();
  // The points file stays while a stored track names it; while another kept record or
  // the backup names it, it goes with the last of them.
  if (mHold.Files().Holders(mHold.Path()) > 1 || mHold.Files().IsProtected(mHold.Path())) {
    mHold.Files().Release(mHold.Path());
  } else if (!Database().SegmentsFileIsUsed(track.SegmentsGuid())) {
    track.Cleanup();
  }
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
