// The collection database: folders and lists laid over one geodata database, which it
// owns or borrows. It records which geodata items each list holds (twice per item kind:
// key to lists and list to keys), follows every change of the geodata database as one of
// its observers and keeps its tables right, records its own changes as undoable actions
// into the journal the geodata database records into, and announces its changes, and the
// geodata changes it followed, to its own observers.
//
// A collection database is used by one thread at a time and takes no lock; the scratch
// collection of a device read lives on the thread that reads the device.
#pragma once

#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "GDB_Observer.h"
#include "GFI_Items.h"
#include "GLO_AutoPtr.h"
#include "GLO_Optional.h"
#include "GLO_SmartPtr.h"
#include "JNL_Superjournal.h"

namespace adv {
class Adventure_t;
}

namespace doc {
class Input_t;
class Output_t;
}  // namespace doc

namespace gdb {
class Database_t;
}

namespace journal {
class Journal_t;
class UndoJournal_t;
}

namespace gfi {

class Broadcaster_t;
struct DatabaseTables_t;
struct DatabaseAccess_t;

// A list's via-only waypoints (those its routes pass through that it does not hold) and
// whether they must be worked out anew; a new entry is empty and stale.
struct UpdatedWptSet_t {
  std::set<gdb::WaypointId_t> waypoints;
  bool stale = true;
};

// Keys of the five item kinds: waypoints, routes, tracks, KML overlays, JNX overlays.
// How many rules of each sort the user's smart lists hold: 0 kind of item, 1 list name, 2
// date (creation), 3 date (modification), 4 symbol and category, 5 every geocache rule,
// 6 difficulty, 7 size, 8 status, 9 terrain, 10 geocache type, 11 awesomeness.
struct ListCriteriaCounts_t {
  std::uint32_t counter[12] = {};
};

struct GdbKeys_t {
  std::set<gdb::WaypointId_t> waypoints;
  std::set<gdb::RouteId_t> routes;
  std::set<gdb::TrackId_t> tracks;
  std::set<gdb::KmlOverlayDataId_t> kmlOverlays;
  std::set<gdb::JnxOverlayDataId_t> jnxOverlays;
};

class Database_t : public journal::SuperjournalDbIntf_t, public gdb::StdObserver_t, public glo::RefCounter_t {
 public:
  // Owns a new geodata database made from the waypoint name settings.
  Database_t();
  // Owns a copy of the source's geodata database and shares its list objects. Only a
  // database that owns its geodata database can be copied (a failed assertion otherwise).
  Database_t(Database_t const& other);
  // Works over the geodata database without owning it; once destroyed, it leaves that
  // database detached and recording into the journal it recorded into before.
  explicit Database_t(gdb::Database_t& database);
  // Takes the geodata database out of the pointer and owns it.
  explicit Database_t(glo::AutoPtr<gdb::Database_t>& database);
  Database_t& operator=(Database_t const&) = delete;
  ~Database_t() override;

  // ---- Undo and redo ------------------------------------------------------------------
  void Undo() override;
  void Redo() override;
  void ClearUndoJournal() override;
  // Nothing while a playback runs.
  void ClearRedoJournal() override;
  journal::Journal_t& UndoJournal() override;
  journal::Journal_t& RedoJournal() override;
  virtual bool IsUndoEmpty() const;
  virtual bool IsRedoEmpty() const;
  // Undoes the open transaction without recording anything.
  void RollbackTransaction();

  // Empties the geodata database and the collection and both journals; leaves the
  // database detached from the geodata database until the owner attaches it again.
  virtual void Clear();
  // Empties the membership tables, the list table and the folder table and makes a new
  // root folder. The membership tables keep their room for a refill (Clear releases it).
  void ResetListData();
  // Attaches this database to its geodata database's notifications again (after Clear).
  void AttachToGeoDatabase();

  // ---- The collection file ------------------------------------------------------------
  // Writes the folder, list and membership records after the header the output has
  // written (the list-key tables are rebuilt first when stale).
  void WriteListTablesToStream(doc::Output_t& out) const;
  // Replaces the whole collection with the records after the header the input has read,
  // upgrading older data versions and repairing the folder tree. A damaged file throws
  // gdb::BadStream_t, an unknown or unusable rule UnknownListCriteria_t; the tables then
  // hold what was read so far (ResetListData makes them whole again).
  void ReadListTablesFromStream(doc::Input_t& in);
  // Removes from the children, and from the children of every child folder, the entries
  // whose list or folder does not exist, the entries of other kinds and every folder met
  // a second time.
  void RemoveNonexistantChildItems(OrderedItems_t& children);
  // The data version of the last collection file read.
  glo::Optional_t<unsigned short> const& FileVersionRead() const { return mFileVersionRead; }

