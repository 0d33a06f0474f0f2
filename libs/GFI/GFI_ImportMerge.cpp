// Whole geodata databases into and out of the collection: importing files and databases
// as lists, the special lists made on demand, merging another collection by the paths of
// its lists, extracting lists into separate databases with the waypoints their routes
// pass through, and the smaller questions that go with them.
#include <algorithm>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "ADV_Adventure.h"
#include "BASE_Exception.h"
#include "BIN_FileStream.h"
#include "DOC_Document.h"
#include "DOC_Exception.h"
#include "GDB_Database.h"
#include "GDB_DatabaseExceptions.h"
#include "GDB_DatabaseMerge.h"
#include "GDB_DocInfo.h"
#include "GDB_KmlGroundOverlay.h"
#include "GDB_Registry.h"
#include "GDB_Route.h"
#include "GDB_Waypoint.h"
#include "GFI_Broadcaster.h"
#include "GFI_DatabaseTables.h"
#include "GFI_Error.h"
#include "GFI_Identifiers.h"
#include "GFI_Question.h"
#include "JNL_Journal.h"
#include "WIN_Error.h"
#include "WIN_FileOps.h"
#include "WIN_ResourceString.h"
#include "WIN_SystemInfo.h"

namespace gfi {

namespace gfi_import_merge {

std::wstring Text(wchar_t const* key) { return win::ResourceString(L"gfi", key, __FILE__, __LINE__); }
std::wstring Text(wchar_t const* key, std::wstring const& argument) {
  return win::ResourceString(L"gfi", key, __FILE__, __LINE__, argument);
}

// Each item of the source into the list; a key that is gone is logged and skipped.
template <class Iterator, class Add>
void AddAll(Iterator first, Iterator last, std::wstring const& prefix, Add add) {
  for (auto it = first; it != last; ++it) {
    try {
      add((*it).first);
    } catch (gdb::KeyNotFound_t const& e) {
      win::Log(prefix + e.Message());
    }
  }
}

}  // namespace gfi_import_merge

// ---- Importing -------------------------------------------------------------------------------

void Database_t::ImportFile(std::wstring const& path, bool replace) {
  using namespace gfi_import_merge;
  if (!win::FileExists(path)) {
    Tell(Text(L"IDS_GFI_IMPORT_NOT_FOUND_ERROR", path));
    return;
  }
  bin::ifstream file(path);
  doc::Input_t header(file, false);
  if (!file.good()) {
    Tell(Text(L"IDS_GFI_IMPORT_OPEN_ERROR", path));
    return;
  }
  std::size_t const slash = path.rfind(L'/');
  // The body reads with the document's folder, where its side files lie.
  doc::Input_t in(file, header.Info(), false, slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1));
  try {
    gdb::Database_t scratch(gdb::Registry().DatabaseName(), gdb::Registry().DatabaseWaypointNameLength());
    doc::Info_t const& info = in.Info();
    if (info.DocumentType() != gdb::DatabaseInfo().DocumentType()) {
      throw glo::Exception_t(__FILE__, __LINE__, std::wstring(L"Invalid magic cookie for GDB file."));
    }
    unsigned short const version = info.DataVersion().Version().Value();
    if (version > gdb::gcCurrentDataVersion) {
      throw doc::InvalidVersionException_t(__FILE__, __LINE__, version, gdb::gcCurrentDataVersion,
                                           L"Unsupported GDB file version");
    }
    scratch.read(in);
    std::wstring const name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    ImportDatabase(scratch, List_t::ImportedFileList, name, replace);
  } catch (win::BadAllocation_t const&) {
    Tell(win::ResourceString(L"crl", L"IDS_CRL_OUT_OF_MEMORY", __FILE__, __LINE__, path));
  } catch (glo::Exception_t const&) {
    Tell(Text(L"IDS_GFI_IMPORT_READ_ERROR", path));
  }
}

