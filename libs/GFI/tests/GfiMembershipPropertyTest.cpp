// Random geodata edits and membership edits in random transactions, checked against a
// plain model of the (list, key) pairs: after each step both membership tables of every
// kind hold exactly the model's pairs, each once.
#include <gtest/gtest.h>

#include <random>

#include "GfiTestSupport.h"

namespace gfi::membershipproperty {

using namespace gfitest;

using Pairs_t = std::set<std::pair<int, std::wstring>>;  // (list, name key)

// Sets of names stand for membership, so adding a pair that is already there changes nothing, and
// the size of a set is the number of entries each table must hold.
struct Model_t {
  Pairs_t waypoints, routes, tracks;
};

// Model and tables are compared through this name key, so a name must pass through K on both
// sides; a raw name string put into the model might not match.
template <class Key>
std::wstring K(Key const& key) {
  return key.Name().Key();
}

// Walks both tables and compares each with the model in two ways. The sets show wrong or absent
// pairs but swallow repeats, so the pairs are also counted as they come. If a table held (2, W1)
// twice and the model held it once, the sets would be equal, yet the count would be 2 against a
// model size of 1.
template <class Tables>
void ExpectTables(Tables const& tables, Pairs_t const& model, char const* kind, int step) {
  Pairs_t fromKeyList, fromListKey;
  std::size_t keyListPairs = 0;
  std::size_t listKeyPairs = 0;
  tables.ForEachKeyList([&](auto id, int list) {
    fromKeyList.emplace(list, K(tables.KeyOf(id)));
    ++keyListPairs;
  });
  tables.ForEachListKey([&](int list, auto id) {
    fromListKey.emplace(list, K(tables.KeyOf(id)));
    ++listKeyPairs;
  });
  EXPECT_EQ(fromKeyList, model) << kind << " key-list at step " << step;
  EXPECT_EQ(fromListKey, model) << kind << " list-key at step " << step;
  EXPECT_EQ(keyListPairs, model.size()) << kind << " pairs held twice at step " << step;
  EXPECT_EQ(listKeyPairs, model.size()) << kind << " pairs held twice at step " << step;
  // The size a table reports is checked apart from the walk, so a count that drifts from the
  // entries shows up as well.
  EXPECT_EQ(tables.KeyListSize(), model.size()) << kind << " key-list count at step " << step;
  EXPECT_EQ(tables.ListKeySize(), model.size()) << kind << " list-key count at step " << step;
}

// The items must not be empty: size() - 1 would wrap round to the largest size_t and the index
// would run past the end. The result refers into the vector, so a caller either uses it within the
// same expression or copies it.
template <class T>
T const& Pick(std::vector<T> const& items, std::mt19937& random) {
  return items[std::uniform_int_distribution<std::size_t>(0, items.size() - 1)(random)];
}

// One random run over its own database and model. The choices come from mRandom, so the same seed
// repeats the same sequence of edits; adding or reordering a draw changes what each seed does from
// there on.
class Run_t {
 public:
  explicit Run_t(unsigned seed) : mRandom(seed) {
    // These IDs must cover the range AnyList draws from, since adding an item to a list that does
    // not exist throws.
    for (int list = 1; list <= 4; ++list) PlaceList(mDb, list, L"L" + std::to_wstring(list));
  }

  // Makes one edit, then compares. Out of 100 draws, 14 insert, 6 update, 7 rename, 7 erase, 2
  // clear, 5 erase in bulk, 49 edit membership and 10 end the transaction. Ending it at random
  // lets a transaction span any mix of edits.
  void Step(int step) {
    const int choice = std::uniform_int_distribution<int>(0, 99)(mRandom);
    if (choice < 14) {
      InsertSomething();
    } else if (choice < 20) {
      UpdateSomething();
    } else if (choice < 27) {
      RenameSomething();
    } else if (choice < 34) {
      EraseSomething();
    } else if (choice < 36) {
      ClearSomething();
    } else if (choice < 41) {
      BulkErase();
    } else if (choice < 90) {
      EditMembership();
    } else {
      mDb.TransactionComplete();
    }
    // The erasing steps leave the model as it is, so the model has to be swept before it is
    // compared. The rebuild comes before the tables are read, so the list-key side is not compared
    // while a rebuild is still due.
    Sweep();
    mDb.RebuildListKeyTablesIfNeeded();
    DatabaseTables_t& t = DatabaseAccess_t::Tables(mDb);
    ExpectTables(t.wpt, mModel.waypoints, "waypoints", step);
    ExpectTables(t.rte, mModel.routes, "routes", step);
    ExpectTables(t.trk, mModel.tracks, "tracks", step);
  }


