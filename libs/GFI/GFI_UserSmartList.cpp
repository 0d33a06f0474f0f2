// Smart lists: their rules combined, and the database operations that refill them, drop
// members they no longer want and ask a list whether it wants an item.
#include "BASE_Exception.h"
#include "GDB_Database.h"
#include "GFI_Actions.h"
#include "GFI_Broadcaster.h"
#include "GFI_Database.h"
#include "GFI_DatabaseTables.h"
#include "GFI_Error.h"
#include "GFI_Identifiers.h"
#include "GFI_ListCriteria.h"
#include "JNL_Journal.h"
#include "WIN_SystemInfo.h"

namespace gfi {

// Decides which geodata items belong to a smart list and keeps stored memberships in line with
// that decision. A list holds criteria and one flag, and its Wants methods fold the criteria's
// answers into a single yes or no. The database methods use that answer in three ways: a refresh
// empties a list and walks the geodata tables, a removal pass tests present members, and the end
// of a transaction retests just the touched keys. Criteria must be brought up to date with
// UpdateSmartListData before they are asked. Bulk changes run with the geodata journal detached.
UserSmartList_t::UserSmartList_t(gdb::Name_t const& name, ListType_t type) : List_t(name, type) {}

UserSmartList_t::UserSmartList_t(gdb::Name_t const& name, ListType_t type, Criteria_t const& criteria, bool matchAll)
    : List_t(name, type), mMatchAll(matchAll), mCriteria(criteria) {}

UserSmartList_t::UserSmartList_t(UserSmartList_t const& other) = default;

UserSmartList_t::~UserSmartList_t() { ClearCriterias(); }

void UserSmartList_t::Criteria(Criteria_t const& criteria) { mCriteria = criteria; }
void UserSmartList_t::AddCriteria(glo::SmartPtr_t<ListCriteria_t> const& criteria) { mCriteria.push_back(criteria); }

// Pops from the back, so criteria are dropped in the reverse of the order they were added. On an
// empty list the loop does nothing, so calling it again before destruction is harmless.
void UserSmartList_t::ClearCriterias() {
  while (!mCriteria.empty()) mCriteria.pop_back();
}

// Const for the list, though each criterion may refresh what it holds itself. Membership does not
// change here; callers run this first and then ask Wants.
void UserSmartList_t::UpdateSmartListData() const {
  for (auto const& criteria : mCriteria) criteria->UpdateSmartListContents();
}

void UserSmartList_t::UpdateSmartListName(std::wstring const& formerName, std::wstring const& newName) const {
  // A rule that names another list, or a list that is gone, keeps its name. Only list-name
  // rules follow a list; the others are not asked for their display names, which some
  // cannot make (data type 5 of older files, a comparison beyond the table).
  gdb::Name_t const former(formerName);
  for (auto const& criteria : mCriteria) {
    if (criteria->CriteriaType() != CriteriaListName) continue;
    // Both sides are compared as gdb::Name_t, so equality is what that type defines and not a
    // plain string match. The loop goes on after a hit, so several rules naming the same list are
    // all renamed.
    if (gdb::Name_t(criteria->ListName()).Equals(former)) criteria->UpdateListName(newName);
  }
}

// Combines the criteria in order and stops at the first one that settles the answer. With answers
// yes, no, yes, a match-all list returns false at the second criterion, while a match-any list
// returns true at the first.
template <class Key, class Item>
bool UserSmartList_t::WantsItem(Key const& key, Item const& item) const {
  for (auto const& criteria : mCriteria) {
    const bool wanted = criteria->Wants(key, item);
    if (mMatchAll && !wanted) return false;
    if (!mMatchAll && wanted) return true;
  }
  // Reached when no criterion settled it: all said yes under match-all, or none did under
  // match-any. With no criteria at all, a match-all list therefore wants everything and a
  // match-any list wants nothing.
  return mMatchAll;
}

bool UserSmartList_t::Wants(gdb::WaypointId_t const& key, gdb::Waypoint_t const& item) const {
  return WantsItem(key, item);
}
bool UserSmartList_t::Wants(gdb::RouteId_t const& key, gdb::Route_t const& item) const { return WantsItem(key, item); }
bool UserSmartList_t::Wants(gdb::TrackId_t const& key, gdb::Track_t const& item) const { return WantsItem(key, item); }
bool UserSmartList_t::Wants(gdb::KmlOverlayDataId_t const& key, gdb::KmlOverlayData_t const& item) const {
  return WantsItem(key, item);
}
bool UserSmartList_t::Wants(gdb::JnxOverlayDataId_t const& key, gdb::JnxOverlayData_t const& item) const {
  return WantsItem(key, item);
}

// ---- The database's smart-list operations -----------------------------------------------

namespace gfi_usersmartlist {

// Gives null both for an unknown id and for a list that is not smart, so callers that report the
// two differently test ListExists first. The cast relies on IsSmart being true only for
// UserSmartList_t objects. The table keeps ownership of the result.
UserSmartList_t* SmartOf(DatabaseTables_t& tables, int list) {
  auto found = tables.lists.find(list);
  if (found == tables.lists.end() || !found->second->IsSmart()) return nullptr;
  return static_cast<UserSmartList_t*>(found->second.Get());
}

// Switches the geodata database's journal off for its life, also when an exception passes.
class Detached_t {
 public:
  // The current journal is read in the initializer list, before the body sets it to null. Read any
  // later it would be lost, and the destructor would leave recording off.
  explicit Detached_t(gdb::Database_t& db) : mDb(db), mJournal(db.RecordJournal()) { mDb.record_to(nullptr); }
  // Puts back what was active before, which may itself be null. A nested instance thus restores
  // null, and the outer one restores the real journal.
  ~Detached_t() { mDb.record_to(mJournal); }
  // A copy would restore the journal a second time, possibly while another scope still needs it
  // detached.
  Detached_t(Detached_t const&) = delete;
  Detached_t& operator=(Detached_t const&) = delete;

