// The database's KML and raster-tile overlay tables: ground overlays shared between
// overlays, draw-order spreading, key changes, area queries, text searches and the
// raster-tile file of an erase that is not journaled.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "BASE_Utf.h"
#include "GDB_DatabaseExceptions.h"
#include "GDB_KmlGroundOverlay.h"
#include "GdbDatabaseTestSupport.h"
#include "GdbJnxSamples.h"
#include "GdbKmlSamples.h"
#include "GdbSideFileWorkspace.h"
#include "GEO_Semicircle.h"
#include "JNL_Journal.h"
#include "TLX_TestFolder.h"

namespace gdb::databaseoverlaystest {

using namespace gdbtest;

Database_t NewDb() { return Database_t(Name_t(L"Overlays"), 10); }
KmlOverlayDataId_t Kml(std::wstring const& name) { return KmlOverlayDataId_t(Name_t(name)); }
JnxOverlayDataId_t Jnx(std::wstring const& name) { return JnxOverlayDataId_t(Name_t(name)); }

geo::Box_t World() {
  return geo::Box_t(geo::Position_t(geo::gcMaxLat, geo::gcMaxLon), geo::Position_t(geo::gcMinLat, geo::gcMinLon));
}

KmlGroundOverlay_t Ground(std::wstring const& file) {
  KmlGroundOverlay_t ground;
  ground.FilePath(file);
  return ground;
}

// An overlay over the given ground overlays, filed under the whole world.
KmlOverlayData_t Overlay(GroundOverlays_t const& grounds) {
  return KmlOverlayData_t(KmlOverlayData_t::GroundOverlayList_t(grounds.begin(), grounds.end()), World(), L"");
}

// The display names of a set of overlay keys, in order.
template <class Key>
std::vector<std::wstring> Names(std::set<Key> const& keys) {
  std::vector<std::wstring> names;
  for (Key const& key : keys) names.push_back(key.Name().Str());
  return names;
}
using N = std::vector<std::wstring>;

TEST(GdbDatabaseOverlays, SharedGroundOverlayStaysUntilItsLastOwnerIsErased) {
  Database_t db = NewDb();
  GroundOverlays_t const first{{KmlGroundOverlayId_t("g"), Ground(L"first.kml")}};
  GroundOverlays_t const second{{KmlGroundOverlayId_t("g"), Ground(L"second.kml")},
                                {KmlGroundOverlayId_t("h"), Ground(L"second.kml")}};
  db.kovl_insert(Kml(L"One"), Overlay(first), first);
  db.kovl_insert(Kml(L"Two"), Overlay(second), second);
  // The stored ground overlay keeps the value of its first owner.
  ASSERT_NE(db.govl_find(KmlGroundOverlayId_t("g")), nullptr);
  EXPECT_EQ(db.govl_find(KmlGroundOverlayId_t("g"))->FilePath(), L"first.kml");
  EXPECT_EQ(Names(db.kovl_find(KmlGroundOverlayId_t("g"))), (N{L"One", L"Two"}));

  journal::Journal_t journal;
  db.record_to(&journal);
  Attached_t observer(db);
  EXPECT_EQ(db.kovl_erase(Kml(L"Two")), 1u);
  // Only the ground overlay that Two alone owned leaves.
  EXPECT_EQ(observer.log, (std::vector<std::string>{"start_transaction", "govl_erase h", "kovl_erase Two"}));
  EXPECT_NE(db.govl_find(KmlGroundOverlayId_t("g")), nullptr);
  EXPECT_EQ(db.govl_find(KmlGroundOverlayId_t("h")), nullptr);
  EXPECT_EQ(Names(db.kovl_find(KmlGroundOverlayId_t("g"))), (N{L"One"}));
  db.transaction_complete();

  // Undo brings back both ground overlays, the shared one with its stored value.
  journal::Journal_t redo;
  db.record_to(&redo);
  db.playback_from(journal);
  db.record_to(&journal);
  EXPECT_EQ(Names(db.kovl_find(KmlGroundOverlayId_t("g"))), (N{L"One", L"Two"}));
  EXPECT_EQ(Names(db.kovl_find(KmlGroundOverlayId_t("h"))), (N{L"Two"}));
  EXPECT_EQ(db.govl_find(KmlGroundOverlayId_t("g"))->FilePath(), L"first.kml");

  observer.log.clear();
  db.kovl_erase(Kml(L"One"));
  db.transaction_complete();
  EXPECT_NE(db.govl_find(KmlGroundOverlayId_t("g")), nullptr);
  db.kovl_erase(Kml(L"Two"));
  db.transaction_complete();
  EXPECT_EQ(db.govl_find(KmlGroundOverlayId_t("g")), nullptr);
  EXPECT_EQ(observer.log,
            (std::vector<std::string>{"start_transaction", "kovl_erase One", "transaction_complete 000101000000",
                                      "start_transaction", "govl_erase g", "govl_erase h", "kovl_erase Two",
                                      "transaction_complete 000101000000"}));
  db.record_to(nullptr);
}

TEST(GdbDatabaseOverlays, AnEraseWhoseObserverFailsCanStillBeUndone) {
  // The notification of the ground overlay's erase fails: the overlay is gone, and one
  // undo must bring it back with its ground overlay.
  struct Failing_t : Attached_t {
    using Attached_t::Attached_t;
    void govl_erase(KmlGroundOverlayId_t const&) override { throw std::runtime_error("observer failed"); }
  };
  Database_t db = NewDb();
  GroundOverlays_t const grounds{{KmlGroundOverlayId_t("g"), Ground(L"one.kml")}};
  db.kovl_insert(Kml(L"One"), Overlay(grounds), grounds);
  db.transaction_complete();
  std::string const before = Dump(db);
  journal::Journal_t journal;
  db.record_to(&journal);
  {
    Failing_t failing(db);
    EXPECT_THROW(db.kovl_erase(Kml(L"One")), std::runtime_error);
  }
  db.transaction_complete();
  EXPECT_EQ(db.kovl_find(Kml(L"One")), db.kovl_end());
  journal::Journal_t redo;
  db.record_to(&redo);
  EXPECT_NO_THROW(db.playback_from(journal));
  EXPECT_EQ(Dump(db), before);
  db.record_to(nullptr);
}

TEST(GdbDatabaseOverlays, DrawOrderChangeReachesTheGroundOverlaysFirst) {
  Database_t db = NewDb();
  GroundOverlays_t const grounds{{KmlGroundOverlayId_t("g"), Ground(L"a.kml")}};
  KmlOverlayData_t overlay = Overlay(grounds);
  db.kovl_insert(Kml(L"K"), overlay, grounds);
  db.transaction_complete();
  for (bool record : {true, false}) {
    SCOPED_TRACE(record);
    Attached_t observer(db);
    overlay.DrawOrder(overlay.DrawOrder() + 5);
    db.kovl_update(Kml(L"K"), overlay, record);
    std::vector<std::string> expected{"govl_update g", "kovl_update K"};
    if (record) expected.insert(expected.begin(), "start_transaction");
    EXPECT_EQ(observer.log, expected);
    EXPECT_EQ(db.govl_find(KmlGroundOverlayId_t("g"))->DrawOrder().Value(), overlay.DrawOrder());
    EXPECT_EQ((*db.kovl_find(Kml(L"K"))).second.DrawOrder(), overlay.DrawOrder());
    db.transaction_complete();
  }
}

TEST(GdbDatabaseOverlays, ChangeKeyMovesOwnerEntriesAndFailsBeforeAnythingMoves) {
  Database_t db = NewDb();
  GroundOverlays_t const grounds{{KmlGroundOverlayId_t("g"), Ground(L"a.kml")}};
  db.kovl_insert(Kml(L"K"), Overlay(grounds), grounds);
  db.kovl_change_key(Kml(L"K"), Kml(L"L"));
  EXPECT_EQ(Names(db.kovl_find(KmlGroundOverlayId_t("g"))), (N{L"L"}));
  EXPECT_THROW(db.kovl_change_key(Kml(L"Nobody"), Kml(L"M")), KeyNotFound_t);
  db.transaction_complete();

  // An overlay naming a ground overlay that has no owner entry: the key change is
  // refused and the overlay keeps its key, with nothing announced or journaled.
  GroundOverlays_t const both{{KmlGroundOverlayId_t("g"), Ground(L"b.kml")},
                              {KmlGroundOverlayId_t("orphan"), Ground(L"b.kml")}};
  db.kovl_insert(Kml(L"Broken"), Overlay(both), grounds);
  db.transaction_complete();
  journal::Journal_t journal;
  db.record_to(&journal);
  Attached_t observer(db);
  EXPECT_THROW(db.kovl_change_key(Kml(L"Broken"), Kml(L"Mended")), KeyNotFound_t);
  EXPECT_TRUE(observer.log.empty());
  EXPECT_TRUE(journal.empty());
  EXPECT_NE(db.kovl_find(Kml(L"Broken")), db.kovl_end());
  EXPECT_EQ(db.kovl_find(Kml(L"Mended")), db.kovl_end());
  EXPECT_EQ(Names(db.kovl_find(KmlGroundOverlayId_t("g"))), (N{L"Broken", L"L"}));
  db.record_to(nullptr);
}

TEST(GdbDatabaseOverlays, AreaQueriesAndSearchesLookAtTheGroundOverlays) {
  Database_t db = NewDb();
  KmlGroundOverlay_t const placed = KmlFullGroundOverlay();  // named "Ridge ...", with a box
  geo::Box_t const image = placed.BoundingBox();
  GroundOverlays_t const lakes{{KmlGroundOverlayId_t("alpsNorth"), placed}};
  GroundOverlays_t const plain{{KmlGroundOverlayId_t("nobox"), KmlGroundOverlay_t()}};
  db.kovl_insert(Kml(L"Lakes"), Overlay(lakes), lakes);
  // Its index box covers the world, but its only ground overlay has no box.
  db.kovl_insert(Kml(L"Plain"), Overlay(plain), plain);
  geo::Box_t const elsewhere(geo::Position_t(100, 100), geo::Position_t(0, 0));
  ASSERT_FALSE(elsewhere.Overlaps(image));

  EXPECT_EQ(Names(db.kovl_find(image)), (N{L"Lakes"}));
  EXPECT_TRUE(db.kovl_find(elsewhere).empty());

  using Area = glo::Optional_t<geo::Box_t>;
  struct Case_t {
    std::wstring text;
    Area area;
    N found;
  } const cases[] = {
      {L"", Area(), {L"Lakes"}},         // Plain has no ground overlay in any area
      {L"north", Area(), {L"Lakes"}},    // a ground-overlay key
      {L"LAK", Area(image), {L"Lakes"}}, // the overlay's name
      {L"lak", Area(elsewhere), {}},
      {L"ridge", Area(), {}},                 // a ground overlay's own name is not searched
      {L"plain", Area(), {}},
  };
  for (Case_t const& c : cases) {
    SCOPED_TRACE(Narrow(c.text));
    EXPECT_EQ(Names(db.kovl_search_for(c.text, c.area)), c.found);
  }

  KmlOverlayData_t stamped = Overlay(lakes);
  ASSERT_FALSE(stamped.AddedTime().IsKnown());
  db.kovl_insert_new(Kml(L"Stamped"), stamped, lakes);
  EXPECT_TRUE(stamped.AddedTime().IsKnown());
  EXPECT_TRUE((*db.kovl_find(Kml(L"Stamped"))).second.AddedTime().IsKnown());
}

TEST(GdbDatabaseOverlays, RasterTileOverlayAreaQueryAndSearch) {
  using gdb_jnx_samples::Box;
  Database_t db = NewDb();
  JnxOverlayData_t overlay = gdb_jnx_samples::FullOverlay();  // covers (-100,-200)..(100,200)
  db.jovl_insert(Jnx(L"Alps"), overlay);
  EXPECT_EQ(Names(db.jovl_find(Box(0, 0, 10, 10))), (N{L"Alps"}));
  EXPECT_TRUE(db.jovl_find(Box(1000, 1000, 1010, 1010)).empty());
  EXPECT_EQ(Names(db.jovl_search_for(L"alp", glo::Optional_t<geo::Box_t>())), (N{L"Alps"}));
  EXPECT_EQ(Names(db.jovl_search_for(L"", glo::Optional_t<geo::Box_t>(Box(0, 0, 10, 10)))),
            (N{L"Alps"}));
  EXPECT_TRUE(db.jovl_search_for(L"alp", glo::Optional_t<geo::Box_t>(Box(1000, 1000, 1010, 1010))).empty());
  // Tile keys are searched only for tiles in the tile table, which this overlay has none of.
  EXPECT_TRUE(db.jovl_search_for(L"T1", glo::Optional_t<geo::Box_t>()).empty());
}

class GdbDatabaseOverlayFiles : public SideFileWorkspace_t {};

TEST_F(GdbDatabaseOverlayFiles, UnjournaledRasterTileEraseDeletesTheFileOnlyWhenNoOtherOverlayNamesIt) {
  std::filesystem::path const file = Own("JnxFiles") / "alps.jnx";
  std::ofstream(file) << "x";
  std::wstring const path = base::string::FromUtf8(file.string());
  JnxOverlayData_t overlay = gdb_jnx_samples::FullOverlay();
  overlay.JnxFilePath(glo::Optional_t<std::wstring>(path));
  Database_t db = NewDb();
  db.jovl_insert(Jnx(L"A"), overlay);
  db.jovl_insert(Jnx(L"B"), overlay);
  EXPECT_TRUE(db.JnxFileIsUsed(path));
  std::wstring upper = path;
  upper.back() = L'X';
  EXPECT_FALSE(db.JnxFileIsUsed(upper));

  EXPECT_EQ(db.jovl_erase(Jnx(L"A"), false), 1u);
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(db.jovl_erase(Jnx(L"B"), false), 1u);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_FALSE(db.JnxFileIsUsed(path));
  EXPECT_EQ(db.jovl_erase(Jnx(L"B"), false), 0u);
}

}  // namespace gdb::databaseoverlaystest
