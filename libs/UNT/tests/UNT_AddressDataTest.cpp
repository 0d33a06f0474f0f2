// Address data of road links: list items, house-number range records and name masks
// assembled bit by bit from the layouts and read through the steppers; plain and compact
// address headers of built links read back against their model; random range streams of
// both forms written by the test map builder and read back range by range.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "MDB_AddressData.h"
#include "MDB_Geometry.h"
#include "MDB_HostPort.h"
#include "MDB_NetLinks.h"
#include "MDB_PlaceRecords.h"
#include "TLX_AddressData.h"
#include "TLX_MapLabels.h"
#include "TLX_MapTileFolder.h"
#include "TLX_RoadNetFile.h"
#include "UNT_AddressBits.h"

namespace unt_address_data_test {

using namespace tlx::mapbuild;
using unt_address_bits::NetWith;
using unt_address_bits::Pack;
using Bytes = std::vector<uint8_t>;

class UntAddressData : public ::testing::Test {
 protected:
  MDB_work_area_tag_type& Open(Bytes const& net, Bytes const& labels = {}) {
    EXPECT_EQ(MDB_OK, unt_address_bits::OpenWithNet(mFolder, net, {{0, false, 24, 1}, {1, false, 22, 1}}, {}, labels));
    return mFolder.Area();
  }
  // A stream at offset 100 of the network sub-file.
  mdb_strm_state_type Stream(Bytes const& bytes) {
    Open(NetWith(bytes));
    mdb_strm_state_type st;
    st.cur_par[0] = 2, st.cur_par[1] = 1;
    st.ofs = 100;
    st.left = static_cast<uint16_t>(bytes.size());
    EXPECT_EQ(MDB_OK, mdb_adr_open_rdr(&mFolder.Area(), st.ofs, &mFbuf, mBuf));
    return st;
  }
  unsigned Next(mdb_strm_state_type* st, uint8_t ext = 0) {
    return mdb_get_nxt_anum_rng(&mFolder.Area(), st, &mFbuf, ext);
  }
  TileFolder_t mFolder;
  mdb_fbuf_type mFbuf;
  uint8_t mBuf[16] = {};
};

struct Sides_t {
  uint8_t par[2];
  int32_t start[2], end[2];
};

void ExpectRange(mdb_strm_state_type const& st, Sides_t const& e) {
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(e.par[i], st.out_par[i]);
    EXPECT_EQ(e.start[i], st.start[i]);
    EXPECT_EQ(e.end[i], st.end[i]);
  }
}

TEST_F(UntAddressData, FirstNumberWiderThan32Bits) {
  // A plain stream header asking for the long first number while the tile's header gives 60
  // house-number bits: 56 bits are read, the bits past the 32nd dropped (found by fuzzing).
  Bytes const bytes = Pack({{1u << 12 | 3u << 13, 17}, {5, 32}, {0xFF, 24}, {0, 32}, {0, 32}});
  mdb_strm_state_type st = Stream(bytes);
  mFolder.Area().net.rd_ref_width = 60;
  ASSERT_EQ(MDB_OK, Next(&st));
  EXPECT_EQ(1, st.started);
}

TEST_F(UntAddressData, ListItemsAsBytes) {
  // 0xE3 0x41: repeat 4 + 32 = 36, mode 2 (second side only) with value 5; then mode 3 with
  // 7 and 8 for one segment; then 0x81 (mode 4, 2 segments: none on both sides).
  Bytes const items = {0xE3, 0x41, 0x05, 0x60, 0x07, 0x08, 0x81};
  MDB_work_area_tag_type& area = Open(NetWith(items));
  mdb_list_state_type list;
  list.ofs = 100;
  list.left = static_cast<int16_t>(items.size());
  list.width = 1;
  mdb_fbuf_type fb;
  uint8_t buf[16];
  ASSERT_EQ(MDB_OK, mdb_adr_open_rdr(&area, list.ofs, &fb, buf));
  for (int seg = 0; seg < 36; ++seg) {
    ASSERT_EQ(MDB_OK, mdb_get_nxt_list_item(&list, &fb));
    ASSERT_EQ(-1, list.first) << seg;
    ASSERT_EQ(5, list.second) << seg;
  }
  ASSERT_EQ(MDB_OK, mdb_get_nxt_list_item(&list, &fb));
  EXPECT_EQ(7, list.first);
  EXPECT_EQ(8, list.second);
  for (int seg = 0; seg < 2; ++seg) {
    ASSERT_EQ(MDB_OK, mdb_get_nxt_list_item(&list, &fb));
    EXPECT_EQ(-1, list.first);
    EXPECT_EQ(-1, list.second);
    EXPECT_EQ(0, list.end);
  }
  ASSERT_EQ(MDB_OK, mdb_get_nxt_list_item(&list, &fb));
  EXPECT_EQ(1, list.end);

  // One value for the whole link keeps its values and reports the end.
  mdb_list_state_type whole;
  whole.first = whole.second = 9;
  whole.repeat = -1;
  ASSERT_EQ(MDB_OK, mdb_get_nxt_list_item(&whole, &fb));
  EXPECT_EQ(1, whole.end);
  EXPECT_EQ(9, whole.first);
}

