/*
 * Adds sorted streets to a search index product and writes the result as a file. AddStreets sorts
 * the entries by body, gives them labels, and derives from that one order the street table, the
 * locality lists and the optional key tables, so the entry numbers in them are 1-based positions
 * in the sorted entries. BuildStreets then lays out the product and adds the locality index, which
 * AddStreets leaves in StreetTables_t rather than in the product. The generator and the samples
 * feed both steps with repeatable names.
 */
#include "TLX_StreetIndex.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

namespace tlx_street_index {

using namespace tlx::mapbuild::mdr;

// A prefix longer than the name gives an empty body; without the clamp substr would throw.
std::string Body(StreetEntry_t const& e) { return e.name.substr(std::min<std::size_t>(e.prefix, e.name.size())); }

// Copies a street with the marks of its place in one list: the run-start mark on the first
// entry of each run of identical names, the body-group mark on the first of each body.
std::vector<Street_t> Marked(std::vector<Street_t> const& all, std::vector<StreetEntry_t> const& entries,
                             std::vector<uint32_t> const& list, bool runMarks) {
  std::vector<Street_t> out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    StreetEntry_t const& e = entries[list[i] - 1];
    Street_t s = all[list[i] - 1];
    // The neighbour comes from this list, not from the whole street table, so a street in the
    // middle of a run there can start a run in a city's list. A changed prefix starts a new run
    // even under the same name.
    bool const newRun = i == 0 || entries[list[i - 1] - 1].name != e.name || entries[list[i - 1] - 1].prefix != e.prefix;
    bool const newBody = i == 0 || Body(entries[list[i - 1] - 1]) != Body(e);
    // Bit 23 of the map label is the run mark and is cleared before it is set. The body mark does
    // not depend on runMarks.
    s.mapLabel &= 0x7FFFFFu;
    if (runMarks && newRun) s.mapLabel |= 0x800000u;
    s.flag = newBody;
    out.push_back(s);
  }
  return out;
}

}  // namespace tlx_street_index

