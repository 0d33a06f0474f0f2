// Making lists and folders, their names and paths, and renaming them.
#include <typeinfo>

#include "ADV_Adventure.h"
#include "BASE_Exception.h"
#include "GDB_Database.h"
#include "GFI_Actions.h"
#include "GFI_Broadcaster.h"
#include "GFI_Database.h"
#include "GFI_DatabaseTables.h"
#include "GFI_Error.h"
#include "GFI_Identifiers.h"
#include "GFI_ListCriteria.h"
#include "GLO_WString.h"
#include "JNL_Journal.h"
#include "WIN_ResourceString.h"
#include "WIN_SystemInfo.h"

namespace gfi {

namespace gfi_lists {

std::wstring Text(wchar_t const* key) { return win::ResourceString(L"gfi", key, __FILE__, __LINE__); }

// Unlisted Data's and My Collection's texts, in any letter case.
bool IsReserved(std::wstring const& name) {
  const glo::WNoCaseEqualTo_t equal;
  return equal(name, Text(L"IDS_GFI_UNLISTED")) || equal(name, Text(L"IDS_GFI_ALL_DATA"));
}

// Returns the base itself when it is free, otherwise appends a space and a rising number until
// taken() says no. With "Hike" and "Hike 2" in use and first at 2, the answer is "Hike 3". The
// loop ends because only finitely many names can be in use.
template <class Taken>
std::wstring FirstFree(std::wstring const& base, int first, Taken const& taken) {
  if (!taken(base)) return base;
  for (long long n = first;; ++n) {
    std::wstring candidate = base + L" " + std::to_wstring(n);
    if (!taken(candidate)) return candidate;
  }
}

// The action is built only when the database hands out a journal; with a null journal nothing is
// recorded and the edit still stands. Callers capture former values before changing them and pass
// them in here.
template <class Action, class... Args>
void Record(gdb::Database_t& geo, Args&&... args) {
  if (journal::Journal_t* journal = geo.RecordJournal()) journal->push(Action(std::forward<Args>(args)...));
}

}  // namespace gfi_lists

// ---- Names ------------------------------------------------------------------------------

std::wstring Database_t::UniqueNewListName() const { return UniqueNewListName(gfi_lists::Text(L"IDS_GFI_NEW_LIST")); }

// New names count from 1: "New List", then "New List 1", then "New List 2".
std::wstring Database_t::UniqueNewListName(std::wstring const& base) const {
  return gfi_lists::FirstFree(base, 1, [this](std::wstring const& name) { return ListNameExists(name); });
}

std::wstring Database_t::UniqueNewFolderName() const {
  return UniqueNewFolderName(gfi_lists::Text(L"IDS_GFI_NEW_FOLDER"));
}

std::wstring Database_t::UniqueNewFolderName(std::wstring const& base) const {
  return gfi_lists::FirstFree(base, 1, [this](std::wstring const& name) { return FolderNameExists(name); });
}

// Only the given folder is searched, so the result may still match a folder name elsewhere in the
// collection.
std::wstring Database_t::UniqueNewFolderName(std::wstring const& base, int folder) const {
  return gfi_lists::FirstFree(
      base, 1, [this, folder](std::wstring const& name) { return FolderNameExistsInFolder(name, folder); });
}

// Rewrites the caller's string in place and counts from 2, as the existing item is taken to be the
// first: a second "Hike" becomes "Hike 2".
void Database_t::UniqueListName(std::wstring& name) const {
  name = gfi_lists::FirstFree(name, 2, [this](std::wstring const& n) { return ListNameExists(n); });
}

void Database_t::UniqueListName(std::wstring& name, int folder) const {
  name = gfi_lists::FirstFree(name, 2, [this, folder](std::wstring const& n) { return ListNameExistsInFolder(n, folder); });
}

void Database_t::UniqueFolderName(std::wstring& name) const {
  name = gfi_lists::FirstFree(name, 2, [this](std::wstring const& n) { return FolderNameExists(n); });
}

// The root's text is matched in any letter case, but other folders must match exactly. The name
// goes through gdb::Name_t first so that it is compared in the form in which folder names are
// stored.
bool Database_t::FolderNameExists(std::wstring const& name) const {
  const gdb::Name_t trimmed(name);
  if (glo::WNoCaseEqualTo_t()(trimmed.Str(), AllDataText())) return true;
  for (auto const& [id, folder] : mTables->folders) {
    if (folder.Name().Str() == trimmed.Str()) return true;
  }
  return false;
}

// Returns a set because folders under different parents can share a name; it is empty when none
// matches.
std::set<int> Database_t::FolderNameId(std::wstring const& name) const {
  const gdb::Name_t trimmed(name);
  std::set<int> ids;
  for (auto const& [id, folder] : mTables->folders) {
    if (folder.Name().Str() == trimmed.Str()) ids.insert(id);
  }
  return ids;
}

// Looks at direct children only. An unknown folder and a name that isn't there give the same
// unknown result, and a child id without a folder entry is passed over.
glo::Optional_t<int> Database_t::FolderNameIdInFolder(std::wstring const& name, int folder) const {
  auto found = mTables->folders.find(folder);
  if (found == mTables->folders.end()) return {};
  for (int id : found->second.ChildFolderIds()) {
    auto child = mTables->folders.find(id);
    if (child != mTables->folders.end() && child->second.Name().Str() == name) return id;
  }
  return {};
}

bool Database_t::FolderNameExistsInFolder(std::wstring const& name, int folder) const {
  return FolderNameIdInFolder(name, folder).IsKnown();
}

// ---- Paths ------------------------------------------------------------------------------

std::wstring Database_t::GetFolderPath(int folder) const {
  if (!FolderExists(folder)) BASE_THROW(base::except::OutOfRange_t, L"Tried to get nonexistent folder ID.");
  std::vector<int> ancestors;
  GetAncestors(ItemId_t(ItemId_t::FolderItem, folder), ancestors);
  std::wstring path;
  // The ancestors are read backwards so that the outermost comes first: for a folder "Day" with
  // ancestors "Alps" and "Trips" in that order, the path is "Trips/Alps/Day".
  for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) path += GetFolder(*it).Name().Str() + L"/";
  return path + GetFolder(folder).Name().Str();
}

