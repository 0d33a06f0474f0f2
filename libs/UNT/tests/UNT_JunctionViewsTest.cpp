// Junction views: the file's header, map and link records, the choice of file among a
// caller's enumeration, resources with their XOR mask (the unmasked SVG checked by xmllint),
// path lists of both kinds, image choice and level records, step walks over a routing graph
// written by the test map builder, and the path matched along a route. Golden bytes
// assembled by hand from the record layouts check the reader apart from the writer.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "GLO_SmartPtr.h"
#include "MDB_HostPort.h"
#include "MDB_JunctionViewFile.h"
#include "MDB_JunctionViewPaths.h"
#include "MDB_RoadGraph.h"
#include "MDB_Tile.h"
#include "MPL_HostPort.h"
#include "TLX_JunctionViewFile.h"
#include "TLX_MapBuilder.h"
#include "TLX_MapTileFolder.h"
#include "TLX_RoadGraph.h"
#include "TLX_TestFolder.h"

namespace unt_junction_views_test {

namespace mb = tlx::mapbuild;
namespace jcv = tlx::mapbuild::jcv;
using Bytes = std::vector<uint8_t>;

void Put(Bytes& b, std::size_t at, uint64_t v, uint32_t n) {
  if (b.size() < at + n) b.resize(at + n);
  for (uint32_t i = 0; i < n; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Junction-view files in a folder, offered one after the other by the file callback.
class JcvFolder_t : public tlx::test::TempFolder_t {
 public:
  JcvFolder_t() : tlx::test::TempFolder_t("unt_jcv_"), mHost(new MDB_user_hndl_type_struct) {
    mHost->folder = base::string::FromUtf8(Path().string() + "/");
  }
  ~JcvFolder_t() { MDB_jcv_close_wa(&wa); }
  JcvFolder_t(JcvFolder_t const&) = delete;
  JcvFolder_t& operator=(JcvFolder_t const&) = delete;

  std::string Add(Bytes const& bytes) {
    std::string const name = "F" + std::to_string(names.size()) + ".JCV";
    MakeFile(name, tlx::test::Bytes(bytes.begin(), bytes.end()));
    names.push_back(name);
    return name;
  }
  // Opens a file into the work area: the opener's status.
  unsigned Open(std::string const& name, MDB_jcv_wa_type* into) {
    MDB_jcv_close_wa(into);
    if (standard_fopen(mHost.Get(), &into->file, name.c_str()) != MDB_OK) return MDB_FAIL;
    return MDB_jcv_open_wa(into);
  }
  unsigned Open(Bytes const& bytes) { return Open(Add(bytes), &wa); }
  // Opens the file and reads the first path of the link of map 100: the first status that
  // is not 0.
  unsigned FirstPath(Bytes const& bytes, uint32_t link) {
    if (unsigned const s = Open(bytes)) return s;
    if (unsigned const s = find_map_rec(&wa, 100, &map)) return s;
    if (unsigned const s = mdb_jcv_find_info_for_link(&wa, &map, link, &info)) return s;
    return mdb_jcv_get_first_path_for_link(&info, &path);
  }

  static uint32_t FileCb(uint8_t first, MDB_jcv_wa_type* wa, void* user) {
    auto* f = static_cast<JcvFolder_t*>(user);
    f->next = first ? 0 : f->next + 1;
    ++f->calls;
    MDB_jcv_close_wa(wa);
    if (f->next >= f->names.size()) return MDB_NONE;
    return f->Open(f->names[f->next], wa);
  }

  MDB_jcv_wa_type wa;
  MDB_jcv_map_wa_type map;
  mdb_jcv_link_info_ws_tag_type info;
  mdb_jcv_path_info_ws_tag_type path;
  std::vector<std::string> names;
  std::size_t next = 0;
  uint32_t calls = 0;

 private:
  glo::SmartPtr_t<MDB_user_hndl_type_struct> mHost;
};

TEST(JunctionViewFile, GoldenHeaderMapAndLinkRecords) {
  // Header of 108 bytes; one map record of 12 bytes at 108 (id 0x64, lnk_base 0x10, link
  // width byte 0 = 9-bit links, 11-bit records, one-byte link start 0 and path start 0);
  // link section at 120 of 3 bytes: two records of 9 + 2 bits, link 3 -> path offset 1 and
  // link 7 -> 2; path section at 123 of 3 bytes; resources at 126: "abc" masked with 0x20.
  Bytes b(108, 0);
  Put(b, 0, 108, 2);
  std::memcpy(b.data() + 2, "TALVEX JCV", 10);
  Put(b, 12, 1, 2);
  std::memcpy(b.data() + 21, "golden-file!", 12);
  Put(b, 33, 108, 4);
  Put(b, 37, 12, 2);
  Put(b, 39, 12, 4);
  Put(b, 43, 0, 4);    // one-byte link width
  Put(b, 47, 126, 4);  // resources
  b[51] = 0;
  Put(b, 55, 4, 4);
  b[59] = 0x20;
  Put(b, 60, 120, 4);
  Put(b, 64, 3, 4);
  Put(b, 68, 123, 4);
  Put(b, 72, 3, 4);
  Bytes const tail = {0x64, 0, 0, 0, 0x10, 0, 0, 0, 11, 0, 0, 0,
                      // bits 0-8 link 3, 9-10 offset 1, 11-19 link 7, 20-21 offset 2
                      0x03, 0x3A, 0x20,
                      0x01, 0x01, 0x01,
                      0x07, 0x41, 0x42, 0x43};
  b.insert(b.end(), tail.begin(), tail.end());
  JcvFolder_t f;
  ASSERT_EQ(f.Open(b), MDB_OK);
  EXPECT_EQ(std::memcmp(f.wa.file_id, "golden-file!", 12), 0);
  EXPECT_EQ(f.wa.map_cnt, 1u);
  EXPECT_EQ(f.wa.res_bits, 3u);  // bit length of 4
  EXPECT_EQ(f.wa.dim_bits, 0u);
  MDB_jcv_map_wa_type map;
  ASSERT_EQ(find_map_rec(&f.wa, 0x64, &map), MDB_OK);
  EXPECT_EQ(map.lnk_base, 0x10u);
  EXPECT_EQ(map.lnk_bits, 9u);
  EXPECT_EQ(map.lnk_rec_bits, 11u);
  EXPECT_EQ(map.lnk_cnt, 2u);       // 24 bits / 11
  EXPECT_EQ(map.path_ofs_bits, 2u); // bit length of 3
  EXPECT_EQ(map.lnk_byte, 120u);
  EXPECT_EQ(map.path_base, 123u);
  EXPECT_EQ(find_map_rec(&f.wa, 0x65, &map), MDB_NONE);
  mdb_fbitbuf_tag_type fb;
  mdb_mbitbuf_multi_read_user_type hndl;
  uint32_t lnk = 0, ofs = 0;
  ASSERT_EQ(mdb_jcv_read_lnk_loc_rec(&map, 0, &fb, &hndl, &lnk, &ofs), MDB_OK);
  EXPECT_EQ(lnk, 0x13u);
  EXPECT_EQ(ofs, 124u);
  ASSERT_EQ(mdb_jcv_read_lnk_loc_rec(&map, 1, &fb, &hndl, &lnk, &ofs), MDB_OK);
  EXPECT_EQ(lnk, 0x17u);
  EXPECT_EQ(ofs, 125u);
  void* data = nullptr;
  uint32_t size = 0;
  ASSERT_EQ(MDB_jcv_get_svg_external_resource_data(&f.wa, 0, &data, &size, 0), MDB_OK);
  ASSERT_EQ(size, 3u);
  EXPECT_EQ(std::memcmp(data, "abc", 3), 0);
  std::free(data);
}

TEST(JunctionViewFile, HeaderLengthTagVersionAndResourceEnd) {
  JcvFolder_t f;
  jcv::File_t file = jcv::SampleFile();
  ASSERT_EQ(f.Open(jcv::BuildJcv(file)), MDB_OK);
  EXPECT_EQ(f.wa.dim_cnt, 2u);
  EXPECT_EQ(f.wa.dim_bits, 1u);
  f.wa.chosen_width = 5;
  file.headerLength = 94;  // the dimension table's fields lie past it
  ASSERT_EQ(f.Open(jcv::BuildJcv(file)), MDB_OK);
  EXPECT_EQ(f.wa.dim_tbl_ofs, 0u);
  EXPECT_EQ(f.wa.dim_cnt, 0u);
  EXPECT_EQ(f.wa.chosen_width, 0u);
  EXPECT_NE(f.wa.lvl_fmt, 0u);  // at 90, inside
  file = jcv::SampleFile();
  file.version = 2;
  EXPECT_EQ(f.Open(jcv::BuildJcv(file)), MDB_FAIL);
  Bytes bad = jcv::BuildJcv(jcv::SampleFile());
  bad[11] = 'X';
  EXPECT_EQ(f.Open(bad), MDB_FAIL);
  Bytes far = jcv::BuildJcv(jcv::SampleFile());
  Put(far, 55, 0x20000000, 4);
  far[51] = 2;  // 2^29 << 2 lies past 0x7FFFFFFF
  EXPECT_EQ(f.Open(far), MDB_FAIL);
  // No resources: one bit per resource index still.
  file = jcv::SampleFile();
  file.resources.clear();
  for (auto& m : file.maps) m.links.clear();
  ASSERT_EQ(f.Open(jcv::BuildJcv(file)), MDB_OK);
  EXPECT_EQ(f.wa.res_cnt, 0u);
  EXPECT_EQ(f.wa.res_bits, 1u);
  void* data = &f;
  EXPECT_EQ(MDB_jcv_get_svg_external_resource_data(&f.wa, 0, &data, nullptr, 0), MDB_FAIL);
  EXPECT_EQ(data, nullptr);
}

TEST(JunctionViewFile, ComparisonCallbacks) {
  MDB_jcv_img_cfg_tag_struct want, cand;
  want.width = 400, want.height = 300;
  cand.width = 800, cand.height = 480;
  EXPECT_EQ(MDB_jcv_img_cfg_compare_xaxis_stretch(&want, &cand, nullptr), 240u);  // e = 240, d = 60
  cand.day_night = 1;
  cand.lang = 3;
  EXPECT_EQ(MDB_jcv_img_cfg_compare_xaxis_stretch(&want, &cand, nullptr), 240u | 3u);
  EXPECT_EQ(MDB_jcv_img_cfg_compare_day_night_lang(&want, &cand, nullptr), 0xFFFFFFFFu);
  // y-axis: e = 800 x 300 / 480 = 500, d = 100.
  cand = MDB_jcv_img_cfg_tag_struct{};
  cand.width = 800, cand.height = 480;
  EXPECT_EQ(MDB_jcv_img_cfg_compare_yaxis_stretch(&want, &cand, nullptr), 400u);
  cand.width = 0;
  EXPECT_EQ(MDB_jcv_img_cfg_compare_xaxis_stretch(&want, &cand, nullptr), 0xFFFFFFFCu);
  MDB_jcv_img_cfg_tag_struct cfg;
  cfg.variant = 7, cfg.lang = 2, cfg.width = 9;
  MDB_jcv_init_img_cfg(&cfg);
  EXPECT_EQ(cfg.variant, 7u);
  EXPECT_EQ(cfg.lang, 0u);
  EXPECT_EQ(cfg.width, 0u);
}

// A file with map 100 whose single dimension record is the given size (none for 0 x 0).
Bytes SizedFile(char tag, uint32_t w, uint32_t h) {
  jcv::File_t file = jcv::SampleFile();
  file.fileId.fill(static_cast<uint8_t>(tag));
  file.dims.clear();
  if (w != 0) file.dims.emplace_back(w, h);
  return jcv::BuildJcv(file);
}

TEST(JunctionViewFile, FileChoiceAmongTheEnumeration) {
  JcvFolder_t f;
  jcv::File_t other;
  other.fileId.fill('O');
  jcv::Map_t m;
  m.mapId = 999;
  other.maps.push_back(m);
  f.Add(jcv::BuildJcv(other));         // 0: not the map
  f.Add(SizedFile('A', 400, 200));     // 1: stretch d = 100
  f.Add(SizedFile('B', 800, 600));     // 2: d = 0, the best
  f.Add(SizedFile('C', 1600, 1200));   // 3: d = 0 too, later
  MDB_jcv_map_wa_type map;
  // Without a size preference the first enumerated file with the map.
  ASSERT_EQ(MDB_jcv_find_jcv_map_wa(100, &f.wa, &map, JcvFolder_t::FileCb, &f), MDB_OK);
  EXPECT_EQ(f.wa.file_id[0], 'A');
  EXPECT_EQ(map.map_id, 100u);
  // The current file answers the next lookup without the enumeration.
  f.calls = 0;
  ASSERT_EQ(MDB_jcv_find_jcv_map_wa(200, &f.wa, &map, JcvFolder_t::FileCb, &f), MDB_OK);
  EXPECT_EQ(f.calls, 0u);
  EXPECT_EQ(MDB_jcv_find_jcv_map_wa(555, &f.wa, &map, JcvFolder_t::FileCb, &f), MDB_NONE);
  EXPECT_EQ(MDB_jcv_find_jcv_map_wa(555, &f.wa, &map, nullptr, nullptr), MDB_NONE);
  MDB_jcv_img_cfg_tag_struct want;
  want.width = 400, want.height = 300;
  want.compare = MDB_jcv_img_cfg_compare_xaxis_stretch;
  ASSERT_EQ(find_jcv_map_wa(100, &want, &f.wa, &map, JcvFolder_t::FileCb, &f), MDB_OK);
  EXPECT_EQ(f.wa.file_id[0], 'B');  // lower score; equal score of C keeps B
  EXPECT_EQ(f.wa.chosen_width, 400u);
  EXPECT_EQ(f.wa.chosen_height, 300u);
  // Only a file without dimension records has the map: it still qualifies.
  JcvFolder_t g;
  g.Add(jcv::BuildJcv(other));
  g.Add(SizedFile('N', 0, 0));
  ASSERT_EQ(find_jcv_map_wa(100, &want, &g.wa, &map, JcvFolder_t::FileCb, &g), MDB_OK);
  EXPECT_EQ(g.wa.file_id[0], 'N');
}

TEST(JunctionViewFile, ResourcesUnmaskAndDamagedLengths) {
  JcvFolder_t f;
  jcv::File_t file = jcv::SampleFile();
  file.resShift = 2;
  ASSERT_EQ(f.Open(jcv::BuildJcv(file)), MDB_OK);
  EXPECT_EQ(f.wa.res_mask, 0x5Au);
  uint32_t const first = 0;
  void* data = nullptr;
  uint32_t size = 0;
  ASSERT_EQ(MDB_jcv_get_svg_external_resource_data(&f.wa, first, &data, &size, 1), MDB_OK);
  std::string const svg(static_cast<char*>(data), size);
  std::free(data);
  EXPECT_EQ(svg, jcv::SampleSvg("day-en"));
  std::string const path = f.Path().string() + "/day.svg";
  std::ofstream(path, std::ios::binary) << svg;
  EXPECT_EQ(std::system(("xmllint --noout '" + path + "' 2>/dev/null").c_str()), 0);
  EXPECT_EQ(MDB_jcv_get_svg_external_resource_data(&f.wa, f.wa.res_cnt, &data, &size, 0), MDB_FAIL);
  // A length field claiming 2^29 - 1 bytes is refused before any buffer is made.
  Bytes damaged = jcv::BuildJcv(file);
  uint32_t const base = damaged[47] | damaged[48] << 8 | damaged[49] << 16 | damaged[50] << 24;
  Bytes const huge = jcv::VarSize(0x1FFFFFFF);
  std::copy(huge.begin(), huge.end(), damaged.begin() + base);
  ASSERT_EQ(f.Open(damaged), MDB_OK);
  uint32_t pos = 0;
  EXPECT_EQ(mdb_jcv_locate_resource(&f.wa, 0, &pos, &size), MDB_FAIL);
  data = &f;
  EXPECT_EQ(MDB_jcv_get_svg_external_resource_data(&f.wa, 0, &data, &size, 0), MDB_FAIL);
  EXPECT_EQ(data, nullptr);
}

TEST(JunctionViewPaths, PathListsOfBothKinds) {
  JcvFolder_t f;
  jcv::File_t const file = jcv::SampleFile();
  ASSERT_EQ(f.Open(jcv::BuildJcv(file)), MDB_OK);
  MDB_jcv_map_wa_type map;
  ASSERT_EQ(find_map_rec(&f.wa, 100, &map), MDB_OK);
  EXPECT_EQ(map.lnk_cnt, 2u);
  mdb_jcv_link_info_ws_tag_type info;
  EXPECT_EQ(mdb_jcv_find_info_for_link(&f.wa, &map, 0x1015, &info), MDB_NONE);
  // Only second-kind paths: none without the option.
  EXPECT_EQ(mdb_jcv_find_info_for_link(&f.wa, &map, 0x1020, &info), MDB_NONE);
  ASSERT_EQ(mdb_jcv_find_info_for_link(&f.wa, &map, 0x1010, &info), MDB_OK);
  mdb_jcv_path_info_ws_tag_type path;
  std::vector<uint32_t> nodes;
  for (uint32_t s = mdb_jcv_get_first_path_for_link(&info, &path); s != MDB_NONE;
       s = mdb_jcv_get_next_path_for_link(&info, &path)) {
    ASSERT_EQ(s, MDB_OK);
    nodes.push_back(path.start_node);
    if (path.start_node == 8) {
      EXPECT_EQ(path.path_no, 1u);
      EXPECT_EQ(path.path_flags & 0x13, 0x13);  // direction, position, attributes
      EXPECT_EQ(path.lat, 0x123456 << 4);
      EXPECT_EQ(path.lon, 0x654321 << 4);
      EXPECT_EQ(path.img_has_dim, 1u);
      EXPECT_EQ(path.variant_bits, 1u);
      EXPECT_EQ(path.attr_bits, 3u);
    }
    if (nodes.size() > 5) break;
  }
  EXPECT_EQ(nodes, (std::vector<uint32_t>{7, 8}));
  f.wa.use_kind2 = 1;
  ASSERT_EQ(mdb_jcv_find_info_for_link(&f.wa, &map, 0x1020, &info), MDB_OK);
  EXPECT_EQ(info.path_state, 2u);
  ASSERT_EQ(mdb_jcv_get_first_path_for_link(&info, &path), MDB_OK);
  EXPECT_EQ(path.start_node, 9u);
  EXPECT_EQ(path.path_kind, 1u);
  EXPECT_EQ(mdb_jcv_get_next_path_for_link(&info, &path), MDB_NONE);
  ASSERT_EQ(mdb_jcv_find_info_for_link(&f.wa, &map, 0x1010, &info), MDB_OK);
  nodes.clear();
  for (uint32_t s = mdb_jcv_get_first_path_for_link(&info, &path); s == MDB_OK;
       s = mdb_jcv_get_next_path_for_link(&info, &path)) {
    nodes.push_back(path.start_node);
    if (nodes.size() > 5) break;
  }
  EXPECT_EQ(nodes, (std::vector<uint32_t>{7, 8, 9}));
  // A path without steps: the walk reports 3 at once.
  mdb_jcv_path_adj_read_ws_tag_type walk;
  EXPECT_EQ(mdb_jcv_path_adj_read_init(&f.wa, &map, &path, nullptr, nullptr, &walk), MDB_NONE);
}

TEST(JunctionViewPaths, ImageChoiceAndLevels) {
  JcvFolder_t f;
  ASSERT_EQ(f.FirstPath(jcv::BuildJcv(jcv::SampleFile()), 0x1010), MDB_OK);
  mdb_jcv_path_info_ws_tag_type& path = f.path;
  // Entries (mode 1, lang 1), (mode 0, lang 1), (mode 1, lang 2) with a level record.
  struct Case_t {
    uint8_t day_night, lang;
    uint8_t chosenMode, chosenLang;
    char const* svg;
  };
  for (Case_t const& c : {Case_t{1, 1, 1, 1, "day-en"}, Case_t{0, 1, 0, 1, "night-en"},
                          Case_t{1, 2, 1, 2, "day-de"}, Case_t{1, 9, 1, 1, "day-en"}}) {
    SCOPED_TRACE(c.svg);
    MDB_jcv_img_cfg_tag_struct want;
    want.day_night = c.day_night;
    want.lang = c.lang;
    mdb_jcv_img_lvl_info_tag_type out;
    ASSERT_EQ(mdb_jcv_get_first_img_lvl_info(&f.wa, &path, &want, &out), MDB_OK);
    EXPECT_EQ(out.cfg.day_night, c.chosenMode);
    EXPECT_EQ(out.cfg.lang, c.chosenLang);
    std::vector<uint8_t> buf(out.res_size);
    mdb_jcv_img_lvl_rec_type lv[4];
    out.res_buf = buf.data();
    out.lvl_recs = lv;
    uint32_t const s = mdb_jcv_get_img_lvl(&f.wa, &out);
    EXPECT_EQ(std::string(buf.begin(), buf.end()), jcv::SampleSvg(c.svg));
    if (c.chosenLang == 2) {
      ASSERT_EQ(s, MDB_OK);
      ASSERT_EQ(out.lvl_cnt, 2u);
      EXPECT_EQ(lv[0].lvl_val1, 1u);
      EXPECT_EQ(lv[0].lvl_val2, 2u);
      EXPECT_EQ(lv[0].lvl_flag, 1u);
      EXPECT_EQ(lv[1].lvl_val1, 3u);
      EXPECT_EQ(lv[1].lvl_flag, 0u);
      out.lvl_recs = nullptr;
      EXPECT_EQ(mdb_jcv_get_img_lvl(&f.wa, &out), MDB_NONE);
    } else {
      EXPECT_EQ(s, MDB_OK);
      EXPECT_EQ(out.lvl_pos, 0xFFFFFFFFu);  // level field 0: none
    }
    // One group only.
    EXPECT_EQ(mdb_jcv_get_next_img_lvl_info(&f.wa, &path, &want, &out), MDB_NONE);
  }
}

uint32_t Flat(MDB_jcv_img_cfg_tag_struct const*, MDB_jcv_img_cfg_tag_struct const*, void* user) {
  ++*static_cast<int*>(user);
  return 0xFFFFFFFCu;
}

TEST(JunctionViewPaths, EqualScoresChooseTheGroupsFirst) {
  JcvFolder_t f;
  ASSERT_EQ(f.FirstPath(jcv::BuildJcv(jcv::SampleFile()), 0x1010), MDB_OK);
  mdb_jcv_link_info_ws_tag_type& info = f.info;
  mdb_jcv_path_info_ws_tag_type& path = f.path;
  ASSERT_EQ(mdb_jcv_get_next_path_for_link(&info, &path), MDB_OK);  // with attributes and dimensions
  int calls = 0;
  MDB_jcv_img_cfg_tag_struct want;
  want.lang = 1;
  want.compare = Flat;
  want.user = &calls;
  mdb_jcv_img_lvl_info_tag_type out;
  ASSERT_EQ(mdb_jcv_get_first_img_lvl_info(&f.wa, &path, &want, &out), MDB_OK);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(out.res_ndx, 0u);
  EXPECT_EQ(out.cfg.width, 800u);  // the first entry's dimension 1
  EXPECT_EQ(out.cfg.variant, 0u);
  // The second entry's variant attribute replaces the path's kind.
  want.compare = MDB_jcv_img_cfg_compare_xaxis_stretch;
  want.day_night = 0;
  ASSERT_EQ(mdb_jcv_get_first_img_lvl_info(&f.wa, &path, &want, &out), MDB_OK);
  EXPECT_EQ(out.cfg.day_night, 0u);
  EXPECT_EQ(out.cfg.variant, 1u);
  EXPECT_EQ(out.cfg.width, 400u);
}

class JunctionViewWalk_t : public ::testing::Test {
 public:
  ~JunctionViewWalk_t() override {
    mdb_fclose(&mNod.nod.file);
    mdb_fclose(&mNod.nod.file2);
  }
  void SetUp() override { Place(false); }
  // Writes and opens the star graph; with edge, node 6 lies on the map's edge.
  void Place(bool edge) {
    mdb_fclose(&mNod.nod.file);
    mdb_fclose(&mNod.nod.file2);
    mNod = MDB_rte_nod_wa_type{};
    mb::Tile_t tile;
    tile.name = "STAR";
    tile.roadGraph = jcv::StarGraph();
    mIds = mb::road::BuildNod(*tile.roadGraph).nodeIds;
    mNod.map_id = 100;
    mb::Built_t built = mb::Build(tile);
    if (edge) {
      Bytes const& nod = built.SubFile(".NOD");
      uint32_t const data = nod[103] | nod[104] << 8 | nod[105] << 16 | nod[106] << 24;
      uint32_t const at = data + (mIds[6] << tile.roadGraph->nodeShift);
      built.Patch(".NOD", at, {static_cast<uint8_t>(nod.at(at) | 0x08)});
    }
    mTiles.Place(built);
    ASSERT_EQ(MDB_open_nod_file(&mNod.nod, built.Name().c_str(), mTiles.Host(), nullptr, 0), 0u);
  }
  static uint32_t OpenNod(uint32_t map_id, MDB_rte_nod_wa_type** nod, void* user) {
    auto* t = static_cast<JunctionViewWalk_t*>(user);
    if (map_id != 100 && map_id != 200) return MDB_FAIL;
    *nod = &t->mNod;
    return MDB_OK;
  }
  Bytes File(std::vector<jcv::Path_t> const& paths) { return jcv::BuildJcv(jcv::PathsFile(paths)); }
  jcv::Path_t Path(std::vector<jcv::Bits_t> steps, uint8_t lang = 0) { return jcv::StepsPath(mIds[0], steps, lang); }

  std::vector<uint32_t> mIds;
  mb::TileFolder_t mTiles;
  MDB_rte_nod_wa_type mNod{};
};

TEST_F(JunctionViewWalk_t, StepsChooseAmongAdjacencies) {
  JcvFolder_t f;
  // Five ways out of node 0 take 3 bits; two at node 3 take 1; an index of 5 is refused.
  ASSERT_EQ(f.FirstPath(File({Path({jcv::StepIndex(2, 5), jcv::StepIndex(1, 2)}), Path({{5, 3}})}), 0x100), MDB_OK);
  MDB_jcv_map_wa_type& map = f.map;
  mdb_jcv_link_info_ws_tag_type& info = f.info;
  mdb_jcv_path_info_ws_tag_type& path = f.path;
  EXPECT_EQ(path.steps_end - path.steps_pos, 1u);  // 3 + 1 bits in one byte
  auto walk = std::make_unique<mdb_jcv_path_adj_read_ws_tag_type>();
  ASSERT_EQ(mdb_jcv_path_adj_read_init(&f.wa, &map, &path, OpenNod, this, walk.get()), MDB_OK);
  EXPECT_EQ(walk->adj_cnt, 5u);
  mdb_jcv_path_adj_info_tag_type step;
  ASSERT_EQ(mdb_jcv_path_adj_read_next(walk.get(), &step), MDB_OK);
  EXPECT_EQ(step.lnk_id, 0x120u);
  EXPECT_EQ(step.node_id, mIds[3]);
  EXPECT_EQ(step.dir, 1u);
  EXPECT_EQ(step.map_id, 100u);
  EXPECT_EQ(walk->adj_cnt, 2u);
  ASSERT_EQ(mdb_jcv_path_adj_read_next(walk.get(), &step), MDB_OK);
  EXPECT_EQ(step.lnk_id, 0x150u);
  EXPECT_EQ(step.node_id, mIds[6]);
  EXPECT_EQ(mdb_jcv_path_adj_read_next(walk.get(), &step), MDB_NONE);
  ASSERT_EQ(mdb_jcv_get_next_path_for_link(&info, &path), MDB_OK);
  ASSERT_EQ(mdb_jcv_path_adj_read_init(&f.wa, &map, &path, OpenNod, this, walk.get()), MDB_OK);
  uint8_t const ndx = walk->adj[3].adj_link_ndx;  // 0x130 within the node's block
  EXPECT_EQ(mdb_jcv_path_adj_read_next(walk.get(), &step), MDB_FAIL);
  // A last step given by link index: 9 bits, the direction and the link of the block.
  jcv::Path_t byLink = Path({jcv::StepIndex(0, 5), jcv::StepLink(ndx, false)});
  byLink.lastByLink = true;
  ASSERT_EQ(f.FirstPath(File({byLink}), 0x100), MDB_OK);
  ASSERT_EQ(mdb_jcv_path_adj_read_init(&f.wa, &map, &path, OpenNod, this, walk.get()), MDB_OK);
  ASSERT_EQ(mdb_jcv_path_adj_read_next(walk.get(), &step), MDB_OK);
  EXPECT_EQ(step.lnk_id, 0x100u);
  EXPECT_EQ(step.node_id, mIds[1]);
  ASSERT_EQ(mdb_jcv_path_adj_read_next(walk.get(), &step), MDB_OK);
  EXPECT_EQ(step.lnk_id, 0x130u);
  EXPECT_EQ(step.node_id, 0xFFFFFFFFu);
  EXPECT_EQ(step.dir, 0u);
  EXPECT_EQ(mdb_jcv_path_adj_read_next(walk.get(), &step), MDB_NONE);
}

TEST_F(JunctionViewWalk_t, EdgeCrossingIntoAnotherMapIsAStep) {
  // Node 6 on the edge: after it, 32 bits of map id and 24 of node id lead to node 1 of
  // "map 200" (the same graph here), where the last step takes its only way out.
  Place(true);
  JcvFolder_t f;
  jcv::Path_t p = Path({jcv::StepIndex(2, 5), jcv::StepIndex(1, 2), {200, 32}, {mIds[1], 24}});
  p.stepCnt = 3;
  ASSERT_EQ(f.FirstPath(File({p}), 0x100), MDB_OK);
  auto walk = std::make_unique<mdb_jcv_path_adj_read_ws_tag_type>();
  ASSERT_EQ(mdb_jcv_path_adj_read_init(&f.wa, &f.map, &f.path, OpenNod, this, walk.get()), MDB_OK);
  std::vector<std::array<uint32_t, 4>> steps;
  mdb_jcv_path_adj_info_tag_type step;
  uint32_t s;
  while ((s = mdb_jcv_path_adj_read_next(walk.get(), &step)) == MDB_OK && steps.size() < 8) {
    steps.push_back({step.map_id, step.node_id, step.lnk_id, step.dir});
  }
  EXPECT_EQ(s, MDB_NONE);
  uint32_t const none = 0xFFFFFFFFu;
  std::vector<std::array<uint32_t, 4>> const expected = {{100, mIds[3], 0x120, 1},
                                                         {100, mIds[6], 0x150, 1},
                                                         {200, mIds[1], none, 1},
                                                         {200, mIds[0], 0x100, 0}};
  EXPECT_EQ(steps, expected);
}

TEST_F(JunctionViewWalk_t, RouteChoosesThePathItMatches) {
  JcvFolder_t f;
  // Paths at node 0 arriving on 0x100: no steps (length 1), a wrong turn, one step, the
  // route's two steps, and one arriving the other way.
  f.Add(jcv::BuildJcv(jcv::StarPathsFile(mIds)));
  std::vector<mdb_jcv_rte_node_desc_type> const route = {
      {100, mIds[0], 0x100, 0x120, 0, 1}, {100, mIds[3], 0x120, 0x150, 1, 1}, {100, mIds[6], 0x150, 0xFFFFFFFF, 1, 0}};
  mdb_jcv_route_list_type list{route.data(), static_cast<uint32_t>(route.size())};
  mdb_jcv_get_path_for_rte_node_wa_tag_type ws;
  ws.jcv = &f.wa;
  ws.rte_pos = 0;
  ws.next_cb = mdb_jcv_route_list_next;
  ws.next_ud = &list;
  ws.node_cb = mdb_jcv_route_list_node;
  ws.node_ud = &list;
  ws.file_cb = JcvFolder_t::FileCb;
  ws.file_ud = &f;
  ws.open_nod_cb = OpenNod;
  ws.open_nod_ud = this;
  ASSERT_EQ(mdb_jcv_get_path_for_rte_node(&ws), MDB_OK);
  EXPECT_EQ(ws.match_len, 3u);
  EXPECT_EQ(ws.path_out.path_no, 3u);
  ASSERT_NE(f.wa.file, nullptr);  // the chosen file stays open in the caller's work area
  MDB_jcv_img_cfg_tag_struct want;
  want.lang = 4;
  mdb_jcv_img_lvl_info_tag_type out;
  ASSERT_EQ(mdb_jcv_get_first_img_lvl_info(&f.wa, &ws.path_out, &want, &out), MDB_OK);
  EXPECT_EQ(out.cfg.lang, 4u);
  // Leaving by 0x130 instead: only the path without steps matches.
  std::vector<mdb_jcv_rte_node_desc_type> other = route;
  other[0].out_lnk = 0x130;
  list.nodes = other.data();
  ASSERT_EQ(mdb_jcv_get_path_for_rte_node(&ws), MDB_OK);
  EXPECT_EQ(ws.match_len, 1u);
  EXPECT_EQ(ws.path_out.path_no, 0u);
  // A route arriving on a link without paths.
  other[0].in_lnk = 0x140;
  EXPECT_EQ(mdb_jcv_get_path_for_rte_node(&ws), MDB_NONE);
  // A map no file covers: the enumeration closed the caller's file, which the work area no
  // longer names.
  other[0].map_id = 555;
  EXPECT_EQ(mdb_jcv_get_path_for_rte_node(&ws), MDB_NONE);
  EXPECT_EQ(f.wa.file, nullptr);
}

}  // namespace unt_junction_views_test