 private:
  gdb::Database_t& Geo() { return mDb.GeoDatabase(); }

  // Gives copies of the keys, so callers can erase or rename in the database while they go through
  // the result.
  std::vector<gdb::WaypointId_t> Waypoints() {
    std::vector<gdb::WaypointId_t> keys;
    for (auto it = Geo().wpt_begin(); it != Geo().wpt_end(); ++it) keys.push_back(it->first);
    return keys;
  }
  std::vector<gdb::RouteId_t> Routes() {
    std::vector<gdb::RouteId_t> keys;
    for (auto it = Geo().rte_begin(); it != Geo().rte_end(); ++it) keys.push_back(it->first);
    return keys;
  }
  std::vector<gdb::TrackId_t> Tracks() {
    std::vector<gdb::TrackId_t> keys;
    for (auto it = Geo().trk_begin(); it != Geo().trk_end(); ++it) keys.push_back(it->first);
    return keys;
  }
  // Lists hold user waypoints and placeholders (type 18); the database makes waypoints of
  // other types on its own (the points of routes).
  static bool Listable(gdb::WaypointId_t const& key) { return key.Type().IsUser() || key.Type().Type() == 18; }
  // The counter is shared by all kinds and never goes back, so a generated name is not used twice
  // in a run: W1 may be followed by R2. Renames therefore meet no existing item, and an erased
  // name does not return to confuse Sweep.
  std::wstring NewName(wchar_t prefix) { return std::wstring(1, prefix) + std::to_wstring(++mCounter); }
  bool Coin() { return std::uniform_int_distribution<int>(0, 1)(mRandom) == 1; }
  int AnyList() { return std::uniform_int_distribution<int>(1, 4)(mRandom); }

  void InsertSomething() {
    const int kind = std::uniform_int_distribution<int>(0, 2)(mRandom);
    // A route is built from existing waypoints, so with fewer than two of them a waypoint is
    // inserted whatever kind was drawn.
    if (kind == 0 || Waypoints().size() < 2) {
      InsertWpt(Geo(), NewName(L'W'), mCounter % 50);
    } else if (kind == 1) {
      auto const waypoints = Waypoints();
      const gdb::WaypointId_t a = Pick(waypoints, mRandom);
      // Drawn independently of a, so a route may start and end at the same waypoint.
      const gdb::WaypointId_t b = Pick(waypoints, mRandom);
      InsertRte(Geo(), NewName(L'R'), {a.Name().Str(), b.Name().Str()});
    } else {
      InsertTrk(Geo(), NewName(L'T'), 2);
    }
  }

  void UpdateSomething() {
    auto const waypoints = Waypoints();
    if (waypoints.empty()) return;
    // The key stays the same, so the model needs no change here.
    Geo().wpt_update(Pick(waypoints, mRandom), gdb::Waypoint_t(At(static_cast<int>(mCounter++ % 40))), true);
  }

  // Set elements cannot be changed in place, so the set is built anew. The item keeps its place in
  // every list: renaming W3 to N9 turns (1, W3) and (2, W3) into (1, N9) and (2, N9).
  template <class Key>
  static void Rename(Pairs_t& pairs, Key const& oldKey, Key const& newKey) {
    Pairs_t renamed;
    for (auto const& [list, name] : pairs) renamed.emplace(list, name == K(oldKey) ? K(newKey) : name);
    pairs = renamed;
  }

