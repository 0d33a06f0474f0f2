// The traffic trimmer on files of the test map builder: what a trim keeps against a plain
// model of the references, the renumbering and the map table, a trim to all maps that gives
// the same bytes, empty results, progress and its stops, and the size estimate.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>

#include "TLX_TrfFamily.h"
#include "TRF_Trimmer.h"
#include "TrfTestSupport.h"

namespace trf_trimmer_test {

using trf_test_support::Bytes;
using trf_test_support::OpenTrf_t;
namespace fam = tlx::mapbuild::trf;

// What a trim must keep, from the model: the points on a selected map and everything they
// refer to, followed to the end.
struct Kept_t {
  std::vector<std::set<uint32_t>> points, roads;
};

Kept_t Closure(fam::Family_t const& f, std::set<uint32_t> const& maps) {
  Kept_t k;
  for (auto const& c : f.countries) {
    std::set<uint32_t> points, roads;
    std::vector<std::pair<char, int32_t>> todo;
    for (uint32_t i = 0; i < c.points.size(); ++i) {
      for (auto const& m : c.points[i].maps) {
        if (maps.count(m.map)) todo.emplace_back('p', static_cast<int32_t>(i));
      }
    }
    while (!todo.empty()) {
      auto const [kind, i] = todo.back();
      todo.pop_back();
      if (i < 0) continue;
      if (kind == 'p' && points.insert(static_cast<uint32_t>(i)).second) {
        auto const& p = c.points[static_cast<std::size_t>(i)];
        todo.insert(todo.end(), {{'p', p.pos}, {'p', p.neg}, {'r', p.road}});
      } else if (kind == 'r' && roads.insert(static_cast<uint32_t>(i)).second) {
        auto const& r = c.roads[static_cast<std::size_t>(i)];
        todo.insert(todo.end(), {{'r', r.pos}, {'r', r.neg}, {'p', r.loc}, {'r', r.parent}});
      }
    }
    k.points.push_back(points);
    k.roads.push_back(roads);
  }
  return k;
}

struct Progress_t {
  std::vector<unsigned> calls;
  int stop_at = -1;      // answer false on this call
  int throw_at = -1;     // throw a std::runtime_error on this call
  static bool Callback(uint8_t percent, void* data) {
    auto* p = static_cast<Progress_t*>(data);
    p->calls.push_back(percent);
    if (static_cast<int>(p->calls.size()) == p->throw_at) throw std::runtime_error("cancelled");
    return static_cast<int>(p->calls.size()) != p->stop_at;
  }
};

// The model country of an output country, by its 8-bit code.
std::size_t ModelCountry(fam::Family_t const& f, trf_cntry_tbl_rec_type const& rec) {
  for (std::size_t c = 0; c < f.countries.size(); ++c) {
    if (f.countries[c].code8 == rec.extended_country_code) return c;
  }
  return f.countries.size();
}

// The source trimmed to the given maps and opened by the engine; null when nothing was written.
std::unique_ptr<OpenTrf_t> TrimmedTo(OpenTrf_t& src, std::vector<uint32_t> const& ids) {
  trf::Trimmer_t trimmer(src.wa);
  trimmer.TrimTrf(src.PathOf("OUT.TRF"), ids, nullptr, nullptr);
  if (trimmer.is_empty) return nullptr;
  return std::make_unique<OpenTrf_t>(src.ReadFile("OUT.TRF"));
}

TEST(TrfTrimmer, TrimToTwoMapsKeepsTheClosureRenumbered) {
  fam::Family_t f = fam::MakeFamily({2, 40, 6, 141});
  OpenTrf_t src(fam::BuildFamily(f));
  std::set<uint32_t> const selected_maps{2, 5};
  Kept_t const kept = Closure(f, selected_maps);
  std::unique_ptr<OpenTrf_t> const trimmed = TrimmedTo(src, {f.mapIds[5], f.mapIds[2]});
  ASSERT_NE(trimmed, nullptr);
  OpenTrf_t& out = *trimmed;
  trf_test_support::Dump_t d;
  trf_test_support::ReadAll(out.wa, d);
  EXPECT_EQ(d.hdr.hdr_len, 73);
  EXPECT_EQ(d.hdr.flags, f.flags | 3u);
  // A kept location lies on an unselected map here: the map table begins with map id 0.
  EXPECT_EQ(d.mapIds, (std::vector<uint32_t>{0, f.mapIds[2], f.mapIds[5]}));
  uint32_t const width = trf::TRF_Reader_t::GetRequiredBytes(out.wa->info_data_size);
  auto map_start = [&](uint32_t k) {
    uint32_t v = 0;
    for (uint32_t i = 0; i < width; ++i) v |= uint32_t{out.wa->map_table[k * out.wa->map_record_size + i]} << (8 * i);
    return v;
  };
  ASSERT_EQ(d.countries.size(), 2u);
  uint32_t unselected_kept = 0;
  for (auto const& c : d.countries) {
    std::size_t const m = ModelCountry(f, c.rec);
    ASSERT_LT(m, f.countries.size());
    auto const& model = f.countries[m];
    // Dense renumbering in source order: the i-th record is the i-th kept one.
    std::vector<uint32_t> const points(kept.points[m].begin(), kept.points[m].end());
    std::vector<uint32_t> const roads(kept.roads[m].begin(), kept.roads[m].end());
    ASSERT_EQ(c.points.size(), points.size());
    ASSERT_EQ(c.roads.size(), roads.size());
    ASSERT_EQ(c.areas.size(), model.areas.size());  // every area of a kept country
    for (std::size_t i = 0; i < points.size(); ++i) {
      auto const& mp = model.points[points[i]];
      auto const& info = *c.pointInfos[i];
      ASSERT_EQ(c.points[i]->location_id, mp.id);
      EXPECT_EQ(c.points[i]->coord_1, mp.coord[0]);
      auto ref = [&](uint32_t r, int32_t expected, auto const& records, auto const& model_records) {
        ASSERT_EQ(r == trf::kNone, expected < 0);
        if (expected < 0) return;
        ASSERT_LT(r - 1, records.size());  // resolves inside the new file
        EXPECT_EQ(records[r - 1]->location_id, model_records[static_cast<std::size_t>(expected)].id);
      };
      ref(info.pos_loc_ref, mp.pos, c.points, model.points);
      ref(info.neg_loc_ref, mp.neg, c.points, model.points);
      ref(info.road_ref, mp.road, c.roads, model.roads);
      ref(info.area_ref, mp.area, c.areas, model.areas);
      std::vector<uint32_t> expected_maps, got_maps;
      for (auto const& mi : mp.maps) {
        if (selected_maps.count(mi.map)) expected_maps.push_back(f.mapIds[mi.map]);
      }
      for (auto const& mi : info.map_infos) got_maps.push_back(d.mapIds[mi.map_index]);
      EXPECT_EQ(got_maps, expected_maps) << "point " << mp.id;
      if (expected_maps.empty()) {
        // Kept for a reference only: in the range of map id 0, without map infos.
        ++unselected_kept;
        EXPECT_EQ(info.flags & 2, 0);
        uint32_t const at = out.wa->info_data_offset + c.rec.point_info_offset + c.points[i]->info_offset;
        EXPECT_LT(at, out.wa->info_data_offset + map_start(1));
      }
    }
    for (std::size_t i = 0; i < roads.size(); ++i) {
      auto const& mr = model.roads[roads[i]];
      auto const& info = *c.roadInfos[i];
      ASSERT_EQ(c.roads[i]->location_id, mr.id);
      if (mr.loc >= 0) {
        ASSERT_LT(info.loc_ref - 1, c.points.size());
        EXPECT_EQ(c.points[info.loc_ref - 1]->location_id, model.points[static_cast<std::size_t>(mr.loc)].id);
      }
      if (mr.parent >= 0) {
        ASSERT_LT(info.parent_road_ref, c.roads.size());
        EXPECT_EQ(c.roads[info.parent_road_ref]->location_id, model.roads[static_cast<std::size_t>(mr.parent)].id);
      }
      EXPECT_EQ(trf_test_support::LabelText(out.wa, (*info.main_labels[0])->label_id),
                f.texts[mr.main.entries[0].text].first);
    }
  }
  EXPECT_GT(unselected_kept, 0u);
}

TEST(TrfTrimmer, TrimToAllMapsGivesTheSameBytes) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    fam::Family_t const f = fam::MakeFamily({2, 40, 6, seed});
    Bytes const source = fam::BuildFamily(f);
    OpenTrf_t src(source);
    trf::Trimmer_t trimmer(src.wa);
    std::vector<uint32_t> ids = f.mapIds;
    std::reverse(ids.begin(), ids.end());
    trimmer.TrimTrf(src.PathOf("OUT.TRF"), ids, nullptr, nullptr);
    ASSERT_FALSE(trimmer.is_empty);
    EXPECT_EQ(src.ReadFile("OUT.TRF"), source) << "seed " << seed;
  }
}

