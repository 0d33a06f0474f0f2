// A family of one map for the postal-code finder searches: a road of two names with address
// data, a finder entry on it, and a search index whose state NORTH lists the road's names
// and whose finder names a region. Shared by the finder tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TLX_AddressStreets.h"
#include "TLX_MapPlaces.h"
#include "TLX_MapProduct.h"
#include "TLX_SearchIndex.h"

namespace mpl_mdr_finder_family {

using namespace tlx::mapbuild;

// Map 1: one road named ELM ST and OAK ST with numbers 1-19 / 2-20, its postal code the
// tile's first; a finder record of the postal code AB1 whose one entry (flagged or not)
// lies on the road.
inline adr::BuiltStreets_t StreetTile(bool flagged) {
  adr::StreetTile_t t;
  t.name = ImageName(1);
  t.mapNumber = 1;
  t.year = 2005;
  t.streets = {"ELM ST", "OAK ST"};
  t.links = {{0, true, adr::OddEven(1, 19, 2, 20), 2, 1, {}}};
  t.moreNames = {{1}};
  t.adjust = [flagged](Tile_t& tile, LabelSection_t& labels) {
    // Every city of the tile lies in the region NORTH of the country LAND.
    PlaceTables_t places;
    places.countries = {{labels.Add("LAND")}};
    places.regions = {{1, labels.Add("NORTH")}};
    uint32_t const town = labels.Add("TOWN");
    for (int i = 0; i < 20; ++i) {
      City_t c;
      c.label = town, c.parent = 1;
      places.cities.push_back(c);
    }
    AddPlaceTables(tile, places);
    FinderSection_t f;
    f.suffixChars = 1;
    f.postalCodes = {labels.Add("AB1")};
    FinderRecord_t r;
    r.flag = flagged;
    r.postalCode = 1;
    // The road's first point: (-600, -300) level units from the subdivision centre.
    FinderEntry_t e;
    e.suffix = "X";
    e.lat = 0x100000 - 300 + 10, e.lon = 0x200000 - 600 + 10;
    r.entries = {e};
    f.records = {r};
    AddPostalCodeFinder(tile, f, 0);
  };
  return adr::BuildStreetTile(t);
}

// The index: state NORTH of map 1, whose street list holds ELM ST (and OAK ST with both);
// the postal code AB1 (after AA7, map 1's second, with decoy); a finder of the region (1:
// NORTH) at the tile's first finder record.
inline std::vector<uint8_t> Index(bool both, uint32_t region = 1, bool decoy = false) {
  using mdr::Product_t;
  Product_t p;
  p.mapIds = {1};
  auto name = [&p](std::string const& text) {
    uint32_t const at = p.Label(p.names.size());
    p.names.push_back(text);
    return at;
  };
  uint32_t const land = name("LAND"), north = name("NORTH");
  p.countries = {{1, 1, land}};
  p.states = {{1, 1, 1, north}};
  p.countryLists = {{1, 1, 0x10}};
  p.stateLists = {{1, 1, 1, 0x20}};
  p.stateSpellingFlags = 0x1 | 0x2;  // label and locality list start
  mdr::Spelling_t spelling;
  spelling.list = 1, spelling.label = north, spelling.locality = 1;
  p.stateSpellings = {spelling};
  adr::BuiltStreets_t const tile = StreetTile(true);
  p.streetFlags = 0;  // names read from the map
  mdr::Street_t elm;
  elm.map = 1, elm.mapLabel = tile.labels[0], elm.label = name("ELM ST");
  mdr::Street_t oak;
  oak.map = 1, oak.mapLabel = tile.labels[1], oak.label = name("OAK ST");
  p.streets = {elm, oak};
  p.stateLocalityFlags = 0;
  p.stateLocalities = both ? std::vector<mdr::Street_t>{elm, oak} : std::vector<mdr::Street_t>{elm};
  p.postalCodeFlags = 0x1 | 0x4;
  p.postalCodes = {{1, 1, name("AB1")}};
  if (decoy) p.postalCodes.insert(p.postalCodes.begin(), mdr::PostalCode_t{1, 2, name("AA7")});
  p.finderFlags = 0x1 | 0x2;
  p.finderBlockFlags = 0x3;
  p.finderBlocks = {{1, 0, region}};
  p.finders = {{0, 0, name("AB"), true}};
  p.stateFinderBits = 3;
  p.stateFinders = {1};
  return mdr::Build(p);
}

}  // namespace mpl_mdr_finder_family
