// The street sample of the index street tests: the sample product with six maps and about
// forty street entries whose name order is known by construction, in several layouts, with
// a small search state and a walk that records nearest, next and previous. Header-only
// support of the index tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "MDB_MdrRecords.h"
#include "MDB_MdrStreetSpellFind.h"
#include "TLX_StreetIndex.h"
#include "UNT_MdrFolder.h"

namespace unt_mdr_street_sample {

namespace mdr = tlx::mapbuild::mdr;

// Cities of the sample: 1 Frankfurt, 2 Kassel (Hesse), 3 Munich, 4 and 5 Neustadt (Bavaria,
// one run of identical cities), 6 Neustadt (Hesse), 7 Nuremberg, 8 Paris, 9 Versailles.
// State spellings: 2 Bavaria, 3 Hesse, 4 Ile-de-France; country spellings 3 France, 4
// Germany.
enum : uint32_t { kFrankfurt = 1, kKassel, kMunich, kNeustadt1, kNeustadt2, kNeustadt3, kNuremberg, kParis, kVersailles };
constexpr uint32_t kBavaria = 2, kHesse = 3, kIdf = 4, kFrance = 3, kGermany = 4;

inline mdr::StreetEntry_t In(std::string name, uint32_t map, uint32_t city, uint8_t prefix = 0, uint32_t pcode = 0,
                      uint32_t scode = 0) {
  mdr::StreetEntry_t e;
  e.name = std::move(name), e.map = map, e.city = city, e.prefix = prefix, e.prefixCode = pcode, e.suffixCode = scode;
  switch (city) {
    case kFrankfurt: case kKassel: case kNeustadt3: e.state = kHesse, e.country = kGermany; break;
    case kMunich: case kNeustadt1: case kNeustadt2: case kNuremberg: e.state = kBavaria, e.country = kGermany; break;
    case kParis: case kVersailles: e.state = kIdf, e.country = kFrance; break;
    default: break;
  }
  return e;
}

// The streets in body order (the builder sorts by body and keeps this order within a body).
inline std::vector<mdr::StreetEntry_t> Streets() {
  return {In("AVENUE DE PARIS", 3, kVersailles), In("AVENUE FOCH", 3, kParis),
          In("BAHNHOFSTRASSE", 1, kMunich), In("BAHNHOFSTRASSE", 2, kFrankfurt), In("BAHNHOFSTRASSE", 4, 0),
          In("BERGSTRASSE", 1, kNeustadt1), In("BERGSTRASSE", 2, kNeustadt3), In("DORFSTRASSE", 1, kNeustadt2),
          In("GARTENWEG", 1, kMunich), In("GARTENWEG", 5, 0),
          In("HAUPTSTRASSE", 1, kMunich), In("HAUPTSTRASSE", 2, kFrankfurt), In("HAUPTSTRASSE", 3, 0),
          In("HAUPTSTRASSE", 4, 0), In("HAUPTSTRASSE", 5, 0), In("HAUPTSTRASSE", 6, 0),
          In("HAUPTWEG", 2, kKassel), In("HEGELWEG", 2, kFrankfurt), In("KAISERSTRASSE", 2, kFrankfurt),
          In("KIRCHWEG", 1, kNeustadt1), In("KOENIGSTRASSE", 1, kNuremberg), In("LEOPOLDSTRASSE", 1, kMunich),
          In("MAINKAI", 2, kFrankfurt), In("MARIENPLATZ", 1, kMunich),
          // One body, five entries: prefix codes 2, 0, 2, 1, 0 and suffix codes 0, 1, 0, 0, 1.
          In("ALTER MUEHLWEG", 1, kMunich, 6, 2, 0), In("MUEHLWEG", 1, kMunich, 0, 0, 1),
          In("ALTER MUEHLWEG", 2, kFrankfurt, 6, 2, 0), In("AM MUEHLWEG", 2, kFrankfurt, 3, 1, 0),
          In("MUEHLWEG", 3, 0, 0, 0, 1),
          In("NEUHAUSER STRASSE", 1, kMunich), In("QUAI D'ORSAY", 3, kParis), In("RUE DE LA PAROISSE", 3, kVersailles),
          In("RUE DE RIVOLI", 3, kParis), In("RUE DU BAC", 3, kParis), In("SCHILLERSTRASSE", 1, kMunich),
          In("SCHILLERSTRASSE", 2, kFrankfurt), In("SCHILLERSTRASSE", 6, 0), In("SCHLOSSALLEE", 1, kNuremberg),
          In("ZEIL", 2, kFrankfurt)};
}

struct Variant_t {
  char const* name;
  mdr::StreetLayout_t layout;
};

inline std::vector<Variant_t> Variants() {
  mdr::StreetLayout_t marks;
  mdr::StreetLayout_t plain;
  plain.runMarks = false;
  mdr::StreetLayout_t index;
  index.localityIndexKey = 1;
  mdr::StreetLayout_t accel;
  accel.accelPrefix = 2;
  accel.runMarks = false;
  return {{"run marks", marks}, {"no run marks", plain}, {"locality index", index}, {"acceleration table", accel}};
}

// The sample product with six maps and these streets.
class Streets_t {
 public:
  explicit Streets_t(mdr::StreetLayout_t const& layout, bool countryLists = true, bool cityMarks = false) {
    mdr::Product_t p = mdr::SampleProduct();
    p.mapIds = {1001, 1002, 1003, 1004, 1005, 1006};
    // Equal names share one index label.
    p.cities[kNeustadt2 - 1].label = p.cities[kNeustadt3 - 1].label = p.cities[kNeustadt1 - 1].label;
    if (cityMarks) {
      // Runs of identical cities marked on their first city instead of found by comparison.
      p.cityFlags |= 0x10;
      for (uint32_t c : {kFrankfurt, kKassel, kMunich, kNeustadt1, kNeustadt3, kNuremberg, kParis, kVersailles})
        p.cities[c - 1].mapLabel |= 0x800000;
    }
    mTables = mdr::AddStreets(p, Streets(), layout);
    if (!countryLists) p.countrySpellingFlags &= ~0x2u;
    EXPECT_EQ(0u, mFolder.Open(mdr::BuildStreets(p, mTables, layout)));
  }
  MDB_mdr_work_area_type* Area() { return &mFolder.Area(); }
  mdr::StreetTables_t const& Tables() const { return mTables; }
  // The 1-based street number of the first entry with that name (and map, when given).
  uint32_t Number(std::string const& name, uint32_t map = 0) const {
    for (std::size_t i = 0; i < mTables.streets.size(); ++i) {
      if (mTables.streets[i].name == name && (map == 0 || mTables.streets[i].map == map))
        return static_cast<uint32_t>(i + 1);
    }
    return 0;
  }

