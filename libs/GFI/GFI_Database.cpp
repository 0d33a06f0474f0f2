/*
 * Keeps a tree of folders and lists over a geodata database that it either owns or borrows, and
 * records changes for undo and redo. The items stay in the geodata database, while the tables here
 * hold which item belongs to which list. Changes run between StartTransaction and
 * TransactionComplete, and the second refreshes stale list-to-key tables before the geodata
 * database completes. Undo and Redo play one journal back while recording into the other. Clear
 * leaves this object detached from the geodata database's notifications until AttachToGeoDatabase
 * is called.
 */
#include "GFI_Database.h"

#include "BASE_Exception.h"
#include "GDB_Broadcaster.h"
#include "GDB_Database.h"
#include "GDB_Registry.h"
#include "GDB_TransactionMarkers.h"
#include "GFI_Broadcaster.h"
#include "GFI_DatabaseTables.h"
#include "GFI_Error.h"
#include "GFI_Identifiers.h"
#include "JNL_UndoJournal.h"
#include "WIN_ResourceString.h"

namespace gfi {

namespace gfi_database {

// Stops at the first list that holds the key, and an empty set of lists gives false.
template <class Tables, class Key>
bool InAnyList(Tables const& tables, std::set<int> const& lists, Key const& key) {
  for (int list : lists) {
    if (tables.Holds(key, list)) return true;
  }
  return false;
}

// The membership tables work with ids, so each id found for the list is turned back into its key
// with KeyOf. The element type is taken from what KeyOf returns, which lets one template serve all
// five kinds of item. KeysIn reads the list-to-key direction, so callers refresh a stale table
// first.
template <class Tables>
auto KeysOf(Tables const& tables, int list) {
  auto const ids = tables.KeysIn(list);
  std::vector<std::decay_t<decltype(tables.KeyOf(0))>> keys;
  keys.reserve(ids.size());
  for (auto id : ids) keys.push_back(tables.KeyOf(id));
  return keys;
}

}  // namespace gfi_database

std::wstring AllDataText() { return win::ResourceString(L"gfi", L"IDS_GFI_ALL_DATA", __FILE__, __LINE__); }

// One list object serves every collection in the process, so a change made through the returned
// reference would show in all of them.
List_t& AllDataList() {
  // Made once, under the one-time initialisation of the static, and only read afterwards:
  // collections on several threads share it and never touch its reference count.
  static List_t theAllCollection(gdb::Name_t(AllDataText()), List_t::PlainList);
  return theAllCollection;
}

// ---- Construction ---------------------------------------------------------------------

Database_t::Database_t() : mOwnedDatabase(std::make_unique<gdb::Database_t>(
                               gdb::Registry().DatabaseName(), gdb::Registry().DatabaseWaypointNameLength())) {
  mDatabase = mOwnedDatabase.get();
  Construct();
}

// Borrows the database: mOwnedDatabase stays empty, so the caller must keep the database alive
// longer than this object. Such a collection cannot be copied.
Database_t::Database_t(gdb::Database_t& database) : mDatabase(&database) { Construct(); }

// Takes ownership: release() leaves the caller's pointer without the database, and the assertion
// rejects a null one before it is used.
Database_t::Database_t(glo::AutoPtr<gdb::Database_t>& database) : mOwnedDatabase(database.release()) {
  BASE_ASSERT(mOwnedDatabase != nullptr);
  mDatabase = mOwnedDatabase.get();
  Construct();
}

// Shared by the constructors that start with empty tables; mDatabase must already be set, because
// the undo journal is built on it. Attaching comes last, so that a notification finds the tables
// and journals in place.
void Database_t::Construct() {
  mBroadcaster = std::make_unique<Broadcaster_t>();
  mTables = std::make_unique<DatabaseTables_t>();
  mUndoJournal = std::make_unique<journal::UndoJournal_t>(*mDatabase);
  mRedoJournal = std::make_unique<journal::Journal_t>();
  mTables->folders.emplace(gcAllData, Folder_t(gdb::Name_t(AllDataText()), gcAllData, Folder_t::PlainFolder));
  mDatabase->Broadcaster().Attach(this);
}

Database_t::Database_t(Database_t const& other)
    : journal::SuperjournalDbIntf_t(other), gdb::StdObserver_t(other), glo::RefCounter_t(other), mDirty(other.mDirty) {
  // Only a database that owns its geodata database can be copied.
  if (other.mOwnedDatabase == nullptr) ::base::except::Assert_t(__FILE__, static_cast<uint16_t>(__LINE__));
  // The copy gets its own geodata database and membership tables but starts with empty journals
  // and a new broadcaster, so neither the undo history nor the observers of the source carry over.
  mOwnedDatabase = std::make_unique<gdb::Database_t>(*other.mDatabase);
  mDatabase = mOwnedDatabase.get();
  mBroadcaster = std::make_unique<Broadcaster_t>();
  mTables = std::make_unique<DatabaseTables_t>(*other.mTables);
  mUndoJournal = std::make_unique<journal::UndoJournal_t>(*mDatabase);
  mRedoJournal = std::make_unique<journal::Journal_t>();
  mFileVersionRead = other.mFileVersionRead;
  mUnlistedDataId = other.mUnlistedDataId;
  mJournalingEnabled = other.mJournalingEnabled;
  // A new undo journal becomes the recording target of its database, so a copy of a collection
  // with journaling switched off has to turn recording off again.
  if (!mJournalingEnabled) mDatabase->record_to(nullptr);
  mDatabase->Broadcaster().Attach(this);
}

Database_t::~Database_t() {
  // Only a database that the application-wide undo history registered leaves it: that
  // history belongs to the main thread, and a scratch collection on a device thread must
  // not reach it.
  try {
    if (mRegisteredInSuperjournal && !journal::Superjournal().IsShuttingDown()) journal::Superjournal().RemoveDb(this);
  } catch (...) {
  }
  try {
    // A borrowed database lives on and must forget this observer; an owned one is destroyed a few
    // steps below. Exceptions are swallowed in both blocks because none may leave a destructor.
    if (mOwnedDatabase == nullptr) mDatabase->Broadcaster().Detach(this);
  } catch (...) {
  }
  // Gives the geodata database its former recording target back.
  mUndoJournal.reset();
  mDatabase = nullptr;
  mOwnedDatabase.reset();
}

// ---- Journals ---------------------------------------------------------------------------

void Database_t::Undo() {
  // With an empty journal or journaling switched off this does nothing, and the recording target
  // stays as it was.
  if (mUndoJournal->empty() || !mJournalingEnabled) return;
  // While this flag is set ClearRedoJournal returns at once, so a transaction started during
  // playback cannot wipe the redo entries being written.
  mPlaybackRunning = true;
  // The changes made by playing the undo journal back are recorded in the redo journal, which is
  // what lets Redo reverse them later.
  mDatabase->record_to(mRedoJournal.get());
  try {
    mDatabase->playback_from(*mUndoJournal);
  } catch (...) {
    // Recording must return to the undo journal on failure too, or later edits would land in the
    // redo journal.
    mDatabase->record_to(mUndoJournal.get());
    mPlaybackRunning = false;
    throw;
  }
  mDatabase->record_to(mUndoJournal.get());
  mPlaybackRunning = false;
}

void Database_t::Redo() {
  if (mRedoJournal->empty() || !mJournalingEnabled) return;
  mPlaybackRunning = true;
  // The undo journal is also the normal recording target, so unlike Undo nothing has to be
  // switched back afterwards. The flag keeps the redo journal from being cleared while it is being
  // played.
  mDatabase->record_to(mUndoJournal.get());
  try {
    mDatabase->playback_from(*mRedoJournal);
  } catch (...) {
    mPlaybackRunning = false;
    throw;
  }
  mPlaybackRunning = false;
}

void Database_t::ClearUndoJournal() { mUndoJournal->clear(); }

void Database_t::ClearRedoJournal() {
  if (mPlaybackRunning) return;
  mRedoJournal->clear();
}

journal::Journal_t& Database_t::UndoJournal() { return *mUndoJournal; }
journal::Journal_t& Database_t::RedoJournal() { return *mRedoJournal; }
bool Database_t::IsUndoEmpty() const { return mUndoJournal->empty(); }
bool Database_t::IsRedoEmpty() const { return mRedoJournal->empty(); }
void Database_t::RollbackTransaction() { mUndoJournal->rollback(); }

// Switching off stops recording but keeps the entries already made; Undo and Redo do nothing until
// journaling is on again.
void Database_t::JournalingEnabled(bool on) {
  mJournalingEnabled = on;
  mDatabase->record_to(on ? mUndoJournal.get() : nullptr);
}

// ---- Clearing ---------------------------------------------------------------------------

void Database_t::Clear() {
  // Detached first, so that emptying the geodata database does not notify this object while its
  // own tables are still filled.
  mDatabase->Broadcaster().Detach(this);
  mDatabase->fast_clear();
  // Everything goes, the room of the membership tables too (a reset alone keeps it for the
  // refill that follows).
  DatabaseTables_t& t = *mTables;
  t.kovl.Clear();
  t.jovl.Clear();
  t.trk.Clear();
  t.rte.Clear();
  t.wpt.Clear();
  ResetListData();
  ClearUndoJournal();
  ClearRedoJournal();
}

void Database_t::ResetListData() {
  DatabaseTables_t& t = *mTables;
  t.folders.clear();
  t.lists.clear();
  t.kovl.ClearKeepingRoom();
  t.jovl.ClearKeepingRoom();
  t.trk.ClearKeepingRoom();
  t.rte.ClearKeepingRoom();
  t.wpt.ClearKeepingRoom();
  // The root folder must always be present, since GetFolder throws for an id without an entry.
  // After a reset ListCount is 0 and FolderCount is 1.
  t.folders.emplace(gcAllData, Folder_t(gdb::Name_t(AllDataText()), gcAllData, Folder_t::PlainFolder));
}

void Database_t::AttachToGeoDatabase() { mDatabase->Broadcaster().Attach(this); }

// ---- Observers --------------------------------------------------------------------------

void Database_t::Attach(gdb::Observer_t& observer) { mBroadcaster->Attach(&observer); }
void Database_t::Detach(gdb::Observer_t& observer) { mBroadcaster->Detach(&observer); }
Broadcaster_t& Database_t::Broadcaster() const { return *mBroadcaster; }
bool Database_t::IsNotifyInProgress() const { return mBroadcaster->NotificationRunning(); }

// ---- Queries ----------------------------------------------------------------------------

bool Database_t::KeyExists(gdb::WaypointId_t const& key) const { return mDatabase->wpt_find(key) != mDatabase->wpt_end(); }
// Existence is asked of the geodata database, not of the membership tables, so an item that is in
// no list still counts as existing.
bool Database_t::KeyExists(gdb::RouteId_t const& key) const { return mDatabase->rte_find(key) != mDatabase->rte_end(); }
bool Database_t::KeyExists(gdb::TrackId_t const& key) const { return mDatabase->trk_find(key) != mDatabase->trk_end(); }
bool Database_t::KeyExists(gdb::KmlOverlayDataId_t const& key) const {
  return mDatabase->kovl_find(key) != mDatabase->kovl_end();
}
bool Database_t::KeyExists(gdb::JnxOverlayDataId_t const& key) const {
  return mDatabase->jovl_find(key) != mDatabase->jovl_end();
}

bool Database_t::KeyIsInList(gdb::WaypointId_t const& key, int list) const { return mTables->wpt.Holds(key, list); }
bool Database_t::KeyIsInList(gdb::RouteId_t const& key, int list) const { return mTables->rte.Holds(key, list); }
bool Database_t::KeyIsInList(gdb::TrackId_t const& key, int list) const { return mTables->trk.Holds(key, list); }
bool Database_t::KeyIsInList(gdb::KmlOverlayDataId_t const& key, int list) const {
  return mTables->kovl.Holds(key, list);
}
bool Database_t::KeyIsInList(gdb::JnxOverlayDataId_t const& key, int list) const {
  return mTables->jovl.Holds(key, list);
}

// Defines KeyIsInFolder for one key type, with member naming its membership table. The search
// covers lists at any depth below the folder; an unknown folder yields no lists and therefore
// false.
#define GFI_KEY_IN_FOLDER(Key, member)                                      \
  bool Database_t::KeyIsInFolder(Key const& key, int folder) const {        \
    std::set<int> lists;                                                    \
    GetFolderListDescendants(folder, lists);                                \
    return gfi_database::InAnyList(mTables->member, lists, key);            \
  }
GFI_KEY_IN_FOLDER(gdb::WaypointId_t, wpt)
GFI_KEY_IN_FOLDER(gdb::RouteId_t, rte)
GFI_KEY_IN_FOLDER(gdb::TrackId_t, trk)
GFI_KEY_IN_FOLDER(gdb::KmlOverlayDataId_t, kovl)
GFI_KEY_IN_FOLDER(gdb::JnxOverlayDataId_t, jovl)
#undef GFI_KEY_IN_FOLDER

void Database_t::GetFolderListDescendants(int folder, std::set<int>& lists) const {
  // Adds to the set without clearing it, so the recursion gathers all levels into one result. An
  // unknown folder adds nothing.
  auto found = mTables->folders.find(folder);
  if (found == mTables->folders.end()) return;
  for (int child : found->second.ChildFolderIds()) {
    // A folder that names itself as its child would otherwise recurse without end. Apart from that
    // the folder tree must be free of loops.
    if (child != folder) GetFolderListDescendants(child, lists);
  }
  for (int list : found->second.ChildListIds()) lists.insert(list);
}

bool Database_t::ListExists(int list) const { return mTables->lists.count(list) != 0; }

List_t& Database_t::GetList(int list) const {
  // The all-data list has no entry of its own in the table and is answered from the shared object.
  // Other unknown ids throw OutOfRange_t, whereas GetFolder throws KeyDoesNotExistError_t, which
  // matters to callers that catch.
  if (list == gcAllData) return AllDataList();
  auto found = mTables->lists.find(list);
  if (found == mTables->lists.end()) BASE_THROW(base::except::OutOfRange_t, L"Tried to get nonexistent list ID.");
  return *found->second;
}

Folder_t& Database_t::GetFolder(int folder) const {
  auto found = mTables->folders.find(folder);
  if (found == mTables->folders.end()) BASE_THROW(KeyDoesNotExistError_t, L"Tried to get nonexistent folder ID.");
  return found->second;
}

bool Database_t::FolderExists(int folder) const { return mTables->folders.count(folder) != 0; }

void Database_t::GetAncestors(ItemId_t const& item, std::vector<int>& ancestors) const {
  // Climbs parent by parent and appends the nearest folder first, without the root. For a list in
  // folder 5, which lies in folder 3 directly under gcAllData, the result is 5, 3.
  ItemId_t current = item;
  for (;;) {
    int parent = gcAllData;
    if (current.Kind() == ItemId_t::FolderItem) {
      Folder_t const& folder = GetFolder(current.Id());
      // A trip folder ends the climb: it has already been added if the climb came from below, but
      // its own parents are left out. If folder 5 in the example were one, the result would be
      // just 5.
      if (folder.Type() == Folder_t::TripFolder) return;
      parent = folder.Parent();
    } else if (current.Kind() == ItemId_t::ListItem) {
      parent = GetList(current.Id()).Parent();
    } else {
      BASE_THROW(base::except::OutOfRange_t, L"Getting ancestors for item that isn't a list or a folder.");
    }
    if (parent == gcAllData) return;
    ancestors.push_back(parent);
    current = ItemId_t(ItemId_t::FolderItem, parent);
  }
}

std::wstring Database_t::GetListPath(int list) const {
  if (!ListExists(list)) BASE_THROW(base::except::OutOfRange_t, L"Tried to get nonexistent list ID.");
  std::vector<int> ancestors;
  GetAncestors(ItemId_t(ItemId_t::ListItem, list), ancestors);
  std::wstring path;
  // Ancestors come nearest first, so they are read backwards to put the outermost folder at the
  // front. A list C in folder B inside folder A gives A/B/C.
  for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) path += GetFolder(*it).Name().Str() + L"/";
  return path + GetList(list).Name().Str();
}

