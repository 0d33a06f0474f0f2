// Perfect hash tables and the speed-segment index: the hash forms against hand-made headers
// and tables, the shift rule, short and refused headers, a property test of generated tables
// over random key sets; the index's lists read forwards and reversed, line lists, the
// callback's walk over candidate files, the node-block cache, the header length limit and
// the iterations, over files of the test map builder's writer held in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "FIL_FileIntf.h"
#include "MDB_G2s.h"
#include "MDB_Mph.h"
#include "TLX_G2sFile.h"
#include "TLX_RoadGraph.h"
#include "UNT_MemoryFile.h"

namespace unt_g2s_test {

namespace g2s = tlx::mapbuild::g2s;
using Bytes = std::vector<uint8_t>;

// A read-only file in memory that logs the size of every read.
using MemFile_t = unt_memory_file::MemoryFile_t;

void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

Bytes Header(uint8_t kind, uint32_t init, uint32_t aLen, uint32_t bLen, uint32_t count, uint32_t scrambleSize,
             uint32_t scrambleWidth, uint32_t tabSize, uint32_t tabWidth) {
  Bytes h{kind};
  for (uint32_t v : {init, aLen, bLen, count, scrambleSize, scrambleWidth, 41u, tabSize, tabWidth, 41u + scrambleSize})
    Put32(h, v);
  return h;
}

Bytes Key(std::string const& s) { return Bytes(s.begin(), s.end()); }

TEST(MdbMph, ShiftRule) {
  struct Case {
    uint8_t kind;
    uint32_t aLen;
    unsigned status;
    uint32_t shift;
  };
  for (Case c : {Case{3, 1, 0, 32}, Case{3, 2, 0, 31}, Case{4, 1024, 0, 22}, Case{4, 1025, 0, 21},
                 Case{3, 0x80000000u, 0, 1}, Case{3, 0, 0, 32}, Case{1, 77, 0, 0}, Case{2, 1024, 0, 0},
                 Case{0, 1, 1, 99}, Case{5, 1, 1, 99}, Case{3, 0x80000001u, 1, 99}, Case{4, 0xFFFFFFFFu, 1, 99}}) {
    uint32_t shift = 99;
    EXPECT_EQ(MDB_mph_get_a_value(c.kind, c.aLen, &shift), c.status) << int{c.kind} << " " << c.aLen;
    EXPECT_EQ(shift, c.shift) << int{c.kind} << " " << c.aLen;
  }
}

TEST(MdbMph, FormsAndRefusals) {
  // Kind 1: index 0 for any key, found while there is a key.
  {
    MemFile_t f(Header(1, 5, 1, 1, 1, 0, 0, 0, 0));
    MDB_mph_wa_type wa;
    ASSERT_EQ(MDB_mph_open_wa(&f, 0, 1, 41, &wa), MDB_OK);
    for (std::string const& k : {std::string(), std::string("abc"), std::string(40, 'x')}) {
      uint32_t index = 9;
      EXPECT_EQ(MDB_mph_get_index(&wa, k.data(), static_cast<uint32_t>(k.size()), &index), MDB_OK);
      EXPECT_EQ(index, 0u);
    }
  }
  // Kind 3 with a range of 1: exactly the tab entry the low hash bits select.
  {
    Bytes b = Header(3, 0x1234, 1, 8, 100000, 0, 0, 16, 2);
    for (uint32_t i = 0; i < 8; ++i) b.insert(b.end(), {static_cast<uint8_t>(i * 37 + 1), static_cast<uint8_t>(i)});
    MemFile_t f(b);
    MDB_mph_wa_type wa;
    ASSERT_EQ(MDB_mph_open_wa(&f, 0, 1, 41, &wa), MDB_OK);
    EXPECT_EQ(wa.a_shift, 32u);
    for (std::string const& k : {std::string(), std::string("a"), std::string("speed segment"), std::string(30, 'q')}) {
      uint32_t const v = MDB_mph_lookup(k.data(), static_cast<uint32_t>(k.size()), 0x1234) & 7;
      uint32_t index = 0;
      EXPECT_EQ(MDB_mph_get_index(&wa, k.data(), static_cast<uint32_t>(k.size()), &index), MDB_OK);
      EXPECT_EQ(index, ((v * 37 + 1) & 0xFF) + 256 * v) << k;
    }
    // Fewer keys than that index: not found, the index written all the same.
    wa.key_count = 1;
    uint32_t index = 0;
    EXPECT_EQ(MDB_mph_get_index(&wa, "speed segment", 13, &index), MDB_NONE);
    EXPECT_GT(index, 0u);
    // A table entry wider than 4 bytes, or a tab table too small for the entry.
    wa.tab.width = 5;
    EXPECT_EQ(MDB_mph_get_index(&wa, "a", 1, &index), MDB_FAIL);
    wa.tab.width = 2, wa.tab.size = 1;
    EXPECT_EQ(MDB_mph_get_index(&wa, "a", 1, &index), MDB_FAIL);
  }
  // Kind 2: the checksum's word 1 picks the tab entry, which names the scramble entry that
  // is xored with word 0's a part.
  {
    Bytes b = Header(2, 77, 16, 4, 16, 24, 3, 4, 1);
    for (uint32_t i = 0; i < 8; ++i) b.insert(b.end(), {static_cast<uint8_t>(i), 0, static_cast<uint8_t>(0x10 * i)});
    b.insert(b.end(), {5, 2, 7, 1});  // tab
    MemFile_t f(b);
    MDB_mph_wa_type wa;
    ASSERT_EQ(MDB_mph_open_wa(&f, 0, 1, 41, &wa), MDB_OK);
    wa.key_count = 0xFFFFFFFF;
    uint8_t const tab[4] = {5, 2, 7, 1};
    for (std::string const& k : {std::string(), std::string("abc"), std::string(33, 'z')}) {
      uint32_t state[8] = {77, 77, 77, 77, 77, 77, 77, 77};
      MDB_mph_checksum(k.data(), static_cast<uint32_t>(k.size()), state);
      uint32_t const t = tab[state[1] & 3];
      uint32_t index = 0;
      ASSERT_EQ(MDB_mph_get_index(&wa, k.data(), static_cast<uint32_t>(k.size()), &index), MDB_OK);
      EXPECT_EQ(index, (state[0] & 15) ^ (t | 0x10u * t << 16)) << k;
    }
  }
  // A header read short of its tab size leaves it 0: kinds 2 to 4 refuse every lookup.
  for (uint8_t kind : {2, 3, 4}) {
    MemFile_t f(Header(kind, 1, 4, 4, 4, 16, 4, 16, 4));
    MDB_mph_wa_type wa;
    ASSERT_EQ(MDB_mph_open_wa(&f, 0, 1, 29, &wa), MDB_OK);
    EXPECT_EQ(wa.tab.size, 0u);
    EXPECT_EQ(wa.scramble.size, 16u);
    uint32_t index = 0;
    for (std::string const& k : {std::string(), std::string("key")})
      EXPECT_EQ(MDB_mph_get_index(&wa, k.data(), static_cast<uint32_t>(k.size()), &index), MDB_FAIL) << int{kind};
  }
  // Version other than 1: refused, the work area as it was; unknown kind or a range beyond
  // 2^31: refused at open and at every lookup.
  {
    MemFile_t f(Header(3, 1, 0x80000001u, 4, 4, 0, 0, 16, 4));
    MDB_mph_wa_type wa;
    MDB_mph_init_wa(&wa);
    EXPECT_EQ(MDB_mph_open_wa(&f, 0, 2, 41, &wa), MDB_FAIL);
    EXPECT_EQ(wa.file, nullptr);
    EXPECT_EQ(wa.kind, 0);
    EXPECT_EQ(MDB_mph_open_wa(&f, 0, 1, 41, &wa), MDB_FAIL);
    uint32_t index = 0;
    EXPECT_EQ(MDB_mph_get_index(&wa, "k", 1, &index), MDB_FAIL);
    MemFile_t g(Header(5, 1, 4, 4, 4, 0, 0, 16, 4));
    EXPECT_EQ(MDB_mph_open_wa(&g, 0, 1, 41, &wa), MDB_FAIL);
    EXPECT_EQ(wa.kind, 5);
    EXPECT_EQ(MDB_mph_get_index(&wa, "k", 1, &index), MDB_FAIL);
  }
}

// Every byte of a key reaches the hash: changing any one byte of a key of any length up to
// a few blocks changes lookup2 and the checksum (a tail case left out or a block word read
// twice would not).
TEST(MdbMph, EveryByteCounts) {
  std::mt19937 rng(7);
  Bytes key(70);
  for (auto& b : key) b = static_cast<uint8_t>(rng());
  for (uint32_t len = 1; len <= key.size(); ++len) {
    uint32_t const h = MDB_mph_lookup(key.data(), len, 3);
    uint32_t s0[8] = {3, 3, 3, 3, 3, 3, 3, 3};
    MDB_mph_checksum(key.data(), len, s0);
    for (uint32_t i = 0; i < len; ++i) {
      Bytes k = key;
      k[i] ^= 0x01;
      EXPECT_NE(MDB_mph_lookup(k.data(), len, 3), h) << len << " " << i;
      uint32_t s[8] = {3, 3, 3, 3, 3, 3, 3, 3};
      MDB_mph_checksum(k.data(), len, s);
      EXPECT_NE(std::memcmp(s, s0, sizeof s), 0) << len << " " << i;
    }
    // The length itself is hashed: a key and the same key with a zero byte more differ.
    Bytes longer(key.begin(), key.begin() + len);
    longer.push_back(0);
    EXPECT_NE(MDB_mph_lookup(longer.data(), len + 1, 3), h) << len;
  }
  // The initial value is the salt.
  EXPECT_NE(MDB_mph_lookup(nullptr, 0, 1), MDB_mph_lookup(nullptr, 0, 2));
}

// Generated tables of the lookup forms over random key sets, a key of length 0 among them:
// every key is found at its own index below the key count, the one the generator gave it.
TEST(MdbMph, GeneratedTablesPlaceEveryKey) {
  // Byte-wise order, compared as text (the order of the vectors' own comparison).
  auto const before = [](Bytes const& a, Bytes const& b) {
    return std::string_view(reinterpret_cast<char const*>(a.data()), a.size()) <
           std::string_view(reinterpret_cast<char const*>(b.data()), b.size());
  };
  std::mt19937 rng(2026);
  for (uint32_t n : {1u, 2u, 3u, 7u, 64u, 333u, 1000u, 5000u}) {
    std::set<Bytes, decltype(before)> unique({Bytes()}, before);
    while (unique.size() < n) {
      Bytes k(rng() % 24);
      for (auto& b : k) b = static_cast<uint8_t>(rng());
      unique.insert(k);
    }
    std::vector<Bytes> keys(unique.begin(), unique.end());
    std::shuffle(keys.begin(), keys.end(), rng);
    for (uint8_t kind : {3, 4}) {
      SCOPED_TRACE(testing::Message() << n << " keys, kind " << int{kind});
      g2s::Mph_t const m = g2s::BuildMph(keys, kind, MDB_mph_lookup, n);
      Bytes file(13 + m.bytes.size(), 0xEE);  // the header at an offset other than 0
      std::copy(m.bytes.begin(), m.bytes.end(), file.begin() + 13);
      MemFile_t f(file);
      MDB_mph_wa_type wa;
      ASSERT_EQ(MDB_mph_open_wa(&f, 13, 1, 41, &wa), MDB_OK);
      EXPECT_EQ(wa.kind, kind);
      EXPECT_EQ(wa.key_count, n);
      std::vector<uint8_t> seen(n, 0);
      for (size_t i = 0; i < keys.size(); ++i) {
        uint32_t index = 0xFFFFFFFF;
        ASSERT_EQ(MDB_mph_get_index(&wa, keys[i].data(), static_cast<uint32_t>(keys[i].size()), &index), MDB_OK)
            << n << " " << int{kind};
        ASSERT_LT(index, n);
        EXPECT_EQ(index, m.index[i]);
        EXPECT_EQ(seen[index]++, 0) << "two keys at " << index;
      }
    }
  }
}

// One file opened by the callback; its operations logged.
struct Files_t {
  std::vector<std::unique_ptr<MemFile_t>> files;
  std::vector<int> ops;
  size_t next = 0;
  explicit Files_t(std::vector<Bytes> const& contents) {
    for (Bytes const& c : contents) files.push_back(std::make_unique<MemFile_t>(c));
  }
  static unsigned Op(MDB_g2s_wa_type* wa, uint8_t op, void* user) {
    auto* self = static_cast<Files_t*>(user);
    self->ops.push_back(op);
    if (op == 0) self->next = 0;
    if (op == 2 || self->next >= self->files.size()) return MDB_NONE;
    return MDB_g2s_open_wa(self->files[self->next++].get(), wa);
  }
  MDB_g2s_file_op_cb_info_type Callback() { return {&Op, this}; }
};

struct Index_t {
  Files_t files;
  MDB_g2s_file_op_cb_info_type cb;
  std::unique_ptr<MDB_g2s_wa_type> wa{new MDB_g2s_wa_type};
  explicit Index_t(std::vector<Bytes> const& contents) : files(contents), cb(files.Callback()) {
    MDB_g2s_init_wa(wa.get());
  }
  explicit Index_t(g2s::File_t const& f) : Index_t(std::vector<Bytes>{g2s::Build(f, MDB_mph_lookup)}) {}
  unsigned Adjacency(uint32_t map, uint32_t block, g2s::Adjacency_t const& a, bool holder, bool travel,
                     MDB_g2s_ssid_list_type* out) {
    uint32_t const thisNode = holder ? a.holderNode : a.otherNode, thatNode = holder ? a.otherNode : a.holderNode;
    return MDB_g2s_get_ssids_for_adjacency(wa.get(), &cb, map, a.linkId, holder, travel, thisNode, thatNode, block, out);
  }
};

uint64_t Ssid(MDB_ssid_direction_type s) { return uint64_t{s.high_ssid_dir & 0x7FFFFFFFu} << 32 | s.low_ssid; }
bool Dir(MDB_ssid_direction_type s) { return (s.high_ssid_dir >> 31) != 0; }

g2s::File_t SampleFile() {
  g2s::File_t f;
  f.mapIdBase = 0x1000;
  g2s::Block_t b;
  b.mapId = 0x1001, b.blockId = 7;
  b.ssidBase = 0x12345678900ull;  // SSIDs above 32 bits, the field 37 bits wide
  b.extraWidth = 6, b.extraValueBits = 4, b.extraBase = 100;
  g2s::Adjacency_t a;
  a.linkId = 11, a.holderNode = 70, a.otherNode = 71;
  a.items = {{b.ssidBase + 5, true, 300, 0x29, 0}, {b.ssidBase + 0x1FFFFFFFF, false, 100, 3, 0},
             {b.ssidBase + 7, false, 0, 1, 0}};
  b.adjacencies.push_back(a);
  a.linkId = 12, a.otherNode = 72;
  a.items = {{b.ssidBase + 8, false, 0, 0, 0}};
  a.reverse = {{b.ssidBase + 9, true, 512, 0, 0}, {b.ssidBase + 10, false, 0, 0, 0}};
  b.adjacencies.push_back(a);
  f.blocks.push_back(b);
  return f;
}

TEST(MdbG2s, AdjacencyListsForwardsAndReversed) {
  g2s::File_t const f = SampleFile();
  Index_t ix(f);
  g2s::Block_t const& b = f.blocks[0];
  MDB_g2s_ssid_list_type list;
  // Forwards: the stored order, fractions scaled from 10 bits, the last takes the rest.
  ASSERT_EQ(ix.Adjacency(0x1001, 7, b.adjacencies[0], true, true, &list), MDB_OK);
  ASSERT_EQ(list.count, 3);
  uint16_t const want[3] = {300 << 6, 100 << 6, static_cast<uint16_t>(65535 - (300 << 6) - (100 << 6))};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Ssid(list.items[i].ssid), b.adjacencies[0].items[i].ssid) << i;
    EXPECT_EQ(Dir(list.items[i].ssid), b.adjacencies[0].items[i].direction) << i;
    EXPECT_EQ(list.items[i].fraction, want[i]) << i;
    EXPECT_EQ(list.items[i].extra, (b.adjacencies[0].items[i].extra & 0xF) + 100u) << i;
  }
  // Travel against the holder, no second list: reversed, directions flipped, each fraction
  // and extra value still with its SSID. The same from the other node's side.
  for (bool holder : {true, false}) {
    MDB_g2s_ssid_list_type r;
    ASSERT_EQ(ix.Adjacency(0x1001, 7, b.adjacencies[0], holder, !holder, &r), MDB_OK);
    ASSERT_EQ(r.count, 3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Ssid(r.items[i].ssid), Ssid(list.items[2 - i].ssid));
      EXPECT_NE(Dir(r.items[i].ssid), Dir(list.items[2 - i].ssid));
      EXPECT_EQ(r.items[i].fraction, list.items[2 - i].fraction);
      EXPECT_EQ(r.items[i].extra, list.items[2 - i].extra);
    }
  }
  // A single item has the whole link; with a second list, reversed travel reads that one.
  ASSERT_EQ(ix.Adjacency(0x1001, 7, b.adjacencies[1], false, false, &list), MDB_OK);
  ASSERT_EQ(list.count, 1);
  EXPECT_EQ(list.items[0].fraction, 65535);
  EXPECT_EQ(Ssid(list.items[0].ssid), b.ssidBase + 8);
  ASSERT_EQ(ix.Adjacency(0x1001, 7, b.adjacencies[1], true, false, &list), MDB_OK);
  ASSERT_EQ(list.count, 2);
  EXPECT_EQ(Ssid(list.items[0].ssid), b.ssidBase + 9);
  EXPECT_TRUE(Dir(list.items[0].ssid));
  EXPECT_EQ(list.items[0].fraction, 512 << 6);
  EXPECT_EQ(list.items[1].fraction, 65535 - (512 << 6));
  // Arguments that name nothing: 3, the list untouched.
  list.count = 77;
  EXPECT_EQ(ix.Adjacency(0, 7, b.adjacencies[0], true, true, &list), MDB_NONE);
  EXPECT_EQ(ix.Adjacency(0x1001, 0xFFFFFFFF, b.adjacencies[0], true, true, &list), MDB_NONE);
  g2s::Adjacency_t bad = b.adjacencies[0];
  bad.linkId = 0xFFFFFFFF;
  EXPECT_EQ(ix.Adjacency(0x1001, 7, bad, true, true, &list), MDB_NONE);
  EXPECT_EQ(list.count, 77);
  // A block the file does not hold: the callback is asked for the next file, none exists.
  // (The one-key block table gives every key its record: the stored map id decides.)
  EXPECT_EQ(ix.Adjacency(0x1002, 7, b.adjacencies[0], true, true, &list), MDB_NONE);
  EXPECT_EQ(ix.files.ops.back(), 1);
}

