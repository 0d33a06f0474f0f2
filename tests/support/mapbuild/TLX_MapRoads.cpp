/*
 * Builds small synthetic road tiles whose streets cross, run side by side or meet at a signed
 * junction. RoadFeature and RoadTile work from bare line features, and CrossingStreetsTile pairs
 * them with a network it models link by link. The graph-based tiles start from nodes and links
 * instead: linkgeo::BuildRoadTile turns these into a tile, a network and link ids, and for the
 * route-end and junction tiles RoadRefTile then sets the bounds, builds the tile and swaps that
 * network in. Where stored data names a link by its offset, a first build supplies the offset and
 * a second is checked against it.
 */
#include "TLX_MapRoads.h"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "TLX_AddressData.h"
#include "TLX_LinkGeometry.h"
#include "TLX_MapLabels.h"
#include "TLX_MapLines.h"
#include "TLX_RoadSigns.h"

namespace tlx::mapbuild {

// The link travels in the label field with bit 23 set, and the one-way mark is bit 6 of the type:
// type 0x01 with link 0x25, one-way, gives type 0x41 and label 0x800025.
Feature_t RoadFeature(uint8_t type, uint32_t link, std::vector<Delta_t> points, bool oneway) {
  // Larger values would spill into the flag bits: type 0x41 could not be told from a one-way road
  // of type 0x01.
  if (type > 0x3F || link > 0x3FFFFF) throw std::invalid_argument("road type or link");
  return LineFeature(static_cast<uint8_t>(type | (oneway ? 0x40 : 0)), 0x800000u | link, std::move(points));
}

Tile_t RoadTile(std::vector<Feature_t> lines) {
  Tile_t t = FullTile("ROADS", {{0, false, 24, 1}});
  t.year = 2006;
  t.mapNumber = 0x1336;
  Subdivision_t s;
  s.halfWidth = s.halfHeight = 0x1000;
  s.lines = std::move(lines);
  t.subdivisions = {s};
  return t;
}

CrossingStreets_t CrossingStreetsTile(uint32_t extraMain) {
  CrossingStreets_t out;
  LabelSection_t labels(9);
  out.ash = labels.Add("ASH ST");
  out.main = labels.Add("MAIN ST");
  net::Net_t model;
  model.adrFormat = 20;
  // line is the position, counted from 1, of the link's feature in the list given to RoadTile
  // below, so links and features must stay in the same order: link 4 carries 5 and is drawn by the
  // fifth feature.
  auto link = [](std::vector<uint32_t> const& names, uint8_t line, int32_t zip) {
    net::F1Link_t l;
    l.names.clear();
    for (uint32_t n : names) l.names.push_back({n, {}});
    l.levels = {{{1, line}}};
    adr::PlainHeader_t p;
    p.segments = 1;
    p.cityCount = 10, p.zipCount = 10;
    p.wholeZip = zip;
    l.hasAdr = true;
    l.tail = adr::EncodePlainHeader(p);
    return l;
  };
  // Link 2 differs from the others in its zip, so ASH ST spans zips 7 and 8. Link 4 carries both
  // names.
  model.f1 = {link({out.main}, 1, 7), link({out.ash}, 2, 7),           link({out.ash}, 3, 8),
              link({out.ash}, 4, 7),  link({out.main, out.ash}, 5, 7), link({out.main}, 6, 7)};
  // Pairs of a link index and the index of one of its names, grouped by name: the first four are
  // ASH ST, the rest MAIN ST. Link 4 therefore appears twice, as {4, 1} for ASH ST and {4, 0} for
  // MAIN ST. Extra links are named MAIN ST, so appending them keeps the grouping.
  std::vector<std::pair<uint32_t, uint8_t>> order = {{1, 0}, {2, 0}, {3, 0}, {4, 1}, {0, 0}, {4, 0}, {5, 0}};
  for (uint32_t k = 0; k < extraMain; ++k) {
    model.f1.push_back(link({out.main}, static_cast<uint8_t>(7 + k), 7));
    order.push_back({6 + k, 0});
  }
  // The list names the links by offset: written once to learn them.
  model.f1Locations.resize(order.size());
  // The list already has its final length here, with placeholder entries, so filling in the real
  // offsets should not shift the links. The comparison after the second build enforces this.
  std::vector<uint32_t> const links = net::BuildNetFile(model).f1Offsets;
  for (size_t i = 0; i < order.size(); ++i) model.f1Locations[i] = {links[order[i].first], order[i].second};
  out.net = net::BuildNetFile(model);
  if (out.net.f1Offsets != links) throw std::logic_error("link offsets moved");
  auto const& n = out.net.f1Offsets;
  // The first road shares the vertex (0, 0) with the second, crosses the third at (20, 0) where
  // neither has a vertex, and ends where the fourth ends, at (40, 0). The road with both names
  // lies apart at 200.
  out.tile = RoadTile({
      RoadFeature(0x01, n[0], {{-40, 0}, {0, 0}, {40, 0}}),
      RoadFeature(0x01, n[1], {{0, -30}, {0, 0}, {0, 30}}),
      RoadFeature(0x01, n[2], {{20, -30}, {20, 30}}),
      RoadFeature(0x08, n[3], {{40, -30}, {40, 0}}),
      RoadFeature(0x01, n[4], {{-40, 200}, {40, 200}}),
      RoadFeature(0x01, n[5], {{-40, 30}, {0, 30}, {40, 30}}),
  });
  for (uint32_t k = 0; k < extraMain; ++k) {
    // The sum is unsigned and wraps for small k; the cast brings the negative value back. k = 0
    // gives -40 and k = 3 gives 20.
    auto const lat = static_cast<int32_t>(-40 + 20 * k);
    out.tile.subdivisions[0].lines.push_back(RoadFeature(0x01, n[6 + k], {{lat, 400}, {lat, 440}}));
  }
  out.tile.labelData = labels.Data();
  return out;
}

CrossingGraph_t CrossingStreetsGraphTile() {
  constexpr int32_t kLat = 0x10000000, kLon = 0x08000000, kS = 0x4000;
  CrossingGraph_t out;
  std::vector<road::Node_t> nodes(8);
  // Latitude and longitude steps of 0x4000 from the centre. Node 1 is the crossing, and nodes 6
  // and 7 lie four steps north, clear of the other streets.
  int32_t const grid[8][2] = {{0, -1}, {0, 0}, {0, 1}, {-1, 0}, {1, 0}, {-1, 1}, {4, -1}, {4, 1}};
  for (int i = 0; i < 8; ++i) {
    nodes[i].lat = kLat + grid[i][0] * kS, nodes[i].lon = kLon + grid[i][1] * kS;
    out.nodes.emplace_back(nodes[i].lat, nodes[i].lon);
  }
  LabelSection_t labels(9);
  out.ash = labels.Add("ASH ST");
  out.main = labels.Add("MAIN ST");
  auto link = [](std::vector<uint32_t> ns, std::vector<uint32_t> const& names, uint8_t type) {
    linkgeo::Link_t l;
    l.nodes = std::move(ns);
    // Sized from l.nodes because ns has been moved from. There is one empty entry more than there
    // are nodes: three nodes give four.
    l.between.assign(l.nodes.size() + 1, {});
    l.singleLine = true;
    l.type = type;
    for (uint32_t n : names) l.names.push_back({n, false});
    return l;
  };
  std::vector<linkgeo::Link_t> const links = {link({0, 1, 2}, {out.main}, 1), link({3, 1, 4}, {out.ash}, 1),
                                              link({5, 2}, {out.ash}, 8), link({6, 7}, {out.main, out.ash}, 1)};
  // The pairs again group the names, ASH ST before MAIN ST; link 3 has both and is listed once
  // under each.
  linkgeo::RoadTile_t road = linkgeo::BuildRoadTile(nodes, links, 8, {{1, 0}, {2, 0}, {3, 1}, {0, 0}, {3, 0}});
  out.tile = std::move(road.tile);
  out.tile.labelData = labels.Data();
  out.net = std::move(road.net);
  out.links = std::move(road.netIds);
  return out;
}

namespace tlx_map_roads {

// The road tile of map 0x1357 around (22.5 N, 11.25 E) with the labels, one subdivision whose
// road references name the links, and the network patched in.
Built_t RoadRefTile(linkgeo::RoadTile_t& road, Bytes const& labelData) {
  constexpr int32_t kLat = 0x10000000, kLon = 0x08000000;
  Tile_t& t = road.tile;
  t.mapNumber = 0x1357;
  t.year = 2006;
  t.labelData = labelData;
  // The shift by 8 turns 32-bit semicircles into 24-bit map units: 0x10000000 becomes 0x100000.
  // The subdivision's half size of 0x800 units is 0x80000 semicircles, which must cover the nodes;
  // the farthest used here is 0x30000 away.
  t.north = (kLat >> 8) + 0x1000, t.south = (kLat >> 8) - 0x1000;
  t.east = (kLon >> 8) + 0x1000, t.west = (kLon >> 8) - 0x1000;
  Subdivision_t sub;
  sub.lat = kLat >> 8, sub.lon = kLon >> 8;
  sub.halfWidth = sub.halfHeight = 0x800;
  sub.roadRefs = road.roadRefs;
  t.subdivisions = {sub};
  Built_t built = Build(t);
  // Emptying the file first keeps bytes of the built network from remaining behind a shorter
  // replacement.
  built.Truncate(".NET", 0);
  built.Patch(".NET", 0, road.net);
  return built;
}

}  // namespace tlx_map_roads

RouteEndRoads_t RouteEndRoadsTile() {
  constexpr int32_t kLat = 0x10000000, kLon = 0x08000000;
  RouteEndRoads_t out;
  // Returns the new node's index, which links use to refer to it. Calls inside a braced list run
  // left to right, so a link's first node gets the lower index.
  auto node = [&out](int32_t dlat, int32_t dlon) {
    road::Node_t n;
    n.lat = kLat + dlat, n.lon = kLon + dlon;
    out.nodes.push_back(n);
    return static_cast<uint32_t>(out.nodes.size() - 1);
  };
  LabelSection_t labels(9);
  out.main = labels.Add("MAIN ST");
  uint32_t const ash = labels.Add("ASH ST"), elm = labels.Add("ELM ST"), oak = labels.Add("OAK ST"),
                 pine = labels.Add("PINE ST");
  auto link = [](std::vector<uint32_t> nodes, uint32_t name) {
    linkgeo::Link_t l;
    l.nodes = std::move(nodes);
    l.between.assign(l.nodes.size() + 1, {});
    l.singleLine = true;
    l.names = {{name, false}};
    return l;
  };
  std::vector<linkgeo::Link_t> links;
  uint32_t const n0 = node(0, 0), n1 = node(0, 0x4000), n2 = node(0, 0x8000);
  links.push_back(link({n0, n1, n2}, out.main));
  links.push_back(link({node(0x300, 0), node(0x300, 0x8000)}, ash));
  // A second MAIN ST, 0x100 south of the first and so nearer to it than ASH ST at 0x300 north:
  // name and distance can be tested apart.
  links.push_back(link({node(-0x100, 0), node(-0x100, 0x8000)}, out.main));
  links.push_back(link({node(0x10000, 0), node(0x10000, 0x4000)}, elm));
  // back() is the link just added, so its attributes must be set before the next push.
  links.back().oneWay = true;
  links.push_back(link({node(0x20000, 0), node(0x20000, 0x4000)}, oak));
  links.back().access = 0x149;  // kinds 0, 3, 6 and 8
  links.push_back(link({node(0x20400, 0), node(0x20400, 0x4000)}, pine));
  links.push_back(link({node(0x30000, 0), node(0x30000, 0x4000)}, labels.Add("BAY ST")));
  links.back().guidanceKind = 2;
  links.back().guidance = {0, 0x20};  // segment key 0, attribute 0x20
  out.road = linkgeo::BuildRoadTile(out.nodes, links);
  out.built = tlx_map_roads::RoadRefTile(out.road, labels.Data());
  return out;
}

namespace tlx_map_roads {

// Link 2, leaving the junction northwards, holds the sign record, which names signLink; link 0,
// arriving, holds the texts. SignJunctionTile picks ids 0 and 1, so the order of the links
// matters.
SignJunction_t SignJunction(uint32_t signLink, uint16_t signPoint, bool withTexts, double turn) {
  constexpr int32_t kLat = 0x10000000, kLon = 0x08000000;
  constexpr double kPi = 3.14159265358979323846, kCosLat = 0.92387953251128674;  // cos 22.5 degrees
  double const c = std::cos(turn * kPi / 180), s = std::sin(turn * kPi / 180);
  std::vector<road::Node_t> nodes;
  auto node = [&](int32_t dlat, int32_t dlon) {
    // Turned on the ground (longitude steps count with the cosine of the latitude), and
    // rounded to the graph's 16-semicircle steps.
    double const east = dlon * kCosLat, north = dlat;
    auto const step16 = [](double v) { return static_cast<int32_t>(std::lround(v / 16) * 16); };
    road::Node_t n;
    n.lat = kLat + step16(east * s + north * c);
    n.lon = kLon + step16((east * c - north * s) / kCosLat);
    nodes.push_back(n);
    return static_cast<uint32_t>(nodes.size() - 1);
  };
  LabelSection_t labels(9);
  uint32_t const west = labels.Add("WEST RD"), a7 = labels.Add("A7"), north = labels.Add("NORTH"),
                 city = labels.Add("CITY");
  auto link = [](std::vector<uint32_t> n, uint32_t name) {
    linkgeo::Link_t l;
    l.nodes = std::move(n);
    l.between.assign(l.nodes.size() + 1, {});
    l.singleLine = true;
    l.names = {{name, false}};
    return l;
  };
  uint32_t const n0 = node(0, 0), j = node(0, 0x4000), n2 = node(0, 0x8000), n3 = node(0x4000, 0x4000),
                 n4 = node(-0x4000, 0x4000);
  std::vector<linkgeo::Link_t> links;
  links.push_back(link({n0, j}, west));
  links.push_back(link({j, n2}, west));
  links.push_back(link({j, n3}, north));
  links.push_back(link({j, n4}, city));
  signs::SignRecordField_t recs;
  recs.destCode = 1, recs.signCode = 1;
  recs.records = {{0, signPoint, 0, signLink}};
  links[2].signRecords = signs::EncodeSignRecords(recs);
  if (withTexts) {
    signs::SignTextField_t texts;
    signs::SignTextRecord_t r;
    r.groups[0] = {{0x12A, false}, {a7, true}};  // a packed number and a label
    r.groups[1] = {{north, false}, {city, false}};
    texts.entries = {{0, {r}}};
    links[0].signTexts = signs::EncodeSignTexts(texts);
  }
  SignJunction_t out;
  out.road = linkgeo::BuildRoadTile(nodes, links);
  out.built = RoadRefTile(out.road, labels.Data());
  return out;
}

}  // namespace tlx_map_roads

SignJunction_t SignJunctionTile(uint16_t signPoint, bool withTexts, bool nameArriving, double turn) {
  // The sign record names a link by its offset: a first build lays the links out, and the
  // record's fixed widths keep the offsets in the second.
  SignJunction_t const first = tlx_map_roads::SignJunction(0, signPoint, withTexts, turn);
  // Id 0 is the road arriving at the junction, id 1 its continuation beyond it.
  SignJunction_t out = tlx_map_roads::SignJunction(first.road.netIds[nameArriving ? 0 : 1], signPoint, withTexts,
                                                   turn);
  // A moved link would leave the sign record pointing at an outdated offset, so the build fails
  // instead of returning such a tile.
  if (out.road.netIds != first.road.netIds) throw std::logic_error("the sign record moved the links");
  return out;
}

}  // namespace tlx::mapbuild
