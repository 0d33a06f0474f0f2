// The observers of one adventure and the broadcaster that reaches them. An adventure
// observer hears the adventure's database changes (the geodata observer operations) and
// two adventure notifications: the database was updated, and a part of the metadata
// changed (the change code).
#pragma once

#include <cstdint>

#include <string>

#include "GDB_Broadcaster.h"
#include "GDB_Observer.h"

namespace adv {

class Adventure_t;

// The part of an adventure that changed, carried by every change notification.
enum MetadataType_t : std::int32_t {
  ServerId = 0,
  MainTrack = 1,
  Description = 2,
  Title = 3,
  Type = 4,
  Tags = 5,
  Difficulty = 6,
  ServerState = 7,
  DeviceName = 8,
  Author = 9,
  Comments = 10,
  OverallRating = 11,
  RatingsCount = 12,
  UserRating = 13,
  PublishedState = 14,
  CoverPhoto = 15,
  WaypointOrder = 16,
  ServerTransferProgress = 17,
  WebPreviewUrl = 18,
  Branding = 19,
};

class Observer_t : public gdb::StdObserver_t {
 public:
  virtual void DatabaseUpdated(Adventure_t const& /*adventure*/) {}
  virtual void MetadataUpdated(Adventure_t const& /*adventure*/, MetadataType_t /*type*/) {}
};

// An observer of the adventure manager: adventures added, deleted and the collection
// emptied, beside the changes of every live adventure.
class ManagerObserver_t : public Observer_t {
 public:
  virtual void AdventureAdded(Adventure_t const& /*adventure*/) {}
  virtual void AdventureDeleted(std::string const& /*id*/) {}
  virtual void ClearAdventureCollection() {}
};

// The geodata broadcaster with the two adventure notifications. These reach only the
// attached adventure observers, and nothing is sent while the broadcaster is disabled or
// the adventure is deleted.
class Broadcaster_t : public gdb::Broadcaster_t {
 public:
  ~Broadcaster_t() override;
  void DatabaseUpdated(Adventure_t const& adventure);
  void MetadataUpdated(Adventure_t const& adventure, MetadataType_t type);
};

class ManagerBroadcaster_t : public Broadcaster_t {
 public:
  ~ManagerBroadcaster_t() override;
  void AdventureAdded(Adventure_t const& adventure);
  void AdventureDeleted(std::string const& id);
  void ClearAdventureCollection();
};

}  // namespace adv
