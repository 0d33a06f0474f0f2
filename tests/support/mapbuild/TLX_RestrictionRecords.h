// Writes the restriction records of a routing graph and the data some of them carry: the
// record headers with their vehicle kinds, the transport information of a transport
// restriction (a bit stream: subtype, end position, limit value), lane connections, the
// transport modifiers of an area speed and the other small payloads. The inverse of the
// engine's restriction readers.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "TLX_RoadGraph.h"

namespace tlx::mapbuild::road {

// The transport information of a transport restriction (type 17). transType is the
// record's attribute bits 4-7; the value is written only when the record's attribute bit 8
// is set (hasValue), in the width the transport type gives it.
struct TransportInfo_t {
  uint8_t transType = 0;
  uint8_t subtype = 0;
  int32_t endLat = 0, endLon = 0;  // semicircles; stored in 24 bits (low 8 bits dropped)
  bool hasValue = false;
  bool metric = true;
  uint32_t value = 0;  // for type 5 subtype 16: the value itself (1 to 16)
};
Bytes EncodeTransportInfo(TransportInfo_t const& t);

// Lane connections (from lane, to lane; lanes from 1) in kind 1 (4 bits) or 2 (10 bits).
Bytes EncodeLaneConnections(uint8_t kind, std::vector<std::pair<uint8_t, uint8_t>> const& cons);

// The payload of a landmark record (type 27): its flags (bits 0-1 the landmark's type code,
// bits 2-7 its attributes; bits 10 and 13, which announce a preposition with a label and a
// position, are cleared) and its point-of-interest value, with no packed value.
Bytes EncodeLandmark(uint16_t flags, uint32_t poi);

// One transport modifier of an area speed: kind, value in valueBytes bytes, imperial flag;
// the list's last modifier is flagged.
struct TransMod_t {
  uint8_t kind = 0;
  uint32_t value = 0;
  uint8_t valueBytes = 2;
  bool imperial = false;
};
Bytes EncodeTransMods(std::vector<TransMod_t> const& mods);

// The parts of a link-level record around its node references and link indices: the
// header with the access byte, and what follows the link indices (modifiers, payload,
// trailing flags byte in graphs with trailing flags).
Bytes EncodeLinkRestrictionHead(Restriction_t const& x);
Bytes EncodeLinkRestrictionTail(Restriction_t const& x, bool trailingFlags);
// A whole block-level or graph-file-level record.
Bytes EncodeHighRestriction(HighRestriction_t const& x);

}  // namespace tlx::mapbuild::road
