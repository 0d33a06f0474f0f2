// A route town opened as a map outside a test fixture (header-only; the user links MPL and
// the test map builder): the product the map belongs to installed in the product directory
// with the product strategies registered as start-up registers them, the town built twice
// (the second time with the road references the first gives), opened as an mpl::Map_t and
// held in a map cache of this thread's map factory.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "GLO_AutoPtr.h"
#include "GLO_WString.h"
#include "MPL_InstalledProductInfo.h"
#include "MPL_Map.h"
#include "MPL_MapCaching.h"
#include "MPL_MapFactory.h"
#include "MPL_MapReference.h"
#include "MPL_MapsDataFactory.h"
#include "MPL_MapsDatabase.h"
#include "MPL_OpenMapsDbStrategies.h"
#include "TDB_Family.h"
#include "TDB_ProductDir.h"
#include "TLX_MapDrawFixture.h"
#include "TLX_MapProduct.h"
#include "TLX_MapTileFolder.h"
#include "TLX_RoadProduct.h"
#include "TLX_RouteGrid.h"
#include "TLX_SearchIndex.h"
#include "TLX_SortFile.h"

namespace tlx::mapbuild::routegrid {

class OpenedTown_t {
 public:
  static constexpr uint32_t kProduct = 0x00120001;

  explicit OpenedTown_t(Grid_t const& town) : mTown(town) {
    glo::AutoPtr<mpl::OpenMapsDbStrategyIntf_t> bundle(new mpl::BundleOpenMapsDbStrategy_t);
    mpl::MapsDataFactory().AddOpenMapsDbStrategy(bundle);
    glo::AutoPtr<mpl::LoadProductInfoStrategyIntf_t> info(new mpl::LoadInstalledProductInfoStrategy_t);
    mpl::MapsDataFactory().AddLoadProductInfoStrategy(info);
    std::filesystem::create_directories(mInstalled.Folder());
    mInstalled.AddMap(1, Build(ProductTile(1, {})));
    tdb::Product_t const product = mInstalled.Product({{1, 1 << 20, 1 << 20, -(1 << 20), -(1 << 20)}});
    tdb::ProductDir_t::AllowNoMap(true);
    tdb::SetProductReader([product] { return std::vector<tdb::Product_t>{product}; });
    Bytes refs;
    Open(nullptr);
    if (!RoadRefs(&map.WorkArea(), road.netIds, refs)) return;
    Open(&refs);
    nodeIds = road::BuildNod(*road.tile.roadGraph).nodeIds;
    cache = std::make_unique<mpl::MapCaching_t>(mpl::MapFactory(), 40);
    glo::AutoPtr<mpl::MapReference_t> reference(new mpl::MapReference_t(map, 1));
    cache->Insert(reference, false);
  }
  OpenedTown_t(OpenedTown_t const&) = delete;
  OpenedTown_t& operator=(OpenedTown_t const&) = delete;

  // Whether the town opened with its road references.
  bool Ready() const { return cache != nullptr; }
  // The host handle of the opened tile, for a route-maps enumeration.
  MDB_user_hndl_type_struct* Host() { return mFolder.Host(); }
  std::string const& Name() const { return mName; }

 private:
  void Open(Bytes const* refs) {
    map.Close();
    Built_t const built = mTown.Build(road, refs);
    mName = built.Name();
    mFolder.Place(built);
    mDatabase = mpl::MapsDatabase_t(
        glo::SmartPtr_t<mpl::MapsDatabaseIntf_t const>(new mpl::MapsDatabaseBundle_t(mFolder.PathOf(""))));
    map.Open(kProduct, mDatabase, glo::wstring(road.tile.name.c_str(), win::AsciiEncoding()), L"");
  }

  Grid_t const& mTown;
  tlx::test::TempFolder_t mProductFolder{"route_town_"};
  InstalledProduct_t mInstalled{mProductFolder.Path() / "maps", kProduct, tdb::eBundle};
  TileFolder_t mFolder;
  mpl::MapsDatabase_t mDatabase;
  std::string mName;