// Plain stream: header with a 5-bit skip (6 with the sign), 5-bit span, first number 10.
std::vector<std::pair<uint32_t, uint32_t>> PlainHeader() {
  return {{2, 2}, {0, 4}, {2, 2}, {3, 4}, {0, 1}, {0, 4}, {10, 5}};
}

uint32_t S6(int32_t v) { return static_cast<uint32_t>(v) & 63; }

TEST_F(UntAddressData, PlainRangeRecordsBitByBit) {
  auto f = PlainHeader();
  std::vector<std::pair<uint32_t, uint32_t>> const records = {
      // Empty-range record, count 3: R = 6, bit 3 clear, bits 4-8 = 2.
      {6 | 2 << 4, 9},
      // Two-sided, not synchronised: skip and span of both sides explicit (0, +10).
      {1, 3}, {0, 2}, {S6(0), 6}, {S6(10), 6}, {0, 2}, {S6(0), 6}, {S6(10), 6},
      // Synchronised (R bits 1 and 2: A copied into B), skip A 0 by flag bit 4, span A -10;
      // G bit clear: span B -8 explicit.
      {7, 3}, {2, 3}, {S6(-10), 6}, {0, 1}, {S6(-8), 6},
      // Parity record: A odd, B none; one-sided record: skip 2, span 4.
      {8, 6}, {1, 3}, {S6(2), 6}, {S6(4), 6},
      // Parity record back to odd/even; width record: skip width code 5 (10 bits + sign)
      // for this call only; two-sided skip 100 / 0, span 4 / 4.
      {2 << 2 | 1 << 4, 6}, {2 | 2 << 4 | 5 << 6, 10}, {1, 3}, {0, 2}, {100, 11}, {S6(4), 6}, {0, 2}, {0, 11},
      {S6(4), 6},
      // The next call is back to the 6-bit skip: skip 1 / 1, span 2 / 2.
      {1, 3}, {0, 2}, {S6(1), 6}, {S6(2), 6}, {0, 2}, {S6(1), 6}, {S6(2), 6},
  };
  f.insert(f.end(), records.begin(), records.end());
  mdb_strm_state_type st = Stream(Pack(f));
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(MDB_OK, Next(&st));
    ExpectRange(st, {{0, 0}, {0, 0}, {0, 0}});
    EXPECT_EQ(0, st.eos);
  }
  // Exclusive end 20 from 10: odd 11..19, even 10..18.
  ASSERT_EQ(MDB_OK, Next(&st));
  ExpectRange(st, {{2, 1}, {11, 10}, {19, 18}});
  EXPECT_EQ(1, st.item_end);
  // From 20 down: odd 19 down to 11; even side 20 down to 12 (exclusive end 12 -> 13 -> 14).
  ASSERT_EQ(MDB_OK, Next(&st));
  ExpectRange(st, {{2, 1}, {19, 20}, {11, 14}});
  EXPECT_EQ(10, st.run[0]);
  EXPECT_EQ(12, st.run[1]);
  // One-sided: side B takes side A's running number 10: 12 to exclusive 16.
  ASSERT_EQ(MDB_OK, Next(&st));
  ExpectRange(st, {{2, 0}, {13, 0}, {15, 0}});
  EXPECT_EQ(16, st.run[0]);
  EXPECT_EQ(16, st.run[1]);
  // Wide skip 100 on side A; side B goes on from 16.
  ASSERT_EQ(MDB_OK, Next(&st));
  ExpectRange(st, {{2, 1}, {117, 16}, {119, 18}});
  ASSERT_EQ(MDB_OK, Next(&st));
  ExpectRange(st, {{2, 1}, {121, 22}, {121, 22}});
  // The padding bits are parity records of parity 0; then the end of the stream.
  ASSERT_EQ(MDB_OK, Next(&st));
  EXPECT_EQ(1, st.eos);
  EXPECT_EQ(1, st.item_end);
  ExpectRange(st, {{0, 0}, {0, 0}, {0, 0}});
}

