// The search index's header and opening: headers assembled by hand at the offsets of the
// header table (gated fields, the 700-byte header, negative lengths, derived widths, the
// land-survey sub-header, the Huffman table and Bloom delimiter limits), the sort file, and
// the test writer's descriptors checked against the same offsets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "MDB_MdrFile.h"
#include "MDB_MdrRecords.h"
#include "TLX_SearchIndex.h"
#include "TLX_SortFile.h"
#include "UNT_MdrFolder.h"

namespace unt_mdr_file_test {

using Bytes = std::vector<uint8_t>;

// Stores the low `width` bytes of v, least significant first, and grows the buffer with zeros when
// the field passes its end. Put(b, b.size(), v, 4) therefore appends. Width must not exceed 8, the
// bytes of v.
void Put(Bytes& b, std::size_t at, uint64_t v, unsigned width) {
  if (b.size() < at + width) b.resize(at + width, 0);
  for (unsigned i = 0; i < width; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The common header of a given length word, padded with zeros to `bytes` bytes.
Bytes Header(uint16_t length, std::size_t bytes) {
  // The tag fills bytes 2 to 11 and the version 12 and 13. The tag is stored by plain indexing,
  // which does not grow the vector, so 14 bytes must exist first.
  Bytes b(bytes < 14 ? 14 : bytes, 0);
  Put(b, 0, length, 2);
  std::string const tag = "TALVEX MDR";
  for (std::size_t i = 0; i < tag.size(); ++i) b[2 + i] = static_cast<uint8_t>(tag[i]);
  Put(b, 12, 1, 2);
  return b;
}

// A table descriptor: offset, size, record size, flags.
void Table(Bytes& b, std::size_t at, uint32_t ofs, uint32_t size, uint16_t rec, uint32_t flags) {
  // The four fields take 14 bytes without padding: a descriptor at 29 ends at 43, where the next
  // one starts.
  Put(b, at, ofs, 4), Put(b, at + 4, size, 4), Put(b, at + 8, rec, 2), Put(b, at + 10, flags, 4);
}

TEST(MdbMdrFile, WidthsOfRecordNumbersAndOffsets) {
  struct Case_t { uint32_t count; uint8_t width; };
  // The width is the number of bytes that hold the count itself, so 255 fits in one and 256 needs
  // two. A count of 0 still gets one byte.
  for (Case_t c : {Case_t{0, 1}, {1, 1}, {255, 1}, {256, 2}, {65535, 2}, {65536, 3}, {16777215, 3}, {16777216, 4},
                   {0xFFFFFFFF, 4}}) {
    uint8_t w = 0;
    EXPECT_EQ(0u, mdb_mdr_get_rnum_fld_sz(c.count, &w));
    EXPECT_EQ(c.width, w) << c.count;
  }
  struct Bits_t { uint32_t n, bits; };
  // Here the bits must tell n offsets apart, 0 to n - 1: 256 offsets need 8 bits, 257 need 9, and
  // a single offset still takes 1.
  for (Bits_t c : {Bits_t{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {256, 8}, {257, 9}, {0xFFFFFFFF, 32}}) {
    EXPECT_EQ(c.bits, mdb_mdr_get_offset_bit_sz(c.n)) << c.n;
  }
}

TEST(MdbMdrFile, ShortHeaderOpensWithNoTables) {
  // The file has 200 bytes in each case, so only the length word can keep the fields from being
  // read.
  for (uint16_t length : {14, 20, 28}) {
    unt_test::MdrFolder_t folder;
    Bytes b = Header(length, 200);
    Put(b, 21, 1252, 2);          // not read below 29
    Table(b, 29, 100, 40, 4, 0);  // not read either
    ASSERT_EQ(0u, folder.Open(b)) << length;
    MDB_mdr_work_area_type& wa = folder.Area();
    EXPECT_EQ(0, wa.code_page);
    EXPECT_EQ(0u, wa.map.cnt);
    // Starts at 7 so that the failed lookup has to clear it.
    uint32_t id = 7;
    EXPECT_EQ(1u, MDB_mdr_map_rnum_to_id(&wa, 1, &id));
    EXPECT_EQ(0u, id);
    MDB_mdr_ucity_type city;
    EXPECT_EQ(1u, MDB_mdr_get_city(&wa, &city, 1));
    MDB_mdr_ustreet_type street;
    EXPECT_EQ(1u, MDB_mdr_get_street(&wa, &street, 1));
    MDB_mdr_ucountry_type country;
    EXPECT_EQ(1u, MDB_mdr_get_country(&wa, &country, 1));
    MDB_mdr_ufeat_type feature;
    EXPECT_EQ(1u, MDB_mdr_get_feat(&wa, &feature, 1));
    EXPECT_EQ(kMdbMdrNoLabel, feature.lbl);
  }
}

TEST(MdbMdrFile, NegativeLengthReadsTheCommonPartOnly) {
  // As signed 16-bit numbers these are -32768 and -1. Compared unsigned they would pass every
  // length gate, and the code page and map table below would be read.
  for (uint16_t length : {0x8000, 0xFFFF}) {
    unt_test::MdrFolder_t folder;
    Bytes b = Header(length, 100);
    Put(b, 21, 1252, 2);
    Table(b, 29, 60, 12, 4, 0);
    ASSERT_EQ(0u, folder.Open(b)) << length;
    EXPECT_EQ(0, folder.Area().code_page);
    EXPECT_EQ(0u, folder.Area().map.cnt);
  }
}

TEST(MdbMdrFile, GatedFieldsAndDerivedCounts) {
  unt_test::MdrFolder_t folder;
  // A length of 99 ends exactly behind the city descriptor (85 + 14), which makes that the last
  // one read.
  Bytes b = Header(99, 99);
  Put(b, 21, 1252, 2), Put(b, 23, 7, 2), Put(b, 25, 0x8003, 2);
  Table(b, 29, 99, 12, 4, 0x10);       // three maps
  Table(b, 43, 5, 60, 6, 0);           // feature list 1: 10 records
  // The count is size / record size, so a record size of 0 needs its own answer. The flags are
  // still taken.
  Table(b, 85, 200, 100, 0, 0x1234);   // city table with record size 0: count 0
  // The buffer ends at 99 here, so the ids land where the map descriptor points. They also lie
  // where the next descriptor would start: reading it despite the gate would give pcode the offset
  // 11 instead of 0.
  for (uint32_t id : {11u, 22u, 33u}) Put(b, b.size(), id, 4);
  ASSERT_EQ(0u, folder.Open(b));
  MDB_mdr_work_area_type& wa = folder.Area();
  EXPECT_EQ(1252, wa.code_page);
  EXPECT_EQ(7, wa.srt_id1);
  EXPECT_EQ(0x8003, wa.srt_id2);
  EXPECT_EQ(99u, wa.map.ofs);
  EXPECT_EQ(3u, wa.map.cnt);
  EXPECT_EQ(0x10u, wa.map.flags);
  EXPECT_EQ(10, wa.flist[0].cnt);
  EXPECT_EQ(6, wa.flist[0].rec_sz);
  EXPECT_EQ(0x1234u, wa.city.flags);
  EXPECT_EQ(0u, wa.city.cnt);
  EXPECT_EQ(0u, wa.pcode.ofs);  // 99 + 14 > 99: not read
  uint32_t id = 0;
  EXPECT_EQ(0u, MDB_mdr_map_rnum_to_id(&wa, 2, &id));
  EXPECT_EQ(22u, id);
}

TEST(MdbMdrFile, HeaderOf700BytesIgnoresEverythingFrom620) {
  // Both files hold the same bytes apart from the length word, so any difference in the results
  // comes from the value 700 itself.
  for (uint16_t length : {700, 772}) {
    unt_test::MdrFolder_t folder;
    Bytes b = Header(length, 772);
    // Occupies 616 to 619, the last field that both lengths deliver.
    Put(b, 616, 0xABCD, 4);
    Put(b, 620, 800, 4);                                          // word delimiters at 800
    Put(b, 624, 810, 4), Put(b, 628, 8, 4), Put(b, 632, 4, 4);    // address formats: 2
    Put(b, 640, 5, 4);
    Put(b, 704, 820, 4);                                          // Bloom delimiters at 820
    Table(b, 85, 0, 0, 0, 0);
    // Must come before the two stores that follow, since indexing does not grow the vector. The
    // zeros it adds also end the delimiter string at 821.
    b.resize(830, 0);
    b[800] = ',', b[820] = ' ';
    ASSERT_EQ(0u, folder.Open(b)) << length;
    MDB_mdr_work_area_type& wa = folder.Area();
    EXPECT_EQ(0xABCDu, wa.hdr_616);
    bool const full = length != 700;
    EXPECT_EQ(full ? 800u : 0u, wa.delim_ofs);
    EXPECT_EQ(full ? 2u : 0u, wa.adr_fmt.cnt);
    EXPECT_EQ(full ? 5u : 0u, wa.lloc2_end);
    EXPECT_EQ(full, wa.bloom_delims != nullptr);
    if (full) {
      EXPECT_EQ(std::string(" "), wa.bloom_delims);
    }
  }
}

TEST(MdbMdrFile, MapRecordNumberAndLabelWidths) {
  struct Case_t { uint32_t maps; uint32_t labelBytes; uint8_t mapWidth, labelWidth; };
  // Both widths are the bytes needed for the largest value, but a label offset never takes fewer
  // than 3: no label bytes still give 3, and 16777216 is the first size to give 4.
  for (Case_t c : {Case_t{0, 0, 1, 3}, {255, 16777215, 1, 3}, {256, 16777216, 2, 4}, {65536, 100, 3, 3}}) {
    unt_test::MdrFolder_t folder;
    Bytes b = Header(232, 232);
    // The map table lies past the end of the 232-byte file whenever it is not empty. Opening still
    // succeeds, because the width comes from the descriptor alone.
    Table(b, 29, 232, c.maps * 4, 4, 0);
    Put(b, 223, 0, 4), Put(b, 227, c.labelBytes, 4), b[231] = 1;
    ASSERT_EQ(0u, folder.Open(b));
    EXPECT_EQ(c.mapWidth, folder.Area().map_rnum_sz) << c.maps;
    EXPECT_EQ(c.labelWidth, folder.Area().lbl_sz) << c.labelBytes;
    EXPECT_EQ(1u, folder.Area().lbl.extra[0]);
  }
}

TEST(MdbMdrFile, FeatureGroupRecordSizeLeavesTheTopBitFree) {
  struct Case_t { uint32_t features; uint32_t recSize; };
  // The record is one byte more than the smallest number width that keeps its top bit unused. 127
  // needs 7 bits, so 1 + 1 = 2; 128 would set the top bit of a single byte, so 2 + 1 = 3.
  for (Case_t c : {Case_t{0, 2}, {127, 2}, {128, 3}, {32767, 3}, {32768, 4}}) {
    unt_test::MdrFolder_t folder;
    Bytes b = Header(181, 181);
    Put(b, 155, 500, 4), Put(b, 159, 60, 4), Put(b, 163, 99, 4);
    // With a record size of 1 the table's size is also its feature count.
    Table(b, 167, 0, c.features, 1, 0);
    ASSERT_EQ(0u, folder.Open(b));
    EXPECT_EQ(c.recSize, folder.Area().feat_grp.rec_sz) << c.features;
    EXPECT_EQ(99u, folder.Area().feat_grp.extra[0]);
  }
}

TEST(MdbMdrFile, StreetFlagAdjustment) {
  struct Case_t { uint32_t street, cityLoc, stateLoc, countryLoc, expected; };
  // Street flag 0x4000 is dropped when one of the other tables carries 0x8, 0x20 or 0x10 as set
  // here, while 0x7 and 0x40 leave it alone. The last case shows that the bit is cleared, not
  // toggled: a word without it stays as it was.
  for (Case_t c : {Case_t{0x4001, 0, 0, 0, 0x4001}, {0x4001, 0x8, 0, 0, 0x1}, {0x4001, 0, 0x20, 0, 0x1},
                   {0x4001, 0, 0, 0x10, 0x1}, {0x4001, 0x7, 0x40, 0, 0x4001}, {0x1, 0x38, 0, 0, 0x1}}) {
    unt_test::MdrFolder_t folder;
    Bytes b = Header(328, 328);
    Table(b, 113, 0, 0, 4, c.street);
    Table(b, 286, 0, 0, 4, c.cityLoc), Table(b, 300, 0, 0, 4, c.stateLoc), Table(b, 314, 0, 0, 4, c.countryLoc);
    ASSERT_EQ(0u, folder.Open(b));
    EXPECT_EQ(c.expected, folder.Area().street.flags);
  }
}

// The land-survey sub-header at the end of the file: its length word, then `body` bytes.
Bytes SurveyFile(uint16_t subLength, std::size_t body) {
  Bytes b = Header(668, 668);
  // The size counts the 2-byte length word as well as the body.
  Put(b, 660, 668, 4), Put(b, 664, 2 + body, 4);
  Put(b, 668, subLength, 2);
  for (uint32_t i = 0; i < 5; ++i) {
    std::size_t const at = 670 + i * 14;
    // Only whole descriptors are written. A body of 27 bytes gets one and 13 zeros; writing the
    // second would make Put grow the file beyond the requested body.
    if (at + 14 > 670 + body) break;
    Put(b, at, 1000 + i, 4), Put(b, at + 4, 10 + i, 4), Put(b, at + 8, 20 + i, 2), Put(b, at + 10, 30 + i, 4);
  }
  b.resize(670 + body, 0);
  return b;
}

TEST(MdbMdrFile, LandSurveySubHeader) {
  struct Case_t { uint16_t length; std::size_t body; unsigned status; unsigned present; };
  // The sub-length includes its own 2 bytes: 72 covers five descriptors of 14, 30 covers two, and
  // 29 leaves the second one a byte short, so only one is present. Lengths 0 and 1 call for 80
  // bytes of body, hence the failure at 79. A length of 200 exceeds the body and still opens with
  // all five.
  for (Case_t c : {Case_t{0, 80, 0, 5}, {1, 80, 0, 5}, {0, 79, 1, 0}, {1, 70, 1, 0}, {72, 70, 0, 5},
                   {30, 28, 0, 2}, {29, 27, 0, 1}, {200, 80, 0, 5}}) {
    unt_test::MdrFolder_t folder;
    ASSERT_EQ(c.status, folder.Open(SurveyFile(c.length, c.body))) << c.length << " " << c.body;
    if (c.status != 0) {
      EXPECT_EQ(nullptr, folder.Area().file);
      continue;
    }
    for (unsigned i = 0; i < 5; ++i) {
      mdb_mdr_tbl_type const& t = folder.Area().lsurvey[i];
      bool const present = i < c.present;
      EXPECT_EQ(present ? 1000 + i : 0u, t.ofs) << c.length << " " << i;
      EXPECT_EQ(present ? 10 + i : 0u, t.cnt);
      EXPECT_EQ(present ? 20 + i : 0u, t.rec_sz);
      EXPECT_EQ(present ? 30 + i : 0u, t.flags);
    }
  }
}

TEST(MdbMdrFile, JapaneseExtraLengthNeedsARecordSize) {
  for (uint32_t rec : {0u, 4u}) {
    unt_test::MdrFolder_t folder;
    Bytes b = Header(732, 732);
    Put(b, 600, 0, 4), Put(b, 604, 40, 4), Put(b, 608, rec, 4);
    // This length is added to the table's 40 bytes: (40 + 20) / 4 = 15 records. With a record size
    // of 0 there is nothing to divide by, and the count stays 0.
    Put(b, 728, 20, 4);
    ASSERT_EQ(0u, folder.Open(b));
    EXPECT_EQ(rec == 0 ? 0u : 15u, folder.Area().japan.cnt);
  }
}

TEST(MdbMdrFile, PhoneTablesCountRecordsOfBits) {
  unt_test::MdrFolder_t folder;
  Bytes b = Header(748, 748);
  Put(b, 568, 0, 4), Put(b, 572, 10, 4), Put(b, 576, 12, 4);  // 80 bits of 12: 6
  Put(b, 584, 0, 4), Put(b, 588, 30, 4), Put(b, 592, 7, 4);
  Put(b, 732, 0, 4), Put(b, 736, 10, 4);                      // index 1 over 12 bits: 6
  // Unlike the other three, this count divides bytes: taken as bits, 21 x 8 / 7 would give 24.
  Put(b, 740, 0, 4), Put(b, 744, 21, 4);                      // index 2: 21 / 7
  ASSERT_EQ(0u, folder.Open(b));
  EXPECT_EQ(6u, folder.Area().phone1.cnt);
  EXPECT_EQ(34u, folder.Area().phone2.cnt);  // (30 / 7) x 8 + (2 x 8) / 7
  EXPECT_EQ(6u, folder.Area().phone_ndx1.cnt);
  EXPECT_EQ(3u, folder.Area().phone_ndx2.cnt);
}

TEST(MdbMdrFile, RefusesWrongTagAndVersion) {
  for (int which = 0; which < 3; ++which) {
    unt_test::MdrFolder_t folder;
    // Each round spoils one thing in a valid header: the tag's first letter, the version, or the
    // size, as 10 bytes cannot hold the common part.
    Bytes b = Header(100, 100);
    if (which == 0) b[2] = 'X';
    if (which == 1) Put(b, 12, 2, 2);
    if (which == 2) b.resize(10);
    EXPECT_EQ(1u, folder.Open(b)) << which;
    EXPECT_EQ(nullptr, folder.Area().file);
  }
}

TEST(MdbMdrFile, HuffmanTableBelow64KiBOnly) {
  struct Case_t { uint32_t size; uint16_t rec; unsigned status; };
  // Cut to 16 bits, 65536 and 65536 * 3 would become 0 and pass as an empty table, and 0xFFFFFFFF
  // would become the accepted 65535. The check has to see the full 32-bit size.
  for (Case_t c : {Case_t{65535, 1, 0}, {65536, 1, 1}, {65536 * 3, 3, 1}, {0xFFFFFFFF, 0xFFFF, 1}, {0, 4, 0}}) {
    unt_test::MdrFolder_t folder;
    Bytes b = Header(246, 246);
    Table(b, 232, 246, c.size, c.rec, 0);
    // The 65536-byte table is really present, so its refusal is due to the size and not to missing
    // data. The larger ones are left out to keep the test file small.
    b.resize(246 + (c.size < 70000 ? c.size : 0), 0x5A);
    EXPECT_EQ(c.status, folder.Open(b)) << c.size;
    if (c.status != 0) continue;
    // The caller supplies the buffer. It is one byte longer than the largest accepted table, so
    // buffer[c.size] exists and shows that nothing was written behind the table.
    std::vector<uint8_t> buffer(65536, 0);
    folder.Area().huff_buf = buffer.data();
    EXPECT_EQ(0u, MDB_mdr_init_huff_tbl(&folder.Area()));
    EXPECT_EQ(c.size != 0 ? 0x5A : 0, buffer[0]);
    EXPECT_EQ(0, buffer[c.size]);
  }
}

TEST(MdbMdrFile, BloomDelimiterStringIsBounded) {
  struct Case_t { std::size_t length; bool terminated; unsigned status; };
  // At most 255 bytes are accepted with the NUL: 254 characters pass, 255 fail. The unterminated
  // string is short enough but runs into the end of the file.
  for (Case_t c : {Case_t{0, true, 0}, {3, true, 0}, {254, true, 0}, {255, true, 1}, {1000, true, 1}, {10, false, 1}}) {
    unt_test::MdrFolder_t folder;
    Bytes b = Header(708, 708);
    Put(b, 704, 708, 4);
    b.insert(b.end(), c.length, ';');
    if (c.terminated) b.push_back(0);
    ASSERT_EQ(c.status, folder.Open(b)) << c.length;
    MDB_mdr_work_area_type& wa = folder.Area();
    if (c.status == 0) {
      ASSERT_NE(nullptr, wa.bloom_delims);
      EXPECT_EQ(std::string(c.length, ';'), wa.bloom_delims);
      // The stored size includes the NUL.
      EXPECT_EQ(c.length + 1, wa.bloom_delims_sz);
    } else {
      EXPECT_EQ(nullptr, wa.bloom_delims);
      EXPECT_EQ(nullptr, wa.file);
    }
  }
}

TEST(MdbMdrFile, OpensTheSortFileOnTheIndexSortIds) {
  namespace srt = tlx::mapbuild::srt;
  srt::File_t sort;
  sort.primary = {srt::LatinTable(7, 3)};
  Bytes const sortBytes = srt::Build(sort);
  struct Case_t { uint16_t id, version; bool withSort; unsigned status; };
  // The top bit of the version is ignored, so 0x8003 matches a sort table of version 3, while 4
  // does not. The last case has the same foreign id as the one before it and opens, because
  // without a sort name the ids are not compared.
  for (Case_t c : {Case_t{7, 3, true, 0}, {7, 0x8003, true, 0}, {7, 4, true, 3}, {8, 1, true, 3},
                   {8, 1, false, 0}}) {
    unt_test::MdrFolder_t folder;
    Bytes b = Header(29, 29);
    Put(b, 23, c.id, 2), Put(b, 25, c.version, 2);
    EXPECT_EQ(c.status, folder.Open(b, sortBytes, c.withSort)) << c.id << " " << c.version;
    MDB_mdr_work_area_type& wa = folder.Area();
    EXPECT_EQ(c.status == 0 && c.withSort, wa.srt.file != nullptr);
    EXPECT_EQ(c.status == 0, wa.file != nullptr);
    if (c.status == 0 && c.withSort) {
      EXPECT_EQ(1252, wa.srt.code_page);
    }
  }
  // A sort name without its file fails the opening.
  unt_test::MdrFolder_t folder;
  // This folder has never held a sort file. A missing file gives 1, whereas mismatched ids give 3.
  EXPECT_EQ(1u, folder.Open(Header(29, 29), {}, true));
  EXPECT_EQ(nullptr, folder.Area().file);
}

TEST(MdbMdrFile, ReopeningAndClosingTwice) {
  unt_test::MdrFolder_t folder;
  Bytes b = Header(708, 708);
  Put(b, 704, 708, 4);
  b.push_back(','), b.push_back(0);
  ASSERT_EQ(0u, folder.Open(b));
  // Opening again closes first: the delimiter copy is not leaked.
  ASSERT_EQ(0u, folder.Open(b));
  MDB_mdr_close(&folder.Area());
  // The folder's destructor closes the area once more after this, so closing must leave a state
  // that can be closed again.
  MDB_mdr_close(&folder.Area());
  EXPECT_EQ(nullptr, folder.Area().file);
  EXPECT_EQ(nullptr, folder.Area().bloom_delims);
  MDB_mdr_work_area_type never;
  // Closing looks at the area's fields, so even an area that is never opened has to be initialised
  // first.
  MDB_init_mdr_work_area(&never);
  MDB_mdr_close(&never);
}

// The writer puts each descriptor where the header table says, as the hand-assembled
// headers above do.
TEST(MdbMdrFile, WriterPutsDescriptorsAtTheirOffsets) {
  namespace mdr = tlx::mapbuild::mdr;
  // Tables and single words are keyed by the header offset of their descriptor or field, so the
  // keys below are the numbers checked further down.
  mdr::File_t f;
  f.codePage = 1252, f.sortId1 = 7, f.sortId2 = 3;
  mdr::Table_t city;
  city.data = Bytes(24, 0xC1), city.recSize = 8, city.flags = 0x1008;
  f.tables[85] = city;
  mdr::Table_t labels;
  // The extra byte follows the offset at 223 and the size at 227, which puts it at 231.
  labels.data = {'A', 0}, labels.extra[0] = 1;
  f.tables[223] = labels;
  mdr::Table_t zone;
  // This descriptor stores its record size in 4 bytes, not 2, so the flags lie at 656, 12 bytes
  // after its start.
  zone.data = Bytes(6, 0), zone.recSize = 2, zone.flags = 3;
  f.tables[644] = zone;
  f.words[640] = 77;
  f.bloomDelims = ", ";
  Bytes const b = mdr::Build(f);
  auto u = [&b](std::size_t at, unsigned width) {
    uint64_t v = 0;
    // The byte is widened before the shift; as a plain int, a value of 0x80 or more shifted by 24
    // would not fit.
    for (unsigned i = 0; i < width; ++i) v |= uint64_t{b[at + i]} << (8 * i);
    return v;
  };
  EXPECT_EQ(772u, u(0, 2));
  EXPECT_EQ(std::string("TALVEX MDR"), std::string(b.begin() + 2, b.begin() + 12));
  EXPECT_EQ(1u, u(12, 2));
  EXPECT_EQ(1252u, u(21, 2));
  EXPECT_EQ(7u, u(23, 2));
  EXPECT_EQ(3u, u(25, 2));
  uint64_t const cityAt = u(85, 4);
  EXPECT_EQ(24u, u(89, 4));
  EXPECT_EQ(8u, u(93, 2));
  EXPECT_EQ(0x1008u, u(95, 4));
  EXPECT_EQ(0xC1, b[cityAt]);
  EXPECT_EQ('A', b[u(223, 4)]);
  EXPECT_EQ(2u, u(227, 4));
  EXPECT_EQ(1, b[231]);
  EXPECT_EQ(6u, u(648, 4));
  EXPECT_EQ(2u, u(652, 4));
  EXPECT_EQ(3u, u(656, 4));
  EXPECT_EQ(77u, u(640, 4));
  EXPECT_EQ(',', b[u(704, 4)]);
  EXPECT_EQ(0u, u(29, 4));  // no map table

  unt_test::MdrFolder_t folder;
  // The reader's own view of the written file: the counts follow from 24 / 8 and 6 / 2.
  ASSERT_EQ(0u, folder.Open(b));
  EXPECT_EQ(3u, folder.Area().city.cnt);
  EXPECT_EQ(3u, folder.Area().cntry_zone.cnt);
  EXPECT_EQ(77u, folder.Area().lloc2_end);
  EXPECT_EQ(std::string(", "), folder.Area().bloom_delims);
}

// A text read at `at` of at most count bytes: up to its NUL or count bytes, all of which
// must lie in the file.
void SameText(MDB_mdr_work_area_type const* wa, Bytes const& file, uint64_t at, uint32_t count) {
  uint64_t const size = file.size();
  // The extra byte gives the buffer storage even when count is 0.
  std::vector<uint8_t> got(count + 1, 0xEE);
  uint64_t end = at;
  while (end < at + count && end < size && file[end] != 0) ++end;
  // The scan also stops at the count or at the file's end; only a stop on a NUL counts as
  // terminated.
  bool const terminated = end < at + count && end < size;
  // In a 100-byte file, 10 bytes asked for at 95 succeed if a NUL lies at 98, although 105 is past
  // the end. Without a NUL they fail.
  bool const inside = count == 0 || terminated || at + count <= size;  // nothing to read for 0
  // The NUL is copied too: text from 95 with its NUL at 98 gives 4 bytes. What the buffer holds
  // after it is not compared.
  uint64_t const copied = terminated ? end - at + 1 : count;
  ASSERT_EQ(inside ? 0u : 1u, mdb_mdr_read_text(wa, at, reinterpret_cast<char*>(got.data()), count))
      << at << " " << count;
  if (inside) {
    ASSERT_EQ(0, std::memcmp(got.data(), file.data() + at, copied)) << at << " " << count;
  }
}

// Reads of an open index come from small blocks the work area keeps: random reads and
// text reads of every size, across block ends, at the file's end and past it, interleaved
// so that blocks are replaced, give what the file's bytes give read directly.
TEST(MdbMdrFile, BufferedReadsGiveTheFileBytes) {
  tlx::mapbuild::mdr::Product_t p;
  p.mapIds = {1};
  // The fixed seed repeats the same reads in every run, so a failure can be reproduced from the
  // printed position and count.
  std::mt19937 random(123);
  for (int i = 0; i < 700; ++i) p.names.push_back(std::string(1 + random() % 40, static_cast<char>('A' + i % 26)));
  Bytes const file = tlx::mapbuild::mdr::Build(p);
  ASSERT_GT(file.size(), 8000u);
  unt_test::MdrFolder_t folder;
  ASSERT_EQ(0u, folder.Open(file));
  MDB_mdr_work_area_type const* wa = &folder.Area();
  uint64_t const size = file.size();
  for (int i = 0; i < 5000; ++i) {
    // A quarter of the reads start in the last 600 bytes or right at the end; the others may start
    // up to 99 bytes past it.
    uint64_t const at = random() % 4 == 0 ? size - random() % 600 : random() % (size + 100);
    uint32_t const count = random() % 8 == 0 ? random() % 1200 : random() % 48;
    std::vector<uint8_t> got(count + 1, 0xEE);
    if (random() % 2 == 0) {
      // Unlike a text read, a plain read of 0 bytes that starts past the end is expected to fail.
      bool const inside = at + count <= size;
      ASSERT_EQ(inside ? 0u : 1u, mdb_mdr_read(wa, at, got.data(), count)) << at << " " << count;
      if (inside) {
        ASSERT_EQ(0, std::memcmp(got.data(), file.data() + at, count)) << at << " " << count;
      }
      continue;
    }
    // An ASSERT inside the helper only leaves the helper; this wrapper ends the test as well.
    ASSERT_NO_FATAL_FAILURE(SameText(wa, file, at, count));
  }
  // Without the blocks (read straight from the file) texts read alike, also one that ends
  // before the file's end while its first piece of bytes would pass it.
  {
    MDB_mdr_work_area_type* direct = &folder.Area();
    mdb_file_type const file_kept = direct->read_buf.file;
    // With no file in the buffer state, reads bypass the blocks. The handle is put back afterwards
    // so that the next open and close find the area as it was.
    direct->read_buf.file = nullptr;
    for (int i = 0; i < 3000; ++i) {
      uint64_t const at = random() % 2 == 0 ? size - random() % 120 : random() % (size + 100);
      uint32_t const count = random() % 8 == 0 ? random() % 1200 : random() % 96;
      ASSERT_NO_FATAL_FAILURE(SameText(direct, file, at, count));
    }
    direct->read_buf.file = file_kept;
  }
  // Closing empties the blocks: a new index of other bytes in the same work area reads its own.
  Bytes other = file;
  // The first 1000 bytes stay, so the header remains valid. The size is unchanged too, so a block
  // left from the old file would show up as wrong bytes and not as a failed read.
  for (std::size_t i = 1000; i < other.size(); ++i) other[i] = static_cast<uint8_t>(i * 7);
  ASSERT_EQ(0u, folder.Open(other));
  // An odd step makes the reads start at changing alignments.
  for (uint64_t at = 1000; at + 16 <= other.size(); at += 509) {
    uint8_t got[16] = {};
    ASSERT_EQ(0u, mdb_mdr_read(wa, at, got, 16));
    ASSERT_EQ(0, std::memcmp(got, other.data() + at, 16)) << at;
  }
}

}  // namespace unt_mdr_file_test
