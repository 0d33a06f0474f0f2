// The rule base, the factories, and the rules by kind of item, by symbol, by category, by
// another list's members and by not being listed.
#include "GFI_ListCriteria.h"

#include <atomic>
#include <mutex>

#include "BASE_Exception.h"
#include "GDB_JnxOverlayData.h"
#include "GDB_KmlOverlayData.h"
#include "GDB_Route.h"
#include "GDB_Track.h"
#include "GDB_Waypoint.h"
#include "GFI_Database.h"
#include "MPL_TitleCase.h"
#include "WIN_Encoding.h"
#include "WIN_ResourceString.h"

namespace gfi {

namespace gfi_listcriteria {

// Guards thePinnedNow. CriteriaNow reads the value and PinCriteriaNow writes it, both under this
// lock, so a reader can't see a half-written time.
std::mutex theNowLock;
glo::Optional_t<glo::Time_t> thePinnedNow;

}  // namespace gfi_listcriteria

// The time is returned by value while the lock is still held, so a later pin can't change what a
// caller already has. Each call asks afresh: with nothing pinned, two items tested one after the
// other are measured against slightly different moments.
glo::Time_t CriteriaNow() {
  std::lock_guard<std::mutex> lock(gfi_listcriteria::theNowLock);
  if (gfi_listcriteria::thePinnedNow.IsKnown()) return gfi_listcriteria::thePinnedNow.Value();
  return glo::Time_t();
}

// Passing an unset value releases the pin and puts the clock back. The pin is one value for the
// whole process, so it shifts the answers of the date rules in all lists until it is released.
void PinCriteriaNow(glo::Optional_t<glo::Time_t> const& now) {
  std::lock_guard<std::mutex> lock(gfi_listcriteria::theNowLock);
  gfi_listcriteria::thePinnedNow = now;
}

// ---- The base ---------------------------------------------------------------------------

ListCriteria_t::~ListCriteria_t() = default;
// A rule that doesn't override one of these four wants no item of that kind. The symbol and
// category rules rely on this to stay with waypoints. Waypoints have no such default, so each
// concrete rule must decide about them.
bool ListCriteria_t::Wants(gdb::RouteId_t const&, gdb::Route_t const&) const { return false; }
bool ListCriteria_t::Wants(gdb::TrackId_t const&, gdb::Track_t const&) const { return false; }
bool ListCriteria_t::Wants(gdb::KmlOverlayDataId_t const&, gdb::KmlOverlayData_t const&) const { return false; }
bool ListCriteria_t::Wants(gdb::JnxOverlayDataId_t const&, gdb::JnxOverlayData_t const&) const { return false; }
// Both updates do nothing for a rule that doesn't depend on another list; ListNameCriteria_t
// overrides the two of them.
void ListCriteria_t::UpdateListName(std::wstring const&) {}
void ListCriteria_t::UpdateSmartListContents() {}

// ---- Data type --------------------------------------------------------------------------

bool ListDataTypeCriteria_t::Wants(gdb::WaypointId_t const& key, gdb::Waypoint_t const&) const {
  // Waypoints, geocaches and photos arrive as the same kind of item and are told apart by the
  // key's type alone; the waypoint's own data isn't read. A rule for routes, tracks or overlays
  // ends in the default branch and so refuses waypoints.
  switch (mType) {
    case UserWaypoints:
      return key.Type().IsUser();
    case UserGeocaches:
      return key.Type().Type() == 17;
    case UserPhotos:
      return key.Type().Type() == 14;
    default:
      return false;
  }
}
bool ListDataTypeCriteria_t::Wants(gdb::RouteId_t const&, gdb::Route_t const&) const { return mType == UserRoutes; }
bool ListDataTypeCriteria_t::Wants(gdb::TrackId_t const&, gdb::Track_t const&) const { return mType == UserTracks; }
bool ListDataTypeCriteria_t::Wants(gdb::KmlOverlayDataId_t const&, gdb::KmlOverlayData_t const&) const {
  // Two data type values select KML overlays, and the answer is the same for both: the overlay
  // itself isn't examined.
  return mType == UserKmlOverlaysUnnamed || mType == UserKmlOverlays;
}
bool ListDataTypeCriteria_t::Wants(gdb::JnxOverlayDataId_t const&, gdb::JnxOverlayData_t const&) const {
  return mType == UserJnxOverlays;
}

std::wstring ListDataTypeCriteria_t::ListName() const {
  std::wstring name = LookupStringsForDataType(mType).second;
  // TitleCase changes the string in place. The JNX text is left exactly as the lookup gives it.
  if (mType != UserJnxOverlays) mpl::TitleCase(name, win::SystemEncoding());
  return name;
}

// ---- Symbol -----------------------------------------------------------------------------

bool ListWptSymbolCriteria_t::Wants(gdb::WaypointId_t const&, gdb::Waypoint_t const& waypoint) const {
  // Symbols can only be the same or different here. The constructor accepts any comparison
  // unchecked, so one that is neither equal nor not equal shows up as an exception at the first
  // waypoint tested, not when the rule is built.
  if (mComparison == CompareEqual) return waypoint.Symbol() == mSymbol;
  if (mComparison == CompareNotEqual) return waypoint.Symbol() != mSymbol;
  BASE_THROW(base::except::OutOfRange_t, L"");
}

std::wstring ListWptSymbolCriteria_t::ListName() const {
  // The name is one fixed text: two symbol rules with different symbols or opposite comparisons
  // are displayed alike.
  std::wstring name = win::ResourceString(L"gfi", L"IDS_GFI_WPTSYMBOL", __FILE__, __LINE__);
  mpl::TitleCase(name, win::SystemEncoding());
  return name;
}

// ---- Category ---------------------------------------------------------------------------

ListWptCategoryCriteria_t::ListWptCategoryCriteria_t(std::wstring const& category,
                                                     WptCategoryComparison_t const& comparison)
    : mCategory(category), mComparison(comparison) {
  // Indexed by the comparison's number, so the order must follow WptCategoryComparison_t: is, is
  // not, contains, does not contain.
  static wchar_t const* const keys[] = {L"category_is_param", L"category_is_not_param", L"category_contains_param",
                                        L"category_does_not_contain_param"};
  // Must come before the table is indexed: a comparison of 4 would read past the last of the four
  // keys.
  if (comparison < 0 || comparison > 3) BASE_THROW(base::except::OutOfRange_t, L"");
  // The category is handed over as the parameter of the resource text. The result is built once
  // and kept, and ListName returns it as it stands.
  mListText = win::ResourceString(L"gfi", keys[comparison], __FILE__, __LINE__, category);
}

bool ListWptCategoryCriteria_t::Wants(gdb::WaypointId_t const&, gdb::Waypoint_t const& waypoint) const {
  // The four comparisons are reduced to two questions: whole name or part of it, and plain or
  // negated.
  const bool substring = mComparison == CategoryContains || mComparison == CategoryDoesNotContain;
  bool found = false;
  // One matching category is enough, and the loop stops there so that a later category can't
  // overwrite the hit. Matching is case-sensitive.
  for (std::wstring const& category : waypoint.UserCategories()) {
    found = substring ? category.find(mCategory) != std::wstring::npos : category == mCategory;
    if (found) break;
  }
  const bool negated = mComparison == CategoryIsNot || mComparison == CategoryDoesNotContain;
  // Negation applies to the whole set, not to single categories. With categories "Parks" and
  // "Lakes", "is not Parks" finds Parks and answers false, although Lakes differs. A waypoint
  // without categories leaves found false, so the negated comparisons want it and the plain ones
  // don't.
  return negated ? !found : found;
}

// ---- Another list's members -------------------------------------------------------------

ListNameCriteria_t::ListNameCriteria_t(gdb::Name_t const& name, Database_t const& database)
    : mName(name), mDatabase(database) {}

bool ListNameCriteria_t::Wants(gdb::RouteId_t const& key, gdb::Route_t const&) const {
  // The id test comes first because -1 stands for no list found; the database is asked only about
  // an id that UpdateSmartListContents has set. The answer is as fresh as the membership tables,
  // but the id is only as fresh as the last update. The other four kinds work the same way.
  return mListId >= 0 && mDatabase.KeyIsInList(key, mListId);
}
bool ListNameCriteria_t::Wants(gdb::WaypointId_t const& key, gdb::Waypoint_t const&) const {
  return mListId >= 0 && mDatabase.KeyIsInList(key, mListId);
}
bool ListNameCriteria_t::Wants(gdb::TrackId_t const& key, gdb::Track_t const&) const {
  return mListId >= 0 && mDatabase.KeyIsInList(key, mListId);
}
bool ListNameCriteria_t::Wants(gdb::KmlOverlayDataId_t const& key, gdb::KmlOverlayData_t const&) const {
  return mListId >= 0 && mDatabase.KeyIsInList(key, mListId);
}
bool ListNameCriteria_t::Wants(gdb::JnxOverlayDataId_t const& key, gdb::JnxOverlayData_t const&) const {
  return mListId >= 0 && mDatabase.KeyIsInList(key, mListId);
}

// Binds the rule to a list id, by name first and by the previous id second. Suppose the rule holds
// "Trips" with id 5. If list 5 is now called "Tours" and no list is called "Trips", the second
// walk finds id 5 and takes over the name "Tours". If list 8 has meanwhile become "Trips", the
// name wins and the rule moves to 8.
void ListNameCriteria_t::UpdateSmartListContents() {
  int found = -1;
  for (auto it = mDatabase.ListBegin(); it != mDatabase.ListEnd(); ++it) {
    // Unlisted Data is passed over even when its name matches, so the rule can't bind to it. If
    // several lists match, the first in the database's order is taken.
    if (it->second->Type() != List_t::UnlistedDataList && it->second->Name().Equals(mName)) {
      found = it->first;
      break;
    }
  }
  // Reached only when the name is gone but the rule was bound before. A rule never bound has no id
  // to fall back on and stays at -1.
  if (found < 0 && mListId >= 0) {
    for (auto it = mDatabase.ListBegin(); it != mDatabase.ListEnd(); ++it) {
      if (it->first == mListId && it->second->Type() != List_t::UnlistedDataList) {
        found = it->first;
        mName = it->second->Name();
        break;
      }
    }
  }
  // With neither name nor id found this stores -1 and the rule wants nothing. The name is kept, so
  // a later update binds the rule again if a list of that name appears.
  mListId = found;
}

// Meant to be called after the rename has taken place in the database. As long as some list still
// bears the rule's name, the new name is taken to concern another list and nothing changes. Only
// when the old name has vanished does the rule adopt the new one and look up its id at once.
void ListNameCriteria_t::UpdateListName(std::wstring const& newName) {
  for (auto it = mDatabase.ListBegin(); it != mDatabase.ListEnd(); ++it) {
    if (it->second->Name().Equals(mName)) return;
  }
  mName = gdb::Name_t(newName);
  UpdateSmartListContents();
}

// ---- Not listed -------------------------------------------------------------------------

bool ListUnlistedCriteria_t::Wants(gdb::RouteId_t const& key, gdb::Route_t const&) const {
  // Nothing is cached: each test asks the database, so the answer changes as soon as the item
  // joins or leaves a list. The same holds for the other four kinds below.
  return !mDatabase.RouteIsInAList(key);
}
bool ListUnlistedCriteria_t::Wants(gdb::WaypointId_t const& key, gdb::Waypoint_t const&) const {
  return !mDatabase.WaypointIsInAList(key);
}
bool ListUnlistedCriteria_t::Wants(gdb::TrackId_t const& key, gdb::Track_t const&) const {
  return !mDatabase.TrackIsInAList(key);
}
bool ListUnlistedCriteria_t::Wants(gdb::KmlOverlayDataId_t const& key, gdb::KmlOverlayData_t const&) const {
  return !mDatabase.KmlOverlayDataIsInAList(key);
}
bool ListUnlistedCriteria_t::Wants(gdb::JnxOverlayDataId_t const& key, gdb::JnxOverlayData_t const&) const {
  return !mDatabase.JnxOverlayDataIsInAList(key);
}
std::wstring ListUnlistedCriteria_t::ListName() const {
  return win::ResourceString(L"gfi", L"IDS_GFI_UNLISTED", __FILE__, __LINE__);
}

// ---- Factories --------------------------------------------------------------------------

ListCriteriaPtr_t CreateListCriteriaForAbsoluteDate(ListCriteriaType_t criteriaType, ListDateCriteriaType_t dateType,
                                                    Database_t const& database,
                                                    ListCriteria_t::DateType_t const& date) {
  // Serves the calendar kinds: exactly, before and after. The zero span means that a kind answered
  // by the span would match nothing here, since ListDateCriteria_t wants a time earlier than now
  // and a zero span reaches back no further than now.
  return ListCriteriaPtr_t(new ListDateCriteria_t(glo::TimeSpan_t(0.0), ListCriteria_t::UnitDays, database, date,
                                                  criteriaType, dateType));
}

ListCriteriaPtr_t CreateListCriteriaForRelativeDate(ListCriteriaType_t criteriaType, ListDateCriteriaType_t dateType,
                                                    Database_t const& database,
                                                    ListCriteria_t::DateUnitsType_t const& units,
                                                    glo::TimeSpan_t const& span) {
  // The empty date leaves day, month and year at 0; kinds answered by the span never read them.
  return ListCriteriaPtr_t(new ListDateCriteria_t(span, units, database, {}, criteriaType, dateType));
}

ListCriteriaPtr_t CreateListCriteriaForYesterday(ListCriteriaType_t criteriaType, ListDateCriteriaType_t dateType,
                                                 Database_t const& database) {
  // The date kind is passed through, not set here, so the caller must give DateYesterday itself.
  // Neither a span nor a day is needed, because yesterday is worked out from the current time at
  // each test.
  return ListCriteriaPtr_t(
      new ListDateCriteria_t(glo::TimeSpan_t(0.0), ListCriteria_t::UnitDays, database, {}, criteriaType, dateType));
}

ListCriteriaPtr_t CreateListCriteriaForUserDataType(UserDataType_t const& type) {
  return ListCriteriaPtr_t(new ListDataTypeCriteria_t(type));
}

ListCriteriaPtr_t CreateListCriteriaForGeocache(ListCriteriaType_t criteriaType, Database_t const& database,
                                                StatusType_t const& status, Comparison_t const& comparison,
                                                gdb::GeocacheType_t const& type, float terrain,
                                                gdb::GeocacheSize_t const& size, float difficulty,
                                                float awesomeness) {
  // One signature serves six rules: only the value that belongs to the chosen type is used and the
  // others are ignored. The database matters to the status rule alone. A type outside the geocache
  // group throws instead of returning an empty pointer.
  switch (criteriaType) {
    case CriteriaGeoSize:
      return ListCriteriaPtr_t(new ListGeoSizeCriteria_t(size, comparison));
    case CriteriaGeoTerrain:
      return ListCriteriaPtr_t(new ListGeoTerrainCriteria_t(terrain, comparison));
    case CriteriaGeoDifficulty:
      return ListCriteriaPtr_t(new ListGeoDifficultyCriteria_t(difficulty, comparison));
    case CriteriaGeoStatus:
      return ListCriteriaPtr_t(new ListGeoStatusCriteria_t(status, comparison, database));
    case CriteriaGeoType:
      return ListCriteriaPtr_t(new ListGeoTypeCriteria_t(type, comparison));
    case CriteriaGeoAwesomeness:
      return ListCriteriaPtr_t(new ListGeoAwesomenessCriteria_t(awesomeness, comparison));
    default:
      BASE_THROW(base::except::OutOfRange_t, L"");
  }
}

ListCriteriaPtr_t CreateListCriteriaForWptSymbolsUnlistedAndListedNames(ListCriteriaType_t criteriaType,
                                                                       Database_t const& database,
                                                                       Comparison_t const& comparison,
                                                                       gdb::Symbol_t const& symbol,
                                                                       gdb::Name_t const& name) {
  switch (criteriaType) {
    case CriteriaUnlisted:
      return ListCriteriaPtr_t(new ListUnlistedCriteria_t(database));
    case CriteriaListName:
      // A fresh list-name rule is not yet bound to a list and wants nothing until
      // UpdateSmartListContents has run.
      return ListCriteriaPtr_t(new ListNameCriteria_t(name, database));
    case CriteriaWptSymbol:
      return ListCriteriaPtr_t(new ListWptSymbolCriteria_t(symbol, comparison));
    default:
      BASE_THROW(base::except::OutOfRange_t, L"");
  }
}

ListCriteriaPtr_t CreateListCriteriaForWptCategoryAndComparison(std::wstring const& category,
                                                                WptCategoryComparison_t const& comparison) {
  // A comparison outside 0 to 3 throws from the constructor, so no rule is returned for it.
  return ListCriteriaPtr_t(new ListWptCategoryCriteria_t(category, comparison));
}

}  // namespace gfi
