// The feature data of a built tile: the coordinate bitstream encoder, the records of lines
// and areas, the subdivision table, the RGN data and extended sections, the extended-type
// offsets table, the refinement data and the overview lists.
#include "TLX_MapFeatures.h"

#include <algorithm>
#include <climits>
#include <map>
#include <stdexcept>

namespace tlx::mapbuild {
namespace features {

// Bits of magnitude for a width index of 0 to 15. The steps are one bit up to 11 and two bits from
// there to 23, so a delta that needs 12 bits takes index 10 and is stored in 13.
constexpr uint8_t kWidths[16] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 21, 23};

// Packs values lowest bit first: Put(5, 3) writes the bits 1, 0, 1 from the bottom of the current
// byte upwards. A new zero byte is added just when the bit count reaches a multiple of 8, so the
// unused high bits of the last byte stay zero.
class BitWriter_t {
 public:
  // Takes the low n bits of value and ignores the rest; n may be at most 32, the width of the
  // value being shifted.
  void Put(uint32_t value, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
      if (mBits % 8 == 0) mBytes.push_back(0);
      if ((value >> i) & 1) mBytes.back() = static_cast<uint8_t>(mBytes.back() | 1u << (mBits % 8));
      ++mBits;
    }
  }
  uint32_t Bits() const { return mBits; }
  Bytes const& Data() const { return mBytes; }

 private:
  Bytes mBytes;
  uint32_t mBits = 0;
};

struct Axis_t {
  uint8_t index = 0;
  bool oneSign = false;
  bool negative = false;
  // A one-sign axis keeps its sign in the stream header and stores bare magnitudes. A
  // two's-complement axis spends one more bit per delta on the sign: index 0 means 2 bits in the
  // first form and 3 in the second.
  uint32_t Width() const { return oneSign ? kWidths[index] : kWidths[index] + 1u; }
};

// Picks the form and the narrowest width for one coordinate's deltas. An empty list passes both
// sign tests, so under kAuto a feature with a single vertex gets a one-sign, non-negative axis of
// index 0.
Axis_t Choose(std::vector<int32_t> const& values, Stream_t::Sign_t sign, std::optional<uint8_t> forced) {
  bool const allPos = std::all_of(values.begin(), values.end(), [](int32_t v) { return v >= 0; });
  bool const allNeg = std::all_of(values.begin(), values.end(), [](int32_t v) { return v <= 0; });
  Axis_t axis;
  axis.oneSign = sign == Stream_t::kOneSign || (sign == Stream_t::kAuto && (allPos || allNeg));
  if (axis.oneSign && !allPos && !allNeg) throw std::invalid_argument("one-sign stream with deltas of both signs");
  // Deltas that are all zero count as non-negative, so the negative flag needs at least one delta
  // below zero.
  axis.negative = axis.oneSign && !allPos;
  int64_t largest = 0;
  for (int32_t v : values) largest = std::max<int64_t>(largest, v < 0 ? -int64_t{v} : int64_t{v});
  // A forced index must be 0 to 15, the entries of kWidths. In two's complement a delta may exceed
  // the forced width, because PutDelta splits it with escapes; a one-sign stream has no escape, so
  // there it is an error.
  if (forced) {
    axis.index = *forced;
    if (axis.oneSign && largest >= (int64_t{1} << kWidths[axis.index])) throw std::invalid_argument("delta beyond width");
    return axis;
  }
  // Index 15 stays in place when no width fits. That serves a two's-complement axis, whose larger
  // deltas become escapes at 23 bits of magnitude; a one-sign axis is refused after the loop.
  axis.index = 15;
  for (uint8_t i = 0; i < 16; ++i) {
    // Both forms hold magnitudes up to 2^w - 1. For two's complement the value -2^w is left out
    // because it is the escape: with w = 3, 7 fits and 8 needs index 2.
    bool const fits = axis.oneSign ? largest < (int64_t{1} << kWidths[i]) : largest <= (int64_t{1} << kWidths[i]) - 1;
    if (fits) {
      axis.index = i;
      break;
    }
  }
  if (axis.oneSign && largest >= (int64_t{1} << kWidths[axis.index])) throw std::invalid_argument("delta beyond 23 bits");
  return axis;
}

// Writes one delta in the form Choose settled on. In two's complement a delta that is too large
// becomes a run of escapes, each worth one step of magnitude, and a signed remainder. At 3 bits
// the step is 3, so 8 is written as escape, escape, 2, and -8 as escape, escape, -2.
void PutDelta(BitWriter_t& w, Axis_t const& axis, int32_t v) {
  uint32_t const width = axis.Width();
  if (axis.oneSign) {
    // The sign is dropped here because Encode has already written it once for the whole axis.
    w.Put(static_cast<uint32_t>(v < 0 ? -v : v), width);
    return;
  }
  int64_t const step = (int64_t{1} << (width - 1)) - 1;
  int64_t magnitude = v < 0 ? -int64_t{v} : int64_t{v};
  while (magnitude > step) {
    w.Put(1u << (width - 1), width);  // the most negative value: an escape
    magnitude -= step;
  }
  // The sign goes on the remainder alone. The loop stops at a magnitude of at most step, so the
  // remainder cannot be mistaken for an escape.
  int64_t const final = v < 0 ? -magnitude : magnitude;
  w.Put(static_cast<uint32_t>(final) & ((width == 32 ? 0u : 1u << width) - 1), width);
}

// Writes the whole stream for two settled axes: a byte with both width indexes, the sign flags,
// the extra-bit header if extended, the extra value of the first vertex, then a delta pair and an
// extra value per further vertex. It also reports the unused bits of the last byte and the fewest
// bits one more vertex could take, which EncodeBitstream compares.
Bytes Encode(std::vector<Delta_t> const& deltas, Stream_t const& s, bool extended, Axis_t lon, Axis_t lat,
             uint32_t* padding, uint32_t* vertexBits) {
  BitWriter_t w;
  for (Axis_t const& axis : {lon, lat}) {
    w.Put(axis.oneSign ? 1 : 0, 1);
    if (axis.oneSign) w.Put(axis.negative ? 1 : 0, 1);
  }
  if (extended) {
    w.Put(s.extraBits ? 1 : 0, 1);
    // Four bits: the presence flag lowest, then extraBits - 1 in three bits, so extraBits runs
    // from 1 to 8.
    if (s.extraBits) w.Put((s.presenceBits ? 1u : 0u) | uint32_t(s.extraBits - 1) << 1, 4);
  }
  auto extra = [&](std::size_t vertex) {
    if (!s.extraBits) return;
    // A vertex past the end of the list gets the value 0, while an empty entry within the list
    // means absent. With presence bits an absent value costs a single 0 bit; without them it is
    // written as 0.
    std::optional<uint32_t> const value = vertex < s.extra.size() ? s.extra[vertex] : std::optional<uint32_t>(0);
    if (s.presenceBits) {
      w.Put(value ? 1 : 0, 1);
      if (!value) return;
    }
    w.Put(value.value_or(0), s.extraBits);
  };
  // The first vertex has no delta, since its position is in the record, but it still has an extra
  // value. Hence deltas.size() + 1 extra values, and the k + 1 in the loop.
  extra(0);
  for (std::size_t k = 0; k < deltas.size(); ++k) {
    PutDelta(w, lon, deltas[k].lon);
    PutDelta(w, lat, deltas[k].lat);
    extra(k + 1);
  }
  *padding = (8 - w.Bits() % 8) % 8;
  *vertexBits = lon.Width() + lat.Width() + (s.extraBits && !s.presenceBits ? s.extraBits : 0) + (s.presenceBits ? 1 : 0);
  Bytes out;
  // Longitude's index is in the low four bits and latitude's in the high four: indexes 3 and 5
  // give 0x53.
  out.push_back(static_cast<uint8_t>(lon.index | lat.index << 4));
  out.insert(out.end(), w.Data().begin(), w.Data().end());
  return out;
}

}  // namespace features

