// The undo actions of list membership: adding an item of one of the five kinds to a list
// is undone by removing it again, and removing it by adding it again. Each action keeps
// the collection database, the list id and a copy of the item's key.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <utility>

#include "GDB_JnxOverlayDataId.h"
#include "GDB_KmlOverlayData.h"
#include "GDB_RouteId.h"
#include "GDB_TrackId.h"
#include "GDB_WaypointId.h"
#include "GFI_Items.h"
#include "JNL_Action.h"

namespace gfi {

// A forward declaration is enough because the actions hold only a reference; the bodies that call
// the database are in the .cpp file.
class Database_t;

template <class Key, bool Added>
class ListMembershipAction_t : public journal::Action_t {
 public:
  // The database is held by reference, so it must outlive the action and its clones. The key is
  // copied, so the caller's may go away.
  ListMembershipAction_t(Database_t& database, Key const& key, int list) : mDatabase(database), mKey(key), mList(list) {}
  void Undo() const override;
  // The clone is made by the copy constructor: it has its own key but refers to the same database.
  std::unique_ptr<journal::Action_t> Clone() const override {
    return std::make_unique<ListMembershipAction_t>(*this);
  }

  Database_t& Database() const { return mDatabase; }
  Key const& ItemKey() const { return mKey; }
  int List() const { return mList; }

 private:
  // A reference member rules out assignment; these actions can be copied by construction only.
  Database_t& mDatabase;
  Key mKey;
  // An id instead of a pointer: the list is looked up when Undo() runs, so it may have been
  // removed and put back in between.
  int mList;
};

using AddWaypointToList_t = ListMembershipAction_t<gdb::WaypointId_t, true>;
using AddRouteToList_t = ListMembershipAction_t<gdb::RouteId_t, true>;
using AddTrackToList_t = ListMembershipAction_t<gdb::TrackId_t, true>;
using AddKmlOverlayDataToList_t = ListMembershipAction_t<gdb::KmlOverlayDataId_t, true>;
using AddJnxOverlayDataToList_t = ListMembershipAction_t<gdb::JnxOverlayDataId_t, true>;
using RemoveWaypointFromList_t = ListMembershipAction_t<gdb::WaypointId_t, false>;
using RemoveRouteFromList_t = ListMembershipAction_t<gdb::RouteId_t, false>;
using RemoveTrackFromList_t = ListMembershipAction_t<gdb::TrackId_t, false>;
using RemoveKmlOverlayDataFromList_t = ListMembershipAction_t<gdb::KmlOverlayDataId_t, false>;
using RemoveJnxOverlayDataFromList_t = ListMembershipAction_t<gdb::JnxOverlayDataId_t, false>;

// Keeps users of this header from instantiating the classes themselves. A new item kind needs its
// two aliases, these two declarations and the matching instantiations in the .cpp file.
extern template class ListMembershipAction_t<gdb::WaypointId_t, true>;
extern template class ListMembershipAction_t<gdb::RouteId_t, true>;
extern template class ListMembershipAction_t<gdb::TrackId_t, true>;
extern template class ListMembershipAction_t<gdb::KmlOverlayDataId_t, true>;
extern template class ListMembershipAction_t<gdb::JnxOverlayDataId_t, true>;
extern template class ListMembershipAction_t<gdb::WaypointId_t, false>;
extern template class ListMembershipAction_t<gdb::RouteId_t, false>;
extern template class ListMembershipAction_t<gdb::TrackId_t, false>;
extern template class ListMembershipAction_t<gdb::KmlOverlayDataId_t, false>;
extern template class ListMembershipAction_t<gdb::JnxOverlayDataId_t, false>;

}  // namespace gfi

namespace gfi {

// The undo actions of the tree of lists and folders. Each keeps the collection database
// and what its reversal needs; the reversal records its own inverse in turn.

class AddList_t : public journal::Action_t {
 public:
  // Only the id is needed, as undoing an addition has no earlier state to restore.
  AddList_t(Database_t& database, int list) : mDatabase(database), mList(list) {}
  void Undo() const override;
  std::unique_ptr<journal::Action_t> Clone() const override { return std::make_unique<AddList_t>(*this); }

 private:
  Database_t& mDatabase;
  int mList;
};

class AddFolder_t : public journal::Action_t {
 public:
  AddFolder_t(Database_t& database, int folder) : mDatabase(database), mFolder(folder) {}
  void Undo() const override;
  std::unique_ptr<journal::Action_t> Clone() const override { return std::make_unique<AddFolder_t>(*this); }