// Road and area infos are written in the order the references reach them. Here the first
// point reaches the last road and the last area, whose infos are large: in the source they
// come last and every offset fits one byte; in the trimmed file they come first, and the
// last small info lies 256 bytes or more into its table.
TEST(TrfTrimmer, InfoOffsetsWidenWhenTheReferenceOrderNeedsIt) {
  fam::Family_t f;
  f.flags = 3;
  f.mapIds = {1000};
  f.texts.push_back({"A", false, ""});
  fam::FamilyCountry_t c;
  c.coordBits = 2;  // an area info without labels is 2 bytes
  uint32_t const roads = 201, areas = 128;
  for (uint32_t i = 0; i < roads; ++i) {
    fam::FamilyPoint_t p;
    p.id = static_cast<uint16_t>(i + 1);
    p.maps.emplace_back();
    p.road = static_cast<int32_t>(i == 0 ? roads - 1 : i - 1);
    if (i < areas) p.area = static_cast<int32_t>(i == 0 ? areas - 1 : i - 1);
    c.points.push_back(p);
  }
  fam::FamilyLabels_t many;
  many.present = true;
  many.entries.resize(200);  // 200 times the label at 0: 76 bytes
  for (uint32_t k = 0; k < roads; ++k) {
    c.roads.emplace_back();
    c.roads.back().id = static_cast<uint16_t>(k + 1);
    if (k + 1 == roads) c.roads.back().main = many;
  }
  for (uint32_t k = 0; k < areas; ++k) {
    c.areas.emplace_back();
    c.areas.back().id = static_cast<uint16_t>(k + 1);
    if (k + 1 == areas) c.areas.back().labels = many;
  }
  f.countries.push_back(c);
  OpenTrf_t src(fam::BuildFamily(f));
  trf_cntry_tbl_rec_type source;
  trf::TRF_Reader_t::ReadCountryRec(src.wa, 0, source);
  ASSERT_EQ(source.offset_widths >> 2, 0);  // one byte for road and for area info offsets
  trf::Trimmer_t trimmer(src.wa);
  trimmer.TrimTrf(src.PathOf("OUT.TRF"), f.mapIds, nullptr, nullptr);

  OpenTrf_t out(src.ReadFile("OUT.TRF"));
  trf_test_support::Dump_t d;
  trf_test_support::ReadAll(out.wa, d);
  ASSERT_EQ(d.countries.size(), 1u);
  auto const& got = d.countries[0];
  EXPECT_EQ((got.rec.offset_widths >> 2) & 3, 1);  // two bytes each now
  EXPECT_EQ((got.rec.offset_widths >> 4) & 3, 1);
  EXPECT_EQ(got.rec.road_record_size, 4);
  EXPECT_EQ(got.rec.area_record_size, 4);
  ASSERT_EQ(got.roads.size(), roads);
  ASSERT_EQ(got.areas.size(), areas);
  for (uint32_t k = 0; k < roads; ++k) {
    EXPECT_EQ(got.roads[k]->location_id, k + 1);
    EXPECT_EQ(got.roadInfos[k]->main_labels.size(), k + 1 == roads ? 200u : 0u) << "road " << k + 1;
  }
  for (uint32_t k = 0; k < areas; ++k) {
    EXPECT_EQ(got.areas[k]->location_id, k + 1);
    EXPECT_EQ(got.areaInfos[k]->labels.size(), k + 1 == areas ? 200u : 0u) << "area " << k + 1;
  }
  for (uint32_t i = 0; i < roads; ++i) {
    ASSERT_LT(got.pointInfos[i]->road_ref - 1, roads);
    EXPECT_EQ(got.roads[got.pointInfos[i]->road_ref - 1]->location_id, i == 0 ? roads : i);
  }
}

