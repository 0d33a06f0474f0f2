// The area walk from a thread's kept records against the walk that decodes every record:
// over generated tiles and a table of queries (filters, boxes, vertex requests, class fields,
// refinement, reads of other records between the calls, a bound that forgets on the way),
// every call gives the same status, the same record field by field (the record the filter
// refused and the one left at the end included), the same class fields and the same walk
// and cursor state in the work area.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "MDB_Areas.h"
#include "MDB_Geometry.h"
#include "MDB_KeptAreas.h"
#include "TLX_MapTileFolder.h"

namespace {

using namespace tlx::mapbuild;

// One call of the walk: its status, the record, the class fields and the work area's state.
std::string KeptSnapshot(unsigned status, mdb_ual_type_tag const& r, MDB_aux_info_tag_type const* aux,
                     MDB_work_area_tag_type const& a) {
  std::ostringstream os;
  MDB_lcl_field_type const& f = r.lcl_flds;
  os << status << " | " << r.type << ' ' << int{r.subtype} << ' ' << r.lctn << ' ' << r.lbl << " box " << r.bbox.north
     << ' ' << r.bbox.east << ' ' << r.bbox.south << ' ' << r.bbox.west << " fields " << int{f.mode} << ' '
     << f.style_pos << ' ' << f.hgtdepth_pos << ' ' << f.pos_c << ' ' << f.pos_d << ' ' << f.pos_e << ' ' << f.pos_f
     << ' ' << f.pos_g << ' ' << f.alias_pos << ' ' << f.clear_pos << ' ' << f.pos_h << ' ' << f.type_override << ' '
     << f.pos_i << ' ' << f.pos_j << ' ' << f.pos_k << " zone " << r.tz_ref << ' ' << int{r.pnt_data} << " [";
  for (scposn_type const& p : r.pnts) os << ' ' << p.lat << ',' << p.lon;
  os << " ]";
  if (aux != nullptr) {
    os << " aux " << int{aux->aux_class};
    for (uint8_t b : aux->data.raw) os << ' ' << int{b};
  }
  auto cursor = [&os](MDB_finfo_type const& c) { os << ' ' << c.start << ':' << c.cur << ':' << c.len << ':' << c.ndx; };
  os << " | " << a.area_lctn << ' ' << a.rgn_num << ' ' << a.sect_rgn << ' ' << int{a.xloc_loaded};
  cursor(a.xarea_sect);
  cursor(a.xarea_refn);
  cursor(a.area_sect);
  // The level walk and the loaded subdivision, which the kept step from one subdivision to
  // the next puts back.
  os << " | levels";
  for (uint32_t const l : a.lvl_rgn) os << ' ' << l;
  os << " | " << int{a.rgn_lvl} << ' ' << int{a.rgn_bits} << ' ' << a.rgn_off << ' ' << a.rgn_len << ' '
     << int{a.rgn_kinds} << ' ' << int{a.rgn_last} << ' ' << a.rgn_child << ' ' << a.rgn_lat << ' ' << a.rgn_lon << ' '
     << a.rgn_bbox.north << ' ' << a.rgn_bbox.east << ' ' << a.rgn_bbox.south << ' ' << a.rgn_bbox.west << ' '
     << int{a.refn_bits} << ' ' << a.rref_start << ' ' << a.rref_len << ' ' << a.rgn_file_sz;
  for (MDB_finfo_type const* c : {&a.pnt_sect, &a.ipnt_sect, &a.line_sect, &a.xline_sect, &a.xpnt_sect, &a.xline_refn,
                                  &a.xpnt_refn, &a.area_refn, &a.line_refn, &a.pnt_refn})
    cursor(*c);
  uint32_t words[sizeof(mdb_xloc_type) / 4];
  std::memcpy(words, &a.xloc, sizeof words);
  os << " | xloc";
  for (uint32_t const w : words) os << ' ' << w;
  return os.str();
}

struct KeptQuery_t {
  char const* name;
  std::function<void(MDB_work_area_tag_type&)> set;
  uint16_t request = 257;
  bool aux = true;
  // After every call: 1 a direct read of another record; 2 the box of another subdivision
  // (which loads it); 3 every seventh call, the exclusion box set or cleared; 4 at a
  // subdivision's end, its last-sibling flag changed by hand; 5 every fifth call, the vertex
  // request changed to 1 or back; 6 every third call, the walk's location set back by hand
  // to the record before the one returned (which the next call then returns again); 7 every
  // fourth call, the record's vertex vector shortened by one vertex (a caller reusing its
  // record for something else); 8 every fifth call inside a subdivision, the extended-area
  // section's start moved on by one byte and its length shortened by one by hand (its end
  // where it was), put back after the next call.
  int between = 0;
};

// The walk's next call: MDB_get_nxt_area, whose common step on processors with AVX-512 is
// the wide form, or the plain form that other processors take.
using KeptNext_t = unsigned (*)(MDB_work_area_tag_type*, mdb_ual_type_tag*, uint16_t, MDB_aux_info_tag_type*);
KeptNext_t gKeptNext = &MDB_get_nxt_area;

// The walk's calls, each as a snapshot.
std::vector<std::string> KeptWalk(MDB_work_area_tag_type& a, KeptQuery_t const& q) {
  q.set(a);
  if (q.between == 3) a.excl_bbox = kMdbEmptyBbox;  // as the walk before this one may have left it
  std::vector<std::string> out;
  mdb_ual_type_tag r, other;
  MDB_aux_info_tag_type aux;
  MDB_aux_info_tag_type* const x = q.aux ? &aux : nullptr;
  uint16_t request = q.request;
  unsigned s = MDB_get_1st_area(&a, &r, request, x);
  uint16_t shifted = 0;  // the subdivision whose section query 8 moved (0: none)
  for (int calls = 0;; ++calls) {
    out.push_back(KeptSnapshot(s, r, x, a));
    if (s != MDB_OK || calls > 100000) break;
    if (q.between == 1) {
      // The subdivision's first extended record, read directly: the walk's next call must
      // reload the cursors it moved.
      other.lctn = (r.lctn & 0xFFFF0000u) | kMdbLctnExt | 1;
      MDB_get_area(&a, &other, 257, nullptr);
    } else if (q.between == 2) {
      // Another subdivision loaded: the walk's next step must not take the work area for the
      // one it left.
      MDB_bbox_type box;
      MDB_get_rgn_bbox(&a, &box, static_cast<uint16_t>(1 + calls % a.subdiv_cnt));
    } else if (q.between == 3 && calls % 7 == 6) {
      // The loaded subdivision's box as the exclusion box, or none again: the next records are
      // tested against the boxes as they are now.
      bool const none = std::memcmp(&a.excl_bbox, &kMdbEmptyBbox, sizeof a.excl_bbox) == 0;
      a.excl_bbox = none ? a.rgn_bbox : kMdbEmptyBbox;
    } else if (q.between == 4 && (a.area_lctn >> 16) == 0) {
      // At a subdivision's end, its last-sibling flag changed by hand: the step to the next
      // subdivision follows the flag as it is now.
      a.rgn_last ^= 1;
    } else if (q.between == 5 && calls % 5 == 4) {
      // Another vertex request: the next record is read with it, not taken from records kept
      // under the one before.
      request = request == q.request ? 1 : q.request;
    } else if (q.between == 6 && calls % 3 == 2 && (r.lctn & kMdbLctnItem) > 1) {
      // The walk sent back by one record, also from a section's end: it goes on from there
      // through the same subdivision, not from where the kept walk stopped.
      a.area_lctn = r.lctn - 1;
    } else if (q.between == 7 && calls % 4 == 3 && !r.pnts.empty()) {
      // The next record's vertices go into a vector one vertex short of its count.
      r.pnts.pop_back();
    } else if (q.between == 8) {
      // The section's cursor as a caller may leave it: the next call goes on from the work
      // area as it is, not from the cursor the walk left (the section's start and length are
      // kept as they are, and the walk reads on in order).
      if (shifted != 0) {
        if (a.sect_rgn == shifted) a.xarea_sect.start -= 1, a.xarea_sect.len += 1;
        shifted = 0;
      } else if (calls % 5 == 4 && (a.area_lctn >> 16) != 0 && a.xarea_sect.len > 1) {
        a.xarea_sect.start += 1, a.xarea_sect.len -= 1;
        shifted = a.sect_rgn;
      }
    }
    s = gKeptNext(&a, &r, request, x);
  }
  return out;
}

// A one-level tile with two refinement bits: labels, subtypes, class fields, the zone field,
// several types; the third subdivision's last area lacks its refinement block (status 2).
Tile_t KeptVaried() {
  Tile_t t = FullTile("KEPT", {{0, false, 24, 1}});
  t.year = 2005;
  t.treHeaderLength = 188;
  t.rgnHeaderLength = 125;
  t.mapNumber = 0x55;
  t.rgnFlags = 1;
  t.extOffsetFlags = 2u << 11;
  for (int k = 0; k < 4; ++k) {
    Subdivision_t s;
    s.lon = 0x1000 * k, s.lat = -0x800 * k, s.halfWidth = 0x800, s.halfHeight = 0x800;
    for (int i = 0; i < 6; ++i) {
      Feature_t f;
      f.type = static_cast<uint8_t>(i % 3 == 0 ? 0x0D : 0x10 + i);
      f.subtype = static_cast<uint8_t>(i % 4);
      int32_t const d = 0x40 * i - 0x100;
      f.points = {{d, d}, {d + 0x30 + i, d}, {d + 0x30, d + 0x20 + k}, {d, d + 0x30}};
      if (i != 3) f.label = 0x1000u * static_cast<uint32_t>(i + 1) + static_cast<uint32_t>(k);
      if (i == 1) f.classFields = {0x05};  // a class byte without data
      if (i != 4) f.zone = static_cast<uint16_t>(k * 10 + i);
      if (!(k == 2 && i == 5)) f.refinement = EncodeRefinementFull({{1, 0}, {0, -1}, {1, 1}, {-1, 0}});
      s.extAreas.push_back(f);
    }
    t.subdivisions.push_back(s);
  }
  return t;
}

// KeptVaried with a field table of fields 1, 5 (two bytes) and 7 behind a one-byte local
// mask: areas with all three, the zone alone and none (kept in the short form), field 1 or 7
// alone (kept with the whole record image).
Tile_t KeptFields() {
  Tile_t t = KeptVaried();
  t.name = "KEPTF";
  t.extAreaTable[1] = (1u << 0) | (1u << 4) | (1u << 6) | (1u << 29);
  t.extAreaTable[2] = 1u << 2;
  int n = 0;
  for (Subdivision_t& s : t.subdivisions) {
    for (Feature_t& f : s.extAreas) {
      f.zone.reset();
      auto const z = static_cast<uint8_t>(7 * n);
      switch (n++ % 5) {
        case 0: f.localFields = {0x0F, 0x21, z, 0x01, 0x44}; break;
        case 1: f.localFields = {0x05, z, 0x02}; break;
        case 2: f.localFields = {0x03, 0x22}; break;
        case 3: f.localFields = {0x09, 0x45}; break;
        default: f.localFields = {0x01}; break;
      }
    }
  }
  return t;
}

// KeptFields with field 6 in place of field 7: field 6 is one of the middle local fields
// (pos_e to pos_i), which a kept record holds only when they are not the defaults, so areas
// with it are kept in the whole form and the others, field 1 and the zone alone among them,
// in the short one.
Tile_t KeptMiddleFields() {
  Tile_t t = KeptFields();
  t.name = "KEPTM";
  t.extAreaTable[1] = (1u << 0) | (1u << 4) | (1u << 5) | (1u << 29);
  return t;
}

// Restores the thread's bound when it goes.
struct KeptBudget_t {
  explicit KeptBudget_t(std::size_t bytes) : previous(mdb_kept_areas_budget(bytes)) {}
  ~KeptBudget_t() { mdb_kept_areas_budget(previous); }
  std::size_t previous;
};

// Both forms of the common step, each against the decoding walk; the plain one with the
// plain form of the step between kept subdivisions, the one the program chooses with its own.
class UntKeptAreasForms : public ::testing::TestWithParam<KeptNext_t> {
 protected:
  void SetUp() override {
    gKeptNext = GetParam();
    wideStep_ = mdb_kept_areas_wide_step(GetParam() != &mdb_kept_areas_plain_next);
  }
  void TearDown() override {
    gKeptNext = &MDB_get_nxt_area;
    mdb_kept_areas_wide_step(wideStep_);
  }
  bool wideStep_ = false;
};

INSTANTIATE_TEST_SUITE_P(Forms, UntKeptAreasForms, ::testing::Values(&MDB_get_nxt_area, &mdb_kept_areas_plain_next),
                         [](::testing::TestParamInfo<KeptNext_t> const& info) {
                           return std::string(info.index == 0 ? "Chosen" : "Plain");
                         });

TEST_P(UntKeptAreasForms, TheWalkFromKeptRecordsIsTheDecodingWalk) {
  // The boxes of the tile's areas, from a world walk: the point queries ask at their centres.
  std::vector<MDB_bbox_type> boxes;
  auto point = [&boxes](std::size_t k) {
    return [&boxes, k](MDB_work_area_tag_type& a) {
      MDB_bbox_type const& b = boxes[k % boxes.size()];
      auto const lat = static_cast<int32_t>((int64_t{b.north} + b.south) / 2);
      auto const lon = static_cast<int32_t>((int64_t{b.east} + b.west) / 2);
      a.srch_bbox = {lat, lon, lat, lon};
      a.area_filter = mpl::Filter_t(mpl::Filter_t::Inclusive);
      a.area_filter.insert(0x8D, 0);
    };
  };
  auto world = [](MDB_work_area_tag_type& a) {
    a.srch_bbox = kMdbWorldBbox;
    a.area_filter = mpl::Filter_t(mpl::Filter_t::Exclusive);
  };
  std::vector<KeptQuery_t> const queries = {
      {"world", world},
      {"world, no class fields", world, 257, false},
      // Without vertices a record has the invalid box, which no search box meets: the walk
      // reads every record and returns none.
      {"world, no vertices", world, 0},
      {"world, first vertex", world, 1},
      {"world, extra bits kept", world, 0x8000 | 257},
      {"world, reads between", world, 257, true, 1},
      {"world, other subdivisions loaded between", world, 257, true, 2},
      {"world, the exclusion box changed between", world, 257, true, 3},
      {"world, the last-sibling flag changed between", world, 257, true, 4},
      {"world, the vertex request changed between", world, 257, true, 5},
      {"world, the walk sent back between", world, 257, true, 6},
      {"world, the record's vertices shortened between", world, 257, true, 7},
      {"world, the section's cursor moved between", world, 257, true, 8},
      {"a point, inclusive filter", point(0)},
      {"another point", point(7)},
      {"a third point", point(100)},
      {"some types excluded",
       [](MDB_work_area_tag_type& a) {
         a.srch_bbox = kMdbWorldBbox;
         a.area_filter = mpl::Filter_t(mpl::Filter_t::Exclusive);
         a.area_filter.insert(0x91, 0);
         a.area_filter.insert(0x8D, 0);
         a.area_filter.insert(0x95, 0);  // the last record: the walk ends on a refused one
       }},
      {"an exclusion box",
       [](MDB_work_area_tag_type& a) {
         a.srch_bbox = kMdbWorldBbox;
         a.excl_bbox = {0x400000, 0x400000, -0x400000, -0x400000};
         a.area_filter = mpl::Filter_t(mpl::Filter_t::Exclusive);
       }},
  };
  Tile_t const tiles[] = {KeptVaried(),   KeptFields(), KeptMiddleFields(), RandomAreaTile(600, 4, 10, 5),
                          RandomAreaTile(300, 3, 20, 9)};
  std::size_t const budgets[] = {std::size_t{8} << 20, 6000};  // the second forgets on the way
  int fielded = 0;  // areas with local fields beside the zone reference, over all tiles
  int middle = 0;   // areas with a middle local field (field 6), over all tiles
  for (Tile_t const& tile : tiles) {
    Built_t const built = Build(tile);
    {
      KeptBudget_t const off(0);
      TileFolder_t folder;
      ASSERT_EQ(folder.Open(built), MDB_OK);
      MDB_work_area_tag_type& a = folder.Area();
      a.srch_bbox = kMdbWorldBbox;
      mdb_ual_type_tag r;
      boxes.clear();
      for (unsigned s = MDB_get_1st_area(&a, &r, 257, nullptr); s == MDB_OK;
           s = MDB_get_nxt_area(&a, &r, 257, nullptr)) {
        if (r.type == 0x8D) boxes.push_back(r.bbox);
        MDB_lcl_field_type const& f = r.lcl_flds;
        fielded += f.style_pos != 0xFFFFFFFFu && f.pos_d != 0xFFFFFFFFu && f.pos_c != 0xFFFFFFFFu ? 1 : 0;
        middle += f.pos_h != 0xFFFFFFFFu ? 1 : 0;
      }
      ASSERT_FALSE(boxes.empty());
    }
    int returned = 0;  // records the queries returned, over all of them
    for (KeptQuery_t const& q : queries) {
      SCOPED_TRACE(std::string(tile.name) + ": " + q.name);
      // The walks of the decoding reader, one after the other in one work area (a walk may
      // start from the state the one before it left).
      constexpr int kRounds = 3;
      std::vector<std::string> plains[kRounds];
      {
        KeptBudget_t const off(0);
        TileFolder_t folder;
        ASSERT_EQ(folder.Open(built), MDB_OK);
        for (std::vector<std::string>& plain : plains) plain = KeptWalk(folder.Area(), q);
      }
      for (std::string const& call : plains[0]) returned += call.rfind("0 |", 0) == 0 ? 1 : 0;
      for (std::size_t bytes : budgets) {
        KeptBudget_t const on(bytes);
        TileFolder_t folder;
        ASSERT_EQ(folder.Open(built), MDB_OK);
        // The first walk keeps what it decodes, the second reads it back and keeps the steps
        // from one subdivision to the next, which the third takes; then the other queries'
        // records are kept beside it.
        for (int round = 0; round < kRounds; ++round) {
          std::vector<std::string> const& plain = plains[round];
          std::vector<std::string> const kept = KeptWalk(folder.Area(), q);
          ASSERT_EQ(kept.size(), plain.size()) << bytes << " round " << round;
          for (std::size_t k = 0; k < kept.size(); ++k) ASSERT_EQ(kept[k], plain[k]) << bytes << " call " << k;
        }
      }
    }
    // Every query after the other in one work area, three times over: what the walks of one
    // query kept (the steps from one subdivision to the next among them) is not taken for
    // another's, whose boxes, filter, vertex request or work area differ.
    std::vector<std::string> plain, kept;
    {
      KeptBudget_t const off(0);
      TileFolder_t folder;
      ASSERT_EQ(folder.Open(built), MDB_OK);
      for (int round = 0; round < 3; ++round)
        for (KeptQuery_t const& q : queries) {
          folder.Area().excl_bbox = kMdbEmptyBbox;
          for (std::string& call : KeptWalk(folder.Area(), q)) plain.push_back(q.name + (" | " + call));
        }
    }
    {
      TileFolder_t folder;
      ASSERT_EQ(folder.Open(built), MDB_OK);
      for (int round = 0; round < 3; ++round)
        for (KeptQuery_t const& q : queries) {
          folder.Area().excl_bbox = kMdbEmptyBbox;
          for (std::string& call : KeptWalk(folder.Area(), q)) kept.push_back(q.name + (" | " + call));
        }
    }
    ASSERT_EQ(kept.size(), plain.size()) << tile.name;
    for (std::size_t k = 0; k < kept.size(); ++k) ASSERT_EQ(kept[k], plain[k]) << tile.name << " call " << k;
    EXPECT_GT(returned, 40) << tile.name;
  }
  EXPECT_GT(fielded, 0);
  EXPECT_GT(middle, 0);
}

// A step between subdivisions kept under one query's boxes is not taken by another's. The
// world walk keeps the step from the first subdivision to the second; a walk whose box holds
// the first subdivision alone ends there. At the first subdivision's end another tile is
// opened, read and closed, so that no span is the one served last and the step is looked up
// in the tile's own tables: it must not take the world walk's step to the second subdivision.
TEST(UntKeptAreas, AStepKeptUnderOtherBoxesIsNotTaken) {
  KeptQuery_t const world{"world", [](MDB_work_area_tag_type& a) {
                            a.srch_bbox = kMdbWorldBbox;
                            a.area_filter = mpl::Filter_t(mpl::Filter_t::Exclusive);
                          }};
  Built_t const built = Build(KeptVaried());
  auto walks = [&built, &world] {
    std::vector<std::string> out;
    TileFolder_t folder;
    EXPECT_EQ(folder.Open(built), MDB_OK);
    MDB_work_area_tag_type& a = folder.Area();
    for (int round = 0; round < 3; ++round) KeptWalk(a, world);
    // The first subdivision's box (centre 0, half sizes 0x800 units of its 24-bit level,
    // 0x80000 in the box's units) less a margin: it meets none of the others.
    a.srch_bbox = {0x70000, 0x70000, -0x70000, -0x70000};
    a.excl_bbox = kMdbEmptyBbox;
    mdb_ual_type_tag r;
    bool other = false;
    unsigned s = MDB_get_1st_area(&a, &r, 257, nullptr);
    for (int calls = 0; calls < 100; ++calls) {
      out.push_back(KeptSnapshot(s, r, nullptr, a));
      if (s != MDB_OK) break;
      if (!other && (a.area_lctn >> 16) == 0) {
        other = true;
        TileFolder_t second;
        EXPECT_EQ(second.Open(built), MDB_OK);
        second.Area().srch_bbox = kMdbWorldBbox;
        mdb_ual_type_tag o;
        EXPECT_EQ(MDB_get_1st_area(&second.Area(), &o, 257, nullptr), MDB_OK);
      }
      s = MDB_get_nxt_area(&a, &r, 257, nullptr);
    }
    EXPECT_TRUE(other);
    return out;
  };
  std::vector<std::string> plain;
  {
    KeptBudget_t const off(0);
    plain = walks();
  }
  std::vector<std::string> const kept = walks();
  ASSERT_GT(plain.size(), 2u);
  ASSERT_EQ(kept.size(), plain.size());
  for (std::size_t k = 0; k < kept.size(); ++k) EXPECT_EQ(kept[k], plain[k]) << k;
}

// A reopened tile is not answered from the records kept of the tile opened before it.
TEST(UntKeptAreas, ReopeningForgetsTheTileBefore) {
  KeptQuery_t const world{"world", [](MDB_work_area_tag_type& a) {
                        a.srch_bbox = kMdbWorldBbox;
                        a.area_filter = mpl::Filter_t(mpl::Filter_t::Exclusive);
                      }};
  // The same layout, one area moved by a unit: every table and length of the two is the same.
  Tile_t moved = KeptVaried();
  for (Delta_t& d : moved.subdivisions[1].extAreas[0].points) d.lon += 1;
  Built_t const first = Build(KeptVaried()), second = Build(moved);
  std::vector<std::string> want;
  {
    KeptBudget_t const off(0);
    TileFolder_t folder;
    ASSERT_EQ(folder.Open(second), MDB_OK);
    want = KeptWalk(folder.Area(), world);
  }
  TileFolder_t folder;
  ASSERT_EQ(folder.Open(first), MDB_OK);
  KeptWalk(folder.Area(), world);
  ASSERT_EQ(folder.Open(second), MDB_OK);
  std::vector<std::string> const got = KeptWalk(folder.Area(), world);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < got.size(); ++k) EXPECT_EQ(got[k], want[k]) << k;
}

