// The change notifications: the broadcaster's passes with changes of the observer set
// during a pass, the transaction bracket with its journal markers and the changed-tables
// set.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BASE_Exception.h"
#include "GDB_Broadcaster.h"
#include "GDB_DatabaseExceptions.h"
#include "GDB_GeocacheVisit.h"
#include "GDB_Map.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "GDB_Transaction.h"
#include "GDB_TransactionMarkers.h"
#include "GDB_Volume.h"
#include "JNL_Database.h"
#include "JNL_Journal.h"

namespace gdb::observertest {

// One logged notification. The arguments are kept as bare addresses, to be compared for identity
// and not followed, since the objects behind them may be gone when a test looks at the log.
struct Call_t {
  std::string who;
  std::string name;
  std::vector<void const*> args;
  std::string changes;  // transaction_complete only: the bits, table 11 first
};

// Logs every notification with the addresses of its arguments into a shared log.
class Recorder_t : public Observer_t {
 public:
  // Becomes the "who" of the log entries and tells the observers apart in a shared log.
  std::string id;
  // Not owned, and must be set before the first notification because Log uses it unchecked.
  // Recorders that share one log also record the order in which they were called.
  std::vector<Call_t>* log = nullptr;
  // Runs after the call is logged.
  std::function<void(std::string const&)> onCall;