std::set<int> Database_t::ListNameId(std::wstring const& name) const {
  const gdb::Name_t trimmed(name);
  // The all-data name is matched by Key and returns before the search, while other lists are
  // compared by Str. Several ids can come back, because lists in different folders may share a
  // name.
  if (trimmed.Key() == gdb::Name_t(AllDataText()).Key()) return {gcAllData};
  std::set<int> ids;
  for (auto const& [id, list] : mTables->lists) {
    if (list->Name().Str() == trimmed.Str()) ids.insert(id);
  }
  return ids;
}

bool Database_t::ListNameExists(std::wstring const& name) const { return !ListNameId(name).empty(); }

glo::Optional_t<int> Database_t::ListNameIdInFolder(std::wstring const& name, int folder) const {
  auto found = mTables->folders.find(folder);
  if (found == mTables->folders.end()) return {};
  // Looks only at direct children and returns the first match. The name is compared as given,
  // without passing through gdb::Name_t as in ListNameId, and child ids without an entry in the
  // list table are skipped.
  for (int id : found->second.ChildListIds()) {
    auto list = mTables->lists.find(id);
    if (list != mTables->lists.end() && list->second->Name().Str() == name) return id;
  }
  return {};
}

bool Database_t::ListNameExistsInFolder(std::wstring const& name, int folder) const {
  return ListNameIdInFolder(name, folder).IsKnown();
}

