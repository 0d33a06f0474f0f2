/*
 * Packs exit services, road exit lists and entry-point groups into their record bytes, and builds
 * two sample tiles from them. Services and highways are byte records, while EncodeEntryPoints
 * writes one bit stream that can start inside a byte. For a group with an extra stream it calls
 * ExtraStream, which packs the optional values separately so that their byte length can be written
 * first.
 */
#include "TLX_RoadExits.h"

#include <stdexcept>

#include "TLX_BitWriter.h"
#include "TLX_MapBuilder.h"

namespace tlx::mapbuild::exits {

namespace tlx_road_exits {

void Put(Bytes& out, uint32_t value, uint32_t bytes) {
  for (uint32_t i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The entry count takes the low 4 bits, hence the limit of 15. Two linked entries with an extra
// stream and a further group give 0x72.
uint8_t GroupFlags(Group_t const& g, bool more) {
  if (g.entries.size() > 15) throw std::invalid_argument("a group holds at most 15 entries");
  return static_cast<uint8_t>(g.entries.size() | (g.linked ? 0x10 : 0) | (g.extraStream ? 0x20 : 0) |
                              (more ? 0x40 : 0));
}

// The extra stream of a group.
Bytes ExtraStream(Group_t const& g, uint32_t extraBits) {
  BitWriter_t w;
  for (EntryPoint_t const& e : g.entries) {
    // An entry of a linked group can still lack a link; it then gets the short 2-bit head, which
    // has no room for a continuation mark.
    bool const linked = g.linked && e.linkValue2 != 3;
    if (!linked && !e.continuations.empty()) throw std::invalid_argument("continuations need a link");
    if (linked) {
      w.Put((e.value6 & 0x3Fu) | (e.continuations.empty() ? 0 : 0x40u) | (e.value16 ? 0x80u : 0) |
                (e.block ? 0x100u : 0),
            9);
    } else {
      w.Put((e.value16 ? 1u : 0) | (e.block ? 2u : 0), 2);
    }
    if (e.value16) w.Put(static_cast<uint16_t>(*e.value16), 16);
    if (e.block) {
      // The block is packed in its own writer because its byte length, padding included, goes
      // before it.
      BitWriter_t b;
      b.Put((e.value8 ? 1u : 0) | (e.value32 ? 2u : 0), 8);
      if (e.value8) b.Put(*e.value8, 8);
      if (e.value32) b.Put(*e.value32, 32);
      b.bytes.insert(b.bytes.end(), e.blockPadding, 0);
      // The block's length field and bytes follow on at the current bit.
      for (uint8_t byte : EncodeVarSize(static_cast<uint32_t>(b.bytes.size()))) w.Put(byte, 8);
      for (uint8_t byte : b.bytes) w.Put(byte, 8);
    }
    if (extraBits) {
      uint32_t const mask = (1u << extraBits) - 1;
      // Takes the bits just below the stored 24: with 3 extra bits these are bits 5 to 7 of the
      // coordinate.
      w.Put((static_cast<uint32_t>(e.lon) >> (8 - extraBits)) & mask, extraBits);
      w.Put((static_cast<uint32_t>(e.lat) >> (8 - extraBits)) & mask, extraBits);
    }
    for (size_t i = 0; i < e.continuations.size(); ++i) {
      Continuation_t const& c = e.continuations[i];
      // Bit 31 marks the last continuation; nothing else gives their number, since the head only
      // tells that there are some.
      w.Put((c.link & 0x3FFFFF) | uint32_t{c.value2 & 3u} << 22 | uint32_t{c.value6 & 0x3Fu} << 24 |
                (i + 1 == e.continuations.size() ? 0x80000000u : 0),
            32);
    }
  }
  return w.bytes;
}

}  // namespace tlx_road_exits

Bytes EncodeServices(std::vector<std::vector<Service_t>> const& exits, bool fourBytes) {
  using namespace tlx_road_exits;
  Bytes out;
  for (auto const& services : exits) {
    for (size_t i = 0; i < services.size(); ++i) {
      Service_t const& s = services[i];
      Put(out, s.reference & 0xFFFF, 2);
      // The reference's upper 6 bits, the end mark in bit 7 and the two kinds share this word.
      // Reference 0x12345 with facility 3 and service 5, last of its exit, becomes 0x2345 and
      // 0xA381. An exit without services writes no bytes and so no end mark.
      uint32_t const word = ((s.reference >> 16) & 0x3F) | (i + 1 == services.size() ? 0x80u : 0) |
                            uint32_t{s.facilityKind & 0x1Fu} << 8 | uint32_t{s.serviceKind & 7u} << 13;
      Put(out, word, 2);
      if (!fourBytes) out.push_back(s.extra);
    }
  }
  return out;
}

Bytes EncodeHighways(std::vector<Highway_t> const& roads) {
  using namespace tlx_road_exits;
  Bytes out;
  for (Highway_t const& r : roads) {
    Put(out, r.label & 0x3FFFFF, 3);
    Put(out, r.firstExit & 0x3FFFFF, 3);
  }
  return out;
}

EntryPoints_t EncodeEntryPoints(std::vector<Group_t> const& groups, uint32_t bit, uint32_t extraBits) {
  using namespace tlx_road_exits;
  if (bit > 7 || extraBits > 7) throw std::invalid_argument("bit offsets and extra bits below 8");
  BitWriter_t w;
  // Zero bits fill the first byte up to the starting offset, so the result keeps the same bit
  // alignment.
  w.Put(0, bit);
  EntryPoints_t out;
  for (size_t g = 0; g < groups.size(); ++g) {
    Group_t const& group = groups[g];
    uint8_t const flags = GroupFlags(group, g + 1 < groups.size());
    // The first group's flags are handed back apart from the stream; later groups carry theirs in
    // front of their entries.
    if (g == 0) {
      out.firstFlags = flags;
    } else {
      w.Put(flags, 8);
    }
    for (EntryPoint_t const& e : group.entries) {
      w.Put((static_cast<uint32_t>(e.lon) >> 8) & 0xFFFFFF, 24);
      // Bits 8 to 30 of the latitude are kept, and its top bit gives way to the flag.
      w.Put(((static_cast<uint32_t>(e.lat) >> 8) & 0x7FFFFF) | (e.latFlag ? 0 : 0x800000u), 24);
      if (group.linked) w.Put((e.link & 0x3FFFFF) | uint32_t{e.linkValue2 & 3u} << 22, 24);
    }
    // The extra stream comes after all entries of its group, length first, at whatever bit the
    // writer has reached.
    if (group.extraStream) {
      Bytes const x = ExtraStream(group, extraBits);
      for (uint8_t byte : EncodeVarSize(static_cast<uint32_t>(x.size()))) w.Put(byte, 8);
      for (uint8_t byte : x) w.Put(byte, 8);
    }
  }
  out.bytes = w.bytes;
  return out;
}

}  // namespace tlx::mapbuild::exits

namespace tlx::mapbuild::exits {

std::vector<tlx::mapbuild::Tile_t> SampleTiles() {
  std::vector<tlx::mapbuild::Tile_t> tiles;
  // The first tile uses 5-byte services, the second 4-byte ones with flag 2 set in table 9 to say
  // so.
  for (bool four : {false, true}) {
    tlx::mapbuild::Tile_t tile = FullTile("EXITS", {{0, false, 24, 1}});
    std::vector<std::vector<Service_t>> services = {{{0x12345, 3, 5, 1}}, {{0x3FFFFF, 31, 7, 0}, {0x10, 1, 1, 2}}};
    tile.lblTables[8] = {0, 6, 0, EncodeHighways({{0x10, 1}, {0x20, 2}})};
    tile.lblTables[9] = {0, static_cast<uint16_t>(four ? 4 : 5), four ? 2u : 0u, EncodeServices(services, four)};
    tile.lblTables[10] = {6, 2, 0, {}};
    std::vector<Group_t> groups(2);
    groups[0].linked = groups[0].extraStream = true;
    groups[1].extraStream = !four;
    EntryPoint_t e;
    e.lat = 0x123400, e.lon = -0x5600, e.link = 9, e.value6 = 4, e.value16 = 7, e.block = true, e.value8 = 1;
    e.value32 = 2, e.continuations = {{3, 1, 2}};
    groups[0].entries = {e, e};
    // The second group is not linked, and ExtraStream throws on continuations without a link.
    e.continuations.clear();
    groups[1].entries = {e};
    EntryPoints_t const eps = EncodeEntryPoints(groups, 0, 0);
    tile.lblTables[26] = {0, 1, eps.firstFlags, eps.bytes};
    tiles.push_back(tile);
  }
  return tiles;
}

}  // namespace tlx::mapbuild::exits