int Database_t::ImportDatabase(gdb::Database_t& source, List_t::ListType_t const& kind, std::wstring const& name,
                               bool replace) {
  if (replace) {
    for (int id : FindListsOfType(kind)) RemoveList(id, false);
  }
  std::wstring listName = name;
  if (kind == List_t::ReadFromDeviceList) {
    listName = gfi_import_merge::Text(L"IDS_GFI_READ_FROM", name);
  } else if (kind == List_t::SharedImportList) {
    std::set<int> const shared = FindListsOfType(kind);
    if (!shared.empty()) {
      MergeDatabaseToList(source, *shared.begin(), true);
      return *shared.begin();
    }
  }
  UniqueListName(listName);
  int const id = AddList(List_t(gdb::Name_t(listName), kind));
  MergeDatabaseToList(source, id, true);
  return id;
}

// ---- The special lists ---------------------------------------------------------------------

int Database_t::CreateRecentPhotosList() {
  std::set<int> const photos = FindListsOfType(List_t::ImportedPhotosList);
  if (!photos.empty()) RemoveList(*photos.begin(), false);
  std::wstring name = gfi_import_merge::Text(L"IDS_GFI_IMPORTED_PHOTOS");
  UniqueListName(name);
  return AddList(List_t(gdb::Name_t(name), List_t::ImportedPhotosList));
}

int Database_t::GetRecentDownloadsList() {
  std::set<int> const downloads = FindListsOfType(List_t::RecentDownloadsList);
  if (!downloads.empty()) return *downloads.begin();
  std::wstring name = gfi_import_merge::Text(L"IDS_GFI_DOWNLOADED");
  UniqueListName(name);
  int const id = AddList(List_t(gdb::Name_t(name), List_t::RecentDownloadsList));
  mTables->listsToRefresh.insert(id);
  return id;
}

std::set<int> Database_t::FindListsOfType(List_t::ListType_t const& kind) const {
  std::set<int> ids;
  for (auto const& [id, list] : mTables->lists) {
    if (list->Type() == kind) ids.insert(id);
  }
  return ids;
}

// ---- Merging -----------------------------------------------------------------------------------

void Database_t::MergeDatabaseToList(gdb::Database_t& source, int list, bool complete) {
  using namespace gfi_import_merge;
  if (source.empty()) return;
  gdb::MergeDatabase(source, *mDatabase, false);
  if (list != gcAllData) {
    AddAll(source.wpt_begin(), source.wpt_end(), L"wpt missing on merge to GFI list: ",
           [&](gdb::WaypointId_t const& key) { AddWaypointToList(key, list); });
    AddAll(source.rte_begin(), source.rte_end(), L"rte missing on merge GFI list: ",
           [&](gdb::RouteId_t const& key) { AddRouteToList(key, list); });
    AddAll(source.trk_begin(), source.trk_end(), L"trk missing on merge GFI list: ",
           [&](gdb::TrackId_t const& key) { AddTrackToList(key, list); });
    AddAll(source.kovl_begin(), source.kovl_end(), L"kovl missing on merge GFI list: ",
           [&](gdb::KmlOverlayDataId_t const& key) { AddKmlOverlayDataToList(key, list); });
    AddAll(source.jovl_begin(), source.jovl_end(), L"jovl missing on merge GFI list: ",
           [&](gdb::JnxOverlayDataId_t const& key) { AddJnxOverlayDataToList(key, list); });
  }
  if (complete) mDatabase->transaction_complete();
  ClearRedoJournal();
}