TEST(TrfTrimmer, CountriesByCodeAndHeaderFlags) {
  fam::Family_t f = fam::MakeFamily({3, 30, 4, 9});
  std::swap(f.countries[0], f.countries[2]);
  f.countries[1].code6 = 1;  // same 4-bit code, lower 6-bit code than the others
  f.countries[1].code4 = 2;  // and a lower 4-bit code still
  f.flags = 0xFFFFFF80u | 2u | 5u << 2;
  OpenTrf_t src(fam::BuildFamily(f));
  trf::Trimmer_t trimmer(src.wa);
  trimmer.TrimTrf(src.PathOf("OUT.TRF"), f.mapIds, nullptr, nullptr);
  OpenTrf_t out(src.ReadFile("OUT.TRF"));
  trf_test_support::Dump_t d;
  trf_test_support::ReadAll(out.wa, d);
  EXPECT_EQ(d.hdr.flags, 3u | 5u << 2);
  ASSERT_EQ(d.countries.size(), 3u);
  std::vector<std::tuple<int, int, int>> codes;
  for (auto const& c : d.countries) codes.emplace_back(c.rec.country_code, c.rec.location_table_number, c.rec.extended_country_code);
  EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
  EXPECT_EQ(std::get<0>(codes[0]), 2);
  // Road references are plain indices now; every road kept keeps its location.
  for (auto const& c : d.countries) {
    auto const& model = f.countries[ModelCountry(f, c.rec)];
    for (std::size_t i = 0; i < c.roads.size(); ++i) {
      ASSERT_LT(c.roadInfos[i]->loc_ref - 1, c.points.size());
      EXPECT_EQ(c.points[c.roadInfos[i]->loc_ref - 1]->location_id,
                model.points[static_cast<std::size_t>(model.roads[i].loc)].id);
    }
  }
}

