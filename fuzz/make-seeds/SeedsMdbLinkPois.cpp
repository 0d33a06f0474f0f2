// Seeds of the link point list target: group records of the builder's writer behind their
// subtype byte: three points with both sign modes and a segment number, one point, a group
// announcing 32 points, and a point with every block attribute.
#include "FUZZ_Seeds.h"
#include "TLX_LinkGeometry.h"
#include "TLX_LinkPois.h"

namespace tlx::fuzz {

namespace seeds_mdb_link_pois {

mapbuild::lpl::Point_t P(uint8_t typeByte, int32_t dlon, int32_t dlat, uint32_t label) {
  mapbuild::lpl::Point_t p;
  p.typeByte = typeByte;
  p.delta = {dlon, dlat};
  p.label = label;
  return p;
}

SeedBytes_t Seed(mapbuild::lpl::Group_t const& g) {
  return WithOptions(mapbuild::lpl::GroupSubtype(g), mapbuild::lpl::EncodeGroup(g, mapbuild::linkgeo::DeltaTable()));
}

}  // namespace seeds_mdb_link_pois

Seeds_t MdbLinkPoisSeeds() {
  using namespace seeds_mdb_link_pois;
  Seeds_t seeds;
  mapbuild::lpl::Group_t three;
  three.roadRef = 0x123, three.wideRef = true, three.latSign = -1;
  three.points = {P(3, 0, 0, 0x111), P(0x27, 5, -2, 0x222), P(0x40, -3, 0, 0x333)};
  three.points[1].segment = 9;
  seeds.emplace_back("three", Seed(three));
  mapbuild::lpl::Group_t one;
  one.points = {P(0x20, 0, 0, 0x42)};
  seeds.emplace_back("one", Seed(one));
  mapbuild::lpl::Group_t many;
  many.lonSign = 1;
  for (int i = 0; i < 40; ++i) many.points.push_back(P(0x20, i == 0 ? 0 : 1, i % 3 - 1, static_cast<uint32_t>(i)));
  seeds.emplace_back("forty", Seed(many));
  mapbuild::lpl::Group_t full;
  full.ext = 0x3E;
  mapbuild::lpl::Point_t p = P(0, 0, 0, 0x3456);
  p.segment = 0xA5, p.odd = true, p.cls = 2, p.nMore = 5;
  p.numberKind = mapbuild::lpl::Point_t::k12, p.number = 3000;
  p.lbl2 = 0x2ABCD, p.brand = 1, p.lengthForm = 1;
  full.points = {p, P(0, 1, 1, 0)};
  seeds.emplace_back("attributes", Seed(full));
  return seeds;
}

}  // namespace tlx::fuzz