void Database_t::MergeDatabaseAndListsByName(Database_t& other, bool complete) {
  gdb::Database_t& otherGeodata = other.GeoDatabase();
  if (otherGeodata.empty()) return;
  std::map<int, int> folderMap;
  for (auto const& [id, folder] : DatabaseAccess_t::Tables(other).folders) {
    if (folder.Type() != Folder_t::TripFolder) continue;
    std::wstring const path = other.GetFolderPath(id);
    glo::Optional_t<int> match;
    for (int candidate : FolderNameId(folder.Name().Str())) {
      if (GetFolderPath(candidate) == path) {
        match = candidate;
        break;
      }
    }
    if (!match.IsKnown()) match = AddFolder(Folder_t(folder.Name(), Folder_t::TripFolder));
    folderMap[id] = match.Value();
  }
  std::map<int, int> listMap;
  for (auto const& [id, list] : DatabaseAccess_t::Tables(other).lists) {
    std::wstring const path = other.GetListPath(id);
    glo::Optional_t<int> match;
    for (int candidate : ListNameId(list->Name().Str())) {
      if (candidate != gcAllData && GetListPath(candidate) == path) {
        match = candidate;
        break;
      }
    }
    if (!match.IsKnown()) {
      int const made = AddList(*list);
      match = made;
      if (list->Type() == List_t::TripDayList) {
        int parent = list->Parent();
        if (other.FolderExists(parent)) {
          Folder_t const& p = other.GetFolder(parent);
          if (p.Type() == Folder_t::HubFolder || p.Type() == Folder_t::TravelDayFolder) parent = p.Parent();
        }
        auto const mapped = folderMap.find(parent);
        if (other.FolderExists(parent) && other.GetFolder(parent).Type() == Folder_t::TripFolder &&
            mapped != folderMap.end()) {
          MoveListToIndexInFolder(made, mapped->second, -1);
          UpdateTripDayListTripName(made, other.GetFolder(parent).Name());
        }
      }
    }
    listMap[id] = match.Value();
  }
  gdb::MergeDatabase(otherGeodata, *mDatabase, false);
  other.TransactionComplete();
  auto mapped = [&listMap](int id) {
    auto const found = listMap.find(id);
    BASE_ASSERT(found != listMap.end());
    return found->second;
  };
  for (auto it = otherGeodata.wpt_begin(); it != otherGeodata.wpt_end(); ++it) {
    std::set<int> lists;
    other.GetListsWithWptId((*it).first, lists);
    for (int id : lists) AddWaypointToList((*it).first, mapped(id));
  }
  for (auto it = otherGeodata.rte_begin(); it != otherGeodata.rte_end(); ++it) {
    std::set<int> lists;
    other.GetListsWithRteId((*it).first, lists);
    for (int id : lists) {
      try {
        AddRouteToList((*it).first, mapped(id));
      } catch (gdb::KeyNotFound_t const& e) {
        win::Log(L"rte missing on merge GFI list: " + e.Message());
      }
    }
  }
  for (auto it = otherGeodata.trk_begin(); it != otherGeodata.trk_end(); ++it) {
    std::set<int> lists;
    other.GetListsWithTrkId((*it).first, lists);
    for (int id : lists) AddTrackToList((*it).first, mapped(id));
  }
  for (auto it = otherGeodata.kovl_begin(); it != otherGeodata.kovl_end(); ++it) {
    std::set<int> lists;
    other.GetListsWithKovlId((*it).first, lists);
    for (int id : lists) AddKmlOverlayDataToList((*it).first, mapped(id));
  }
  for (auto it = otherGeodata.jovl_begin(); it != otherGeodata.jovl_end(); ++it) {
    std::set<int> lists;
    other.GetListsWithJovlId((*it).first, lists);
    for (int id : lists) AddJnxOverlayDataToList((*it).first, mapped(id));
  }
  if (complete) TransactionComplete();
  ClearRedoJournal();
}

std::unique_ptr<std::vector<int>> Database_t::GetListIdsForRoute(gdb::RouteId_t const& key) const {
  auto ids = std::make_unique<std::vector<int>>();
  mTables->rte.ForEachList(key, [&ids](int list) { ids->push_back(list); });
  return ids;
}

// ---- Extracting lists ---------------------------------------------------------------------------

void Database_t::GetFolderDatabase(int const& folder, gdb::Database_t& target) {
  target.fast_clear();
  std::set<int> lists;
  GetFolderListDescendants(folder, lists);
  CopyListsToDatabase(lists, target);
}

void Database_t::CopyListsToDatabase(std::set<int> const& lists, gdb::Database_t& target) {
  for (int id : lists) GetListDatabase(id, target);
}