 public:
  mpl::Map_t map;
  linkgeo::RoadTile_t road;
  std::vector<uint32_t> nodeIds;
  std::unique_ptr<mpl::MapCaching_t> cache;
};


// A town installed as a routable product of its own: the town (built twice, the second time
// with the road references of the first) is the image of region 1 and so the product's base
// map; the product file gives region 1 the box `region` (by default the town tile's own box,
// in semicircles), so that a box smaller than the town leaves the rest of it on the base map
// alone. This thread's map factory is switched to the product with its base map open.
// With `searchIndex` the product's family (the upper 16 bits of `productId`, not 0) has a
// search-index folder inside the product folder ("maps/mdr/": an index and the sort file it
// names), so the product takes its sort order from there, as an installed product does, and
// every switch of a map factory to the product opens that folder.
class TownProduct_t {
 public:
  explicit TownProduct_t(Grid_t const& town, uint32_t productId, ProductRegion_t const* region = nullptr,
                         bool searchIndex = false)
      : mInstalled(mFolder.Path() / "maps", productId, tdb::eBundle) {
    drawfixture::RegisterProductStrategies();
    std::filesystem::create_directories(mInstalled.Folder());
    Bytes refs;
    {
      TileFolder_t first;
      if (first.Open(town.Build(road, nullptr, 1, ImageName(1).c_str())) != 0) return;
      if (!RoadRefs(&first.Area(), road.netIds, refs)) return;
    }
    Built_t const built = town.Build(road, &refs, 1, ImageName(1).c_str());
    mInstalled.AddMap(1, built);
    nodeIds = road::BuildNod(*road.tile.roadGraph).nodeIds;
    Tile_t const& t = road.tile;
    ProductRegion_t box{1, t.north * 256, t.east * 256, t.south * 256, t.west * 256};
    if (region != nullptr) box = *region, box.id = 1;
    product = ProductWithHeader(mInstalled, productId, {box}, ProductHeader_t{});
    tdb::ProductDir_t::AllowNoMap(true);
    tdb::Product_t const copy = product;
    tdb::SetProductReader([copy] { return std::vector<tdb::Product_t>{copy}; });
    if (searchIndex && !AddSearchIndex(productId)) return;
    factory.ChangeProduct(0);
    factory.ChangeProduct(productId);
    factory.OpenBaseMap(geo::Position_t(town.nodes.front().lat, town.nodes.front().lon), 24, L"");
    ready = factory.HasBaseMap();
  }
  // The folder that holds the product's maps (and its search index): moving it away is what
  // a removed medium does to an installed product.
  std::filesystem::path const& Folder() const { return mInstalled.Folder(); }
  ~TownProduct_t() {
    factory.ChangeProduct(0);
    tdb::SetProductReader(nullptr);
    tdb::ProductDir_t::AllowNoMap(mAllowNoMap);
  }
  TownProduct_t(TownProduct_t const&) = delete;
  TownProduct_t& operator=(TownProduct_t const&) = delete;

 private:
  // Writes the search-index folder and puts the product into the directory again, under a
  // family that names the folder (and a map index file, which a family with a search index
  // must have).
  bool AddSearchIndex(uint32_t productId) {
    auto const familyId = static_cast<uint16_t>(productId >> 16);
    if (familyId == 0) return false;
    std::filesystem::path const folder = mInstalled.Folder() / "mdr";
    std::filesystem::create_directories(folder);
    mdr::File_t index = mdr::Layout(mdr::SampleProduct());
    index.sortId1 = 1;
    index.sortId2 = 1;
    srt::File_t sort;
    sort.primary.push_back(srt::LatinTable(1, 1));
    Bytes const mapIndex(14, 0);
    for (auto const& [name, bytes] : {std::pair<char const*, Bytes>{"TOWN.MDR", mdr::Build(index)},
                                      std::pair<char const*, Bytes>{"TOWN.SRT", srt::Build(sort)},
                                      std::pair<char const*, Bytes>{"TOWN.MDX", mapIndex}}) {
      std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      if (!out) return false;
    }
    std::wstring const indexFolder = base::string::FromUtf8(folder.string()) + L"/";
    tdb::Family_t const family(familyId, L"Town Family", tdb::eBundle, tdb::eLocalFileSystem, indexFolder,
                               base::string::FromUtf8((folder / "TOWN.MDX").string()), {}, {}, {});
    tdb::ProductDir().RemoveProduct(productId);
    tdb::ProductDir().AddProduct(family, product);
    return true;
  }

  tlx::test::TempFolder_t mFolder{"route_town_product_"};
  InstalledProduct_t mInstalled;
  bool const mAllowNoMap = tdb::ProductDir_t::AllowNoMap();

 public:
  linkgeo::RoadTile_t road;
  std::vector<uint32_t> nodeIds;  // the graph id of each town node
  tdb::Product_t product;
  mpl::MapFactory_t factory = mpl::MapFactory();
  bool ready = false;
};


// A routable product of towns on tiles side by side: cols x rows tiles of side x side nodes
// of one lattice of named streets on an exact grid (`step` semicircles apart from the
// south-west corner at (lat0, lon0)); the nodes on a shared border lie in both tiles at the
// same position and are listed in each tile's edge-node table, so that a search carries on
// across borders. Tile (c, r) is region and map number 1 + r * cols + c, its image named by
// the number in eight digits; its box is its nodes' square, widened to hold the border nodes
// on its north and east sides; all share one series and family and are partial maps (as the
// engine's map loader takes them at borders). The base
// map is a region of its own (kBaseMapId); this thread's map factory is switched to the
// product with it open.
class TownTilesProduct_t {
 public:
  struct Tile_t {
    uint32_t mapId = 0, col = 0, row = 0;
    linkgeo::RoadTile_t road;
    std::vector<uint32_t> nodeIds;  // graph id of each tile node, row by row from the south-west
  };
  static constexpr uint16_t kSeries = 7;
  static constexpr uint32_t kBaseMapId = 0x3000;
  static constexpr int32_t kBorderOffset = 0x30;