TEST_F(UntAddressData, ExtendedRecordsCarryFormatsMasksAndItemEnds) {
  // Extended header: skip width 4 (+sign), span width 6 (+sign), first number short form
  // with 5 bits: 21.
  std::vector<std::pair<uint32_t, uint32_t>> f = {{2, 2}, {4, 5}, {2, 2}, {6, 5}, {0, 1}, {5, 5}, {21, 5}};
  std::vector<std::pair<uint32_t, uint32_t>> const records = {
      // Parity record odd/odd with format bytes 0x11 and 0xD1 and mask 0b10 (2 name bits).
      {2 << 2 | 2 << 4, 6}, {7, 3}, {0x11, 8}, {0xD1, 8}, {2, 2},
      // Two-sided: 21 up to exclusive 31 on both sides; item not ended.
      {1, 3}, {0, 2}, {0, 5}, {10, 7}, {0, 2}, {0, 5}, {10, 7}, {0, 1},
      // Two-sided, flag bit 3 (R bit 2) with flag bit 5 clear: span B = span A; G bit 0 read:
      // 1 gives skip B 0. Skip A 2, span A -6. Item ended.
      {5, 3}, {0, 2}, {2, 5}, {static_cast<uint32_t>(-6) & 127, 7}, {1, 1}, {1, 1},
      // Empty-range record with bit 3: count 40 (bits 4-13 = 39).
      {6 | 8 | 39 << 4, 14},
  };
  f.insert(f.end(), records.begin(), records.end());
  mdb_strm_state_type st = Stream(Pack(f));
  st.mask_bits = 2;
  ASSERT_EQ(MDB_OK, Next(&st, 1));
  ExpectRange(st, {{2, 2}, {21, 21}, {29, 29}});
  EXPECT_EQ(0x11, st.fmt[0]);
  EXPECT_EQ(0xD1, st.fmt[1]);
  EXPECT_EQ(2, st.mask);
  EXPECT_EQ(0, st.item_end);
  ASSERT_EQ(MDB_OK, Next(&st, 1));
  // A: 33 down to exclusive 27 -> 28 -> odd 33..29; B: 31 down to 25 -> 26 -> 31..27.
  ExpectRange(st, {{2, 2}, {33, 31}, {29, 27}});
  EXPECT_EQ(1, st.item_end);
  for (int i = 0; i < 40; ++i) {
    ASSERT_EQ(MDB_OK, Next(&st, 1));
    ASSERT_EQ(0, st.out_par[0]) << i;
    ASSERT_EQ(0, st.eos) << i;
  }
  ASSERT_EQ(MDB_OK, Next(&st, 1));
  EXPECT_EQ(1, st.eos);
}

TEST_F(UntAddressData, FieldsAndInclusiveEnds) {
  struct Case_t {
    uint8_t parity;
    int32_t start, end, first, last;
  } const cases[] = {
      {2, 10, 20, 11, 19}, {2, 20, 10, 19, 11}, {1, 10, 20, 10, 18}, {1, 21, 11, 20, 12},
      {3, 10, 20, 10, 19}, {3, 20, 10, 20, 11}, {0, 10, 20, 0, 0},   {2, 7, 7, 7, 7},
  };
  for (Case_t const& c : cases) {
    int32_t s = c.start, e = c.end;
    make_ends_inclusive(c.parity, &s, &e);
    EXPECT_EQ(c.first, s) << int(c.parity) << " " << c.start << " " << c.end;
    EXPECT_EQ(c.last, e) << int(c.parity) << " " << c.start << " " << c.end;
  }
  // Fields: 5 bits 0b10110 = 22 plain, negated, sign-extended (-10); then get_sbits across
  // bytes; an exhausted stream reads zero bits with status 0.
  mdb_strm_state_type st = Stream(Pack({{22, 5}, {22, 5}, {22, 5}, {0x2AB, 10}}));
  int32_t v = 0;
  ASSERT_EQ(MDB_OK, get_sw_field(&st, &mFbuf, &v, 5));
  EXPECT_EQ(22, v);
  ASSERT_EQ(MDB_OK, get_sw_field(&st, &mFbuf, &v, 5 | 0x40));
  EXPECT_EQ(-22, v);
  ASSERT_EQ(MDB_OK, get_sw_field(&st, &mFbuf, &v, 5 | 0x80));
  EXPECT_EQ(-10, v);
  uint8_t two[2] = {0xFF, 0xFF};
  ASSERT_EQ(MDB_OK, get_sbits(&st, &mFbuf, two, 10));
  EXPECT_EQ(0xAB, two[0]);
  EXPECT_EQ(0x02, two[1]);
  ASSERT_EQ(MDB_OK, get_sbits(&st, &mFbuf, two, 16));
  ASSERT_EQ(MDB_OK, get_sbits(&st, &mFbuf, two, 16));
  EXPECT_EQ(0, two[0]);
  EXPECT_EQ(0, two[1]);
}