namespace gfi_lists {

// Lets callers pass a path with or without the root in front: the root's text plus a slash is cut
// off, once. The slash is part of the test, so the root's text alone, or a longer name that begins
// with it, stays whole.
std::wstring WithoutRoot(std::wstring const& path) {
  const std::wstring root = AllDataText() + L"/";
  return path.compare(0, root.size(), root) == 0 ? path.substr(root.size()) : path;
}

}  // namespace gfi_lists

// The list passed in is left out of the search, so an item never conflicts with its own path. This
// builds the path of every other list until one matches, so its cost grows with the collection.
bool Database_t::ListPathExists(std::wstring const& path, int list) const {
  const std::wstring wanted = gfi_lists::WithoutRoot(path);
  for (auto const& entry : mTables->lists) {
    if (entry.first != list && GetListPath(entry.first) == wanted) return true;
  }
  return false;
}

bool Database_t::FolderPathExists(std::wstring const& path, int folder) const {
  const std::wstring wanted = gfi_lists::WithoutRoot(path);
  for (auto const& entry : mTables->folders) {
    if (entry.first != folder && GetFolderPath(entry.first) == wanted) return true;
  }
  return false;
}

// Tells whether a folder could take this name under parentPath. A path already used by another
// folder is still allowed unless something inside would collide: a folder holding list "x" can't
// become a second "A" when "A/x" exists, but it can when "A" holds only "y". An empty folder
// therefore passes every time.
bool Database_t::FolderPathIsValidHelper(int folder, std::wstring const& name, std::wstring const& parentPath) const {
  const std::wstring path = parentPath + L"/" + name;
  if (!FolderPathExists(path, folder)) return true;
  auto found = mTables->folders.find(folder);
  if (found == mTables->folders.end() || found->second.Children().empty()) return true;
  for (ItemId_t const& child : found->second.Children()) {
    if (child.Kind() == ItemId_t::ListItem) {
      auto list = mTables->lists.find(child.Id());
      // The child's path is built from the proposed folder path, because its stored path still
      // contains the old name.
      if (list != mTables->lists.end() && ListPathExists(path + L"/" + list->second->Name().Str(), child.Id())) {
        return false;
      }
    } else {
      auto sub = mTables->folders.find(child.Id());
      // Subfolders are checked by the same rule with the proposed path as their parent. Skipping a
      // child with the folder's own id keeps a self-reference from recursing for ever.
      if (sub != mTables->folders.end() && child.Id() != folder &&
          !FolderPathIsValidHelper(child.Id(), sub->second.Name().Str(), path)) {
        return false;
      }
    }
  }
  return true;
}