TEST(MdbG2s, ListLimitAndExtraWidth) {
  g2s::File_t f = SampleFile();
  f.blocks[0].adjacencies[0].items.resize(51, {0x12345678900ull + 1, false, 1, 0, 0});
  {
    Index_t ix(f);
    MDB_g2s_ssid_list_type list;
    EXPECT_EQ(ix.Adjacency(0x1001, 7, f.blocks[0].adjacencies[0], true, true, &list), MDB_FAIL);
    EXPECT_EQ(list.count, 50);
    f.blocks[0].adjacencies[0].items.resize(50);
    Index_t fifty(f);
    EXPECT_EQ(fifty.Adjacency(0x1001, 7, f.blocks[0].adjacencies[0], true, true, &list), MDB_OK);
    EXPECT_EQ(list.count, 50);
  }
  // Extra value bits wider than the extra field: the block is refused, its slot emptied.
  f.blocks[0].extraValueBits = 7;
  Index_t ix(f);
  MDB_g2s_ssid_list_type list;
  EXPECT_EQ(ix.Adjacency(0x1001, 7, f.blocks[0].adjacencies[1], true, true, &list), MDB_FAIL);
  for (auto const& slot : ix.wa->blocks) EXPECT_EQ(slot.node_block_id, kMdbG2sNoBlock);
}