TEST(TrfTrimmer, EmptyResults) {
  fam::Family_t f = fam::MakeFamily({2, 20, 3, 5});
  f.mapIds.push_back(5000);  // a map without any location
  OpenTrf_t src(fam::BuildFamily(f));
  trf::Trimmer_t trimmer(src.wa);
  for (std::vector<uint32_t> const& ids : {std::vector<uint32_t>{1, 2}, std::vector<uint32_t>{}, std::vector<uint32_t>{5000}}) {
    Progress_t progress;
    trimmer.TrimTrf(src.PathOf("OUT.TRF"), ids, &Progress_t::Callback, &progress);
    EXPECT_TRUE(trimmer.is_empty);
    EXPECT_FALSE(std::filesystem::exists(src.folder.Path() / "OUT.TRF"));
    ASSERT_FALSE(progress.calls.empty());
    EXPECT_EQ(progress.calls.back(), 100u);
  }
}

TEST(TrfTrimmer, ProgressAndStops) {
  fam::Family_t const f = fam::MakeFamily({2, 40, 6, 8});
  OpenTrf_t src(fam::BuildFamily(f));
  trf::Trimmer_t trimmer(src.wa);
  std::vector<uint32_t> const ids{f.mapIds[1]};
  Progress_t progress;
  trimmer.TrimTrf(src.PathOf("OUT.TRF"), ids, &Progress_t::Callback, &progress);
  ASSERT_EQ(progress.calls.size(), 41u);
  EXPECT_EQ(progress.calls[39], 100u);
  EXPECT_EQ(progress.calls[40], 100u);
  EXPECT_TRUE(std::is_sorted(progress.calls.begin(), progress.calls.end()));
  EXPECT_EQ(progress.calls[19], 50u);

  Progress_t stop;
  stop.stop_at = 10;
  EXPECT_THROW(trimmer.TrimTrf(src.PathOf("STOP.TRF"), ids, &Progress_t::Callback, &stop), trf::Abort_t);
  EXPECT_EQ(stop.calls.size(), 10u);
  // A stop in the final report, after the file is written.
  Progress_t late;
  late.stop_at = 41;
  EXPECT_THROW(trimmer.TrimTrf(src.PathOf("LATE.TRF"), ids, &Progress_t::Callback, &late), trf::Abort_t);
  Progress_t own;
  own.throw_at = 5;
  EXPECT_THROW(trimmer.TrimTrf(src.PathOf("OWN.TRF"), ids, &Progress_t::Callback, &own), std::runtime_error);

  // The source may be trimmed again after those.
  trimmer.TrimTrf(src.PathOf("AGAIN.TRF"), ids, nullptr, nullptr);
  EXPECT_EQ(src.ReadFile("AGAIN.TRF"), src.ReadFile("OUT.TRF"));
}

