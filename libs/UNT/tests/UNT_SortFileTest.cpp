// The sort file: the header, both directories and the table headers, checked against a file
// assembled by hand, the choice of a table by identifier and version, the listing, and the
// opener of a tile's sort file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GLO_SmartPtr.h"
#include "MDB_Collation.h"
#include "MDB_SortFile.h"
#include "MDB_Tile.h"
#include "MPL_HostPort.h"
#include "MPL_MapsDatabase.h"
#include "TLX_MapBuilder.h"
#include "UNT_SortFolder.h"

namespace unt_sort_file_test {

using namespace tlx::mapbuild::srt;
using Bytes = std::vector<uint8_t>;

void Le(Bytes& b, uint64_t v, unsigned width) {
  for (unsigned i = 0; i < width; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// One primary table (identifier 1, version 1, code page 1252, one level of 8-bit primary
// weights and 4-bit others: 3-byte weight records, no contractions so no offset field:
// 4-byte index records) in which only 'a' weighs: 5 at level 0, 1 at level 1.
Bytes HandAssembled() {
  Bytes b;
  Le(b, 37, 2);                                                           // 0: header length
  for (char c : std::string("TALVEX SRT")) b.push_back(static_cast<uint8_t>(c));  // 2: tag
  Le(b, 1, 2);                                                            // 12: must be 1
  b.resize(21, 0);                                                        // 14: 7 bytes
  Le(b, 1, 2);                                                            // 21: one primary table
  Le(b, 37, 4);                                                           // 23: its directory at 37
  Le(b, 16, 2);                                                           // 27: 16-byte records
  Le(b, 0, 2);                                                            // 29: no secondary table
  Le(b, 53, 4);                                                           // 31: (after the primary)
  Le(b, 16, 2);                                                           // 35
  Le(b, 0x11110000, 4);                                                   // 37: first word
  Le(b, 0x22220000, 4);                                                   // 41: second word
  Le(b, 53, 4);                                                           // 45: table header at 53
  Le(b, 0, 4);                                                            // 49
  // 53: the table header, 92 bytes.
  Le(b, 92, 2), Le(b, 1, 2), Le(b, 1, 2), Le(b, 1252, 2), Le(b, 0, 4);    // length, id, version, code page, flags
  Le(b, 92, 4), Le(b, 255 * 4, 4), Le(b, 4, 4), Le(b, 0, 4);             // character index: 92, 1020, 4
  Le(b, 1112, 4), Le(b, 0, 4), Le(b, 3, 4), Le(b, 0, 4);                  // expansions at 92 + 1020, none
  Le(b, 1112, 4), Le(b, 0, 4);                                            // contractions, none
  Le(b, 0, 4), Le(b, 0, 4);                                               // pages 0 to 0
  Le(b, 1112, 4), Le(b, 0, 4), Le(b, 4, 4), Le(b, 0, 4);                  // page table: 4-byte records
  Le(b, 1112, 4), Le(b, 0, 4), Le(b, 4, 4), Le(b, 0, 4);                  // extended index
  // 145: the character index; record 0x60 ('a' - 1) holds flags 0 and the weights 05 01 00.
  Bytes index(255 * 4, 0);
  index[0x60 * 4 + 1] = 0x05;
  index[0x60 * 4 + 2] = 0x01;
  b.insert(b.end(), index.begin(), index.end());
  return b;
}

TEST(MdbSortFile, BuilderWritesTheHandAssembledFile) {
  Table_t t;
  t.flags = kLevels(1);
  t.chars['a'] = {{{5, 1, 0, 0, 0}}};
  File_t f;
  f.primary = {t};
  EXPECT_EQ(HandAssembled(), Build(f));
}

TEST(MdbSortFile, OpensTheHandAssembledFile) {
  unt_test::SortFolder_t folder;
  ASSERT_EQ(0u, folder.Open(HandAssembled(), 1, 1));
  MDB_srt_wa_tag_type const& a = folder.Area();
  EXPECT_EQ(53u, a.tbl_pos);
  EXPECT_EQ(1252, a.code_page);
  EXPECT_EQ(0u, a.tbl_flags);
  EXPECT_EQ(145u, a.ndx_pos);
  EXPECT_EQ(1020u, a.ndx_len);
  EXPECT_EQ(4u, a.ndx_rec_sz);
  EXPECT_EQ(53u + 1112u, a.exp_pos);
  EXPECT_EQ(0, a.exp_len);
  EXPECT_EQ(3u, a.exp_rec_sz);
  EXPECT_EQ(0, a.cnt_len);
  EXPECT_EQ(0x11110000u, a.dir_words[0]);
  EXPECT_EQ(0x22220000u, a.dir_words[1]);
  EXPECT_EQ(4u, a.page_rec_sz);
  EXPECT_EQ(4u, a.ext_rec_sz);
  mdb_srt_ndx_tbl_entry_type entry;
  ASSERT_EQ(0u, mdb_chr_get_ndx_info(&a, &entry, 'a' - 1));
  EXPECT_EQ(0, entry.flags);
  EXPECT_EQ(0, entry.cnt_pos);
  EXPECT_EQ(145u + 0x60 * 4 + 1, entry.wgt_pos);
}

TEST(MdbSortFile, ChoosesTheFirstTableOfTheIdentifierWithAtLeastTheVersion) {
  File_t f;
  f.primary = {LatinTable(2, 9), LatinTable(1, 3), LatinTable(1, 5)};
  f.primary[1].codePage = 0;
  f.primary[2].codePage = 1250;
  Bytes const bytes = Build(f);
  unt_test::SortFolder_t folder;
  struct Case {
    uint16_t id, version;
    unsigned status;
    uint16_t codePage;
    uint32_t firstWord;
  };
  Case const cases[] = {
      {1, 4, 0, 1250, 0x11110002},  // versions 3 and 5: 5
      {1, 2, 0, 1252, 0x11110001},  // the first, whose code page 0 reads as 1252
      {1, 5, 0, 1250, 0x11110002},
      {1, 6, 3, 0, 0},
      {3, 0, 3, 0, 0},
      {2, 9, 0, 1252, 0x11110000},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(c.status, folder.Open(bytes, c.id, c.version)) << c.id << " " << c.version;
    if (c.status != 0) continue;
    EXPECT_EQ(c.codePage, folder.Area().code_page) << c.id << " " << c.version;
    EXPECT_EQ(c.firstWord, folder.Area().dir_words[0]) << c.id << " " << c.version;
  }
}

TEST(MdbSortFile, SecondaryDirectoryKeepsItsCodePage) {
  File_t f;
  f.secondary = {LatinTable(4, 1)};
  f.secondary[0].codePage = 0;
  unt_test::SortFolder_t folder;
  ASSERT_EQ(0u, folder.Open(Build(f), 4, 1));
  EXPECT_EQ(0, folder.Area().code_page);
  EXPECT_EQ(0x22220000u, folder.Area().dir_words[0]);
  // By number: table 0 of the secondary directory; none beyond it; none in the primary one.
  MDB_srt_wa_tag_type& a = folder.Area();
  EXPECT_EQ(0u, mdb_open_srt_wa_by_ndx(&a, 0, 1));
  EXPECT_EQ(3u, mdb_open_srt_wa_by_ndx(&a, 1, 1));
  EXPECT_EQ(3u, mdb_open_srt_wa_by_ndx(&a, 0, 0));
}

TEST(MdbSortFile, DirectoryRecordsAreSteppedByTheirStoredSize) {
  File_t f;
  f.primaryRecordSize = 20;
  f.primary = {LatinTable(1, 1), LatinTable(6, 1)};
  unt_test::SortFolder_t folder;
  ASSERT_EQ(0u, folder.Open(Build(f), 6, 1));
  EXPECT_EQ(0x11110001u, folder.Area().dir_words[0]);
  // A record of 8 bytes holds no table position: the "table" at 0 is the file header itself,
  // which is no table of identifier 6.
  f.primaryRecordSize = 8;
  EXPECT_EQ(3u, folder.Open(Build(f), 6, 1));
}

TEST(MdbSortFile, ShortHeadersReadAsZero) {
  File_t f;
  f.headerLength = 29;  // ends before the secondary directory's fields
  f.primary = {LatinTable(1, 1)};
  f.secondary = {LatinTable(5, 1)};
  f.primary[0].headerLength = 24;  // no expansion, contraction or page fields
  unt_test::SortFolder_t folder;
  ASSERT_EQ(0u, folder.Open(Build(f), 1, 1));
  EXPECT_EQ(folder.Area().tbl_pos, folder.Area().cnt_pos);
  EXPECT_EQ(0, folder.Area().cnt_len);
  EXPECT_EQ(3u, folder.Open(Build(f), 5, 1));
}

TEST(MdbSortFile, RefusesWhatIsNoSortFile) {
  File_t good;
  good.primary = {LatinTable()};
  File_t wrongTag = good;
  wrongTag.tag = "TALVEX SRX";
  File_t wrongFormat = good;
  wrongFormat.format = 2;
  unt_test::SortFolder_t folder;
  EXPECT_EQ(1u, folder.Open(Build(wrongTag), 1, 1));
  EXPECT_EQ(1u, folder.Open(Build(wrongFormat), 1, 1));
  Bytes cut = Build(good);
  cut.resize(40);  // the directory record lies beyond the end
  EXPECT_EQ(1u, folder.Open(cut, 1, 1));
  MDB_srt_wa_tag_type empty;
  MDB_init_srt_work_area(&empty);
  EXPECT_EQ(1u, MDB_open_srt_work_area(&empty, 1, 1));
  EXPECT_EQ(1u, mdb_open_srt_wa_by_ndx(&empty, 0, 0));
}

TEST(MdbSortFile, ListsIdentifiersAndVersionsInFileOrder) {
  File_t f;
  f.primary = {LatinTable(1, 3), LatinTable(2, 4)};
  f.secondary = {LatinTable(9, 7)};
  unt_test::SortFolder_t folder;
  folder.Place(Build(f));
  mdb_srt_info_type entries[5];
  uint16_t count = 99;
  ASSERT_EQ(0u, mdb_get_srt_file_info(folder.Area().file, entries, 1, &count));
  EXPECT_EQ(1, count);
  EXPECT_EQ(1, entries[0].id);
  EXPECT_EQ(3, entries[0].version);
  ASSERT_EQ(0u, mdb_get_srt_file_info(folder.Area().file, entries, 5, &count));
  ASSERT_EQ(3, count);
  EXPECT_EQ(2, entries[1].id);
  EXPECT_EQ(4, entries[1].version);
  EXPECT_EQ(9, entries[2].id);
  EXPECT_EQ(7, entries[2].version);
  EXPECT_EQ(0, entries[3].id);
}

TEST(MdbSortFile, ContractionAreaLengthSetsTheOffsetWidthOfEveryRecord) {
  Table_t t = LatinTableWithExpansionsAndContractions();
  t.contractionPadding = 300;
  unt_test::SortFolder_t folder;
  ASSERT_EQ(0u, folder.Open(t));
  MDB_srt_wa_tag_type& a = folder.Area();
  EXPECT_EQ(1u + 2u + 4u, a.ndx_rec_sz);  // flags, 2-byte offset, 4-byte weights
  mdb_srt_ndx_tbl_entry_type entry;
  ASSERT_EQ(0u, mdb_chr_get_ndx_info(&a, &entry, 'b' - 1));
  EXPECT_EQ(0, entry.cnt_pos);  // b starts no contraction, its offset field is there all the same
  EXPECT_EQ(a.ndx_pos + ('b' - 1) * a.ndx_rec_sz + 3, entry.wgt_pos);
  EXPECT_EQ(3u, mdb_chr_strlen(&a, "chat", nullptr));
}

// A tile whose label header names sort identifier 1 and version 3 with the tile's flag bit
// 15 set, beside a sort file whose only table has version 3: the flag is not part of the
// version asked.
TEST(MdbSortFile, TileOpensItsSortFileWithoutTheVersionFlag) {
  using namespace tlx::mapbuild;
  Built_t tile = Build(FullTile("SRTTILE", {{0, false, 24, 1}}));
  uint32_t codePageAt = 0;
  for (auto const& field : tile.Fields()) {
    if (field.subFile == ".LBL" && field.name == "code page") codePageAt = field.offset;
  }
  ASSERT_NE(0u, codePageAt);
  tile.Patch(".LBL", codePageAt + 2, {0x01, 0x00, 0x03, 0x80});
  tlx::test::TempFolder_t folder("unt_srt_tile_");
  tile.Write(folder.Path().string());
  File_t f;
  f.primary = {LatinTable(1, 3)};
  Bytes const srt = srt::Build(f);
  folder.MakeFile("MYSORT.SRT", tlx::test::Bytes(srt.begin(), srt.end()));
  File_t other;
  other.primary = {LatinTable(2, 3)};
  Bytes const otherSrt = srt::Build(other);
  folder.MakeFile("OTHER.SRT", tlx::test::Bytes(otherSrt.begin(), otherSrt.end()));
  glo::SmartPtr_t<MDB_user_hndl_type_struct> host(new MDB_user_hndl_type_struct);
  host->database = mpl::MapsDatabase_t(
      glo::SmartPtr_t<mpl::MapsDatabaseIntf_t const>(new mpl::MapsDatabaseBundle_t(folder.PathOf(""))));
  MDB_work_area_tag_type area;
  MDB_create_work_area(&area);
  ASSERT_EQ(0u, MDB_open(&area, "SRTTILE", "MYSORT", host.Get()));
  ASSERT_NE(nullptr, area.srt.file);
  EXPECT_EQ(0x11110000u, area.srt.dir_words[0]);
  EXPECT_EQ(-1, mdb_chr_strncmp_lvls(&area.srt, "Abc", "abd", 3, 0));
  EXPECT_EQ(0, mdb_chr_strncmp_lvls(&area.srt, "Abc", "abc", 3, 0));
  MDB_close(&area);
  EXPECT_EQ(nullptr, area.srt.file);
  // A sort file without the tile's table, and no sort file: the open fails, nothing stays open.
  EXPECT_EQ(3u, MDB_open(&area, "SRTTILE", "OTHER", host.Get()));
  EXPECT_EQ(nullptr, area.srt.file);
  EXPECT_EQ(nullptr, area.tre_file);
  EXPECT_EQ(1u, MDB_open(&area, "SRTTILE", "NOSUCH", host.Get()));
  EXPECT_EQ(nullptr, area.srt.file);
  MDB_destroy_work_area(&area);
}

}  // namespace unt_sort_file_test