TEST_F(UntAddressData, NameMasks) {
  // Two ranges with the mask byte 0x16; one range whose mask is the next one packed in the
  // same word (shifted by the two names: 0x05); then a 2-byte mask item announcing more
  // bytes than are left.
  Bytes const items = {0x41, 0x16, 0x00, 0x80, 0x01};
  MDB_work_area_tag_type& area = Open(NetWith(items));
  mdb_lbl_amask_state_type st;
  st.ofs = 100;
  st.left = static_cast<uint32_t>(items.size());
  mdb_fbuf_type fb;
  uint8_t buf[16];
  ASSERT_EQ(MDB_OK, mdb_adr_open_rdr(&area, st.ofs, &fb, buf));
  ASSERT_EQ(MDB_OK, mdb_get_nxt_lbl_mask(&st, &fb, 2));
  EXPECT_EQ(0x16u, st.mask);
  ASSERT_EQ(MDB_OK, mdb_get_nxt_lbl_mask(&st, &fb, 2));
  EXPECT_EQ(0x16u, st.mask);
  ASSERT_EQ(MDB_OK, mdb_get_nxt_lbl_mask(&st, &fb, 2));
  EXPECT_EQ(0x05u, st.mask);
  EXPECT_EQ(MDB_FAIL, mdb_get_nxt_lbl_mask(&st, &fb, 2));
  mdb_lbl_amask_state_type none;
  none.left = 0;
  none.mask = 0;
  ASSERT_EQ(MDB_OK, mdb_get_nxt_lbl_mask(&none, &fb, 2));
  EXPECT_EQ(0xFu, none.mask);
}

// Random streams of both forms against their model.
TEST_F(UntAddressData, BuilderStreamsReadBack) {
  std::mt19937 rng(132);
  for (int trial = 0; trial < 60; ++trial) {
    SCOPED_TRACE(trial);
    adr::Stream_t s;
    s.extended = trial % 2 == 1;
    s.longFirst = trial % 3 == 0;
    s.skipWidth = 9, s.spanWidth = 8;
    s.names = 3;
    int32_t run = 1 + static_cast<int32_t>(rng() % 3000);
    int const n = 1 + static_cast<int>(rng() % 40);
    for (int i = 0; i < n; ++i) {
      adr::Range_t r;
      uint32_t const kind = rng() % 10;
      if (kind == 0) {
        r.parity[0] = r.parity[1] = 0;
      } else {
        for (int side = 0; side < 2; ++side) {
          uint8_t const par = kind == 1 && side == 1 ? 0 : static_cast<uint8_t>(1 + rng() % 3);
          r.parity[side] = par;
          int32_t a = run + static_cast<int32_t>(rng() % 100);
          int32_t b = a + static_cast<int32_t>(rng() % 100) - 30;
          if (par == 1 || par == 2) {
            // Both ends of the side's parity.
            if (((a & 1) != 0) != (par == 2)) ++a;
            if (((b & 1) != 0) != (par == 2)) b += b >= a ? 1 : -1;
          }
          r.first[side] = a, r.last[side] = b;
        }
        if (r.parity[1] == 0) r.first[1] = r.last[1] = 0;
      }
      if (s.extended) {
        r.fmt[0] = static_cast<uint8_t>(rng() % 3 == 0 ? 0x11 : 0);
        r.itemEnd = rng() % 2 == 0;
        if (rng() % 4 == 0) r.mask = static_cast<uint8_t>(rng() % 8);
      }
      if (i == 0 && r.parity[0] == 0) r.parity[0] = 3, r.first[0] = r.last[0] = run;
      s.ranges.push_back(r);
      if (r.parity[0] != 0 || r.parity[1] != 0) run = std::max(r.last[0], r.last[1]) + 1;
    }
    Bytes const bytes = adr::EncodeStream(s);
    mdb_strm_state_type st = Stream(bytes);
    st.mask_bits = 3;
    uint8_t mask = 0;
    for (size_t i = 0; i < s.ranges.size(); ++i) {
      SCOPED_TRACE(i);
      adr::Range_t const& r = s.ranges[i];
      ASSERT_EQ(MDB_OK, Next(&st, s.extended));
      ASSERT_EQ(0, st.eos);
      for (int side = 0; side < 2; ++side) {
        EXPECT_EQ(r.parity[side], st.out_par[side]);
        EXPECT_EQ(r.parity[side] ? r.first[side] : 0, st.start[side]);
        EXPECT_EQ(r.parity[side] ? r.last[side] : 0, st.end[side]);
      }
      bool const empty = r.parity[0] == 0 && r.parity[1] == 0;
      if (s.extended && !empty) {
        EXPECT_EQ(r.itemEnd, st.item_end);
        EXPECT_EQ(r.fmt[0], st.fmt[0]);
        if (r.mask) mask = *r.mask;
        EXPECT_EQ(mask, st.mask);
      }
    }
    ASSERT_EQ(MDB_OK, Next(&st, s.extended));
    EXPECT_EQ(1, st.eos);
  }
}