  void RenameSomething() {
    const int kind = std::uniform_int_distribution<int>(0, 2)(mRandom);
    if (kind == 0) {
      auto const keys = Waypoints();
      if (keys.empty()) return;
      const gdb::WaypointId_t oldKey = Pick(keys, mRandom);
      const gdb::WaypointId_t newKey = WptKey(NewName(L'N'));
      Geo().wpt_change_key(oldKey, newKey);
      Rename(mModel.waypoints, oldKey, newKey);
    } else if (kind == 1) {
      auto const keys = Routes();
      if (keys.empty()) return;
      const gdb::RouteId_t oldKey = Pick(keys, mRandom);
      const gdb::RouteId_t newKey = RteKey(NewName(L'S'));
      Geo().rte_change_key_noAutoname(oldKey, newKey);
      Rename(mModel.routes, oldKey, newKey);
    } else {
      auto const keys = Tracks();
      if (keys.empty()) return;
      const gdb::TrackId_t oldKey = Pick(keys, mRandom);
      const gdb::TrackId_t newKey = TrkKey(NewName(L'U'));
      Geo().trk_change_key(oldKey, newKey);
      Rename(mModel.tracks, oldKey, newKey);
    }
  }

  // Edits the geodata alone and leaves the model to Sweep, which also covers anything else the
  // database drops along with the erased item.
  void EraseSomething() {
    const int kind = std::uniform_int_distribution<int>(0, 2)(mRandom);
    if (kind == 0 && !Waypoints().empty()) Geo().wpt_erase(Pick(Waypoints(), mRandom));
    if (kind == 1 && !Routes().empty()) Geo().rte_erase(Pick(Routes(), mRandom));
    if (kind == 2 && !Tracks().empty()) Geo().trk_erase(Pick(Tracks(), mRandom));
  }

  void ClearSomething() {
    const int kind = std::uniform_int_distribution<int>(0, 2)(mRandom);
    if (kind == 0) Geo().trk_clear();
    if (kind == 1) Geo().rte_clear();
    if (kind == 2) Geo().clear();
  }

  void BulkErase() {
    std::set<gdb::WaypointId_t> w;
    std::set<gdb::RouteId_t> r;
    std::set<gdb::TrackId_t> t;
    for (auto const& key : Waypoints()) {
      // Two coins take about a quarter of the waypoints, against half of the routes and tracks.
      // Any of the sets may come out empty.
      if (Coin() && Coin()) w.insert(key);
    }
    for (auto const& key : Routes()) {
      if (Coin()) r.insert(key);
    }
    for (auto const& key : Tracks()) {
      if (Coin()) t.insert(key);
    }
    Geo().bulk_erase(w, r, t, {}, {});
  }

