// The notifications of a collection database: the changes of its folder tree and list
// membership, sent to the observers that are gfi::Observer_t, and the geodata
// notifications that the collection passes on once it has followed them, sent to every
// observer (those of gdb::Broadcaster_t).
#pragma once

#include <bitset>
#include <set>

#include "GDB_Broadcaster.h"
#include "GDB_Observer.h"

namespace gfi {

// An observer of a collection database. Every handler does nothing unless overridden.
class Observer_t : public gdb::StdObserver_t {
 public:
  virtual void FolderAdded(int const& folder);
  virtual void FolderDeleted(int const& folder);
  virtual void FolderRenamed(int const& folder);
  virtual void FolderMovedToFolder(int const& folder, int const& parent);
  virtual void ListMovedToFolder(int const& list, int const& parent);
  virtual void ListAdded(int const& list);
  virtual void ListDeleted(int const& list);
  virtual void ListRenamed(int const& list);
  virtual void KmlOverlayDataAdded(gdb::KmlOverlayDataId_t const& key, int const& list);
  virtual void KmlOverlayDataRemoved(gdb::KmlOverlayDataId_t const& key, int const& list);
  virtual void JnxOverlayDataAdded(gdb::JnxOverlayDataId_t const& key, int const& list);
  virtual void JnxOverlayDataRemoved(gdb::JnxOverlayDataId_t const& key, int const& list);
  virtual void RouteAdded(gdb::RouteId_t const& key, int const& list);
  virtual void RouteRemoved(gdb::RouteId_t const& key, int const& list);
  virtual void TrackAdded(gdb::TrackId_t const& key, int const& list);
  virtual void TrackRemoved(gdb::TrackId_t const& key, int const& list);
  virtual void WaypointAdded(gdb::WaypointId_t const& key, int const& list);
  virtual void WaypointRemoved(gdb::WaypointId_t const& key, int const& list);
  virtual void BulkRemove(std::set<gdb::WaypointId_t> const& waypoints, std::set<gdb::RouteId_t> const& routes,
                          std::set<gdb::TrackId_t> const& tracks, std::set<gdb::KmlOverlayDataId_t> const& kmlOverlays,
                          std::set<gdb::JnxOverlayDataId_t> const& jnxOverlays, int const& list);
  // Declared for observers; the collection database announces the close of a
  // transaction through transaction_complete.
  virtual void TransactionComplete(std::bitset<8> const& changes);
};

// Each collection notification: nothing while disabled; a notification started while one
// runs is a failed assertion; the observers that are gfi::Observer_t are called in set
// order (for FolderDeleted and ListDeleted not those detached during the notification);
// an exception of a handler ends the notification and passes on.
class Broadcaster_t : public gdb::Broadcaster_t {
 public:
  Broadcaster_t() = default;
  ~Broadcaster_t() override;

  virtual void FolderAdded(int const& folder);
  virtual void FolderDeleted(int const& folder);
  void FolderRenamed(int const& folder);
  virtual void FolderMovedToFolder(int const& folder, int const& parent);
  virtual void ListMovedToFolder(int const& list, int const& parent);
  void ListAdded(int list);
  void ListDeleted(int list);
  void ListRenamed(int list);
  void KmlOverlayDataAdded(gdb::KmlOverlayDataId_t const& key, int const& list);
  void KmlOverlayDataRemoved(gdb::KmlOverlayDataId_t const& key, int const& list);
  void JnxOverlayDataAdded(gdb::JnxOverlayDataId_t const& key, int const& list);
  void JnxOverlayDataRemoved(gdb::JnxOverlayDataId_t const& key, int const& list);
  void RouteAdded(gdb::RouteId_t const& key, int const& list);
  void RouteRemoved(gdb::RouteId_t const& key, int const& list);
  void TrackAdded(gdb::TrackId_t const& key, int const& list);
  void TrackRemoved(gdb::TrackId_t const& key, int const& list);
  void WaypointAdded(gdb::WaypointId_t const& key, int const& list);
  void WaypointRemoved(gdb::WaypointId_t const& key, int const& list);
  void BulkRemove(std::set<gdb::WaypointId_t> const& waypoints, std::set<gdb::RouteId_t> const& routes,
                  std::set<gdb::TrackId_t> const& tracks, std::set<gdb::KmlOverlayDataId_t> const& kmlOverlays,
                  std::set<gdb::JnxOverlayDataId_t> const& jnxOverlays, int const& list);
  void TransactionComplete(std::bitset<8> const& changes);

 private:
  template <class... Params, class... Args>
  void Send(bool skipDetached, void (Observer_t::*handler)(Params...), Args const&... args);
};

}  // namespace gfi