// The values of a list over the segments (first, second), then whether it has ended.
std::vector<adr::SideValues_t> Walk(MDB_work_area_tag_type* area, mdb_list_state_type list, size_t segments) {
  mdb_fbuf_type fb;
  uint8_t buf[16];
  EXPECT_EQ(MDB_OK, mdb_adr_open_rdr(area, list.ofs, &fb, buf));
  std::vector<adr::SideValues_t> out;
  for (size_t i = 0; i < segments; ++i) {
    EXPECT_EQ(MDB_OK, mdb_get_nxt_list_item(&list, &fb));
    out.emplace_back(list.first, list.second);
  }
  return out;
}

TEST_F(UntAddressData, PlainHeaderWithTheExtraByteAsBytes) {
  // Segment count 2, no postal codes (mode 3), one city 7 for the link (mode 2), no number
  // stream; extra byte 0x22: skip 3 bytes, one extra city list 0x21 (kind 1, whole link,
  // city 4 + 1); then the node pointer 0x99.
  Bytes const tail = {0x01, 0xAC, 0x07, 0x22, 0xEE, 0xEE, 0xEE, 0x21, 0x99};
  net::Net_t model;
  model.adrFormat = 20;
  net::F1Link_t l;
  l.names = {{0x10, {}}, {0x11, {}}};
  l.nameInfo = 0x30;  // fixed name mask 0b11, no point-address reference
  l.hasAdr = l.wideAdr = true;
  l.tail = tail;
  model.f1 = {l};
  net::NetFile_t const file = net::BuildNetFile(model);
  MDB_work_area_tag_type& area = Open(file.bytes);
  area.lbl_recs[2].cnt = 10;
  MDB_ulnk_hdr_type lnk;
  lnk.lnk_ofs = file.f1Offsets[0];
  ASSERT_EQ(MDB_OK, MDB_get_lnk_hdr(&area, &lnk, 0, nullptr, 0));
  mdb_uadr_hdr_type h;
  ASSERT_EQ(MDB_OK, mdb_get_adr_hdr(&area, &lnk, &h, nullptr, nullptr));
  EXPECT_EQ(2, h.seg_cnt);
  EXPECT_EQ(8, h.hdr_len);
  uint8_t next = 0;
  ASSERT_EQ(MDB_OK, mdb_fread(area.net_file, static_cast<int32_t>(lnk.adr_pos + h.hdr_len), &next, 1, nullptr));
  EXPECT_EQ(0x99, next);
  EXPECT_EQ(3, h.main.mask);
  EXPECT_EQ(2, h.main.mask_bits);
  EXPECT_EQ(0u, h.main.left);
  EXPECT_EQ(0xFFFFFFFFu, h.pa_ref);
  ASSERT_EQ(1, h.xcity_cnt);
  EXPECT_EQ(1, h.xcity[0].kind);
  EXPECT_EQ(0, h.xcity[0].flag);
  EXPECT_EQ(0xFF, h.xcity[1].kind);
  using V = std::vector<adr::SideValues_t>;
  EXPECT_EQ((V{{7, 7}, {7, 7}, {-1, -1}}), Walk(&area, h.city, 3));
  EXPECT_EQ((V{{5, 5}, {5, 5}, {-1, -1}}), Walk(&area, h.xcity[0].list, 3));
  EXPECT_EQ((V{{-1, -1}}), Walk(&area, h.zip, 1));
  // Without address data the header is only initialised.
  lnk.has_adr = 0;
  ASSERT_EQ(MDB_OK, mdb_get_adr_hdr(&area, &lnk, &h, nullptr, nullptr));
  EXPECT_EQ(0, h.seg_cnt);
  EXPECT_EQ(2, h.main.cur_par[0]);
  EXPECT_EQ(1, h.main.cur_par[1]);
}

// A stream of n two-sided ranges starting at first, step 10.
adr::Stream_t Ranges(int n, int32_t first, bool extended) {
  adr::Stream_t s;
  s.extended = extended;
  for (int i = 0; i < n; ++i) {
    adr::Range_t r;
    r.first[0] = first + 10 * i + 1, r.last[0] = first + 10 * i + 9;
    r.first[1] = first + 10 * i, r.last[1] = first + 10 * i + 8;
    s.ranges.push_back(r);
  }
  return s;
}