TEST(MdbG2s, BlockOfAnotherMapAsksForTheNextFile) {
  g2s::File_t wrong = SampleFile();
  wrong.wrongMapIdBlock = 7;
  g2s::File_t right = SampleFile();
  right.blocks[0].adjacencies[0].items.resize(1);
  Index_t ix({g2s::Build(wrong, MDB_mph_lookup), g2s::Build(right, MDB_mph_lookup)});
  MDB_g2s_ssid_list_type list;
  ASSERT_EQ(ix.Adjacency(0x1001, 7, right.blocks[0].adjacencies[0], true, true, &list), MDB_OK);
  EXPECT_EQ(ix.files.ops, (std::vector<int>{0, 1}));
  EXPECT_EQ(list.count, 1);
  EXPECT_EQ(ix.wa->file, ix.files.files[1].get());
  // Only the wrong file: 3 once no further file exists.
  Index_t only({g2s::Build(wrong, MDB_mph_lookup)});
  EXPECT_EQ(only.Adjacency(0x1001, 7, right.blocks[0].adjacencies[0], true, true, &list), MDB_NONE);
  EXPECT_EQ(only.files.ops, (std::vector<int>{0, 1}));
}

TEST(MdbG2s, NodeBlockCache) {
  g2s::File_t f;
  for (uint32_t id = 1; id <= 34; ++id) {
    g2s::Block_t b;
    b.mapId = 5, b.blockId = id * 3;
    g2s::Adjacency_t a;
    a.linkId = id, a.holderNode = id, a.otherNode = id + 1;
    a.items = {{id, false, 0, 0, 0}};
    b.adjacencies = {a};
    f.blocks.push_back(b);
  }
  Index_t ix(f);
  MemFile_t& file = *ix.files.files[0];
  auto headerReads = [&] { return file.ReadsOf(28); };  // the node-block header's size
  EXPECT_EQ(MDB_g2s_find_wa_for_map_node_block(ix.wa.get(), &ix.cb, 5, 3), MDB_OK);
  EXPECT_EQ(headerReads(), 1);
  EXPECT_EQ(MDB_g2s_find_wa_for_map_node_block(ix.wa.get(), &ix.cb, 5, 3), MDB_OK);
  EXPECT_EQ(headerReads(), 1);
  EXPECT_EQ(ix.files.ops, std::vector<int>{0});
  for (uint32_t id = 2; id <= 32; ++id) ASSERT_EQ(MDB_g2s_find_wa_for_map_node_block(ix.wa.get(), &ix.cb, 5, id * 3), MDB_OK);
  EXPECT_EQ(headerReads(), 32);
  // 31 others since: still cached, now moved to the front.
  EXPECT_EQ(MDB_g2s_find_wa_for_map_node_block(ix.wa.get(), &ix.cb, 5, 3), MDB_OK);
  EXPECT_EQ(headerReads(), 32);
  EXPECT_EQ(ix.wa->blocks[0].node_block_id, 3u);
  EXPECT_EQ(ix.wa->blocks[1].node_block_id, 96u);
  for (uint32_t id = 2; id <= 33; ++id) ASSERT_EQ(MDB_g2s_find_wa_for_map_node_block(ix.wa.get(), &ix.cb, 5, id * 3), MDB_OK);
  EXPECT_EQ(headerReads(), 33);
  // 32 others since: read again.
  EXPECT_EQ(MDB_g2s_find_wa_for_map_node_block(ix.wa.get(), &ix.cb, 5, 3), MDB_OK);
  EXPECT_EQ(headerReads(), 34);
  // The lists of each block still read through its slot.
  MDB_g2s_ssid_list_type list;
  for (g2s::Block_t const& b : f.blocks) {
    ASSERT_EQ(ix.Adjacency(5, b.blockId, b.adjacencies[0], true, true, &list), MDB_OK);
    EXPECT_EQ(Ssid(list.items[0].ssid), b.adjacencies[0].items[0].ssid);
  }
}