  // ---- Observers ----------------------------------------------------------------------
  void Attach(gdb::Observer_t& observer);
  void Detach(gdb::Observer_t& observer);
  Broadcaster_t& Broadcaster() const;
  bool IsNotifyInProgress() const;

  // ---- The geodata database -----------------------------------------------------------
  gdb::Database_t& GeoDatabase() const { return *mDatabase; }
  bool OwnsGeoDatabase() const { return mOwnedDatabase != nullptr; }

  // ---- Queries ------------------------------------------------------------------------
  bool KeyExists(gdb::WaypointId_t const& key) const;
  bool KeyExists(gdb::RouteId_t const& key) const;
  bool KeyExists(gdb::TrackId_t const& key) const;
  bool KeyExists(gdb::KmlOverlayDataId_t const& key) const;
  bool KeyExists(gdb::JnxOverlayDataId_t const& key) const;
  bool KeyIsInList(gdb::WaypointId_t const& key, int list) const;
  bool KeyIsInList(gdb::RouteId_t const& key, int list) const;
  bool KeyIsInList(gdb::TrackId_t const& key, int list) const;
  bool KeyIsInList(gdb::KmlOverlayDataId_t const& key, int list) const;
  bool KeyIsInList(gdb::JnxOverlayDataId_t const& key, int list) const;
  bool KeyIsInFolder(gdb::WaypointId_t const& key, int folder) const;
  bool KeyIsInFolder(gdb::RouteId_t const& key, int folder) const;
  bool KeyIsInFolder(gdb::TrackId_t const& key, int folder) const;
  bool KeyIsInFolder(gdb::KmlOverlayDataId_t const& key, int folder) const;
  bool KeyIsInFolder(gdb::JnxOverlayDataId_t const& key, int folder) const;
  // Adds the ids of every list below the folder, at any depth; nothing for a missing one.
  void GetFolderListDescendants(int folder, std::set<int>& lists) const;
  // The list table holds the id (never -1).
  bool ListExists(int list) const;
  // -1 gives the all-data pseudo-list; another id not in the list table throws
  // base::except::OutOfRange_t.
  List_t& GetList(int list) const;
  // A missing id throws KeyDoesNotExistError_t.
  Folder_t& GetFolder(int folder) const;
  bool FolderExists(int folder) const;
  // Appends the ids of the folders above the item, nearest first, up to the root (not
  // appended) or the nearest trip folder (appended last).
  void GetAncestors(ItemId_t const& item, std::vector<int>& ancestors) const;
  // The names of the folders above the list and its own, joined by "/".
  std::wstring GetListPath(int list) const;
  // The lists of that name (trimmed, compared exactly); {-1} for the root folder's name
  // in any letter case.
  std::set<int> ListNameId(std::wstring const& name) const;
  bool ListNameExists(std::wstring const& name) const;
  // The first child list of the folder with exactly this name.
  glo::Optional_t<int> ListNameIdInFolder(std::wstring const& name, int folder) const;
  bool ListNameExistsInFolder(std::wstring const& name, int folder) const;
  std::size_t ListCount() const;
  std::size_t FolderCount() const;
  std::size_t UserSmartListCount() const;
  // The keys a list holds (the list-key tables brought up to date first).
  std::vector<gdb::WaypointId_t> ListWaypoints(int list);
  std::vector<gdb::RouteId_t> ListRoutes(int list);
  std::vector<gdb::TrackId_t> ListTracks(int list);
  std::vector<gdb::KmlOverlayDataId_t> ListKmlOverlays(int list);
  std::vector<gdb::JnxOverlayDataId_t> ListJnxOverlays(int list);
  // The list's via-only entry, null when it has none.
  UpdatedWptSet_t const* ViaOnlyEntry(int list) const;
  bool IsDirty() const { return mDirty; }
  void IsDirty(bool dirty) { mDirty = dirty; }

