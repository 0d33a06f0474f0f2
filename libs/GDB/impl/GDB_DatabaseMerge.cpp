// The database members that take over the items of another database, and those that
// adopt side files lying outside the workspace into the workspace's folders.
#include <string>

#include "BASE_Exception.h"
#include "GDB_Database.h"
#include "GDB_DatabaseMerge.h"
#include "GDB_DatabaseTables.h"
#include "GDB_GeocacheData.h"
#include "GDB_GeocacheVisit.h"
#include "GDB_JnxOverlayData.h"
#include "GDB_JnxOverlayDataId.h"
#include "GDB_KmlGroundOverlay.h"
#include "GDB_KmlOverlayData.h"
#include "GDB_Map.h"
#include "GDB_Route.h"
#include "GDB_RouteId.h"
#include "GDB_SideFileFolders.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "WIN_FileCopy.h"
#include "WIN_FileOps.h"
#include "WIN_Workspace.h"

namespace gdb {

namespace gdb_database_merge {

// Merges another database into this one table by table: an item whose key is free goes in, an
// equal one is skipped, and a clash is either settled by renaming or returned as a conflict for
// the caller. Waypoints and routes are tied together by the waypoint remap, which the user
// waypoint merge fills and the route merge reads and extends, so waypoints go first and both get
// the same map. The two FromTemp methods work on this database alone: they gather keys, copy
// outside files into its folders and then update the items with the new paths.
constexpr Symbol_t gcGeocacheSymbol = Symbol_t(117);
constexpr Symbol_t gcGeocacheFoundSymbol = Symbol_t(118);

bool IsUser(WaypointId_t const& key) { return key.Type().IsUser(); }
bool HasType(WaypointId_t const& key, int type) { return key.Type().Type() == type; }
WaypointType_t TypeZero() { return WaypointType_t(WaypointType_t::Type_t(0)); }

// The greatest log date text of the waypoint's geocache (wide-string order); empty without
// geocache data or logs.
std::wstring LatestTimestamp(Waypoint_t const& waypoint) {
  std::wstring latest;
  if (!waypoint.GeocacheData().IsKnown()) return latest;
  // The comparison is by text, so a later day wins where the format sorts that way: "2020-01-10"
  // beats "2020-01-02".
  for (GeocacheData_t::Log_t const& log : waypoint.GeocacheData().Value().Logs())
    if (log.date > latest) latest = log.date;
  return latest;
}

// The normalized workspace path; a path lies outside when it does not contain it.
struct Workspace_t {
  // Both the root and the tested path go through NormalizePath, so that differences in spelling do
  // not make an inside path look foreign.
  std::wstring root = win::NormalizePath(win::AppWorkspace());
  bool Outside(std::wstring const& path) const {
    // An empty path counts as not outside, which lets callers pass absent paths without a check of
    // their own.
    return !path.empty() && win::NormalizePath(path).find(root) == std::wstring::npos;
  }
};

// The file name of a path (after the last "/") split into base name and extension (from
// its last ".", the dot included).
std::pair<std::wstring, std::wstring> BaseAndExtension(std::wstring const& path) {
  // Either slash ends the folder part, so paths in both styles are split alike.
  std::size_t const slash = path.find_last_of(L"/\\");
  std::wstring const name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  std::size_t const dot = name.rfind(L'.');
  // A leading dot does not start an extension: ".jpg" stays whole as the base name, while
  // "a.tar.gz" gives "a.tar" and ".gz".
  if (dot == std::wstring::npos || dot == 0) return {name, std::wstring()};
  return {name.substr(0, dot), name.substr(dot)};
}

// Copies the file to the target without overwriting (its folders made). True when the
// target holds the file afterwards: a target that exists already is taken as it is.
bool AdoptFile(std::wstring const& source, std::wstring const& target) {
  // Without a source file the answer is false, even if the target exists.
  if (!win::FileExists(source)) return false;
  win::EnsureValidPath(target);
  win::CopyFileDontOverwrite(source, target);
  return win::FileExists(target);
}

}  // namespace gdb_database_merge

namespace mrg = gdb_database_merge;

// Tracks that differ from the one here under the same key are left alone on both sides and
// reported; near-equal ones count as already merged.
std::set<TrackId_t> Database_t::merge_trks(Database_t const& source) {
  std::set<TrackId_t> conflicts;
  for (auto entry = source.trk_begin(); entry != source.trk_end(); ++entry) {
    auto const here = trk_find(entry->first);
    if (here == trk_end())
      trk_insert(entry->first, entry->second);
    else if (!entry->second.FuzzyEquals(here->second))
      conflicts.insert(entry->first);
  }
  return conflicts;
}

std::set<WaypointId_t> Database_t::merge_usr_wpts(Database_t const& source, WaypointRemap_t& remap) {
  std::set<WaypointId_t> conflicts;
  for (auto entry = source.wpt_begin(); entry != source.wpt_end(); ++entry) {
    // The iterator is passed on by reference, and the conflict handler may point it at the entry
    // it has stored.
    auto here = wpt_find(entry->first);
    if (here == wpt_end()) {
      MergeUserWaypointsInsert(entry);
    } else {
      std::set<WaypointId_t> const reported = MergeUserWaypointsConflict(source, entry, here, remap);
      conflicts.insert(reported.begin(), reported.end());
    }
  }
  return conflicts;
}

// Inserts a waypoint whose key is free here, by type. Waypoints that fit none of the three cases
// are passed over; they come in through MergeRoutePoints if a merged route uses them.
void Database_t::MergeUserWaypointsInsert(wpt_iterator const& sourceEntry) {
  WaypointId_t const& key = sourceEntry->first;
  if (mrg::HasType(key, 17)) {
    Waypoint_t copy = sourceEntry->second;
    if (copy.GeocacheData().IsKnown()) geocache_merge_manage_symbol(sourceEntry, copy);
    wpt_insert(key, copy);
  } else if (mrg::HasType(key, 18)) {
    // Type 18 is not kept: the waypoint is stored under type zero with the same name and flag.
    wpt_insert(WaypointId_t(key.Name(), mrg::TypeZero(), key.Flag()), sourceEntry->second);
  } else if (mrg::IsUser(key)) {
    wpt_insert(key, sourceEntry->second);
  }
}

// Sets the symbol from the visits of this database, not of the source, and changes only the
// waypoint passed in. A geocache without a visit, or whose latest visit is not a find, gets the
// plain geocache symbol.
void Database_t::geocache_merge_manage_symbol(wpt_iterator const& sourceEntry, Waypoint_t& waypoint) const {
  auto const latest = visit_find_latest_for_geocache(sourceEntry->first);
  bool const found = latest != Visits().end() && latest->second.VisitType() == GeocacheVisit_t::Found;
  waypoint.Symbol(found ? mrg::gcGeocacheFoundSymbol : mrg::gcGeocacheSymbol);
  waypoint.UpdateTimeStamp();
}

// Settles a clash between a source waypoint and the one here. The result holds the source key when
// a differing user waypoint meets a user or read-only waypoint here, which the caller must decide;
// otherwise it is empty because the case was handled or noted in the remap.
std::set<WaypointId_t> Database_t::MergeUserWaypointsConflict(Database_t const& source, wpt_iterator const& sourceEntry,
                                                              wpt_iterator& destinationEntry, WaypointRemap_t& remap) {
  Waypoint_t const& s = sourceEntry->second;
  // Key and waypoint are copied because the steps below rename or overwrite the entry the iterator
  // points to.
  WaypointId_t const kd = destinationEntry->first;
  Waypoint_t const d = destinationEntry->second;
  Waypoint_t w = d;
  WaypointId_t k = sourceEntry->first;

  // Geocaches: the newer logs win; the symbol follows this database's visits.
  if (w.GeocacheData().IsKnown() || s.GeocacheData().IsKnown()) {
    geocache_merge_manage_symbol(sourceEntry, w);
    // On a tie the source wins. That covers two waypoints without logs, so source geocache data
    // also reaches a waypoint here that had none. If the source has no geocache data, only the
    // symbol and time stamp change.
    if (s.GeocacheData().IsKnown() && mrg::LatestTimestamp(s) >= mrg::LatestTimestamp(w)) {
      w.GeocacheData(s.GeocacheData());
      w.Links(s.Links());
      w.Position(s.Position());
      w.UpdateTimeStamp();
    }
    destinationEntry = wpt_update(k, w, true);
    return {};
  }

  if (s.FuzzyEquals(d)) {
    // Alike but for the user type: the destination takes the source's name and type.
    if (mrg::IsUser(k) && !k.Type().Equals(kd.Type())) {
      // A read-only waypoint here cannot be renamed, so the source waypoint goes in beside it
      // under a unique key.
      if (kd.Flag())
        MergeWaypointUniqueKey(k, s, source, *this, remap);
      else
        wpt_change_key_helper(kd, k, true);
    }
    return {};
  }

  // Type 18 becomes type zero before the user test, matching the form in which
  // MergeUserWaypointsInsert stores it.
  if (mrg::HasType(k, 18)) k.Type(mrg::TypeZero());
  if (mrg::IsUser(k)) {
    if (mrg::IsUser(kd) || kd.Flag()) return {k};
    // At the same position the map waypoint here is simply overwritten by the user waypoint, with
    // no numbered copy.
    if (s.PositionFuzzyEquals(d)) {
      destinationEntry = wpt_update(k, s, true);
      WaypointId_t const stored = destinationEntry->first;
      // The update can leave the stored key with its old type; the key is then changed separately
      // and the entry looked up again under it.
      if (!k.Type().Equals(stored.Type())) {
        wpt_change_key_helper(stored, k, true);
        destinationEntry = wpt_find(k);
      }
    } else {
      // The map waypoint steps aside under a free numbered name; the user waypoint takes
      // the name.
      WaypointId_t moved = kd;
      // The new name must be free in both databases, or it could collide with a source waypoint
      // merged later.
      GloballyUniqueWptKey(moved, {this, &source});
      wpt_change_key(kd, moved);
      destinationEntry = wpt_insert(k, s);
    }
    return {};
  }
  // A map waypoint at another position is not merged yet. An entry with no value marks the key as
  // clashing, and MergeRoutePoints decides once a route uses it. As emplace keeps existing
  // entries, a replacement already known is not lost.
  if (!s.PositionFuzzyEquals(d)) remap.emplace(k, glo::Optional_t<WaypointId_t>());
  return {};
}

// Makes each point of the route, a copy owned by the caller, refer to a waypoint of this database,
// inserting, updating or renaming waypoints as needed. The point's key is rewritten when its
// waypoint ends up under another one.
void Database_t::MergeRoutePoints(Database_t const& source, Route_t& route, WaypointRemap_t& remap, bool autoNamed) {
  for (auto via = route.via_begin(); via != route.via_end(); ++via) {
    RouteWaypoint_t& point = via->via;
    auto const mapped = remap.find(point.WaypointId());
    // A replacement that is already known is reused, so further routes through the same waypoint
    // do not add another copy. An entry without a value falls through to the rules below.
    if (mapped != remap.end() && mapped->second.IsKnown()) {
      point.WaypointId(mapped->second.Value());
      continue;
    }
    auto const sourceEntry = source.wpt_find(point.WaypointId());
    // A route's points must be present in their own database; a missing one is a broken source and
    // not a conflict.
    if (sourceEntry == source.wpt_end()) base::except::Assert_t(gcDatabaseSource, 4711);
    WaypointId_t const ks = sourceEntry->first;
    Waypoint_t const w = sourceEntry->second;
    auto const here = wpt_find(ks);
    if (here == wpt_end()) {
      wpt_insert(ks, w);
      continue;
    }
    // A near-equal waypoint here serves the route as it is, and the point keeps its key.
    if (w.FuzzyEquals(here->second)) continue;
    WaypointId_t const kd = here->first;
    bool const positionsEqual = w.PositionFuzzyEquals(here->second);

    // Rule A: the waypoint goes in under a unique numbered key. Rule B: the waypoint
    // here steps aside under a free numbered name and the source waypoint takes the key.
    auto const ruleA = [&] {
      WaypointId_t const unique = MergeWaypointUniqueKey(ks, w, source, *this, remap);
      if (unique.Name().Str() != point.WaypointId().Name().Str()) point.WaypointId(unique);
    };
    auto const ruleB = [&] {
      WaypointId_t moved = kd;
      GloballyUniqueWptKey(moved, {this, &source});
      // The rename has to come first, since it frees the key that the insert then takes.
      wpt_change_key(kd, moved);
      wpt_insert(ks, w);
    };

    bool const sourceUser = mrg::IsUser(ks);
    bool const hereUser = mrg::IsUser(kd);
    if (sourceUser && hereUser) {
      // Between two differing user waypoints the one here stays and the route is led to it.
      // insert_or_assign is needed because the user waypoint merge may have left an entry without
      // a value.
      point.WaypointId(kd);
      remap.insert_or_assign(ks, glo::Optional_t<WaypointId_t>(kd));
    } else if (kd.Flag()) {
      // Rule B would rename the waypoint here, which its read-only mark rules out.
      ruleA();
    } else if (sourceUser) {
      if (positionsEqual) {
        auto const updated = wpt_update(ks, w, true);
        WaypointId_t const stored = updated->first;
        if (!ks.Type().Equals(stored.Type())) wpt_change_key_helper(stored, ks, true);
      } else {
        ruleB();
      }
    } else if (hereUser) {
      if (positionsEqual) {
        // The user waypoint at the same place stands in for the source's map waypoint, so nothing
        // is inserted.
        if (!ks.Type().Equals(kd.Type())) point.WaypointId(kd);
      } else {
        ruleA();
      }
    } else if (autoNamed) {
      // With two map waypoints the flag decides who gives way: for an auto-named route the
      // incoming waypoint is numbered, otherwise the one here is.
      ruleA();
    } else {
      ruleB();
    }
  }
}

// Tells whether the route passes a waypoint whose key is in the remap, whether or not a
// replacement is known for it yet.
bool Database_t::RouteWaypointChanged(WaypointRemap_t const& remap, Route_t const& route) {
  for (auto via = route.via_begin(); via != route.via_end(); ++via)
    if (remap.count(via->via.WaypointId()) != 0) return true;
  return false;
}

// Merges the routes and returns those the caller must decide on. Routes stored under another name
// are noted in routeRemap, old key to new.
std::set<RouteId_t> Database_t::merge_rtes(Database_t const& source, WaypointRemap_t& waypointRemap,
                                           RouteRemap_t& routeRemap) {
  auto const endsAreUser = [](Route_t const& route) {
    // An empty route counts as not ending at user waypoints; the check also protects the access to
    // its first and last point.
    return !route.empty() && mrg::IsUser(route.via_begin()->via.WaypointId()) &&
           mrg::IsUser(std::prev(route.via_end())->via.WaypointId());
  };
  auto const storeUnique = [&](RouteId_t const& key, Route_t const& route) {
    RouteId_t const stored = MergeRouteUniqueKey(key, route, source, *this, waypointRemap);
    if (stored.Name().Str() != key.Name().Str()) routeRemap.insert_or_assign(key, stored);
  };

  std::set<RouteId_t> conflicts;
  for (auto entry = source.rte_begin(); entry != source.rte_end(); ++entry) {
    RouteId_t const kr = entry->first;
    Route_t route = entry->second;
    auto const here = rte_find(kr);
    if (here == rte_end()) {
      // A free key takes the same path as a clashing one; if the name comes back unchanged,
      // nothing enters routeRemap.
      storeUnique(kr, route);
      continue;
    }
    if (route.FuzzyEquals(here->second)) continue;
    // True when the source route's name matters: it was not made up, or both ends are user
    // waypoints. Any other route can take a different name without asking.
    bool const x = !kr.AutoNamed() || endsAreUser(route);
    if (!x) {
      storeUnique(kr, route);
      continue;
    }
    RouteId_t const kd = here->first;
    // The route here has an equal claim to its name if it is read-only, not auto-named or has user
    // waypoints at both ends, so neither gives way.
    if (kd.ReadOnly() || !kd.AutoNamed() || endsAreUser(here->second)) {
      conflicts.insert(kr);
      continue;
    }
    // The route here carries a made-up name and ends at a map waypoint: that waypoint
    // steps aside, which renames the route here, and the source route takes the name.
    MergeRoutePoints(source, route, waypointRemap, false);
    // Merging the points may already have renamed a waypoint of the route here and freed the key,
    // so it is looked up again before an end is renamed by force.
    auto const again = rte_find(kr);
    if (again != rte_end()) {
      Route_t const& existing = again->second;
      // Picks an end that is not a user waypoint: the last one, or the first if the last is a user
      // waypoint. The check above has ruled out that both are.
      WaypointId_t const endKey = mrg::IsUser(std::prev(existing.via_end())->via.WaypointId())
                                      ? existing.via_begin()->via.WaypointId()
                                      : std::prev(existing.via_end())->via.WaypointId();
      WaypointId_t moved = endKey;
      GloballyUniqueWptKey(moved, {this, &source});
      wpt_change_key(endKey, moved);
      auto const sourceWaypoint = source.wpt_find(endKey);
      // The freed key gets the source's waypoint, so that points of the source route using that
      // key find it.
      if (sourceWaypoint != source.wpt_end()) wpt_insert(endKey, sourceWaypoint->second);
    }
    RouteId_t key = kr;
    rte_insert(key, route);
  }
  return conflicts;
}

std::set<KmlOverlayDataId_t> Database_t::merge_kovls(Database_t const& source) {
  std::set<KmlOverlayDataId_t> conflicts;
  for (auto entry = source.kovl_begin(); entry != source.kovl_end(); ++entry) {
    // The try block sits inside the loop, so a failed file copy costs one overlay and not the
    // rest.
    try {
      auto const here = kovl_find(entry->first);
      if (here == kovl_end()) {
        GroundOverlays_t groundOverlays;
        // Ground overlays are items of their own that the overlay refers to, so they are fetched
        // from the source and handed over with it.
        source.GovlsFromKovl(entry->second, groundOverlays);
        kovl_insert(entry->first, entry->second, groundOverlays);
      } else if (!entry->second.equal(here->second)) {
        conflicts.insert(entry->first);
      }
    } catch (FileCopyFailed_t const&) {
      // That overlay stays behind; the others are merged.
    }
  }
  return conflicts;
}

std::set<JnxOverlayDataId_t> Database_t::merge_jovls(Database_t const& source) {
  std::set<JnxOverlayDataId_t> conflicts;
  for (auto entry = source.jovl_begin(); entry != source.jovl_end(); ++entry) {
    try {
      auto const here = jovl_find(entry->first);
      if (here == jovl_end())
        jovl_insert(entry->first, entry->second);
      else if (!entry->second.equal(here->second))
        conflicts.insert(entry->first);
    } catch (FileCopyFailed_t const&) {
      // That overlay stays behind; the others are merged.
    }
  }
  return conflicts;
}

void Database_t::merge_maps(Database_t const& source) {
  for (Map_t const& map : source.Maps())
    if (Maps().count(map) == 0) map_insert(map);
}

// Works in three passes: JNX files, KML folders, then the files of the ground overlays, which go
// to the folder named after their KML overlay. An item whose file cannot be adopted keeps its old
// path.
void Database_t::MergeOverlayImagesFromTemp() {
  mrg::Workspace_t const workspace;
  bool updated = false;

  // Keys are gathered first because the updates below change the table this loop walks through.
  std::vector<JnxOverlayDataId_t> jnxKeys;
  for (auto entry = jovl_begin(); entry != jovl_end(); ++entry) {
    auto const& path = entry->second.JnxFilePath();
    if (path.IsKnown() && workspace.Outside(path.Value())) jnxKeys.push_back(entry->first);
  }
  for (JnxOverlayDataId_t const& key : jnxKeys) {
    JnxOverlayData_t overlay = jovl_find(key)->second;
    std::wstring const path = overlay.JnxFilePath().Value();
    // The overlay's text names the file; it is made one plain name so that it cannot
    // lead the copy out of the JNX folder.
    std::wstring const target =
        JnxFilesPath() + PlainFileName(overlay.Text1()) + mrg::BaseAndExtension(path).second;
    if (!mrg::AdoptFile(path, target)) continue;
    overlay.JnxFilePath(glo::Optional_t<std::wstring>(target));
    jovl_update(key, overlay, true);
    updated = true;
  }

  std::vector<KmlOverlayDataId_t> kmlKeys;
  // All keys are taken, not just those with an outside folder, because the third pass must look at
  // the ground overlays of each one.
  for (auto entry = kovl_begin(); entry != kovl_end(); ++entry) kmlKeys.push_back(entry->first);
  for (KmlOverlayDataId_t const& key : kmlKeys) {
    KmlOverlayData_t overlay = kovl_find(key)->second;
    if (!workspace.Outside(overlay.FolderPath())) continue;
    std::wstring const folder = win::NormalizePath(KmlFilesPath() + PlainFileName(key.Name().Str()));
    win::EnsureValidPath(folder + L"/");
    overlay.FolderPath(folder);
    kovl_update(key, overlay, true);
    updated = true;
  }

  for (KmlOverlayDataId_t const& key : kmlKeys) {
    KmlOverlayData_t const overlay = kovl_find(key)->second;
    std::wstring const folder = KmlFilesPath() + PlainFileName(key.Name().Str()) + L"/";
    for (KmlGroundOverlayId_t const& groundKey : overlay.GroundOverlays()) {
      KmlGroundOverlay_t const* ground = govl_find(groundKey);
      if (ground == nullptr) base::except::Assert_t(gcDatabaseSource, 4147);
      std::wstring filePath = ground->FilePath();
      // A relative image path is replaced by an empty one, which does not count as outside, so
      // such an image is not copied.
      std::wstring imagePath = ground->IsRelative() ? std::wstring() : ground->StoredImagePath();
      bool const fileOutside = workspace.Outside(filePath);
      bool const imageOutside = workspace.Outside(imagePath);
      if (!fileOutside && !imageOutside) continue;
      auto const adopt = [&](std::wstring& path) {
        auto const [base, extension] = mrg::BaseAndExtension(path);
        std::wstring const target = win::NormalizePath(folder + PlainFileName(base + extension));
        // The caller's path changes only after the file is in place, so a failed copy leaves the
        // old path usable.
        if (!mrg::AdoptFile(path, target)) return false;
        path = target;
        return true;
      };
      // File and image are adopted independently; one may move while the other keeps its path.
      bool const fileMoved = fileOutside && adopt(filePath);
      bool const imageMoved = imageOutside && adopt(imagePath);
      if (!fileMoved && !imageMoved) continue;
      KmlGroundOverlay_t moved = *ground;
      if (imageMoved)
        moved = KmlGroundOverlay_t(*ground, filePath, imagePath);
      else
        moved.FilePath(filePath);
      govl_update(groundKey, moved, true);
      updated = true;
    }
  }

  // The transaction is closed here only when an item was updated; a run with nothing to adopt
  // leaves it alone.
  if (updated) transaction_complete();
}

// Brings photos from outside the workspace into the photo folder. Unlike
// MergeOverlayImagesFromTemp it does not complete the transaction itself.
void Database_t::MergeGeoTaggedPhotosFromTemp() {
  mrg::Workspace_t const workspace;
  std::vector<WaypointId_t> keys;
  for (auto entry = wpt_begin(); entry != wpt_end(); ++entry)
    if (entry->second.HasPhoto() && workspace.Outside(entry->second.PhotoPath())) keys.push_back(entry->first);

  for (WaypointId_t const& key : keys) {
    Waypoint_t waypoint = wpt_find(key)->second;
    std::wstring const photo = waypoint.PhotoPath();
    if (!win::FileExists(photo)) continue;
    glo::Time_t const photoTime = win::FileModificationDate(photo);
    auto const [base, extension] = mrg::BaseAndExtension(photo);
    std::wstring const& folder = GeoTaggedPhotosFilePath();
    std::wstring target = folder + PlainFileName(base + extension);
    // A file of that name with the photo's modification time is taken as the same photo.
    for (int i = 1; win::FileExists(target) && !(win::FileModificationDate(target) == photoTime); ++i)
      target = folder + PlainFileName(base + std::to_wstring(i) + extension);
    if (!mrg::AdoptFile(photo, target)) continue;
    // Applies to a fresh copy and to a file that was already there.
    win::MakeFileWritable(target);
    waypoint.PhotoPath(target);
    wpt_update(key, waypoint, true);
  }
}

}  // namespace gdb