  TownTilesProduct_t(uint32_t cols, uint32_t rows, uint32_t side, uint32_t productId, int32_t lat0 = 0x01000000,
                     int32_t lon0 = 0x02000000, int32_t step = 0x2000)
      : cols(cols), rows(rows), side(side), lat0(lat0), lon0(lon0), step(step),
        mInstalled(mFolder.Path() / "maps", productId, tdb::eBundle) {
    drawfixture::RegisterProductStrategies();
    std::filesystem::create_directories(mInstalled.Folder());
    uint32_t const span = side - 1;
    // The base map: a region of its own whose box covers the product, a routable town of
    // 2 x 2 nodes south-west of the tiles (the engine takes a base map as a whole product's
    // overview, apart from the chain of detailed maps).
    int32_t const pNorth = lat0 + static_cast<int32_t>(rows * span) * step;
    int32_t const pEast = lon0 + static_cast<int32_t>(cols * span) * step;
    std::vector<ProductRegion_t> regions = {{kBaseMapId, pNorth + step, pEast + step, lat0 - 4 * step, lon0 - 4 * step}};
    {
      Grid_t base(lat0 - 4 * step, lon0 - 4 * step, step, 2, 2, 0);
      base.customize = [&](mapbuild::Tile_t& t) {
        t.south = (lat0 - 4 * step) >> 8, t.west = (lon0 - 4 * step) >> 8;
        t.north = (pNorth + step) >> 8, t.east = (pEast + step) >> 8;
        t.family = 0x30;
      };
      linkgeo::RoadTile_t road;
      std::string const name = ImageName(kBaseMapId);
      Bytes refs;
      {
        TileFolder_t first;
        if (first.Open(base.Build(road, nullptr, kBaseMapId, name.c_str(), kSeries)) != 0) return;
        if (!RoadRefs(&first.Area(), road.netIds, refs)) return;
      }
      mInstalled.AddMap(kBaseMapId, base.Build(road, &refs, kBaseMapId, name.c_str(), kSeries));
    }
    for (uint32_t r = 0; r < rows; ++r)
      for (uint32_t c = 0; c < cols; ++c) {
        Tile_t tile;
        tile.mapId = 1 + r * cols + c, tile.col = c, tile.row = r;
        int32_t const south = lat0 + static_cast<int32_t>(r * span) * step;
        int32_t const west = lon0 + static_cast<int32_t>(c * span) * step;
        int32_t const north = south + static_cast<int32_t>(span) * step, east = west + static_cast<int32_t>(span) * step;
        Grid_t grid(south, west, step, side, side, 0);
        // A node on a tile border sits kBorderOffset semicircles north-east of its lattice
        // point: off the 24-bit grid, its record carries the position's precision bits,
        // which mark it as an edge node of its tile.
        for (uint32_t i = 0; i < grid.nodes.size(); ++i)
          if (Border(c * span + i % side, r * span + i / side))
            grid.nodes[i].lat += kBorderOffset, grid.nodes[i].lon += kBorderOffset;
        grid.customize = [&](mapbuild::Tile_t& t) {
          // The box in 24-bit units, widened on the north and east to hold the border nodes
          // there (kBorderOffset north-east of the lattice): a search looking for the tile
          // that continues a border node takes only tiles whose box holds the node.
          t.south = south >> 8, t.west = west >> 8;
          t.north = (north + kBorderOffset + 255) >> 8, t.east = (east + kBorderOffset + 255) >> 8;
          t.family = 0x30;
          t.displayWord |= 1;
          // The subdivisions over the tile's own square (a town's reach past its corner
          // would cover its neighbours).
          for (Subdivision_t& sub : t.subdivisions) {
            sub.lon = (west / 2 + east / 2) >> 8;
            sub.halfWidth = static_cast<uint16_t>(((east - west) / 2 + step) >> 8);
            if (t.subdivisions.size() == 1) {
              sub.lat = (south / 2 + north / 2) >> 8;
              sub.halfHeight = static_cast<uint16_t>(((north - south) / 2 + step) >> 8);
            }
          }
        };
        std::string const name = ImageName(tile.mapId);
        Bytes refs;
        {
          TileFolder_t first;
          if (first.Open(grid.Build(tile.road, nullptr, tile.mapId, name.c_str(), kSeries)) != 0) return;
          if (!RoadRefs(&first.Area(), tile.road.netIds, refs)) return;
        }
        Built_t built = grid.Build(tile.road, &refs, tile.mapId, name.c_str(), kSeries);
        tile.nodeIds = road::BuildNod(*tile.road.tile.roadGraph).nodeIds;
        std::vector<road::Node_t> border;
        std::vector<uint32_t> ids;
        for (uint32_t i = 0; i < grid.nodes.size(); ++i) {
          uint32_t const x = i % side, y = i / side;
          if (x == 0 || y == 0 || x == span || y == span) border.push_back(grid.nodes[i]), ids.push_back(tile.nodeIds[i]);
        }
        road::AppendEdgeNodes(built, border, ids);
        mInstalled.AddMap(tile.mapId, built);
        regions.push_back({tile.mapId, north + kBorderOffset, east + kBorderOffset, south, west});
        tiles.push_back(std::move(tile));
      }
    product = ProductWithHeader(mInstalled, productId, regions, ProductHeader_t{});
    tdb::ProductDir_t::AllowNoMap(true);
    tdb::Product_t const copy = product;
    tdb::SetProductReader([copy] { return std::vector<tdb::Product_t>{copy}; });
    factory.ChangeProduct(0);
    factory.ChangeProduct(productId);
    factory.OpenBaseMap(Position(1, 1), 24, L"");
    ready = factory.HasBaseMap();
    if (ready) factory.InitBoundingBoxes(factory.BaseMap().Extents());
  }
  ~TownTilesProduct_t() {
    factory.ChangeProduct(0);
    tdb::SetProductReader(nullptr);
    tdb::ProductDir_t::AllowNoMap(mAllowNoMap);
  }
  TownTilesProduct_t(TownTilesProduct_t const&) = delete;
  TownTilesProduct_t& operator=(TownTilesProduct_t const&) = delete;