 private:
  Database_t& mDatabase;
  int mFolder;
};

// Holds the name and type to go back to, so it must be built with the values from before the
// change.
class RenameList_t : public journal::Action_t {
 public:
  RenameList_t(Database_t& database, int list, std::wstring const& name, List_t::ListType_t type)
      : mDatabase(database), mList(list), mName(name), mType(type) {}
  void Undo() const override;
  std::unique_ptr<journal::Action_t> Clone() const override { return std::make_unique<RenameList_t>(*this); }

 private:
  Database_t& mDatabase;
  int mList;
  std::wstring mName;
  List_t::ListType_t mType;
};

// Like RenameList_t, but a folder has no type to restore, only its name.
class RenameFolder_t : public journal::Action_t {
 public:
  RenameFolder_t(Database_t& database, int folder, std::wstring const& name)
      : mDatabase(database), mFolder(folder), mName(name) {}
  void Undo() const override;
  std::unique_ptr<journal::Action_t> Clone() const override { return std::make_unique<RenameFolder_t>(*this); }

 private:
  Database_t& mDatabase;
  int mFolder;
  std::wstring mName;
};

// The members of a removed list, kept to put them back.
struct ListMembers_t {
  // Sets hold each key once, in key order. They are passed to the database separately from the
  // list's copy, one set per kind.
  std::set<gdb::WaypointId_t> waypoints;
  std::set<gdb::RouteId_t> routes;
  std::set<gdb::TrackId_t> tracks;
  std::set<gdb::KmlOverlayDataId_t> kmlOverlays;
  std::set<gdb::JnxOverlayDataId_t> jnxOverlays;
};

class RemoveList_t : public journal::Action_t {
 public:
  // The members are taken by value and moved in, so a caller that hands over a temporary or moves
  // its sets avoids copying them.
  RemoveList_t(Database_t& database, int list, List_t const& copy, int index, ListMembers_t members)
      : mDatabase(database), mList(list), mCopy(copy), mIndex(index), mMembers(std::move(members)) {}
  void Undo() const override;
  std::unique_ptr<journal::Action_t> Clone() const override { return std::make_unique<RemoveList_t>(*this); }

 private:
  Database_t& mDatabase;
  int mList;
  // Taken by value before the list goes, since the database can no longer supply it at undo time.
  // No parent is stored beside it, so the parent can come only from this copy.
  List_t mCopy;
  // The place to put the list back at, as it was before the removal.
  int mIndex;
  ListMembers_t mMembers;
};

// Differs from RemoveList_t in the type of the copy alone; the undo step and the members are
// handled the same way.
class RemoveTripDayList_t : public journal::Action_t {
 public:
  RemoveTripDayList_t(Database_t& database, int list, TripDayList_t const& copy, int index, ListMembers_t members)
      : mDatabase(database), mList(list), mCopy(copy), mIndex(index), mMembers(std::move(members)) {}
  void Undo() const override;
  std::unique_ptr<journal::Action_t> Clone() const override {
    return std::make_unique<RemoveTripDayList_t>(*this);
  }

 private:
  Database_t& mDatabase;
  int mList;
  // Held as a TripDayList_t, not as a List_t, so that the trip day's own data is kept along with
  // the rest.
  TripDayList_t mCopy;
  int mIndex;
  ListMembers_t mMembers;
};

// Carries the match mode too, so that a list put back holds what it held.
class RemoveUserSmartList_t : public journal::Action_t {
 public:
  // The caller passes the state from before the removal piece by piece, and each piece is copied
  // into the action.
  RemoveUserSmartList_t(Database_t& database, int list, List_t::ListType_t type, gdb::Name_t const& name, int parent,
                        int index, UserSmartList_t::Criteria_t const& criteria, bool matchAll);
  // The destructor, the copy constructor and the main constructor are defined in the .cpp file,
  // which includes GFI_ListCriteria.h; this header does not.
  ~RemoveUserSmartList_t() override;
  // Clone() relies on this copy constructor. It is defaulted, so a member added later is copied
  // without further work.
  RemoveUserSmartList_t(RemoveUserSmartList_t const& other);
  void Undo() const override;
  std::unique_ptr<journal::Action_t> Clone() const override {
    return std::make_unique<RemoveUserSmartList_t>(*this);
  }