// The first range of a recorded stream.
Sides_t FirstRange(MDB_work_area_tag_type* area, mdb_strm_state_type st, uint8_t ext) {
  mdb_fbuf_type fb;
  uint8_t buf[16];
  EXPECT_EQ(MDB_OK, mdb_adr_open_rdr(area, st.ofs, &fb, buf));
  EXPECT_EQ(MDB_OK, mdb_get_nxt_anum_rng(area, &st, &fb, ext));
  return {{st.out_par[0], st.out_par[1]}, {st.start[0], st.start[1]}, {st.end[0], st.end[1]}};
}

TEST_F(UntAddressData, PlainHeaderOfTheBuilder) {
  using V = std::vector<adr::SideValues_t>;
  adr::PlainHeader_t p;
  p.segments = 40;
  p.cityCount = 300, p.zipCount = 20;
  V zips, cities;
  for (int i = 0; i < 40; ++i) {
    zips.emplace_back(i / 10 + 1, i / 20 + 1);
    cities.emplace_back(i < 35 ? 260 : -1, i < 35 ? 261 : -1);
  }
  p.zips = zips, p.cities = cities;
  p.numbers = adr::EncodeStream(Ranges(40, 100, false));
  p.wideNumberSize = true;
  p.extraByte = true;
  p.skipBytes = 4;
  adr::CityList_t whole, listed, flagged;
  whole.kind = 2, whole.whole = 299;
  listed.kind = 1, listed.segments = V(40, {7, 8});
  flagged.kind = 3, flagged.flagged = true;
  for (int i = 0; i < 40; ++i) flagged.segments.emplace_back(4 * i + 1, 4 * i + 2);
  p.cityLists = {whole, listed, flagged};
  p.secondary = adr::EncodeStream(Ranges(3, 500, true));
  p.masks = adr::EncodeMasks(std::vector<uint8_t>(40, 2));
  p.pointRef = 0x123456;
  net::Net_t model;
  model.adrFormat = 20;
  net::F1Link_t l;
  l.names = {{0x10, {}}, {0x11, {}}};
  l.nameInfo = 0x08;  // a name-mask stream, a point-address reference
  l.hasAdr = l.wideAdr = true;
  l.tail = adr::EncodePlainHeader(p);
  size_t const len = l.tail.size();
  l.tail.push_back(0x99);
  model.f1 = {l};
  net::NetFile_t const file = net::BuildNetFile(model);
  MDB_work_area_tag_type& area = Open(file.bytes);
  area.lbl_recs[2].cnt = p.cityCount, area.lbl_recs[6].cnt = p.zipCount;
  MDB_ulnk_hdr_type lnk;
  lnk.lnk_ofs = file.f1Offsets[0];
  ASSERT_EQ(MDB_OK, MDB_get_lnk_hdr(&area, &lnk, 0, nullptr, 0));
  mdb_uadr_hdr_type h;
  ASSERT_EQ(MDB_OK, mdb_get_adr_hdr(&area, &lnk, &h, nullptr, nullptr));
  EXPECT_EQ(40, h.seg_cnt);
  EXPECT_EQ(static_cast<int16_t>(len), h.hdr_len);
  EXPECT_EQ(0x123456u, h.pa_ref);
  EXPECT_EQ(1, h.zip.width);
  EXPECT_EQ(2, h.city.width);
  EXPECT_EQ(zips, Walk(&area, h.zip, 40));
  EXPECT_EQ(cities, Walk(&area, h.city, 40));
  ASSERT_EQ(3, h.xcity_cnt);
  EXPECT_EQ(V(40, {299, 299}), Walk(&area, h.xcity[0].list, 40));
  EXPECT_EQ(listed.segments, Walk(&area, h.xcity[1].list, 40));
  EXPECT_EQ(1, h.xcity[2].flag);
  EXPECT_EQ(flagged.segments, Walk(&area, h.xcity[2].list, 40));
  EXPECT_EQ(2, h.xcity[2].list.width);  // 4 x 300 cities
  Sides_t const m = FirstRange(&area, h.main, 0);
  EXPECT_EQ(101, m.start[0]);
  EXPECT_EQ(108, m.end[1]);
  EXPECT_EQ(0, h.main.mask);
  Sides_t const s2 = FirstRange(&area, h.second, 1);
  EXPECT_EQ(501, s2.start[0]);
  EXPECT_EQ(0xF, h.second.mask);
  mdb_fbuf_type fb;
  uint8_t buf[16];
  ASSERT_EQ(MDB_OK, mdb_adr_open_rdr(&area, h.mask.ofs, &fb, buf));
  for (int i = 0; i < 40; ++i) {
    ASSERT_EQ(MDB_OK, mdb_get_nxt_lbl_mask(&h.mask, &fb, 2));
    ASSERT_EQ(2u, h.mask.mask) << i;
  }
}