  // In each override the logged text has to equal the method's name, since the wiring test
  // compares the two. std::addressof yields the real address even for a type that overloads the &
  // operator.
  void visit_clear() override { Log("visit_clear", {}); }
  void visit_insert(std::int64_t const& key, GeocacheVisit_t const& visit) override {
    Log("visit_insert", {std::addressof(key), std::addressof(visit)});
  }
  void visit_update(std::int64_t const& key, GeocacheVisit_t const& visit) override {
    Log("visit_update", {std::addressof(key), std::addressof(visit)});
  }
  void visit_erase(std::int64_t const& key, GeocacheVisit_t const& visit) override {
    Log("visit_erase", {std::addressof(key), std::addressof(visit)});
  }
  void vehicle_insert(std::int64_t const& key, VehicleIntf_t const& vehicle) override {
    Log("vehicle_insert", {std::addressof(key), std::addressof(vehicle)});
  }
  void vehicle_update(std::int64_t const& key, VehicleIntf_t const& vehicle) override {
    Log("vehicle_update", {std::addressof(key), std::addressof(vehicle)});
  }
  void vehicle_erase(std::int64_t const& key) override { Log("vehicle_erase", {std::addressof(key)}); }
  void vehicle_clear() override { Log("vehicle_clear", {}); }
  void govl_clear() override { Log("govl_clear", {}); }
  void govl_erase(KmlGroundOverlayId_t const& key) override { Log("govl_erase", {std::addressof(key)}); }
  void govl_update(KmlGroundOverlayId_t const& key, KmlGroundOverlay_t const& overlay) override {
    Log("govl_update", {std::addressof(key), std::addressof(overlay)});
  }
  // The old key comes first. The wiring test passes two different keys to a change of this kind,
  // so swapped arguments show up as swapped addresses.
  void kovl_change_key(KmlOverlayDataId_t const& oldKey, KmlOverlayDataId_t const& newKey) override {
    Log("kovl_change_key", {std::addressof(oldKey), std::addressof(newKey)});
  }
  void kovl_clear() override { Log("kovl_clear", {}); }
  void kovl_erase(KmlOverlayDataId_t const& key) override { Log("kovl_erase", {std::addressof(key)}); }
  void kovl_insert(KmlOverlayDataId_t const& key, KmlOverlayData_t const& overlay,
                   KmlGroundOverlayMap_t const& groundOverlays) override {
    Log("kovl_insert", {std::addressof(key), std::addressof(overlay), std::addressof(groundOverlays)});
  }
  void kovl_update(KmlOverlayDataId_t const& key, KmlOverlayData_t const& overlay) override {
    Log("kovl_update", {std::addressof(key), std::addressof(overlay)});
  }
  void jovl_change_key(JnxOverlayDataId_t const& oldKey, JnxOverlayDataId_t const& newKey) override {
    Log("jovl_change_key", {std::addressof(oldKey), std::addressof(newKey)});
  }
  void jovl_clear() override { Log("jovl_clear", {}); }
  void jovl_erase(JnxOverlayDataId_t const& key) override { Log("jovl_erase", {std::addressof(key)}); }
  void jovl_insert(JnxOverlayDataId_t const& key, JnxOverlayData_t const& overlay) override {
    Log("jovl_insert", {std::addressof(key), std::addressof(overlay)});
  }
  void jovl_update(JnxOverlayDataId_t const& key, JnxOverlayData_t const& overlay) override {
    Log("jovl_update", {std::addressof(key), std::addressof(overlay)});
  }
  void map_insert(Map_t const& map) override { Log("map_insert", {std::addressof(map)}); }
  void map_erase(Map_t const& map) override { Log("map_erase", {std::addressof(map)}); }
  void map_clear() override { Log("map_clear", {}); }
  void rt0_clear() override { Log("rt0_clear", {}); }
  void rt0_erase() override { Log("rt0_erase", {}); }
  void rt0_insert(Route0_t const& record) override { Log("rt0_insert", {std::addressof(record)}); }
  void rt0_update(Route0_t const& record) override { Log("rt0_update", {std::addressof(record)}); }
  void rte_change_key(RouteId_t const& oldKey, RouteId_t const& newKey) override {
    Log("rte_change_key", {std::addressof(oldKey), std::addressof(newKey)});
  }
  void rte_clear() override { Log("rte_clear", {}); }
  void rte_erase(RouteId_t const& key) override { Log("rte_erase", {std::addressof(key)}); }
  void rte_insert(RouteId_t const& key, Route_t const& route) override {
    Log("rte_insert", {std::addressof(key), std::addressof(route)});
  }
  void rte_update(RouteId_t const& key, Route_t const& route) override {
    Log("rte_update", {std::addressof(key), std::addressof(route)});
  }
  void trk_change_key(TrackId_t const& oldKey, TrackId_t const& newKey) override {
    Log("trk_change_key", {std::addressof(oldKey), std::addressof(newKey)});
  }
  void trk_clear() override { Log("trk_clear", {}); }
  void trk_erase(TrackId_t const& key) override { Log("trk_erase", {std::addressof(key)}); }
  void trk_insert(TrackId_t const& key, Track_t const& track) override {
    Log("trk_insert", {std::addressof(key), std::addressof(track)});
  }
  void trk_update(TrackId_t const& key, Track_t const& track) override {
    Log("trk_update", {std::addressof(key), std::addressof(track)});
  }
  void wpt_change_key(WaypointId_t const& oldKey, WaypointId_t const& newKey) override {
    Log("wpt_change_key", {std::addressof(oldKey), std::addressof(newKey)});
  }
  void wpt_clear() override { Log("wpt_clear", {}); }
  void wpt_erase(WaypointId_t const& key) override { Log("wpt_erase", {std::addressof(key)}); }
  void wpt_insert(WaypointId_t const& key, Waypoint_t const& waypoint) override {
    Log("wpt_insert", {std::addressof(key), std::addressof(waypoint)});
  }
  void wpt_update(WaypointId_t const& key, Waypoint_t const& waypoint) override {
    Log("wpt_update", {std::addressof(key), std::addressof(waypoint)});
  }
  void vol_clear() override { Log("vol_clear", {}); }
  void vol_update(Volume_t const& volume) override { Log("vol_update", {std::addressof(volume)}); }
  void start_transaction() override { Log("start_transaction", {}); }
  // The bits are turned into text during the call. The set belongs to the sender and is empty
  // again after a completion, so its address alone would tell nothing later.
  void transaction_complete(TableChanges_t const& changes) override {
    Log("transaction_complete", {std::addressof(changes)}, changes.to_string());
  }
  void bulk_erase(std::set<WaypointId_t> const& waypoints, std::set<RouteId_t> const& routes,
                  std::set<TrackId_t> const& tracks, std::set<KmlOverlayDataId_t> const& kmlOverlays,
                  std::set<JnxOverlayDataId_t> const& jnxOverlays,
                  std::set<KmlGroundOverlayId_t> const& groundOverlays) override {
    Log("bulk_erase", {std::addressof(waypoints), std::addressof(routes), std::addressof(tracks),
                       std::addressof(kmlOverlays), std::addressof(jnxOverlays), std::addressof(groundOverlays)});
  }