TEST(MdbG2s, HeaderLengthSignatureAndIterations) {
  g2s::File_t f = SampleFile();
  f.headerLength = 300;
  f.mapInfo = {0x1001, 0x10FF};
  f.parts = {"006-D1234-00", "006-D5678-01"};
  {
    MemFile_t file(g2s::Build(f, MDB_mph_lookup));
    MDB_g2s_wa_type wa;
    MDB_g2s_init_wa(&wa);
    ASSERT_EQ(MDB_g2s_open_wa(&file, &wa), MDB_OK);
    ASSERT_GE(file.reads.size(), 2u);
    EXPECT_EQ(file.reads[0], 2u);
    EXPECT_EQ(file.reads[1], 109u);
    EXPECT_STREQ(wa.part_number, "010-G2S-0001");
    uint32_t map = 0, index = 0;
    ASSERT_EQ(MDB_g2s_map_info_get_first(&wa, &map, &index), MDB_OK);
    EXPECT_EQ(map, 0x1001u);
    ASSERT_EQ(MDB_g2s_map_info_get_next(&wa, &map, &index), MDB_OK);
    EXPECT_EQ(map, 0x10FFu);
    EXPECT_EQ(MDB_g2s_map_info_get_next(&wa, &map, &index), MDB_NONE);
    char text[13];
    uint16_t part = 0;
    ASSERT_EQ(MDB_g2s_htf_part_number_get_first(&wa, text, &part), MDB_OK);
    EXPECT_STREQ(text, "006-D1234-00");
    ASSERT_EQ(MDB_g2s_htf_part_number_get_next(&wa, text, &part), MDB_OK);
    EXPECT_STREQ(text, "006-D5678-01");
    EXPECT_EQ(MDB_g2s_htf_part_number_get_next(&wa, text, &part), MDB_NONE);
    wa.part_record_size = 11;
    EXPECT_EQ(MDB_g2s_htf_part_number_get_first(&wa, text, &part), MDB_FAIL);
    wa.part_record_size = 0;
    EXPECT_EQ(MDB_g2s_htf_part_number_get_first(&wa, text, &part), MDB_NONE);
    // The file is borrowed until closed; this one belongs to the test.
    MDB_g2s_init_wa(&wa);
  }
  // A header of 61 bytes stops before the map id base: the base reads 0 and the blocks,
  // stored less the base, belong to no map asked for.
  f.headerLength = 61;
  {
    Index_t ix(f);
    MDB_g2s_ssid_list_type list;
    EXPECT_EQ(ix.Adjacency(0x1001, 7, f.blocks[0].adjacencies[0], true, true, &list), MDB_NONE);
    EXPECT_EQ(ix.wa->map_id_base, 0u);
    EXPECT_EQ(ix.Adjacency(0x0001, 7, f.blocks[0].adjacencies[0], true, true, &list), MDB_OK);
  }
  // Wrong tag or format flag: refused, the work area unchanged.
  Bytes good = g2s::Build(SampleFile(), MDB_mph_lookup);
  for (int damage : {0, 1}) {
    Bytes b = good;
    if (damage == 0) b[11] = 'T';
    else b[12] = 2;
    MemFile_t file(b);
    MDB_g2s_wa_type wa;
    MDB_g2s_init_wa(&wa);
    EXPECT_EQ(MDB_g2s_open_wa(&file, &wa), MDB_FAIL);
    EXPECT_EQ(wa.file, nullptr);
  }
  // The work area closes the file it holds.
  MDB_g2s_wa_type wa;
  MDB_g2s_init_wa(&wa);
  ASSERT_EQ(MDB_g2s_open_wa(new MemFile_t(good), &wa), MDB_OK);
  EXPECT_EQ(MDB_g2s_close_wa(&wa), MDB_OK);
  EXPECT_EQ(wa.file, nullptr);
}

