// A town of w x h nodes joined by streets to the east and to the north, built into one road
// tile (the route tests' grid tile with its road references), offered by a map enumeration, and
// tracks recorded along known paths of it: evenly spaced points with bounded noise, the links
// the path runs over, and off-road excursions made by the caller. Shared by the track-to-route
// tests, their benchmark and their fuzz target.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "MDB_Frame.h"
#include "MDB_RouteConfig.h"
#include "MDB_Tile.h"
#include "RTE_CalcRoute.h"
#include "TLX_MapTileFolder.h"
#include "TLX_RouteGrid.h"

namespace unt_track_grid {

namespace mb = tlx::mapbuild;

class TrackGrid_t {
 public:
  static constexpr int32_t kLat = 0x10000000, kLon = 0x08000000;

  // Nodes step semicircles apart, row by row from the south-west corner.
  TrackGrid_t(uint32_t w, uint32_t h, int32_t step) : mW(w), mH(h), mStep(step), mGrid(kLat, kLon, step) {
    auto const names = mGrid.links.front().names;
    mGrid.nodes.clear();
    mGrid.links.clear();
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) {
        mb::road::Node_t n;
        n.lat = kLat + static_cast<int32_t>(y) * step, n.lon = kLon + static_cast<int32_t>(x) * step;
        mGrid.nodes.push_back(n);
      }
    auto link = [&](uint32_t a, uint32_t b) {
      mb::linkgeo::Link_t l;
      l.nodes = {a, b};
      l.between.assign(3, {});
      l.singleLine = true;
      l.names = names;
      mGrid.links.push_back(l);
    };
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) {
        uint32_t const i = y * w + x;
        if (x + 1 < w) link(i, i + 1);
        if (y + 1 < h) link(i, i + w);
      }
  }

  // A coverage clip area (a background area) over the box of nodes [x0, x1] x [y0, y1]
  // reaching `margin` semicircles past them, built into the tile by the next Build.
  void Clip(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, int32_t margin) {
    auto unit = [&](uint32_t k) { return static_cast<int32_t>(k) * mStep >> 8; };
    int32_t const mu = margin >> 8;
    mb::Feature_t f;
    f.type = 0x4B;
    f.points = {{unit(x0) - mu, unit(y0) - mu}, {unit(x1) + mu, unit(y0) - mu}, {unit(x1) + mu, unit(y1) + mu},
                {unit(x0) - mu, unit(y1) + mu}};
    mGrid.areas = {f};
  }

  // Builds the tile twice (the second time with the road references the first build's engine
  // places): the engine's status of the last open.
  unsigned Build() {
    mb::linkgeo::RoadTile_t road;
    mb::Built_t built = mGrid.Build(road, nullptr);
    if (unsigned const s = mFolder.Open(built)) return s;
    mFolder.Area().cur_lvl = mFolder.Area().min_lvl;
    if (!mb::routegrid::RoadRefs(&mFolder.Area(), road.netIds, mRefs)) return 1;
    built = mGrid.Build(road, &mRefs);
    mName = built.Name();
    if (unsigned const s = mFolder.Open(built)) return s;
    mNetIds = road.netIds;
    mMapId = mFolder.Area().map_id;
    MDB_close(&mFolder.Area());
    return 0;
  }

  // A request over the grid's one map: the caller's buffer and configuration, radius 50 m.
  void Request(MDB_rte_srch_wa_type* req, void* buf, uint64_t size, MDB_rte_cfg_type* cfg) {
    MDB_init_rte_srch_wa(req);
    req->cfg = cfg;
    req->start_radius = 50;
    req->buf = buf;
    req->buf_size = size;
    req->map_enum_cb = Enumerate;
    req->map_enum_ud = this;
  }

  static uint8_t Enumerate(uint8_t first, MDB_rte_map_info_type* info, MDB_bbox_type const*, MDB_bbox_type const*,
                           MDB_rte_cfg_type const*, void* ud) {
    auto* self = static_cast<TrackGrid_t*>(ud);
    if (first) self->mOffered = 0;
    if (self->mOffered >= 1) return 1;
    ++self->mOffered;
    *info = tlx::mapbuild::routegrid::TownMapInfo(self->mMapId, self->mFolder.Host(), self->mName, kLat, kLon,
                                                  0x100000);
    return 0;
  }

  // Opens the built tile into a work area of the caller's (created by the caller; closed by it).
  unsigned OpenInto(MDB_work_area_tag_type* area) { return MDB_open(area, mName.c_str(), nullptr, mFolder.Host()); }
  // The tile's base name and the folder its files were written into.
  std::string const& Name() const { return mName; }
  std::filesystem::path const& Folder() const { return mFolder.Path(); }

  uint32_t Node(uint32_t x, uint32_t y) const { return y * mW + x; }
  scposn_type Posn(uint32_t node) const { return {mGrid.nodes[node].lat, mGrid.nodes[node].lon}; }
  // The network link id of the street between two neighbouring nodes; 0 when there is none.
  uint32_t NetId(uint32_t a, uint32_t b) const {
    for (uint32_t k = 0; k < mGrid.links.size(); ++k) {
      auto const& n = mGrid.links[k].nodes;
      if ((n[0] == a && n[1] == b) || (n[0] == b && n[1] == a)) return mNetIds[k];
    }
    return 0;
  }
  // The network links of a path of neighbouring nodes.
  std::vector<uint32_t> Links(std::vector<uint32_t> const& path) const {
    std::vector<uint32_t> out;
    for (size_t i = 0; i + 1 < path.size(); ++i) out.push_back(NetId(path[i], path[i + 1]));
    return out;
  }

  // cnt points evenly spaced along the path, from `from` (a fraction of its first link) to a
  // tenth of a link before its last node, each moved by up to noise_m metres in a random
  // direction, with the low six bits of each coordinate cleared.
  std::vector<scposn_type> Walk(std::vector<uint32_t> const& path, uint32_t cnt, double noise_m, uint32_t seed,
                                double from = 0.1) const {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    double const cos_lat = std::cos(kLat / 2147483648.0 * 3.14159265358979);
    double const legs = static_cast<double>(path.size() - 1);
    std::vector<scposn_type> out;
    for (uint32_t i = 0; i < cnt; ++i) {
      double const t = from + (legs - 0.1 - from) * i / (cnt - 1);
      auto const k = std::min(static_cast<size_t>(t), path.size() - 2);
      double const f = t - static_cast<double>(k);
      scposn_type const a = Posn(path[k]), b = Posn(path[k + 1]);
      double const r = noise_m * std::sqrt(unit(rng)) * 107.0, phi = unit(rng) * 2 * 3.14159265358979;
      double const lat = a.lat + f * (b.lat - a.lat) + r * std::cos(phi);
      double const lon = a.lon + f * (b.lon - a.lon) + r * std::sin(phi) / cos_lat;
      // The low six bits cleared, as the route builder hands tracks over (no point marks).
      out.push_back({static_cast<int32_t>(std::lround(lat)) & ~63, static_cast<int32_t>(std::lround(lon)) & ~63});
    }
    return out;
  }

  uint32_t NodeCount() const { return static_cast<uint32_t>(mGrid.nodes.size()); }
  uint32_t LinkCount() const { return static_cast<uint32_t>(mGrid.links.size()); }
  // The two model nodes of street k.
  std::pair<uint32_t, uint32_t> Ends(uint32_t k) const { return {mGrid.links[k].nodes[0], mGrid.links[k].nodes[1]}; }
  uint32_t MapId() const { return mMapId; }
  int32_t Step() const { return mStep; }

 private:
  uint32_t mW, mH;
  int32_t mStep;
  mb::routegrid::Grid_t mGrid;
  mb::TileFolder_t mFolder;
  mb::Bytes mRefs;
  std::vector<uint32_t> mNetIds;
  std::string mName;
  uint32_t mMapId = 0;
  int mOffered = 0;
};

}  // namespace unt_track_grid