namespace tlx::mapbuild::mdr {

StreetTables_t AddStreets(Product_t& p, std::vector<StreetEntry_t> entries, StreetLayout_t const& layout) {
  using namespace tlx_street_index;
  // The offsets below advance by the name's length plus 1, which relies on plain labels.
  if (p.labelCoding != 0) throw std::invalid_argument("streets need plain labels");
  // By body only: the order within a body group is the caller's (runs of one name adjacent).
  std::stable_sort(entries.begin(), entries.end(),
                   [](StreetEntry_t const& a, StreetEntry_t const& b) { return Body(a) < Body(b); });
  StreetTables_t t;
  t.streets = entries;
  uint32_t offset = p.Label(p.names.size());
  std::vector<uint32_t> perMap(p.mapIds.size() + 2, 0);
  std::vector<Street_t> streets;
  uint32_t label = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    StreetEntry_t const& e = entries[i];
    // Only the previous entry is compared, so one label per name depends on equal names being
    // adjacent; a name that returns later is stored again. A name of 9 characters moves the offset
    // by 10.
    if (i == 0 || entries[i - 1].name != e.name) {
      label = offset;
      p.names.push_back(e.name);
      offset += static_cast<uint32_t>(e.name.size() + 1);
    }
    Street_t s;
    s.map = e.map;
    // Each map counts its own streets from 0x100 up, so labels within a map differ. A map number
    // beyond the counters makes at() throw.
    s.mapLabel = 0x100 + perMap.at(e.map)++;
    s.label = label;
    s.byte = e.prefix;
    s.low = e.prefixCode;
    s.high = e.suffixCode;
    streets.push_back(s);
  }
  std::vector<uint32_t> all(entries.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint32_t>(i + 1);
  p.streets = Marked(streets, entries, all, layout.runMarks);
  uint32_t const marks = layout.runMarks ? 0x2 : 0;
  // The same settings sit at different bits in the street and the locality flags: the default
  // layout gives 0x6A3 here and 0xD7 below. The combined width has three bits in both, so it must
  // stay under 8.
  p.streetFlags = 0x1 | marks | 0x20 | (layout.combinedBytes << 6) | (layout.prefixBits << 9);
  p.cityLocalityFlags = p.stateLocalityFlags = p.countryLocalityFlags =
      0x1 | marks | 0x4 | (layout.combinedBytes << 3) | (layout.prefixBits << 6);
  // Each locality's list in record order of the localities, each sorted as the street table.
  auto lists = [&](std::size_t count, uint32_t StreetEntry_t::*field, std::vector<uint32_t>* flat,
                   std::vector<Street_t>* table, auto setFirst) {
    flat->clear(), table->clear();
    for (uint32_t loc = 1; loc <= count; ++loc) {
      std::vector<uint32_t> list;
      for (uint32_t i = 0; i < entries.size(); ++i) {
        // Going through the entries in table order keeps the list sorted. Locality 0 matches no
        // pass of the loop.
        if (entries[i].*field == loc) list.push_back(i + 1);
      }
      // Has to run before the inserts, as the first record is the size so far plus 1. Both vectors
      // grow in step, so the number fits either. After lists of 3 and 0 streets, the second
      // locality has 0 and the third starts at 4.
      setFirst(loc, list.empty() ? 0u : static_cast<uint32_t>(flat->size() + 1));
      std::vector<Street_t> const marked = Marked(streets, entries, list, layout.runMarks);
      flat->insert(flat->end(), list.begin(), list.end());
      table->insert(table->end(), marked.begin(), marked.end());
    }
  };
  // A city that is not a base row keeps its locality value, though streets naming it are still
  // appended to the lists.
  lists(p.cities.size(), &StreetEntry_t::city, &t.cityList, &p.cityLocalities,
        [&](uint32_t c, uint32_t first) { if (p.cities[c - 1].isBase) p.cities[c - 1].locality = first; });
  lists(p.stateSpellings.size(), &StreetEntry_t::state, &t.stateList, &p.stateLocalities,
        [&](uint32_t s, uint32_t first) { if (p.stateSpellings[s - 1].isBase) p.stateSpellings[s - 1].locality = first; });
  lists(p.countrySpellings.size(), &StreetEntry_t::country, &t.countryList, &p.countryLocalities,
        [&](uint32_t s, uint32_t first) {
          if (p.countrySpellings[s - 1].isBase) p.countrySpellings[s - 1].locality = first;
        });
  p.compactCityLocalities.clear(), p.compactStateLocalities.clear(), p.compactCountryLocalities.clear();
  if (!p.cities.empty()) p.cityFlags |= 0x100;
  if (!p.stateSpellings.empty()) p.stateSpellingFlags |= 0x2;
  if (!p.countrySpellings.empty()) p.countrySpellingFlags |= 0x2;
  // The locality index: one entry per distinct beginning of the bodies.
  if (layout.localityIndexKey != 0) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      std::string const key = Body(entries[i]).substr(0, layout.localityIndexKey);
      // Equal beginnings are adjacent in body order, so comparing with the last key is enough.
      // Bodies BACA, BADO and BERLIN at key length 2 give BA with 1 and BE with 3.
      if (t.localityKeys.empty() || t.localityKeys.back() != key) {
        t.localityKeys.push_back(key);
        t.localityFirst.push_back(static_cast<uint32_t>(i + 1));
      }
    }
  }
  if (layout.accelPrefix != 0) {
    AccelTable_t accel;
    accel.header = AccelHeader(layout.accelPrefix, RnumWidth(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
      std::string const key = Body(entries[i]).substr(0, layout.accelPrefix);
      if (accel.entries.empty() || accel.entries.back().prefix != key)
        accel.entries.push_back({key, static_cast<uint32_t>(i + 1)});
    }
    p.accel.push_back(accel);
    // Taken after the push, the table number counts from 1. It goes into bits 2 to 4, which the
    // assignment of streetFlags above leaves clear.
    p.streetFlags |= (static_cast<uint32_t>(p.accel.size()) & 7) << 2;
  }
  return t;
}

// Pass the product, tables and layout of one AddStreets call: the keys were cut to that layout's
// key length.
Bytes BuildStreets(Product_t const& p, StreetTables_t const& t, StreetLayout_t const& layout) {
  File_t file = Layout(p);
  if (layout.localityIndexKey != 0 && !t.localityKeys.empty()) {
    unsigned const width = RnumWidth(p.streets.size());
    Table_t index;
    index.recSize = layout.localityIndexKey + width;
    index.flags = layout.localityIndexKey << 8;
    for (std::size_t i = 0; i < t.localityKeys.size(); ++i) {
      std::string key = t.localityKeys[i];
      // Bodies shorter than the key are filled up with zero bytes, so that each record keeps the
      // fixed size recSize.
      key.resize(layout.localityIndexKey, '\0');
      index.data.insert(index.data.end(), key.begin(), key.end());
      for (unsigned b = 0; b < width; ++b) index.data.push_back(static_cast<uint8_t>(t.localityFirst[i] >> (8 * b)));
    }
    file.tables[127] = index;
  }
  return Build(file);
}