void Database_t::GetListDatabase(int const& list, gdb::Database_t& target) {
  RebuildListKeyTablesIfNeeded();
  gdb::Database_t& geodata = *mDatabase;
  DatabaseTables_t& t = *mTables;
  std::set<gdb::WaypointId_t> missingWaypoints;
  std::set<gdb::RouteId_t> missingRoutes;
  std::set<gdb::TrackId_t> missingTracks;
  std::set<gdb::KmlOverlayDataId_t> missingKml;
  std::set<gdb::JnxOverlayDataId_t> missingJnx;
  std::set<gdb::WaypointId_t> via;

  auto keysOf = [list](auto const& table) {
    auto const ids = table.KeysIn(list);
    std::vector<std::decay_t<decltype(table.KeyOf(0))>> keys;
    keys.reserve(ids.size());
    for (auto id : ids) keys.push_back(table.KeyOf(id));
    return keys;
  };

  for (auto const& key : keysOf(t.wpt)) {
    auto const found = geodata.wpt_find(key);
    if (found == geodata.wpt_end()) {
      missingWaypoints.insert(key);
    } else if (target.wpt_find(key) == target.wpt_end()) {
      target.wpt_insert((*found).first, (*found).second);
    }
  }
  for (auto const& key : keysOf(t.rte)) {
    auto const found = geodata.rte_find(key);
    if (found == geodata.rte_end()) {
      missingRoutes.insert(key);
      continue;
    }
    gdb::Route_t const route = (*found).second;
    for (auto point = route.via_begin(); point != route.via_end(); ++point) {
      gdb::WaypointId_t const& waypoint = point->via.WaypointId();
      if (target.wpt_find(waypoint) != target.wpt_end()) continue;
      auto const stored = geodata.wpt_find(waypoint);
      if (stored == geodata.wpt_end()) {
        // A placeholder where the route passes, so that the route stays whole.
        geo::Polyline_t const& line = point->via.Path().Polyline();
        geo::Position_t const at = line.empty() ? geo::Position_t(0, 0) : line.front();
        target.wpt_insert(waypoint, gdb::Waypoint_t(at, L"", {}, gdb::DisplayMode_t(0), gdb::Symbol_t(18)));
      } else {
        target.wpt_insert(waypoint, (*stored).second);
      }
      via.insert(waypoint);
    }
    if (target.rte_find(key) == target.rte_end()) {
      try {
        target.rte_insert_noAutoname((*found).first, route);
      } catch (gdb::KeyNotFound_t const& e) {
        // The route exists here: it stays listed, only the target goes without it.
        win::Log(L"rte not copied into the list database: " + e.Message());
      } catch (gdb::InvalidRoute_t const& e) {
        win::Log(L"rte not copied into the list database: " + e.Message());
      }
    }
  }
  UpdatedWptSet_t& entry = t.viaOnly[list];
  entry.waypoints = via;
  entry.stale = false;
  for (auto const& key : keysOf(t.trk)) {
    auto const found = geodata.trk_find(key);
    if (found == geodata.trk_end()) {
      missingTracks.insert(key);
    } else if (target.trk_find(key) == target.trk_end()) {
      target.trk_insert((*found).first, (*found).second);
    }
  }
  for (auto const& key : keysOf(t.kovl)) {
    auto const found = geodata.kovl_find(key);
    if (found == geodata.kovl_end()) {
      missingKml.insert(key);
    } else if (target.kovl_find(key) == target.kovl_end()) {
      gdb::GroundOverlays_t grounds;
      geodata.GovlsFromKovl((*found).second, grounds);
      target.kovl_insert((*found).first, (*found).second, grounds);
    }
  }
  for (auto const& key : keysOf(t.jovl)) {
    auto const found = geodata.jovl_find(key);
    if (found == geodata.jovl_end()) {
      missingJnx.insert(key);
    } else if (target.jovl_find(key) == target.jovl_end()) {
      target.jovl_insert((*found).first, (*found).second);
    }
  }

  mBroadcaster->Disable();
  if (t.purgedLists.count(list) == 0) {
    // Entries whose item this collection's geodata database lacks go from every list,
    // without record or notice, as if the item had just been erased.
    journal::Journal_t* const recording = geodata.RecordJournal();
    geodata.record_to(nullptr);
    try {
      for (auto const& key : missingWaypoints) wpt_erase(key);
      for (auto const& key : missingRoutes) rte_erase(key);
      for (auto const& key : missingTracks) trk_erase(key);
      for (auto const& key : missingKml) kovl_erase(key);
      for (auto const& key : missingJnx) jovl_erase(key);
    } catch (...) {
      geodata.record_to(recording);
      mBroadcaster->Enable();
      throw;
    }
    geodata.record_to(recording);
    t.purgedLists.insert(list);
  }
  target.stk_clear();
  mBroadcaster->Enable();
}