 private:
  gdb::Database_t& mDb;
  journal::Journal_t* mJournal;
};

// Only collects keys and removes nothing, so the table's key list is not changed while it is being
// walked. The caller removes the whole set afterwards.
template <class Tables, class Key, class Find, class Wants>
void Unwanted(Tables const& tables, int list, std::set<Key>& out, Find const& find, Wants const& wants) {
  for (auto id : tables.KeysIn(list)) {
    auto const& key = tables.KeyOf(id);
    auto const* item = find(key);
    // A member whose item is no longer in the geodata database counts as unwanted too. The null
    // test must come first, because wants dereferences the item.
    if (item == nullptr || !wants(key, *item)) out.insert(key);
  }
}

// Adds every item of one kind that the list wants, walking the geodata database's table.
template <class Iterator>
void Refill(Database_t& db, UserSmartList_t const& list, int id, Iterator it, Iterator end) {
  for (; it != end; ++it) {
    // The key and value types of the iterator select the matching Wants overload, so one template
    // serves all five kinds. The list must be empty beforehand, as this loop does not look for
    // existing members.
    if (list.Wants(it->first, it->second)) AddToEmptiedList(db, it->first, id);
  }
}

}  // namespace gfi_usersmartlist

UserSmartList_t::Criteria_t const& Database_t::GetListCriterias(int id) const {
  auto found = mTables->lists.find(id);
  if (found == mTables->lists.end()) BASE_THROW(KeyDoesNotExistError_t, L"List does not exist.");
  // Here the type must be exactly UserSmartList; IsSmart is not consulted. An unknown id raises a
  // different exception, so callers can tell the two cases apart.
  if (found->second->Type() != List_t::UserSmartList) BASE_THROW(WrongListType_t, L"List was not a user smart list.");
  return static_cast<UserSmartList_t const&>(*found->second).Criteria();
}

// Replaces the rules but not the members: the list is only marked for refresh, and its contents
// stay as they were until something refills it.
void Database_t::UpdateListCriterias(int id, UserSmartList_t::Criteria_t const& criteria,
                                     glo::Optional_t<bool> const& matchAll) {
  if (!ListExists(id)) BASE_THROW(KeyDoesNotExistError_t, L"List does not exist.");
  UserSmartList_t* list = gfi_usersmartlist::SmartOf(*mTables, id);
  if (list == nullptr) BASE_THROW(WrongListType_t, L"List was not a user smart list.");
  // Started after both checks, so a call that throws has opened no transaction.
  StartTransaction();
  if (journal::Journal_t* journal = mDatabase->RecordJournal()) {
    // The action stores the former criteria and flag, so it has to be pushed before the
    // assignments below overwrite them. Without an active journal the change is made with no undo
    // step.
    journal->push(UpdateListCriterias_t(*this, id, list->Criteria(), list->MatchAll()));
  }
  // An unknown value means the caller did not choose, and the present all-or-any setting stays.
  if (matchAll.IsKnown()) list->MatchAll(matchAll.Value());
  list->Criteria(criteria);
  mTables->listsToRefresh.insert(id);
}

// Rebuilds the membership from nothing: empty the list, update the criteria, then test each route,
// waypoint, track and overlay in the geodata database.
void Database_t::RefreshUserSmartList(int const& id) {
  if (!ListExists(id)) BASE_THROW(KeyDoesNotExistError_t, L"List does not exist.");
  UserSmartList_t* list = gfi_usersmartlist::SmartOf(*mTables, id);
  if (list == nullptr) BASE_THROW(WrongListType_t, L"List was not a user smart list.");
  // Must come before the refill, which does not check for members already present. It also runs
  // before the journal is detached, so only the additions go unrecorded.
  ClearList(id);
  list->UpdateSmartListData();
  gdb::Database_t& geo = *mDatabase;
  // The additions are those of the NoRecord add operations; the list is empty now and each
  // item of the geodata database comes once, so their checks are known to pass.
  const gfi_usersmartlist::Detached_t detached(geo);
  gfi_usersmartlist::Refill(*this, *list, id, geo.rte_begin(), geo.rte_end());
  gfi_usersmartlist::Refill(*this, *list, id, geo.wpt_begin(), geo.wpt_end());
  gfi_usersmartlist::Refill(*this, *list, id, geo.trk_begin(), geo.trk_end());
  gfi_usersmartlist::Refill(*this, *list, id, geo.kovl_begin(), geo.kovl_end());
  gfi_usersmartlist::Refill(*this, *list, id, geo.jovl_begin(), geo.jovl_end());
}

// Tests only present members, so it can shrink a list but never add to it. The rules come from the
// list argument and the members from the id, and the caller must have run UpdateSmartListData
// already. Returns true if at least one key was unwanted.
bool Database_t::RemoveUnwantedFromSmartList(int const& id, UserSmartList_t const& list) {
  // The key tables are read by list below, so they have to be current before the first Unwanted
  // call.
  RebuildListKeyTablesIfNeeded();
  gdb::Database_t& geo = *mDatabase;
  GdbKeys_t unwanted;
  // The generic parameters let this one lambda serve all five kinds; the overload of Wants is
  // chosen at each call.
  auto wants = [&list](auto const& key, auto const& item) { return list.Wants(key, item); };
  gfi_usersmartlist::Unwanted(
      mTables->wpt, id, unwanted.waypoints,
      [&geo](gdb::WaypointId_t const& k) -> gdb::Waypoint_t const* {
        // Turns the iterator convention into a pointer, with null for a missing item. The pointer
        // refers into the geodata table and is used before anything is removed.
        auto it = geo.wpt_find(k);
        return it == geo.wpt_end() ? nullptr : &it->second;
      },
      wants);
  gfi_usersmartlist::Unwanted(
      mTables->rte, id, unwanted.routes,
      [&geo](gdb::RouteId_t const& k) -> gdb::Route_t const* {
        auto it = geo.rte_find(k);
        return it == geo.rte_end() ? nullptr : &it->second;
      },
      wants);
  gfi_usersmartlist::Unwanted(
      mTables->trk, id, unwanted.tracks,
      [&geo](gdb::TrackId_t const& k) -> gdb::Track_t const* {
        auto it = geo.trk_find(k);
        return it == geo.trk_end() ? nullptr : &it->second;
      },
      wants);
  gfi_usersmartlist::Unwanted(
      mTables->kovl, id, unwanted.kmlOverlays,
      [&geo](gdb::KmlOverlayDataId_t const& k) -> gdb::KmlOverlayData_t const* {
        auto it = geo.kovl_find(k);
        return it == geo.kovl_end() ? nullptr : &it->second;
      },
      wants);
  gfi_usersmartlist::Unwanted(
      mTables->jovl, id, unwanted.jnxOverlays,
      [&geo](gdb::JnxOverlayDataId_t const& k) -> gdb::JnxOverlayData_t const* {
        auto it = geo.jovl_find(k);
        return it == geo.jovl_end() ? nullptr : &it->second;
      },
      wants);
  const bool any = !(unwanted.waypoints.empty() && unwanted.routes.empty() && unwanted.tracks.empty() &&
                     unwanted.kmlOverlays.empty() && unwanted.jnxOverlays.empty());
  {
    // The inner block ends the detachment as soon as the bulk removal is done, so the journal is
    // active again before the method returns.
    gfi_usersmartlist::Detached_t detached(geo);
    BulkRemove(unwanted.waypoints, unwanted.routes, unwanted.tracks, unwanted.kmlOverlays, unwanted.jnxOverlays, id);
  }
  return any;
}

bool Database_t::RemoveUnwantedFromAllSmartLists() {
  bool any = false;
  std::vector<int> ids;
  // Ids are gathered first, so the map of lists is not being iterated while memberships change.
  for (auto const& [id, list] : mTables->lists) {
    if (list->Type() == List_t::UserSmartList || list->Type() == List_t::RecentDownloadsList) ids.push_back(id);
  }
  for (int id : ids) {
    UserSmartList_t* list = gfi_usersmartlist::SmartOf(*mTables, id);
    if (list == nullptr) continue;
    list->UpdateSmartListData();
    // The call stands to the left of the || on purpose. The other way round, a first result of
    // true would short-circuit and the remaining lists would never be cleaned.
    any = RemoveUnwantedFromSmartList(id, *list) || any;
  }
  // Each pass rebuilds the tables at its start, so this call covers what the last pass changed.
  RebuildListKeyTablesIfNeeded();
  return any;
}

void Database_t::RefreshAllUserSmartLists() {
  std::vector<int> ids;
  for (auto const& [id, list] : mTables->lists) {
    if (list->IsSmart()) ids.push_back(id);
  }
  for (int id : ids) RefreshUserSmartList(id);
}

// Counts criteria by kind over the user smart lists and returns how many such lists there are. One
// list with a size rule and a date rule gives 1, with counters 5, 7 and 2 each at 1.
std::uint32_t Database_t::UserSmartListCounts(ListCriteriaCounts_t& counts) const {
  counts = ListCriteriaCounts_t();
  std::uint32_t lists = 0;
  for (auto const& [id, list] : mTables->lists) {
    if (list->Type() != List_t::UserSmartList) continue;
    ++lists;
    for (auto const& criteria : static_cast<UserSmartList_t const&>(*list).Criteria()) {
      const ListCriteriaType_t type = criteria->CriteriaType();
      // The class decides here, not the type value. A geocaching criterion is counted in the group
      // total and again under its own kind; one of an unknown kind is logged but still stays in
      // the total.
      if (dynamic_cast<ListGeoCriteriaBase_t const*>(criteria.Get()) != nullptr) {
        ++counts.counter[5];
        switch (type) {
          case CriteriaGeoSize: ++counts.counter[7]; break;
          case CriteriaGeoTerrain: ++counts.counter[9]; break;
          case CriteriaGeoDifficulty: ++counts.counter[6]; break;
          case CriteriaGeoStatus: ++counts.counter[8]; break;
          case CriteriaGeoType: ++counts.counter[10]; break;
          case CriteriaGeoAwesomeness: ++counts.counter[11]; break;
          default: win::Log(L"Unknown user smart list geocaching criteria detected."); break;
        }
        // Without this the second switch would log each geocaching criterion as unknown.
        continue;
      }
      switch (type) {
        case CriteriaDate: ++counts.counter[2]; break;
        case CriteriaDataType: ++counts.counter[0]; break;
        // Symbol and category rules share one counter.
        case CriteriaWptSymbol:
        case CriteriaWptCategory: ++counts.counter[4]; break;
        case CriteriaListName: ++counts.counter[1]; break;
        case CriteriaModifiedDate: ++counts.counter[3]; break;
        default: win::Log(L"Unknown user smart list criteria detected."); break;
      }
    }
  }
  return lists;
}

void Database_t::MarkUserSmartListClean(int const& id) { mTables->listsToRefresh.erase(id); }

// False may mean match-any, an unknown id or a list that is not smart; callers that care must
// check the list separately.
bool Database_t::GetUserSmartListMatchAllCriteria(int const& id) const {
  UserSmartList_t* list = gfi_usersmartlist::SmartOf(*mTables, id);
  return list != nullptr && list->MatchAll();
}

namespace gfi_usersmartlist {

template <class Key, class Item>
bool ListWants(Database_t const& db, int list, Key const& key, Item const& item) {
  List_t& found = db.GetList(list);
  // Ordinary lists and the all-data list have no rules to consult, so they accept any item. The
  // test also guards the cast below.
  if (!found.IsSmart() || list == gcAllData) return true;
  auto const& smart = static_cast<UserSmartList_t const&>(found);
  // Runs on every call, so asking about many items one by one updates the criteria each time.
  smart.UpdateSmartListData();
  return smart.Wants(key, item);
}

}  // namespace gfi_usersmartlist

bool Database_t::ListWants(int const& list, gdb::WaypointId_t const& key, gdb::Waypoint_t const& item) const {
  return gfi_usersmartlist::ListWants(*this, list, key, item);
}
bool Database_t::ListWants(int const& list, gdb::RouteId_t const& key, gdb::Route_t const& item) const {
  return gfi_usersmartlist::ListWants(*this, list, key, item);
}
bool Database_t::ListWants(int const& list, gdb::TrackId_t const& key, gdb::Track_t const& item) const {
  return gfi_usersmartlist::ListWants(*this, list, key, item);
}
bool Database_t::ListWants(int const& list, gdb::KmlOverlayDataId_t const& key,
                           gdb::KmlOverlayData_t const& item) const {
  return gfi_usersmartlist::ListWants(*this, list, key, item);
}
bool Database_t::ListWants(int const& list, gdb::JnxOverlayDataId_t const& key,
                           gdb::JnxOverlayData_t const& item) const {
  return gfi_usersmartlist::ListWants(*this, list, key, item);
}

// ---- Keeping smart lists up to date at the end of a transaction ------------------------

namespace gfi_usersmartlist {

// Each touched key is tested with the item as the geodata database holds it now; a key no
// longer there is skipped (its erasure already took it out of every list).
template <class Tables, class Find, class Add, class Remove>
void Retest(Database_t& db, Tables const& tables, UserSmartList_t const& list, int id, Find const& find,
            Add const& add, Remove const& remove) {
  // The add and remove callbacks run inside this loop, so they must not disturb the set of touched
  // keys.
  for (auto const& key : tables.touched) {
    auto const* item = find(key);
    if (item == nullptr) continue;
    // Both facts are taken before either callback runs. When they agree nothing is done; otherwise
    // exactly one of the two callbacks is called.
    const bool held = tables.Holds(key, id);
    const bool wanted = list.Wants(key, *item);
    if (wanted && !held) add(key);
    if (held && !wanted) remove(key);
  }
  (void)db;
}

}  // namespace gfi_usersmartlist

void Database_t::UpdateSmartListsForUpdatedKeys() {
  // Unlisted Data goes last: it wants what no other list holds, so it must see the other
  // smart lists' decisions of this same completion.
  // One walk of the lists finds both kinds: it runs at every completion.
  std::vector<int> ids;
  std::vector<int> unlisted;
  for (auto const& [id, list] : mTables->lists) {
    List_t::ListType_t const type = list->Type();
    // Tested before IsSmart, so the unlisted list cannot land in both vectors and be handled
    // twice.
    if (type == List_t::UnlistedDataList) {
      unlisted.push_back(id);
    } else if (list->IsSmart()) {
      ids.push_back(id);
    }
  }
  // With smart lists 5 and 8 and the unlisted list 2, the order becomes 5, 8, 2.
  ids.insert(ids.end(), unlisted.begin(), unlisted.end());
  gdb::Database_t& geo = *mDatabase;
  for (int id : ids) {
    UserSmartList_t* list = gfi_usersmartlist::SmartOf(*mTables, id);
    if (list == nullptr) continue;
    // Done just before each list's own tests and not once up front, because lists handled earlier
    // in this loop may have gained or lost members.
    list->UpdateSmartListData();
    gfi_usersmartlist::Retest(
        *this, mTables->wpt, *list, id,
        [&geo](gdb::WaypointId_t const& k) -> gdb::Waypoint_t const* {
          auto it = geo.wpt_find(k);
          return it == geo.wpt_end() ? nullptr : &it->second;
        },
        [this, id](gdb::WaypointId_t const& k) { AddWaypointToListNoRecord(k, id); },
        [this, id](gdb::WaypointId_t const& k) { RemoveWaypointFromListNoRecord(k, id); });
    gfi_usersmartlist::Retest(
        *this, mTables->rte, *list, id,
        [&geo](gdb::RouteId_t const& k) -> gdb::Route_t const* {
          auto it = geo.rte_find(k);
          return it == geo.rte_end() ? nullptr : &it->second;
        },
        [this, id](gdb::RouteId_t const& k) { AddRouteToListNoRecord(k, id); },
        [this, id](gdb::RouteId_t const& k) { RemoveRouteFromListNoRecord(k, id); });
    gfi_usersmartlist::Retest(
        *this, mTables->trk, *list, id,
        [&geo](gdb::TrackId_t const& k) -> gdb::Track_t const* {
          auto it = geo.trk_find(k);
          return it == geo.trk_end() ? nullptr : &it->second;
        },
        [this, id](gdb::TrackId_t const& k) { AddTrackToListNoRecord(k, id); },
        [this, id](gdb::TrackId_t const& k) { RemoveTrackFromListNoRecord(k, id); });
    gfi_usersmartlist::Retest(
        *this, mTables->kovl, *list, id,
        [&geo](gdb::KmlOverlayDataId_t const& k) -> gdb::KmlOverlayData_t const* {
          auto it = geo.kovl_find(k);
          return it == geo.kovl_end() ? nullptr : &it->second;
        },
        [this, id](gdb::KmlOverlayDataId_t const& k) { AddKmlOverlayDataToListNoRecord(k, id); },
        [this, id](gdb::KmlOverlayDataId_t const& k) { RemoveKmlOverlayDataFromListNoRecord(k, id); });
    gfi_usersmartlist::Retest(
        *this, mTables->jovl, *list, id,
        [&geo](gdb::JnxOverlayDataId_t const& k) -> gdb::JnxOverlayData_t const* {
          auto it = geo.jovl_find(k);
          return it == geo.jovl_end() ? nullptr : &it->second;
        },
        [this, id](gdb::JnxOverlayDataId_t const& k) { AddJnxOverlayDataToListNoRecord(k, id); },
        [this, id](gdb::JnxOverlayDataId_t const& k) { RemoveJnxOverlayDataFromListNoRecord(k, id); });
  }
}

}  // namespace gfi