Product_t GeneratedStreetProduct(uint32_t count, uint32_t maps, uint32_t seed, StreetLayout_t const& layout,
                                 StreetTables_t* tables) {
  static char const* const kSyllables[] = {"BA", "BER", "CA", "DEN", "DO", "EL", "FA", "GAR", "HOL", "IN",
                                           "KA",  "LIN", "MA", "MER", "NO", "OS", "PA", "RI",  "SAN", "TOR",
                                           "UL",  "VAL", "WE", "ZEN"};
  static char const* const kTypes[] = {" STREET", " ROAD", " LANE", " WAY", " AVENUE", ""};
  uint64_t state = seed * 2654435761u + 1;
  auto next = [&state](uint32_t n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // Takes the upper 31 bits, because the low bits of such a generator modulo 2^64 repeat after
    // short periods. n is the divisor, so maps must not be 0.
    return static_cast<uint32_t>((state >> 33) % n);
  };
  Product_t p;
  for (uint32_t m = 0; m < maps; ++m) p.mapIds.push_back(1001 + m);
  std::vector<StreetEntry_t> entries;
  std::unordered_set<std::string> seen;
  // count limits occurrences, not distinct names: a copy in a further map counts too, and the last
  // name may get fewer copies.
  while (entries.size() < count) {
    std::string name;
    unsigned const syllables = 2 + next(4);
    for (unsigned i = 0; i < syllables; ++i) name += kSyllables[next(24)];
    name += kTypes[next(6)];
    if (!seen.insert(name).second) continue;
    // Most names lie in one map, some run through two or three.
    uint32_t const copies = std::min<uint32_t>(1 + (next(8) == 0 ? 1 + next(2) : 0), maps);
    uint32_t const firstMap = next(maps);
    for (uint32_t c = 0; c < copies && entries.size() < count; ++c) {
      StreetEntry_t e;
      e.name = name;
      // copies is at most maps, so wrapping round gives different maps: of 3 maps, firstMap 2 with
      // two copies gives 3 and then 1. Pushed together, the copies stay adjacent through the
      // stable sort.
      e.map = 1 + (firstMap + c) % maps;
      entries.push_back(e);
    }
  }
  StreetTables_t t = AddStreets(p, std::move(entries), layout);
  if (tables != nullptr) *tables = std::move(t);
  return p;
}

std::vector<Bytes> StreetSampleFiles() {
  std::vector<Bytes> files;
  StreetLayout_t marks, plain, index, accel;
  plain.runMarks = false, plain.combinedBytes = 0;
  index.localityIndexKey = 2;
  accel.accelPrefix = 2;
  for (StreetLayout_t const& layout : {marks, plain, index, accel}) {
    // The sample product's cities and spellings over generated streets: every street lies
    // in the list of a city (by map), of that city's state and of its country.
    StreetTables_t generated;
    // The returned product is dropped; only the sorted entries are used, on top of SampleProduct.
    // The second sort leaves their order as it is.
    GeneratedStreetProduct(120, 3, 7, layout, &generated);
    Product_t p = SampleProduct();
    std::vector<StreetEntry_t> entries = generated.streets;
    uint32_t const cityOfMap[] = {3, 1, 8}, stateOfMap[] = {2, 3, 4}, countryOfMap[] = {4, 4, 3};
    for (StreetEntry_t& e : entries) {
      // Map 1 leads to city 3, state 2 and country 4. The generator was asked for 3 maps, so the
      // index stays inside the arrays.
      e.city = cityOfMap[e.map - 1], e.state = stateOfMap[e.map - 1], e.country = countryOfMap[e.map - 1];
    }
    StreetTables_t t = AddStreets(p, entries, layout);
    files.push_back(BuildStreets(p, t, layout));
  }
  return files;
}

}  // namespace tlx::mapbuild::mdr