void Database_t::CleanUpPathConflicts() {
  // The ids are copied first so that no map iterator is held while RenameList changes lists and
  // notifies listeners; each id is then looked up afresh.
  std::vector<int> ids;
  for (auto const& entry : mTables->lists) ids.push_back(entry.first);
  for (int id : ids) {
    // Paths are tested again at each step, so renaming one of a clashing pair settles it: of two
    // lists at "Trips/Hike", the first met becomes "Hike 2" and the second keeps its name.
    if (!ListExists(id) || !ListPathExists(GetListPath(id), id)) continue;
    std::wstring name = GetList(id).Name().Str();
    UniqueListName(name);
    RenameList(id, name);
  }
}

// ---- Creating lists ---------------------------------------------------------------------

glo::SmartPtr_t<List_t> Database_t::CreateNewList(gdb::Name_t const& name, List_t::ListType_t type) {
  switch (type) {
    case List_t::UserSmartList:
      return glo::SmartPtr_t<List_t>(new UserSmartList_t(name, type));
    case List_t::RecentDownloadsList:
      // The last week's downloads, and JNX overlays.
      return glo::SmartPtr_t<List_t>(new UserSmartList_t(
          name, type,
          {CreateListCriteriaForRelativeDate(CriteriaDate, DateRelative, *this, ListCriteria_t::UnitDays,
                                             glo::TimeSpan_t(604800.0)),
           CreateListCriteriaForUserDataType(UserJnxOverlays)},
          true));
    case List_t::UnlistedDataList:
      return glo::SmartPtr_t<List_t>(
          new UserSmartList_t(name, type, {ListCriteriaPtr_t(new ListUnlistedCriteria_t(*this))}, true));
    case List_t::TripDayList:
      // The day starts with blank details; AddList fills them in from its template.
      return glo::SmartPtr_t<List_t>(new TripDayList_t(name, gdb::Name_t(), 0, {}, 1));
    default:
      return glo::SmartPtr_t<List_t>(new List_t(name, type));
  }
}

namespace gfi_lists {

// One past the highest id in use, relying on the map's key order: ids 0 and 3 give 4, so gaps
// aren't filled. An empty table starts at 0.
int NextId(std::map<int, glo::SmartPtr_t<List_t>> const& lists) { return lists.empty() ? 0 : lists.rbegin()->first + 1; }

// The Unlisted Data list itself is exempt, since it has to carry the reserved text.
void RefuseReservedList(std::wstring const& name, List_t::ListType_t type) {
  if (type != List_t::UnlistedDataList && IsReserved(name)) {
    BASE_THROW(NameExistsError_t, L"Tried to add a list named Unlisted Data or My Collection");
  }
}

}  // namespace gfi_lists

