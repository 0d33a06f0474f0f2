// The engine's answer to a route search, from outside, read into route points and directions:
// byte 0 the number of route entries (at most 64), byte 1 the number of map-jump records (at
// most 4), byte 2 the first-leg flag and the form (bit 1: with the start and end goals of the
// grid town's first and last node), then the map-jump records (20 bytes each) and the route
// entries (48 bytes each) as the engine lays them out. The town is the route tests' 4 x 3
// grid, opened as a map of an installed product and held in a map cache. An entry's link is
// taken modulo the map's links (or kept as "none" after an entry with a link), its map id is
// the map's or 0, and a map-jump byte carries the target its code requires, as the engine
// writes them; everything else is as given. The reading ends with a route, the map library's
// error or the routing map error, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "ART_AutoRoute.h"
#include "GLO_Exception.h"
#include "GLO_WString.h"
#include "MDB_NearestLines.h"
#include "MDB_RouteRecord.h"
#include "MPL_Exception.h"
#include "MPL_InstalledProductInfo.h"
#include "MPL_Map.h"
#include "MPL_MapCaching.h"
#include "MPL_MapFactory.h"
#include "MPL_MapReference.h"
#include "MPL_MapsDataFactory.h"
#include "MPL_MapsDatabase.h"
#include "MPL_OpenMapsDbStrategies.h"
#include "RTE_Guidance.h"
#include "TDB_ProductDir.h"
#include "TLX_FuzzSupport.h"
#include "TLX_MapProduct.h"
#include "TLX_MapTileFolder.h"
#include "TLX_RouteGrid.h"

namespace art_route_record_fuzz {

namespace mb = tlx::mapbuild;
constexpr uint32_t kProduct = 0x00120001;
constexpr int32_t kLat = 0x10000000, kLon = 0x08000000, kStep = 0x4000;

// The grid town as an open map in a cache, with the product it belongs to installed.
struct Town_t {
  tlx::test::TempFolder_t productFolder{"art_fuzz_"};
  mb::InstalledProduct_t installed{productFolder.Path() / "maps", kProduct, tdb::eBundle};
  mb::TileFolder_t folder;
  mpl::MapsDatabase_t database;
  mpl::Map_t map;
  mb::linkgeo::RoadTile_t road;
  std::vector<uint32_t> nodeIds;
  std::unique_ptr<mpl::MapCaching_t> cache;