std::size_t Database_t::ListCount() const { return mTables->lists.size(); }
std::size_t Database_t::FolderCount() const { return mTables->folders.size(); }

std::size_t Database_t::UserSmartListCount() const {
  std::size_t count = 0;
  for (auto const& entry : mTables->lists) count += entry.second->Type() == List_t::UserSmartList ? 1 : 0;
  return count;
}

std::vector<gdb::WaypointId_t> Database_t::ListWaypoints(int list) {
  // The keys are read from the list-to-key direction, which may be stale after changes, so it is
  // rebuilt first. That is why these five queries are not const.
  RebuildListKeyTablesIfNeeded();
  return gfi_database::KeysOf(mTables->wpt, list);
}
std::vector<gdb::RouteId_t> Database_t::ListRoutes(int list) {
  RebuildListKeyTablesIfNeeded();
  return gfi_database::KeysOf(mTables->rte, list);
}
std::vector<gdb::TrackId_t> Database_t::ListTracks(int list) {
  RebuildListKeyTablesIfNeeded();
  return gfi_database::KeysOf(mTables->trk, list);
}
std::vector<gdb::KmlOverlayDataId_t> Database_t::ListKmlOverlays(int list) {
  RebuildListKeyTablesIfNeeded();
  return gfi_database::KeysOf(mTables->kovl, list);
}
std::vector<gdb::JnxOverlayDataId_t> Database_t::ListJnxOverlays(int list) {
  RebuildListKeyTablesIfNeeded();
  return gfi_database::KeysOf(mTables->jovl, list);
}

