/*
 * Implements folders, which keep an ordered list of child ids, and the lists for trip days and
 * device adventures. Folder edits go through ChildItemIndex, a linear search, so adding, moving
 * and removing agree on what counts as the same child. A folder stores only ids: removing one here
 * does not touch the child itself or its parent id. A trip day stores just the key of its route
 * and works out its stops from a geodata database at each call, so nothing here goes stale when
 * the route changes.
 */
#include "GFI_Items.h"

#include <algorithm>
#include <climits>

#include "ADV_Adventure.h"
#include "BASE_Exception.h"
#include "GDB_Database.h"
#include "GDB_Route.h"
#include "GDB_RouteWaypoint.h"
#include "GDB_WaypointId.h"
#include "GFI_AppDatabase.h"

namespace gfi {

namespace gfi_items {
// The waypoint type of the start and end points of an adventure placed in a day's route.
constexpr int gcAdventureWaypointType = 20;
}  // namespace gfi_items

Item_t::~Item_t() = default;

// ---- Folders ----------------------------------------------------------------------------

Folder_t::Folder_t() = default;

Folder_t::Folder_t(gdb::Name_t const& name, FolderType_t type) : Item_t(name, -1), mType(type) {}

Folder_t::Folder_t(gdb::Name_t const& name, int parent, FolderType_t type) : Item_t(name, parent), mType(type) {}

Folder_t::Folder_t(Folder_t const& other)
    : Item_t(other),
      mChildren(other.mChildren),
      mOpen(other.mOpen),
      mType(other.mType),
      mTripData(other.mTripData),
      mModified(other.mModified) {}

Folder_t& Folder_t::operator=(Folder_t const& other) {
  if (this == &other) return *this;
  Item_t::operator=(other);
  mChildren = other.mChildren;
  mOpen = other.mOpen;
  mType = other.mType;
  mTripData = other.mTripData;
  mModified = other.mModified;
  return *this;
}

Folder_t::~Folder_t() = default;

void Folder_t::AddChild(ItemId_t const& id) {
  if (ChildItemIndex(id) >= 0) return;
  mChildren.push_back(id);
}

void Folder_t::AddChildAtIndex(ItemId_t const& id, int index) {
  // The old position is looked up before anything is erased, because index counts positions in the
  // list as it stands on entry.
  const int present = ChildItemIndex(id);
  if (index < 0) {
    // This check comes before the erase, so a throw leaves the children unchanged.
    if (mChildren.size() > static_cast<std::size_t>(INT_MAX)) BASE_THROW(base::except::OutOfRange_t, L"");
    index = static_cast<int>(mChildren.size());
  }
  if (present >= 0) {
    mChildren.erase(std::next(mChildren.begin(), present));
    // Erasing an earlier child shifts the target down by one. With A, B, C, D, moving A to index 2
    // leaves B, C, D and index 1, giving B, A, C, D; moving D to index 1 needs no shift and gives
    // A, D, B, C.
    if (present < index) --index;
  }
  // An index past the end appends.
  const std::size_t at = std::min(static_cast<std::size_t>(index), mChildren.size());
  mChildren.insert(std::next(mChildren.begin(), static_cast<std::ptrdiff_t>(at)), id);
}

std::uint32_t Folder_t::RemoveChild(ItemId_t const& id) {
  const int index = ChildItemIndex(id);
  // This value is -1 as an unsigned number, so callers must test for it before using the result as
  // a position.
  if (index < 0) return 0xFFFFFFFFu;
  mChildren.erase(std::next(mChildren.begin(), index));
  return static_cast<std::uint32_t>(index);
}

int Folder_t::ChildItemIndex(ItemId_t const& id) const {
  int index = 0;
  for (ItemId_t const& child : mChildren) {
    if (child == id) return index;
    ++index;
  }
  return -1;
}

std::vector<int> Folder_t::ChildFolderIds() const {
  std::vector<int> ids;
  for (ItemId_t const& child : mChildren) {
    if (child.Kind() == ItemId_t::FolderItem) ids.push_back(child.Id());
  }
  return ids;
}

std::vector<int> Folder_t::ChildListIds() const {
  std::vector<int> ids;
  for (ItemId_t const& child : mChildren) {
    if (child.Kind() == ItemId_t::ListItem) ids.push_back(child.Id());
  }
  return ids;
}

// ---- Lists ------------------------------------------------------------------------------

List_t::List_t(gdb::Name_t const& name, ListType_t type) : Item_t(name, -1), mType(type) {}

List_t::~List_t() = default;



// The itinerary route starts unset, so Itinerary gives an empty result until ItineraryRoute is
// called with a key.
TripDayList_t::TripDayList_t(gdb::Name_t const& name, gdb::Name_t const& tripName, std::uint32_t dayNumber,
                             glo::Optional_t<glo::Time_t> const& date, int profile)
    : List_t(name, TripDayList), mTripName(tripName), mDate(date), mDayNumber(dayNumber), mProfile(profile) {}

TripDayList_t::TripDayList_t(TripDayList_t const& other) = default;

TripDayList_t::~TripDayList_t() = default;

TripDayList_t::Itinerary_t TripDayList_t::Itinerary(gdb::Database_t const& database) const {
  Itinerary_t result;
  if (!mItineraryRoute.IsKnown()) return result;
  const gdb::rte_iterator found = database.rte_find(mItineraryRoute.Value());
  if (found == database.rte_end()) return result;
  // The key is set once the route is found, so a known key with no indices means a route without
  // stops.
  result.first = mItineraryRoute.Value();
  gdb::Route_t const& route = found->second;
  unsigned long long number = 0;
  bool skipNextAdventurePoint = false;
  // The number advances for skipped points too, so the results index the route's full via
  // sequence.
  for (auto via = route.via_begin(); via != route.via_end(); ++via, ++number) {
    gdb::RouteWaypoint_t const& point = via->via;
    if (point.WaypointId().Type().Type() == gfi_items::gcAdventureWaypointType) {
      // Points of this type are paired by alternation alone, and tested before the shaping check.
      // For plain, start, shaping, end, plain the result is 0, 1, 4: the start sets the flag, and
      // the end is passed over and clears it.
      if (!skipNextAdventurePoint) result.second.push_back(number);
      skipNextAdventurePoint = !skipNextAdventurePoint;
    } else if (point.Type() != gdb::RouteWaypoint_t::Shaping) {
      result.second.push_back(number);
    }
  }
  return result;
}

TripDayList_t::Itinerary_t TripDayList_t::Itinerary() const { return Itinerary(AppDatabase().GeoDatabase()); }

DeviceAdventureList_t::DeviceAdventureList_t(adv::Adventure_t const& adventure)
    : DeviceAdventureList_t(gdb::Name_t(adventure.Title()), adventure) {}

DeviceAdventureList_t::DeviceAdventureList_t(gdb::Name_t const& name, adv::Adventure_t const& adventure)
    : List_t(name, DeviceAdventureList), mAdventure(std::make_unique<adv::Adventure_t>(adventure)) {}

// Each copy owns its own adventure. Declaring this constructor also suppresses the implicit move,
// so moving a list copies too and the source keeps its adventure.
DeviceAdventureList_t::DeviceAdventureList_t(DeviceAdventureList_t const& other)
    : List_t(other), mAdventure(std::make_unique<adv::Adventure_t>(*other.mAdventure)) {}

// Defined here because unique_ptr needs the complete Adventure_t to delete it, and the header only
// forward-declares that type.
DeviceAdventureList_t::~DeviceAdventureList_t() = default;

}  // namespace gfi