// Chooses the axis forms, encodes, and encodes again with a wider longitude while the end of the
// stream is ambiguous. With no deltas under kAuto, four sign bits leave 4 bits of padding, as many
// as a 2 + 2 bit vertex; longitude index 1 makes a vertex 5 bits and the result is the bytes 0x01,
// 0x05.
Bytes EncodeBitstream(std::vector<Delta_t> const& deltas, Stream_t const& stream, bool extended) {
  using namespace features;
  std::vector<int32_t> lons, lats;
  for (Delta_t const& d : deltas) lons.push_back(d.lon), lats.push_back(d.lat);
  Axis_t lon = Choose(lons, stream.lonSign, stream.lonWidth);
  Axis_t const lat = Choose(lats, stream.latSign, stream.latWidth);
  for (;;) {
    uint32_t padding = 0, vertexBits = 0;
    Bytes out = Encode(deltas, stream, extended, lon, lat, &padding, &vertexBits);
    // Zero padding long enough for one more delta pair would read as a vertex: widen.
    if (padding < vertexBits || stream.lonWidth || lon.index == 15) return out;
    // Widening alters the stream's length as well as the vertex size, so both are measured again
    // on the next pass. The loop ends because padding is at most 7 bits while a vertex grows with
    // the index. A forced longitude width is left as it is.
    ++lon.index;
  }
}

// The position of the lowest set bit tells the size: bit 0 for one byte, bit 1 for two, bit 2 for
// three, and three zero bits for four. The value sits above that marker, lowest byte first. 5
// becomes 0x0B; 200 becomes 200 * 4 + 2 = 802, the bytes 0x22, 0x03.
Bytes EncodeVarSize(uint32_t value) {
  if (value < (1u << 7)) return {static_cast<uint8_t>(value << 1 | 1)};
  if (value < (1u << 14)) {
    uint32_t const v = value << 2 | 2;
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  }
  if (value < (1u << 21)) {
    uint32_t const v = value << 3 | 4;
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16)};
  }
  // Four bytes hold 32 bits, of which three are the zero marker, so 29 bits are left for the
  // value.
  if (value >= (1u << 29)) throw std::invalid_argument("variable-size value too large");
  uint32_t const v = value << 3;
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
}

Bytes EncodeRefinementFull(std::vector<Delta_t> const& corrections) {
  return EncodeBitstream(corrections, Stream_t{}, false);
}

// Writes correction pairs in fixed fields of nbits + 1 bits, two's complement, with no header and
// no count. Values must lie within 2^nbits - 1 of zero, as larger ones are cut by the mask and
// -2^nbits is the end mark. With nbits = 2 the range is -3 to 3, -1 is written as 7 and the end
// mark is 4.
Bytes EncodeRefinementNbit(std::vector<Delta_t> const& corrections, uint8_t nbits) {
  features::BitWriter_t w;
  uint32_t const width = nbits + 1u;
  uint32_t const mask = (1u << width) - 1;
  for (Delta_t const& c : corrections) {
    w.Put(static_cast<uint32_t>(c.lon) & mask, width);
    w.Put(static_cast<uint32_t>(c.lat) & mask, width);
  }
  w.Put(1u << nbits, width);  // the most negative value ends the block
  return w.Data();
}

