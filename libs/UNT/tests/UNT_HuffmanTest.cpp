// Canonical Huffman tables: a record assembled by hand from the table layout (and the
// builder's record checked against it), symbol and string decoding with and without the
// direct lookup, bit-packed symbols, carried bits across pieces, the table list in a built
// tile and the refusal of inconsistent tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <stdexcept>
#include <vector>

#include "MDB_HostPort.h"
#include "MDB_Huffman.h"
#include "TLX_MapLabels.h"
#include "TLX_MapTileFolder.h"

namespace unt_huffman_test {

using namespace tlx::mapbuild;

// Codes A = 0, B = 10, NUL = 110, C = 111 (canonical: by length, then symbol); L = 3.
Bytes const kRecord = {
    0x25,                    // body length 18, variable size
    0x00, 0x03, 0x03, 0x08,  // flags (k = 0, whole-byte symbols), L, E, W
    0x09,                    // N = 4, one byte (m = 1)
    0x00, 0x01, 0x00,        // run: first code 000, length 1, base 0
    0x04, 0x02, 0x01,        // run: first code 100, length 2, base 1
    0x06, 0x03, 0x02,        // run: first code 110, length 3, base 2
    0x41, 0x42, 0x00, 0x43   // symbols in code order
};

MDB_huffman_tbl_type Table(Bytes const& record) {
  MDB_huffman_tbl_type t;
  EXPECT_EQ(mdb_huffman_tbl_from_record(record.data(), static_cast<uint32_t>(record.size()), &t), 0u);
  return t;
}

std::string Unpack(MDB_huffman_tbl_type const& t, Bytes const& source, int32_t out_size, uint32_t* used = nullptr) {
  std::string out(64, '\xEE');
  int32_t const n = mdb_unpack_huffman(reinterpret_cast<uint8_t*>(out.data()), out_size, &t, source.data(),
                                       static_cast<uint32_t>(source.size()), nullptr, nullptr, used);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

TEST(UntHuffman, HandAssembledTableDecodesByBinarySearch) {
  Huffman_t const built = Huffman_t::FromLengths({{'A', 1}, {'B', 2}, {0, 3}, {'C', 3}}, {});
  EXPECT_EQ(built.Record(), kRecord);
  MDB_huffman_tbl_type const t = Table(kRecord);
  EXPECT_EQ(t.direct_bits, 0);
  EXPECT_EQ(t.entry_cnt, 3);
  EXPECT_EQ(t.entry_sz, 3);
  struct Case {
    uint32_t window, symbol;
    uint8_t length;
  };
  for (Case const& c : {Case{0x00000000u, 'A', 1}, Case{0x7FFFFFFFu, 'A', 1}, Case{0x80000000u, 'B', 2},
                        Case{0xC0000000u, 0, 3}, Case{0xE0000000u, 'C', 3}, Case{0xFFFFFFFFu, 'C', 3}}) {
    uint32_t symbol = 99;
    uint8_t length = 0;
    ASSERT_EQ(mdb_get_huffman_sym(&t, c.window, &symbol, &length), 0u);
    EXPECT_EQ(symbol, c.symbol) << std::hex << c.window;
    EXPECT_EQ(length, c.length);
  }
  // A B C A NUL A: 0 10 111 0 110 0 -> 0101 1101 1000 0000.
  uint32_t used = 0;
  EXPECT_EQ(Unpack(t, {0x5D, 0x80}, -10, &used), std::string("ABCA\0", 5));
  EXPECT_EQ(used, 10u);
  // Without the zero stop the whole source decodes; zero padding never gives a code that
  // is longer than the bits left.
  EXPECT_EQ(Unpack(t, {0x5D, 0x80}, 10), std::string("ABCA\0AAAAAA", 10));
  EXPECT_EQ(Unpack(t, {0x5D, 0x80}, 3), "ABC");
}

TEST(UntHuffman, DirectLookupAndCarriedBitsAgreeWithPlainDecoding) {
  std::vector<std::string> const texts = {"MAIN STREET", "OLD MILL ROAD", "RIVERSIDE", "ZEPHYR QUAY 42"};
  Huffman_t const plain = ByteHuffman(texts);
  Huffman_t::Options_t direct;
  direct.directBits = 4;
  Huffman_t const fast = ByteHuffman(texts, direct);
  Bytes const r1 = plain.Record(), r2 = fast.Record();
  MDB_huffman_tbl_type const t1 = Table(r1), t2 = Table(r2);
  ASSERT_EQ(t2.direct_bits, 4);
  std::mt19937 random(7);
  for (int round = 0; round < 50; ++round) {
    std::string text;
    for (int i = 0; i < 20; ++i) {
      std::string const& from = texts[random() % texts.size()];
      text += from[random() % from.size()];
    }
    Bytes const coded = EncodeHuffmanLabel(text, plain);
    std::string const want = text + std::string(1, '\0');
    ASSERT_EQ(Unpack(t1, coded, -64), want);
    ASSERT_EQ(Unpack(t2, coded, -64), want);
    // The same source in two pieces, the cut code carried over (the second piece padded,
    // since bits fewer than the longest code at a piece's end are carried, not decoded).
    std::size_t const cut = 1 + random() % (coded.size() - 1);
    Bytes padded = coded;
    padded.resize(coded.size() + 4, 0);
    uint32_t carry = 0;
    uint8_t count = 0;
    std::string out(64, 0);
    auto* o = reinterpret_cast<uint8_t*>(out.data());
    int32_t n = mdb_unpack_huffman(o, -64, &t1, coded.data(), static_cast<uint32_t>(cut), &carry, &count, nullptr);
    n += mdb_unpack_huffman(o + n, -(64 - n), &t1, padded.data() + cut, static_cast<uint32_t>(padded.size() - cut),
                            &carry, &count, nullptr);
    out.resize(static_cast<std::size_t>(n));
    ASSERT_EQ(out, want) << "cut at " << cut;
  }
}

TEST(UntHuffman, BitPackedSymbols) {
  // W = 5, symbols 1, 2, 3, 31 with codes of lengths 1, 2, 3, 3: symbol index 3 (31) is bits
  // 15-19 of the symbol table.
  Huffman_t::Options_t packed;
  packed.symbolBits = 5;
  packed.packed = true;
  Huffman_t const h = Huffman_t::FromLengths({{1, 1}, {2, 2}, {3, 3}, {31, 3}}, packed);
  Bytes const record = h.Record();
  MDB_huffman_tbl_type const t = Table(record);
  EXPECT_EQ(t.sym_packing, 1);
  uint32_t const bits = uint32_t{t.symbols[1]} | uint32_t{t.symbols[2]} << 8;
  EXPECT_EQ((bits >> 7) & 0x1F, 31u);  // bits 15-19 counted from the table's start
  uint32_t symbol = 0;
  uint8_t length = 0;
  ASSERT_EQ(mdb_get_huffman_sym(&t, 0xE0000000u, &symbol, &length), 0u);
  EXPECT_EQ(symbol, 31u);
  // Packed output: 3, 31 as 5-bit fields, least significant first.
  Bytes const coded = h.Encode({3, 31});
  std::string const out = Unpack(t, coded, 2);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ((static_cast<uint8_t>(out[0]) | static_cast<uint8_t>(out[1]) << 8) & 0x3FF, 3u | 31u << 5);
}

TEST(UntHuffman, InconsistentTablesAreRefused) {
  auto refused = [](Bytes record) {
    MDB_huffman_tbl_type t;
    return mdb_huffman_tbl_from_record(record.data(), static_cast<uint32_t>(record.size()), &t) != 0;
  };
  EXPECT_FALSE(refused(kRecord));
  Bytes zero_length = kRecord;
  zero_length[7] = 0;  // a run of code length 0
  EXPECT_TRUE(refused(zero_length));
  Bytes too_long = kRecord;
  too_long[13] = 4;  // longer than L
  EXPECT_TRUE(refused(too_long));
  Bytes no_max = kRecord;
  no_max[2] = 0;  // L = 0
  EXPECT_TRUE(refused(no_max));
  Bytes many_symbols = kRecord;
  many_symbols[5] = 0x0B;  // N = 5: the symbol table would end past the record
  EXPECT_TRUE(refused(many_symbols));
  Bytes cut(kRecord.begin(), kRecord.end() - 1);
  EXPECT_TRUE(refused(cut));
  // A run whose symbols reach past N decodes to a failure, not a read past the table.
  Bytes far_base = kRecord;
  far_base[14] = 3;  // the last run's base: index 3 + 1 for code 111
  MDB_huffman_tbl_type const t = Table(far_base);
  uint32_t symbol = 0;
  uint8_t length = 0;
  EXPECT_EQ(mdb_get_huffman_sym(&t, 0xE0000000u, &symbol, &length), 1u);
}

TEST(UntHuffman, Duplicates) {
  uint8_t result = 9;
  EXPECT_EQ(mdb_check_huffman_duplicates(nullptr, nullptr), 1u);
  MDB_huffman_tbl_type t = Table(kRecord);
  EXPECT_EQ(mdb_check_huffman_duplicates(&t, &result), 0u);
  EXPECT_EQ(result, 0);
  Bytes twice = kRecord;
  twice[18] = 0x41;  // C's symbol becomes A's
  t = Table(twice);
  mdb_check_huffman_duplicates(&t, &result);
  EXPECT_EQ(result, 1);
  Bytes flagged = kRecord;
  flagged[1] = 0x20;
  t = Table(flagged);
  mdb_check_huffman_duplicates(&t, &result);
  EXPECT_EQ(result, 1);
  Huffman_t::Options_t direct;
  direct.directBits = 3;
  Bytes const with_direct = Huffman_t::FromLengths({{'A', 1}, {'B', 2}, {0, 3}, {'C', 3}}, direct).Record();
  t = Table(with_direct);
  mdb_check_huffman_duplicates(&t, &result);
  EXPECT_EQ(result, 0);  // a short code fills several direct entries: still one code
}

class UntHuffmanTile : public ::testing::Test {
 protected:
  TileFolder_t folder;
};

TEST_F(UntHuffmanTile, TableListInTheRgnSubFile) {
  Tile_t tile = FullTile("HUFF", {{0, false, 24, 1}});
  tile.mapNumber = 0x4321;
  Huffman_t const other = ByteHuffman({"XYZ"});
  tile.huffmanTables = kRecord;
  Bytes const second = other.Record();
  tile.huffmanTables.insert(tile.huffmanTables.end(), second.begin(), second.end());
  tile.huffmanTables.insert(tile.huffmanTables.end(), kRecord.begin(), kRecord.end());
  ASSERT_EQ(folder.Open(Build(tile)), 0u);
  MDB_work_area_tag_type& area = folder.Area();
  uint32_t size = 0, position = 0;
  ASSERT_EQ(mdb_get_huffman_rec_info(&area, 1, &size, &position), 0u);
  EXPECT_EQ(size, second.size());
  EXPECT_EQ(position, area.huff_tbl_ofs + kRecord.size());
  EXPECT_EQ(mdb_get_huffman_rec_info(&area, 3, &size, &position), 3u);
  MDB_huffman_tbl_type t;
  ASSERT_EQ(mdb_get_huffman_tbl(&area, 2, &t), 0u);
  EXPECT_EQ(t.cached, 1);
  void* first = nullptr;
  void* again = nullptr;
  uint8_t cached = 0;
  ASSERT_EQ(mdb_get_huffman_buffer(&area, 2, &cached, &first), 0u);
  ASSERT_EQ(mdb_get_huffman_buffer(&area, 2, &cached, &again), 0u);
  EXPECT_EQ(first, again);
  EXPECT_EQ(std::memcmp(first, kRecord.data(), kRecord.size()), 0);
  // A slot whose load did not finish is loaded again.
  area.dcd_buf_used[2] = 1;
  ASSERT_EQ(mdb_get_huffman_buffer(&area, 2, &cached, &again), 0u);
  EXPECT_EQ(area.dcd_buf_used[2], 0);
  EXPECT_EQ(std::memcmp(again, kRecord.data(), kRecord.size()), 0);
  MDB_close(&area);
  EXPECT_EQ(area.dcd_buf[2], nullptr);
}

TEST_F(UntHuffmanTile, SecondRecordPastTheSectionEnd) {
  Tile_t tile = FullTile("HUFF", {{0, false, 24, 1}});
  tile.mapNumber = 0x4321;
  tile.huffmanTables = kRecord;
  tile.huffmanTables.push_back(0x25);  // a second record of 18 bytes, of which one is there
  tile.huffmanTables.push_back(0x00);
  ASSERT_EQ(folder.Open(Build(tile)), 0u);
  MDB_work_area_tag_type& area = folder.Area();
  uint32_t size = 0, position = 0;
  EXPECT_EQ(mdb_get_huffman_rec_info(&area, 0, &size, &position), 0u);
  EXPECT_EQ(mdb_get_huffman_rec_info(&area, 1, &size, &position), 3u);
  void* block = nullptr;
  uint8_t cached = 0;
  EXPECT_EQ(mdb_get_huffman_buffer(&area, 1, &cached, &block), 3u);
  EXPECT_EQ(block, nullptr);
  MDB_huffman_tbl_type t;
  EXPECT_EQ(mdb_get_huffman_tbl(&area, 1, &t), 1u);
  EXPECT_EQ(mdb_get_huffman_tbl(&area, 0, &t), 0u);
}

// A table list placed past 2^31 - 1 (a damaged RGN header) is a failed read: the file's
// negative offsets read on from the last read, which here ends at the real list, so the
// head and the body of a record would be read at two other places.
TEST_F(UntHuffmanTile, ListPastTheSignedOffsetRangeIsAFailedRead) {
  Tile_t tile = FullTile("HUFF", {{0, false, 24, 1}});
  tile.mapNumber = 0x4321;
  tile.huffmanTables = kRecord;
  ASSERT_EQ(folder.Open(Build(tile)), 0u);
  MDB_work_area_tag_type& area = folder.Area();
  uint8_t byte = 0;
  ASSERT_EQ(mdb_fread(area.rgn_file, static_cast<int32_t>(area.huff_tbl_ofs - 1), &byte, 1, nullptr), 0u);
  area.huff_tbl_ofs = 0xFFFFFFFFu;
  area.huff_tbl_sz = 0x40;
  uint32_t size = 0, position = 0;
  EXPECT_EQ(mdb_get_huffman_rec_info(&area, 0, &size, &position), 1u);
  MDB_huffman_tbl_type t;
  for (uint32_t number : {0u, 4u}) EXPECT_EQ(mdb_get_huffman_tbl(&area, number, &t), 1u) << number;
}



// A record of random code lengths over random byte symbols: complete codes, codes with gaps
// (windows no code matches) and overfull sets whose canonical codes run past their lengths.
Bytes RandomRecord(std::mt19937& random) {
  for (;;) {
    uint8_t const max_len = static_cast<uint8_t>(2 + random() % 15);  // up to 16: past the grouped limit too
    std::map<uint32_t, uint8_t> lengths;
    std::size_t const symbols = 1 + random() % 60;
    if (random() % 2) lengths[0] = static_cast<uint8_t>(1 + random() % max_len);
    while (lengths.size() < symbols) lengths[random() % 256] = static_cast<uint8_t>(1 + random() % max_len);
    Huffman_t::Options_t options;
    uint8_t const longest = std::max_element(lengths.begin(), lengths.end(), [](auto const& a, auto const& b) {
                              return a.second < b.second;
                            })->second;
    options.directBits = static_cast<uint8_t>(random() % 2 ? random() % (longest + 1) : 0);
    try {
      Bytes record = Huffman_t::FromLengths(lengths, options).Record();
      // Now and then a changed byte past the header: runs out of order, lengths off, direct
      // entries pointing anywhere (kept when the table is still accepted).
      if (random() % 3 == 0) record[6 + random() % (record.size() - 6)] = static_cast<uint8_t>(random());
      MDB_huffman_tbl_type t;
      if (mdb_huffman_tbl_from_record(record.data(), static_cast<uint32_t>(record.size()), &t) == 0) return record;
    } catch (std::exception const&) {
      // A set of lengths the builder cannot lay out: draw again.
    }
  }
}

// The grouped decoder (several codes a lookup) against the plain string decoder: the same
// bytes, count and bits used, nothing written past its result, over generated tables (with
// and without the direct lookup, codes of up to 16 bits, impossible lengths, changed
// records) and streams of random bits, of coded texts and of codes cut at the end.
TEST(UntHuffman, GroupedDecodingAgreesWithPlainDecoding) {
  std::mt19937 random(114);
  std::vector<uint32_t> groups(kMdbHuffGroupCount);
  int decided = 0;
  for (int round = 0; round < 160; ++round) {
    Bytes const record = RandomRecord(random);
    MDB_huffman_tbl_type t;
    ASSERT_EQ(mdb_huffman_tbl_from_record(record.data(), static_cast<uint32_t>(record.size()), &t), 0u);
    mdb_huffman_make_groups(&t, groups.data());
    decided += std::count_if(groups.begin(), groups.end(), [](uint32_t g) { return g != 0; }) > 0;
    for (int stream = 0; stream < 40; ++stream) {
      Bytes source(random() % 48);
      for (uint8_t& b : source) b = static_cast<uint8_t>(random());
      if (stream % 2) {
        // Codes the table decodes (each the first bits of a window that decodes to it), a zero
        // byte's code now and then, cut at a random byte.
        Bytes bits;
        uint32_t at = 0;
        for (int i = 0; i < 40; ++i) {
          uint32_t const window = static_cast<uint32_t>(random());
          uint32_t symbol = 0;
          uint8_t len = 0;
          if (mdb_get_huffman_sym(&t, window, &symbol, &len) != 0 || (symbol == 0 && random() % 8)) continue;
          for (uint8_t j = 0; j < len; ++j, ++at) {
            if (at % 8 == 0) bits.push_back(0);
            if ((window >> (31 - j)) & 1) bits.back() |= static_cast<uint8_t>(0x80 >> (at % 8));
          }
        }
        source = bits;
        if (!source.empty() && random() % 2) source.resize(random() % source.size());
      }
      uint32_t const capacity = random() % 4 == 0 ? 600 : 1 + random() % 40;
      std::vector<uint8_t> want(capacity + 8, 0xEE), got(capacity + 8, 0xEE);
      uint32_t want_used = 7, got_used = 9;
      int32_t const want_n = mdb_unpack_huffman(want.data(), -static_cast<int32_t>(capacity), &t, source.data(),
                                                static_cast<uint32_t>(source.size()), nullptr, nullptr, &want_used);
      int32_t const got_n = mdb_unpack_huffman_grouped(groups.data(), &t, got.data(), capacity, source.data(),
                                                       static_cast<uint32_t>(source.size()), &got_used);
      ASSERT_EQ(got_n, want_n) << "round " << round << " stream " << stream;
      ASSERT_EQ(got, want) << "round " << round << " stream " << stream;
      ASSERT_EQ(got_used, want_used) << "round " << round << " stream " << stream;
      // The form that may store past its result: the same bytes, count and bits, nothing
      // written at or past its capacity.
      std::vector<uint8_t> spare(capacity + 8, 0xEE);
      uint32_t spare_used = 9;
      int32_t const spare_n = mdb_unpack_huffman_grouped_spare(groups.data(), &t, spare.data(), capacity, source.data(),
                                                               static_cast<uint32_t>(source.size()), &spare_used);
      ASSERT_EQ(spare_n, want_n) << "round " << round << " stream " << stream;
      ASSERT_TRUE(std::equal(want.begin(), want.begin() + want_n, spare.begin())) << "round " << round << " stream " << stream;
      ASSERT_TRUE(std::all_of(spare.begin() + capacity, spare.end(), [](uint8_t b) { return b == 0xEE; }))
          << "round " << round << " stream " << stream;
      ASSERT_EQ(spare_used, want_used) << "round " << round << " stream " << stream;
    }
  }
  // Most tables look at 14 bits or fewer and get groups.
  EXPECT_GT(decided, 100);
}

}  // namespace unt_huffman_test
