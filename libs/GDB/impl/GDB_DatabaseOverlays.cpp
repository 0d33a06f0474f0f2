// The KML overlay table with its ground overlays and the raster-tile overlay table with
// its tiles.
#include "BASE_Exception.h"
#include "GDB_DatabaseActions.h"
#include "GDB_DatabaseExceptions.h"
#include "GDB_DatabaseTables.h"

namespace gdb {

namespace gdb_database_overlays {

// Replaces the stored entry: in place while the box stays, else erased and inserted
// again so that the index holds the new box.
template <class Table, class Item>
typename Table::const_iterator Replace(Table& table, typename Table::const_iterator found, Item const& item,
                                       geo::Box_t const& oldBox, geo::Box_t const& newBox) {
  // The boxes are compared before anything is written, as oldBox may refer into the stored entry
  // that the assignment below changes.
  if (oldBox.Equals(newBox)) {
    // The table hands its entries out as const because a changed box would make the index wrong.
    // The cast is allowed here only because the box stays the same and the key is not touched.
    const_cast<Item&>(found->second) = item;
    return found;
  }
  // The stored key is copied first, since found->first is gone once the entry is erased.
  auto const key = found->first;
  table.erase(found);
  // The erase ended the old iterator, so callers must go on with the returned one.
  return table.insert({key, item}).first;
}

// Removes the first owner entry of `key` that names `owner`; true when other owners stay
// or none named it.
template <class Owners, class Key, class Owner>
bool DropOwner(Owners& owners, Key const& key, Owner const& owner, std::wstring const& missing, uint16_t line) {
  auto range = owners.equal_range(key);
  // A key without any owner entry throws, which is a different case from owners that exist but
  // don't include this one.
  if (range.first == range.second) throw KeyNotFound_t(missing, gcDatabaseSource, line);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second.Name().Equals(owner.Name())) {
      // The loop is left at once because the iterator is no longer valid after the erase. With
      // owners A and B, dropping A leaves one entry and gives true; dropping B then leaves none
      // and gives false, which tells the caller to remove the item itself.
      owners.erase(it);
      return owners.count(key) != 0;
    }
  }
  return true;
}

}  // namespace gdb_database_overlays

// ---- KML overlays ---------------------------------------------------------------------------

kovl_iterator Database_t::kovl_insert(KmlOverlayDataId_t const& key, KmlOverlayData_t const& overlay,
                                      GroundOverlays_t const& groundOverlays) {
  DatabaseTables_t& t = *mTables;
  // A duplicate is refused before the transaction starts, so a failed insert leaves neither a
  // journal entry nor a table change.
  if (t.kmlOverlays.count(key) != 0) throw KeyExists_t(key, gcDatabaseSource, 2687);
  StartTransaction();
  TableChanges(tables::kml_overlays);
  TableChanges(tables::kml_ground_overlays);
  Record(KovlInsert_t(*this, key));
  auto inserted = t.kmlOverlays.insert({key, overlay});
  if (!inserted.second) base::except::Assert_t(gcDatabaseSource, 2695);
  for (auto const& entry : groundOverlays) {
    // A ground overlay that is already stored keeps its data, and the passed one is ignored. If G
    // belongs to A and B is inserted with G too, the table still holds one G while the owner table
    // holds G to A and G to B.
    if (t.groundOverlays.count(entry.first) == 0) t.groundOverlays.insert(entry);
    // Owner entries come from the passed map, not from the overlay's own list. A ground overlay
    // that is listed there but has no owner entry makes kovl_change_key throw.
    t.groundOverlayToOverlay.insert({entry.first, key});
  }
  t.broadcaster.kovl_insert(key, overlay, groundOverlays);
  return MakeIterator<kovl_iterator, KmlOverlayTable_t>(inserted.first);
}