  // ---- Table upkeep and transactions ---------------------------------------------------
  void RebuildListKeyTablesIfNeeded();
  void RebuildListRteKeyTable();
  void RebuildListTrkKeyTable();
  void RebuildListWptKeyTable();
  void RebuildListKovlKeyTable();
  void RebuildListJovlKeyTable();
  void RebuildKeyListTables();
  // Whether the list-key table of the kind waits for its rebuild (tables 0, 1, 2, 6, 7 of
  // gdb::tables).
  bool ListKeyTableIsStale(gdb::tables table) const;
  void StartTransaction();
  void TransactionComplete();
  void JournalingEnabled(bool on);
  bool JournalingEnabled() const { return mJournalingEnabled; }

  // ---- Membership ---------------------------------------------------------------------
  void AddWaypointToList(gdb::WaypointId_t const& key, int const& list);
  void AddRouteToList(gdb::RouteId_t const& key, int const& list);
  void AddTrackToList(gdb::TrackId_t const& key, int const& list);
  void AddKmlOverlayDataToList(gdb::KmlOverlayDataId_t const& key, int const& list);
  void AddJnxOverlayDataToList(gdb::JnxOverlayDataId_t const& key, int const& list);
  void AddWaypointToListNoRecord(gdb::WaypointId_t const& key, int const& list);
  void AddRouteToListNoRecord(gdb::RouteId_t const& key, int const& list);
  void AddTrackToListNoRecord(gdb::TrackId_t const& key, int const& list);
  void AddKmlOverlayDataToListNoRecord(gdb::KmlOverlayDataId_t const& key, int const& list);
  void AddJnxOverlayDataToListNoRecord(gdb::JnxOverlayDataId_t const& key, int const& list);
  void RemoveWaypointFromList(gdb::WaypointId_t const& key, int const& list);
  void RemoveRouteFromList(gdb::RouteId_t const& key, int const& list);
  void RemoveTrackFromList(gdb::TrackId_t const& key, int const& list);
  void RemoveKmlOverlayDataFromList(gdb::KmlOverlayDataId_t const& key, int const& list);
  void RemoveJnxOverlayDataFromList(gdb::JnxOverlayDataId_t const& key, int const& list);
  void RemoveWaypointFromListNoRecord(gdb::WaypointId_t const& key, int const& list);
  void RemoveRouteFromListNoRecord(gdb::RouteId_t const& key, int const& list);
  void RemoveTrackFromListNoRecord(gdb::TrackId_t const& key, int const& list);
  void RemoveKmlOverlayDataFromListNoRecord(gdb::KmlOverlayDataId_t const& key, int const& list);
  void RemoveJnxOverlayDataFromListNoRecord(gdb::JnxOverlayDataId_t const& key, int const& list);
  // Drops the waypoint's pairs only: no existence test, record or notification.
  void RemoveWaypointFromListNoRouteCheck(gdb::WaypointId_t const& key, int const& list);
  void RemoveRouteListKeyPairs(gdb::RouteId_t const& key, int const& list);
  void RemoveTrackListKeyPairs(gdb::TrackId_t const& key, int const& list);
  void RemoveWaypointListKeyPairs(gdb::WaypointId_t const& key, int const& list);
  void RemoveKmlOverlayDataListKeyPairs(gdb::KmlOverlayDataId_t const& key, int const& list);
  void RemoveJnxOverlayDataListKeyPairs(gdb::JnxOverlayDataId_t const& key, int const& list);
  // A trip-day list whose route is unset or named like the old key takes the new key.
  void UpdateTripDayListRouteId(int const& list, gdb::RouteId_t const& oldKey, gdb::RouteId_t const& newKey);
  void ClearTripDayListRouteId(int const& list);
  void AddWptsToList(std::set<gdb::WaypointId_t> const& keys, int const& list);
  void AddRtesToList(std::set<gdb::RouteId_t> const& keys, int const& list);
  void AddTrksToList(std::set<gdb::TrackId_t> const& keys, int const& list);
  void AddKovlsToList(std::set<gdb::KmlOverlayDataId_t> const& keys, int const& list);
  void AddJovlsToList(std::set<gdb::JnxOverlayDataId_t> const& keys, int const& list);
  // Duplicates the waypoints, routes and tracks in the geodata database and adds the
  // copies to the list (none to -1); gives the new keys.
  GdbKeys_t DuplicateGdbKeysInList(GdbKeys_t const& keys, int const& list, bool duplicateUserWaypointsOfRoutes);
  // Takes the waypoints out of every route of the list that passes through them.
  void RemoveWaypointFromRoutesInList(gdb::WaypointId_t const& key, int const& list);
  void RemoveWptsFromRtesInList(std::set<gdb::WaypointId_t> const& keys, int const& list);
  // Removes everything named from the list with one BulkRemove notification.
  void BulkRemove(std::set<gdb::WaypointId_t> const& waypoints, std::set<gdb::RouteId_t> const& routes,
                  std::set<gdb::TrackId_t> const& tracks, std::set<gdb::KmlOverlayDataId_t> const& kmlOverlays,
                  std::set<gdb::JnxOverlayDataId_t> const& jnxOverlays, int const& list);