 private:
  // The entry is stored before the handler runs, so a handler that throws still leaves its call in
  // the log. The test with the throwing observer counts on this.
  void Log(std::string const& name, std::vector<void const*> args, std::string changes = {}) {
    log->push_back({id, name, std::move(args), std::move(changes)});
    if (onCall) onCall(name);
  }
};

// Joins observer and operation, for example "0:trk_clear", so that one comparison checks who was
// called, with what and in which order.
std::vector<std::string> Names(std::vector<Call_t> const& log) {
  std::vector<std::string> names;
  for (Call_t const& call : log) names.push_back(call.who + ":" + call.name);
  return names;
}

// One row of the wiring test: the expected operation, a call that triggers it and the addresses
// that every observer must receive.
struct WiringCase_t {
  std::string name;
  std::function<void(Broadcaster_t&)> notify;
  std::vector<void const*> args;
};

TEST(GdbBroadcaster, EachNotificationReachesTheSameNamedOperationWithItsArguments) {
  // Has to be exactly std::int64_t. An int would be converted into a temporary at the call, and
  // the address logged would not be that of this variable.
  const std::int64_t key = 7;
  const GeocacheVisit_t visit;
  const Map_t map(1, Name_t(L"Alps"), 2, L"Topo", L"Europe");
  const TrackId_t a(Name_t(L"A"), TrackType_t::Type_t());
  const TrackId_t b(Name_t(L"B"), TrackType_t::Type_t());
  const Track_t track;
  const Volume_t volume(L"Alps");
  // Bits 0, 2 and 11. Only the address of the set matters in this test.
  const TableChanges_t changes(0b100000000101);
  // The lambdas and the address lists refer to the locals above, which therefore must outlive the
  // table.
  const std::vector<WiringCase_t> cases = {
      {"visit_clear", [&](Broadcaster_t& x) { x.visit_clear(); }, {}},
      {"visit_insert", [&](Broadcaster_t& x) { x.visit_insert(key, visit); }, {&key, &visit}},
      {"visit_update", [&](Broadcaster_t& x) { x.visit_update(key, visit); }, {&key, &visit}},
      {"visit_erase", [&](Broadcaster_t& x) { x.visit_erase(key, visit); }, {&key, &visit}},
      {"vehicle_erase", [&](Broadcaster_t& x) { x.vehicle_erase(key); }, {&key}},
      {"vehicle_clear", [&](Broadcaster_t& x) { x.vehicle_clear(); }, {}},
      {"govl_clear", [&](Broadcaster_t& x) { x.govl_clear(); }, {}},
      {"kovl_clear", [&](Broadcaster_t& x) { x.kovl_clear(); }, {}},
      {"jovl_clear", [&](Broadcaster_t& x) { x.jovl_clear(); }, {}},
      {"map_insert", [&](Broadcaster_t& x) { x.map_insert(map); }, {&map}},
      {"map_erase", [&](Broadcaster_t& x) { x.map_erase(map); }, {&map}},
      {"map_clear", [&](Broadcaster_t& x) { x.map_clear(); }, {}},
      {"rt0_clear", [&](Broadcaster_t& x) { x.rt0_clear(); }, {}},
      {"rt0_erase", [&](Broadcaster_t& x) { x.rt0_erase(); }, {}},
      {"rte_clear", [&](Broadcaster_t& x) { x.rte_clear(); }, {}},
      {"trk_change_key", [&](Broadcaster_t& x) { x.trk_change_key(a, b); }, {&a, &b}},
      {"trk_clear", [&](Broadcaster_t& x) { x.trk_clear(); }, {}},
      {"trk_erase", [&](Broadcaster_t& x) { x.trk_erase(a); }, {&a}},
      {"trk_insert", [&](Broadcaster_t& x) { x.trk_insert(a, track); }, {&a, &track}},
      {"trk_update", [&](Broadcaster_t& x) { x.trk_update(a, track); }, {&a, &track}},
      {"wpt_clear", [&](Broadcaster_t& x) { x.wpt_clear(); }, {}},
      {"vol_clear", [&](Broadcaster_t& x) { x.vol_clear(); }, {}},
      {"vol_update", [&](Broadcaster_t& x) { x.vol_update(volume); }, {&volume}},
      {"start_transaction", [&](Broadcaster_t& x) { x.start_transaction(); }, {}},
      {"transaction_complete", [&](Broadcaster_t& x) { x.transaction_complete(changes); }, {&changes}},
  };
  std::vector<Call_t> log;
  // Elements of an array have ascending addresses, and the broadcaster calls in address order, so
  // "0" is sure to come before "1" below.
  std::array<Recorder_t, 2> observers;
  // Declared after the observers and so destroyed before them; it never holds pointers to
  // observers that are gone.
  Broadcaster_t broadcaster;
  for (std::size_t i = 0; i < observers.size(); ++i) {
    observers[i].id = std::to_string(i);
    observers[i].log = &log;
    broadcaster.Attach(&observers[i]);
  }
  for (WiringCase_t const& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    c.notify(broadcaster);
    // Both observers, each once, and no other operation. A notification wired to the wrong method
    // shows here by its name.
    ASSERT_EQ(Names(log), (std::vector<std::string>{"0:" + c.name, "1:" + c.name}));
    // Equal addresses mean that the arguments were handed on by reference, without a copy on the
    // way.
    for (Call_t const& call : log) EXPECT_EQ(call.args, c.args);
  }
  // The extensible four reach the observers through the base as well.
  log.clear();
  static_cast<Broadcaster_t&>(broadcaster).map_clear();
  EXPECT_EQ(log.size(), 2u);
}

// Three observers whose addresses ascend with their index.
struct Pass_t {
  // The recorders point to this member, so a Pass_t must stay where it was built: a copy would go
  // on logging into the original.
  std::vector<Call_t> log;
  std::array<Recorder_t, 3> observers;
  Broadcaster_t broadcaster;
  // Wires the recorders to the log but attaches none of them; each test chooses who takes part.
  Pass_t() {
    for (std::size_t i = 0; i < observers.size(); ++i) {
      observers[i].id = std::to_string(i);
      observers[i].log = &log;
    }
  }
  // Runs one pass and returns the observers called, in order. When an observer throws, the result
  // is lost but the entries made so far stay in the log for the test to inspect.
  std::vector<std::string> Clear() {
    log.clear();
    broadcaster.trk_clear();
    std::vector<std::string> who;
    for (Call_t const& call : log) who.push_back(call.who);
    return who;
  }
};

using Who_t = std::vector<std::string>;

TEST(GdbBroadcaster, ObserversAreCalledInAddressOrderAndSetChangesWaitForTheEndOfThePass) {
  Pass_t p;
  // Attached as 2, then 0, yet called as 0, then 2: the order of attaching has no influence.
  p.broadcaster.Attach(&p.observers[2]);
  p.broadcaster.Attach(&p.observers[0]);
  EXPECT_EQ(p.Clear(), (Who_t{"0", "2"}));

  // Observer 0 detaches itself and attaches observer 1, whose address lies ahead in the
  // walk: neither change shows in this pass.
  p.observers[0].onCall = [&](std::string const&) {
    p.broadcaster.Detach(&p.observers[0]);
    p.broadcaster.Attach(&p.observers[1]);
  };
  // Observer 0 was called before it detached itself, and observer 1 is not called although the
  // walk had yet to pass its address.
  EXPECT_EQ(p.Clear(), (Who_t{"0", "2"}));
  // Both changes are in force now. Observer 0 and its handler no longer run, so the set stays as
  // it is from here on.
  EXPECT_EQ(p.Clear(), (Who_t{"1", "2"}));

  // Attached and detached in the same pass ends up detached.
  p.observers[2].onCall = [&](std::string const&) {
    // The requests must be applied in the order they were made. If the detach went first or were
    // dropped as pointless, observer 0 would end up attached.
    p.broadcaster.Attach(&p.observers[0]);
    p.broadcaster.Detach(&p.observers[0]);
  };
  EXPECT_EQ(p.Clear(), (Who_t{"1", "2"}));
  // Without its handler the next pass makes no new requests and shows just what the previous one
  // left behind.
  p.observers[2].onCall = nullptr;
  EXPECT_EQ(p.Clear(), (Who_t{"1", "2"}));
}

TEST(GdbBroadcaster, AThrowingObserverEndsThePassAndTheErrorPassesOn) {
  Pass_t p;
  for (Recorder_t& o : p.observers) p.broadcaster.Attach(&o);
  // The detach is requested before the throw, so the change is still waiting when the pass breaks
  // off.
  p.observers[1].onCall = [&](std::string const&) {
    p.broadcaster.Detach(&p.observers[0]);
    throw std::runtime_error("observer failed");
  };
  EXPECT_THROW(p.Clear(), std::runtime_error);
  // Observer 2 is missing: the error ends the walk and is not held back until the others have been
  // called.
  EXPECT_EQ(Names(p.log), (std::vector<std::string>{"0:trk_clear", "1:trk_clear"}));
  // The running mark must be cleared on the way out of an exception as well. Left set, it would
  // make the next ordinary notification look like one sent from inside a handler.
  EXPECT_FALSE(p.broadcaster.NotificationRunning());
  p.observers[1].onCall = nullptr;
  EXPECT_EQ(p.Clear(), (Who_t{"1", "2"}));  // the detach made before the throw took effect
}

TEST(GdbBroadcasterDeathTest, AnObserverThatNotifiesFromItsHandlerIsAFailedAssertion) {
  // In this style the death test starts the test program anew for the child process instead of
  // going on in a plain fork, which is more reliable when other threads may exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The block runs in the child process only, so the sink set there doesn't affect the other
  // tests. The sink prints the place of the failed assertion to stderr, where the pattern is
  // matched; the expected file and number have to follow when that assertion's place changes.
  EXPECT_DEATH(
      {
        base::except::SetDebugServerSink([](base::except::Exception_t const& e) {
          std::fprintf(stderr, "logged %s:%u\n", e.File().c_str(), e.Line());
        });
        Pass_t p;
        p.broadcaster.Attach(&p.observers[0]);
        p.observers[0].onCall = [&](std::string const&) { p.broadcaster.trk_clear(); };
        p.Clear();
      },
      "logged libs/GLO/GLO_Broadcaster:218\n");
}

// A database reduced to one track table and the transaction bracket, changing and
// journaling the way the geodata database does.
class TestDatabase_t : public journal::Database_t, public RecordingDatabaseIntf_t {
 public:
  Broadcaster_t broadcaster;
  // Collects the bits of all changes since the last completion, which hands them to the observers
  // and then empties the set.
  TableChanges_t changes;
  std::map<TrackId_t, Track_t> tracks;
  // Names in the order in which their inserts were undone. Undo only notes them here; the tracks
  // stay in the table.
  std::vector<std::string> undone;

