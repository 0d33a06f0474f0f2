// Traffic files for the traffic-file tests: the hand-assembled golden file, files opened by the
// map engine from a temporary folder, and a whole file read back record by record.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "MPL_TrafficMessaging.h"
#include "TLX_TestFolder.h"
#include "TLX_TestPaths.h"
#include "TLX_TrfFamily.h"
#include "TRF_InfoRecords.h"
#include "TRF_Locations.h"
#include "TRF_Reader.h"

namespace trf_test_support {

using Bytes = std::vector<unsigned char>;

inline Bytes GoldenFile() {
  auto const bytes = tlx::mapbuild::trf::ReadHexFile(tlx::test::SourceDir() + "/tests/data/trf/golden.hex");
  return Bytes(bytes.begin(), bytes.end());
}

// A traffic file opened by the engine from a folder of its own.
class OpenTrf_t {
 public:
  explicit OpenTrf_t(Bytes const& bytes) {
    traffic.Open(folder.MakeFile("SOURCE.TRF", bytes));
    wa = &traffic.WorkArea();
  }
  std::wstring PathOf(std::string const& name) const { return folder.PathOf(name); }
  Bytes ReadFile(std::string const& name) const { return folder.ReadFile(name); }

  tlx::test::TempFolder_t folder{"mic_trf_"};
  mpl::TrafficMessaging_t traffic;
  TRF_wa_type* wa = nullptr;
};

// Every record of a file as the library reads it.
struct Country_t {
  trf_cntry_tbl_rec_type rec;
  std::vector<std::unique_ptr<trf::LocationRecord_t>> points;
  std::vector<std::unique_ptr<trf::InfoTableRecord_t>> pointInfos;
  std::vector<std::unique_ptr<trf::RoadRecord_t>> roads;
  std::vector<std::unique_ptr<trf::InfoTableRoadRecord_t>> roadInfos;
  std::vector<std::unique_ptr<trf::AreaRecord_t>> areas;
  std::vector<std::unique_ptr<trf::InfoTableAreaRecord_t>> areaInfos;
};

struct Dump_t {
  trf::trf_pckd_trf_hdr_type hdr;
  std::vector<uint32_t> mapIds;
  trf::LabelSet_t labels;
  std::vector<Country_t> countries;
};

inline void ReadAll(TRF_wa_type* wa, Dump_t& d) {
  trf::TRF_Reader_t::ReadHeader(wa, d.hdr);
  trf::TRF_Reader_t::GetMapIdList(wa, d.mapIds);
  d.countries.resize(wa->country_count);
  for (uint16_t c = 0; c < wa->country_count; ++c) {
    Country_t& country = d.countries[c];
    trf::TRF_Reader_t::ReadCountryRec(wa, c, country.rec);
    for (uint32_t i = 0; i < country.rec.point_count; ++i) {
      country.points.push_back(std::make_unique<trf::LocationRecord_t>());
      country.points.back()->Init(wa, country.rec, i);
      country.pointInfos.push_back(std::make_unique<trf::InfoTableRecord_t>());
      country.pointInfos.back()->Init(wa, country.rec, *country.points.back(), d.labels);
    }
    for (uint32_t i = 0; i < country.rec.road_count; ++i) {
      country.roads.push_back(std::make_unique<trf::RoadRecord_t>());
      country.roads.back()->Init(wa, country.rec, i);
      country.roadInfos.push_back(std::make_unique<trf::InfoTableRoadRecord_t>());
      country.roadInfos.back()->Init(wa, country.rec, *country.roads.back(), d.labels);
    }
    for (uint32_t i = 0; i < country.rec.area_count; ++i) {
      country.areas.push_back(std::make_unique<trf::AreaRecord_t>());
      country.areas.back()->Init(wa, country.rec, i);
      country.areaInfos.push_back(std::make_unique<trf::InfoTableAreaRecord_t>());
      country.areaInfos.back()->Init(wa, country.rec, *country.areas.back(), d.labels);
    }
  }
}

// The text at a label id of an open file.
inline std::string LabelText(TRF_wa_type* wa, uint32_t label_id) {
  trf::BitReader_t bits;
  if (!bits.Init(wa->file, wa->label_data_offset + label_id)) return "?";
  std::string text;
  trf::TRF_Reader_t::ReadFileString(bits, text);
  return text;
}

}  // namespace trf_test_support