  // ---- Names and paths ------------------------------------------------------------------
  // Generated names: the base, then the base numbered (from 1 for new items, from 2 for a
  // name that clashes), the first that is free. Only the forms with a folder look at that
  // folder alone; the others look at the whole collection, where My Collection's text in
  // any letter case is taken.
  std::wstring UniqueNewListName() const;
  std::wstring UniqueNewListName(std::wstring const& base) const;
  std::wstring UniqueNewFolderName() const;
  std::wstring UniqueNewFolderName(std::wstring const& base) const;
  std::wstring UniqueNewFolderName(std::wstring const& base, int folder) const;
  void UniqueListName(std::wstring& name) const;
  void UniqueListName(std::wstring& name, int folder) const;
  void UniqueFolderName(std::wstring& name) const;
  bool FolderNameExists(std::wstring const& name) const;
  std::set<int> FolderNameId(std::wstring const& name) const;
  glo::Optional_t<int> FolderNameIdInFolder(std::wstring const& name, int folder) const;
  bool FolderNameExistsInFolder(std::wstring const& name, int folder) const;
  // The names of the folder's ancestors and its own, joined by "/".
  std::wstring GetFolderPath(int folder) const;
  // Whether a list (a folder) other than the one given has exactly this path; a leading
  // "My Collection/" is dropped first.
  bool ListPathExists(std::wstring const& path, int list) const;
  bool FolderPathExists(std::wstring const& path, int folder) const;
  // Whether the folder may carry the name inside the folder of that path without two lists
  // ending up with one path.
  bool FolderPathIsValidHelper(int folder, std::wstring const& name, std::wstring const& parentPath) const;
  // Renames the lower-id list of every pair of lists that share a path.
  void CleanUpPathConflicts();

  // ---- Creating lists and folders -----------------------------------------------------
  // The object for a new list of the kind, not yet in the collection.
  glo::SmartPtr_t<List_t> CreateNewList(gdb::Name_t const& name, List_t::ListType_t type);
  // A new list made from the template, placed in My Collection before Unlisted Data.
  int AddList(List_t const& list);
  int AddUniqueNewList();
  int AddUniqueNewList(std::wstring const& base);
  void AddUniquelyNamedDumbListWithId(int id, std::wstring const& name);
  int AddUniqueNewDeviceAdventureList(std::wstring const& base, adv::Adventure_t const& adventure);
  void AddUniquelyNamedDeviceAdventureListWithId(int id, std::wstring const& name, adv::Adventure_t const& adventure);
  // Puts a removed list back under its id, at the index in its parent, with its members.
  void AddListWithIdAndKeys(int id, List_t const& list, int index, std::set<gdb::WaypointId_t> const& waypoints,
                            std::set<gdb::RouteId_t> const& routes, std::set<gdb::TrackId_t> const& tracks,
                            std::set<gdb::KmlOverlayDataId_t> const& kmlOverlays,
                            std::set<gdb::JnxOverlayDataId_t> const& jnxOverlays);
  // Puts a removed smart list back; it refills when the transaction completes.
  // The record of a removal carries the match mode, which the list gets back.
  void AddUserSmartListWithIdAndCriteria(int id, List_t::ListType_t type, gdb::Name_t const& name, int parent,
                                         int index, UserSmartList_t::Criteria_t const& criteria, bool matchAll);
  // A new folder placed in My Collection before Unlisted Data.
  int AddFolder(Folder_t const& folder);
  // Puts a removed folder back under its id, at the index in its parent.
  void AddFolder(int id, Folder_t const& folder, int index);
  int AddUniqueNewFolder();
  int AddUniqueNewFolder(std::wstring const& base);

