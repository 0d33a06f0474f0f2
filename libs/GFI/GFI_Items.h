// The items of a collection: folders with their ordered children, and lists of ten kinds,
// among them the day of a planned trip and the list that holds an adventure found on a
// device. An item does not know its own id: the collection database holds it under that
// id. The contents of a list live in the collection database's membership tables.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GDB_Name.h"
#include "GDB_RouteId.h"
#include "GLO_Optional.h"
#include "GLO_SmartPtr.h"
#include "GLO_Time.h"

namespace adv {
class Adventure_t;
}

namespace doc {
class Input_t;
class Output_t;
}  // namespace doc

namespace gdb {
class Database_t;
class JnxOverlayData_t;
class JnxOverlayDataId_t;
class KmlOverlayData_t;
class KmlOverlayDataId_t;
class Route_t;
class Track_t;
class TrackId_t;
class Waypoint_t;
class WaypointId_t;
}

namespace gfi {

// One child of a folder: a list or a folder, by id. List ids and folder ids are separate
// number spaces, so (ListItem, 3) and (FolderItem, 3) are two children.
class ItemId_t {
 public:
  enum Kind_t : std::uint32_t { ListItem = 0, FolderItem = 1 };

  // The root folder.
  ItemId_t() = default;
  ItemId_t(Kind_t kind, int id) : mKind(kind), mId(id) {}

  Kind_t Kind() const { return mKind; }
  int Id() const { return mId; }
  bool operator==(ItemId_t const& other) const { return mKind == other.mKind && mId == other.mId; }

 private:
  Kind_t mKind = FolderItem;
  int mId = -1;
};

// A folder's children in display order.
using OrderedItems_t = std::list<ItemId_t>;

// Stream form of a folder's children: a u32 count, then each child's kind and id as i32.
// Reading replaces the children only when the whole form was read; writing more than
// 2^32-1 children throws base::except::OutOfRange_t.
void ReadOrderedItems(doc::Input_t& in, OrderedItems_t& items);
void WriteOrderedItems(doc::Output_t& out, OrderedItems_t const& items);

// What folders and lists share: a trimmed name and the id of the folder that holds them.
class Item_t : public glo::RefCounter_t {
 public:
  Item_t() = default;
  Item_t(gdb::Name_t const& name, int parent) : mName(name), mParent(parent) {}
  ~Item_t() override;

  gdb::Name_t const& Name() const { return mName; }
  void Name(gdb::Name_t const& name) { mName = name; }
  int Parent() const { return mParent; }
  void Parent(int parent) { mParent = parent; }

 private:
  gdb::Name_t mName;
  int mParent = -1;
};

// The record of a trip folder.
struct TripData_t {
  std::uint32_t dayCount = 0;
  glo::TimeSpan_t dailyTravelTime;
  bool roundTrip = false;
  glo::Optional_t<glo::Time_t> startDate;

  // Day count, daily travel time, round trip, start date. Read assigns only when the
  // whole form was read.
  void Read(doc::Input_t& in);
  void Write(doc::Output_t& out) const;
};

class Folder_t : public Item_t {
 public:
  enum FolderType_t : std::int32_t { PlainFolder = 0, TripFolder = 1, HubFolder = 2, TravelDayFolder = 3 };

  Folder_t();
  Folder_t(gdb::Name_t const& name, FolderType_t type);
  Folder_t(gdb::Name_t const& name, int parent, FolderType_t type);
  // Copies everything but the reference count, the trip record as a copy of its own.
  Folder_t(Folder_t const& other);
  Folder_t& operator=(Folder_t const& other);
  ~Folder_t() override;

  // Appends the id unless it already is a child.
  void AddChild(ItemId_t const& id);
  // Places the id just before the child that held position `index` (a present id is moved
  // there); a negative index appends it. A negative index with more than 2^31-1 children
  // throws base::except::OutOfRange_t.
  void AddChildAtIndex(ItemId_t const& id, int index);
  // The former index of the child, which is removed; 0xFFFFFFFF when it is no child.
  std::uint32_t RemoveChild(ItemId_t const& id);
  // The index of the child, or -1.
  int ChildItemIndex(ItemId_t const& id) const;
  std::vector<int> ChildFolderIds() const;
  std::vector<int> ChildListIds() const;

  OrderedItems_t const& Children() const { return mChildren; }
  bool IsOpen() const { return mOpen; }
  void IsOpen(bool open) { mOpen = open; }
  FolderType_t Type() const { return mType; }
  void Type(FolderType_t type) { mType = type; }
  glo::Optional_t<TripData_t> const& TripData() const { return mTripData; }
  void TripData(glo::Optional_t<TripData_t> const& data) { mTripData = data; }
  glo::Time_t const& Modified() const { return mModified; }
  void Modified(glo::Time_t const& time) { mModified = time; }

  // The stream form of the collection file, from the name to the trip data (the caller
  // writes the id). Read follows the file's data version and assigns nothing unless the
  // whole form was read.
  void Read(doc::Input_t& in);
  void Write(doc::Output_t& out) const;

 private:
  // The collection file's reader repairs the children in place.
  friend class Database_t;

  OrderedItems_t mChildren;
  bool mOpen = true;
  FolderType_t mType = PlainFolder;
  glo::Optional_t<TripData_t> mTripData;
  glo::Time_t mModified;
};

class List_t : public Item_t {
 public:
  enum ListType_t : std::int32_t {
    PlainList = 0,
    ImportedFileList = 1,
    ReadFromDeviceList = 2,
    UserSmartList = 3,
    ImportedPhotosList = 4,
    RecentDownloadsList = 5,
    SharedImportList = 6,
    DeviceAdventureList = 7,
    UnlistedDataList = 8,
    TripDayList = 9,
  };