TEST_F(UntAddressData, CompactHeaderOfTheBuilder) {
  using V = std::vector<adr::SideValues_t>;
  adr::CompactHeader_t c;
  c.cityCount = 300, c.zipCount = 20;
  // Postal codes: the default for 2 segments, then 5 and 6 for 3; cities: the default and
  // 0x123 for 40 segments (the long repeat).
  c.zips = adr::CompactList_t{0, 2, 0, adr::EncodeList(V(3, {5, 6}), 1)};
  c.cities = adr::CompactList_t{3, 40, 0x123, {}};
  c.numbers = adr::EncodeStream(Ranges(5, 10, false));
  c.secondary = adr::EncodeStream(Ranges(2, 70, true));
  adr::CityList_t whole;
  whole.kind = 1, whole.whole = 17;
  c.cityLists = {whole};
  adr::PointBlock_t pb;
  pb.stream = adr::EncodeStream(Ranges(2, 2, true));
  pb.geometry = {0xA5, 0x5A};
  pb.labels = Bytes{0x0B, 0x12, 0x34};  // K = 0xB: language codes, label ids of 14 bits
  c.points = pb;
  // The street-sorted list: ASH ST (the other link), MAIN ST and ZED RD (the link's two
  // names); the entry of its first name has postal code 4 and city 250.
  LabelSection_t labels(9);
  uint32_t const ash = labels.Add("ASH ST"), main_st = labels.Add("MAIN ST"), zed = labels.Add("ZED RD");
  net::Net_t model;
  model.zipCount = c.zipCount, model.cityCount = c.cityCount;
  net::F2Link_t l;
  l.names = {{main_st, false}, {zed, false}};
  l.address = adr::EncodeCompactHeader(c);
  net::F2Link_t other;
  other.names = {{ash, false}};
  model.f2 = {other, l};
  model.f2Locations = {{0, 0, 0, 0}, {0, 0, 4, 250}, {1, 0, 9, 0}};
  net::NetFile_t file = net::BuildNetFile(model);
  model.f2Locations[0].link = file.f2Offsets[0];
  model.f2Locations[1].link = model.f2Locations[2].link = file.f2Offsets[1];
  file = net::BuildNetFile(model);
  MDB_work_area_tag_type& area = Open(file.bytes, labels.Data());
  area.lbl_recs[2].cnt = c.cityCount, area.lbl_recs[6].cnt = c.zipCount;
  area.nod.f2_node_len = 1;  // a second-format routing graph, as second-format links come with
  MDB_ulnk_hdr_type lnk;
  lnk.lnk_ofs = file.f2Offsets[1];
  ASSERT_EQ(MDB_OK, MDB_get_lnk_hdr(&area, &lnk, 0, nullptr, 0));
  ASSERT_EQ(1, lnk.has_adr);
  // Without a location the street-sorted entry of the link's first name is looked up.
  mdb_uadr_hdr_type h;
  ASSERT_EQ(MDB_OK, mdb_get_adr_hdr(&area, &lnk, &h, nullptr, nullptr));
  EXPECT_EQ((V{{4, 4}, {4, 4}, {5, 6}, {5, 6}, {5, 6}, {-1, -1}}), Walk(&area, h.zip, 6));
  V cities(40, {250, 0x123});
  EXPECT_EQ(cities, Walk(&area, h.city, 40));
  EXPECT_EQ(1, h.xcity_cnt);
  EXPECT_EQ(17, h.xcity[0].list.first);
  EXPECT_EQ(-1, h.xcity[0].list.repeat);
  EXPECT_EQ(11, FirstRange(&area, h.main, 0).start[0]);
  EXPECT_EQ(71, FirstRange(&area, h.second, 1).start[0]);
  EXPECT_EQ(0xFF, h.main.mask);
  EXPECT_EQ(3, FirstRange(&area, h.pa, 1).start[0]);
  EXPECT_EQ(h.pa.ofs, h.pa_trail.ofs);
  EXPECT_EQ(area.net_file, h.pa_file);
  uint32_t geo = h.pa_geo_ofs, n = 0;
  ASSERT_EQ(MDB_OK, mdb_get_var_fld_size(area.net_file, &geo, &n));
  EXPECT_EQ(2u, n);
  EXPECT_EQ(14, h.pa_lbl_id_bits);
  EXPECT_EQ(6, h.pa_lbl_lang_bits);
  ASSERT_EQ(1, h.pa_lbl_open);
  uint32_t entry = 0;
  ASSERT_EQ(MDB_OK, mdb_fbitbuf_fetch(&h.pa_lbl_rdr, &entry, 12));
  EXPECT_EQ(0x120u, entry);  // the 12 bits after K: bits 4-15 of 0x0B 0x12 0x34
  EXPECT_EQ(0xFFFFFFFFu, h.pa_ref);

  // With the location given, its defaults; a link whose first name has no entry fails.
  mdb_lnk_loc_type loc;
  loc.zip_ndx = 2, loc.city_ndx = 0xFFFFFFFF;
  ASSERT_EQ(MDB_OK, mdb_get_adr_hdr(&area, &lnk, &h, &loc, nullptr));
  EXPECT_EQ((V{{2, 2}}), Walk(&area, h.zip, 1));
  EXPECT_EQ((V{{-1, 0x123}}), Walk(&area, h.city, 1));
  MDB_ulnk_hdr_type unnamed = lnk;
  unnamed.names[0].lbl_ofs = 0;
  EXPECT_EQ(MDB_FAIL, mdb_get_adr_hdr(&area, &unnamed, &h, nullptr, nullptr));
  MDB_ulnk_hdr_type renamed = lnk;
  renamed.names[0].lbl_ofs = zed;  // ZED RD's entry belongs to the link, but not as its first name
  EXPECT_EQ(MDB_OK, mdb_get_adr_hdr(&area, &renamed, &h, nullptr, nullptr));
  EXPECT_EQ((V{{9, 9}}), Walk(&area, h.zip, 1));
  renamed.names[0].lbl_ofs = ash;  // ASH ST's run holds another link only
  EXPECT_EQ(MDB_FAIL, mdb_get_adr_hdr(&area, &renamed, &h, nullptr, nullptr));

  // The comparisons over the list: prefix and whole-name runs of the body, the full name.
  unsigned status = 9;
  mdb_street_srch_ctx_type ctx;
  ctx.area = &area, ctx.status = &status;
  struct Case_t {
    char const* key;
    uint32_t len;
    int32_t first, count;
  } const cases[] = {{"MAIN", 4, 1, 1}, {"MAIN", 5, 1, 0}, {"MAIN ST", 8, 1, 1}, {"B", 1, 1, 0}, {"Z", 1, 2, 1}};
  for (Case_t const& k : cases) {
    ctx.key = k.key, ctx.len = k.len;
    int32_t first = -1;
    int32_t const n = mdb_binary_search(mdb_street_body_bscf, &ctx, 0, 2, &first);
    EXPECT_EQ(k.count, n) << k.key << " " << k.len;
    EXPECT_EQ(k.first, first) << k.key << " " << k.len;
    EXPECT_EQ(0u, status);
  }
  ctx.key = "ZED RD", ctx.full = "ZED RD";
  EXPECT_EQ(MDB_BSCF_MATCH, mdb_street_lbl_bscf(&ctx, 2));
  EXPECT_EQ(2u, ctx.last);
  EXPECT_EQ(MDB_BSCF_KEY_GREATER, mdb_street_lbl_bscf(&ctx, 1));
  ctx.key = "MAIN";
  EXPECT_EQ(MDB_BSCF_KEY_LESS, mdb_street_lbl_bscf(&ctx, 1)) << "the longer length: a prefix is less";
  EXPECT_EQ(MDB_BSCF_FAIL, mdb_street_body_bscf(&ctx, 7));
  EXPECT_NE(0u, status);
}