  // ---- Renaming -------------------------------------------------------------------------
  // Without a kind an imported or device list becomes a plain list.
  void RenameList(int id, std::wstring const& name, glo::Optional_t<List_t::ListType_t> const& type = {});
  void RenameFolder(int id, std::wstring const& name);
  void RenameFolderHelper(Folder_t& folder, std::wstring const& name);
  Folder_t& FolderForRename(int id);
  void UndoRenameFolder(int id, std::wstring const& name);

  // ---- Smart lists ----------------------------------------------------------------------
  // The rules of a user smart list (kind 3).
  UserSmartList_t::Criteria_t const& GetListCriterias(int id) const;
  // Replaces the rules (kinds 3, 5 and 8) and, when given, the match mode; the list is
  // refilled when the transaction completes.
  void UpdateListCriterias(int id, UserSmartList_t::Criteria_t const& criteria,
                           glo::Optional_t<bool> const& matchAll = {});
  void RefreshUserSmartList(int const& id);
  // Drops the members the list no longer wants, without undo record; whether any went.
  bool RemoveUnwantedFromSmartList(int const& id, UserSmartList_t const& list);
  bool RemoveUnwantedFromAllSmartLists();
  void RefreshAllUserSmartLists();
  void MarkUserSmartListClean(int const& id);
  bool GetUserSmartListMatchAllCriteria(int const& id) const;
  // Counts the rules of the lists of kind UserSmartList; gives the number of those lists.
  std::uint32_t UserSmartListCounts(ListCriteriaCounts_t& counts) const;
  // An ordinary list wants everything.
  bool ListWants(int const& list, gdb::WaypointId_t const& key, gdb::Waypoint_t const& item) const;
  bool ListWants(int const& list, gdb::RouteId_t const& key, gdb::Route_t const& item) const;
  bool ListWants(int const& list, gdb::TrackId_t const& key, gdb::Track_t const& item) const;
  bool ListWants(int const& list, gdb::KmlOverlayDataId_t const& key, gdb::KmlOverlayData_t const& item) const;
  bool ListWants(int const& list, gdb::JnxOverlayDataId_t const& key, gdb::JnxOverlayData_t const& item) const;

  // ---- Trip days ----------------------------------------------------------------------
  // Each changes a trip-day list only (anything else is left alone), undoably.
  void UpdateTripDayListDayNum(int list, std::uint32_t number);
  void UpdateTripDayListDate(int list, glo::Optional_t<glo::Time_t> const& date);
  void UpdateTripDayListTripName(int list, gdb::Name_t const& name);

  // ---- Moves, removal and contents ----------------------------------------------------
  // A negative index, or one past the children, appends (before Unlisted Data in My
  // Collection); an index means the place before the child that stood there before.
  void MoveListToIndexInFolder(int list, int folder, int index);
  void MoveFolderToIndexInFolder(int folder, int target, int index);
  bool ListMoveIsValid(int list, int folder) const;
  bool FolderMoveIsValid(int folder, int target) const;
  // The former index among the parent's children, or -1.
  int RemoveListFromParent(int id, List_t const& list);
  int RemoveFolderFromParent(int id, Folder_t const& folder);
  // With eraseUniqueItems, what no other list holds leaves the geodata database too.
  void RemoveList(int id, bool eraseUniqueItems);
  void RemoveListHelper(int id, bool eraseUniqueItems);
  void UndoAddList(int id);
  void RemoveFolder(int id, bool eraseUniqueItems);
  // Not undoable; marks the collection dirty.
  void OpenFolder(int id);
  void CloseFolder(int id);
  void CopyListContents(int source, int target);
  void DuplicateListContents(int source, int target);
  // Drops the list's members without record or notice.
  void ClearList(int id);