// A subdivision's extended-type location record is read once and then kept beside its decoded
// record: every later read gives what the file gives (status, the area's location fields and
// its loaded flag), past the last subdivision too, and after a change to the tile's offsets
// table fields (made by hand) the record is read from the file again.
TEST(UntKeptAreas, KeptLocationRecordsAreTheFilesRecords) {
  auto snapshot = [](unsigned status, MDB_work_area_tag_type const& a) {
    std::ostringstream os;
    os << status << ' ' << int{a.xloc_loaded};
    uint32_t words[sizeof(mdb_xloc_type) / 4];
    std::memcpy(words, &a.xloc, sizeof words);
    for (uint32_t w : words) os << ' ' << w;
    return os.str();
  };
  Tile_t const tiles[] = {KeptVaried(), RandomAreaTile(600, 4, 10, 5)};
  for (Tile_t const& tile : tiles) {
    Built_t const built = Build(tile);
    TileFolder_t kept;
    ASSERT_EQ(kept.Open(built), MDB_OK);
    MDB_work_area_tag_type& a = kept.Area();
    int differing = 0;  // records that the change by hand changed
    std::vector<std::string> before;
    for (int round = 0; round < 3; ++round) {
      // Round 0 reads and keeps, round 1 is answered from the kept records; round 2 counts the
      // points' offsets in or out of every record.
      if (round == 2) a.ext_ofs_flags ^= 4;
      TileFolder_t fresh;
      ASSERT_EQ(fresh.Open(built), MDB_OK);
      MDB_work_area_tag_type& b = fresh.Area();
      if (round == 2) b.ext_ofs_flags ^= 4;
      for (uint16_t n = 0; n <= a.subdiv_cnt + 1; ++n) {
        std::string const want = snapshot(mdb_get_aux_lctn_rec(&b, n), b);
        ASSERT_EQ(snapshot(mdb_get_aux_lctn_rec(&a, n), a), want) << tile.name << " round " << round << " subdivision " << n;
        if (round == 0) before.push_back(want);
        if (round == 2) differing += want != before[n] ? 1 : 0;
      }
    }
    EXPECT_GT(differing, 0) << tile.name;
  }
}