// With record false the update neither starts a transaction nor writes a journal entry, but the
// table is still marked as changed and listeners are still told.
kovl_iterator Database_t::kovl_update(KmlOverlayDataId_t const& key, KmlOverlayData_t const& overlay, bool record) {
  DatabaseTables_t& t = *mTables;
  auto found = t.kmlOverlays.find(key);
  if (found == t.kmlOverlays.end()) throw KeyNotFound_t(key.String(), gcDatabaseSource, 2739);
  if (record) {
    StartTransaction();
    // The journal entry takes the stored key and the old data, so it must be made before Replace
    // overwrites them.
    Record(KovlUpdate_t(*this, found->first, found->second));
  }
  TableChanges(tables::kml_overlays);
  // A changed draw order is passed on to the images: going from 2 to 5 sets 5 on each ground
  // overlay the new data lists and the table holds. A ground overlay shared with another KML
  // overlay changes for that one too.
  if (found->second.DrawOrder() != overlay.DrawOrder()) {
    for (KmlGroundOverlayId_t const& groundKey : overlay.GroundOverlays()) {
      auto ground = t.groundOverlays.find(groundKey);
      if (ground == t.groundOverlays.end()) continue;
      KmlGroundOverlay_t copy = ground->second;
      copy.DrawOrder(glo::Optional_t<int32_t>(overlay.DrawOrder()));
      // The false keeps these updates from starting transactions of their own within this one.
      govl_update(groundKey, copy, false);
    }
  }
  // Replace may erase and insert the entry again, so its result must be taken over before found is
  // used below.
  found = gdb_database_overlays::Replace(t.kmlOverlays, found, overlay, found->second.Box(), overlay.Box());
  t.broadcaster.kovl_update(found->first, found->second);
  return MakeIterator<kovl_iterator, KmlOverlayTable_t>(found);
}

// Changes the folder in place, without a journal entry in either mode. The transaction flag
// decides only whether a transaction starts and the table is marked; listeners are told either
// way.
kovl_iterator Database_t::kovl_update_path(KmlOverlayDataId_t const& key, std::wstring const& folder,
                                           bool transaction) {
  DatabaseTables_t& t = *mTables;
  auto found = t.kmlOverlays.find(key);
  if (found == t.kmlOverlays.end()) throw KeyNotFound_t(key.String(), gcDatabaseSource, 2803);
  if (transaction) {
    StartTransaction();
    TableChanges(tables::kml_overlays);
  }
  // The folder takes no part in the index box.
  const_cast<KmlOverlayData_t&>(found->second).FolderPath(folder);
  t.broadcaster.kovl_update(found->first, found->second);
  return MakeIterator<kovl_iterator, KmlOverlayTable_t>(found);
}

// Returns a reference to the table's own entry, not a copy, so it lasts no longer than that entry.
// kovl_update calls this with transaction false while it spreads a new draw order.
KmlGroundOverlay_t const& Database_t::govl_update(KmlGroundOverlayId_t const& key,
                                                  KmlGroundOverlay_t const& groundOverlay, bool transaction) {
  DatabaseTables_t& t = *mTables;
  auto found = t.groundOverlays.find(key);
  if (found == t.groundOverlays.end()) throw KeyNotFound_t(key.String(), gcDatabaseSource, 6684);
  if (transaction) {
    StartTransaction();
    TableChanges(tables::kml_ground_overlays);
  }
  // The ground overlay table has no index: an assignment stands for both ways of
  // replacing the entry.
  found->second = groundOverlay;
  t.broadcaster.govl_update(found->first, found->second);
  return found->second;
}

// Works like govl_update but sets one field of the stored entry, so the caller needs no full copy
// of the ground overlay.
KmlGroundOverlay_t const& Database_t::govl_update_file_path(KmlGroundOverlayId_t const& key, std::wstring const& path,
                                                            bool transaction) {
  DatabaseTables_t& t = *mTables;
  auto found = t.groundOverlays.find(key);
  if (found == t.groundOverlays.end()) throw KeyNotFound_t(key.String(), gcDatabaseSource, 6724);
  if (transaction) {
    StartTransaction();
    TableChanges(tables::kml_ground_overlays);
  }
  found->second.FilePath(path);
  t.broadcaster.govl_update(found->first, found->second);
  return found->second;
}

// Sets only the image path of the stored entry; listeners still receive the whole ground overlay.
KmlGroundOverlay_t const& Database_t::govl_update_image_path(KmlGroundOverlayId_t const& key,
                                                             std::wstring const& path, bool relative,
                                                             bool transaction) {
  DatabaseTables_t& t = *mTables;
  auto found = t.groundOverlays.find(key);
  if (found == t.groundOverlays.end()) throw KeyNotFound_t(key.String(), gcDatabaseSource, 6755);
  if (transaction) {
    StartTransaction();
    TableChanges(tables::kml_ground_overlays);
  }
  found->second.ImagePath(path, relative, false);
  t.broadcaster.govl_update(found->first, found->second);
  return found->second;
}