  List_t(gdb::Name_t const& name, ListType_t type);
  ~List_t() override;

  ListType_t Type() const { return mType; }
  void Type(ListType_t type) { mType = type; }
  // Kinds 3, 5 and 8 compute their contents from criteria.
  bool IsSmart() const { return mType == UserSmartList || mType == RecentDownloadsList || mType == UnlistedDataList; }

 private:
  ListType_t mType;
};

// A list that fills itself by criteria: the user's smart lists, the recent downloads and
// the Unlisted Data list. Its rules are shared with whoever else holds them.
class ListCriteria_t;

class UserSmartList_t : public List_t {
 public:
  using Criteria_t = std::vector<glo::SmartPtr_t<ListCriteria_t>>;

  UserSmartList_t(gdb::Name_t const& name, ListType_t type);
  UserSmartList_t(gdb::Name_t const& name, ListType_t type, Criteria_t const& criteria, bool matchAll);
  UserSmartList_t(UserSmartList_t const& other);
  ~UserSmartList_t() override;

  // Whether an item must meet every criterion (else any one of them).
  bool MatchAll() const { return mMatchAll; }
  void MatchAll(bool matchAll) { mMatchAll = matchAll; }
  Criteria_t const& Criteria() const { return mCriteria; }
  void Criteria(Criteria_t const& criteria);
  void AddCriteria(glo::SmartPtr_t<ListCriteria_t> const& criteria);
  // Releases the rules, last first.
  void ClearCriterias();
  // Brings every rule's cached data up to date (the list-name rule's members).
  void UpdateSmartListData() const;
  // Hands a list's new name to the rules that name the list by its former name.
  void UpdateSmartListName(std::wstring const& formerName, std::wstring const& newName) const;

  // The rules combined: with none, the match mode; otherwise the first rule that decides.
  bool Wants(gdb::WaypointId_t const& key, gdb::Waypoint_t const& item) const;
  bool Wants(gdb::RouteId_t const& key, gdb::Route_t const& item) const;
  bool Wants(gdb::TrackId_t const& key, gdb::Track_t const& item) const;
  bool Wants(gdb::KmlOverlayDataId_t const& key, gdb::KmlOverlayData_t const& item) const;
  bool Wants(gdb::JnxOverlayDataId_t const& key, gdb::JnxOverlayData_t const& item) const;

 private:
  template <class Key, class Item>
  bool WantsItem(Key const& key, Item const& item) const;

  bool mMatchAll = true;
  Criteria_t mCriteria;
};

// One day of a planned trip.
class TripDayList_t : public List_t {
 public:
  // The day's stops: its route's key and the indices of the route points that are stops.
  using Itinerary_t = std::pair<gdb::RouteId_t, std::vector<unsigned long long>>;

  TripDayList_t(gdb::Name_t const& name, gdb::Name_t const& tripName, std::uint32_t dayNumber,
                glo::Optional_t<glo::Time_t> const& date, int profile);
  TripDayList_t(TripDayList_t const& other);
  ~TripDayList_t() override;

  gdb::Name_t const& TripName() const { return mTripName; }
  void TripName(gdb::Name_t const& name) { mTripName = name; }
  glo::Optional_t<glo::Time_t> const& Date() const { return mDate; }
  void Date(glo::Optional_t<glo::Time_t> const& date) { mDate = date; }
  std::uint32_t DayNumber() const { return mDayNumber; }
  void DayNumber(std::uint32_t number) { mDayNumber = number; }
  glo::Optional_t<gdb::RouteId_t> const& ItineraryRoute() const { return mItineraryRoute; }
  void ItineraryRoute(glo::Optional_t<gdb::RouteId_t> const& route) { mItineraryRoute = route; }
  int Profile() const { return mProfile; }
  void Profile(int profile) { mProfile = profile; }

  // The day's stops as the route of the geodata database shows them: every via point but
  // shaping points, each adventure once (by its start, of its type-20 start and end
  // points). A default key and no indices when the day has no route or the database lacks
  // it.
  Itinerary_t Itinerary(gdb::Database_t const& database) const;
  // The same over the data store's geodata database (gfi::AppDatabase()).
  Itinerary_t Itinerary() const;

  // The trip-day payload of the collection file: the itinerary route, then (by the
  // file's data version) date, day number, profile and trip name. Read assigns only what
  // was read whole.
  void Read(doc::Input_t& in);
  void Write(doc::Output_t& out) const;

 private:
  gdb::Name_t mTripName;
  glo::Optional_t<glo::Time_t> mDate;
  std::uint32_t mDayNumber;
  glo::Optional_t<gdb::RouteId_t> mItineraryRoute;
  int mProfile;
};

// A list that owns a copy of an adventure found on a device.
class DeviceAdventureList_t : public List_t {
 public:
  // Named after the adventure's title.
  explicit DeviceAdventureList_t(adv::Adventure_t const& adventure);
  DeviceAdventureList_t(gdb::Name_t const& name, adv::Adventure_t const& adventure);
  DeviceAdventureList_t(DeviceAdventureList_t const& other);
  ~DeviceAdventureList_t() override;

  adv::Adventure_t const& Adventure() const { return *mAdventure; }

 private:
  std::unique_ptr<adv::Adventure_t> mAdventure;
};

}  // namespace gfi