// ---- Via-only waypoints -------------------------------------------------------------------------

void Database_t::RebuildViaOnlyTableForList(int const& list) const {
  if (mTables->lists.count(list) == 0) return;
  const_cast<Database_t&>(*this).RebuildListKeyTablesIfNeeded();
  UpdatedWptSet_t& entry = mTables->viaOnly[list];
  std::set<gdb::WaypointId_t> via;
  auto const& routes = mTables->rte;
  for (auto id : routes.KeysIn(list)) {
    auto const found = mDatabase->rte_find(routes.KeyOf(id));
    if (found == mDatabase->rte_end()) BASE_THROW(KeyDoesNotExistError_t, L"Nonexistent route key");
    gdb::Route_t const& route = (*found).second;
    for (auto point = route.via_begin(); point != route.via_end(); ++point) {
      if (!KeyIsInList(point->via.WaypointId(), list)) via.insert(point->via.WaypointId());
    }
  }
  entry.waypoints = std::move(via);
  entry.stale = false;
}

bool Database_t::WptIsViaOnlyForList(gdb::WaypointId_t const& waypoint, int const& list) const {
  UpdatedWptSet_t& entry = mTables->viaOnly[list];
  if (entry.stale) RebuildViaOnlyTableForList(list);
  return mTables->viaOnly[list].waypoints.count(waypoint) != 0;
}

bool Database_t::WptIsViaOnlyForFolder(gdb::WaypointId_t const& waypoint, int const& folder) const {
  std::set<int> lists;
  GetFolderListDescendants(folder, lists);
  if (lists.empty()) return false;
  for (int id : lists) {
    if (!WptIsViaOnlyForList(waypoint, id)) return false;
  }
  return true;
}

bool Database_t::IsEmpty(int const& list) const {
  const_cast<Database_t&>(*this).RebuildListKeyTablesIfNeeded();
  DatabaseTables_t const& t = *mTables;
  return t.wpt.ListEmpty(list) && t.rte.ListEmpty(list) && t.trk.ListEmpty(list) && t.kovl.ListEmpty(list) &&
         t.jovl.ListEmpty(list);
}

// ---- Trips and modification times ---------------------------------------------------------------

std::vector<int> Database_t::GetRecentTrips() const {
  std::vector<int> trips;
  for (auto const& [id, folder] : mTables->folders) {
    if (folder.Type() == Folder_t::TripFolder) trips.push_back(id);
  }
  std::stable_sort(trips.begin(), trips.end(), [this](int a, int b) {
    return mTables->folders.at(b).Modified().Seconds() < mTables->folders.at(a).Modified().Seconds();
  });
  return trips;
}

void Database_t::UpdateModifiedTime(ItemId_t const& item) {
  glo::Time_t const now;
  if (item.Kind() == ItemId_t::FolderItem) {
    if (!FolderExists(item.Id())) return;
    GetFolder(item.Id()).Modified(now);
  } else if (!ListExists(item.Id())) {
    return;
  }
  std::vector<int> ancestors;
  GetAncestors(item, ancestors);
  for (int id : ancestors) {
    if (FolderExists(id)) GetFolder(id).Modified(now);
  }
}

bool Database_t::AdventureWithGuidExistsOnDevice(std::string const& guid, int& list) const {
  for (auto const& [id, item] : mTables->lists) {
    if (item->Type() != List_t::DeviceAdventureList) continue;
    auto const* adventure = dynamic_cast<DeviceAdventureList_t const*>(item.Get());
    if (adventure == nullptr) continue;
    if (adventure->Adventure().Id() == guid) {
      list = id;
      return true;
    }
  }
  return false;
}

}  // namespace gfi