namespace features {

// Appends the low width bytes of v, lowest byte first. Higher bits are dropped silently, which the
// callers use to store negative coordinates as two's complement in 2 or 3 bytes.
void Put(Bytes& out, uint64_t v, int width) {
  for (int i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Bits 8 and 9 of the RGN flags hold the bytes of a zone reference less one; AreaBase sets them to
// 1, hence 2 bytes.
uint32_t ZoneWidth(Tile_t const& tile) { return ((tile.rgnFlags >> 8) & 3) + 1; }

// Builds the record of a classic line or area: type, 3-byte label, first vertex in 16-bit
// coordinates, stream length, stream. The later vertices go in as differences from the one before.
// A given rawStream is used verbatim in place of the encoded points, though one point is still
// required for the start.
Bytes ClassicRecord(Feature_t const& f) {
  if (f.points.empty()) throw std::invalid_argument("a feature needs a vertex");
  std::vector<Delta_t> deltas;
  for (std::size_t k = 1; k < f.points.size(); ++k)
    deltas.push_back({f.points[k].lon - f.points[k - 1].lon, f.points[k].lat - f.points[k - 1].lat});
  Bytes const stream = f.rawStream ? *f.rawStream : EncodeBitstream(deltas, f.stream, false);
  if (stream.empty()) throw std::invalid_argument("empty stream");
  // The length leaves out the byte of width indexes, so an empty stream has to be refused first or
  // the subtraction would wrap. A stream of 256 bytes has length 255 and fits one byte; at 257
  // bytes the length takes two, and bit 7 of the type says so.
  uint32_t const length = static_cast<uint32_t>(stream.size()) - 1;
  bool const wide = length > 0xFF;
  Bytes out;
  out.push_back(static_cast<uint8_t>((f.type & 0x7F) | (wide ? 0x80 : 0)));
  Put(out, f.label.value_or(0), 3);
  Put(out, static_cast<uint16_t>(f.points[0].lon), 2);
  Put(out, static_cast<uint16_t>(f.points[0].lat), 2);
  Put(out, length, wide ? 2 : 1);
  out.insert(out.end(), stream.begin(), stream.end());
  return out;
}

// Builds the record of an extended line or area. Unlike the classic record, its length covers the
// whole stream including the width byte, and the label comes after the stream and only if there is
// one. Class, local and global fields follow in that order.
Bytes ExtendedRecord(Tile_t const& tile, Feature_t const& f) {
  if (f.points.empty()) throw std::invalid_argument("a feature needs a vertex");
  std::vector<Delta_t> deltas;
  for (std::size_t k = 1; k < f.points.size(); ++k)
    deltas.push_back({f.points[k].lon - f.points[k - 1].lon, f.points[k].lat - f.points[k - 1].lat});
  Bytes const stream = f.rawStream ? *f.rawStream : EncodeBitstream(deltas, f.stream, true);
  Bytes local = f.localFields;
  // A zone replaces whatever localFields held. Its width must agree with the tile's RGN flags,
  // which is why the record needs the tile.
  if (f.zone) {
    local = {0x03};  // a one-byte local mask: field 5 present
    Put(local, *f.zone, static_cast<int>(ZoneWidth(tile)));
  }
  Bytes out;
  out.push_back(f.type);
  // The low five bits are the subtype; 0x20, 0x40 and 0x80 announce a label, local fields and
  // class fields. Subtype 3 with just a label gives 0x23. Global fields get no flag here, so the
  // record itself does not show whether they follow.
  out.push_back(static_cast<uint8_t>((f.subtype & 0x1F) | (f.label ? 0x20 : 0) | (local.empty() ? 0 : 0x40) |
                                     (f.classFields.empty() ? 0 : 0x80)));
  Put(out, static_cast<uint16_t>(f.points[0].lon), 2);
  Put(out, static_cast<uint16_t>(f.points[0].lat), 2);
  Bytes const length = EncodeVarSize(static_cast<uint32_t>(stream.size()));
  out.insert(out.end(), length.begin(), length.end());
  out.insert(out.end(), stream.begin(), stream.end());
  if (f.label) Put(out, *f.label, 3);
  out.insert(out.end(), f.classFields.begin(), f.classFields.end());
  out.insert(out.end(), local.begin(), local.end());
  out.insert(out.end(), f.globalFields.begin(), f.globalFields.end());
  return out;
}

// The same flag byte and field order as ExtendedRecord, but with a position in place of a vertex
// stream, so there is no length. A replacement type overrides localFields as a zone does there.
Bytes ExtendedPointRecord(ExtPoint_t const& p) {
  Bytes local = p.localFields;
  if (p.replacement) {
    local = {0x03};  // a one-byte local mask: field 6 present
    Put(local, *p.replacement, 2);
  }
  Bytes out;
  out.push_back(p.type);
  out.push_back(static_cast<uint8_t>((p.subtype & 0x1F) | (p.label ? 0x20 : 0) | (local.empty() ? 0 : 0x40) |
                                     (p.classFields.empty() ? 0 : 0x80)));
  Put(out, static_cast<uint16_t>(p.lon), 2);
  Put(out, static_cast<uint16_t>(p.lat), 2);
  if (p.label) Put(out, *p.label, 3);
  out.insert(out.end(), p.classFields.begin(), p.classFields.end());
  out.insert(out.end(), local.begin(), local.end());
  out.insert(out.end(), p.globalFields.begin(), p.globalFields.end());
  return out;
}

void Check(bool ok, char const* what) {
  if (!ok) throw std::invalid_argument(what);
}

// Merges a feature into the list entry of its type and, if wanted, subtype. The entry keeps the
// highest level number at which the type occurs, the coarsest one. The content bit is stored plus
// one, so bit 0 becomes 1; if features of a type differ, the last one added wins.
void AddList(std::map<std::pair<int, int>, TypeRecord_t>& list, Feature_t const& f, bool subtypes, uint8_t level) {
  uint8_t const subtype = subtypes ? f.subtype : 0;
  TypeRecord_t& r = list[{f.type, subtype}];
  r.type = f.type;
  r.subtype = subtype;
  r.level = std::max(r.level, level);
  if (f.contentBit) r.content = static_cast<uint8_t>(*f.contentBit + 1);
}

// The map iterates by its key, so the records come out sorted by type and then by subtype.
std::vector<TypeRecord_t> Values(std::map<std::pair<int, int>, TypeRecord_t> const& list) {
  std::vector<TypeRecord_t> out;
  for (auto const& [key, value] : list) out.push_back(value);
  return out;
}

// Writes records of exactly size bytes, padded with zeros. The size must cover the optional
// subtype and content bytes, because resize would also cut off a record that is longer; LayOut
// works out its sizes from the same flags.
Bytes ListBytes(std::vector<TypeRecord_t> const& list, bool subtypes, bool content, uint16_t size) {
  Bytes out;
  for (TypeRecord_t const& r : list) {
    std::size_t const at = out.size();
    out.push_back(r.type);
    out.push_back(r.level);
    if (subtypes) out.push_back(r.subtype);
    if (content) out.push_back(r.content);
    out.resize(at + size, 0);
  }
  return out;
}

}  // namespace features

// Turns a tile into its binary sections. The subdivisions are ordered first, then their data is
// written while the start of each piece is noted, and the tables that hold these starts come after
// it. The subdivision table relies on the numbering, and the offsets table on the final sizes of
// the refinement parts.
Layout_t LayOut(Tile_t const& tile) {
  using namespace features;
  Layout_t lay;
  std::vector<Subdivision_t> const& subs = tile.subdivisions;
  std::vector<Level_t> levels = tile.levels;
  // Highest level number first, so that the position in levels equals a subdivision's depth below
  // the top. Levels 0, 1, 2 become 2, 1, 0, and depth 0 belongs to level 2.
  std::stable_sort(levels.begin(), levels.end(), [](Level_t const& a, Level_t const& b) { return a.number > b.number; });
  std::size_t const depths = levels.size();
  std::vector<int> depth(subs.size(), 0);
  for (std::size_t i = 0; i < subs.size(); ++i) {
    int d = 0;
    // Counts the steps up to a top subdivision, one with a negative parent. The index is checked
    // before it is followed, and the limit on d breaks cycles that do not pass through i, so later
    // walks up the parents are sure to end.
    for (int p = subs[i].parent; p >= 0; p = subs[static_cast<std::size_t>(p)].parent) {
      Check(static_cast<std::size_t>(p) < subs.size() && static_cast<std::size_t>(p) != i && d < 16, "bad parent");
      ++d;
    }
    Check(static_cast<std::size_t>(d) < depths, "subdivision below the most detailed level");
    depth[i] = d;
  }
  // Numbering: level by level, each level's subdivisions grouped in their parents' order.
  std::vector<int> number(subs.size(), 0);
  std::vector<std::vector<std::size_t>> byDepth(depths);
  for (std::size_t i = 0; i < subs.size(); ++i) {
    if (depth[i] == 0) byDepth[0].push_back(i);
  }
  for (std::size_t d = 1; d < depths; ++d) {
    // Siblings end up next to each other in the numbering. The table depends on this: a parent
    // stores just the number of its first child, and a flag on the last sibling closes the group.
    for (std::size_t parent : byDepth[d - 1]) {
      for (std::size_t i = 0; i < subs.size(); ++i) {
        if (subs[i].parent == static_cast<int>(parent)) byDepth[d].push_back(i);
      }
    }
  }
  for (std::size_t d = 0; d < depths; ++d) {
    for (std::size_t i : byDepth[d]) {
      lay.order.push_back(i);
      number[i] = static_cast<int>(lay.order.size());
    }
    lay.levelCounts[levels[d].number] = static_cast<uint16_t>(byDepth[d].size());
  }
  // Child numbers are stored in two bytes and start at 1, since 0 stands for no child.
  Check(lay.order.size() <= 0xFFFF, "too many subdivisions");

  bool const hasExtAreas = std::any_of(subs.begin(), subs.end(), [](Subdivision_t const& s) { return !s.extAreas.empty(); });
  bool const hasExtLines = std::any_of(subs.begin(), subs.end(), [](Subdivision_t const& s) { return !s.extLines.empty(); });
  bool const hasExtPoints = std::any_of(subs.begin(), subs.end(), [](Subdivision_t const& s) { return !s.extPoints.empty(); });
  if ((hasExtAreas || hasExtLines) && !tile.unchecked) {
    Check(tile.year >= 2001 && tile.treHeaderLength >= 171 && tile.rgnHeaderLength >= 105,
          "extended features need a tile of 2001 or later with long TRE and RGN headers");
  }
  // Bits 11 to 13 of the flags; any value but zero turns on refinement data for the most detailed
  // level.
  uint32_t const refnBits = (tile.extOffsetFlags >> 11) & 7;
  if (hasExtPoints && !tile.unchecked) {
    Check(tile.year >= 2001 && tile.treHeaderLength >= 171 && tile.rgnHeaderLength >= 113,
          "extended points need a tile of 2001 or later with long TRE and RGN headers");
    Check(refnBits == 0, "the builder writes no refinement of extended points");
  }
  // Bits 0, 1 and 2 select the offset columns for extended areas, lines and points. They are
  // raised whenever such features exist, so a tile cannot hold extended data without its offsets.
  uint32_t flags = tile.extOffsetFlags | (hasExtAreas ? 1u : 0u) | (hasExtLines ? 2u : 0u) | (hasExtPoints ? 4u : 0u);
  // Refinement brings in the columns for both extended and both classic kinds of shape, even for
  // kinds that are absent; their starts are then simply equal.
  if (refnBits) flags |= 0xC000u | 3u;
  bool const hasPointRefn =
      std::any_of(subs.begin(), subs.end(), [](Subdivision_t const& s) { return !s.pointRefinement.empty(); });
  if (refnBits && hasPointRefn) flags |= 0x10000u;
  lay.extOffsetFlags = flags;

  // Subdivision data and extended sections, in numbering order.
  struct Offsets_t {
    uint32_t data = 0, xarea = 0, xline = 0, xpnt = 0, xareaRefn = 0, xlineRefn = 0, areaRefn = 0, lineRefn = 0;
    uint32_t content = 0;
  };
  // One entry more than there are subdivisions: the last holds the end of each section, so the
  // size of any piece is the next entry's start less its own.
  std::vector<Offsets_t> offsets(lay.order.size() + 1);
  std::vector<uint8_t> kinds(lay.order.size(), 0);
  Bytes refnAreas, refnXAreas, refnLines, refnXLines, refnPoints;  // per kind, then concatenated
  std::vector<std::array<uint32_t, 4>> refnStarts(lay.order.size() + 1);
  std::vector<uint32_t> refnPointStarts(lay.order.size() + 1);
  // Appends a feature's refinement with its length in front. A feature without any still gets a
  // block, the single byte 0x01 for length 0, so the blocks stay in step with the features.
  auto block = [](Bytes& out, Feature_t const& f) {
    Bytes const data = f.refinement.value_or(Bytes{});
    Bytes const length = EncodeVarSize(static_cast<uint32_t>(data.size()));
    out.insert(out.end(), length.begin(), length.end());
    out.insert(out.end(), data.begin(), data.end());
  };
  std::vector<uint32_t> masks(subs.size(), 0);
  for (std::size_t i = 0; i < subs.size(); ++i) {
    uint32_t m = 0;
    for (auto const* list : {&subs[i].areas, &subs[i].lines, &subs[i].extAreas, &subs[i].extLines})
      for (Feature_t const& f : *list)
        if (f.contentBit) m |= 1u << (*f.contentBit & 31);
    // Content bits spread to the subdivision and all its ancestors, so a coarse mask also covers
    // what lies below. In the sample tile a middle subdivision has bit 2 itself and gets bits 0, 1
    // and 2 from its children: mask 7.
    for (int p = static_cast<int>(i); p >= 0; p = subs[static_cast<std::size_t>(p)].parent) masks[static_cast<std::size_t>(p)] |= m;
  }
  for (std::size_t n = 0; n < lay.order.size(); ++n) {
    Subdivision_t const& sub = subs[lay.order[n]];
    bool const detailed = static_cast<std::size_t>(depth[lay.order[n]]) + 1 == depths;
    Offsets_t& o = offsets[n];
    // The starts are taken before anything of this subdivision is appended; moving these lines
    // below the loops would record the ends instead.
    o.data = static_cast<uint32_t>(lay.rgnData.size());
    o.xarea = static_cast<uint32_t>(lay.extAreas.size());
    o.xline = static_cast<uint32_t>(lay.extLines.size());
    o.xpnt = static_cast<uint32_t>(lay.extPoints.size());
    // A mask given by the tile replaces the collected one.
    o.content = sub.contentMask.value_or(masks[lay.order[n]]);
    refnStarts[n] = {static_cast<uint32_t>(refnXAreas.size()), static_cast<uint32_t>(refnXLines.size()),
                     static_cast<uint32_t>(refnAreas.size()), static_cast<uint32_t>(refnLines.size())};
    refnPointStarts[n] = static_cast<uint32_t>(refnPoints.size());
    if (detailed && refnBits)
      refnPoints.insert(refnPoints.end(), sub.pointRefinement.begin(), sub.pointRefinement.end());
    if (!tile.unchecked) {
      for (auto const* list : {&sub.areas, &sub.lines, &sub.extAreas, &sub.extLines})
        Check(list->size() <= 4095, "more than 4,095 items in a section");
      // The reader counts an area's vertices in 16 bits.
      for (auto const* list : {&sub.areas, &sub.extAreas})
        for (Feature_t const& f : *list) Check(f.points.size() <= 65535, "more than 65,535 vertices in an area");
    }
    Bytes lines, areas;
    for (Feature_t const& f : sub.lines) {
      Bytes const r = ClassicRecord(f);
      lines.insert(lines.end(), r.begin(), r.end());
      if (detailed && refnBits) block(refnLines, f);
    }
    for (Feature_t const& f : sub.areas) {
      Bytes const r = ClassicRecord(f);
      areas.insert(areas.end(), r.begin(), r.end());
      if (detailed && refnBits) block(refnAreas, f);
    }
    for (Feature_t const& f : sub.extAreas) {
      Bytes const r = ExtendedRecord(tile, f);
      lay.extAreas.insert(lay.extAreas.end(), r.begin(), r.end());
      if (detailed && refnBits) block(refnXAreas, f);
    }
    for (Feature_t const& f : sub.extLines) {
      Bytes const r = ExtendedRecord(tile, f);
      lay.extLines.insert(lay.extLines.end(), r.begin(), r.end());
      if (detailed && refnBits) block(refnXLines, f);
    }
    for (ExtPoint_t const& p : sub.extPoints) {
      Bytes const r = ExtendedPointRecord(p);
      lay.extPoints.insert(lay.extPoints.end(), r.begin(), r.end());
    }
    if (!tile.unchecked) {
      Check(sub.points.size() + sub.indexedPoints.size() <= 4095, "more than 4,095 points in a subdivision");
      Check(sub.extPoints.size() <= 4095 && lay.extPoints.size() - o.xpnt <= 0xFFFF,
            "more than 4,095 extended points or 65,535 bytes of them in a subdivision");
    }
    Bytes points, indexed;
    for (Point_t const& p : sub.points) {
      points.push_back(p.type);
      Put(points, p.field & 0xFFFFFF, 3);
      Put(points, static_cast<uint16_t>(p.lon), 2);
      Put(points, static_cast<uint16_t>(p.lat), 2);
      // Bit 23 of the stored field announces a subtype byte, so the record has 8 or 9 bytes.
      // Indexed points have no subtype byte and keep a fixed 8.
      if (p.field & 0x800000) points.push_back(p.subtype);
    }
    for (Point_t const& p : sub.indexedPoints) {
      indexed.push_back(p.type);
      Put(indexed, p.field & 0xFFFFFF, 3);
      Put(indexed, static_cast<uint16_t>(p.lon), 2);
      Put(indexed, static_cast<uint16_t>(p.lat), 2);
    }
    // The sections present, in kind order, after a table of the ends of all but the last.
    std::vector<Bytes const*> present;
    for (Bytes const* b : std::initializer_list<Bytes const*>{&points, &indexed, &lines, &areas, &sub.roadRefs}) {
      if (!b->empty()) present.push_back(b);
    }
    Bytes data;
    // The ends are counted from the start of the subdivision's data, so the table's own size comes
    // first. With points of 10 bytes, lines of 20 and areas of 30, the table takes 4 bytes and
    // holds 14 and 34; the areas run from 34 to the end. A lone section has no table.
    std::size_t end = present.empty() ? 0 : 2 * (present.size() - 1);
    for (std::size_t k = 0; k + 1 < present.size(); ++k) {
      end += present[k]->size();
      Put(data, end, 2);
    }
    for (Bytes const* b : present) data.insert(data.end(), b->begin(), b->end());
    if (!tile.unchecked) {
      Check(data.size() <= 0xFFFF, "more than 65,535 bytes in a subdivision");
      Check(lay.extAreas.size() - o.xarea <= 0xFFFF && lay.extLines.size() - o.xline <= 0xFFFF,
            "more than 65,535 bytes of a subdivision's extended section");
    }
    // Tells which sections the table of ends refers to. Road references have no bit here; the top
    // bit of the half-height marks them in the subdivision table.
    kinds[n] = static_cast<uint8_t>((points.empty() ? 0 : 1) | (indexed.empty() ? 0 : 2) | (lines.empty() ? 0 : 4) |
                                    (areas.empty() ? 0 : 8));
    lay.rgnData.insert(lay.rgnData.end(), data.begin(), data.end());
  }
  offsets.back().data = static_cast<uint32_t>(lay.rgnData.size());
  offsets.back().xarea = static_cast<uint32_t>(lay.extAreas.size());
  offsets.back().xline = static_cast<uint32_t>(lay.extLines.size());
  offsets.back().xpnt = static_cast<uint32_t>(lay.extPoints.size());
  refnStarts.back() = {static_cast<uint32_t>(refnXAreas.size()), static_cast<uint32_t>(refnXLines.size()),
                       static_cast<uint32_t>(refnAreas.size()), static_cast<uint32_t>(refnLines.size())};
  // The extra-resolution area: extended areas, extended lines, classic areas, classic lines,
  // classic points.
  uint32_t const base[4] = {0, static_cast<uint32_t>(refnXAreas.size()),
                            static_cast<uint32_t>(refnXAreas.size() + refnXLines.size()),
                            static_cast<uint32_t>(refnXAreas.size() + refnXLines.size() + refnAreas.size())};
  refnPointStarts.back() = static_cast<uint32_t>(refnPoints.size());
  uint32_t const pointBase = base[3] + static_cast<uint32_t>(refnLines.size());
  for (Bytes const* b : {&refnXAreas, &refnXLines, &refnAreas, &refnLines, &refnPoints})
    lay.refinement.insert(lay.refinement.end(), b->begin(), b->end());

  // The subdivision table.
  for (std::size_t n = 0; n < lay.order.size(); ++n) {
    std::size_t const i = lay.order[n];
    Subdivision_t const& sub = subs[i];
    bool const detailed = static_cast<std::size_t>(depth[i]) + 1 == depths;
    bool last = true;
    // The last flag holds when no later subdivision has the same parent; top subdivisions form one
    // such group, sharing a negative parent.
    for (std::size_t m = n + 1; m < lay.order.size(); ++m) {
      if (depth[lay.order[m]] == depth[i] && subs[lay.order[m]].parent == sub.parent) last = false;
    }
    uint32_t child = 0;
    for (std::size_t m = 0; m < lay.order.size() && !child; ++m) {
      if (subs[lay.order[m]].parent == static_cast<int>(i)) child = static_cast<uint32_t>(m + 1);
    }
    // The low 28 bits are the start of the data and the top four the kinds present, so RGN data
    // can be addressed up to 2^28 bytes.
    Put(lay.subdivisions, (offsets[n].data & 0x0FFFFFFF) | uint32_t{kinds[n]} << 28, 4);
    Put(lay.subdivisions, static_cast<uint32_t>(sub.lon) & 0xFFFFFF, 3);
    Put(lay.subdivisions, static_cast<uint32_t>(sub.lat) & 0xFFFFFF, 3);
    Put(lay.subdivisions, (sub.halfWidth & 0x7FFFu) | (last ? 0x8000u : 0u), 2);
    Put(lay.subdivisions, (sub.halfHeight & 0x7FFFu) | (sub.roadRefs.empty() ? 0u : 0x8000u), 2);
    // Records are 16 bytes, or 14 at the most detailed level, which has no child field. As
    // numbering goes from coarse to detailed, all the shorter records come last.
    if (!detailed) Put(lay.subdivisions, child, 2);
  }
  // Four closing bytes give the end of the RGN data, which bounds the last subdivision.
  Put(lay.subdivisions, offsets.back().data, 4);

  // The extended-type offsets table: one record per subdivision and one for the end.
  if (flags & 0x24007u) {
    uint32_t const maskSize = ((flags >> 4) & 3) + 1;
    for (std::size_t n = 0; n <= lay.order.size(); ++n) {
      Offsets_t const& o = offsets[n];
      std::size_t const at = lay.extOffsets.size();
      if (flags & 1) Put(lay.extOffsets, o.xarea, 4);
      if (flags & 2) Put(lay.extOffsets, o.xline, 4);
      if (flags & 4) Put(lay.extOffsets, o.xpnt, 4);
      // The closing record describes no subdivision, so its mask is 0, but the field is still
      // written to keep the columns aligned.
      if (flags & 0x400) Put(lay.extOffsets, n < lay.order.size() ? o.content : 0, static_cast<int>(maskSize));
      if (refnBits) {
        if (flags & 1) Put(lay.extOffsets, base[0] + refnStarts[n][0], 4);
        if (flags & 2) Put(lay.extOffsets, base[1] + refnStarts[n][1], 4);
        if (flags & 4) Put(lay.extOffsets, 0, 4);
        if (flags & 0x4000) Put(lay.extOffsets, base[2] + refnStarts[n][2], 4);
        if (flags & 0x8000) Put(lay.extOffsets, base[3] + refnStarts[n][3], 4);
        if (flags & 0x10000) Put(lay.extOffsets, pointBase + refnPointStarts[n], 4);
      }
      if (flags & 0x20000) Put(lay.extOffsets, n < tile.pointTypeFirst.size() ? tile.pointTypeFirst[n] : 0, 4);
      // The first record sets the size for all, as the columns depend on flags and not on n. A
      // larger size asked for by the tile leaves zero padding. The first sample tile has a 4-byte
      // area offset and a 1-byte mask, so 5 bytes before padding.
      if (n == 0) lay.extOffsetRecordSize = static_cast<uint16_t>(std::max<std::size_t>(lay.extOffsets.size() - at, tile.extOffsetRecordSize));
      lay.extOffsets.resize(at + lay.extOffsetRecordSize, 0);
    }
  }

  // Overview lists.
  std::map<std::pair<int, int>, TypeRecord_t> areas, lines, xareas, xlines;
  for (std::size_t i = 0; i < subs.size(); ++i) {
    uint8_t const level = levels[static_cast<std::size_t>(depth[i])].number;
    for (Feature_t const& f : subs[i].areas) AddList(areas, f, false, level);
    for (Feature_t const& f : subs[i].lines) AddList(lines, f, false, level);
    for (Feature_t const& f : subs[i].extAreas) AddList(xareas, f, true, level);
    for (Feature_t const& f : subs[i].extLines) AddList(xlines, f, true, level);
  }
  // A list given by the tile takes the place of the collected one as a whole; the two are not
  // merged.
  lay.areaList = tile.areaList.empty() ? Values(areas) : tile.areaList;
  lay.lineList = tile.lineList.empty() ? Values(lines) : tile.lineList;
  lay.extAreaList = tile.extAreaList.empty() ? Values(xareas) : tile.extAreaList;
  lay.extLineList = tile.extLineList.empty() ? Values(xlines) : tile.extLineList;
  bool const classicAreaContent = (flags >> 7) & 1, classicLineContent = (flags >> 6) & 1, extContent = (flags >> 9) & 1;
  // The content flag adds one byte: classic lists have type and level, extended ones a subtype as
  // well.
  lay.areaRecordSize = static_cast<uint16_t>(2 + classicAreaContent);
  lay.lineRecordSize = static_cast<uint16_t>(2 + classicLineContent);
  lay.extRecordSize = static_cast<uint16_t>(3 + extContent);
  lay.areaListBytes = ListBytes(lay.areaList, false, classicAreaContent, lay.areaRecordSize);
  lay.lineListBytes = ListBytes(lay.lineList, false, classicLineContent, lay.lineRecordSize);
  lay.extListBytes = ListBytes(lay.extLineList, true, extContent, lay.extRecordSize);
  Bytes const xa = ListBytes(lay.extAreaList, true, extContent, lay.extRecordSize);
  // The joined extended list runs lines, areas, points, unlike the offsets table, where areas come
  // first. The points are appended near the end of the function, so nothing else may be added to
  // these bytes in between.
  lay.extListBytes.insert(lay.extListBytes.end(), xa.begin(), xa.end());
  std::map<std::pair<int, int>, TypeRecord_t> xpoints;
  for (std::size_t i = 0; i < subs.size(); ++i) {
    uint8_t const level = levels[static_cast<std::size_t>(depth[i])].number;
    for (ExtPoint_t const& p : subs[i].extPoints) {
      auto add = [&xpoints, level](uint8_t type, uint8_t subtype) {
        TypeRecord_t& r = xpoints[{type, subtype}];
        r.type = type, r.subtype = subtype, r.level = std::max(r.level, level);
      };
      add(p.type, p.subtype);
      // A point may show as its replacement type: the list names that type too.
      if (p.replacement) add(static_cast<uint8_t>(*p.replacement), static_cast<uint8_t>((*p.replacement >> 8) & 0x1F));
    }
  }
  lay.extPointList = tile.extPointList.empty() ? Values(xpoints) : tile.extPointList;
  std::map<std::pair<int, int>, TypeRecord_t> classicPoints;
  for (std::size_t i = 0; i < subs.size(); ++i) {
    uint8_t const level = levels[static_cast<std::size_t>(depth[i])].number;
    for (auto const* list : {&subs[i].points, &subs[i].indexedPoints}) {
      for (Point_t const& p : *list) {
        // The subtype counts just where the record really carries its byte, that is for plain
        // points with bit 23 set; other points are listed under subtype 0.
        uint8_t const subtype = (list == &subs[i].points && (p.field & 0x800000)) ? (p.subtype & 0x3F) : 0;
        TypeRecord_t& r = classicPoints[{p.type & 0x7F, subtype}];
        r.type = p.type & 0x7F, r.subtype = subtype, r.level = std::max(r.level, level);
      }
    }
  }
  bool const classicPointContent = (flags >> 8) & 1;
  lay.pointRecordSize = static_cast<uint16_t>(3 + classicPointContent);
  lay.pointListBytes = ListBytes(Values(classicPoints), true, classicPointContent, lay.pointRecordSize);
  Bytes const xp = ListBytes(lay.extPointList, true, extContent, lay.extRecordSize);
  lay.extListBytes.insert(lay.extListBytes.end(), xp.begin(), xp.end());
  return lay;
}

}  // namespace tlx::mapbuild

namespace tlx::mapbuild {
namespace features {

// Corners run from the lowest longitude and latitude counterclockwise, and the ring is not closed
// by repeating the first. Longitude deltas have both signs and latitude deltas one. For half =
// 0x40 a side is 128, so under kAuto longitude takes 9 bits and latitude 8.
Feature_t Square(uint8_t type, int32_t lon, int32_t lat, int32_t half) {
  Feature_t f;
  f.type = type;
  f.points = {{lon - half, lat - half}, {lon + half, lat - half}, {lon + half, lat + half}, {lon - half, lat + half}};
  return f;
}

// The year and header lengths meet the limits that LayOut checks for extended areas, lines and
// points; lowering them makes it throw unless the tile is unchecked.
Tile_t AreaBase(std::vector<Level_t> levels) {
  Tile_t t = FullTile("AREAS", std::move(levels));
  t.year = 2005;
  t.treHeaderLength = 188;
  t.rgnHeaderLength = 125;
  t.rgnFlags = 1 | (1u << 8);  // extended header; zone references of 2 bytes
  t.mapNumber = 0x2001;
  t.extOffsetFlags = 0x400 | 0x200 | 0x80;  // content masks; content bits in the lists
  return t;
}

}  // namespace features

// Gives three tiles over one tree of 1, 2 and 4 subdivisions: without refinement, with full
// refinement streams, and with fixed-width refinement plus escaped longitude deltas. Each is a
// changed copy of the one before, so an edit to the first carries through to all.
std::vector<Tile_t> AreaSampleTiles() {
  using namespace features;
  std::vector<Tile_t> tiles;
  Tile_t t = AreaBase({{0, false, 24, 4}, {1, false, 22, 2}, {2, false, 20, 1}});
  Subdivision_t top;
  top.halfWidth = top.halfHeight = 0x2000;
  Feature_t coarse = Square(0x0D, 0, 0, 0x40);
  coarse.contentBit = 0;
  coarse.zone = 1;
  top.extAreas = {coarse};
  t.subdivisions.push_back(top);
  for (int c = 0; c < 2; ++c) {
    Subdivision_t child;
    child.parent = 0;
    child.lon = c ? 0x1000 : -0x1000;
    child.halfWidth = child.halfHeight = 0x800;
    Feature_t area = Square(0x0E, 0, 0, 0x100);
    area.contentBit = 2;
    child.areas = {area};
    t.subdivisions.push_back(child);
  }
  for (int g = 0; g < 4; ++g) {
    Subdivision_t grand;
    // Parents are positions in the vector: the top is 0 and the two children are 1 and 2, so g =
    // 0, 1 go under 1 and g = 2, 3 under 2. The order of the push_back calls must match.
    grand.parent = 1 + g / 2;
    grand.lon = (g / 2 ? 0x1000 : -0x1000);
    grand.lat = (g % 2 ? 0x800 : -0x800);
    grand.halfWidth = grand.halfHeight = 0x800;
    Feature_t zone = Square(0x0D, 0, 0, 0x200);
    zone.contentBit = 0;
    zone.zone = static_cast<uint16_t>(g + 2);
    zone.label = 0x10 + g;
    Feature_t other = Square(0x1D, 0x100, -0x100, 0x80);
    other.subtype = 3;
    other.contentBit = 1;
    Feature_t classic = Square(0x0E, -0x100, 0x100, 0x80);
    classic.contentBit = 2;
    grand.extAreas = {zone, other};
    grand.areas = {classic};
    t.subdivisions.push_back(grand);
  }
  tiles.push_back(t);

  Tile_t refined = t;
  // Sets the refinement bits to 2. The loop gives refinement to features of all levels, but LayOut
  // writes it for the most detailed level alone.
  refined.extOffsetFlags |= 2u << 11;
  for (Subdivision_t& s : refined.subdivisions) {
    for (auto* list : {&s.areas, &s.extAreas})
      for (Feature_t& f : *list) f.refinement = EncodeRefinementFull({{1, 0}, {0, 1}, {-1, -1}, {1, 1}});
  }
  tiles.push_back(refined);

  Tile_t nbit = refined;
  nbit.refinementCoding = 1;
  for (Subdivision_t& s : nbit.subdivisions) {
    for (auto* list : {&s.areas, &s.extAreas})
      for (Feature_t& f : *list) {
        // Fields of 3 bits. The -2 is an ordinary value here, as the end mark is -4.
        f.refinement = EncodeRefinementNbit({{1, -1}, {0, 1}, {-2, 0}}, 2);
        // Index 0 in two's complement is 3 bits with a step of 3. A side of 256 then takes 85
        // escapes, worth 255, and a final 1. The sign form is forced as well, since a one-sign
        // stream would throw on such a delta.
        f.stream.lonWidth = 0;  // deltas beyond the width: escapes
        f.stream.lonSign = Stream_t::kTwos;
      }
  }
  tiles.push_back(nbit);
  return tiles;
}

// Spreads count areas over a grid of subdivisions and puts coarse copies of some into the levels
// above. The sequence comes from the seed alone, so equal arguments give an equal tile; adding or
// moving a call to next() changes all that follows.
Tile_t RandomAreaTile(uint32_t count, unsigned levels, uint32_t perSubdivision, uint32_t seed) {
  using namespace features;
  if (levels == 0 || levels > 9 || perSubdivision == 0) throw std::invalid_argument("levels or per-subdivision count");
  std::vector<Level_t> table;
  for (unsigned l = 0; l < levels; ++l) table.push_back({static_cast<uint8_t>(l), false, static_cast<uint8_t>(24 - 2 * l), 0});
  Tile_t t = AreaBase(table);
  t.extOffsetFlags = 0x400 | 0x200;
  // The most detailed level: a square grid of cells of 2^15 (24-bit units), which a
  // subdivision of 24 bits spans; each level above groups 4 x 4 cells at 2 bits fewer, so
  // its subdivisions fit their half-widths as well.
  uint32_t const cells = (count + perSubdivision - 1) / perSubdivision;
  uint32_t side = 1;
  while (side * side < cells) ++side;
  int32_t const cell = 1 << 15;
  int32_t const extent = static_cast<int32_t>(side) * (cell / 2);
  uint32_t state = seed * 2654435761u + 1;
  auto next = [&state] {
    state ^= state << 13, state ^= state >> 17, state ^= state << 5;
    return state;
  };
  // Build the tree top-down: each level above groups 4 x 4 cells of the level below.
  std::vector<uint32_t> sides(levels);
  sides[levels - 1] = side;
  // Rounds up as well, so a level above has at least one cell: from side 10 the levels upwards
  // have 3 and 1.
  for (int l = static_cast<int>(levels) - 2; l >= 0; --l) sides[static_cast<std::size_t>(l)] = (sides[static_cast<std::size_t>(l) + 1] + 3) / 4;
  // depth d = levels - 1 - level number; the top (d = 0) has sides[0] cells.
  std::vector<Subdivision_t> all;
  std::vector<std::vector<int>> index(levels);
  for (unsigned d = 0; d < levels; ++d) {
    uint32_t const n = sides[d];
    int32_t const size = (2 * extent) / static_cast<int32_t>(n);
    int const shift = 2 * static_cast<int>(levels - 1 - d);  // 24-bit units per level unit
    for (uint32_t y = 0; y < n; ++y) {
      for (uint32_t x = 0; x < n; ++x) {
        Subdivision_t s;
        s.lon = -extent + size * static_cast<int32_t>(x) + size / 2;
        s.lat = -extent + size * static_cast<int32_t>(y) + size / 2;
        // The half-width is in units of the level, rounded up so that the box still covers the
        // cell, and capped at the 15 bits the table has for it.
        s.halfWidth = s.halfHeight = static_cast<uint16_t>(std::min(0x7FFF, (size / 2 + (1 << shift) - 1) >> shift));
        if (d > 0) {
          uint32_t const parentSide = sides[d - 1];
          // Scales a cell's position to the coarser grid. With 10 columns over 3 parents, columns
          // 0 to 3 go to parent 0, 4 to 6 to parent 1 and 7 to 9 to parent 2.
          uint32_t const px = std::min(parentSide - 1, x * parentSide / n), py = std::min(parentSide - 1, y * parentSide / n);
          s.parent = index[d - 1][py * parentSide + px];
        }
        index[d].push_back(static_cast<int>(all.size()));
        all.push_back(s);
      }
    }
  }
  uint32_t const detailed = levels - 1;
  // The grids of the levels do not nest exactly: each parent takes the box around its
  // children, so that a child never reaches out of its parent.
  for (int d = static_cast<int>(levels) - 2; d >= 0; --d) {
    int const shift = 2 * (static_cast<int>(levels) - 1 - d);
    int const childShift = shift - 2;
    for (int p : index[static_cast<std::size_t>(d)]) {
      int64_t north = INT64_MIN, south = INT64_MAX, east = INT64_MIN, west = INT64_MAX;
      for (int c : index[static_cast<std::size_t>(d) + 1]) {
        Subdivision_t const& ch = all[static_cast<std::size_t>(c)];
        if (ch.parent != p) continue;
        int64_t const hw = int64_t{ch.halfWidth} << childShift, hh = int64_t{ch.halfHeight} << childShift;
        north = std::max(north, int64_t{ch.lat} + hh), south = std::min(south, int64_t{ch.lat} - hh);
        east = std::max(east, int64_t{ch.lon} + hw), west = std::min(west, int64_t{ch.lon} - hw);
      }
      if (north == INT64_MIN) continue;
      Subdivision_t& s = all[static_cast<std::size_t>(p)];
      s.lat = static_cast<int32_t>((north + south) / 2);
      s.lon = static_cast<int32_t>((east + west) / 2);
      int64_t const unit = int64_t{1} << shift;
      // Gives the whole units in extent plus one, so the half-size reaches past the outermost
      // child: with a unit of 4, an extent of 8 gives 3 units, or 12.
      auto half = [unit](int64_t extent) { return static_cast<uint16_t>(std::min<int64_t>(0x7FFF, (extent + unit) / unit)); };
      s.halfWidth = half(std::max(east - s.lon, s.lon - west));
      s.halfHeight = half(std::max(north - s.lat, s.lat - south));
    }
  }
  for (uint32_t k = 0; k < count; ++k) {
    // Areas go to the cells in turn, which keeps the load per cell within one of the others.
    uint32_t const c = k % (sides[detailed] * sides[detailed]);
    Subdivision_t& s = all[static_cast<std::size_t>(index[detailed][c])];
    int32_t const half = 16 + static_cast<int32_t>(next() % 256);
    // The largest offset that keeps the square within its cell of 2^15: a half of 16 leaves 16368,
    // and dx then runs from -16368 to 16367.
    int32_t const room = std::max(1, cell / 2 - half);
    int32_t const dx = static_cast<int32_t>(next() % static_cast<uint32_t>(2 * room)) - room;
    int32_t const dy = static_cast<int32_t>(next() % static_cast<uint32_t>(2 * room)) - room;
    Feature_t f = Square(0x0D, dx, dy, half);
    f.contentBit = 0;
    f.zone = static_cast<uint16_t>(k & 0xFFFF);
    // A few more vertices on the way round.
    f.points.insert(f.points.begin() + 1, Delta_t{dx, dy - half - static_cast<int32_t>(next() % 8)});
    s.extAreas.push_back(f);
    if (k % 10 == 0) {
      for (unsigned d = 0; d + 1 < levels; ++d) {
        // A coarse copy in the ancestor at depth d.
        int p = s.parent;
        // Climbs from the parent of the detailed cell, at depth detailed - 1, until it reaches
        // depth d. With a single level the outer loop does not run, so the missing parent is not
        // followed.
        for (unsigned up = detailed - 1; up > d; --up) p = all[static_cast<std::size_t>(p)].parent;
        Subdivision_t& a = all[static_cast<std::size_t>(p)];
        int const shift = 2 * static_cast<int>(levels - 1 - d);
        // The offset is taken between absolute positions in 24-bit units and then scaled to the
        // ancestor's: with 3 levels the top has a shift of 4, so 1600 becomes 100. The half-size
        // is kept at 1 or more, or small areas would shrink to a point.
        int32_t const ax = (s.lon + dx - a.lon) >> shift, ay = (s.lat + dy - a.lat) >> shift;
        Feature_t coarse = Square(0x0D, ax, ay, std::max(1, half >> shift));
        coarse.contentBit = 0;
        // The cap keeps a coarse subdivision under the 4,095 items per section that LayOut
        // accepts; copies beyond it are dropped.
        if (a.extAreas.size() < 2000) a.extAreas.push_back(coarse);
      }
    }
  }
  t.subdivisions = std::move(all);
  return t;
}

}  // namespace tlx::mapbuild
