// Companion city index tests: a first-layout search index made for them (cities with their
// street-location runs, state spellings with theirs, features), opened by the map engine
// with a Latin sort file, and an independent reader of the MD2 file written from its layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "GLO_SmartPtr.h"
#include "MDB_Frame.h"
#include "MDB_MdrFile.h"
#include "TLX_MapHost.h"
#include "TLX_SearchIndex.h"
#include "TLX_SortFile.h"
#include "TLX_TestFolder.h"

namespace mdr_md2_test {

using Bytes = std::vector<uint8_t>;

struct Run_t {
  std::string name;
  uint32_t first = 0;  // first street-location record, 0 none
};

// The index to make: street names per street-location record (one street record each).
struct IndexSpec_t {
  std::vector<uint32_t> mapIds = {1001, 1002, 1003};
  std::vector<Run_t> cities;
  std::vector<std::string> cityStreets;
  std::vector<Run_t> states;
  std::vector<std::string> stateStreets;
  std::vector<std::string> features;
  bool reduced = false;    // no label area (and no names anywhere)
  bool runMarks = false;   // the city street-location table carries run-start marks
  bool grouped = false;    // the city table's bit 4 (continuation cities)
  std::vector<bool> continuation;  // per city: name-start bit clear
};

inline Bytes MakeIndex(IndexSpec_t const& s) {
  namespace mb = tlx::mapbuild::mdr;
  mb::Product_t p;
  p.mapIds = s.mapIds;
  std::vector<std::string> names;
  auto name = [&names](std::string const& n) {
    names.push_back(n);
    return names.size() - 1;
  };
  std::vector<std::size_t> cityNames, streetNames, stateNames, stateStreetNames, featureNames;
  if (!s.reduced) {
    for (auto const& c : s.cities) cityNames.push_back(name(c.name));
    for (auto const& n : s.cityStreets) streetNames.push_back(name(n));
    for (auto const& n : s.stateStreets) stateStreetNames.push_back(name(n));
    for (auto const& c : s.states) stateNames.push_back(name(c.name));
    // A feature named as the one before it shares its label.
    for (std::size_t i = 0; i < s.features.size(); ++i)
      featureNames.push_back(i > 0 && s.features[i] == s.features[i - 1] ? featureNames.back() : name(s.features[i]));
  }
  p.names = names;
  std::vector<uint32_t> const offsets = mb::LabelOffsets(p);
  auto label = [&offsets](std::size_t n) { return offsets.at(n); };
  p.cityFlags = 0x100 | (s.reduced ? 0 : 0x8) | (s.grouped ? 0x10 : 0);
  for (std::size_t i = 0; i < s.cities.size(); ++i) {
    mb::City_t c;
    c.map = 1, c.number = static_cast<uint32_t>(i + 1);
    bool const cont = i < s.continuation.size() && s.continuation[i];
    c.mapLabel = cont ? 0x10 : 0x800010;
    if (!s.reduced) c.label = label(cityNames[i]);
    c.locality = s.cities[i].first;
    p.cities.push_back(c);
  }
  // Streets: first the city streets, then the state streets; a street starts a run where its
  // name differs from the one before it in its list.
  p.streetFlags = s.reduced ? 0 : 0x1;
  auto addStreets = [&](std::vector<std::string> const& list, std::vector<std::size_t> const& labels,
                        std::vector<mb::CompactLocality_t>& lloc) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      mb::Street_t st;
      st.map = 1;
      bool const starts = !s.reduced && (i == 0 || list[i] != list[i - 1]);
      st.mapLabel = starts ? 0x800000 : 0;
      if (!s.reduced) st.label = label(labels[i]);
      p.streets.push_back(st);
      lloc.push_back({static_cast<uint32_t>(p.streets.size()), 0});
    }
  };
  addStreets(s.cityStreets, streetNames, p.compactCityLocalities);
  addStreets(s.stateStreets, stateStreetNames, p.compactStateLocalities);
  p.cityLocalityFlags = 0x800 | (s.runMarks ? 0x2 : 0);
  p.stateLocalityFlags = 0x1000;
  p.compactSize = 3;
  p.stateSpellingFlags = 0x2 | (s.reduced ? 0 : 0x1);
  for (std::size_t i = 0; i < s.states.size(); ++i) {
    mb::Spelling_t sp;
    sp.list = 0, sp.locality = s.states[i].first;
    if (!s.reduced) sp.label = label(stateNames[i]);
    p.stateSpellings.push_back(sp);
  }
  p.featureFlags = 0x2;
  for (std::size_t i = 0; i < s.features.size(); ++i) {
    mb::Feature_t f;
    f.map = 1, f.point = static_cast<uint32_t>(i + 1);
    f.label = s.reduced ? 0 : label(featureNames[i]);
    p.features.push_back(f);
  }
  mb::File_t file = mb::Layout(p);
  file.sortId1 = 1;
  return mb::Build(file);
}