// Makes a new list in the root folder from the template's name and type, plus the day details for
// a trip day. The template's parent and contents are not used.
int Database_t::AddList(List_t const& templ) {
  // The collection holds one Unlisted Data list, so a second request logs a warning and returns
  // the existing id without opening a transaction.
  if (templ.Type() == List_t::UnlistedDataList && mUnlistedDataId.IsKnown() &&
      ListExists(mUnlistedDataId.Value())) {
    win::Log(L"WARNING: tried to add a second unlisted data list!");
    return mUnlistedDataId.Value();
  }
  gfi_lists::RefuseReservedList(templ.Name().Str(), templ.Type());
  const int id = gfi_lists::NextId(mTables->lists);
  // Opened only after the name has been accepted, so a refused list leaves no transaction behind.
  StartTransaction();
  glo::SmartPtr_t<List_t> list = CreateNewList(templ.Name(), templ.Type());
  if (templ.Type() == List_t::TripDayList) {
    if (auto const* day = dynamic_cast<TripDayList_t const*>(&templ)) {
      auto* made = static_cast<TripDayList_t*>(list.Get());
      made->Date(day->Date());
      made->DayNumber(day->DayNumber());
      made->Profile(day->Profile());
      made->TripName(day->TripName());
    }
  }
  mTables->lists.emplace(id, list);
  Folder_t& root = GetFolder(gcAllData);
  int index = static_cast<int>(root.Children().size());
  // Keeps the Unlisted Data list last: with four children in the root, the new list goes in at
  // index 3, just ahead of it. While its id is not yet cached, the new list goes to the very end.
  if (mUnlistedDataId.IsKnown() && ListExists(mUnlistedDataId.Value()) && index > 0) --index;
  root.AddChildAtIndex(ItemId_t(ItemId_t::ListItem, id), index);
  // Recorded and announced once the list is both in the table and in its folder, so the action and
  // the listeners can look it up by id.
  gfi_lists::Record<AddList_t>(*mDatabase, *this, id);
  mBroadcaster->ListAdded(id);
  return id;
}

int Database_t::AddUniqueNewList() { return AddList(List_t(gdb::Name_t(UniqueNewListName()), List_t::PlainList)); }

int Database_t::AddUniqueNewList(std::wstring const& base) {
  return AddList(List_t(gdb::Name_t(UniqueNewListName(base)), List_t::PlainList));
}

void Database_t::AddUniquelyNamedDumbListWithId(int id, std::wstring const& name) {
  // A clashing name is altered rather than refused, but a clashing id throws, because the caller
  // chose that id.
  const std::wstring unique = ListNameExists(name) ? UniqueNewListName(name) : name;
  if (ListExists(id)) BASE_THROW(KeyExistsError_t, L"List ID already exists.");
  StartTransaction();
  mTables->lists.emplace(id, CreateNewList(gdb::Name_t(unique), List_t::PlainList));
  GetFolder(gcAllData).AddChild(ItemId_t(ItemId_t::ListItem, id));
  gfi_lists::Record<AddList_t>(*mDatabase, *this, id);
  mBroadcaster->ListAdded(id);
}

int Database_t::AddUniqueNewDeviceAdventureList(std::wstring const& base, adv::Adventure_t const& adventure) {
  const std::wstring name = UniqueNewListName(base);
  if (ListNameExists(name)) BASE_THROW(NameExistsError_t, L"List name already exists.");
  const int id = gfi_lists::NextId(mTables->lists);
  AddUniquelyNamedDeviceAdventureListWithId(id, name, adventure);
  return id;
}

void Database_t::AddUniquelyNamedDeviceAdventureListWithId(int id, std::wstring const& name,
                                                           adv::Adventure_t const& adventure) {
  // The name is checked again here because this method can also be called directly with a name
  // nobody has made unique.
  const std::wstring unique = ListNameExists(name) ? UniqueNewListName(name) : name;
  if (ListExists(id)) BASE_THROW(KeyExistsError_t, L"List ID already exists.");
  StartTransaction();
  mTables->lists.emplace(id, glo::SmartPtr_t<List_t>(new DeviceAdventureList_t(gdb::Name_t(unique), adventure)));
  GetFolder(gcAllData).AddChild(ItemId_t(ItemId_t::ListItem, id));
  gfi_lists::Record<AddList_t>(*mDatabase, *this, id);
  mBroadcaster->ListAdded(id);
}

