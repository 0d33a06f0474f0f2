// The undo actions of list membership: adding an item of one of the five kinds to a list
// is undone by removing it again, and removing it by adding it again. Each action keeps
// the collection database, the list id and a copy of the item's key.
#pragma once

#include <memory>

#include "GDB_JnxOverlayDataId.h"
#include "GDB_KmlOverlayData.h"
#include "GDB_RouteId.h"
#include "GDB_TrackId.h"
#include "GDB_WaypointId.h"
#include "JNL_Action.h"

namespace gfi {

class Database_t;

template <class Key, bool Added>
class ListMembershipAction_t : public journal::Action_t {
 public:
  ListMembershipAction_t(Database_t& database, Key const& key, int list) : mDatabase(database), mKey(key), mList(list) {}
  void Undo() const override;
  std::unique_ptr<journal::Action_t> Clone() const override {
    return std::make_unique<ListMembershipAction_t>(*this);
  }

  Database_t& Database() const { return mDatabase; }
  Key const& ItemKey() const { return mKey; }
  int List() const { return mList; }

 private:
  Database_t& mDatabase;
  Key mKey;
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
