// The notifications of a collection database: which observers receive what, detaching
// and attaching during a notification, nested notifications and the enabled flag.
#include <gtest/gtest.h>

#include "GDB_Broadcaster.h"
#include "GDB_Observer.h"
#include "GfiTestSupport.h"

namespace gfi::notificationstest {

using namespace gfitest;

// Only a geodata observer.
class GeodataOnly_t : public gdb::StdObserver_t {
 public:
  std::vector<std::string> log;
  // The one handler overridden here, so the log shows nothing but waypoint insertions; list
  // notifications are not part of the interface this class derives from.
  void wpt_insert(gdb::WaypointId_t const& key, gdb::Waypoint_t const&) override {
    log.push_back("wpt_insert " + Narrow(key.Name().Str()));
  }
};

TEST(GfiNotifications, GeodataObserverReceivesOnlyGeodataNotifications) {
  Database_t db;
  GeodataOnly_t geodataOnly;
  LogObserver_t full;
  // The same Attach takes both kinds of observer. One insertion followed by one list change then
  // shows the difference: full logs both, geodataOnly logs the insertion alone.
  db.Attach(geodataOnly);
  db.Attach(full);
  PlaceList(db, 1, L"L");
  InsertWpt(db.GeoDatabase(), L"W");
  db.AddWaypointToList(WptKey(L"W"), 1);
  EXPECT_EQ(geodataOnly.log, Log{"wpt_insert W"});
  // Only picks entries by how they begin: "wpt_insert W" also contains a W, yet it is not returned
  // here.
  EXPECT_EQ(full.Only("W"), (Log{"WaypointAdded W 1"}));
  EXPECT_EQ(full.Only("wpt_"), (Log{"wpt_insert W"}));
  // Locals are destroyed in reverse order, so both observers die before the database. Detaching
  // them first leaves it no reference to a destroyed observer.
  db.Detach(geodataOnly);
  db.Detach(full);
}

// Detaches another observer from inside its handlers.
class Detacher_t : public LogObserver_t {
 public:
  Detacher_t(Database_t& db, gdb::Observer_t& other) : mDb(db), mOther(other) {}
  void ListDeleted(int const& list) override {
    // Logs before detaching, so the detacher's own log shows that it was notified, whatever
    // happens to the other observer.
    LogObserver_t::ListDeleted(list);
    mDb.Detach(mOther);
  }
  void ListAdded(int const& list) override {
    LogObserver_t::ListAdded(list);
    mDb.Detach(mOther);
  }

