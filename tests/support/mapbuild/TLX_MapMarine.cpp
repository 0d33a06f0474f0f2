/*
 * Turns plain structs into packed little-endian marine records and assembles them into a test
 * tile. The larger encoders gather optional fields in a body while noting their presence in flag
 * words, then put the flags and a size ahead of it, which is why they build in separate buffers.
 * MarineTile joins finished pieces and notes their offsets; Build later appends the RGN pieces to
 * the built sub-file, so a piece ends up at rgnBase plus its rgnAt. SampleMarineTile runs the
 * encoders with values that reach many of their branches.
 */
#include "TLX_MapMarine.h"

#include <stdexcept>

namespace tlx::mapbuild {
namespace {

// Writes the low width bytes, lowest first. Higher bits are dropped and a width of 0 writes
// nothing, which the encoders use for values of zero bytes.
void Put(Bytes& out, uint64_t value, unsigned width) {
  for (unsigned i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void Append(Bytes& out, Bytes const& more) { out.insert(out.end(), more.begin(), more.end()); }

// The bytes of the smallest little-endian field that holds value (1 to 4).
unsigned Width(uint32_t value) { return value < 0x100 ? 1 : value < 0x10000 ? 2 : value < 0x1000000 ? 3 : 4; }

}  // namespace

Bytes ClassField(uint8_t c, Bytes const& data) {
  Bytes out{c};
  if ((c & 0x80) == 0) {
    if (!data.empty()) throw std::invalid_argument("a class byte below 0x80 carries no data");
    return out;
  }
  // The top three bits fix the data size: 0xA7 >> 5 is 5, so exactly 5 - 3 = 2 bytes must follow.
  // Only code 7 stores a length, so a wrong size under the other codes would shift whatever comes
  // next.
  unsigned const code = c >> 5;
  if (code == 7) {
    Append(out, EncodeVarSize(static_cast<uint32_t>(data.size())));
  } else if (data.size() != code - 3u) {
    throw std::invalid_argument("class data of the wrong size for the class byte");
  }
  Append(out, data);
  return out;
}

// Each field's top two bits hold the repeats after the first value and its low six bits the value,
// with 0x3F announcing a second byte of value - 63. {5, 5, 79} becomes 45 3F 10 in hex, and 63
// itself becomes 3F 00. Five equal values split into a run of four and one of one.
Bytes EncodePhases(std::vector<uint16_t> const& values) {
  Bytes out;
  for (std::size_t i = 0; i < values.size();) {
    uint16_t const v = values[i];
    if (v > 190) throw std::invalid_argument("phase values run from 0 to 190");
    std::size_t run = 1;
    while (run < 4 && i + run < values.size() && values[i + run] == v) ++run;
    uint8_t const repeats = static_cast<uint8_t>((run - 1) << 6);
    if (v < 63) {
      out.push_back(static_cast<uint8_t>(repeats | v));
    } else {
      out.push_back(static_cast<uint8_t>(repeats | 0x3F));
      out.push_back(static_cast<uint8_t>(v - 63));
    }
    i += run;
  }
  return out;
}

Bytes EncodeSectors(std::vector<RawSector_t> const& sectors) {
  Bytes out;
  for (std::size_t i = 0; i < sectors.size(); ++i) {
    RawSector_t const& s = sectors[i];
    // The top bit marks the last sector, since the list has no count. Angle 1800 with colour 2 and
    // range 40 gives 08 27 28 in hex; as the last sector, angle 2700 with colour 0 gives 8C 8A and
    // no range byte.
    uint16_t const v = static_cast<uint16_t>((s.angle & 0x0FFF) | (s.colour & 7) << 12 | (i + 1 == sectors.size() ? 0x8000 : 0));
    Put(out, v, 2);
    if (s.colour != 0) out.push_back(s.range);
  }
  return out;
}

// The flag word v goes out first and is worked out from the optionals up front. The class byte c
// instead collects its reference bits while the data is written, so ClassField wraps everything at
// the end. The order of the writes is the stored order and must follow the flags.
Bytes EncodeLight(Light_t const& l) {
  uint16_t v = l.code & 0x3F;
  // Bit 0x80 means one byte follows, with bit 8 of the value kept in 0x40; 0x40 alone means two
  // bytes. So 0x123 sets 0xC0 and later writes 23, while 0x200 sets 0x40 and writes 00 02.
  if (l.nine) v |= *l.nine < 0x200 ? static_cast<uint16_t>(0x80 | ((*l.nine >> 8) & 1) << 6) : 0x40;
  if (l.flashCount) v |= 0x100;
  if (l.angle) v |= 0x200;
  if (l.nibble) v |= 0x400;
  if (!l.sectors.empty()) v |= 0x800;
  if (l.colourNibbles) v |= 0x8000;
  Bytes data;
  Put(data, v, 2);
  data.push_back(static_cast<uint8_t>(l.num1Bytes << 6 | (l.a & 3) << 4 | (l.num2Bytes & 3) << 2 | (l.b & 3)));
  Put(data, l.num1, l.num1Bytes);
  Put(data, l.num2, l.num2Bytes);
  if (l.nine) Put(data, *l.nine < 0x200 ? (*l.nine & 0xFF) : *l.nine, *l.nine < 0x200 ? 1 : 2);
  uint8_t c = static_cast<uint8_t>(0xE0 | (l.flag & 1));
  std::optional<uint32_t> const* refs[3] = {&l.ref1, &l.ref2, &l.ref3};
  for (unsigned i = 0; i < 3; ++i) {
    if (*refs[i]) {
      c |= static_cast<uint8_t>(1u << (i + 1));
      Put(data, **refs[i], 3);
    }
  }
  if (l.angle) Put(data, *l.angle, 2);
  if (l.nibble) data.push_back(*l.nibble);
  // Range shares its byte with the colour and has five bits, 0x1F being the escape. Colour 3 with
  // range 40 gives 7F 09 in hex; range 31 already needs the second byte, which is then 0.
  if (l.sectors.empty()) {
    if (l.range >= 31) {
      data.push_back(static_cast<uint8_t>(l.colour << 5 | 0x1F));
      data.push_back(static_cast<uint8_t>(l.range - 31));
    } else {
      data.push_back(static_cast<uint8_t>(l.colour << 5 | l.range));
    }
  } else {
    Append(data, EncodeSectors(l.sectors));
  }
  if (l.flashCount) {
    // Bit 7 says that the two phase lists follow. They carry no length of their own, so flashCount
    // has to equal the number of values in each; that is not checked here.
    data.push_back(static_cast<uint8_t>((*l.flashCount & 0x7F) | (l.flashLists ? 0x80 : 0)));
    if (l.flashLists) {
      Append(data, EncodePhases(l.phases1));
      Append(data, EncodePhases(l.phases2));
    }
  }
  if (l.colourNibbles) {
    data.push_back(1);
    Append(data, *l.colourNibbles);
  }
  return ClassField(c, data);
}

// The flag word f fills up while the body is built, so it can only be written at the end, and the
// leading size covers both. The tail's bit is set after the lights because its bytes come last.
Bytes EncodeNavaid(Navaid_t const& n) {
  uint32_t f = 0;
  Bytes body;
  if (n.buoyColour) f |= 1, body.push_back(*n.buoyColour);
  if (n.byteB) f |= 2, body.push_back(*n.byteB);
  if (n.byteC) f |= 4, body.push_back(*n.byteC);
  if (n.refA) f |= 8, Put(body, *n.refA, 3);
  if (n.refB) f |= 0x10, Put(body, *n.refB, 3);
  if (n.refC) f |= 0x20, Put(body, *n.refC, 3);
  if (n.text) {
    f |= 0x200;
    for (std::size_t i = 0; i < n.text->size(); ++i) {
      // Bit 7 stays set on each character but the last, which marks the end of the text without a
      // length: "AB" is stored as C1 42 in hex.
      body.push_back(static_cast<uint8_t>(((*n.text)[i] & 0x7F) | (i + 1 < n.text->size() ? 0x80 : 0)));
    }
  }
  // Three bits hold the count. lightCount changes only this number; the loop below still writes
  // each entry of lights.
  uint32_t const lights = n.lightCount ? *n.lightCount : static_cast<uint32_t>(n.lights.size());
  f |= (lights & 7) << 6 | (n.flag & 1u) << 10 | (n.kind & 3u) << 11;
  for (NavaidLight_t const& l : n.lights) {
    uint32_t const sectors = l.sectorCount ? *l.sectorCount : static_cast<uint32_t>(l.sectors.size());
    // From bit 0 up: five bits of sector count, six of code, one flag, two for nine, and from bit
    // 17 the byte count of value, sectorFlag and the presence of h.
    uint32_t g = (sectors & 0x1F) | (l.code & 0x3Fu) << 5 | (l.flag & 1u) << 11 | (l.valueBytes & 3u) << 17;
    if (l.nine) g |= *l.nine < 0x200 ? 0x2000 | ((*l.nine >> 8) & 1u) << 12 : 0x1000;
    if (l.sectorFlag) g |= 1u << 19;
    if (l.h) g |= 1u << 20;
    Bytes record;
    Put(record, g, 4);
    Put(record, l.value, l.valueBytes);
    if (l.nine) Put(record, *l.nine < 0x200 ? (*l.nine & 0xFF) : *l.nine, *l.nine < 0x200 ? 1 : 2);
    if (l.h) {
      record.push_back(*l.h);
      // Bit 7 of h promises one more byte, so a missing hExtra is written as 0 to keep the
      // record's layout.
      if (*l.h & 0x80) record.push_back(l.hExtra.value_or(0));
    }
    for (NavaidSector_t const& s : l.sectors) {
      record.push_back(static_cast<uint8_t>((s.colour & 0x3F) | s.valueBytes << 6));
      Put(record, s.value, s.valueBytes);
      // The test looks at the sectors really present, not at sectorCount. A single sector gets
      // neither a start angle nor the byte d, even with sectorFlag set.
      if (l.sectors.size() > 1) {
        Put(record, s.start, 2);
        if (l.sectorFlag) {
          record.push_back(s.d);
          // Bit 7 of d wins over bit 6: 0x85 is followed by one byte of nine, 0x41 by two and 0x01
          // by none.
          if (s.d & 0x80) {
            record.push_back(static_cast<uint8_t>(s.nine));
          } else if (s.d & 0x40) {
            Put(record, s.nine, 2);
          }
        }
      }
    }
    Append(body, EncodeVarSize(static_cast<uint32_t>(record.size())));
    Append(body, record);
  }
  if (n.tail) f |= 0x2000, Put(body, *n.tail, 2);
  Bytes out;
  Bytes head;
  Put(head, f, 4);
  Append(out, EncodeVarSize(static_cast<uint32_t>(head.size() + body.size())));
  Append(out, head);
  Append(out, body);
  return out;
}

Bytes EncodeTextEntities(std::vector<TextEntity_t> const& entities, uint8_t countBytes,
                         std::optional<uint32_t> countOverride) {
  Bytes out{static_cast<uint8_t>((countBytes - 1) & 3)};
  Put(out, countOverride ? *countOverride : entities.size(), countBytes);
  for (TextEntity_t const& e : entities) {
    Bytes stored(e.text.begin(), e.text.end());
    Bytes rest;
    // kind sits in the low bits, coding in bits 10 to 12, the width of the text length minus 1 in
    // bits 13 and 14, and bit 15 says that a table number follows.
    uint16_t h = static_cast<uint16_t>(e.kind | (e.coding & 7) << 10 | (e.table ? 0x8000 : 0));
    if (e.coding != 0) {
      if (e.huffman == nullptr) throw std::invalid_argument("a coded text needs its Huffman table");
      std::vector<uint32_t> symbols(e.text.begin(), e.text.end());
      // A signed char above 0x7F widens to a huge number; the mask brings it back to its byte
      // value, such as 0xE9.
      for (uint32_t& s : symbols) s &= 0xFF;
      stored = e.huffman->Encode(symbols);
      // The length stored beside a coded text is that of the uncoded text: "Harbour entrance" has
      // 16 characters, so width 1 leaves bits 13 and 14 clear and one byte 0x10 follows.
      unsigned const width = Width(static_cast<uint32_t>(e.text.size()));
      h = static_cast<uint16_t>(h | (width - 1) << 13);
      Put(rest, e.text.size(), width);
    }
    if (e.table) rest.push_back(*e.table);
    Bytes entity;
    Put(entity, h, 2);
    Append(entity, rest);
    Append(entity, stored);
    // lengthOverride changes this prefix only; the entity's bytes are written in full either way.
    Append(out, EncodeVarSize(e.lengthOverride ? *e.lengthOverride : static_cast<uint32_t>(entity.size())));
    Append(out, entity);
  }
  return out;
}

Bytes EncodeTextList(std::vector<TextVariant_t> const& variants, bool withC, std::optional<uint8_t> countOverride) {
  Bytes body{countOverride ? *countOverride : static_cast<uint8_t>(variants.size())};
  Put(body, withC ? 1 : 0, 2);
  for (TextVariant_t const& v : variants) {
    body.push_back(v.key);
    Put(body, v.a, 2);
    Put(body, v.b, 4);
    if (withC) Put(body, v.c, 2);
  }
  // The length counts the three bytes of count and flags plus 7 bytes a variant, or 9 with c: two
  // variants with c make 21.
  Bytes out = EncodeVarSize(static_cast<uint32_t>(body.size()));
  Append(out, body);
  return out;
}

Bytes EncodeChartRecord(ChartRecord_t const& r, uint16_t recordSize) {
  Bytes out;
  out.push_back(static_cast<uint8_t>((r.kind & 3) | (r.depthCode & 3) << 2));
  Put(out, r.name, 3);
  Put(out, r.labelB, 3);
  // The mask keeps the low 24 bits of the two's complement, so -0x800000 is stored as 00 00 80 in
  // hex.
  for (int32_t c : r.coords) Put(out, static_cast<uint32_t>(c) & 0xFFFFFF, 3);
  Put(out, r.value, 4);
  Put(out, r.labelC, 3);
  Put(out, r.labelD, 3);
  Put(out, r.date1, 2);
  Put(out, r.date2, 2);
  Put(out, r.date3, 2);
  out.push_back(r.day3);
  out.push_back(r.byte);
  Put(out, r.value2, 3);
  // Pads the 46 bytes of fields with zeros, four of them for a size of 50. A smaller recordSize
  // cuts fields off the end.
  out.resize(recordSize, 0);
  return out;
}

Built_t MarineTile_t::Build(uint32_t* rgnBase) const {
  Built_t built = mapbuild::Build(tile);
  // The size has to be read before the patch, since the patch makes the sub-file longer.
  auto const base = static_cast<uint32_t>(built.SubFile(".RGN").size());
  built.Patch(".RGN", base, rgnTail);
  if (rgnBase) *rgnBase = base;
  return built;
}

MarineTile_t MarineTile(std::vector<Bytes> const& textPieces, uint8_t shift, uint8_t defaultTable,
                        std::vector<Bytes> const& chartRecords, uint16_t chartRecordSize,
                        std::vector<Bytes> const& rgnPieces, Bytes const& huffmanTables) {
  MarineTile_t m;
  m.tile = FullTile("MARINE", {{0, false, 24, 1}});
  m.tile.huffmanTables = huffmanTables;
  Bytes text;
  uint32_t const unit = 1u << shift;
  for (Bytes const& piece : textPieces) {
    while (text.size() % unit) text.push_back(0);
    // Offsets are stored shifted, so a piece must start on a multiple of the unit: with shift 1, a
    // 5-byte piece is padded to 6 and the next one gets offset 3.
    m.textOffsets.push_back(static_cast<uint32_t>(text.size()) >> shift);
    Append(text, piece);
  }
  if (!text.empty()) m.tile.lblTables[15] = {static_cast<uint32_t>(text.size()), 0, shift | uint32_t{defaultTable} << 8, text};
  Bytes charts;
  for (Bytes const& record : chartRecords) Append(charts, record);
  if (!charts.empty()) m.tile.lblTables[14] = {static_cast<uint32_t>(charts.size()), chartRecordSize, 0, charts};
  for (Bytes const& piece : rgnPieces) {
    m.rgnAt.push_back(static_cast<uint32_t>(m.rgnTail.size()));
    Append(m.rgnTail, piece);
  }
  return m;
}

MarineSample_t SampleMarineTile() {
  Light_t sectored;
  sectored.code = 5, sectored.nine = 0x123, sectored.ref1 = 0x10203, sectored.angle = 450;
  sectored.sectors = {{900, 1, 12}, {1800, 2, 40}, {2700, 0, 0}};
  // The phases hold a run (5, 5) and escaped values (79, 190).
  sectored.flashCount = 3, sectored.phases1 = {5, 5, 79}, sectored.phases2 = {1, 2, 190};
  sectored.colourNibbles = Bytes{0x21, 0x03};
  Light_t plain;
  plain.colour = 3, plain.range = 40, plain.num1 = 0x1234, plain.num1Bytes = 2, plain.flashCount = 1;
  plain.phases1 = {10}, plain.phases2 = {20};
  Bytes const buoy = ClassField(0xE0 | 0x02, {0x05 | 0x02 << 6, 0x02, 0x11, 0x22, 0x33, 0xC1, 0x07, 0x81, 4, 6});
  Navaid_t navaid;
  navaid.buoyColour = 0x12, navaid.refA = 0x345678, navaid.text = "LIGHTS", navaid.tail = 0xBEEF;
  NavaidLight_t one;
  one.code = 7, one.nine = 0x1FF, one.h = 0x95, one.hExtra = 3, one.value = 0x55, one.valueBytes = 1;
  one.sectors = {{4, 0, 0, 0}};
  NavaidLight_t many;
  many.sectorFlag = true, many.nine = 0x1234;
  // The three d bytes take the one-byte, two-byte and no-value branches in turn.
  many.sectors = {{1, 0x10, 1, 100, 0x85, 0x22}, {2, 0, 0, 2000, 0x41, 0x345}, {3, 0x123, 2, 3000, 0x01, 0}};
  navaid.lights = {one, many};

  MarineSample_t s;
  std::vector<Bytes> rgn = {
      ClassField(0x45),                                   // depth, metres, 5
      ClassField(0xA0 | 0x04 | 0x03, {0x34, 0x12}),       // a range
      ClassField(0xA3, {0xFF, 0xFF}),                     // depth -1
      EncodeLight(sectored), EncodeLight(plain), buoy,
      ClassField(0xC7 | 0x10, {0x0A, 0x34, 0x12}),        // danger with kind byte
      ClassField(0x81 | 0x18, {0x07}),                    // chart identifier
  };
  // Record kind codes: 2 extended areas, 12 extended lines, 18 extended points.
  s.classPieces = {{2, 0x83, 2}, {2, 0x83, 2}, {12, 0x43, 1}, {18, 0x101, 0},
                   {18, 0x101, 1}, {18, 0x102, 0}, {18, 0x104, 0}, {2, 0x81, 4}};
  // Appended after the eight class fields, so its place in rgnAt is classPieces.size(). A new
  // class field needs an entry in classPieces at the same position.
  rgn.push_back(EncodeNavaid(navaid));

  std::vector<std::string> const texts = {"Harbour entrance", "Anchorage"};
  // The code is made from the two texts that get coded; the first entity stays plain.
  Huffman_t const huffman = ByteHuffman(texts);
  std::vector<TextEntity_t> const entities = {
      {1, "Keep clear of the wreck", 0, nullptr, {}, {}},
      {2, texts[0], 1, &huffman, {}, {}},
      {3, texts[1], 1, &huffman, 0, {}},
  };
  std::vector<Bytes> const textPieces = {
      EncodeTextEntities(entities),
      EncodeTextList({{1, 10, 100, 1000}, {4, 40, 400, 4000}}, true),
      Bytes(texts[1].begin(), texts[1].end()),
  };
  ChartRecord_t chart;
  chart.kind = 1, chart.depthCode = 1, chart.name = 0x123456, chart.coords[0] = -0x800000, chart.coords[1] = 0x7FFFFF;
  chart.date1 = 0x37E3, chart.date2 = 0x57E4, chart.date3 = 0xC7E5, chart.day3 = 30, chart.value2 = 0xABCDEF;
  std::vector<Bytes> const charts = {EncodeChartRecord(chart, 50), EncodeChartRecord({}, 50), EncodeChartRecord(chart, 50)};
  // Shift 1 puts the three text pieces at even byte positions.
  s.tile = MarineTile(textPieces, 1, 0, charts, 50, rgn, huffman.Record());
  return s;
}

}  // namespace tlx::mapbuild
