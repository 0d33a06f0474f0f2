#include "TLX_RoadGraphF1.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <stdexcept>

namespace tlx_road_graph_f1 {

using Bytes = std::vector<uint8_t>;

void Put(Bytes& b, uint32_t at, uint64_t v, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) b.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}

constexpr uint32_t kData = 127 + 38;  // where the node data start
constexpr uint32_t kLinkIds[3] = {0x111, 0x222, 0x333};
constexpr uint32_t kExternal = 0x0ABCDE;

// The first node's list; ext adds the extra field's bytes after every entry.
Bytes List(tlx::mapbuild::road::F1Graph_t const& g, uint32_t p1, uint32_t p2) {
  Bytes extra;
  if (g.extraField == 1) extra = {0xEE};
  if (g.extraField == 2) extra = {0xEE, 0xEE};
  if (g.extraField == 3) extra = {0x02, 0xEE, 0xEE};
  Bytes l;
  auto add = [&](Bytes const& e) {
    l.insert(l.end(), e.begin(), e.end());
    l.insert(l.end(), extra.begin(), extra.end());
  };
  uint8_t const h0 = g.byteHeadings ? 0x30 : 0xA3;
  // 0: relative neighbour p1, link index 1, forward, prefix 0xC5 with V = 3, level 2,
  //    heading (nibble mode: the low nibble of 0xA3), class byte 0x40.
  Bytes e0 = {static_cast<uint8_t>(g.byteHeadings ? 0x7A : 0xFA), 0x00, static_cast<uint8_t>(p1), 0xC5, 0x03, 0x00, h0, 0x01, 0x40};
  add(e0);
  // 1: relative neighbour p2, link index 2, backward, L = 7 with 256 more, level 1; the
  //    high nibble of 0xA3 (or its own byte).
  Bytes e1 = {0x89, 0x00, static_cast<uint8_t>(p2), 0x07};
  if (g.byteHeadings) e1.push_back(0xA0);
  e1.push_back(0x02);
  add(e1);
  // 2: continues 1 (no link index, backward), neighbour p1, L = 9, level 1.
  add(Bytes{0x01, 0x00, static_cast<uint8_t>(p1), 0x09});
  // 3: last, external id 0, link index 0, forward, prefix 0x81 with M = 2, level 0.
  add(Bytes{0xF8, static_cast<uint8_t>(g.neverLast ? 0x40 : 0xC0), 0x81, 0x02, 0x5B, 0x00});
  return l;
}

}  // namespace tlx_road_graph_f1

namespace tlx::mapbuild::road {

F1Graph_t SampleF1Graph() {
  F1Graph_t g;
  BuildF1Nod(g);
  return g;
}

std::vector<uint8_t> BuildF1Nod(F1Graph_t& g) {
  using namespace tlx_road_graph_f1;
  // Node 0 (5 bytes and its list), nodes 1 and 2 (5 bytes, no list), a pad byte, the block.
  uint32_t const listLen = static_cast<uint32_t>(List(g, 0, 0).size());
  uint32_t const p1 = 5 + listLen, p2 = p1 + 5, blk = p2 + 6;
  Bytes data;
  auto node = [&](uint32_t at, uint8_t flags) {
    data.push_back(static_cast<uint8_t>(blk - at - 1));
    data.push_back(flags);
    data.insert(data.end(), {0x00, 0x00, 0x00});
  };
  g.nodeFlags0 = 0x03;
  node(0, 0x40 | g.nodeFlags0);
  Bytes const list = List(g, p1, p2);
  data.insert(data.end(), list.begin(), list.end());
  node(p1, 0x00);
  node(p2, 0x00);
  data.push_back(0);
  // Block: flags 0x04 (a low longitude byte: the count of type-12 links), three link
  // records of 5 bytes, one external id, then that byte.
  data.insert(data.end(), {0x04, 0x00, 0x10, 0x00, 0x00, 0x10, 0x00, 3, 1});
  uint8_t const attrs[3] = {0x01, 0x25, 0x13};
  if (!g.ownLinkIds.empty() && g.ownLinkIds.size() != 3) throw std::invalid_argument("three link ids");
  uint32_t linkIds[3] = {kLinkIds[0], kLinkIds[1], kLinkIds[2]};
  for (size_t i = 0; i < g.ownLinkIds.size(); ++i) linkIds[i] = g.ownLinkIds[i];
  if (!g.rushHour.empty() && g.rushHour.size() != 3) throw std::invalid_argument("three rush-hour bytes");
  for (uint32_t i = 0; i < 3; ++i) {
    data.push_back(static_cast<uint8_t>(linkIds[i]));
    data.push_back(static_cast<uint8_t>(linkIds[i] >> 8));
    data.push_back(static_cast<uint8_t>((linkIds[i] >> 16) & 0x3F));
    data.push_back(attrs[i]);
    data.push_back(0x01);
    if (!g.rushHour.empty()) data.push_back(g.rushHour[i]);
  }
  data.insert(data.end(), {static_cast<uint8_t>(kExternal), static_cast<uint8_t>(kExternal >> 8),
                           static_cast<uint8_t>(kExternal >> 16)});
  data.push_back(1);
  g.nodeIds = {0, p1, p2};
  g.linkIds.assign(std::begin(linkIds), std::end(linkIds));
  g.externalId = kExternal;
  g.listEnd = kData + 5 + listLen;

  // The header, then the node data.
  Bytes b(kData + data.size(), 0);
  std::copy(data.begin(), data.end(), b.begin() + kData);
  Put(b, 0, 127, 2);
  std::memcpy(b.data() + 2, "TALVEX NOD", 10);
  Put(b, 12, 1, 2);
  Put(b, 21, kData, 4);
  Put(b, 25, data.size(), 4);
  uint32_t const rushFlags = g.rushHour.empty() ? 0u : (1u << 14 | 1u << 2);
  Put(b, 29, 0x20u | uint32_t{g.extraField} << 3 | rushFlags, 4);  // coordinate shift 1, the extra field
  Put(b, 35, g.rushHour.empty() ? 5 : 6, 2);
  Put(b, 47, 38, 2);
  Put(b, 127 + 26, 0x3FF, 2);
  return b;
}

}  // namespace tlx::mapbuild::road