  // Lattice nodes along each side of the whole product.
  uint32_t Width() const { return cols * (side - 1) + 1; }
  uint32_t Height() const { return rows * (side - 1) + 1; }
  // Whether lattice node (gx, gy) lies on a tile border (the product's edges included).
  bool Border(uint32_t gx, uint32_t gy) const { return gx % (side - 1) == 0 || gy % (side - 1) == 0; }
  // The position of lattice node (gx, gy).
  geo::Position_t Position(uint32_t gx, uint32_t gy) const {
    int32_t const off = Border(gx, gy) ? kBorderOffset : 0;
    return geo::Position_t(lat0 + static_cast<int32_t>(gy) * step + off, lon0 + static_cast<int32_t>(gx) * step + off);
  }
  // The lattice node (gy * Width() + gx) of a tile's graph node; all ones for another id.
  uint32_t LatticeNode(uint32_t mapId, uint32_t nodeId) const {
    if (mapId == 0 || mapId > tiles.size()) return 0xFFFFFFFF;
    Tile_t const& t = tiles[mapId - 1];
    for (uint32_t i = 0; i < t.nodeIds.size(); ++i)
      if (t.nodeIds[i] == nodeId) return (t.row * (side - 1) + i / side) * Width() + t.col * (side - 1) + i % side;
    return 0xFFFFFFFF;
  }

  // The lattice's links from the tiles' own graphs (a border link lies in one tile) as lists
  // by lattice node, each with its length in distance units; with `at`, the nodes' positions.
  Adjacency_t LatticeAdjacency(std::vector<road::Node_t>* at = nullptr) const {
    uint32_t const w = Width();
    Adjacency_t adjacent(w * Height());
    if (at != nullptr) at->assign(adjacent.size(), road::Node_t{});
    for (Tile_t const& t : tiles) {
      std::vector<uint32_t> lattice(t.nodeIds.size());
      for (uint32_t i = 0; i < t.nodeIds.size(); ++i) {
        lattice[i] = (t.row * (side - 1) + i / side) * w + t.col * (side - 1) + i % side;
        if (at != nullptr) (*at)[lattice[i]] = t.road.tile.roadGraph->nodes[i];
      }
      for (road::Link_t const& l : t.road.tile.roadGraph->links) {
        adjacent[lattice[l.from]].push_back({lattice[l.to], l.length});
        adjacent[lattice[l.to]].push_back({lattice[l.from], l.length});
      }
    }
    return adjacent;
  }

  uint32_t const cols, rows, side;
  int32_t const lat0, lon0, step;

 private:
  tlx::test::TempFolder_t mFolder{"route_town_tiles_"};
  InstalledProduct_t mInstalled;
  bool const mAllowNoMap = tdb::ProductDir_t::AllowNoMap();

 public:
  std::vector<Tile_t> tiles;
  tdb::Product_t product;
  mpl::MapFactory_t factory = mpl::MapFactory();
  bool ready = false;
};

}  // namespace tlx::mapbuild::routegrid