void Database_t::kovl_change_key(KmlOverlayDataId_t const& oldKey, KmlOverlayDataId_t const& newKey) {
  DatabaseTables_t& t = *mTables;
  // Three cases: a different name must still be free; the same name in the same spelling needs no
  // work; the same name in another spelling goes on without the check for a taken key, as that
  // check could find the very entry being renamed.
  if (!oldKey.Name().Equals(newKey.Name())) {
    if (t.kmlOverlays.count(newKey) != 0) throw KeyExists_t(newKey, gcDatabaseSource, 2601);
  } else if (oldKey.Name().Str() == newKey.Name().Str()) {
    return;
  }
  auto found = t.kmlOverlays.find(oldKey);
  if (found == t.kmlOverlays.end()) throw KeyNotFound_t(oldKey.String(), gcDatabaseSource, 2615);
  // A ground overlay without an owner entry is a broken table: refuse before anything
  // moves, so that the overlay keeps its old key and the journal holds no half change.
  for (KmlGroundOverlayId_t const& groundKey : found->second.GroundOverlays()) {
    if (t.groundOverlayToOverlay.count(groundKey) == 0)
      throw KeyNotFound_t(groundKey.String(), gcDatabaseSource, 2643);
  }
  StartTransaction();
  TableChanges(tables::kml_overlays);
  Record(KovlChangeKey_t(*this, oldKey, newKey));
  // The copy outlives the erase: it supplies the data for the insert and the list of ground
  // overlays for the loop after it.
  KmlOverlayData_t const overlay = found->second;
  // The old entry goes first, because a table that takes both spellings for one key would refuse
  // the insert while it is there.
  t.kmlOverlays.erase(found);
  t.kmlOverlays.insert({newKey, overlay});
  // Owner entries hold their own copy of the overlay key and must follow the rename. Otherwise
  // DropOwner would find no match for the new name at a later erase, report that owners remain,
  // and the ground overlay would stay in the table.
  for (KmlGroundOverlayId_t const& groundKey : overlay.GroundOverlays()) {
    auto range = t.groundOverlayToOverlay.equal_range(groundKey);
    for (auto it = range.first; it != range.second; ++it) {
      if (it->second.Name().Equals(oldKey.Name())) {
        it->second = newKey;
        break;
      }
    }
  }
  t.broadcaster.kovl_change_key(oldKey, newKey);
}

// Erases the overlay and the ground overlays that lose their last owner, and leaves notification
// and journal to the caller. The key and overlay must not refer into the table, as its entry is
// erased at the end.
std::size_t Database_t::PerformKovlErase(KmlOverlayDataId_t& key, KmlOverlayData_t& overlay,
                                         GroundOverlays_t& groundOverlays, std::set<KmlGroundOverlayId_t>& erased) {
  DatabaseTables_t& t = *mTables;
  StartTransaction();
  TableChanges(tables::kml_overlays);
  TableChanges(tables::kml_ground_overlays);
  for (KmlGroundOverlayId_t const& groundKey : overlay.GroundOverlays()) {
    auto ground = t.groundOverlays.find(groundKey);
    if (ground == t.groundOverlays.end()) continue;
    // Shared ground overlays are collected as well, so the journal entry gets all that were found,
    // while `erased` names only those really removed.
    groundOverlays.insert(*ground);
    if (!gdb_database_overlays::DropOwner(t.groundOverlayToOverlay, groundKey, key, groundKey.String(), 7256)) {
      t.groundOverlays.erase(ground);
      erased.insert(groundKey);
    }
  }
  return t.kmlOverlays.erase(key);
}

