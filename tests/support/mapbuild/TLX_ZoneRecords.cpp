/*
 * Serialises zone records bottom up: dates and date rules are packed into integers, a rule's bytes
 * go behind a size prefix, and a record's bytes are its flag word, its optional fields and then
 * its rules. The flag words announce which optional fields follow and how wide the date rules are,
 * so flags and fields must be written from the same conditions in the same order. The table
 * builder joins records and notes where each starts; those offsets are what the map's areas store
 * as their zone. The sample zones and the tile builder at the end feed this path with ready data.
 */
#include "TLX_ZoneRecords.h"

#include <stdexcept>

namespace tlx::mapbuild {

namespace tlx_zone_records {

// Low byte first: 0x1234 with width 2 appends 34 12. Bits above the width are dropped without an
// error.
void Put(Bytes& out, uint64_t value, unsigned width) {
  for (unsigned i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A kind-0 rule fills bits 0-7 and fits one byte; the weekday rules reach bit 12 or 14 and need
// two.
uint8_t LeastWidth(uint8_t kind) { return kind == 0 ? 1 : 2; }

}  // namespace tlx_zone_records

// 2001-03-04 gives 4 | 3 << 5 | 1 << 9 = 0x264. Seven bits hold the year, hence the upper limit of
// 2127; month and day are masked, not checked.
uint16_t PackedDate(ZoneDate_t const& date) {
  if (date.year < 2000 || date.year > 2127) throw std::invalid_argument("zone dates hold the years 2000 to 2127");
  return static_cast<uint16_t>((date.day & 31) | ((date.month & 15) << 5) | ((date.year - 2000) << 9));
}

// Month must be at least 1: it is not masked, so 0 would wrap and set every bit. March 20 gives 2
// | 4 << 4 = 0x42.
uint32_t FixedDay(uint8_t month, uint8_t day) { return uint32_t(month - 1) | uint32_t(day & 15) << 4; }

uint32_t WeekdayOfWeek(uint8_t month, uint8_t weekday, uint8_t week) {
  return uint32_t(month - 1) | uint32_t(weekday & 7) << 4 | uint32_t(week & 63) << 7;
}

// October, Sunday, relation 1, day 15 gives 9 | 1 << 7 | 15 << 10 = 0x3C89.
uint32_t WeekdayRelative(uint8_t month, uint8_t weekday, uint8_t relation, uint8_t day) {
  return uint32_t(month - 1) | uint32_t(weekday & 7) << 4 | uint32_t(relation & 7) << 7 | uint32_t(day & 31) << 10;
}

Bytes RuleBytes(DstRule_t const& r) {
  using tlx_zone_records::Put;
  uint8_t const startWidth = r.startWidth ? r.startWidth : tlx_zone_records::LeastWidth(r.startKind);
  uint8_t const endWidth = r.endWidth ? r.endWidth : tlx_zone_records::LeastWidth(r.endKind);
  uint32_t flags = 0;
  flags |= r.validFrom ? 1u : 0u;
  flags |= r.validUntil ? 2u : 0u;
  flags |= uint32_t(r.amountCode & 3) << 2;
  flags |= uint32_t(r.startKind & 7) << 4;
  flags |= uint32_t(r.endKind & 7) << 7;
  flags |= uint32_t(r.startHour & 31) << 10;
  flags |= r.startMinutes ? 1u << 15 : 0u;
  flags |= uint32_t(r.endHour & 31) << 16;
  flags |= r.endMinutes ? 1u << 21 : 0u;
  flags |= r.day16 ? 1u << 22 : 0u;
  // Widths are stored less one, so that 1 to 4 fit two bits.
  flags |= uint32_t((startWidth - 1) & 3) << 24;
  flags |= uint32_t((endWidth - 1) & 3) << 26;
  Bytes body;
  Put(body, flags, 4);
  if (r.validFrom) Put(body, PackedDate(*r.validFrom), 2);
  if (r.validUntil) Put(body, PackedDate(*r.validUntil), 2);
  // Masked as in the flag word, so the amount is present exactly when the stored code is 3.
  if ((r.amountCode & 3) == 3) Put(body, r.amount, 2);
  if (r.startMinutes) Put(body, *r.startMinutes, 1);
  if (r.endMinutes) Put(body, *r.endMinutes, 1);
  // A width of 4 is written as announced, so that the reader's refusal can be tested.
  Put(body, r.startRule, startWidth);
  Put(body, r.endRule, endWidth);
  // The size counts the body without the prefix itself. An override changes only the announced
  // number; the body is still written whole.
  Bytes out = EncodeVarSize(r.sizeOverride.value_or(static_cast<uint32_t>(body.size())));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Bytes ZoneRecordBytes(ZoneRecord_t const& z) {
  using tlx_zone_records::Put;
  if (z.rules.size() > 63) throw std::invalid_argument("a zone record holds at most 63 rules");
  // An override changes only the count in the flags; the rules below are all written regardless.
  uint32_t const count = z.ruleCountOverride.value_or(static_cast<uint8_t>(z.rules.size()));
  uint32_t flags = 0;
  flags |= z.validFrom ? 1u : 0u;
  flags |= z.validUntil ? 2u : 0u;
  flags |= z.extraMinutes ? 4u : 0u;
  flags |= z.west ? 8u : 0u;
  flags |= (count & 63) << 4;
  flags |= uint32_t(z.hours & 31) << 10;
  Bytes out;
  Put(out, flags, 2);
  if (z.validFrom) Put(out, PackedDate(*z.validFrom), 2);
  if (z.validUntil) Put(out, PackedDate(*z.validUntil), 2);
  if (z.extraMinutes) Put(out, *z.extraMinutes, 1);
  for (DstRule_t const& rule : z.rules) {
    Bytes const bytes = RuleBytes(rule);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

ZoneTable_t BuildZoneTable(std::vector<ZoneRecord_t> const& records) {
  ZoneTable_t table;
  for (ZoneRecord_t const& record : records) {
    // Taken before the append, so it is the record's first byte; the first offset is 0.
    table.offsets.push_back(static_cast<uint32_t>(table.bytes.size()));
    Bytes const bytes = ZoneRecordBytes(record);
    table.bytes.insert(table.bytes.end(), bytes.begin(), bytes.end());
  }
  return table;
}

ZoneRecord_t NorthernZone() {
  ZoneRecord_t z;
  z.hours = 1;
  DstRule_t r;
  r.startKind = 1, r.startRule = WeekdayOfWeek(3, 0, kLastWeek), r.startHour = 2;
  r.endKind = 1, r.endRule = WeekdayOfWeek(10, 0, kLastWeek), r.endHour = 3;
  z.rules = {r};
  return z;
}

ZoneRecord_t SouthernZone() {
  ZoneRecord_t z;
  z.hours = 3, z.west = true;
  DstRule_t r;
  r.startKind = 2, r.startRule = WeekdayRelative(10, 0, 1, 15);
  r.endKind = 2, r.endRule = WeekdayRelative(2, 0, 1, 15);
  z.rules = {r};
  return z;
}

std::vector<ZoneRecord_t> SampleZoneRecords() {
  ZoneRecord_t full;
  full.validFrom = ZoneDate_t{2001, 3, 4};
  full.validUntil = ZoneDate_t{2037, 12, 31};
  full.extraMinutes = 30;
  full.west = true;
  full.hours = 3;
  DstRule_t r;
  r.validFrom = ZoneDate_t{2005, 1, 1};
  r.validUntil = ZoneDate_t{2030, 12, 31};
  r.amountCode = 3, r.amount = 45;
  r.startKind = 2, r.startRule = WeekdayRelative(10, 0, 1, 15), r.startHour = 2, r.startMinutes = 30;
  // Day 20 is 16 + 4: FixedDay keeps the 4 and day16 carries the 16.
  r.endKind = 0, r.endRule = FixedDay(3, 20), r.endHour = 1, r.endMinutes = 15, r.day16 = true;
  DstRule_t later = NorthernZone().rules[0];
  later.validFrom = ZoneDate_t{2031, 1, 1};
  later.amountCode = 1;
  full.rules = {r, later};
  return {NorthernZone(), SouthernZone(), full};
}

// The width must hold the offset: 300 in one byte would become 44.
Bytes ZoneReference(uint32_t offset, uint8_t width) {
  Bytes out;
  tlx_zone_records::Put(out, offset, width);
  return out;
}

Tile_t ZoneMapTile(std::vector<ZoneSquare_t> const& squares, ZoneTable_t const& table, uint8_t width,
                   uint32_t tableFlags) {
  Tile_t tile = FullTile("TIMEZONE", {{0, false, 24, 1}});
  tile.year = 2005;
  tile.mapNumber = 1;
  // A half circle is 0x800000 units, so the tile reaches 90 degrees each way, in longitude too.
  tile.north = 0x400000, tile.east = 0x400000, tile.south = -0x400000, tile.west = -0x400000;
  // The same less-one coding: width 2 sets bit 8.
  tile.rgnFlags = uint32_t(width - 1) << 8;
  tile.lblTables[29] = {0, 0, tableFlags, table.bytes};
  Subdivision_t sub;
  sub.halfWidth = 0x8000, sub.halfHeight = 0x8000;
  for (ZoneSquare_t const& q : squares) {
    Feature_t area;
    area.type = 0x0D;
    area.points = {{q.lon - q.half, q.lat - q.half},
                   {q.lon + q.half, q.lat - q.half},
                   {q.lon + q.half, q.lat + q.half},
                   {q.lon - q.half, q.lat + q.half}};
    area.zone = q.record;
    sub.extAreas.push_back(area);
  }
  tile.subdivisions = {sub};
  return tile;
}

}  // namespace tlx::mapbuild