// Builds a list complete with its id, position and members. All three refusals come before
// StartTransaction, so a failed call changes nothing.
void Database_t::AddListWithIdAndKeys(int id, List_t const& templ, int index,
                                      std::set<gdb::WaypointId_t> const& waypoints,
                                      std::set<gdb::RouteId_t> const& routes, std::set<gdb::TrackId_t> const& tracks,
                                      std::set<gdb::KmlOverlayDataId_t> const& kmlOverlays,
                                      std::set<gdb::JnxOverlayDataId_t> const& jnxOverlays) {
  gfi_lists::RefuseReservedList(templ.Name().Str(), templ.Type());
  if (ListExists(id)) BASE_THROW(KeyExistsError_t, L"List ID already exists.");
  if (!FolderExists(templ.Parent())) BASE_THROW(KeyDoesNotExistError_t, L"Tried to add a list to an unknown parent ID.");
  StartTransaction();
  glo::SmartPtr_t<List_t> list;
  if (templ.Type() == List_t::TripDayList) {
    // The trip day is copied whole, so its parent comes along. The reference cast throws
    // std::bad_cast if the template has the trip day type without being a TripDayList_t.
    list = glo::SmartPtr_t<List_t>(new TripDayList_t(dynamic_cast<TripDayList_t const&>(templ)));
  } else {
    // Here only the name and type are carried over, which is why the parent must be set by hand on
    // the next line.
    list = glo::SmartPtr_t<List_t>(new List_t(templ.Name(), templ.Type()));
    list->Parent(templ.Parent());
  }
  mTables->lists.emplace(id, list);
  GetFolder(templ.Parent()).AddChildAtIndex(ItemId_t(ItemId_t::ListItem, id), index);
  gfi_lists::Record<AddList_t>(*mDatabase, *this, id);
  mBroadcaster->ListAdded(id);
  // Members go in last because these calls find the list by its id, so it must already be in the
  // table.
  for (auto const& key : waypoints) AddWaypointToList(key, id);
  for (auto const& key : routes) AddRouteToList(key, id);
  for (auto const& key : tracks) AddTrackToList(key, id);
  for (auto const& key : kmlOverlays) AddKmlOverlayDataToList(key, id);
  for (auto const& key : jnxOverlays) AddJnxOverlayDataToList(key, id);
}

void Database_t::AddUserSmartListWithIdAndCriteria(int id, List_t::ListType_t type, gdb::Name_t const& name,
                                                   int parent, int index, UserSmartList_t::Criteria_t const& criteria,
                                                   bool matchAll) {
  gfi_lists::RefuseReservedList(name.Str(), type);
  if (ListExists(id)) BASE_THROW(KeyExistsError_t, L"List ID already exists.");
  if (!FolderExists(parent)) BASE_THROW(KeyDoesNotExistError_t, L"Tried to add a smart list to an unknown parent ID.");
  StartTransaction();
  auto* list = new UserSmartList_t(name, type, criteria, matchAll);
  list->Parent(parent);
  mTables->lists.emplace(id, glo::SmartPtr_t<List_t>(list));
  GetFolder(parent).AddChildAtIndex(ItemId_t(ItemId_t::ListItem, id), index);
  // No contents are passed in for a smart list, so it is queued for a refresh that works them out
  // from the criteria.
  mTables->listsToRefresh.insert(id);
  gfi_lists::Record<AddList_t>(*mDatabase, *this, id);
  mBroadcaster->ListAdded(id);
}