TEST(MdbG2s, LineLists) {
  g2s::File_t f;
  g2s::Map_t m;
  m.mapId = 0x2002;
  m.firstRegion = 3;
  for (uint16_t number : {3, 4}) {
    g2s::Region_t r;
    r.number = number;
    r.firstLine = 5;
    r.ssidBase = uint64_t{number} << 40;
    g2s::Line_t one;
    one.items = {{r.ssidBase + 1, false, 0x123, 0, 17}, {r.ssidBase + 2, true, 0, 0, 0}};
    one.trailing = 300;
    g2s::Line_t two = one;
    two.reverse = {{r.ssidBase + 9, true, 0, 0, 0}};
    two.reverseTrailing = 12;
    r.lines = {one, two};
    m.regions.push_back(r);
  }
  f.maps = {m};
  Index_t ix(f);
  auto line = [](uint16_t region, uint32_t index) { return uint32_t{region} << 16 | 0x2000u | index; };
  MDB_g2s_line_ssid_lists_type lists;
  // Both directions, no second list: the second is the first with directions flipped.
  ASSERT_EQ(MDB_g2s_get_ssids_for_line(ix.wa.get(), &ix.cb, 0x2002, line(4, 5), false, &lists), MDB_OK);
  auto const& first = lists.lists[0];
  ASSERT_EQ(first.count, 2);
  EXPECT_EQ(Ssid(first.items[0].ssid), (uint64_t{4} << 40) + 1);
  EXPECT_EQ(first.items[0].split_index, 17);
  EXPECT_EQ(first.items[0].split_fraction, 0x123 << 4);
  EXPECT_EQ(first.items[1].split_index, 0xFFFF);
  EXPECT_EQ(first.items[1].split_fraction, 0xFFFF);
  EXPECT_TRUE(Dir(first.items[1].ssid));
  EXPECT_EQ(first.trailing, 300);
  ASSERT_EQ(lists.lists[1].count, 2);
  EXPECT_EQ(Ssid(lists.lists[1].items[1].ssid), (uint64_t{4} << 40) + 2);
  EXPECT_FALSE(Dir(lists.lists[1].items[1].ssid));
  // A second list is read as it is stored.
  ASSERT_EQ(MDB_g2s_get_ssids_for_line(ix.wa.get(), &ix.cb, 0x2002, line(3, 6), false, &lists), MDB_OK);
  ASSERT_EQ(lists.lists[1].count, 1);
  EXPECT_EQ(Ssid(lists.lists[1].items[0].ssid), (uint64_t{3} << 40) + 9);
  EXPECT_EQ(lists.lists[1].trailing, 12);
  // One direction: the second list is left alone.
  lists.lists[1].count = 42;
  ASSERT_EQ(MDB_g2s_get_ssids_for_line(ix.wa.get(), &ix.cb, 0x2002, line(3, 6), true, &lists), MDB_OK);
  EXPECT_EQ(lists.lists[1].count, 42);
  EXPECT_EQ(Ssid(lists.lists[0].items[0].ssid), (uint64_t{3} << 40) + 1);
  // Bit 13 clear, map 0, no line: 3; both regions stay cached.
  EXPECT_EQ(MDB_g2s_get_ssids_for_line(ix.wa.get(), &ix.cb, 0x2002, line(3, 6) & ~0x2000u, false, &lists), MDB_NONE);
  EXPECT_EQ(MDB_g2s_get_ssids_for_line(ix.wa.get(), &ix.cb, 0, line(3, 6), false, &lists), MDB_NONE);
  EXPECT_EQ(MDB_g2s_get_ssids_for_line(ix.wa.get(), &ix.cb, 0x2002, 0xFFFFFFFFu, false, &lists), MDB_NONE);
  EXPECT_EQ(ix.wa->regions[0].region, 3);
  EXPECT_EQ(ix.wa->regions[1].region, 4);
  EXPECT_EQ(ix.wa->maps[0].map_id, 0x2002u);
}