// Returns null when the list has no entry; otherwise the pointer leads into the table itself and
// is not a copy.
UpdatedWptSet_t const* Database_t::ViaOnlyEntry(int list) const {
  auto found = mTables->viaOnly.find(list);
  return found == mTables->viaOnly.end() ? nullptr : &found->second;
}

// ---- Table upkeep -----------------------------------------------------------------------

void Database_t::RebuildListKeyTablesIfNeeded() {
  if (mTables->wpt.stale) RebuildListWptKeyTable();
  if (mTables->rte.stale) RebuildListRteKeyTable();
  if (mTables->trk.stale) RebuildListTrkKeyTable();
  if (mTables->kovl.stale) RebuildListKovlKeyTable();
  if (mTables->jovl.stale) RebuildListJovlKeyTable();
}

void Database_t::RebuildListRteKeyTable() { mTables->rte.RebuildListKey(); }
void Database_t::RebuildListTrkKeyTable() { mTables->trk.RebuildListKey(); }
void Database_t::RebuildListWptKeyTable() { mTables->wpt.RebuildListKey(); }
void Database_t::RebuildListKovlKeyTable() { mTables->kovl.RebuildListKey(); }
void Database_t::RebuildListJovlKeyTable() { mTables->jovl.RebuildListKey(); }

