// The importer of older record files: the record loop, the waypoint-key conflicts with
// the re-pointing of routes, and the conversion into current items at the end.
#include "GDB_Import100to143.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "BASE_Exception.h"
#include "BIN_Record.h"
#include "DOC_Document.h"
#include "GDB_DatabaseExceptions.h"
#include "GDB_DatabaseTables.h"
#include "GDB_OldOverlay.h"
#include "GDB_OldTrack.h"
#include "WIN_FileOps.h"

namespace gdb {

namespace gdb_import_100_to_143 {

// Read100to143 asserts on anything above this instead of throwing Bad: a newer version here means
// the wrong reader was called, not that the file is damaged.
constexpr unsigned short gcLastOldVersion = 143;
// Above this version a file must carry the end text in an "X" record. A version 129 file without
// it is refused, while a version 128 file without it still loads.
constexpr unsigned short gcLastEndOptionalVersion = 128;
// The first data version whose old overlay records follow the items they list.
constexpr unsigned short gcFirstLookedUpOverlayVersion = 128;
// The data version whose writer stored tile paths that no longer hold.
constexpr unsigned short gcTilePathVersion = 131;
// The last data version whose KML overlay boxes ignore rotated ground overlays.
constexpr unsigned short gcLastUnboxedRotationVersion = 137;
// The last data version whose ground overlays keep draw orders of their own.
constexpr unsigned short gcLastFreeDrawOrderVersion = 139;
// Both bounds are inclusive: RepairDrawOrders clamps into them, so a stored 250 becomes 100 and a
// stored -3 becomes 0.
constexpr int32_t gcFirstDrawOrder = 0;
constexpr int32_t gcLastDrawOrder = 100;
constexpr char gcEndText[] = "EndOfFile";
constexpr char gcImportSource[] = "libs/GDB/impl/GDB_Import100to143";

// The number is a fixed label for one failing check, not a position in the source. Each check has
// its own, so a reported number leads to the exact place; keep it unchanged when code moves, and
// give a new check a number not yet in use.
[[noreturn]] void Bad(std::uint16_t line) { throw BadStream_t(gcImportSource, line); }

unsigned short ImportVersion(doc::Input_t const& in) { return in.Info().DataVersion().Version().Value(); }

// A payload read into freshly made objects must leave its record's input readable.
void CheckPayload(doc::Input_t& body, std::uint16_t line) {
  // Runs after the key and the value are read and before either goes into a table, so a record cut
  // short throws here instead of leaving a half-filled entry behind.
  if (!body.Stream().good()) Bad(line);
}

// The relative path "GcsOverlays/<folder text>/<tile key>", unset when it would leave
// the "GcsOverlays" folder (an absolute part or a ".." segment in either text).
std::optional<std::wstring> TileCandidate(std::wstring const& folderText, std::string const& tileKey) {
  // The key is widened byte by byte through unsigned char, so a byte of 0x80 or more stays a
  // positive code instead of being sign-extended into a different character.
  std::wstring key;
  for (unsigned char c : tileKey) key.push_back(static_cast<wchar_t>(c));
  std::wstring const* const parts[] = {&folderText, &key};
  for (std::wstring const* part : parts) {
    // A leading slash would make the part absolute. An empty part passes this test and the segment
    // test below.
    if (!part->empty() && part->front() == L'/') return std::nullopt;
    std::size_t begin = 0;
    for (;;) {
      std::size_t const end = part->find(L'/', begin);
      // Whole segments are compared, so "a/../b" is rejected while "a..b" is accepted. The last
      // segment has no slash after it, and npos then makes the comparison run to the end of the
      // text.
      if (part->compare(begin, end == std::wstring::npos ? std::wstring::npos : end - begin, L"..") == 0)
        return std::nullopt;
      if (end == std::wstring::npos) break;
      begin = end + 1;
    }
  }
  return gcGcsOverlaysFolder + L"/" + folderText + L"/" + key;
}

}  // namespace gdb_import_100_to_143

// Compares the name texts of the old and new keys; a pair whose names are the same does not count,
// and an empty table gives false.
bool NewWaypointIdsTable_t::HasConvertedPoints() const {
  for (auto const& entry : *this) {
    if (entry.first.name.Str() != entry.second.name.Str()) return true;
  }
  return false;
}

Import100to143_t::Import100to143_t(Database_t& database) : mDatabase(database) { mWaypoints.unnamedCounter = 1; }

// Routes and waypoints are converted only after Read100to143 returns, because until then a
// waypoint may still get a new key and routes may still be re-pointed to it. A refused file throws
// before this point, so none of its routes or waypoints reach the database tables, although
// tracks, maps and overlays read earlier are already in theirs.
void Import100to143_t::read(doc::Input_t& in) {
  Read100to143(in);
  DatabaseTables_t& t = *mDatabase.mTables;
  for (auto& entry : mRoutes) {
    Route_t route(entry.second, mWaypoints);
    mDatabase.TableChanges(tables::routes);
    t.routes.insert({entry.first, route});
  }
  for (auto const& entry : mWaypoints) {
    // Route nodes stay out of the waypoint table. They are still in mWaypoints while the routes
    // above are built from it, so they must not be removed before that.
    if (entry.first.IsRouteNode()) continue;
    WaypointId_t key(entry.first, entry.second);
    Waypoint_t waypoint(entry.first, entry.second);
    mDatabase.TableChanges(tables::waypoints);
    // If the converted key is already in the table, the earlier entry stays and the side file
    // names are not added again. They are taken from the stored copy, not from the local one.
    auto inserted = t.waypoints.insert({key, waypoint});
    if (inserted.second) t.sideFileNames.Add(inserted.first->second);
  }
  // Built last, from the finished route table, so the index uses the keys of the converted via
  // points and not those of the old records.
  for (auto const& entry : t.routes) {
    for (auto via = entry.second.via_begin(); via != entry.second.via_end(); ++via)
      t.waypointToRoute.insert({via->via.WaypointId(), entry.first});
  }
}

// Most kinds go straight into the database tables, but waypoints and routes gather in mWaypoints
// and mRoutes, as their keys can still change. Colliding waypoints wait in conflicts until the
// next route or the end of the stream. The checks depend on record order: waypoints come before
// the routes using them, routes before the "0" record, and tiles before their "J" overlay. The
// repairs need complete tables, so they follow the loop.
void Import100to143_t::Read100to143(doc::Input_t& in) {
  using namespace gdb_import_100_to_143;
  unsigned short const version = ImportVersion(in);
  if (version > gcLastOldVersion) base::except::Assert_t(gcImportSource, 100);
  DatabaseTables_t& t = *mDatabase.mTables;
  ConflictMap_t conflicts;
  NewWaypointIdsTable_t newIds;
  bool endOfFile = false;
  bool taken = false;
  bin::istream& stream = in.Stream();
  for (;;) {
    bin::record_t record(0);
    stream >> record;
    // Ends the loop both at the plain end of the stream and on a read failure; the error bit
    // tested at the end of the method tells the two apart.
    if (!stream.good()) break;
    // The payload is read through an input of its own, so bytes a case leaves unread do not shift
    // the start of the next record.
    doc::Input_t body(record, in.Info(), in.Flag(), in.Folder());
    switch (record.type()) {
      case 'W': {
        WaypointId100to143_t key{Name_t()};
        Waypoint100to143_t waypoint;
        key.Read(body);
        waypoint.Read(body);
        CheckPayload(body, 110);
        wpt_insert_cnvrt(key, waypoint, conflicts);
        taken = true;
        break;
      }
      case 'R': {
        RouteId_t key;
        Route100to143_t route;
        key.Read(body);
        route.Read(body);
        CheckPayload(body, 120);
        rte_insert_cnvrt(conflicts, newIds, key, route);
        taken = true;
        break;
      }
      case 'T': {
        TrackId_t key;
        Track100to143_t old;
        key.Read(body);
        old.Read(body);
        CheckPayload(body, 130);
        mDatabase.TableChanges(tables::tracks);
        auto const inserted = t.tracks.emplace(key, Track_t(old));
        // A repeated track key refuses the file, unlike a repeated route key, which gets a new
        // name in rte_insert_cnvrt.
        if (!inserted.second) Bad(131);
        t.sideFileNames.Add(inserted.first->second);
        taken = true;
        break;
      }
      case '0': {
        Route0_t entry;
        entry.Read(body);
        CheckPayload(body, 140);
        // At most one such record is accepted, and it must name a route already read. The lookup
        // uses the keys as stored in mRoutes, thus after any renaming of a repeated route.
        if (!t.route0.empty() || mRoutes.count(entry.RouteId()) == 0) Bad(141);
        mDatabase.TableChanges(tables::route0);
        t.route0.push_back(entry);
        taken = true;
        break;
      }
      case 'L': {
        Map_t map;
        map.Read(body);
        CheckPayload(body, 150);
        mDatabase.TableChanges(tables::maps);
        if (!t.maps.insert(map).second) Bad(151);
        taken = true;
        break;
      }
      case 'V': {
        Volume_t volume;
        // Set before the read: setting it afterwards would override whatever the payload says.
        volume.SetAutoLabel(true);
        volume.Read(body);
        CheckPayload(body, 160);
        // Replaces the first entry in place, so the table must already hold one. With several "V"
        // records the last one wins.
        t.volumes.front() = volume;
        taken = true;
        break;
      }
      case 'X': {
        std::string text;
        body.Stream() >> text;
        // The loop goes on after the end text, and a later "X" record with another text sets this
        // back to false. The record does not count as taken, so a file holding nothing else is
        // refused at the end.
        endOfFile = text == gcEndText;
        break;
      }
      case 'j': {
        JnxTileId_t key;
        JnxTile_t tile;
        key.Read(body);
        tile.Read(body);
        CheckPayload(body, 170);
        mDatabase.TableChanges(tables::jnx_tiles);
        if (!t.jnxTiles.insert({key, tile}).second) Bad(171);
        taken = true;
        break;
      }
      case 'k': {
        KmlGroundOverlayId_t key;
        KmlGroundOverlay_t overlay;
        key.Read(body);
        overlay.Read(body);
        CheckPayload(body, 180);
        mDatabase.TableChanges(tables::kml_ground_overlays);
        if (!t.groundOverlays.insert({key, overlay}).second) Bad(181);
        taken = true;
        break;
      }
      case 'J': {
        JnxOverlayDataId_t key;
        JnxOverlayData_t overlay;
        key.Read(body);
        overlay.Read(body);
        CheckPayload(body, 190);
        // Stays true only while every listed tile has a source text; one empty text clears it for
        // the whole overlay. An overlay that lists no tiles keeps true.
        bool addressed = true;
        for (JnxTileId_t const& tileKey : overlay.TileKeys()) {
          auto found = t.jnxTiles.find(tileKey);
          if (found == t.jnxTiles.end()) Bad(191);
          if (found->second.SourceText().empty()) addressed = false;
          t.tileToOverlay.insert({tileKey, key});
        }
        overlay.FlagA(addressed);
        mDatabase.TableChanges(tables::jnx_overlays);
        if (t.jnxOverlays.count(key) != 0) Bad(192);
        t.jnxOverlays.insert({key, overlay});
        taken = true;
        break;
      }
      case 'K': {
        KmlOverlayDataId_t key;
        KmlOverlayData_t overlay;
        key.Read(body);
        overlay.Read(body);
        CheckPayload(body, 200);
        mDatabase.TableChanges(tables::kml_overlays);
        if (t.kmlOverlays.count(key) != 0) Bad(201);
        t.kmlOverlays.insert({key, overlay});
        for (KmlGroundOverlayId_t const& ground : overlay.GroundOverlays()) {
          if (t.groundOverlays.count(ground) == 0) Bad(202);
          t.groundOverlayToOverlay.insert({ground, key});
        }
        taken = true;
        break;
      }
      case 'G': {
        OldGroundOverlayId_t key;
        OldGroundOverlay_t old;
        key.Read(body);
        old.Read(body);
        CheckPayload(body, 210);
        // One old record kind holds both sorts of overlay piece: known JNX metadata makes it a
        // tile, anything else a KML ground overlay. The "O" case below splits the overlays in the
        // same way.
        if (old.jnxTileMetadata.IsKnown()) {
          JnxTile_t tile(old);
          // A tile without an image path could not be written again.
          if (tile.RelativeImagePath().empty()) Bad(213);
          mDatabase.TableChanges(tables::jnx_tiles);
          if (!t.jnxTiles.insert({JnxTileId_t(key), tile}).second) Bad(211);
        } else {
          mDatabase.TableChanges(tables::kml_ground_overlays);
          if (!t.groundOverlays.insert({KmlGroundOverlayId_t(key), KmlGroundOverlay_t(old)}).second) Bad(212);
        }
        taken = true;
        break;
      }
      case 'O': {
        OldOverlayDataId_t key;
        OldOverlayData_t old;
        key.Read(body);
        old.Read(body);
        CheckPayload(body, 220);
        // Up to data version 127 the writers stored overlays before their ground
        // overlays: the listed keys are indexed without being looked up.
        bool const lookUp = version >= gcFirstLookedUpOverlayVersion;
        if (old.jnxMetadata.IsKnown()) {
          JnxOverlayDataId_t const jnxKey(key);
          JnxOverlayData_t overlay(old);
          if (t.jnxOverlays.count(jnxKey) != 0) Bad(221);
          // Without the lookup no tile can clear this, so overlays from versions up to 127 end up
          // with true whatever their tiles hold.
          bool addressed = true;
          for (JnxTileId_t const& tileKey : overlay.TileKeys()) {
            if (lookUp) {
              auto found = t.jnxTiles.find(tileKey);
              if (found == t.jnxTiles.end()) Bad(222);
              if (found->second.SourceText().empty()) addressed = false;
            }
            t.tileToOverlay.insert({tileKey, jnxKey});
          }
          overlay.FlagA(addressed);
          mDatabase.TableChanges(tables::jnx_overlays);
          t.jnxOverlays.insert({jnxKey, overlay});
        } else {
          KmlOverlayDataId_t const kmlKey(key);
          KmlOverlayData_t overlay(old);
          if (t.kmlOverlays.count(kmlKey) != 0) Bad(223);
          mDatabase.TableChanges(tables::kml_overlays);
          t.kmlOverlays.insert({kmlKey, overlay});
          for (KmlGroundOverlayId_t const& ground : overlay.GroundOverlays()) {
            if (lookUp && t.groundOverlays.count(ground) == 0) Bad(224);
            t.groundOverlayToOverlay.insert({ground, kmlKey});
          }
        }
        taken = true;
        break;
      }
      default:
        // A kind this reader does not know: skipped, payload and all.
        break;
    }
  }
  if (version > gcLastEndOptionalVersion && !endOfFile) Bad(300);
  // Needed when no route followed the last colliding waypoint, as in a file without routes;
  // otherwise those waypoints would be lost.
  if (!conflicts.empty()) ResolveConflicts(conflicts, newIds);
  // The tile paths of version 131 are mended first: the counts look for each completed
  // tile's image where its path now leads, not where the stored path pointed.
  if (version == gcTilePathVersion) RepairTilePaths();
  RepairTileCounts();
  // The limits overlap: version 131 gets all four repairs, version 138 the counts and the draw
  // orders, and version 140 the counts alone.
  if (version <= gcLastUnboxedRotationVersion) RepairKmlOverlayBoxes();
  if (version <= gcLastFreeDrawOrderVersion) RepairDrawOrders();
  // A stream that broke off with an error is refused even if every record before it was good, and
  // so is a file from which no record was taken.
  if ((stream.rdstate() & bin::ios::errorbit) != 0 || !taken) Bad(310);
}

// The first waypoint with a key goes into mWaypoints. A later one that the map finds equal is
// refused if OldStyleEquals agrees, since it is then a real duplicate; if not, the two were
// distinct under the old comparison, and the later one waits in conflicts for a new key.
void Import100to143_t::wpt_insert_cnvrt(WaypointId100to143_t const& key, Waypoint100to143_t const& waypoint,
                                        ConflictMap_t& conflicts) {
  using namespace gdb_import_100_to_143;
  auto found = mWaypoints.find(key);
  if (found == mWaypoints.end()) {
    if (!mWaypoints.insert({key, waypoint}).second) Bad(400);
    return;
  }
  if (found->first.OldStyleEquals(key)) Bad(401);
  if (!conflicts.insert({key, waypoint}).second) Bad(402);
}

// The order matters: renaming fills newIds, ConvertRoute then applies it to this route, and only
// after that are the points checked against mWaypoints. Later routes skip the renaming but are
// still converted, because newIds is kept for the whole read.
void Import100to143_t::rte_insert_cnvrt(ConflictMap_t& conflicts, NewWaypointIdsTable_t& newIds, RouteId_t& key,
                                        Route100to143_t& route) {
  using namespace gdb_import_100_to_143;
  if (!conflicts.empty()) ResolveConflicts(conflicts, newIds);
  if (!newIds.empty()) ConvertRoute(newIds, route);
  // The key is changed in place, so the insertion below uses the new name.
  if (mRoutes.count(key) != 0) rte_unique_key(key);
  if (route.waypoints.empty()) Bad(500);
  // Checked after the conversion, as a re-pointed key has to be found too. A route that comes
  // before one of its waypoints is refused.
  for (RouteWaypoint100to143_t const& point : route.waypoints) {
    if (mWaypoints.count(point.key) == 0) Bad(501);
  }
  if (!mRoutes.insert({key, route}).second) Bad(502);
}

// Both callers make sure that conflicts is not empty, which ConvertBadWaypointIds asserts.
void Import100to143_t::ResolveConflicts(ConflictMap_t& conflicts, NewWaypointIdsTable_t& newIds) {
  // Conflicts are renamed in one batch. A colliding waypoint read after the batch has run
  // (a "W" record after an "R" record that renamed) comes from the file, so it refuses
  // the file rather than ending the program on the batch's precondition.
  if (!newIds.empty()) gdb_import_100_to_143::Bad(590);
  ConvertBadWaypointIds(conflicts, newIds);
}

// Moves each waiting waypoint into mWaypoints under a new key and records old key to new key in
// newIds. The waypoint that held the key first keeps it, but routes using the old key in its old
// form are led to the renamed one through newIds.
void Import100to143_t::ConvertBadWaypointIds(ConflictMap_t& conflicts, NewWaypointIdsTable_t& newIds) {
  using namespace gdb_import_100_to_143;
  if (conflicts.empty()) base::except::Assert_t(gcImportSource, 600);
  if (!newIds.empty()) base::except::Assert_t(gcImportSource, 601);
  while (!conflicts.empty()) {
    auto first = conflicts.begin();
    // A copy, because the original key is still needed below as the search key in newIds. The
    // entry is erased last, since first refers to it until then.
    WaypointId100to143_t renamed = first->first;
    wpt_unique_key(renamed);
    if (!mWaypoints.insert({renamed, first->second}).second) Bad(602);
    newIds.insert({first->first, renamed});
    conflicts.erase(first);
  }
}

// Points whose key is not in newIds keep it. Each point is looked up once, so a key that has just
// been replaced is not replaced again.
void Import100to143_t::ConvertRoute(NewWaypointIdsTable_t& newIds, Route100to143_t& route) {
  using namespace gdb_import_100_to_143;
  if (newIds.empty()) base::except::Assert_t(gcImportSource, 700);
  for (RouteWaypoint100to143_t& point : route.waypoints) {
    auto found = newIds.find(point.key);
    if (found != newIds.end()) point.key = found->second;
  }
}

// Called when the key is already taken, so it adds a suffix without trying the bare name. With
// "Home" and "Home-1" in mRoutes, a further "Home" becomes "Home-2". The suffix is always put on
// the original name, so suffixes do not pile up as in "Home-1-1".
void Import100to143_t::rte_unique_key(RouteId_t& key) const {
  std::wstring const name = key.Name().Str();
  for (unsigned long long n = 1;; ++n) {
    key = RouteId_t(Name_t(name + L"-" + std::to_wstring(n)));
    if (mRoutes.count(key) == 0) return;
  }
}

// Recounts from the tiles and the files on disk rather than relying on the stored numbers. The
// first pass gathers counts per overlay and resets completed tiles whose image is gone; the second
// writes them back. An overlay without tiles gets no entry in counts and keeps its stored numbers.
void Import100to143_t::RepairTileCounts() {
  using namespace gdb_import_100_to_143;
  DatabaseTables_t& t = *mDatabase.mTables;
  struct Counts_t {
    int32_t total = 0;
    int32_t complete = 0;
    int32_t failed = 0;
    bool imageMissing = false;
  };
  std::map<JnxOverlayDataId_t, Counts_t> counts;
  for (auto& [tileKey, tile] : t.jnxTiles) {
    std::set<JnxOverlayDataId_t> const overlays = mDatabase.jovl_find(tileKey);
    // A tile that belongs to no overlay refuses the file.
    if (overlays.empty()) Bad(800);
    for (JnxOverlayDataId_t const& overlayKey : overlays) {
      if (t.jnxOverlays.count(overlayKey) == 0) continue;
      Counts_t& c = counts[overlayKey];
      ++c.total;
      // Read again for each overlay: after a reset the later overlays count the tile
      // only in their totals.
      if (tile.DownloadState() == JnxTile_t::Failed) ++c.failed;
      if (tile.DownloadState() == JnxTile_t::Completed) {
        if (win::FileExists(tile.ImagePath())) {
          ++c.complete;
        } else {
          tile.DownloadState(JnxTile_t::NotStarted);
          c.imageMissing = true;
        }
      }
    }
  }
  // The overlay table files its entries by their boxes: a changed entry goes in anew.
  for (auto const& [overlayKey, c] : counts) {
    auto found = t.jnxOverlays.find(overlayKey);
    // A copy, because the entry it comes from is erased before the changed one goes in.
    JnxOverlayData_t overlay = found->second;
    overlay.TileCounts(c.total, c.complete, c.failed);
    if (c.imageMissing) overlay.DownloadState(JnxOverlayData_t::gcDownloadNotFinished);
    t.jnxOverlays.erase(found);
    t.jnxOverlays.insert({overlayKey, overlay});
  }
}

// For each tile, tries the folder of every overlay that lists it, in key order, and takes the
// first path where an image exists. If there is none, the first overlay's path is set anyway, and
// RepairTileCounts then resets the tile if it was marked completed.
void Import100to143_t::RepairTilePaths() {
  using namespace gdb_import_100_to_143;
  DatabaseTables_t& t = *mDatabase.mTables;
  std::wstring const& root = JnxTile_t::RelativePathRoot();
  for (auto& [tileKey, tile] : t.jnxTiles) {
    std::set<JnxOverlayDataId_t> const overlays = mDatabase.jovl_find(tileKey);
    if (overlays.empty()) Bad(810);
    bool placed = false;
    for (JnxOverlayDataId_t const& overlayKey : overlays) {
      auto overlay = t.jnxOverlays.find(overlayKey);
      if (overlay == t.jnxOverlays.end()) continue;
      std::optional<std::wstring> const candidate = TileCandidate(overlay->second.Text1(), tileKey.Key());
      // A path that TileCandidate rejects is passed over here, as another overlay may still give a
      // usable one; in the fallback below the same rejection refuses the file. The root is added
      // just for the file test, and the path is stored without it.
      if (!candidate || !win::FileExists(root + *candidate)) continue;
      tile.SetImagePath(*candidate, true);
      placed = true;
      break;
    }
    if (placed) continue;
    auto first = t.jnxOverlays.find(*overlays.begin());
    if (first == t.jnxOverlays.end()) Bad(811);
    std::optional<std::wstring> const fallback = TileCandidate(first->second.Text1(), tileKey.Key());
    if (!fallback) Bad(812);
    tile.SetImagePath(*fallback, true);
  }
}

// Rebuilds each overlay that lists at least one rotated ground overlay, with the union of its
// ground overlays' boxes as the new box. Other overlays keep theirs, but their ground overlays are
// checked all the same, so a missing one refuses the file even when nothing is rotated.
void Import100to143_t::RepairKmlOverlayBoxes() {
  using namespace gdb_import_100_to_143;
  DatabaseTables_t& t = *mDatabase.mTables;
  std::vector<std::pair<KmlOverlayDataId_t, KmlOverlayData_t>> rebuilt;
  for (auto const& [overlayKey, overlay] : t.kmlOverlays) {
    if (overlay.GroundOverlays().empty()) continue;
    KmlOverlayData_t::GroundOverlayList_t pairs;
    geo::Box_t box;
    bool rotated = false;
    for (KmlGroundOverlayId_t const& groundKey : overlay.GroundOverlays()) {
      auto ground = t.groundOverlays.find(groundKey);
      // Only overlay records below data version 128 can list a ground overlay the file
      // does not hold; such a file is damaged.
      if (ground == t.groundOverlays.end()) Bad(820);
      try {
        box = box.Union(ground->second.BoundingBox());
        // A rotation that is not a number counts as a rotation.
        rotated = rotated || !(ground->second.Rotation() == 0);
      } catch (base::except::OutOfRange_t const&) {
        // A ground overlay without a complete lat/lon box has no place on the map.
        Bad(821);
      }
      pairs.emplace_back(groundKey, ground->second);
    }
    // Made anew: the fields the constructor does not take start as in a new entry.
    if (rotated) rebuilt.emplace_back(overlayKey, KmlOverlayData_t(pairs, box, overlay.FolderPath()));
  }
  // Done after the walk, since erasing the entry being visited would break the loop over the
  // table. The old entry has to go first, as its key is still taken.
  for (auto const& entry : rebuilt) {
    t.kmlOverlays.erase(t.kmlOverlays.find(entry.first));
    t.kmlOverlays.insert(entry);
  }
}

// Gives every ground overlay one common draw order: the first known one in table order, clamped,
// or the default if none is known. With orders unknown, 250 and 7, all three end up with 100, and
// the 7 is dropped.
void Import100to143_t::RepairDrawOrders() {
  using namespace gdb_import_100_to_143;
  DatabaseTables_t& t = *mDatabase.mTables;
  int32_t order = KmlOverlayData_t::gcDefaultDrawOrder;
  for (auto const& entry : t.groundOverlays) {
    if (!entry.second.DrawOrder().IsKnown()) continue;
    order = std::clamp(entry.second.DrawOrder().Value(), gcFirstDrawOrder, gcLastDrawOrder);
    break;
  }
  for (auto& entry : t.groundOverlays) entry.second.DrawOrder(glo::Optional_t<int32_t>(order));
}

}  // namespace gdb