  // The qualified name is needed because this method hides the free function of the same name. It
  // is called for every change, not once per transaction.
  void StartTransaction() { gdb::StartTransaction(broadcaster, RecordJournal(), *this); }
  // Reached in two ways: directly at the end of a transaction, and during playback through the
  // undo of the opening marker.
  void transaction_complete() override { CompleteTransaction(broadcaster, RecordJournal(), changes); }

  void trk_insert(TrackId_t const& key, Track_t const& track) {
    // Must come before everything else. A rejected insert may send no start, set no bit and record
    // no action that playback would later undo.
    if (tracks.count(key) != 0) throw KeyExists_t(key, "libs/GDB/impl/GDB_Database", 2410);
    // Comes before the action is recorded, so the opening marker lies below it in the journal and
    // playback meets it last.
    StartTransaction();
    TableChanges(changes, tables::tracks);
    // Without a journal the insert goes on unrecorded; the bit above is set either way.
    if (RecordJournal()) RecordJournal()->push(UndoInsert_t(*this, key.Name().Str()));
    // Keeps hold of the stored entry so that the observers get references into the table and not
    // to the caller's arguments, which may be temporaries. Entries of a std::map don't move when
    // others are added.
    auto const stored = tracks.emplace(key, track).first;
    broadcaster.trk_insert(stored->first, stored->second);
  }