// An index written with a Latin sort file into a folder of its own and opened by the engine.
class OpenIndex_t {
 public:
  explicit OpenIndex_t(Bytes const& index) {
    MDB_init_mdr_work_area(&wa);
    folder.MakeFile("TEST.MDR", tlx::test::Bytes(index.begin(), index.end()));
    tlx::mapbuild::srt::File_t sort;
    sort.primary.push_back(tlx::mapbuild::srt::LatinTable(1));
    auto const srt = tlx::mapbuild::srt::Build(sort);
    folder.MakeFile("TEST.SRT", tlx::test::Bytes(srt.begin(), srt.end()));
    host = tlx::mapbuild::BundleHost(folder.Path());
    status = MDB_mdr_open(&wa, "TEST", "TEST", host.Get());
  }
  ~OpenIndex_t() { MDB_mdr_close(&wa); }
  OpenIndex_t(OpenIndex_t const&) = delete;
  OpenIndex_t& operator=(OpenIndex_t const&) = delete;

  tlx::test::TempFolder_t folder{"mic_md2_"};
  glo::SmartPtr_t<MDB_user_hndl_type_struct> host;
  MDB_mdr_work_area_type wa;
  unsigned status = 0;
};

// The MD2 file read back from its layout alone.
struct Md2File_t {
  struct Descriptor_t { uint32_t ofs = 0, size = 0, recSize = 0, flags = 0; };
  struct Accel_t { std::string prefix; uint32_t index = 0; };
  struct City_t { uint32_t body = 0, accel = 0; };

  explicit Md2File_t(Bytes const& b) : bytes(b) {}
  uint32_t U(std::size_t at, unsigned width = 4) const {
    uint32_t v = 0;
    for (unsigned i = 0; i < width; ++i) v |= uint32_t{bytes.at(at + i)} << (8 * i);
    return v;
  }
  Descriptor_t D(std::size_t at, bool flags = true) const {
    return {U(at), U(at + 4), U(at + 8), flags ? U(at + 12) : 0};
  }
  std::vector<uint32_t> U32s(Descriptor_t d) const {
    std::vector<uint32_t> v;
    for (uint32_t i = 0; i + 4 <= d.size; i += 4) v.push_back(U(d.ofs + i));
    return v;
  }
  std::vector<bool> Bits(std::size_t descriptor) const {
    Descriptor_t const d = D(descriptor, false);
    std::vector<bool> v;
    for (uint32_t i = 0; i < d.size * 8; ++i) v.push_back((bytes.at(d.ofs + i / 8) >> (i % 8)) & 1);
    return v;
  }
  std::vector<City_t> Cities() const {
    Descriptor_t const d = D(75);
    std::vector<City_t> v;
    for (uint32_t i = 0; i + 8 <= d.size; i += 8) v.push_back({U(d.ofs + i), U(d.ofs + i + 4)});
    return v;
  }
  std::vector<Accel_t> Accel(std::size_t descriptor) const {
    Descriptor_t const d = D(descriptor);
    std::vector<Accel_t> v;
    for (uint32_t i = 0; i + 7 <= d.size; i += 7) {
      std::string prefix(reinterpret_cast<char const*>(&bytes.at(d.ofs + i)), 3);
      prefix.resize(prefix.find('\0') == std::string::npos ? 3 : prefix.find('\0'));
      v.push_back({prefix, U(d.ofs + i + 3)});
    }
    return v;
  }

  Bytes bytes;
};

}  // namespace mdr_md2_test