TEST(TrfTrimmer, NoPointLocationsReportsCompleteAtOnce) {
  fam::Family_t f = fam::MakeFamily({1, 8, 2, 4});
  f.countries[0].points.clear();
  for (auto& r : f.countries[0].roads) r.loc = -1;
  OpenTrf_t src(fam::BuildFamily(f));
  trf::Trimmer_t trimmer(src.wa);
  Progress_t progress;
  trimmer.TrimTrf(src.PathOf("OUT.TRF"), f.mapIds, &Progress_t::Callback, &progress);
  EXPECT_TRUE(trimmer.is_empty);
  EXPECT_EQ(progress.calls, std::vector<unsigned>{100});
}

TEST(TrfTrimmer, EstimateBoundsTheWrittenSize) {
  // Proportions of a real product: the location infos are the bulk of the file, roads and
  // areas are few, and locations rarely lie on two maps.
  fam::FamilyCounts_t counts{2, 3000, 10, 77};
  counts.roads = 60, counts.areas = 2, counts.secondMapEvery = 0;
  fam::Family_t const f = fam::MakeFamily(counts);
  OpenTrf_t src(fam::BuildFamily(f));
  trf::Trimmer_t trimmer(src.wa);
  std::mt19937 rng(20);
  for (int round = 0; round < 20; ++round) {
    std::vector<uint32_t> ids;
    for (uint32_t id : f.mapIds) {
      if (rng() % 3 == 0) ids.push_back(id);
    }
    if (ids.empty()) ids.push_back(f.mapIds[rng() % f.mapIds.size()]);
    uint32_t const estimate = trimmer.EstimateSize(ids);
    trimmer.TrimTrf(src.PathOf("OUT.TRF"), ids, nullptr, nullptr);
    ASSERT_FALSE(trimmer.is_empty);
    EXPECT_GE(estimate, std::filesystem::file_size(src.folder.Path() / "OUT.TRF")) << "round " << round;
  }
}

// A header whose information size is smaller than what the map table gives a selected map
// (a damaged file; for the last map the remainder even runs below 0): the estimate stays
// within the whole file, padded.
TEST(TrfTrimmer, EstimateOfADamagedInformationSizeStaysWithinTheFile) {
  fam::Family_t const f = fam::MakeFamily(fam::FamilyCounts_t{2, 300, 10, 77});
  OpenTrf_t src(fam::BuildFamily(f));
  uint64_t const file = std::filesystem::file_size(src.folder.Path() / "SOURCE.TRF");
  trf::Trimmer_t trimmer(src.wa);
  src.wa->info_data_size = 1;
  for (uint32_t id : {f.mapIds.front(), f.mapIds.back()}) {
    SCOPED_TRACE(id);
    uint64_t const estimate = trimmer.EstimateSize({id});
    EXPECT_GT(estimate, 0u);
    EXPECT_LE(estimate, file * 11 / 10 + 1);
  }
}

TEST(TrfTrimmer, GoldenFileTrimmedToItsSecondMap) {
  OpenTrf_t src(trf_test_support::GoldenFile());
  trf::Trimmer_t trimmer(src.wa);
  std::vector<uint32_t> ids;
  trimmer.GetMapIds(ids);
  EXPECT_EQ(ids, (std::vector<uint32_t>{0x11, 0x22}));
  trimmer.TrimTrf(src.PathOf("OUT.TRF"), {0x22}, nullptr, nullptr);
  OpenTrf_t out(src.ReadFile("OUT.TRF"));
  trf_test_support::Dump_t d;
  trf_test_support::ReadAll(out.wa, d);
  EXPECT_EQ(d.mapIds, (std::vector<uint32_t>{0, 0x22}));
  auto const& c = d.countries[0];
  // Point 1 is on the map; point 0 is referred to by it and brings the road and the area.
  ASSERT_EQ(c.points.size(), 2u);
  ASSERT_EQ(c.roads.size(), 1u);
  EXPECT_EQ(c.pointInfos[0]->map_infos.size(), 0u);
  ASSERT_EQ(c.pointInfos[1]->map_infos.size(), 1u);
  EXPECT_EQ(d.mapIds[c.pointInfos[1]->map_infos[0].map_index], 0x22u);
  EXPECT_EQ(c.pointInfos[1]->map_infos[0].link_id, 0xFFu);
  EXPECT_EQ(c.roadInfos[0]->loc_ref, 2u);
  // The road main label may be a pair in this file: copied as its string and an empty one.
  uint32_t const main = (*c.roadInfos[0]->main_labels[0])->label_id;
  EXPECT_EQ(trf_test_support::LabelText(out.wa, main), "Main");
  EXPECT_EQ(trf_test_support::LabelText(out.wa, main + 5), "");
  EXPECT_EQ(trf_test_support::LabelText(out.wa, (*c.areaInfos[0]->labels[0])->label_id), "Zone");
}

