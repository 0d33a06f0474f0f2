/*
 * Packs address data of a map build into bytes and makes sample nets and point tables from it.
 * EncodeStream writes house number ranges as bits, while EncodeList and EncodeMasks shorten runs
 * of equal values. The header encoders put those finished blocks behind flags and sizes, and
 * BuildAddrPointTable strings point blocks together behind offset tables. Parts are built before
 * the bytes that announce them, since sizes, modes and offsets come first in the output. Nothing
 * is kept between calls, and several values that do not fit their field throw
 * std::invalid_argument.
 */
#include "TLX_AddressData.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "TLX_BitWriter.h"
#include "TLX_SideFiles.h"

namespace tlx::mapbuild::adr {

namespace tlx_address_data {

// The bits needed to write n: 0 needs none, 255 needs 8 and 256 needs 9.
uint32_t BitLength(uint64_t n) {
  uint32_t b = 0;
  while (n != 0) ++b, n >>= 1;
  return b;
}

// Writes the low n bytes of v, lowest first; n is at most 8. Higher bytes are dropped without an
// error, so the caller picks n wide enough. A -1 passed as uint32_t becomes 0xFF in each byte.
void PutLe(Bytes& out, uint64_t v, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void Append(Bytes& out, Bytes const& b) { out.insert(out.end(), b.begin(), b.end()); }

void PutVarSize(Bytes& out, uint32_t v) { Append(out, EncodeVarSize(v)); }

// A signed field of width + 1 bits.
void PutSigned(BitWriter_t& w, int64_t v, uint32_t width) {
  // Two's complement: width 5 takes -32 to 31 in six bits, and -1 is written as 0x3F. A value
  // outside would turn into another number under the mask below, hence the throw.
  int64_t const lim = int64_t{1} << width;
  if (v < -lim || v >= lim) throw std::invalid_argument("address stream field too wide: " + std::to_string(v));
  w.Put(static_cast<uint64_t>(v) & ((uint64_t{1} << (width + 1)) - 1), width + 1);
}

// Here the count itself must fit, so 255 is the last for one byte. CityListWidth is given a number
// of distinct values counted from zero, so 256 of them still fit one byte.
uint16_t PlainWidth(uint32_t count) { return count <= 255 ? 1 : count <= 65535 ? 2 : 3; }
uint16_t CityListWidth(uint64_t n) { return n <= 256 ? 1 : n <= 65536 ? 2 : 3; }

void CityLists(Bytes& out, std::vector<CityList_t> const& lists, uint32_t cities) {
  for (CityList_t const& l : lists) {
    if (l.whole) {
      // The value counts from one and is stored less one. Its low five bits share the first byte
      // with the kind, with bit 2 left clear; eight more bits follow for each further byte. Times
      // 8 accounts for the three bits taken: 32 cities give 256 and one byte, whose five bits hold
      // 0 to 31. Kind 1 with value 7 gives 0x31.
      uint32_t const v = *l.whole - 1;
      uint16_t const width = CityListWidth(uint64_t{cities} * 8);
      out.push_back(static_cast<uint8_t>((l.kind & 3) | (v & 0x1F) << 3));
      if (width >= 2) out.push_back(static_cast<uint8_t>(v >> 5));
      if (width >= 3) out.push_back(static_cast<uint8_t>(v >> 13));
      continue;
    }
    // A flagged list needs room for four times as many values, so 65 cities already take two bytes
    // where a plain list takes one.
    uint16_t const width = CityListWidth(l.flagged ? uint64_t{cities} * 4 : cities);
    Bytes const items = EncodeList(l.segments, width);
    // The size is stored less one, so the list must have at least one segment.
    uint32_t const n = static_cast<uint32_t>(items.size()) - 1;
    if (l.flagged) {
      // Bits 2 to 4 tell the forms apart. A flagged list takes this two-byte form even when short;
      // the size has 11 bits, three here and eight in the next byte, which allows 2048 bytes of
      // items.
      out.push_back(static_cast<uint8_t>((l.kind & 3) | 0x1C | (n & 7) << 5));
      out.push_back(static_cast<uint8_t>(n >> 3));
    } else if (n < 16) {
      out.push_back(static_cast<uint8_t>((l.kind & 3) | 4 | n << 4));
    } else {
      // Bit 3 marks the longer size. Kind 2 with 21 bytes of items has n = 20 and gives 0x8E, then
      // 0x02.
      out.push_back(static_cast<uint8_t>((l.kind & 3) | 0x0C | (n & 7) << 5));
      out.push_back(static_cast<uint8_t>(n >> 3));
    }
    Append(out, items);
  }
}

}  // namespace tlx_address_data

// Writes a head with the field widths and first number, then the ranges in order. Each range is
// coded against the state left by those before it (running numbers, parities, formats, mask), so a
// reader has to follow the same updates in the same order.
Bytes EncodeStream(Stream_t const& s) {
  using namespace tlx_address_data;
  BitWriter_t w;
  // The running number of both sides starts at the first range's start, so its skip is 0.
  int32_t first = 0;
  for (Range_t const& r : s.ranges) {
    if (r.parity[0] == 0 && r.parity[1] == 0) continue;
    first = r.first[r.parity[0] != 0 ? 0 : 1];
    break;
  }
  uint32_t const u = static_cast<uint32_t>(first);
  if (s.extended) {
    w.Put(2 | uint32_t{s.skipWidth} << 2 | 2u << 7 | uint32_t{s.spanWidth} << 9, 14);
    // The first number has two forms: a fixed one of houseNumberBits bits, split after the low
    // five, or a length followed by just that many bits. Zero takes length 0 and no bits.
    if (s.longFirst) {
      w.Put(1, 1);
      w.Put(u & 31, 5);
      w.Put(u >> 5, s.houseNumberBits - 5u);
    } else {
      uint32_t const n = BitLength(u);
      w.Put(0, 1);
      w.Put(n, 5);
      w.Put(u, n);
    }
  } else {
    // The plain head stores both widths less their minimum, in four bits each, so smaller widths
    // cannot be expressed.
    if (s.skipWidth < 5 || s.spanWidth < 2) throw std::invalid_argument("plain field widths");
    w.Put(2 | uint32_t(s.skipWidth - 5) << 2 | 2u << 6 | uint32_t(s.spanWidth - 2) << 8, 12);
    if (s.longFirst) {
      w.Put(1, 1);
      w.Put(u & 15, 4);
      w.Put(u >> 4, s.houseNumberBits - 4u);
    } else {
      uint32_t const bits = BitLength(u);
      // The length counts only the bits beyond five: 3 is written in five bits with n = 0, and 100
      // in seven bits with n = 2. Four bits for n limit the number to 20 bits.
      uint32_t const n = bits > 5 ? bits - 5 : 0;
      if (n > 15) throw std::invalid_argument("first number too large");
      w.Put(0, 1);
      w.Put(n, 4);
      w.Put(u, n + 5);
    }
  }
  // The starting state is part of the format: a first range with parities 2 and 1 and formats 0
  // needs no change record. The mask starts unset, so the first one given counts as a change.
  int64_t run[2] = {first, first};
  uint8_t par[2] = {2, 1};
  uint8_t fmt[2] = {0, 0};
  std::optional<uint8_t> mask;
  for (size_t i = 0; i < s.ranges.size();) {
    Range_t const& r = s.ranges[i];
    if (r.parity[0] == 0 && r.parity[1] == 0) {
      // Neighbouring ranges without numbers on either side become one gap record, which leaves the
      // running state alone. The count is stored less one, in five bits up to 32 and in ten bits
      // up to 1024; a longer run is split. For 40 ranges the 14 bits hold 638.
      size_t n = 0;
      while (i + n < s.ranges.size() && n < 1024 && s.ranges[i + n].parity[0] == 0 && s.ranges[i + n].parity[1] == 0)
        ++n;
      if (n <= 32) {
        w.Put(6 | (n - 1) << 4, 9);
      } else {
        w.Put(6 | 8 | (n - 1) << 4, 14);
      }
      i += n;
      continue;
    }
    bool const fmt_change = s.extended && (r.fmt[0] != fmt[0] || r.fmt[1] != fmt[1] || (r.mask && r.mask != mask));
    if (r.parity[0] != par[0] || r.parity[1] != par[1] || fmt_change) {
      w.Put(uint32_t{r.parity[0]} << 2 | uint32_t{r.parity[1]} << 4, 6);
      if (s.extended) {
        // One bit for each item that follows. It can be 0 when only the parities changed, but an
        // extended stream still writes it. A range without a mask keeps the earlier one in force.
        uint32_t const e = (r.fmt[0] != fmt[0] ? 1u : 0u) | (r.fmt[1] != fmt[1] ? 2u : 0u) |
                           (r.mask && r.mask != mask ? 4u : 0u);
        w.Put(e, 3);
        if (e & 1) w.Put(r.fmt[0], 8);
        if (e & 2) w.Put(r.fmt[1], 8);
        if (e & 4) w.Put(*r.mask, s.names);
        fmt[0] = r.fmt[0], fmt[1] = r.fmt[1];
        if (r.mask) mask = r.mask;
      }
      par[0] = r.parity[0], par[1] = r.parity[1];
    }
    // The signed distance from the first number to just past the last: 1 to 11 gives 11, 12 to 2
    // gives -11, and a single number gives 1. Adding it to the first number gives the new running
    // number.
    auto span_of = [&](int side) -> int64_t {
      int64_t const f = r.first[side], l = r.last[side];
      return l - f + (l >= f ? 1 : -1);
    };
    if (r.parity[0] == 0 || r.parity[1] == 0) {
      int const side = r.parity[0] != 0 ? 0 : 1;
      // With one side in use, both running numbers follow it, so a side that comes back measures
      // its skip from there. If side 0 goes from 1 to 11 and then alone from 21 to 31, the second
      // range has skip 9 and span 11, and both sides stand at 32.
      run[1 - side] = run[side];
      int64_t const skip = r.first[side] - run[side], span = span_of(side);
      w.Put(1, 3);
      PutSigned(w, skip, s.skipWidth);
      PutSigned(w, span, s.spanWidth);
      run[0] = run[1] = r.first[side] + span;
    } else {
      // This record opens with the same three bits as the one-sided one; the parities in force
      // tell how many sides follow, so a change of parity must be written before it.
      w.Put(1, 3);
      w.Put(0, 2);
      PutSigned(w, r.first[0] - run[0], s.skipWidth);
      PutSigned(w, span_of(0), s.spanWidth);
      w.Put(0, 2);
      PutSigned(w, r.first[1] - run[1], s.skipWidth);
      PutSigned(w, span_of(1), s.spanWidth);
      run[0] = r.first[0] + span_of(0);
      run[1] = r.first[1] + span_of(1);
    }
    // Gap records do not carry this bit.
    if (s.extended) w.Put(r.itemEnd ? 1 : 0, 1);
    ++i;
  }
  return w.bytes;
}

// Each run of equal pairs gets a head with the count less one and a mode: 4 for a pair of -1
// without values, 0 for one value shared by both sides, 3 for two values. At width 1, (1, 2) and
// (3, 3) become 60 01 02 00 03 in hexadecimal. A -1 on just one side is written as bytes of 0xFF.
Bytes EncodeList(std::vector<SideValues_t> const& segments, uint16_t width) {
  using namespace tlx_address_data;
  Bytes out;
  for (size_t i = 0; i < segments.size();) {
    size_t n = 1;
    while (i + n < segments.size() && n < 1024 && segments[i + n] == segments[i]) ++n;
    auto const [a, b] = segments[i];
    uint32_t const mode = a == -1 && b == -1 ? 4 : a == b ? 0 : 3;
    uint32_t const r = static_cast<uint32_t>(n - 1);
    if (r < 32) {
      out.push_back(static_cast<uint8_t>(r | mode << 5));
    } else {
      // Mode 7 in the first byte says that a second byte holds the upper five bits and the real
      // mode. A run of 40 equal-sided pairs starts with 0xE7, 0x01.
      out.push_back(static_cast<uint8_t>((r & 0x1F) | 7u << 5));
      out.push_back(static_cast<uint8_t>((r >> 5) | mode << 5));
    }
    if (mode == 0) PutLe(out, static_cast<uint32_t>(a), width);
    if (mode == 3) {
      PutLe(out, static_cast<uint32_t>(a), width);
      PutLe(out, static_cast<uint32_t>(b), width);
    }
    i += n;
  }
  return out;
}

// Two bytes for a run of up to 64: the count less one with bit 6 set, then the mask. Six masks of
// 1 give 0x45, 0x01.
Bytes EncodeMasks(std::vector<uint8_t> const& masks) {
  Bytes out;
  for (size_t i = 0; i < masks.size();) {
    size_t n = 1;
    while (i + n < masks.size() && n < 64 && masks[i + n] == masks[i]) ++n;
    out.push_back(static_cast<uint8_t>((n - 1) | 1u << 6));
    out.push_back(masks[i]);
    i += n;
  }
  return out;
}

Bytes EncodePlainHeader(PlainHeader_t const& h) {
  using namespace tlx_address_data;
  if (h.segments == 0 || h.segments > 1024) throw std::invalid_argument("segment count");
  Bytes lists;
  // Adds a list to `lists` and returns its mode, which belongs in the word written ahead of all
  // lists. Modes 0 and 1 are a list with a size of one or two bytes, 2 is one value for all
  // segments, 3 is nothing. A list wins over a whole value if both are set.
  auto list = [&](std::optional<std::vector<SideValues_t>> const& per, std::optional<int32_t> whole,
                  uint32_t count) -> uint32_t {
    uint16_t const width = PlainWidth(count);
    if (per) {
      Bytes const items = EncodeList(*per, width);
      uint32_t const mode = items.size() < 256 ? 0 : 1;
      PutLe(lists, items.size(), mode + 1);
      Append(lists, items);
      return mode;
    }
    if (whole) {
      PutLe(lists, static_cast<uint32_t>(*whole), width);
      return 2;
    }
    return 3;
  };
  // The order of these two calls is the order of the lists in the output.
  uint32_t const zip_mode = list(h.zips, h.wholeZip, h.zipCount);
  uint32_t const city_mode = list(h.cities, h.wholeCity, h.cityCount);
  // The segment count less one fills ten bits, hence the limit of 1024. Bit 15 is inverted: it is
  // set when there are no numbers.
  uint32_t const word = (h.segments - 1u) | zip_mode << 10 | city_mode << 12 | (h.wideNumberSize ? 1u << 14 : 0) |
                        (h.numbers ? 0 : 1u << 15);
  Bytes out;
  PutLe(out, word, 2);
  Append(out, lists);
  if (h.numbers) {
    // The caller chooses the width; a stream of more than 255 bytes needs wideNumberSize, or its
    // size would be cut to the low byte.
    PutLe(out, h.numbers->size(), h.wideNumberSize ? 2 : 1);
    Append(out, *h.numbers);
  }
  if (h.extraByte) {
    // The skip count is stored less one and 0 stays 0, so a count of 1 would look like none and is
    // refused. Two bits are left for the number of city lists.
    if (h.skipBytes == 1 || h.skipBytes > 4 || h.cityLists.size() > 3) throw std::invalid_argument("extra byte");
    out.push_back(static_cast<uint8_t>((h.skipBytes ? h.skipBytes - 1 : 0) | h.cityLists.size() << 5 |
                                       (h.secondary ? 0x80 : 0)));
    out.insert(out.end(), h.skipBytes, 0xEE);
    CityLists(out, h.cityLists, h.cityCount);
    if (h.secondary) {
      Bytes block;
      bool const wide = h.secondary->size() > 255;
      block.push_back(static_cast<uint8_t>(1 | (wide ? 2 : 0)));
      PutLe(block, h.secondary->size(), wide ? 2 : 1);
      Append(block, *h.secondary);
      // The outer size covers the flag byte and inner size too: a stream of 10 bytes makes a block
      // of 12.
      PutVarSize(out, static_cast<uint32_t>(block.size()));
      Append(out, block);
    }
  }
  if (h.masks) {
    PutVarSize(out, static_cast<uint32_t>(h.masks->size()));
    Append(out, *h.masks);
  }
  if (h.pointRef) PutLe(out, *h.pointRef, 3);
  return out;
}

// The geometry goes with the stream and is not written without one. The leading size does not
// count itself.
Bytes EncodePointBlock(PointBlock_t const& b) {
  using namespace tlx_address_data;
  Bytes body;
  body.push_back(static_cast<uint8_t>((b.stream ? 1 : 0) | (b.labels ? 2 : 0)));
  if (b.stream) {
    PutVarSize(body, static_cast<uint32_t>(b.stream->size()));
    Append(body, *b.stream);
    PutVarSize(body, static_cast<uint32_t>(b.geometry.size()));
    Append(body, b.geometry);
  }
  if (b.labels) {
    PutVarSize(body, static_cast<uint32_t>(b.labels->size()));
    Append(body, *b.labels);
  }
  Bytes out;
  PutVarSize(out, static_cast<uint32_t>(body.size()));
  Append(out, body);
  return out;
}

Bytes EncodeCompactHeader(CompactHeader_t const& h) {
  using namespace tlx_address_data;
  // The count has three bits of the flag byte, between the secondary flag and 0x80.
  if (h.cityLists.size() > 7) throw std::invalid_argument("extra city lists");
  uint8_t f = static_cast<uint8_t>((h.zips ? 1 : 0) | (h.cities ? 2 : 0) | (h.numbers ? 4 : 0) |
                                   (h.secondary ? 8 : 0) | h.cityLists.size() << 4 |
                                   (h.points || h.tableId ? 0x80 : 0));
  Bytes body;
  body.push_back(f);
  // The first run is written from its own fields and the remaining runs come ready-made in
  // `items`. The run head takes 8 or 16 bits and the value whole bytes, so the items start on a
  // byte boundary. A count of 300 needs 9 bits and thus two bytes per value.
  auto list = [&](CompactList_t const& l, uint32_t count) {
    uint32_t const width = (BitLength(count) + 7) / 8;
    BitWriter_t w;
    uint32_t const r = l.firstRepeat - 1;
    if (r < 32) {
      w.Put(r, 5);
      w.Put(l.firstMode, 3);
    } else {
      w.Put(r & 31, 5);
      w.Put(7, 3);
      w.Put(r >> 5, 5);
      w.Put(l.firstMode, 3);
    }
    if (l.firstMode == 3) w.Put(l.firstValue, width * 8);
    w.Append(l.items);
    PutVarSize(body, static_cast<uint32_t>(w.bytes.size()));
    Append(body, w.bytes);
  };
  if (h.zips) list(*h.zips, h.zipCount);
  if (h.cities) list(*h.cities, h.cityCount);
  for (auto const* s : {&h.numbers, &h.secondary}) {
    if (!*s) continue;
    PutVarSize(body, static_cast<uint32_t>((*s)->size()));
    Append(body, **s);
  }
  CityLists(body, h.cityLists, h.cityCount);
  // An inline point block wins over a table id. Bit 0 of the leading byte tells them apart; for an
  // id the bits above it hold its length in bytes.
  if (h.points) {
    body.push_back(1);
    Append(body, EncodePointBlock(*h.points));
  } else if (h.tableId) {
    body.push_back(static_cast<uint8_t>(h.tableIdBytes << 1));
    PutLe(body, *h.tableId, h.tableIdBytes);
  }
  return body;
}

Bytes BuildAddrPointTable(Apt_t const& apt) {
  using namespace tlx_address_data;
  SideFile_t sid;
  sid.key = apt.kind;
  sid.value12 = apt.version;
  // Built once to learn its length and again with that length in value17. The offsets below hold
  // only if setting value17 does not change the length.
  uint32_t const data = static_cast<uint32_t>(BuildSideFile(sid).size());
  sid.value17 = data;
  Bytes out = BuildSideFile(sid);
  std::vector<AptMap_t> maps = apt.maps;
  // Sorts a copy by map id, leaving the argument as it is; maps with equal ids may end up in
  // either order.
  std::sort(maps.begin(), maps.end(), [](AptMap_t const& a, AptMap_t const& b) { return a.mapId < b.mapId; });
  // The layout after the side file is the header with its 4-byte length, 12 bytes per map, the
  // offset tables and then the region of blocks. Offsets in the header count from the start of the
  // output.
  uint32_t const header = 4 + apt.headerLength;
  uint32_t const map_tbl = data + header;
  uint32_t const base = map_tbl + 12 * static_cast<uint32_t>(maps.size());
  Bytes tables, region;
  std::vector<uint32_t> tbl_ofs;
  for (AptMap_t const& m : maps) {
    tbl_ofs.push_back(static_cast<uint32_t>(tables.size()));
    PutLe(tables, 12, 4);
    PutLe(tables, (m.usable ? 1u : 0u) | uint32_t{m.width} << 1, 4);
    PutLe(tables, 0, 4);
    PutLe(tables, m.added, 4);
    for (Bytes const& b : m.blocks) {
      // Offsets count from the start of the region, which all maps share, less the map's `added`,
      // stored just above. The result has to fit m.width bytes.
      PutLe(tables, static_cast<uint32_t>(region.size()) - m.added, m.width);
      Append(region, b);
    }
  }
  uint32_t const region_ofs = base + static_cast<uint32_t>(tables.size());
  Bytes h;
  uint32_t const fields[8] = {0, static_cast<uint32_t>(maps.size()), 0, map_tbl, 0, base,
                              static_cast<uint32_t>(region.size()), region_ofs};
  for (uint32_t v : fields) PutLe(h, v, 4);
  // Pads with zeros or cuts the 32 bytes of fields: a length of 20 keeps the first five and drops
  // the table base and the region's size and offset.
  h.resize(apt.headerLength, 0);
  PutLe(out, apt.headerLength, 4);
  Append(out, h);
  for (size_t i = 0; i < maps.size(); ++i) {
    PutLe(out, maps[i].mapId, 4);
    PutLe(out, tbl_ofs[i], 4);
    PutLe(out, 0, 4);
  }
  Append(out, tables);
  Append(out, region);
  return out;
}

}  // namespace tlx::mapbuild::adr

namespace tlx::mapbuild::adr {

std::vector<net::Net_t> SampleAddressNets() {
  std::vector<net::Net_t> nets;
  net::Net_t f1;
  f1.adrFormat = 20;
  for (uint32_t i = 0; i < 6; ++i) {
    Stream_t s;
    s.extended = false;
    s.longFirst = i % 2 == 1;
    for (uint32_t k = 0; k < 3 + i; ++k) {
      // Side 1 runs downwards. The second range has side 0 alone and the third has neither, and as
      // each stream has at least three ranges, all of them go through both cases.
      Range_t r;
      r.first[0] = static_cast<int32_t>(20 * k + 1), r.last[0] = static_cast<int32_t>(20 * k + 11);
      r.first[1] = static_cast<int32_t>(20 * k + 12), r.last[1] = static_cast<int32_t>(20 * k + 2);
      if (k == 1) r.parity[1] = 0, r.first[1] = r.last[1] = 0;
      if (k == 2) r.parity[0] = r.parity[1] = 0;
      s.ranges.push_back(r);
    }
    PlainHeader_t p;
    p.segments = static_cast<uint16_t>(s.ranges.size());
    p.cityCount = i * 100, p.zipCount = 30;
    std::vector<SideValues_t> values;
    // Gives (1, 2), (2, -1), (3, 4) and so on, so no two neighbours merge into a run.
    for (uint32_t k = 0; k < p.segments; ++k) values.emplace_back(k + 1, k % 2 ? -1 : static_cast<int32_t>(k + 2));
    if (i % 3 == 0) p.zips = values; else p.wholeZip = 3;
    if (i % 2 == 0) p.cities = values; else if (i == 1) p.wholeCity = 4;
    p.numbers = EncodeStream(s);
    p.wideNumberSize = i == 2;
    net::F1Link_t l;
    l.names = {{0x10 + i, {}}, {0x20 + i, {}}};
    l.hasAdr = true;
    l.wideAdr = i >= 3;
    if (l.wideAdr) {
      p.extraByte = true;
      p.skipBytes = i == 3 ? 2 : 0;
      CityList_t whole, listed;
      whole.kind = 1, whole.whole = 7;
      listed.kind = 2, listed.flagged = i == 5, listed.segments = values;
      p.cityLists = {whole, listed};
      Stream_t e = s;
      e.extended = true;
      p.secondary = EncodeStream(e);
    }
    // Odd links have bit 8 set and get a point reference; even ones get masks instead.
    l.nameInfo = i % 2 ? 0x38 : 0x00;
    if (l.nameInfo == 0) p.masks = EncodeMasks(std::vector<uint8_t>(p.segments, 1));
    if (*l.nameInfo & 8) p.pointRef = 0x10203 * i;
    l.tail = EncodePlainHeader(p);
    l.tail.push_back(0x01);
    f1.f1.push_back(l);
  }
  nets.push_back(f1);

  net::Net_t f2;
  f2.zipCount = 20, f2.cityCount = 300;
  for (uint32_t i = 0; i < 5; ++i) {
    CompactHeader_t c;
    c.zipCount = f2.zipCount, c.cityCount = f2.cityCount;
    c.zips = CompactList_t{static_cast<uint8_t>(i % 2 ? 0 : 3), 1 + 20 * i, 5, EncodeList({{1, 2}, {3, 3}}, 1)};
    if (i % 2) c.cities = CompactList_t{4, 40, 0, {}};
    Stream_t s;
    Range_t r;
    r.first[0] = 1, r.last[0] = 9, r.first[1] = 2, r.last[1] = 8;
    s.ranges = {r, r};
    // Side 1 keeps 2 to 8 in both ranges, so from its running number 9 it steps back by 7, which
    // gives a negative skip.
    s.ranges[1].first[0] = 21, s.ranges[1].last[0] = 31;
    c.numbers = EncodeStream(s);
    s.extended = true;
    if (i >= 2) c.secondary = EncodeStream(s);
    CityList_t whole;
    whole.kind = 0, whole.whole = 3;
    if (i == 3) c.cityLists = {whole, whole};
    if (i == 4) {
      PointBlock_t pb;
      pb.stream = EncodeStream(s);
      pb.geometry = {0x80, 0x40};
      pb.labels = Bytes{0x0A, 0x55, 0x66, 0x77};
      c.points = pb;
    }
    if (i == 2) c.tableId = 3;
    net::F2Link_t l;
    l.names = {{0x40 + i, false}};
    l.address = EncodeCompactHeader(c);
    f2.f2.push_back(l);
  }
  // A link with nothing set closes the net.
  f2.f2.push_back(net::F2Link_t{});
  nets.push_back(f2);
  return nets;
}

std::vector<Apt_t> SampleAddrPointTables() {
  std::vector<Apt_t> tables;
  PointBlock_t pb;
  Stream_t s;
  s.extended = true;
  Range_t r;
  r.first[0] = 3, r.last[0] = 9, r.first[1] = 4, r.last[1] = 8;
  s.ranges = {r};
  pb.stream = EncodeStream(s);
  pb.geometry = {0x12, 0x34};
  Bytes const block = EncodePointBlock(pb);
  for (uint8_t width = 1; width <= 4; ++width) {
    Apt_t a;
    // Map 7 comes after three blocks of map 1, so its offset is twice the block size plus 1; with
    // width 1 that must stay below 256.
    a.maps = {{1, true, width, 0, {block, {0x01}, block}}, {7, width != 2, width, 0, {block}}};
    tables.push_back(a);
  }
  Apt_t short_header;
  short_header.headerLength = 20;
  short_header.maps = {{5, true, 2, 0, {block}}};
  tables.push_back(short_header);
  return tables;
}

}  // namespace tlx::mapbuild::adr