// Finds the Unlisted Data list or creates it, caches its id and returns it. A valid cached id
// returns at once; the other two ways run on to the move into the root folder at the end.
int Database_t::GetUnlistedDataList() {
  // The cached id outlives a reset of the collection: it counts only while it still
  // names the Unlisted Data list.
  if (mUnlistedDataId.IsKnown()) {
    auto const found = mTables->lists.find(mUnlistedDataId.Value());
    if (found != mTables->lists.end() && found->second->Type() == List_t::UnlistedDataList) {
      return mUnlistedDataId.Value();
    }
    mUnlistedDataId.MakeUnknown();
  }
  const std::wstring text = gfi_lists::Text(L"IDS_GFI_UNLISTED");
  for (auto const& [id, list] : mTables->lists) {
    if (list->Type() != List_t::UnlistedDataList) continue;
    mUnlistedDataId = id;
    // The stored name is brought into line with the current resource text, directly on the list,
    // as RenameList refuses reserved names.
    if (list->Name().Str() != text) list->Name(gdb::Name_t(text));
    RefreshUserSmartList(id);
  }
  if (!mUnlistedDataId.IsKnown()) {
    std::wstring name = text;
    // If another list already bears the text, a number is added, starting with 2, so creation
    // doesn't clash with it.
    UniqueListName(name);
    const int id = AddList(List_t(gdb::Name_t(name), List_t::UnlistedDataList));
    mUnlistedDataId = id;
    // A newly created list has no contents yet, so it is queued for a refresh; a list found by the
    // loop above is refreshed directly.
    mTables->listsToRefresh.insert(id);
    // AddList opened the transaction, and it is closed here because this lookup may be called
    // outside any edit.
    TransactionComplete();
  }
  MoveListToIndexInFolder(mUnlistedDataId.Value(), gcAllData, -1);
  return mUnlistedDataId.Value();
}

// ---- Creating folders -------------------------------------------------------------------

int Database_t::AddFolder(Folder_t const& folder) {
  if (gfi_lists::IsReserved(folder.Name().Str())) {
    BASE_THROW(NameExistsError_t, L"Tried to add a folder named Unlisted Data or My Collection");
  }
  const int id = mTables->folders.rbegin()->first + 1;
  StartTransaction();
  Folder_t copy(folder);
  // The folder lands in My Collection; its parent says so.
  copy.Parent(gcAllData);
  mTables->folders.emplace(id, copy);
  Folder_t& root = GetFolder(gcAllData);
  int index = static_cast<int>(root.Children().size());
  // As in AddList, the folder is placed just before the Unlisted Data list.
  if (mUnlistedDataId.IsKnown() && ListExists(mUnlistedDataId.Value()) && index > 0) --index;
  root.AddChildAtIndex(ItemId_t(ItemId_t::FolderItem, id), index);
  mBroadcaster->FolderAdded(id);
  gfi_lists::Record<AddFolder_t>(*mDatabase, *this, id);
  return id;
}

// Here the caller decides the id, parent and position, and the parent must already exist. The
// folder is stored as given, so its own parent field has to name the folder it goes into.
void Database_t::AddFolder(int id, Folder_t const& folder, int index) {
  if (!FolderExists(folder.Parent())) BASE_THROW(KeyDoesNotExistError_t, L"Tried to add a folder to an unknown parent ID.");
  StartTransaction();
  mTables->folders.emplace(id, folder);
  GetFolder(folder.Parent()).AddChildAtIndex(ItemId_t(ItemId_t::FolderItem, id), index);
  mBroadcaster->FolderAdded(id);
  gfi_lists::Record<AddFolder_t>(*mDatabase, *this, id);
}

int Database_t::AddUniqueNewFolder() {
  return AddFolder(Folder_t(gdb::Name_t(UniqueNewFolderName()), gcAllData, Folder_t::PlainFolder));
}

int Database_t::AddUniqueNewFolder(std::wstring const& base) {
  return AddFolder(Folder_t(gdb::Name_t(UniqueNewFolderName(base)), gcAllData, Folder_t::PlainFolder));
}