 private:
  Database_t& mDatabase;
  int mList;
  List_t::ListType_t mType;
  gdb::Name_t mName;
  // The folder to return to; the index below counts within it.
  int mParent;
  int mIndex;
  UserSmartList_t::Criteria_t mCriteria;
  bool mMatchAll;
};

// Keeps the very rule objects the list held before, not copies.
class UpdateListCriterias_t : public journal::Action_t {
 public:
  // Both values must be those from before the update, because Undo() writes them back as they are.
  UpdateListCriterias_t(Database_t& database, int list, UserSmartList_t::Criteria_t const& criteria, bool matchAll);
  UpdateListCriterias_t(UpdateListCriterias_t const& other);
  ~UpdateListCriterias_t() override;
  void Undo() const override;
  std::unique_ptr<journal::Action_t> Clone() const override {
    return std::make_unique<UpdateListCriterias_t>(*this);
  }

 private:
  Database_t& mDatabase;
  int mList;
  UserSmartList_t::Criteria_t mCriteria;
  bool mMatchAll;
};

// One of three actions that each restore a single value of a trip day list, so undoing one leaves
// the other two values to their own actions.
class UpdateTripDayListDayNum_t : public journal::Action_t {
 public:
  UpdateTripDayListDayNum_t(Database_t& database, int list, std::uint32_t number)
      : mDatabase(database), mList(list), mNumber(number) {}
  void Undo() const override;
  std::unique_ptr<journal::Action_t> Clone() const override {
    return std::make_unique<UpdateTripDayListDayNum_t>(*this);
  }

 private:
  Database_t& mDatabase;
  int mList;
  // The day number to write back, stored unchanged with no range check here.
  std::uint32_t mNumber;
};

class UpdateTripDayListDate_t : public journal::Action_t {
 public:
  UpdateTripDayListDate_t(Database_t& database, int list, glo::Optional_t<glo::Time_t> const& date)
      : mDatabase(database), mList(list), mDate(date) {}
  void Undo() const override;
  std::unique_ptr<journal::Action_t> Clone() const override {
    return std::make_unique<UpdateTripDayListDate_t>(*this);
  }

 private:
  Database_t& mDatabase;
  int mList;
  // An optional, so a list that had no date before the edit gets back an unknown date, not a
  // made-up one.
  glo::Optional_t<glo::Time_t> mDate;
};

class UpdateTripDayListTripName_t : public journal::Action_t {
 public:
  UpdateTripDayListTripName_t(Database_t& database, int list, gdb::Name_t const& name)
      : mDatabase(database), mList(list), mName(name) {}
  void Undo() const override;
  std::unique_ptr<journal::Action_t> Clone() const override {
    return std::make_unique<UpdateTripDayListTripName_t>(*this);
  }

 private:
  Database_t& mDatabase;
  int mList;
  gdb::Name_t mName;
};

// The counterpart of AddFolder_t: it needs the folder's former state and place, where undoing an
// addition needs only the id.
class RemoveFolder_t : public journal::Action_t {
 public:
  RemoveFolder_t(Database_t& database, int folder, Folder_t const& copy, int index)
      : mDatabase(database), mFolder(folder), mCopy(copy), mIndex(index) {}
  void Undo() const override;
  std::unique_ptr<journal::Action_t> Clone() const override { return std::make_unique<RemoveFolder_t>(*this); }

 private:
  Database_t& mDatabase;
  int mFolder;
  // Holds the folder as it was given to the constructor, and is passed back under the old id, so
  // that lists and actions naming the folder by number find it again.
  Folder_t mCopy;
  int mIndex;
};

// One template serves lists and folders, since both are moved by item, parent and index; IsFolder
// chooses the lookups and the final move call.
template <bool IsFolder>
class MoveToIndexInFolder_t : public journal::Action_t {
 public:
  // Parent and index describe where the item stood before the move. The index is kept raw, because
  // the correction depends on where the item stands when Undo() runs.
  MoveToIndexInFolder_t(Database_t& database, int item, int parent, int index)
      : mDatabase(database), mItem(item), mParent(parent), mIndex(index) {}
  void Undo() const override;
  std::unique_ptr<journal::Action_t> Clone() const override {
    return std::make_unique<MoveToIndexInFolder_t>(*this);
  }

 private:
  Database_t& mDatabase;
  // A list id or a folder id, as IsFolder says; the number alone does not tell which.
  int mItem;
  int mParent;
  // May be negative, in which case Undo() hands it to the database uncorrected.
  int mIndex;
};

using MoveListToIndexInFolder_t = MoveToIndexInFolder_t<false>;
using MoveFolderToIndexInFolder_t = MoveToIndexInFolder_t<true>;
// The body of Undo() is in the .cpp file, which instantiates both forms.
extern template class MoveToIndexInFolder_t<false>;
extern template class MoveToIndexInFolder_t<true>;

}  // namespace gfi