 private:
  Database_t& mDb;
  gdb::Observer_t& mOther;
};

// Observers are notified in address order; members lie in declaration order, so the
// detacher comes before the observer it detaches.
struct DetachPair_t {
  // Only the reference to second is stored here, before second is constructed; it is used once a
  // handler runs, when both members exist.
  explicit DetachPair_t(Database_t& db) : detacher(db, second) {}
  Detacher_t detacher;
  LogObserver_t second;
};

// The two notifications treat a detached observer differently. With ListDeleted(4) the second
// observer gets nothing once the first has detached it; with ListAdded(4) it still receives the
// notification under way.
TEST(GfiNotifications, DetachedDuringListDeletedMissesItButNotListAdded) {
  for (bool deleted : {true, false}) {
    Database_t db;
    DetachPair_t pair(db);
    db.Attach(pair.detacher);
    db.Attach(pair.second);
    if (deleted) {
      db.Broadcaster().ListDeleted(4);
      EXPECT_TRUE(pair.second.log.empty());
    } else {
      db.Broadcaster().ListAdded(4);
      EXPECT_EQ(pair.second.log, Log{"ListAdded 4"});
    }
    // Either way it is gone for the next notification.
    db.Broadcaster().ListAdded(5);
    // The detacher's handler runs again for ListAdded(5) and detaches second a second time, so
    // Detach must accept an observer that is no longer attached.
    EXPECT_EQ(pair.second.Only("ListAdded 5"), Log{});
    EXPECT_EQ(pair.detacher.Only("ListAdded 5"), Log{"ListAdded 5"});
    db.Detach(pair.detacher);
  }
}

TEST(GfiNotifications, ObserverAttachedDuringANotificationGetsTheNextOne) {
  Database_t db;
  LogObserver_t late;
  class Attacher_t : public LogObserver_t {
   public:
    Attacher_t(Database_t& db, LogObserver_t& late) : mDb(db), mLate(late) {}
    void ListAdded(int const& list) override {
      LogObserver_t::ListAdded(list);
      // Runs for both notifications, so ListAdded(2) attaches late while it is already attached.
      // Its log still gets a single entry, and one Detach is enough at the end.
      mDb.Attach(mLate);
    }

   private:
    Database_t& mDb;
    LogObserver_t& mLate;
  } attacher(db, late);
  db.Attach(attacher);
  db.Broadcaster().ListAdded(1);
  EXPECT_TRUE(late.log.empty());
  db.Broadcaster().ListAdded(2);
  EXPECT_EQ(late.log, Log{"ListAdded 2"});
  db.Detach(attacher);
  db.Detach(late);
}

TEST(GfiNotificationsDeathTest, HandlerAddingToAListOfTheNotifyingDatabaseIsAFailedAssertion) {
  // In this style the child process runs the test from its start instead of going on from a fork,
  // which matters when other threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Database_t db;
  InsertWpt(db.GeoDatabase(), L"W");
  PlaceList(db, 1, L"L");
  class Adder_t : public LogObserver_t {
   public:
    explicit Adder_t(Database_t& db) : mDb(db) {}
    void ListAdded(int const& list) override { mDb.AddWaypointToList(WptKey(L"W"), list); }

   private:
    Database_t& mDb;
  } adder(db);
  // Attached after PlaceList, so that the setup cannot set off the handler.
  db.Attach(adder);
  // The statement runs in a child process, so the parent's database is never notified and can be
  // used afterwards. The empty pattern accepts whatever the child prints.
  EXPECT_DEATH(db.Broadcaster().ListAdded(1), "");
  db.Detach(adder);
}

TEST(GfiNotifications, DisabledBroadcasterDropsNotifications) {
  Database_t db;
  LogObserver_t observer;
  db.Attach(observer);
  db.Broadcaster().Disable();
  EXPECT_FALSE(db.Broadcaster().IsEnabled());
  // Dropped means lost, not delayed: after Enable the log holds "ListAdded 2" alone, with neither
  // this notification nor the insertion.
  db.Broadcaster().ListAdded(1);
  InsertWpt(db.GeoDatabase(), L"W");  // passed on through a disabled broadcaster
  EXPECT_TRUE(observer.log.empty());
  db.Broadcaster().Enable();
  db.Broadcaster().ListAdded(2);
  EXPECT_EQ(observer.log, Log{"ListAdded 2"});
  db.Detach(observer);

  // The geodata broadcaster has the same flag.
  gdb::Database_t geodata(gdb::Name_t(L"W"), 10);
  GeodataOnly_t direct;
  // The geodata broadcaster takes a pointer, where the collection database takes a reference.
  geodata.Broadcaster().Attach(&direct);
  geodata.Broadcaster().Disable();
  InsertWpt(geodata, L"Dropped");
  geodata.Broadcaster().Enable();
  InsertWpt(geodata, L"Sent");
  EXPECT_EQ(direct.log, Log{"wpt_insert Sent"});
  geodata.Broadcaster().Detach(&direct);
}

TEST(GfiNotifications, HandlerExceptionEndsTheNotificationCleanly) {
  Database_t db;
  class Thrower_t : public LogObserver_t {
   public:
    // Only ListRenamed throws; ListAdded is still logged by the base class, which shows below that
    // the observer stayed attached after its exception.
    void ListRenamed(int const&) override { throw std::runtime_error("handler"); }
  } thrower;
  db.Attach(thrower);
  EXPECT_THROW(db.Broadcaster().ListRenamed(1), std::runtime_error);
  // The exception reaches the caller, but the mark of a running notification must be taken back on
  // the way out, or the database would go on as if it were still notifying.
  EXPECT_FALSE(db.IsNotifyInProgress());
  db.Broadcaster().ListAdded(3);
  EXPECT_EQ(thrower.log, Log{"ListAdded 3"});
  db.Detach(thrower);
}

}  // namespace gfi::notificationstest
