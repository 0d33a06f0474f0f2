#include "ADV_Broadcaster.h"

namespace adv {

void Broadcaster_t::DatabaseUpdated(Adventure_t const& adventure) {
  if (!IsEnabled()) return;
  NotificationInProgress_t pass(*this);
  for (Observer_t* observer : Observers()) observer->DatabaseUpdated(adventure);
}

void Broadcaster_t::MetadataUpdated(Adventure_t const& adventure, MetadataType_t type) {
  if (!IsEnabled()) return;
  NotificationInProgress_t pass(*this);
  for (Observer_t* observer : Observers()) observer->MetadataUpdated(adventure, type);
}

}  // namespace adv
