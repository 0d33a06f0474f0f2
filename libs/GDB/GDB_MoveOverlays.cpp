/*
 * Copies overlay files to a new place and then points the database entries at the copies. Both
 * functions collect the keys first, look each one up again, and update the database only after the
 * copy step has reported success, so an overlay that could not be copied keeps its old paths. An
 * exception stops the remaining overlays but does not undo the updates already made.
 */
#include "GDB_MoveOverlays.h"

#include <vector>

#include "BASE_Path.h"
#include "GDB_Database.h"
#include "GDB_JnxOverlayData.h"
#include "GDB_JnxOverlayDataId.h"
#include "GDB_KmlOverlayData.h"
#include "GDB_SideFileFolders.h"
#include "WIN_FileCopy.h"

namespace gdb {

bool MoveJovl(Database_t& database, std::wstring const& destinationFolder) {
  bool moved = false;
  try {
    // The keys first: updating an overlay may move its entry.
    std::vector<JnxOverlayDataId_t> keys;
    for (auto it = database.jovl_begin(); it != database.jovl_end(); ++it) keys.push_back((*it).first);
    for (JnxOverlayDataId_t const& key : keys) {
      auto found = database.jovl_find(key);
      // A key that has left the table since the keys were collected is passed over.
      if (found == database.jovl_end()) continue;
      JnxOverlayData_t const overlay = (*found).second;
      if (!overlay.JnxFilePath().IsKnown()) continue;
      std::wstring const source = win::NormalizePath(overlay.JnxFilePath().Value());
      base::file::Path_t const destination(destinationFolder);
      std::wstring const target =
          JnxFilePath(key, destination.Prefix(), destination.Folder(), base::file::Path_t(source).Extension());
      // An overlay already in place does not count as moved, so a second run into the same folder
      // can return false.
      if (target == source) continue;
      auto const copied = MoveJnx(overlay, source, target);
      if (!copied.first) continue;
      database.jovl_update(key, copied.second, true);
      // Set only after the update, so an exception on a later overlay still lets the function
      // return true for this one.
      moved = true;
    }
  } catch (...) {
  }
  return moved;
}

bool MoveKovl(Database_t& database, std::wstring const& destinationRoot) {
  bool moved = false;
  try {
    std::vector<KmlOverlayDataId_t> keys;
    for (auto it = database.kovl_begin(); it != database.kovl_end(); ++it) keys.push_back((*it).first);
    for (KmlOverlayDataId_t const& key : keys) {
      auto found = database.kovl_find(key);
      if (found == database.kovl_end()) continue;
      KmlOverlayData_t const overlay = (*found).second;
      // The folder is named as the workspace names it, so no key leads outside the root.
      std::wstring const newFolder = KmlOverlayPath(key, std::wstring(), destinationRoot);
      GroundOverlayMap_t groundOverlays;
      database.GovlsFromKovl(overlay, groundOverlays);
      // The result holds a success flag, the overlay with its new folder path, and the ground
      // overlays with their new paths, in that order.
      auto const result = MoveKmlOverlay(overlay, groundOverlays, overlay.FolderPath(), newFolder);
      if (!std::get<0>(result)) continue;
      database.kovl_update_path(key, std::get<1>(result).FolderPath(), true);
      for (auto const& entry : std::get<2>(result)) {
        // The returned ground overlays are matched to the database by key, and one without an
        // entry there gets no update.
        if (database.govl_find(entry.first) == nullptr) continue;
        database.govl_update_file_path(entry.first, entry.second.FilePath(), true);
        database.govl_update_image_path(entry.first, entry.second.ImagePath(), false, true);
      }
      moved = true;
    }
  } catch (...) {
  }
  return moved;
}

}  // namespace gdb