void Database_t::RebuildKeyListTables() {
  // Stale list-to-key tables are refreshed before the opposite direction is rebuilt.
  RebuildListKeyTablesIfNeeded();
  mTables->rte.RebuildKeyList();
  mTables->trk.RebuildKeyList();
  mTables->wpt.RebuildKeyList();
  mTables->kovl.RebuildKeyList();
  mTables->jovl.RebuildKeyList();
}

bool Database_t::ListKeyTableIsStale(gdb::tables table) const {
  switch (table) {
    case gdb::tables::waypoints:
      return mTables->wpt.stale;
    case gdb::tables::routes:
      return mTables->rte.stale;
    case gdb::tables::tracks:
      return mTables->trk.stale;
    case gdb::tables::kml_overlays:
      return mTables->kovl.stale;
    case gdb::tables::jnx_overlays:
      return mTables->jovl.stale;
    default:
      return false;
  }
}

// ---- Transactions -----------------------------------------------------------------------

void Database_t::StartTransaction() {
  // A change made from inside a notification belongs to the transaction already open.
  if (mBroadcaster->NotificationRunning()) return;
  // The broadcaster's transaction begins and the redo journal is cleared even when nothing is
  // being recorded. New edits make the redo steps obsolete, except during playback, when
  // ClearRedoJournal leaves them alone.
  mBroadcaster->start_transaction();
  ClearRedoJournal();
  // This is whichever journal records at the moment: normally the undo journal, the redo journal
  // while Undo runs, and null when journaling is off.
  journal::Journal_t* journal = mDatabase->RecordJournal();
  if (journal == nullptr) return;
  // A last entry that answers false to StartPlayback gets no new marker on top of it, so the
  // following changes join what is already there.
  if (!journal->empty() && !journal->back().StartPlayback()) return;
  journal->push(gdb::StartTransaction_t(*mDatabase));
}

void Database_t::TransactionComplete() {
  // Comes before the check for a running notification, so even a nested call leaves the tables
  // fresh; only the completion itself is left to the transaction already open.
  RebuildListKeyTablesIfNeeded();
  if (mBroadcaster->NotificationRunning()) return;
  mDatabase->transaction_complete();
}

}  // namespace gfi