TEST_F(UntAddressData, LinkInCityAndPostalCode) {
  net::NetFile_t const file = unt_address_bits::TwoSegmentAddressNet(2);
  MDB_work_area_tag_type& area = Open(file.bytes);
  area.lbl_recs[2].cnt = 20, area.lbl_recs[6].cnt = 20;
  MDB_ulnk_hdr_type lnk;
  lnk.lnk_ofs = file.f1Offsets[0];
  ASSERT_EQ(MDB_OK, MDB_get_lnk_hdr(&area, &lnk, 0, nullptr, 0));
  struct Case_t {
    int32_t city, zip;
    uint8_t want;
  } const cases[] = {
      {-1, -1, 1}, {5, -1, 1}, {6, -1, 0}, {7, -1, 1}, {-1, 12, 1}, {-1, 13, 0},
      {4, 11, 1},  {3, 12, 0},  // the city's segment carries another code
      {7, 11, 1},  {7, 10, 0},
  };
  for (Case_t const& c : cases) {
    mdb_csc_rec_type city;
    city.kind = MDB_CSC_CITY;
    city.num = static_cast<uint32_t>(c.city);
    uint8_t answer = 9;
    ASSERT_EQ(MDB_OK, mdb_lnk_has_csc_pcode(&area, &lnk, c.city == -1 ? nullptr : &city, c.zip, &answer, nullptr));
    EXPECT_EQ(c.want, answer) << c.city << " " << c.zip;
  }
}

}  // namespace unt_address_data_test