// An unknown key gives 0 instead of the exception that the updates throw.
std::size_t Database_t::kovl_erase(KmlOverlayDataId_t const& key) {
  DatabaseTables_t& t = *mTables;
  auto found = t.kmlOverlays.find(key);
  if (found == t.kmlOverlays.end()) return 0;
  // Key and data are copied because the journal entry is made after the stored ones are gone.
  KmlOverlayDataId_t stored = found->first;
  KmlOverlayData_t overlay = found->second;
  GroundOverlays_t groundOverlays;
  std::set<KmlGroundOverlayId_t> erased;
  std::size_t const count = PerformKovlErase(stored, overlay, groundOverlays, erased);
  NotifyThenRecord(
      [&] {
        // Only ground overlays that left the table are announced, ahead of the overlay that owned
        // them.
        for (KmlGroundOverlayId_t const& groundKey : erased) t.broadcaster.govl_erase(groundKey);
        if (count == 1) t.broadcaster.kovl_erase(key);
      },
      [&] {
        if (count == 1) Record(KovlErase_t(*this, stored, overlay, groundOverlays));
      });
  return count;
}

// ---- Raster-tile overlays -------------------------------------------------------------------

jovl_iterator Database_t::jovl_insert(JnxOverlayDataId_t const& key, JnxOverlayData_t const& overlay) {
  DatabaseTables_t& t = *mTables;
  if (t.jnxOverlays.count(key) != 0) throw KeyExists_t(key, gcDatabaseSource, 3155);
  StartTransaction();
  TableChanges(tables::jnx_overlays);
  // Like kovl_insert, this records just the key, after the duplicate check and before the table
  // changes.
  Record(JovlInsert_t(*this, key));
  auto inserted = t.jnxOverlays.insert({key, overlay});
  if (!inserted.second) base::except::Assert_t(gcDatabaseSource, 3165);
  t.broadcaster.jovl_insert(key, overlay);
  return MakeIterator<jovl_iterator, JnxOverlayTable_t>(inserted.first);
}

// Follows kovl_update in its use of the record flag, but touches no tiles: only the overlay entry
// is replaced.
jovl_iterator Database_t::jovl_update(JnxOverlayDataId_t const& key, JnxOverlayData_t const& overlay, bool record) {
  DatabaseTables_t& t = *mTables;
  auto found = t.jnxOverlays.find(key);
  if (found == t.jnxOverlays.end()) throw KeyNotFound_t(key.String(), gcDatabaseSource, 3187);
  if (record) {
    StartTransaction();
    Record(JovlUpdate_t(*this, found->first, found->second));
  }
  TableChanges(tables::jnx_overlays);
  found = gdb_database_overlays::Replace(t.jnxOverlays, found, overlay, found->second.BoundingBox(),
                                         overlay.BoundingBox());
  t.broadcaster.jovl_update(found->first, found->second);
  return MakeIterator<jovl_iterator, JnxOverlayTable_t>(found);
}

// Takes this overlay off the owners of its tiles and erases each tile that has no owner left.
// Tiles shared with another overlay keep their entry and their images, and the overlay's own entry
// is not changed.
void Database_t::RemoveJnxTiles(JnxOverlayDataId_t& key, JnxOverlayData_t& overlay, bool clearImages) {
  DatabaseTables_t& t = *mTables;
  for (JnxTileId_t const& tileKey : overlay.TileKeys()) {
    auto tile = t.jnxTiles.find(tileKey);
    if (tile == t.jnxTiles.end()) continue;
    if (!gdb_database_overlays::DropOwner(t.tileToOverlay, tileKey, key, tileKey.String(), 7335)) {
      // The images must be cleared before the erase, which ends the tile's iterator.
      if (clearImages) tile->second.ClearImages();
      t.jnxTiles.erase(tile);
    }
  }
}

// Drops the tiles of the old data, then puts the new data in their place. It starts no transaction
// and writes no journal entry itself.
jovl_iterator Database_t::jovl_update_with_compact_version(JnxOverlayDataId_t const& key,
                                                           JnxOverlayData_t const& overlay) {
  DatabaseTables_t& t = *mTables;
  auto found = t.jnxOverlays.find(key);
  if (found == t.jnxOverlays.end()) throw KeyNotFound_t(key.String(), gcDatabaseSource, 3232);
  JnxOverlayDataId_t stored = found->first;
  // The old data is copied because its tile list drives the removal and its box decides how
  // Replace stores the new entry.
  JnxOverlayData_t previous = found->second;
  RemoveJnxTiles(stored, previous, false);
  found = gdb_database_overlays::Replace(t.jnxOverlays, found, overlay, previous.BoundingBox(), overlay.BoundingBox());
  t.broadcaster.jovl_update(found->first, found->second);
  return MakeIterator<jovl_iterator, JnxOverlayTable_t>(found);
}