  // ---- Queries across lists and folders -------------------------------------------------
  // Add the ids of the lists that hold the key.
  void GetListsWithWptId(gdb::WaypointId_t const& key, std::set<int>& lists) const;
  void GetListsWithRteId(gdb::RouteId_t const& key, std::set<int>& lists) const;
  void GetListsWithTrkId(gdb::TrackId_t const& key, std::set<int>& lists) const;
  void GetListsWithKovlId(gdb::KmlOverlayDataId_t const& key, std::set<int>& lists) const;
  void GetListsWithJovlId(gdb::JnxOverlayDataId_t const& key, std::set<int>& lists) const;
  // A list other than Unlisted Data holds the key.
  bool WaypointIsInAList(gdb::WaypointId_t const& key) const;
  bool RouteIsInAList(gdb::RouteId_t const& key) const;
  bool TrackIsInAList(gdb::TrackId_t const& key) const;
  bool KmlOverlayDataIsInAList(gdb::KmlOverlayDataId_t const& key) const;
  bool JnxOverlayDataIsInAList(gdb::JnxOverlayDataId_t const& key) const;
  // The keys of the list (of the lists below the folder) that no other list holds.
  bool ListUniqueItems(int list, std::set<gdb::WaypointId_t>& waypoints, std::set<gdb::RouteId_t>& routes,
                       std::set<gdb::TrackId_t>& tracks, std::set<gdb::KmlOverlayDataId_t>& kmlOverlays,
                       std::set<gdb::JnxOverlayDataId_t>& jnxOverlays);
  bool FolderUniqueItems(int folder, std::set<gdb::WaypointId_t>& waypoints, std::set<gdb::RouteId_t>& routes,
                         std::set<gdb::TrackId_t>& tracks, std::set<gdb::KmlOverlayDataId_t>& kmlOverlays,
                         std::set<gdb::JnxOverlayDataId_t>& jnxOverlays);
  bool ListHasUniqueItems(int list);
  bool FolderHasUniqueItems(int folder);
  void GetListContents(int list, std::set<gdb::RouteId_t>& routes, std::set<gdb::WaypointId_t>& waypoints,
                       std::set<gdb::TrackId_t>& tracks, std::set<gdb::KmlOverlayDataId_t>& kmlOverlays,
                       std::set<gdb::JnxOverlayDataId_t>& jnxOverlays);
  bool ItemIsDescendantOfFolder(ItemId_t const& item, int folder) const;
  // Adds the ids of every folder below the folder, at any depth.
  void GetFolderFolderDescendants(int folder, std::set<int>& folders) const;
  bool FolderHasChildren(int folder) const;
  OrderedItems_t const& OrderedChildren(int folder) const;
  Folder_t& RootFolder() const;
  using ListTable_t = std::map<int, glo::SmartPtr_t<List_t>>;
  ListTable_t::const_iterator ListBegin() const;
  ListTable_t::const_iterator ListEnd() const;
  // The id of the Unlisted Data list, found or made once, and that list last in My
  // Collection.
  int GetUnlistedDataList();

  // ---- Import, merge and list databases ------------------------------------------------
  // Reads a geodata record file into a new imported-file list named after the file;
  // failures are told to the user.
  void ImportFile(std::wstring const& path, bool replace);
  // A list of the kind receives the source's items; gives its id. With replace the earlier
  // lists of the kind go first (their items stay).
  int ImportDatabase(gdb::Database_t& source, List_t::ListType_t const& kind, std::wstring const& name,
                     bool replace);
  int CreateRecentPhotosList();
  int GetRecentDownloadsList();
  std::set<int> FindListsOfType(List_t::ListType_t const& kind) const;
  // Copies the source's items into the geodata database and, unless -1, into the list.
  void MergeDatabaseToList(gdb::Database_t& source, int list, bool complete);
  // Takes in the other collection's trip folders, lists and memberships, matched by path.
  void MergeDatabaseAndListsByName(Database_t& other, bool complete);
  std::unique_ptr<std::vector<int>> GetListIdsForRoute(gdb::RouteId_t const& key) const;
  void GetFolderDatabase(int const& folder, gdb::Database_t& target);
  void CopyListsToDatabase(std::set<int> const& lists, gdb::Database_t& target);
  // Copies the list's items under their keys, with the waypoints its routes pass through;
  // keys this collection's geodata database lacks are purged from every list once.
  void GetListDatabase(int const& list, gdb::Database_t& target);
  bool IsEmpty(int const& list) const;
  bool WptIsViaOnlyForList(gdb::WaypointId_t const& waypoint, int const& list) const;
  void RebuildViaOnlyTableForList(int const& list) const;
  bool WptIsViaOnlyForFolder(gdb::WaypointId_t const& waypoint, int const& folder) const;
  // Trip folders, the latest modified first (equal times by ascending id).
  std::vector<int> GetRecentTrips() const;
  // Stamps a folder and the folders above the item up to its trip folder with now.
  void UpdateModifiedTime(ItemId_t const& item);
  bool AdventureWithGuidExistsOnDevice(std::string const& guid, int& list) const;

