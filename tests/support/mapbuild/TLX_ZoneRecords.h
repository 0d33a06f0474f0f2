// Zone records of a time-zone map, written byte for byte as the time-zone lookup reads them
// from the LBL time-zone table (header record 29): a record's zone flags, packed dates (years
// 2000 to 2127), extra minutes and daylight-saving rules, each rule behind its variable-size
// length. Every field can be set to a value the reader must refuse. Test support only.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "TLX_MapBuilder.h"

namespace tlx::mapbuild {

struct ZoneDate_t {
  uint16_t year = 2000;  // 2000 to 2127
  uint8_t month = 1;
  uint8_t day = 1;
};

// Day bits 0-4, month bits 5-8, year - 2000 bits 9-15.
uint16_t PackedDate(ZoneDate_t const& date);

// Date rules (month 1 to 12; weekday 0 Sunday to 6 Saturday). A kind-0 day of 16 or more
// needs the rule's day16 flag for its fifth bit; FixedDay keeps only the lower four bits.
uint32_t FixedDay(uint8_t month, uint8_t day);
uint32_t WeekdayOfWeek(uint8_t month, uint8_t weekday, uint8_t week);  // week 0 first, 63 last
uint32_t WeekdayRelative(uint8_t month, uint8_t weekday, uint8_t relation, uint8_t day);
constexpr uint8_t kLastWeek = 63;

struct DstRule_t {
  std::optional<ZoneDate_t> validFrom, validUntil;
  uint8_t amountCode = 0;  // 0: 60 minutes, 1: 30, 2: 0, 3: the amount field
  uint16_t amount = 0;
  uint8_t startKind = 0, endKind = 0;  // 3 bits each
  uint8_t startHour = 0, endHour = 0;  // 5 bits each; start in standard, end in daylight time
  std::optional<uint8_t> startMinutes, endMinutes;
  bool day16 = false;                  // rule flags bit 22
  uint32_t startRule = 0, endRule = 0;
  uint8_t startWidth = 0, endWidth = 0;  // 1 to 4; 0: the least the kind needs
  // The byte length the size field announces; unset: the rule's own length.
  std::optional<uint32_t> sizeOverride;
};

struct ZoneRecord_t {
  std::optional<ZoneDate_t> validFrom, validUntil;
  uint8_t hours = 0;  // 0 to 31
  std::optional<uint8_t> extraMinutes;
  bool west = false;
  std::vector<DstRule_t> rules;
  std::optional<uint8_t> ruleCountOverride;  // 0 to 63; unset: rules.size()
};

Bytes RuleBytes(DstRule_t const& rule);
Bytes ZoneRecordBytes(ZoneRecord_t const& record);

// The time-zone table of the records one after the other, and each record's offset in it.
struct ZoneTable_t {
  Bytes bytes;
  std::vector<uint32_t> offsets;
};
ZoneTable_t BuildZoneTable(std::vector<ZoneRecord_t> const& records);

// +01:00 with daylight saving from the last Sunday of March, 02:00 standard time, to the last
// Sunday of October, 03:00 daylight time.
ZoneRecord_t NorthernZone();
// -03:00 with daylight saving from the third Sunday of October (Sun>=15), 00:00 standard
// time, to the third Sunday of February (Sun>=15), 00:00 daylight time.
ZoneRecord_t SouthernZone();
// A few records that use every optional field, for seeds and benchmarks.
std::vector<ZoneRecord_t> SampleZoneRecords();

// The bytes of a zone reference: the record's offset in the table, 1 or 2 bytes wide.
Bytes ZoneReference(uint32_t offset, uint8_t width);

// A square zone area (type 0x8D) of a time-zone map: centre and half side in 24-bit
// semicircles, and the offset of its zone record in the time-zone table.
struct ZoneSquare_t {
  int32_t lon = 0, lat = 0, half = 0x100;
  uint16_t record = 0;
};

// The tile "TIMEZONE": one level of 24 bits, one subdivision around (0, 0) that holds the
// squares as extended areas in the order given, their zone references `width` bytes wide,
// and the time-zone table (with the table flags) in the LBL header record 29.
Tile_t ZoneMapTile(std::vector<ZoneSquare_t> const& squares, ZoneTable_t const& table, uint8_t width = 1,
                   uint32_t tableFlags = 0);

}  // namespace tlx::mapbuild