// A tile opened after another in the same thread is never answered from what the thread
// kept of the one before. The second tile's offsets table lies past the end of its TRE
// sub-file, so that no subdivision's location record reads: the walk fails on entering its
// first subdivision and leaves no subdivision loaded, nothing kept and the walk's location at
// the query's start, the state the kept walk also has when it holds nothing. Every walk of
// it, in a work area of its own or in the one the first tile was read in, gives the
// decoding walk's answers (and none of the first tile's areas).
TEST(UntKeptAreas, ATileOpenedAfterAnotherIsNotAnsweredFromItsRecords) {
  KeptQuery_t const world{"world", [](MDB_work_area_tag_type& a) {
                            a.srch_bbox = kMdbWorldBbox;
                            a.area_filter = mpl::Filter_t(mpl::Filter_t::Exclusive);
                          }};
  KeptQuery_t const inclusive{"inclusive", [](MDB_work_area_tag_type& a) {
                                a.srch_bbox = kMdbWorldBbox;
                                a.area_filter = mpl::Filter_t(mpl::Filter_t::Inclusive);
                                a.area_filter.insert(0x8D, 0);
                              }};
  Built_t const first = Build(KeptVaried());
  Built_t damaged = Build(KeptVaried());
  damaged.Patch(".TRE", 124, {0xF0, 0xFF, 0xFF, 0x7F});
  auto walks = [&](bool sameArea) {
    std::vector<std::string> out;
    TileFolder_t folder;
    EXPECT_EQ(folder.Open(first), MDB_OK);
    for (int round = 0; round < 2; ++round) KeptWalk(folder.Area(), world);
    TileFolder_t other;
    TileFolder_t& second = sameArea ? folder : other;
    EXPECT_EQ(second.Open(damaged), MDB_OK);
    if (!sameArea) {
      EXPECT_EQ(MDB_close(&folder.Area()), MDB_OK);
    }
    for (KeptQuery_t const* q : {&inclusive, &world, &world}) {
      for (std::string const& call : KeptWalk(second.Area(), *q)) out.push_back(q->name + (" | " + call));
    }
    return out;
  };
  for (bool const sameArea : {false, true}) {
    SCOPED_TRACE(sameArea ? "the same work area" : "a work area of its own");
    std::vector<std::string> plain;
    {
      KeptBudget_t const off(0);
      plain = walks(sameArea);
    }
    std::vector<std::string> const kept = walks(sameArea);
    ASSERT_EQ(plain.size(), 3u);
    // Every walk fails on entering the first subdivision (status 1), as the decoding walk does.
    for (std::string const& call : plain) EXPECT_EQ(call.find(" | 1 | "), call.find(" | ")) << call;
    ASSERT_EQ(kept.size(), plain.size());
    for (std::size_t k = 0; k < kept.size(); ++k) EXPECT_EQ(kept[k], plain[k]) << k;
  }
}

}  // namespace
