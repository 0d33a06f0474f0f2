/*
 * Passes adventure and manager notifications to those attached observers that can receive them.
 * All kinds share one observer list, so each public method hands a lambda to Notify, which picks
 * the receivers by their dynamic type.
 */
#include "ADV_Broadcaster.h"

#include "ADV_Adventure.h"

namespace adv {

namespace advbroadcaster {

// One notification pass over the observers of kind O.
template <class O, class B, class F>
void Notify(B& broadcaster, F const& call) {
  if (!broadcaster.IsEnabled()) return;
  // The named guard lives until the function returns, so it spans the whole loop even when an
  // observer throws.
  typename B::NotificationInProgress_t pass(broadcaster);
  for (gdb::Observer_t* observer : broadcaster.Observers()) {
    // A ManagerObserver_t is also an Observer_t and passes both filters; a plain Observer_t gets
    // updates but no AdventureAdded. A failed cast gives null and skips the entry.
    if (O* typed = dynamic_cast<O*>(observer)) call(*typed);
  }
}

}  // namespace advbroadcaster

Broadcaster_t::~Broadcaster_t() = default;

void Broadcaster_t::DatabaseUpdated(Adventure_t const& adventure) {
  if (adventure.IsDeleted()) return;
  advbroadcaster::Notify<Observer_t>(*this, [&](Observer_t& o) { o.DatabaseUpdated(adventure); });
}

void Broadcaster_t::MetadataUpdated(Adventure_t const& adventure, MetadataType_t type) {
  if (adventure.IsDeleted()) return;
  advbroadcaster::Notify<Observer_t>(*this, [&](Observer_t& o) { o.MetadataUpdated(adventure, type); });
}

ManagerBroadcaster_t::~ManagerBroadcaster_t() = default;

void ManagerBroadcaster_t::AdventureAdded(Adventure_t const& adventure) {
  advbroadcaster::Notify<ManagerObserver_t>(*this, [&](ManagerObserver_t& o) { o.AdventureAdded(adventure); });
}

void ManagerBroadcaster_t::AdventureDeleted(std::string const& id) {
  advbroadcaster::Notify<ManagerObserver_t>(*this, [&](ManagerObserver_t& o) { o.AdventureDeleted(id); });
}

void ManagerBroadcaster_t::ClearAdventureCollection() {
  advbroadcaster::Notify<ManagerObserver_t>(*this, [](ManagerObserver_t& o) { o.ClearAdventureCollection(); });
}

}  // namespace adv
