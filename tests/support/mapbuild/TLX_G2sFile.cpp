/*
 * Writes "TALVEX G2S" side files, which hold item lists for road adjacencies, grouped in node
 * blocks, and for map lines, grouped in regions. Blocks, adjacencies and maps are found by perfect
 * hash tables, which turn a key into a record index without collisions among the stored keys.
 * Build appends section after section to one buffer, reserves room for index records and fills in
 * offsets once they are known. The hash function is passed in by the caller and must be the one
 * the reader uses. Other functions derive blocks from a road graph or make small sample files.
 */
#include "TLX_G2sFile.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>
#include <stdexcept>

#include "TLX_BitWriter.h"

namespace tlx::mapbuild::g2s {

namespace tlx_g2s_file {

// Appends the low n bytes of v, lowest first.
void Put(Bytes& b, uint64_t v, unsigned n) {
  for (unsigned i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Overwrites bytes that must already exist, which is how Build fills in offsets that it learns
// late.
void Set32(Bytes& b, size_t at, uint32_t v) {
  for (unsigned i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Set16(Bytes& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Gives 8 for 5 and 1 for 0. n must not exceed 0x80000000, the largest power that fits.
uint32_t Pow2AtLeast(uint32_t n) {
  uint32_t p = 1;
  while (p < n) p <<= 1;
  return p;
}
uint32_t BytesFor(uint32_t max) { return max < 0x100 ? 1 : max < 0x10000 ? 2 : max < 0x1000000 ? 3 : 4; }

// The fixed part is 41 bytes, one for the kind and ten 4-byte fields. The scramble table starts at
// 41 and the tab table right behind it, so without a scramble table both offsets are 41.
Bytes MphHeader(uint8_t kind, uint32_t init, uint32_t aLen, uint32_t bLen, uint32_t count, Bytes const& scramble,
                uint32_t scrambleWidth, Bytes const& tab, uint32_t tabWidth) {
  Bytes h;
  h.push_back(kind);
  Put(h, init, 4);
  Put(h, aLen, 4);
  Put(h, bLen, 4);
  Put(h, count, 4);
  Put(h, scramble.size(), 4);
  Put(h, scrambleWidth, 4);
  Put(h, 41, 4);
  Put(h, tab.size(), 4);
  Put(h, tabWidth, 4);
  Put(h, 41 + scramble.size(), 4);
  h.insert(h.end(), scramble.begin(), scramble.end());
  h.insert(h.end(), tab.begin(), tab.end());
  return h;
}

// The tab value of every bucket such that (a part xor value) places each key on a free
// index below the key count; false when a bucket finds none.
bool Search(std::vector<uint32_t> const& a, std::vector<uint32_t> const& b, uint32_t values, uint32_t bLen,
            std::vector<uint32_t>& tab, std::vector<uint32_t>& index) {
  uint32_t const n = static_cast<uint32_t>(a.size());
  std::vector<std::vector<uint32_t>> buckets(bLen);
  for (uint32_t k = 0; k < n; ++k) buckets[b[k]].push_back(k);
  std::vector<uint32_t> order(bLen);
  std::iota(order.begin(), order.end(), 0u);
  // The largest buckets go first, while most indexes are free, since all their keys must fit with
  // a single tab value.
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t x, uint32_t y) { return buckets[x].size() > buckets[y].size(); });
  std::vector<uint8_t> used(n, 0);
  tab.assign(bLen, 0);
  index.assign(n, 0);
  for (uint32_t bucket : order) {
    auto const& keys = buckets[bucket];
    // Sorted by size, so all remaining buckets are empty too and keep the tab value 0.
    if (keys.empty()) break;
    bool placed = false;
    for (uint32_t t = 0; t < values && !placed; ++t) {
      size_t k = 0;
      for (; k < keys.size(); ++k) {
        // With a parts 1 and 3 and tab value 1, the keys land on 0 and 2. Two keys of one bucket
        // with the same a part always collide, whatever the value, and then only another salt
        // helps.
        uint32_t const at = a[keys[k]] ^ t;
        if (at >= n || used[at]) break;
        used[at] = 1;
      }
      if (k == keys.size()) {
        placed = true;
        tab[bucket] = t;
        for (uint32_t key : keys) index[key] = a[key] ^ t;
      } else {
        // Frees just the k indexes this attempt claimed. The one that stopped it belongs to
        // another key or lies past the end.
        for (size_t j = 0; j < k; ++j) used[a[keys[j]] ^ t] = 0;
      }
    }
    // The partly filled tab and index need no clearing, as the next call assigns them anew.
    if (!placed) return false;
  }
  return true;
}

Bytes Entries(std::vector<uint32_t> const& values, uint32_t width) {
  Bytes out;
  for (uint32_t v : values) Put(out, v, width);
  return out;
}

// An empty list writes nothing, not even an end mark, so a caller must record its absence itself,
// as is done for reverse lists.
void PutItems(BitWriter_t& w, std::vector<Item_t> const& items, uint64_t base, uint8_t ssidWidth, uint8_t extraWidth,
              bool line, uint8_t splitWidth, uint8_t fractionWidth, uint32_t trailing) {
  for (size_t i = 0; i < items.size(); ++i) {
    Item_t const& it = items[i];
    bool const last = i + 1 == items.size();
    // Ids are stored relative to the base, so none may be below it and the difference must fit the
    // width.
    w.Put(it.ssid - base, ssidWidth);
    if (extraWidth) w.Put(it.extra, extraWidth);
    // Bit 0 is the direction and bit 1 ends the list: a last item with direction set writes 3.
    w.Put((it.direction ? 1u : 0u) | (last ? 2u : 0u), 2);
    if (!last) {
      if (line) w.Put(it.splitIndex, splitWidth);
      // The fraction stands between two items, so the last item has none. In a line's list the
      // last item carries the trailing split index instead.
      w.Put(it.fraction, fractionWidth);
    } else if (line) {
      w.Put(trailing, splitWidth);
    }
  }
}

// Kind 0 means a choice by key count. An explicit kind passes unchanged, so kind 1 with several
// keys throws in BuildMph.
uint8_t KindFor(uint8_t kind, size_t keys) { return kind != 0 ? kind : keys == 1 ? 1 : 3; }

// Field widths of the index records written here.
constexpr uint32_t kIdWidth = 32, kOffsetWidth = 32, kPosWidth = 24, kAdjRecordWidth = 27, kLineRecordWidth = 29;

}  // namespace tlx_g2s_file

namespace tgf = tlx_g2s_file;

// Finds a salt and tab values such that each key's index is its a part xor the tab entry of its b
// part. The result's index vector follows the order of the keys, and callers use it to place their
// records.
Mph_t BuildMph(std::vector<Bytes> const& keys, uint8_t kind, Hash_t hash, uint32_t seed, uint32_t aLen, uint32_t bLen) {
  uint32_t const n = static_cast<uint32_t>(keys.size());
  Mph_t m;
  if (kind == 0) kind = 3;
  if (kind == 1) {
    if (n != 1) throw std::invalid_argument("the one-key form takes one key");
    // A single key has index 0 whatever its hash, so no tab table is written.
    m.bytes = tgf::MphHeader(1, seed, 1, 1, 1, {}, 0, {}, 0);
    m.index = {0};
    m.aLen = m.bLen = 1;
    m.initValue = seed;
    return m;
  }
  if (kind != 3 && kind != 4) throw std::invalid_argument("generated forms: 1, 3 and 4");
  // The a part picks a slot within a page of aLen indexes, the tab value's higher bits the
  // page: half the index range as the a range keeps the pages whole below the key count
  // (a bucket's keys land in one page) while few keys of one bucket share an a value.
  uint32_t const values = tgf::Pow2AtLeast(std::max(n, aLen));
  // Five keys give 8 values, 4 a values and 16 buckets.
  if (aLen == 0) aLen = std::max(1u, values / 2);
  // The b part is taken with a mask, so a bucket count given by the caller must be a power of two.
  if (bLen == 0) bLen = 2 * values;
  uint32_t c = 0;
  while ((uint64_t{1} << c) < aLen) ++c;
  // The a part is the hash's top c bits. For aLen 1 the shift would be 32, which is undefined for
  // a 32-bit value, so the loop below uses 0 in that case.
  uint32_t const shift = 32 - c;
  std::vector<uint32_t> a(n), b(n), tab, index;
  for (uint32_t attempt = 0; attempt < 4096; ++attempt) {
    // Each attempt hashes all keys with a new salt, wrapping at 32 bits. The salt that works is
    // stored in the header, because a lookup must hash with the same one.
    uint32_t const init = seed + attempt * 0x9E3779B9u;
    for (uint32_t k = 0; k < n; ++k) {
      uint32_t const v = hash(keys[k].data(), static_cast<uint32_t>(keys[k].size()), init);
      a[k] = shift <= 31 ? v >> shift : 0;
      b[k] = v & (bLen - 1);
    }
    if (!tgf::Search(a, b, values, bLen, tab, index)) continue;
    m.index = index;
    m.initValue = init;
    m.aLen = aLen;
    m.bLen = bLen;
    // Sized for the largest possible tab value: 256 values fit one byte, 512 need two.
    uint32_t const width = tgf::BytesFor(values - 1);
    if (kind == 3) {
      m.bytes = tgf::MphHeader(3, init, aLen, bLen, n, {}, 0, tgf::Entries(tab, width), width);
    } else {
      // A shuffled scramble table: the tab entry names the scramble entry holding the value.
      std::vector<uint32_t> scramble(values), where(values);
      std::iota(scramble.begin(), scramble.end(), 0u);
      // Seeding with the salt makes the table repeatable for the same keys and seed.
      std::shuffle(scramble.begin(), scramble.end(), std::mt19937(init));
      for (uint32_t i = 0; i < values; ++i) where[scramble[i]] = i;
      // Replaces each value by its place in the scramble table, so that scramble[tab[b]] gives the
      // value back. Empty buckets are translated as well.
      for (uint32_t& t : tab) t = where[t];
      m.bytes = tgf::MphHeader(4, init, aLen, bLen, n, tgf::Entries(scramble, width), width, tgf::Entries(tab, width),
                               width);
    }
    return m;
  }
  // Duplicate keys end here: they share both parts under every salt, so no tab value can separate
  // them.
  throw std::runtime_error("no salt places every key of " + std::to_string(n));
}

// The key is 17 bytes, a zero byte and four numbers. Holder and other node are ordered, so the two
// directions of a link have different keys.
Bytes AdjacencyKey(uint32_t mapId, uint32_t linkId, uint32_t holderNode, uint32_t otherNode) {
  Bytes k{0};
  tgf::Put(k, mapId, 4);
  tgf::Put(k, linkId, 4);
  tgf::Put(k, holderNode, 4);
  tgf::Put(k, otherNode, 4);
  return k;
}

Bytes BlockKey(uint32_t mapId, uint32_t blockId) {
  Bytes k;
  tgf::Put(k, mapId, 4);
  tgf::Put(k, blockId, 4);
  return k;
}

Bytes Build(File_t const& file, Hash_t hash) {
  // The sections always start at 109. The header length written next is only a field value and
  // moves nothing.
  Bytes out(109, 0);
  tgf::Set16(out, 0, file.headerLength);
  std::memcpy(&out[2], "TALVEX G2S", 10);
  tgf::Set16(out, 12, file.formatFlag);
  for (size_t i = 0; i < 12 && i < file.partNumber.size(); ++i) out[21 + i] = static_cast<uint8_t>(file.partNumber[i]);
  // Index records: map id, then header offset; map-info records of map ids.
  uint32_t const blockIndexFormat = (tgf::kIdWidth + tgf::kOffsetWidth - 1) | (tgf::kIdWidth - 1) << 8 |
                                    (tgf::kOffsetWidth - 1) << 13 | (tgf::kIdWidth - 1) << 19;
  // Widths are stored less one: the 64-bit record as 63 and the 32-bit fields as 31, together
  // 0xFBFF3F.
  tgf::Set32(out, 35, blockIndexFormat);
  tgf::Set16(out, 39, 28);
  tgf::Set16(out, 41, 41);
  tgf::Set16(out, 43, file.mphVersion);
  tgf::Set32(out, 61, file.mapIdBase);
  uint32_t const mapIndexFormat = (tgf::kOffsetWidth - 1) | (tgf::kOffsetWidth - 1) << 8;
  tgf::Set32(out, 89, mapIndexFormat);
  auto here = [&out] { return static_cast<uint32_t>(out.size()); };

  // The node-block table and its index records (placed once the block headers are known).
  std::vector<Bytes> blockKeys;
  for (Block_t const& b : file.blocks) blockKeys.push_back(BlockKey(b.mapId, b.blockId));
  Mph_t blockMph;
  if (!blockKeys.empty()) {
    blockMph = BuildMph(blockKeys, tgf::KindFor(file.blockKind, blockKeys.size()), hash, file.seed);
  } else {
    // Without blocks a table with a count of 0 is still written, so the offset below leads to a
    // valid header.
    blockMph.bytes = tgf::MphHeader(3, 0, 1, 1, 0, {}, 0, {}, 0);
  }
  tgf::Set32(out, 45, here());
  out.insert(out.end(), blockMph.bytes.begin(), blockMph.bytes.end());
  uint32_t const blockIndex = here();
  tgf::Set32(out, 53, blockIndex);
  // Reserves 8 bytes a block. They are filled after the loop, when the positions of the block
  // headers are known.
  out.resize(out.size() + file.blocks.size() * (tgf::kIdWidth + tgf::kOffsetWidth) / 8);

  std::vector<uint32_t> blockHeaders;
  for (Block_t const& b : file.blocks) {
    uint32_t const at = here();
    blockHeaders.push_back(at);
    Bytes h;
    // The extra width is stored as it is, since it may be 0. The other widths are stored less one.
    uint32_t const listFormat = uint32_t{b.ssidWidth - 1u} | uint32_t{b.fractionWidth - 1u} << 6 |
                                uint32_t{b.extraWidth} << 11 | (tgf::kAdjRecordWidth - 1) << 17 |
                                (tgf::kPosWidth - 1) << 25;
    std::vector<Bytes> keys;
    for (Adjacency_t const& a : b.adjacencies) keys.push_back(AdjacencyKey(b.mapId, a.linkId, a.holderNode, a.otherNode));
    Mph_t const mph = keys.empty() ? Mph_t{tgf::MphHeader(3, 0, 1, 1, 0, {}, 0, {}, 0), {}, 0, 0, 0}
                                   : BuildMph(keys, tgf::KindFor(b.kind, keys.size()), hash, file.seed + b.blockId);
    // The lists, then the records in index order.
    BitWriter_t lists;
    std::vector<uint32_t> position(b.adjacencies.size());
    for (size_t i = 0; i < b.adjacencies.size(); ++i) {
      Adjacency_t const& a = b.adjacencies[i];
      // Positions are in bits, as lists follow each other without alignment. All of a block's
      // lists must start below bit 2^24, because the record field keeps only 24 bits.
      position[i] = static_cast<uint32_t>(lists.bits);
      tgf::PutItems(lists, a.items, b.ssidBase, b.ssidWidth, b.extraWidth, false, 0, b.fractionWidth, 0);
      // This bit tells whether a reverse list follows the forward one.
      lists.Put(a.reverse.empty() ? 0 : 1, 1);
      if (!a.reverse.empty())
        tgf::PutItems(lists, a.reverse, b.ssidBase, b.ssidWidth, b.extraWidth, false, 0, b.fractionWidth, 0);
    }
    BitWriter_t records;
    std::vector<uint32_t> byIndex(b.adjacencies.size());
    // The lists stay in input order and only the records are moved to their hash index, so each
    // record needs its list's position.
    for (size_t i = 0; i < b.adjacencies.size(); ++i) byIndex[mph.index[i]] = position[i];
    for (uint32_t p : byIndex) {
      records.Put(p, tgf::kPosWidth);
      // Fills the 27-bit record with zeros. Records are packed too: two take 54 bits, which is 7
      // bytes.
      records.Put(0, tgf::kAdjRecordWidth - tgf::kPosWidth);
    }
    uint32_t const headerSize = b.headerSize;
    // This offset and the next two count from the start of the block, not of the file.
    uint32_t const mphAt = headerSize;
    uint32_t const recordsAt = mphAt + static_cast<uint32_t>(mph.bytes.size());
    uint32_t const listsAt = recordsAt + static_cast<uint32_t>(records.bytes.size());
    tgf::Put(h, listFormat, 4);
    tgf::Put(h, mphAt, 4);
    tgf::Put(h, recordsAt, 4);
    tgf::Put(h, listsAt, 4);
    tgf::Put(h, b.ssidBase, 8);
    tgf::Put(h, (b.extraBase & 0xFFFFFFu) | uint32_t{b.extraValueBits} << 24, 4);
    // The fields above take 28 bytes. A larger header size pads with zeros, a smaller one would
    // cut fields off.
    h.resize(headerSize, 0);
    out.insert(out.end(), h.begin(), h.end());
    out.insert(out.end(), mph.bytes.begin(), mph.bytes.end());
    out.insert(out.end(), records.bytes.begin(), records.bytes.end());
    out.insert(out.end(), lists.bytes.begin(), lists.bytes.end());
  }
  for (size_t i = 0; i < file.blocks.size(); ++i) {
    Block_t const& b = file.blocks[i];
    size_t const at = blockIndex + blockMph.index[i] * (tgf::kIdWidth + tgf::kOffsetWidth) / 8;
    // For the chosen block the index record gets a map id one too high, so it disagrees with the
    // key that leads to it. Block id 0 cannot be chosen this way.
    uint32_t const mapId = file.wrongMapIdBlock == b.blockId && b.blockId != 0 ? b.mapId + 1 : b.mapId;
    tgf::Set32(out, at, mapId - file.mapIdBase);
    tgf::Set32(out, at + 4, blockHeaders[i]);
  }

  // Maps: the map table, its index records, then each map's region table and regions.
  std::vector<Bytes> mapKeys;
  for (Map_t const& m : file.maps) mapKeys.push_back([&] { Bytes k; tgf::Put(k, m.mapId, 4); return k; }());
  Mph_t const mapMph = mapKeys.empty() ? Mph_t{tgf::MphHeader(3, 0, 1, 1, 0, {}, 0, {}, 0), {}, 0, 0, 0}
                                       : BuildMph(mapKeys, tgf::KindFor(file.mapKind, mapKeys.size()), hash, file.seed);
  tgf::Set32(out, 93, here());
  out.insert(out.end(), mapMph.bytes.begin(), mapMph.bytes.end());
  uint32_t const mapIndex = here();
  tgf::Set32(out, 101, mapIndex);
  // One 4-byte offset for each map, filled in the loop below at the map's hash index.
  out.resize(out.size() + 4 * file.maps.size());
  for (size_t mi = 0; mi < file.maps.size(); ++mi) {
    Map_t const& m = file.maps[mi];
    uint32_t const table = here();
    tgf::Set32(out, mapIndex + 4 * mapMph.index[mi], table);
    tgf::Put(out, m.firstRegion, 4);
    tgf::Put(out, tgf::kOffsetWidth, 4);
    tgf::Put(out, tgf::kOffsetWidth, 4);
    // The region records start right after this 20-byte head, which has five 4-byte fields.
    tgf::Put(out, table + 20, 4);
    tgf::Put(out, 0, 4);
    uint32_t const records = here();
    out.resize(out.size() + 4 * m.regions.size());
    for (size_t ri = 0; ri < m.regions.size(); ++ri) {
      Region_t const& r = m.regions[ri];
      uint32_t const header = here();
      // Regions are stored in the order given. Their number member is not written, so the order
      // must agree with firstRegion.
      tgf::Set32(out, records + 4 * ri, header);
      BitWriter_t lists, lineRecords;
      for (Line_t const& l : r.lines) {
        // Lines need no hash: their records stand in order from firstLine on, each with the bit
        // position of its list.
        lineRecords.Put(lists.bits, tgf::kPosWidth);
        lineRecords.Put(0, tgf::kLineRecordWidth - tgf::kPosWidth);
        tgf::PutItems(lists, l.items, r.ssidBase, r.ssidWidth, r.extraWidth, true, r.splitIndexWidth,
                      r.splitFractionWidth, l.trailing);
        lists.Put(l.reverse.empty() ? 0 : 1, 1);
        if (!l.reverse.empty())
          tgf::PutItems(lists, l.reverse, r.ssidBase, r.ssidWidth, r.extraWidth, true, r.splitIndexWidth,
                        r.splitFractionWidth, l.reverseTrailing);
      }
      uint32_t const lineFormat = uint32_t{r.ssidWidth - 1u} | uint32_t{r.splitIndexWidth - 1u} << 6 |
                                  uint32_t{r.extraWidth} << 11 | (tgf::kPosWidth - 1) << 17 |
                                  (tgf::kLineRecordWidth - 1) << 22 | uint32_t{r.splitFractionWidth - 1u} << 27;
      tgf::Put(out, lineFormat, 4);
      tgf::Put(out, r.firstLine, 4);
      tgf::Put(out, 30, 4);
      tgf::Put(out, 0, 2);
      // The region header is 30 bytes and the line records follow it. Two lines take 58 bits, so 8
      // bytes, and their lists start at 38.
      tgf::Put(out, 30 + lineRecords.bytes.size(), 4);
      tgf::Put(out, r.ssidBase, 8);
      tgf::Put(out, (r.extraBase & 0xFFFFFFu) | uint32_t{r.extraValueBits} << 24, 4);
      out.insert(out.end(), lineRecords.bytes.begin(), lineRecords.bytes.end());
      out.insert(out.end(), lists.bytes.begin(), lists.bytes.end());
    }
  }

  // Map-info records and part numbers.
  tgf::Set32(out, 77, here());
  tgf::Set32(out, 85, static_cast<uint32_t>(file.mapInfo.size()));
  // Stored relative to the map id base, as in the block index records.
  for (uint32_t id : file.mapInfo) tgf::Put(out, id - file.mapIdBase, 4);
  tgf::Set32(out, 65, here());
  tgf::Set16(out, 73, file.partRecordSize);
  tgf::Set16(out, 75, static_cast<uint32_t>(file.parts.size()));
  for (std::string const& p : file.parts) {
    // Padded with spaces to at least 12 bytes so that the name can be copied, then cut to the
    // record size. A size below 12 therefore shortens the name.
    Bytes rec(std::max<size_t>(file.partRecordSize, 12), ' ');
    for (size_t i = 0; i < 12 && i < p.size(); ++i) rec[i] = static_cast<uint8_t>(p[i]);
    rec.resize(file.partRecordSize);
    out.insert(out.end(), rec.begin(), rec.end());
  }
  return out;
}

// Gives every link two adjacencies with random items, one in the block of each end node. The same
// graph and seed give the same lists.
std::vector<Block_t> BlocksOfGraph(road::Graph_t const& graph, road::Written_t const& written, uint32_t mapId,
                                   uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<Block_t> blocks;
  std::vector<int> blockAt;  // by block number
  auto blockOf = [&](uint32_t node) -> Block_t& {
    uint32_t const number = written.blockOf[node];
    // Blocks are created when a node first needs them, and -1 marks a number without one yet.
    if (number >= blockAt.size()) blockAt.resize(number + 1, -1);
    if (blockAt[number] < 0) {
      blockAt[number] = static_cast<int>(blocks.size());
      Block_t b;
      b.mapId = mapId;
      b.blockId = written.blockIds[node];
      // Each block number gets its own range of 2^20 ids, so ids of different blocks do not
      // overlap.
      b.ssidBase = uint64_t{number} << 20;
      blocks.push_back(b);
    }
    return blocks[static_cast<size_t>(blockAt[number])];
  };
  uint64_t next = 1;
  auto list = [&](uint64_t base) {
    std::vector<Item_t> items(1 + rng() % 4);
    for (Item_t& it : items) {
      it.ssid = base + (next++ & 0xFFFFF);
      it.direction = rng() % 2 != 0;
      it.fraction = rng() % 256;
    }
    return items;
  };
  for (road::Link_t const& l : graph.links) {
    for (bool forward : {true, false}) {
      uint32_t const holder = forward ? l.from : l.to, other = forward ? l.to : l.from;
      // The reference is valid only until another block is added, so it is fetched anew for each
      // direction.
      Block_t& b = blockOf(holder);
      Adjacency_t a;
      a.linkId = l.netId;
      a.holderNode = written.nodeIds[holder];
      a.otherNode = written.nodeIds[other];
      a.items = list(b.ssidBase);
      b.adjacencies.push_back(a);
    }
  }
  return blocks;
}

std::vector<Bytes> SampleFiles(Hash_t hash) {
  std::vector<Bytes> files;
  File_t f;
  f.parts = {"006-D1234-00", "006-D5678-01"};
  f.mapInfo = {0x1001, 0x1002};
  f.mapIdBase = 0x1000;
  Block_t one;
  one.mapId = 0x1001;
  one.blockId = 7;
  one.extraWidth = 6, one.extraValueBits = 4, one.extraBase = 100;
  Adjacency_t a;
  a.linkId = 11, a.holderNode = 70, a.otherNode = 71;
  a.items = {{5, true, 300, 9, 0}, {6, false, 100, 3, 0}, {7, false, 0, 1, 0}};
  one.adjacencies.push_back(a);
  a.linkId = 12, a.otherNode = 72;
  a.items = {{8, false, 0, 0, 0}};
  a.reverse = {{9, true, 512, 0, 0}, {10, true, 0, 0, 0}};
  one.adjacencies.push_back(a);
  f.blocks.push_back(one);
  Block_t two = one;
  two.blockId = 8;
  // Set explicitly, so that a table with one key is written in the scrambled form.
  two.kind = 4;
  two.adjacencies.resize(1);
  f.blocks.push_back(two);
  Map_t m;
  m.mapId = 0x1001;
  Region_t r;
  r.number = 1;
  r.firstLine = 2;
  Line_t line;
  line.items = {{20, false, 100, 0, 3}, {21, true, 0, 0, 0}};
  line.trailing = 5;
  r.lines = {line, line};
  // Only the second of the two equal lines has a reverse list, so both values of the flag bit
  // occur.
  r.lines[1].reverse = {{22, false, 0, 0, 0}};
  m.regions = {r};
  f.maps = {m};
  files.push_back(Build(f, hash));
  // The second file is a reduced case: one block with one adjacency, no maps and another header
  // length.
  f.blocks.resize(1);
  f.blocks[0].adjacencies.resize(1);
  f.maps.clear();
  f.headerLength = 60;
  files.push_back(Build(f, hash));
  return files;
}

}  // namespace tlx::mapbuild::g2s