// The index of a generated road graph: every adjacency, forwards at its start node's block
// and backwards at its end node's, reads back its SSIDs.
TEST(MdbG2s, EveryAdjacencyOfAGraph) {
  namespace road = tlx::mapbuild::road;
  road::Graph_t const g = road::GridGraph(12, 9, 4);
  road::Written_t const w = road::BuildNod(g);
  g2s::File_t f;
  f.blocks = g2s::BlocksOfGraph(g, w, 0x3003, 9);
  ASSERT_GT(f.blocks.size(), 2u);
  Index_t ix(f);
  size_t checked = 0;
  for (g2s::Block_t const& b : f.blocks) {
    for (g2s::Adjacency_t const& a : b.adjacencies) {
      MDB_g2s_ssid_list_type list;
      ASSERT_EQ(ix.Adjacency(0x3003, b.blockId, a, true, true, &list), MDB_OK);
      ASSERT_EQ(list.count, a.items.size());
      for (size_t i = 0; i < a.items.size(); ++i) EXPECT_EQ(Ssid(list.items[i].ssid), a.items[i].ssid);
      ++checked;
    }
  }
  EXPECT_EQ(checked, 2 * g.links.size());
  EXPECT_EQ(ix.files.ops, std::vector<int>{0});
}

}  // namespace unt_g2s_test