  Town_t() {
    // The product strategies, as the program's start-up registers them.
    glo::AutoPtr<mpl::OpenMapsDbStrategyIntf_t> bundle(new mpl::BundleOpenMapsDbStrategy_t);
    mpl::MapsDataFactory().AddOpenMapsDbStrategy(bundle);
    glo::AutoPtr<mpl::LoadProductInfoStrategyIntf_t> info(new mpl::LoadInstalledProductInfoStrategy_t);
    mpl::MapsDataFactory().AddLoadProductInfoStrategy(info);
    std::filesystem::create_directories(installed.Folder());
    installed.AddMap(1, mb::Build(mb::ProductTile(1, {})));
    tdb::Product_t const product = installed.Product({{1, 1 << 20, 1 << 20, -(1 << 20), -(1 << 20)}});
    tdb::ProductDir_t::AllowNoMap(true);
    tdb::SetProductReader([product] { return std::vector<tdb::Product_t>{product}; });
    mb::routegrid::Grid_t const grid(kLat, kLon, kStep);
    mb::Bytes refs;
    Open(grid, nullptr);
    if (!mb::routegrid::RoadRefs(&map.WorkArea(), road.netIds, refs)) return;
    Open(grid, &refs);
    nodeIds = mb::road::BuildNod(*road.tile.roadGraph).nodeIds;
    cache = std::make_unique<mpl::MapCaching_t>(mpl::MapFactory(), 40);
    glo::AutoPtr<mpl::MapReference_t> reference(new mpl::MapReference_t(map, 1));
    cache->Insert(reference, false);
  }
  void Open(mb::routegrid::Grid_t const& grid, mb::Bytes const* refs) {
    map.Close();
    mb::Built_t const built = grid.Build(road, refs);
    folder.Place(built);
    database = mpl::MapsDatabase_t(
        glo::SmartPtr_t<mpl::MapsDatabaseIntf_t const>(new mpl::MapsDatabaseBundle_t(folder.PathOf(""))));
    map.Open(kProduct, database, glo::wstring(road.tile.name.c_str(), win::AsciiEncoding()), L"");
  }
};

Town_t& TheTown() {
  static Town_t town;
  return town;
}

// A goal at a node of the town, on its first link.
MDB_rte_goal_type GoalAt(Town_t const& town, uint32_t node, scposn_type const& posn) {
  MDB_rte_goal_type goal;
  mdb_initialize_goal_type(&goal, town.map.Id());
  goal.posn = posn;
  goal.node_a = node;
  goal.lnk = town.road.netIds.empty() ? 0 : town.road.netIds[0];
  return goal;
}

}  // namespace art_route_record_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using namespace art_route_record_fuzz;
  if (size < 3) return 0;
  Town_t& town = TheTown();
  if (!town.cache || town.road.netIds.empty()) return 0;
  uint32_t const count = data[0] % 65, jumps = data[1] % 5;
  bool const firstLeg = data[2] & 1, withGoals = data[2] & 2;
  std::size_t const need = 3 + jumps * kMdbRteTransSize + count * sizeof(MDB_rte_node_id_type);
  if (size < need) return 0;
  std::vector<MDB_rte_jump_type> trans(jumps);
  if (jumps) std::memcpy(trans.data(), data + 3, jumps * kMdbRteTransSize);
  std::vector<MDB_rte_node_id_type> links(count);
  if (count) std::memcpy(links.data(), data + 3 + jumps * kMdbRteTransSize, count * sizeof(MDB_rte_node_id_type));
  uint32_t const linkCount = static_cast<uint32_t>(town.road.netIds.size());
  bool haveLink = false;
  for (MDB_rte_node_id_type& e : links) {
    // The engine names the map of the search or none, and a link of the map or none after one.
    e.map_id = e.map_id & 1 ? town.map.Id() : 0;
    uint32_t link = mdb_rte_node_link(e);
    if (link != kMdbRteNoLink || !haveLink) link = town.road.netIds[link % linkCount];
    mdb_rte_set_node_link(&e, link);
    haveLink = true;
    unsigned const turn = e.mnvr & kMdbRteKindMask;
    if (turn == 20 || turn == 21) {
      // A map jump carries its target, and only a route with map-jump records has one.
      if (jumps == 0) e.mnvr = 0;
      else e.mnvr = static_cast<uint8_t>(turn | (turn == 21 ? 1u : 2u) << 5);
    } else {
      e.mnvr &= static_cast<uint8_t>(~0x20u);  // no skipped names: they need a next point on the link
    }
  }
  MDB_rte_type route;
  route.link_cnt = count;
  route.links = links.data();
  route.trans_cnt = static_cast<uint16_t>(jumps);
  route.trans = reinterpret_cast<uint8_t*>(trans.data());
  try {
    if (withGoals) {
      MDB_rte_goal_type start = GoalAt(town, town.nodeIds.front(), {kLat, kLon});
      MDB_rte_goal_type end = GoalAt(town, town.nodeIds.back(), {kLat + 2 * kStep, kLon + 3 * kStep});
      unsigned char vehicle = data[2] >> 2;
      art::AutoRoute_t const result(firstLeg, route, vehicle, start, *town.cache, end);
      tlx::fuzz::Check(result.Nodes().Size() == count + 2u, "one point per entry and the two goals");
    } else {
      art::AutoRoute_t const result(firstLeg, route, data[2] >> 2, *town.cache);
      tlx::fuzz::Check(result.Nodes().Size() == count, "one point per entry");
      for (art::AbstNode_t const* node : result.Nodes()) {
        tlx::fuzz::Check(node->LinkId() != 0xFFFFFFu && node->NodeId() != 0xFFFFFFu, "no 24-bit none");
      }
    }
  } catch (mpl::Exception_t const&) {
  } catch (art::AutoRoutingMapException_t const&) {
  }
  return 0;
}