 private:
  // Refers to the database without owning it, so the database must still exist when the action is
  // undone.
  class UndoInsert_t : public journal::Action_t {
   public:
    UndoInsert_t(TestDatabase_t& db, std::wstring name) : mDb(db), mName(std::move(name)) {}
    // Narrows character by character, which is enough for the plain ASCII names used in these
    // tests.
    void Undo() const override { mDb.undone.push_back(std::string(mName.begin(), mName.end())); }
    std::unique_ptr<journal::Action_t> Clone() const override { return std::make_unique<UndoInsert_t>(*this); }

   private:
    TestDatabase_t& mDb;
    std::wstring mName;
  };
};

TrackId_t Key(std::wstring const& name) { return TrackId_t(Name_t(name), TrackType_t::Type_t()); }

TEST(GdbTransaction, ObserversAndTheJournalSeeOneBracketAroundTheChangesOfATransaction) {
  // Declared before the journal, hence destroyed after it, so the recorded actions never outlive
  // the database they refer to.
  TestDatabase_t db;
  std::vector<Call_t> log;
  Recorder_t observer;
  observer.log = &log;
  observer.id = "o";
  db.broadcaster.Attach(&observer);
  journal::Journal_t journal;
  db.record_to(&journal);

  // Nothing changed and nothing recorded yet: the completion carries no bits and the
  // journal gets no marker.
  db.transaction_complete();
  // Observers hear of a completion even when no start came before it, so they can't count on the
  // two coming in pairs.
  EXPECT_EQ(Names(log), (std::vector<std::string>{"o:transaction_complete"}));
  EXPECT_EQ(log.back().changes, "000000000000");
  EXPECT_TRUE(journal.empty());

  log.clear();
  db.trk_insert(Key(L"A"), Track_t());
  db.trk_insert(Key(L"B"), Track_t());
  EXPECT_THROW(db.trk_insert(Key(L"A"), Track_t()), KeyExists_t);  // rejected before the bracket
  db.transaction_complete();
  // Each insert announces a start of its own although both belong to one transaction, so observers
  // have to put up with repeated starts. The rejected insert left no entry at all.
  EXPECT_EQ(Names(log), (std::vector<std::string>{"o:start_transaction", "o:trk_insert", "o:start_transaction",
                                                  "o:trk_insert", "o:transaction_complete"}));
  // log[1] is the insert of A, and A sorts before B, so the first entry of the table is the one it
  // was called with.
  EXPECT_EQ(log[1].args[0], &db.tracks.begin()->first);  // the key as the table holds it
  // Tracks are table 2, the third digit from the right. Two inserts into the same table set the
  // same bit.
  EXPECT_EQ(log.back().changes, "000000000100");
  EXPECT_TRUE(db.changes.none());
  // One opening marker, the two actions, one completing marker.
  ASSERT_EQ(journal.size(), 4u);
  // The newest entry is the completing marker, from which a playback can begin.
  EXPECT_TRUE(journal.back().StartPlayback());
  EXPECT_TRUE(journal.HasCompleteTransaction());

  // A second completion in a row adds no marker.
  db.transaction_complete();
  EXPECT_EQ(journal.size(), 4u);

  // Playing the transaction back undoes the actions newest first down to the opening
  // marker, whose undo completes the transaction for the observers.
  db.record_to(nullptr);
  log.clear();
  // Recording was switched off first, so the completion that runs at the end of the playback has
  // no journal to add a marker to while this one is being emptied.
  journal.playback();
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(db.undone, (std::vector<std::string>{"B", "A"}));
  // Undoing the completing marker says nothing to the observers; the one call comes from the
  // opening marker, after both actions have been undone.
  EXPECT_EQ(Names(log), (std::vector<std::string>{"o:transaction_complete"}));
}

TEST(GdbTransaction, WithoutAJournalTheBitsStillAccumulateUntilTheCompletion) {
  TestDatabase_t db;
  db.trk_insert(Key(L"A"), Track_t());
  // Sets a bit directly, without an insert, to show that changes to different tables add up in one
  // set.
  TableChanges(db.changes, tables::geocache_visits);
  // Bit 11 for the visits is the leftmost digit, bit 2 for the tracks the third from the right.
  EXPECT_EQ(db.changes.to_string(), "100000000100");
  db.transaction_complete();
  EXPECT_TRUE(db.changes.none());
}

TEST(GdbTransaction, TheTwelveTablesNumberTheBitsOfTheChangedTablesSet) {
  // Pins the number of each table. The bit strings expected in the other tests rest on this
  // numbering, so reordering the tables would silently change their meaning for every reader of
  // the set.
  const std::vector<std::pair<tables, std::size_t>> numbers = {
      {tables::waypoints, 0},    {tables::routes, 1},       {tables::tracks, 2},
      {tables::route0, 3},       {tables::maps, 4},         {tables::volumes, 5},
      {tables::kml_overlays, 6}, {tables::jnx_overlays, 7}, {tables::kml_ground_overlays, 8},
      {tables::jnx_tiles, 9},    {tables::vehicles, 10},    {tables::geocache_visits, 11},
  };
  for (auto const& [table, bit] : numbers) {
    TableChanges_t changes;
    TableChanges(changes, table);
    // Each table starts from an empty set, so exactly one bit may be on: tracks, number 2, must
    // give 1 << 2 = 4.
    EXPECT_EQ(changes, TableChanges_t(1ull << bit)) << bit;
  }
  TableChanges_t changes;
  TableChanges(changes, tables::jnx_overlays);
  TableChanges(changes, tables::jnx_tiles);  // clearing the raster-tile overlays sets both
  // 12 is the first number past the last table. It has to be reported and not ignored, and the
  // check below shows that the failed call left the set untouched.
  EXPECT_THROW(TableChanges(changes, static_cast<tables>(12)), std::out_of_range);
  // Bits 9 and 7, the third and fifth digits from the left.
  EXPECT_EQ(changes.to_string(), "001010000000");
}

}  // namespace gdb::observertest
