/*
 * Encodes routing attributes of first-format links and plants them in built tiles.
 * EncodeNodeRecord writes the records and EncodeNodePointer the references to them; the sample
 * functions tie both together through kSampleOffsets, which sets where SampleF1LinkData places
 * each record and where the links of SampleF1Tile point. BuildF1Tile first lets Build make a
 * complete tile, then swaps the network sub-file and extends the routing graph. WithLinkData puts
 * other link data into a copy of a sample tile.
 */
#include "TLX_LinkAttributes.h"

#include <iterator>
#include <stdexcept>

#include "TLX_MapBuilder.h"
#include "TLX_RoadGraph.h"
#include "TLX_RoadNetFile.h"

namespace tlx::mapbuild::linkattr {

namespace link_attributes {

void Le(Bytes& out, uint32_t v, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Overwrites bytes in place, lowest first; at() throws instead of growing the buffer.
void PutAt(Bytes& out, uint32_t at, uint32_t v, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) out.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}

void Block(Bytes& out, Bytes const& block) {
  Bytes const len = EncodeVarSize(static_cast<uint32_t>(block.size()));
  out.insert(out.end(), len.begin(), len.end());
  out.insert(out.end(), block.begin(), block.end());
}

}  // namespace link_attributes

Bytes EncodeNodeRecord(NodeRecord_t const& rec) {
  using namespace link_attributes;
  // A block that is present but empty still counts, because the test is on the optional and not on
  // its size.
  bool const guidance = rec.guidanceKind != 0 || rec.signBlock || rec.secondBlock || !rec.guidance.empty();
  Bytes out;
  // Speed class 4 and road class 2 with a node list give 1 | 4 << 1 | 2 << 4 = 0x29, and 0xA9 with
  // guidance.
  out.push_back(static_cast<uint8_t>((rec.nodeList ? 1 : 0) | (rec.speedCls & 7) << 1 | (rec.roadCls & 7) << 4 |
                                     (guidance ? 0x80 : 0)));
  if (rec.nodeList) {
    if (rec.firstNode >= (1u << 24)) throw std::invalid_argument("node ids have 24 bits");
    Le(out, rec.firstNode, 3);
    Le(out, rec.points, 2);
    // One bit per shape point, lowest bit first: 9 points take 2 bytes, and node points 0, 3 and 8
    // give 09 01.
    Bytes bits((rec.points + 7u) / 8u, 0);
    for (uint16_t p : rec.nodePoints) {
      if (p >= rec.points) throw std::invalid_argument("node point beyond the point count");
      bits[p / 8u] = static_cast<uint8_t>(bits[p / 8u] | 1u << (p & 7u));
    }
    out.insert(out.end(), bits.begin(), bits.end());
  }
  if (guidance) {
    // The flags tell which length-prefixed blocks follow. The guidance data has no length of its
    // own here and comes after them. A sign block with kind 1 gives 0x05.
    out.push_back(static_cast<uint8_t>((rec.signBlock ? 1 : 0) | (rec.secondBlock ? 2 : 0) | (rec.guidanceKind & 3) << 2));
    if (rec.signBlock) Block(out, *rec.signBlock);
    if (rec.secondBlock) Block(out, *rec.secondBlock);
    out.insert(out.end(), rec.guidance.begin(), rec.guidance.end());
  }
  return out;
}

Bytes EncodeNodePointer(uint32_t offset, uint8_t widthCode, uint8_t usage) {
  if (widthCode < 1 || widthCode > 3) throw std::invalid_argument("width code 1 to 3");
  uint32_t const bytes = widthCode + 1u;
  // The bytes < 4 test also avoids shifting a 32-bit one by 32, which is undefined. Offset 56 with
  // code 2 and usage 3 encodes as 0E 38 00 00.
  if (bytes < 4 && offset >= (1u << (8 * bytes))) throw std::invalid_argument("offset too wide");
  Bytes out{static_cast<uint8_t>(widthCode | (usage & 7) << 2)};
  link_attributes::Le(out, offset, bytes);
  return out;
}

std::vector<uint32_t> AppendLinkData(Bytes* nod, std::vector<Bytes> const& records, uint32_t base) {
  using namespace link_attributes;
  // The fields patched below end at byte 41 + 4 = 45.
  if (nod->size() < 45) throw std::invalid_argument("routing graph header too short");
  uint32_t const start = static_cast<uint32_t>(nod->size());
  std::vector<uint32_t> offsets;
  for (Bytes const& r : records) {
    // Taken before the insert, so it is where this record begins, counted from the start of the
    // new data.
    offsets.push_back(static_cast<uint32_t>(nod->size()) - start);
    nod->insert(nod->end(), r.begin(), r.end());
  }
  PutAt(*nod, 37, base + start, 4);
  PutAt(*nod, 41, static_cast<uint32_t>(nod->size()) - start, 4);
  return offsets;
}

Bytes GuidanceKind1(uint8_t key, uint8_t attrs) {
  static constexpr uint8_t kFrom[4] = {0, 3, 4, 5};
  uint8_t b = key & 0xF;
  // Gathers attribute bits 0, 3, 4 and 5 in the high nibble and drops the others: key 3 with
  // attributes 0x09 gives 0x33.
  for (unsigned i = 0; i < 4; ++i)
    if ((attrs >> kFrom[i]) & 1) b = static_cast<uint8_t>(b | 1u << (4 + i));
  return {b};
}

Bytes GuidanceKind2(uint8_t key, uint8_t attrs) { return {key, attrs}; }

Bytes GuidanceKind3(std::vector<Kind3Entry_t> const& entries, uint8_t keyBits, uint8_t mask, bool countField,
                    bool sizeByte) {
  using namespace link_attributes;
  if (keyBits < 3 || keyBits > 10) throw std::invalid_argument("key width 3 to 10 bits");
  // At most 10 + 8 = 18 bits, which 3 bytes hold. Key width 4 with mask 0x83 needs 7 bits, so one
  // byte.
  uint32_t const bits = keyBits + static_cast<uint32_t>(__builtin_popcount(mask));
  uint32_t const t = sizeByte ? 4 : (bits + 7) / 8;
  if (t > 4 || (!sizeByte && t > 3)) throw std::invalid_argument("entries too wide");
  uint32_t const code = sizeByte ? 3 : t - 1;
  Bytes body;
  // Key width 4, one-byte entries, a count field and mask 0x83 give 1 | 0x20 | 0x83 << 6 = 0x20E1.
  // Size code 3 announces the size byte.
  Le(body, (keyBits - 3u) | code << 3 | (countField ? 0x20u : 0u) | uint32_t{mask} << 6, 2);
  if (countField) {
    uint32_t const n = static_cast<uint32_t>(entries.size());
    // Bit 0 of the first byte tells the width: 3 entries are written as 06, 200 as 91 01.
    if (n < 0x80) {
      body.push_back(static_cast<uint8_t>(n << 1));
    } else {
      Le(body, n << 1 | 1, 2);
    }
  }
  if (sizeByte) body.push_back(static_cast<uint8_t>(t));
  for (Kind3Entry_t const& e : entries) {
    uint32_t v = e.key & ((1u << keyBits) - 1u);
    uint32_t at = keyBits;
    for (unsigned j = 0; j < 8; ++j) {
      if (!((mask >> j) & 1)) continue;
      if ((e.attrs >> j) & 1) v |= 1u << at;
      // Moves on for each mask bit, set or not, so an attribute has the same place in each entry.
      // Key 4 with attributes 0x81 under mask 0x83 gives 0x04 | 0x10 | 0x40 = 0x54.
      ++at;
    }
    Le(body, v, t);
  }
  Bytes out;
  Block(out, body);
  return out;
}

namespace link_attributes {

// One offset per record of SampleRecords, in the same order and far enough apart to hold the
// encoded record; the first takes 1 + 3 + 2 + 1 = 7 of its 16 bytes.
constexpr uint32_t kSampleOffsets[6] = {0, 16, 32, 56, 96, 160};

std::vector<NodeRecord_t> SampleRecords() {
  auto nodes = [](uint16_t points, std::vector<uint16_t> at) {
    NodeRecord_t r;
    r.nodeList = true;
    r.firstNode = 0x40;
    r.points = points;
    r.nodePoints = std::move(at);
    r.roadCls = 2;
    r.speedCls = 4;
    return r;
  };
  std::vector<NodeRecord_t> out;
  out.push_back(nodes(3, {0, 2}));
  NodeRecord_t a = nodes(9, {0, 3, 8});
  a.guidanceKind = 1;
  // Key 3 with attribute bits 3 and 5, in the form GuidanceKind1 writes.
  a.guidance = {0xA3};
  a.signBlock = Bytes{1, 2};
  out.push_back(a);
  NodeRecord_t b = nodes(4, {0, 1, 2, 3});
  b.guidanceKind = 2;
  b.guidance = {2, 0x5A};
  b.secondBlock = Bytes{9};
  out.push_back(b);
  NodeRecord_t c = nodes(5, {0, 4});
  c.guidanceKind = 3;
  c.guidance = GuidanceKind3({{0, 1}, {2, 3}, {4, 0x81}}, 4, 0x83, true, false);
  out.push_back(c);
  NodeRecord_t d;
  d.guidanceKind = 3;
  d.guidance = GuidanceKind3({{1, 1}, {3, 2}}, 6, 0x03, false, true);
  out.push_back(d);
  out.push_back(nodes(3, {1}));
  return out;
}

}  // namespace link_attributes

SampleTile_t SampleF1Tile() {
  using namespace link_attributes;
  SampleTile_t out;
  out.offsets.assign(std::begin(kSampleOffsets), std::end(kSampleOffsets));
  net::Net_t model;
  for (size_t i = 0; i < out.offsets.size(); ++i) {
    net::F1Link_t k;
    k.levels = {{{1, static_cast<uint8_t>(i + 1)}}};
    k.hasNodes = true;
    k.tail = EncodeNodePointer(out.offsets[i], 2, static_cast<uint8_t>(i & 7));
    model.f1.push_back(k);
  }
  // The network file comes before the tile because the line labels need its link offsets.
  net::NetFile_t const file = net::BuildNetFile(model);
  out.links = file.f1Offsets;
  Tile_t t = FullTile("ROADS", {{0, false, 24, 1}});
  Subdivision_t sub;
  sub.lat = 0x1000, sub.lon = 0x2000;
  for (size_t i = 0; i < out.links.size(); ++i) {
    Feature_t f;
    f.type = static_cast<uint8_t>(i % 2 ? 0x41 : 0x0C);
    f.points = {{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}};
    f.label = 0xC00000u | out.links[i];
    f.stream.extraBits = 1;
    // One value for each of the five points; the third is set only on odd-numbered links.
    f.stream.extra = {0u, 1u, static_cast<uint32_t>(i & 1), 1u, 0u};
    sub.lines.push_back(f);
  }
  t.subdivisions = {sub};
  out.built = BuildF1Tile(t, file.bytes, {});
  return out;
}

Bytes SampleF1LinkData() {
  using namespace link_attributes;
  std::vector<NodeRecord_t> const records = SampleRecords();
  Bytes out;
  for (size_t i = 0; i < records.size(); ++i) {
    Bytes const r = EncodeNodeRecord(records[i]);
    // Checked before the resize, which would otherwise cut off the end of the previous record.
    if (out.size() > kSampleOffsets[i]) throw std::logic_error("sample records overlap");
    out.resize(kSampleOffsets[i], 0);
    out.insert(out.end(), r.begin(), r.end());
  }
  return out;
}

void PutLinkData(Built_t* built, Bytes const& linkData) {
  // Works on a copy that is written back whole. With the default base of 0 the header offset
  // counts from the start of this sub-file.
  Bytes nod = built->SubFile(".NOD");
  AppendLinkData(&nod, {linkData});
  built->Truncate(".NOD", 0);
  built->Patch(".NOD", 0, nod);
}

Built_t BuildF1Tile(Tile_t tile, Bytes const& net, Bytes const& linkData) {
  road::Graph_t g;
  g.format = 1;
  // A minimal graph, so that Build writes a routing graph sub-file whose header PutLinkData can
  // patch.
  g.nodes = {{0x100000, 0x200000, {}}, {0x100100, 0x200100, {}}};
  g.links = {{0, 1, 1}};
  tile.roadGraph = g;
  Built_t built = Build(tile);
  PutLinkData(&built, linkData);
  built.Truncate(".NET", 0);
  built.Patch(".NET", 0, net);
  return built;
}

Built_t WithLinkData(SampleTile_t const& tile, Bytes const& data) {
  Built_t built = tile.built;
  PutLinkData(&built, data);
  return built;
}

}  // namespace tlx::mapbuild::linkattr