// Location ids that fall as the index rises: the new tables are in ascending id order, so
// every reference, an area's parent too, must name the same record by its new index.
TEST(TrfTrimmer, ReferencesSurviveIdsInAnotherOrderThanTheTables) {
  fam::Family_t f = fam::MakeFamily({2, 40, 6, 141});
  for (auto& c : f.countries) {
    for (std::size_t i = 0; i < c.points.size(); ++i) c.points[i].id = static_cast<uint16_t>(500 - i);
    for (std::size_t i = 0; i < c.roads.size(); ++i) c.roads[i].id = static_cast<uint16_t>(500 - i);
    for (std::size_t i = 0; i < c.areas.size(); ++i) c.areas[i].id = static_cast<uint16_t>(500 - i);
  }
  OpenTrf_t src(fam::BuildFamily(f));
  std::unique_ptr<OpenTrf_t> const out = TrimmedTo(src, {f.mapIds[5], f.mapIds[2]});
  ASSERT_NE(out, nullptr);
  trf_test_support::Dump_t d;
  trf_test_support::ReadAll(out->wa, d);
  ASSERT_EQ(d.countries.size(), 2u);
  auto id_of = [](auto const& model_records, int32_t index) { return model_records[static_cast<std::size_t>(index)].id; };
  auto model_of = [](auto const& model_records, uint16_t id) { return &model_records[500u - id]; };
  uint32_t parents = 0;
  for (auto const& c : d.countries) {
    auto const& model = f.countries[ModelCountry(f, c.rec)];
    for (std::size_t k = 0; k < c.areas.size(); ++k) {
      auto const* ma = model_of(model.areas, c.areas[k]->location_id);
      ASSERT_EQ((c.areaInfos[k]->flags & 2) != 0, ma->parent >= 0);
      if (ma->parent < 0) continue;
      ++parents;
      ASSERT_LT(c.areaInfos[k]->parent_ref, c.areas.size());
      EXPECT_EQ(c.areas[c.areaInfos[k]->parent_ref]->location_id, id_of(model.areas, ma->parent)) << "area " << k;
    }
    for (std::size_t k = 0; k < c.points.size(); ++k) {
      auto const* mp = model_of(model.points, c.points[k]->location_id);
      auto const& info = *c.pointInfos[k];
      if (mp->pos >= 0) {
        EXPECT_EQ(c.points[info.pos_loc_ref - 1]->location_id, id_of(model.points, mp->pos));
      }
      if (mp->neg >= 0) {
        EXPECT_EQ(c.points[info.neg_loc_ref - 1]->location_id, id_of(model.points, mp->neg));
      }
      if (mp->area >= 0) {
        EXPECT_EQ(c.areas[info.area_ref - 1]->location_id, id_of(model.areas, mp->area));
      }
      if (mp->road >= 0) {
        EXPECT_EQ(c.roads[info.road_ref - 1]->location_id, id_of(model.roads, mp->road));
      }
    }
    for (std::size_t k = 0; k < c.roads.size(); ++k) {
      auto const* mr = model_of(model.roads, c.roads[k]->location_id);
      auto const& info = *c.roadInfos[k];
      if (mr->parent >= 0) {
        EXPECT_EQ(c.roads[info.parent_road_ref]->location_id, id_of(model.roads, mr->parent));
      }
      if (mr->loc >= 0) {
        EXPECT_EQ(c.points[info.loc_ref - 1]->location_id, id_of(model.points, mr->loc));
      }
    }
  }
  EXPECT_GT(parents, 0u);
}

}  // namespace trf_trimmer_test
