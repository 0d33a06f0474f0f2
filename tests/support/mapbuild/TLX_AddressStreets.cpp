/*
 * Turns a list of street links into a map tile with a matching network sub-file. Each link becomes
 * a two-point line and a first-format network link that carries the street's label and, if wanted,
 * an encoded address header. The network is built before the tile, because the lines' labels hold
 * link offsets known only then. Its bytes finally replace the tile's own .NET content.
 */
#include "TLX_AddressStreets.h"

#include <algorithm>
#include <numeric>

#include "TLX_MapLabels.h"
#include "TLX_RoadNetFile.h"

namespace tlx::mapbuild::adr {

namespace tlx_address_streets {
// Line numbers within a subdivision are stored in one byte counting from 1, so this must not
// exceed 255.
constexpr size_t kLinksPerSubdivision = 200;
}  // namespace tlx_address_streets

BuiltStreets_t BuildStreetTile(StreetTile_t const& tile) {
  using tlx_address_streets::kLinksPerSubdivision;
  BuiltStreets_t out;
  LabelSection_t labels(9);
  for (std::string const& s : tile.streets) out.labels.push_back(labels.Add(s));
  Tile_t t = FullTile(tile.name, {{0, false, 24, 1}});
  t.mapNumber = tile.mapNumber;
  t.year = tile.year;
  t.labelData = labels.Data();
  t.lblTables[3] = {tile.placeCount * 5, 5, 0, {}};
  t.lblTables[7] = {tile.placeCount * 3, 3, 0, {}};
  net::Net_t model;
  model.adrFormat = 20;
  // Rounds up: 200 links give one subdivision, 201 give two. With no links one subdivision is
  // still made.
  size_t const subs = (tile.links.size() + kLinksPerSubdivision - 1) / kLinksPerSubdivision;
  std::vector<Subdivision_t> subdivisions(subs == 0 ? 1 : subs);
  for (size_t k = 0; k < subdivisions.size(); ++k) {
    Subdivision_t& sub = subdivisions[k];
    sub.lat = 0x100000 + static_cast<int32_t>(k) * 0x2000, sub.lon = 0x200000;
    sub.halfWidth = sub.halfHeight = 0x1000;
  }
  for (size_t i = 0; i < tile.links.size(); ++i) {
    StreetLink_t const& m = tile.links[i];
    size_t const k = i / kLinksPerSubdivision, j = i % kLinksPerSubdivision;
    // Twenty links a row, 60 units apart: link 21 of a subdivision (j = 20) starts at (-600,
    // -240). All 200 stay well inside the half width of 0x1000.
    int32_t const x = static_cast<int32_t>(j % 20) * 60 - 600, y = static_cast<int32_t>(j / 20) * 60 - 300;
    Feature_t f;
    f.type = 0x01;
    f.points = {{x, y}, {x + 40, y + 30}};
    subdivisions[k].lines.push_back(f);
    net::F1Link_t l;
    l.names = {{out.labels.at(m.street), {}}};
    if (i < tile.moreNames.size())
      for (uint32_t more : tile.moreNames[i]) l.names.push_back({out.labels.at(more), {}});
    l.levels = {{{static_cast<uint16_t>(k + 1), static_cast<uint8_t>(j + 1)}}};
    if (m.hasAdr) {
      Stream_t s;
      s.ranges = {m.range};
      PlainHeader_t p;
      p.cityCount = p.zipCount = tile.placeCount;
      p.wholeZip = m.zip;
      p.wholeCity = m.city;
      p.numbers = EncodeStream(s);
      if (m.secondary) {
        Stream_t e;
        e.extended = true;
        e.ranges = {*m.secondary};
        p.secondary = EncodeStream(e);
        p.extraByte = true;
        l.wideAdr = true;
      }
      l.hasAdr = true;
      l.tail = EncodePlainHeader(p);
    }
    model.f1.push_back(l);
  }
  // This first build yields the link offsets that the sorted list needs. The list is then added
  // and the network built again, which relies on the list leaving those offsets unchanged.
  net::NetFile_t file = net::BuildNetFile(model);
  if (tile.withList) {
    // Entries (link, name slot) by street name, then by link.
    std::vector<std::pair<size_t, uint8_t>> order;
    for (size_t i = 0; i < tile.links.size(); ++i) {
      order.push_back({i, 0});
      if (i < tile.moreNames.size())
        for (size_t k = 0; k < tile.moreNames[i].size(); ++k) order.push_back({i, static_cast<uint8_t>(k + 1)});
    }
    auto name = [&](std::pair<size_t, uint8_t> const& e) -> std::string const& {
      return tile.streets[e.second == 0 ? tile.links[e.first].street : tile.moreNames[e.first][e.second - 1u]];
    };
    // Being stable, the sort keeps link order among equal names, so links of two streets with the
    // same name mix by link number.
    std::stable_sort(order.begin(), order.end(), [&](auto const& a, auto const& b) { return name(a) < name(b); });
    for (auto const& [i, slot] : order) model.f1Locations.push_back({file.f1Offsets[i], slot});
    file = net::BuildNetFile(model);
  }
  for (size_t i = 0; i < tile.links.size(); ++i) {
    subdivisions[i / kLinksPerSubdivision].lines[i % kLinksPerSubdivision].label = 0x800000u | file.f1Offsets[i];
  }
  t.subdivisions = subdivisions;
  if (tile.adjust) {
    // The callback may add labels, so the label data is fetched again.
    tile.adjust(t, labels);
    t.labelData = labels.Data();
  }
  out.built = Build(t);
  out.built.Truncate(".NET", 0);
  out.built.Patch(".NET", 0, file.bytes);
  out.links = file.f1Offsets;
  out.net = file.bytes;
  return out;
}

StreetTile_t SampleStreetTile() {
  StreetTile_t t;
  t.mapNumber = 0x2468;
  t.streets = {"MAIN ST", "MAIN ST", "OAK AVE"};
  t.links = {
      {0, true, OddEven(1, 19, 2, 20), 1, 5, {}},
      {0, true, OddEven(21, 39, 22, 40), 1, 5, {}},
      {0, true, OddEven(61, 79, 62, 80), 2, 6, {}},
      {0, false, {}, 0, 0, {}},
      {1, true, OddEven(101, 119, 102, 120), 3, 7, {}},
      {2, true, OddEven(1, 9, 2, 10), 4, 8, {}},
      {2, true, OddEven(1, 9, 2, 10), 4, 9, OddEven(51, 59, 52, 60)},
  };
  return t;
}

}  // namespace tlx::mapbuild::adr