// ---- Renaming ---------------------------------------------------------------------------

void Database_t::RenameList(int id, std::wstring const& name, glo::Optional_t<List_t::ListType_t> const& type) {
  if (gfi_lists::IsReserved(name)) {
    BASE_THROW(NameExistsError_t, L"Tried to rename a list to Unlisted Data or My Collection");
  }
  auto found = mTables->lists.find(id);
  if (found == mTables->lists.end()) BASE_THROW(KeyDoesNotExistError_t, L"Nonexistent list");
  List_t& list = *found->second;
  // The clash is judged by full path, so the same name in another folder is allowed. The list's
  // own id is excluded, so giving it its present name passes.
  if (ListPathExists(GetFolderPath(list.Parent()) + L"/" + name, id)) {
    BASE_THROW(NameExistsError_t, L"Renamed a List to a name that was already in use.");
  }
  if (list.Type() == List_t::UnlistedDataList) {
    win::Log(L"WARNING: attempted to rename unlisted data list.");
    return;
  }
  // Both former values are read before the edit because the recorded action needs them to describe
  // the previous state.
  const std::wstring formerName = list.Name().Str();
  const List_t::ListType_t formerType = list.Type();
  if (type.IsKnown()) {
    list.Type(type.Value());
  } else if (formerType == List_t::ImportedFileList || formerType == List_t::ReadFromDeviceList ||
             formerType == List_t::SharedImportList) {
    list.Type(List_t::PlainList);
  }
  list.Name(gdb::Name_t(name));
  // A rule that names a list follows it to its new name.
  for (auto const& entry : mTables->lists) {
    // The static cast relies on IsSmart() being true only for UserSmartList_t objects.
    if (entry.second->IsSmart()) static_cast<UserSmartList_t const&>(*entry.second).UpdateSmartListName(formerName, name);
  }
  StartTransaction();
  gfi_lists::Record<RenameList_t>(*mDatabase, *this, id, formerName, formerType);
  mBroadcaster->ListRenamed(id);
}

// The reference points into the folder table, so the rename acts on the stored folder and not on a
// copy.
Folder_t& Database_t::FolderForRename(int id) {
  auto found = mTables->folders.find(id);
  if (found == mTables->folders.end()) BASE_THROW(KeyDoesNotExistError_t, L"Nonexistent folder");
  return found->second;
}

// Common to renaming and undoing. The reserved-name test precedes StartTransaction, so a refusal
// leaves the folder and the transaction state alone.
void Database_t::RenameFolderHelper(Folder_t& folder, std::wstring const& name) {
  if (gfi_lists::IsReserved(name)) {
    BASE_THROW(NameExistsError_t, L"Tried to rename a folder to Unlisted Data or My Collection");
  }
  StartTransaction();
  folder.Name(gdb::Name_t(name));
}