// Changes the path in place and tells listeners, without a transaction or a journal entry.
jovl_iterator Database_t::jovl_update_path(JnxOverlayDataId_t const& key, std::wstring const& path) {
  DatabaseTables_t& t = *mTables;
  auto found = t.jnxOverlays.find(key);
  if (found == t.jnxOverlays.end()) throw KeyNotFound_t(key.String(), gcDatabaseSource, 3270);
  // The file path takes no part in the index box.
  const_cast<JnxOverlayData_t&>(found->second).JnxFilePath(glo::Optional_t<std::wstring>(path));
  t.broadcaster.jovl_update(found->first, found->second);
  return MakeIterator<jovl_iterator, JnxOverlayTable_t>(found);
}

void Database_t::jovl_change_key(JnxOverlayDataId_t const& oldKey, JnxOverlayDataId_t const& newKey) {
  DatabaseTables_t& t = *mTables;
  // The same three cases as in kovl_change_key, settled before the transaction starts.
  if (!oldKey.Name().Equals(newKey.Name())) {
    if (t.jnxOverlays.count(newKey) != 0) throw KeyExists_t(newKey, gcDatabaseSource, 3110);
  } else if (oldKey.Name().Str() == newKey.Name().Str()) {
    return;
  }
  auto found = t.jnxOverlays.find(oldKey);
  if (found == t.jnxOverlays.end()) throw KeyNotFound_t(oldKey.String(), gcDatabaseSource, 3124);
  StartTransaction();
  TableChanges(tables::jnx_overlays);
  Record(JovlChangeKey_t(*this, oldKey, newKey));
  JnxOverlayData_t const overlay = found->second;
  t.jnxOverlays.erase(found);
  t.jnxOverlays.insert({newKey, overlay});
  t.broadcaster.jovl_change_key(oldKey, newKey);
}

// With record false no transaction starts, and the overlay's file may be cleaned up along with the
// entry.
std::size_t Database_t::PerformJovlErase(JnxOverlayDataId_t& key, JnxOverlayData_t& overlay, bool record) {
  DatabaseTables_t& t = *mTables;
  if (record) StartTransaction();
  TableChanges(tables::jnx_overlays);
  if (!record && overlay.JnxFilePath().IsKnown()) {
    bool usedElsewhere = false;
    for (auto const& entry : t.jnxOverlays) {
      // The overlay itself is still in the table during this scan, so it is left out by name. If A
      // and B share one path, erasing A keeps the file, and erasing B afterwards cleans it up.
      if (!entry.first.Name().Equals(key.Name()) && entry.second.JnxFilePath().IsKnown() &&
          entry.second.JnxFilePath().Value() == overlay.JnxFilePath().Value())
        usedElsewhere = true;
    }
    // An erase that is not journaled can never be undone.
    if (!usedElsewhere) overlay.CleanupJnxFile();
  }
  return t.jnxOverlays.erase(key);
}

// Listeners are told of an erase whether or not it is recorded; the flag affects the transaction,
// the journal entry and the file cleanup.
std::size_t Database_t::jovl_erase(JnxOverlayDataId_t const& key, bool record) {
  DatabaseTables_t& t = *mTables;
  auto found = t.jnxOverlays.find(key);
  if (found == t.jnxOverlays.end()) return 0;
  JnxOverlayDataId_t stored = found->first;
  JnxOverlayData_t overlay = found->second;
  std::size_t const count = PerformJovlErase(stored, overlay, record);
  if (count == 1) {
    NotifyThenRecord([&] { t.broadcaster.jovl_erase(key); },
                     [&] {
                       if (record) Record(JovlErase_t(*this, stored, overlay));
                     });
  }
  return count;
}

// Scans all overlays and compares the path text exactly, so two spellings of one path count as
// different. Overlays without a known path are passed over.
bool Database_t::JnxFileIsUsed(std::wstring const& path) const {
  for (auto const& entry : mTables->jnxOverlays) {
    if (entry.second.JnxFilePath().IsKnown() && entry.second.JnxFilePath().Value() == path) return true;
  }
  return false;
}

}  // namespace gdb