  // ---- Following the geodata database ------------------------------------------------
  void visit_clear() override;
  void visit_insert(std::int64_t const& key, gdb::GeocacheVisit_t const& visit) override;
  void visit_update(std::int64_t const& key, gdb::GeocacheVisit_t const& visit) override;
  void visit_erase(std::int64_t const& key, gdb::GeocacheVisit_t const& visit) override;
  void govl_clear() override;
  void govl_erase(gdb::KmlGroundOverlayId_t const& key) override;
  void govl_update(gdb::KmlGroundOverlayId_t const& key, gdb::KmlGroundOverlay_t const& overlay) override;
  void kovl_change_key(gdb::KmlOverlayDataId_t const& oldKey, gdb::KmlOverlayDataId_t const& newKey) override;
  void kovl_clear() override;
  void kovl_erase(gdb::KmlOverlayDataId_t const& key) override;
  void kovl_insert(gdb::KmlOverlayDataId_t const& key, gdb::KmlOverlayData_t const& overlay,
                   gdb::KmlGroundOverlayMap_t const& groundOverlays) override;
  void kovl_update(gdb::KmlOverlayDataId_t const& key, gdb::KmlOverlayData_t const& overlay) override;
  void jovl_change_key(gdb::JnxOverlayDataId_t const& oldKey, gdb::JnxOverlayDataId_t const& newKey) override;
  void jovl_clear() override;
  void jovl_erase(gdb::JnxOverlayDataId_t const& key) override;
  void jovl_insert(gdb::JnxOverlayDataId_t const& key, gdb::JnxOverlayData_t const& overlay) override;
  void jovl_update(gdb::JnxOverlayDataId_t const& key, gdb::JnxOverlayData_t const& overlay) override;
  void rte_change_key(gdb::RouteId_t const& oldKey, gdb::RouteId_t const& newKey) override;
  void rte_clear() override;
  void rte_erase(gdb::RouteId_t const& key) override;
  void rte_insert(gdb::RouteId_t const& key, gdb::Route_t const& route) override;
  void rte_update(gdb::RouteId_t const& key, gdb::Route_t const& route) override;
  void trk_change_key(gdb::TrackId_t const& oldKey, gdb::TrackId_t const& newKey) override;
  void trk_clear() override;
  void trk_erase(gdb::TrackId_t const& key) override;
  void trk_insert(gdb::TrackId_t const& key, gdb::Track_t const& track) override;
  void trk_update(gdb::TrackId_t const& key, gdb::Track_t const& track) override;
  void wpt_change_key(gdb::WaypointId_t const& oldKey, gdb::WaypointId_t const& newKey) override;
  void wpt_clear() override;
  void wpt_erase(gdb::WaypointId_t const& key) override;
  void wpt_insert(gdb::WaypointId_t const& key, gdb::Waypoint_t const& waypoint) override;
  void wpt_update(gdb::WaypointId_t const& key, gdb::Waypoint_t const& waypoint) override;
  void bulk_erase(std::set<gdb::WaypointId_t> const& waypoints, std::set<gdb::RouteId_t> const& routes,
                  std::set<gdb::TrackId_t> const& tracks, std::set<gdb::KmlOverlayDataId_t> const& kmlOverlays,
                  std::set<gdb::JnxOverlayDataId_t> const& jnxOverlays,
                  std::set<gdb::KmlGroundOverlayId_t> const& groundOverlays) override;
  void start_transaction() override;
  void transaction_complete(gdb::TableChanges_t const& changes) override;
  // Re-tests the items touched in the transaction against the smart lists.
  void UpdateSmartListsForUpdatedKeys();

 protected:
  // Marks this database as registered in the application-wide undo history, which it
  // then leaves when destroyed. Only the application's data store registers.
  void RegisteredInSuperjournal(bool registered) { mRegisteredInSuperjournal = registered; }

 private:
  friend struct DatabaseAccess_t;

  void Construct();

  bool mDirty = false;
  std::unique_ptr<gdb::Database_t> mOwnedDatabase;
  gdb::Database_t* mDatabase = nullptr;
  std::unique_ptr<Broadcaster_t> mBroadcaster;
  std::unique_ptr<DatabaseTables_t> mTables;
  std::unique_ptr<journal::UndoJournal_t> mUndoJournal;
  std::unique_ptr<journal::Journal_t> mRedoJournal;
  bool mPlaybackRunning = false;
  glo::Optional_t<unsigned short> mFileVersionRead;
  glo::Optional_t<int> mUnlistedDataId;
  bool mJournalingEnabled = true;
  bool mRegisteredInSuperjournal = false;
};

}  // namespace gfi