// Checks the new path against the folder's contents, renames it, and for a trip folder also
// renames the routes of its days.
void Database_t::RenameFolder(int id, std::wstring const& name) {
  Folder_t& folder = FolderForRename(id);
  const std::wstring formerName = folder.Name().Str();
  if (!FolderPathIsValidHelper(id, name, GetFolderPath(folder.Parent()))) {
    BASE_THROW(NameExistsError_t, L"Renamed a List to a name that was already in use");
  }
  RenameFolderHelper(folder, name);
  if (folder.Type() == Folder_t::TripFolder) {
    // The trip planner names a day's route by the trip's name and the day's: the routes
    // follow the trip's new name. This acts on this collection's own geodata database.
    std::set<int> lists;
    GetFolderListDescendants(id, lists);
    // Gathered in a set before any key changes: a route used on two days is handled once, and the
    // loop that changes keys doesn't walk a list's own routes.
    std::set<gdb::RouteId_t> routes;
    for (int list : lists) {
      for (auto const& route : ListRoutes(list)) routes.insert(route);
    }
    // The old and new names are each formatted with the delimiter text and an empty second half,
    // so the search looks for the name with its delimiter and not for the bare name.
    const std::wstring oldPart = win::ResourceString(L"crl", L"IDS_CRL_DASH_DELIMITER", __FILE__, __LINE__, formerName, L"");
    const std::wstring newPart = win::ResourceString(L"crl", L"IDS_CRL_DASH_DELIMITER", __FILE__, __LINE__, name, L"");
    for (gdb::RouteId_t const& route : routes) {
      std::wstring routeName = route.Name().Str();
      const std::size_t at = routeName.find(oldPart);
      // Routes without the old trip part were named some other way and keep their names. For the
      // rest only the first occurrence is replaced.
      if (at == std::wstring::npos) continue;
      routeName.replace(at, oldPart.size(), newPart);
      const gdb::Name_t newName(routeName);
      if (newName.Equals(route.Name())) continue;
      gdb::RouteId_t newKey{newName};
      // A route whose new name is already in use is skipped, as two routes can't share a key; the
      // folder rename still goes through.
      if (mDatabase->rte_find(newKey) != mDatabase->rte_end()) continue;
      mDatabase->rte_change_key_noAutoname(gdb::RouteId_t(route.Name()), newKey);
    }
  }
  gfi_lists::Record<RenameFolder_t>(*mDatabase, *this, id, formerName);
  mBroadcaster->FolderRenamed(id);
}

// Puts a name back without the path check and without touching routes. The name being replaced is
// recorded in the same way as in RenameFolder, so this step can itself be reversed.
void Database_t::UndoRenameFolder(int id, std::wstring const& name) {
  Folder_t& folder = FolderForRename(id);
  const std::wstring formerName = folder.Name().Str();
  RenameFolderHelper(folder, name);
  gfi_lists::Record<RenameFolder_t>(*mDatabase, *this, id, formerName);
  mBroadcaster->FolderRenamed(id);
}

// ---- Trip days --------------------------------------------------------------------------

namespace gfi_lists {

// Null for an unknown id or a list of another type, which the three updaters below take as nothing
// to do.
TripDayList_t* DayOf(DatabaseTables_t& tables, int list) {
  auto found = tables.lists.find(list);
  if (found == tables.lists.end() || found->second->Type() != List_t::TripDayList) return nullptr;
  return dynamic_cast<TripDayList_t*>(found->second.Get());
}

}  // namespace gfi_lists

void Database_t::UpdateTripDayListDayNum(int list, std::uint32_t number) {
  TripDayList_t* day = gfi_lists::DayOf(*mTables, list);
  // Leaves before StartTransaction, so a wrong id neither opens a transaction nor records an
  // action.
  if (day == nullptr) return;
  StartTransaction();
  const std::uint32_t former = day->DayNumber();
  day->DayNumber(number);
  gfi_lists::Record<UpdateTripDayListDayNum_t>(*mDatabase, *this, list, former);
}

void Database_t::UpdateTripDayListDate(int list, glo::Optional_t<glo::Time_t> const& date) {
  TripDayList_t* day = gfi_lists::DayOf(*mTables, list);
  if (day == nullptr) return;
  StartTransaction();
  // A copy of the old date, unknown included, taken before the change so that the recorded action
  // can restore a day that had no date.
  const glo::Optional_t<glo::Time_t> former = day->Date();
  day->Date(date);
  gfi_lists::Record<UpdateTripDayListDate_t>(*mDatabase, *this, list, former);
}

void Database_t::UpdateTripDayListTripName(int list, gdb::Name_t const& name) {
  TripDayList_t* day = gfi_lists::DayOf(*mTables, list);
  if (day == nullptr) return;
  StartTransaction();
  // Only the trip name held by this day changes; the list's own name and its routes stay as they
  // are.
  const gdb::Name_t former = day->TripName();
  day->TripName(name);
  gfi_lists::Record<UpdateTripDayListTripName_t>(*mDatabase, *this, list, former);
}

}  // namespace gfi