  // Applies the same edit to the database and the model. A branch whose kind has no items falls
  // through to the next one that fits: a draw of 0 without waypoints tries a route, then a track,
  // and ends in the bulk removal. Nothing happens if the last branch is reached without routes.
  void EditMembership() {
    const int list = AnyList();
    const bool noRecord = std::uniform_int_distribution<int>(0, 3)(mRandom) == 0;
    const int how = std::uniform_int_distribution<int>(0, 9)(mRandom);
    auto const waypoints = Waypoints();
    auto const routes = Routes();
    auto const tracks = Tracks();
    if (how < 3 && !waypoints.empty()) {
      const gdb::WaypointId_t key = Pick(waypoints, mRandom);
      // Both forms must leave the tables alike, so the model does not tell them apart.
      noRecord ? mDb.AddWaypointToListNoRecord(key, list) : mDb.AddWaypointToList(key, list);
      // For a waypoint that lists do not hold the call is still made, and the tables are expected
      // to stay as they were.
      if (Listable(key)) mModel.waypoints.emplace(list, K(key));
    } else if (how < 4 && !routes.empty()) {
      const gdb::RouteId_t key = Pick(routes, mRandom);
      noRecord ? mDb.AddRouteToListNoRecord(key, list) : mDb.AddRouteToList(key, list);
      mModel.routes.emplace(list, K(key));
    } else if (how < 5 && !tracks.empty()) {
      const gdb::TrackId_t key = Pick(tracks, mRandom);
      noRecord ? mDb.AddTrackToListNoRecord(key, list) : mDb.AddTrackToList(key, list);
      mModel.tracks.emplace(list, K(key));
    } else if (how < 6 && !waypoints.empty()) {
      std::set<gdb::WaypointId_t> keys;
      for (auto const& key : waypoints) {
        if (Coin()) keys.insert(key);
      }
      mDb.AddWptsToList(keys, list);
      for (auto const& key : keys) {
        if (Listable(key)) mModel.waypoints.emplace(list, K(key));
      }
    } else if (how < 7 && !tracks.empty()) {
      std::set<gdb::TrackId_t> keys;
      for (auto const& key : tracks) {
        if (Coin()) keys.insert(key);
      }
      mDb.AddTrksToList(keys, list);
      for (auto const& key : keys) mModel.tracks.emplace(list, K(key));
    } else if (how < 8) {
      std::set<gdb::WaypointId_t> w;
      std::set<gdb::RouteId_t> r;
      std::set<gdb::TrackId_t> t;
      for (auto const& key : waypoints) {
        if (Coin()) w.insert(key);
      }
      for (auto const& key : routes) {
        if (Coin()) r.insert(key);
      }
      for (auto const& key : tracks) {
        if (Coin()) t.insert(key);
      }
      mDb.BulkRemove(w, r, t, {}, {}, list);
      // The items were drawn from the whole database, not from the list. Erasing a pair the model
      // lacks does nothing, and the tables must take such a removal the same way.
      for (auto const& key : w) mModel.waypoints.erase({list, K(key)});
      for (auto const& key : r) mModel.routes.erase({list, K(key)});
      for (auto const& key : t) mModel.tracks.erase({list, K(key)});
    } else if (how < 9 && !waypoints.empty()) {
      const gdb::WaypointId_t key = Pick(waypoints, mRandom);
      noRecord ? mDb.RemoveWaypointFromListNoRecord(key, list) : mDb.RemoveWaypointFromList(key, list);
      mModel.waypoints.erase({list, K(key)});
    } else if (!routes.empty()) {
      const gdb::RouteId_t key = Pick(routes, mRandom);
      noRecord ? mDb.RemoveRouteFromListNoRecord(key, list) : mDb.RemoveRouteFromList(key, list);
      mModel.routes.erase({list, K(key)});
    }
  }

  // Items the geodata database no longer holds have left their lists.
  void Sweep() {
    std::set<std::wstring> w, r, t;
    for (auto const& key : Waypoints()) w.insert(K(key));
    for (auto const& key : Routes()) r.insert(K(key));
    for (auto const& key : Tracks()) t.insert(K(key));
    // Pairs are kept by name, so a rename must already have been carried into the model, or its
    // pairs would be dropped here.
    std::erase_if(mModel.waypoints, [&](auto const& pair) { return w.count(pair.second) == 0; });
    std::erase_if(mModel.routes, [&](auto const& pair) { return r.count(pair.second) == 0; });
    std::erase_if(mModel.tracks, [&](auto const& pair) { return t.count(pair.second) == 0; });
  }

  std::mt19937 mRandom;
  Database_t mDb;
  Model_t mModel;
  unsigned mCounter = 0;
};

// Twelve seeds of 250 steps each start from a fresh database. The expectations do not stop the
// test themselves, so it ends at the first step that fails, before later steps bury the cause. The
// failure messages name the step, and the seed added here completes what is needed to repeat the
// run.
TEST(GfiMembershipProperty, TablesFollowAPlainModel) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    Run_t run(seed);
    for (int step = 0; step < 250; ++step) {
      run.Step(step);
      if (::testing::Test::HasFailure()) {
        ADD_FAILURE() << "seed " << seed;
        return;
      }
    }
  }
}

}  // namespace gfi::membershipproperty
