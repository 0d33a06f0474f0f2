/*
 * Passes each change of the folder tree, of list membership and of a transaction's end to the
 * observers that know collection events, and gives those observers empty default handlers. Each
 * public method of the broadcaster only picks a handler and a detach rule and hands both to one
 * private template, which walks the observer set inherited from the geodata broadcaster. That set
 * and the record of pending detaches are the shared state; nothing is queued, so every handler has
 * run by the time the call returns.
 */
#include "GFI_Broadcaster.h"

namespace gfi {

void Observer_t::FolderAdded(int const&) {}
void Observer_t::FolderDeleted(int const&) {}
void Observer_t::FolderRenamed(int const&) {}
void Observer_t::FolderMovedToFolder(int const&, int const&) {}
void Observer_t::ListMovedToFolder(int const&, int const&) {}
void Observer_t::ListAdded(int const&) {}
void Observer_t::ListDeleted(int const&) {}
void Observer_t::ListRenamed(int const&) {}
void Observer_t::KmlOverlayDataAdded(gdb::KmlOverlayDataId_t const&, int const&) {}
void Observer_t::KmlOverlayDataRemoved(gdb::KmlOverlayDataId_t const&, int const&) {}
void Observer_t::JnxOverlayDataAdded(gdb::JnxOverlayDataId_t const&, int const&) {}
void Observer_t::JnxOverlayDataRemoved(gdb::JnxOverlayDataId_t const&, int const&) {}
void Observer_t::RouteAdded(gdb::RouteId_t const&, int const&) {}
void Observer_t::RouteRemoved(gdb::RouteId_t const&, int const&) {}
void Observer_t::TrackAdded(gdb::TrackId_t const&, int const&) {}
void Observer_t::TrackRemoved(gdb::TrackId_t const&, int const&) {}
void Observer_t::WaypointAdded(gdb::WaypointId_t const&, int const&) {}
void Observer_t::WaypointRemoved(gdb::WaypointId_t const&, int const&) {}
// The default does not break the sets down into the single removal handlers, so an observer that
// overrides only those hears nothing of a bulk removal.
void Observer_t::BulkRemove(std::set<gdb::WaypointId_t> const&, std::set<gdb::RouteId_t> const&,
                            std::set<gdb::TrackId_t> const&, std::set<gdb::KmlOverlayDataId_t> const&,
                            std::set<gdb::JnxOverlayDataId_t> const&, int const&) {}
void Observer_t::TransactionComplete(std::bitset<8> const&) {}

Broadcaster_t::~Broadcaster_t() = default;

// The two parameter packs are deduced apart: for a folder id, Params is `int const&` while Args is
// `int`, and one shared pack would fail to deduce. Calling through the member pointer still
// dispatches virtually, so overrides are reached.
template <class... Params, class... Args>
void Broadcaster_t::Send(bool skipDetached, void (Observer_t::*handler)(Params...), Args const&... args) {
  if (!IsEnabled()) return;
  // Must stay a named local: it then spans the whole loop and is also released when a handler
  // throws.
  const NotificationInProgress_t pass(*this);
  for (gdb::Observer_t* observer : mObservers) {
    if (observer == nullptr) continue;
    // The set may also hold plain geodata observers; the cast gives null for them and they are
    // passed over.
    auto* collectionObserver = dynamic_cast<Observer_t*>(observer);
    if (collectionObserver == nullptr) continue;
    // Looked up at each observer's turn, because an earlier handler may have just detached it. If
    // A's handler detaches B, B misses FolderDeleted but would still get FolderRenamed, so B must
    // outlive the notification.
    if (skipDetached && mPendingDetach.count(observer) != 0) continue;
    (collectionObserver->*handler)(args...);
  }
}

void Broadcaster_t::FolderAdded(int const& folder) { Send(false, &Observer_t::FolderAdded, folder); }
void Broadcaster_t::FolderDeleted(int const& folder) { Send(true, &Observer_t::FolderDeleted, folder); }
void Broadcaster_t::FolderRenamed(int const& folder) { Send(false, &Observer_t::FolderRenamed, folder); }
// Both ids are plain ints, so swapping them would compile unnoticed; the moved item comes first,
// its parent second.
void Broadcaster_t::FolderMovedToFolder(int const& folder, int const& parent) {
  Send(false, &Observer_t::FolderMovedToFolder, folder, parent);
}
void Broadcaster_t::ListMovedToFolder(int const& list, int const& parent) {
  Send(false, &Observer_t::ListMovedToFolder, list, parent);
}
// Handlers get a reference to this call's own copy, whereas the folder methods pass on the
// caller's variable itself.
void Broadcaster_t::ListAdded(int list) { Send(false, &Observer_t::ListAdded, list); }
void Broadcaster_t::ListDeleted(int list) { Send(true, &Observer_t::ListDeleted, list); }
void Broadcaster_t::ListRenamed(int list) { Send(false, &Observer_t::ListRenamed, list); }
void Broadcaster_t::KmlOverlayDataAdded(gdb::KmlOverlayDataId_t const& key, int const& list) {
  Send(false, &Observer_t::KmlOverlayDataAdded, key, list);
}
// Membership removals pass false, so a detach made during the pass takes effect at once only for a
// whole folder or list deletion.
void Broadcaster_t::KmlOverlayDataRemoved(gdb::KmlOverlayDataId_t const& key, int const& list) {
  Send(false, &Observer_t::KmlOverlayDataRemoved, key, list);
}
void Broadcaster_t::JnxOverlayDataAdded(gdb::JnxOverlayDataId_t const& key, int const& list) {
  Send(false, &Observer_t::JnxOverlayDataAdded, key, list);
}
void Broadcaster_t::JnxOverlayDataRemoved(gdb::JnxOverlayDataId_t const& key, int const& list) {
  Send(false, &Observer_t::JnxOverlayDataRemoved, key, list);
}
void Broadcaster_t::RouteAdded(gdb::RouteId_t const& key, int const& list) {
  Send(false, &Observer_t::RouteAdded, key, list);
}
void Broadcaster_t::RouteRemoved(gdb::RouteId_t const& key, int const& list) {
  Send(false, &Observer_t::RouteRemoved, key, list);
}
void Broadcaster_t::TrackAdded(gdb::TrackId_t const& key, int const& list) {
  Send(false, &Observer_t::TrackAdded, key, list);
}
void Broadcaster_t::TrackRemoved(gdb::TrackId_t const& key, int const& list) {
  Send(false, &Observer_t::TrackRemoved, key, list);
}
void Broadcaster_t::WaypointAdded(gdb::WaypointId_t const& key, int const& list) {
  Send(false, &Observer_t::WaypointAdded, key, list);
}
void Broadcaster_t::WaypointRemoved(gdb::WaypointId_t const& key, int const& list) {
  Send(false, &Observer_t::WaypointRemoved, key, list);
}
// All five sets belong to the one list and go out by reference in a single call, even when some
// are empty.
void Broadcaster_t::BulkRemove(std::set<gdb::WaypointId_t> const& waypoints, std::set<gdb::RouteId_t> const& routes,
                               std::set<gdb::TrackId_t> const& tracks,
                               std::set<gdb::KmlOverlayDataId_t> const& kmlOverlays,
                               std::set<gdb::JnxOverlayDataId_t> const& jnxOverlays, int const& list) {
  Send(false, &Observer_t::BulkRemove, waypoints, routes, tracks, kmlOverlays, jnxOverlays, list);
}
void Broadcaster_t::TransactionComplete(std::bitset<8> const& changes) {
  Send(false, &Observer_t::TransactionComplete, changes);
}

}  // namespace gfi