 private:
  unt_test::MdrFolder_t mFolder;
  mdr::StreetTables_t mTables;
};

struct Search_t {
  char name[151] = {};
  MDB_mdr_street_sws_type sws;
  explicit Search_t(uint32_t flags = 0, uint32_t restriction = 0, uint32_t kind = 0) {
    sws.name = name, sws.name_size = sizeof(name), sws.flags = flags;
    sws.restriction = restriction, sws.restriction_kind = kind;
  }
  unsigned Nearest(MDB_mdr_work_area_type* wa, std::string const& text, uint32_t options = 0) {
    sws.name_len = static_cast<uint8_t>(text.size());
    return MDB_mdr_splfnd_nrst_street(wa, text.c_str(), &sws, options);
  }
};

// "NAME xCOUNT" for each step.
inline std::string Found(Search_t const& s) { return std::string(s.name) + " x" + std::to_string(s.sws.match_count); }

// Nearest, then next until code 3 (at most limit steps); the code of the nearest search
// stands first when it is not 0.
// Nearest, then next (or previous) until code 3 ("end") or for steps results.
inline std::vector<std::string> Walk(MDB_mdr_work_area_type* wa, Search_t& s, std::string const& text, bool back = false,
                              uint32_t options = 0, std::size_t steps = 60) {
  std::vector<std::string> out;
  unsigned const code = s.Nearest(wa, text, options);
  if (code != 0) return {"code " + std::to_string(code)};
  out.push_back(Found(s));
  while (out.size() < steps) {
    unsigned const c = back ? MDB_mdr_splfnd_prev_street(wa, &s.sws) : MDB_mdr_splfnd_nxt_street(wa, &s.sws);
    if (c != 0) {
      out.push_back(c == 3 ? "end" : "code " + std::to_string(c));
      break;
    }
    out.push_back(Found(s));
  }
  return out;
}

using Names_t = std::vector<std::string>;

}  // namespace unt_mdr_street_sample
