// Writes link point-of-interest groups: the class fields of an extended-point record of type
// byte 10 (subtype: the announced point count - 1, at most 31), as the engine's link point
// list reader reads them. Layout as this builder writes it:
// - marker 0xE0 (| 2 for a two-byte road reference, | 4 for an extension byte), a
//   variable-size length of the rest, the road reference (little-endian), a count byte
//   (count - 1) when 32 or more points are announced, the extension byte;
// - one point block per point: a small variable-size field (size of the data after it; its
//   code's bits 0-1 the flags, the rest spare bits), then 22 bits of label offset (flag bit
//   0 clear) and the attribute bits. The attribute stream is the spare bits, then the 2 bits
//   after the label, then the rest of the data, least significant bit first: the segment
//   number (flag bit 1; (2 x group word bits 17-18) + 4 bits), odd, the class (when group
//   word bits 19-20 are 3), the further-link count (group word bit 21), the house number
//   (unary prefix 0, 10, 110, 1110, 1111 and 8, 12, 16, 22 or no bits), the second label
//   (group word bit 22: a bit, 22 bits), the phone presence bit (0) and the brand (a bit,
//   then flags-given bits);
// - one type byte per point (type 267 + byte >> 5, subtype byte & 0x1F);
// - with more than one point, the position stream, most significant bit first: for each of
//   longitude and latitude a bit (a fixed sign follows) and the sign (1 minus); then per
//   point after the first the Huffman-coded magnitudes of its longitude and latitude deltas
//   from the point before, each followed by a sign bit when non-zero without a fixed sign.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "TLX_MapBuilder.h"
#include "TLX_MapLabels.h"

namespace tlx::mapbuild::lpl {

struct Point_t {
  uint8_t typeByte = 0;
  Delta_t delta;  // from the previous point (level units); the first point's is not written
  uint32_t label = 0;
  std::optional<uint16_t> segment;
  bool odd = false;
  uint8_t cls = 0;     // written when the group word's class bits are 3
  uint8_t nMore = 0;   // written when group word bit 21 is set
  enum Number_t : uint8_t { k8, k12, k16, kLabel, kNone } numberKind = kNone;
  uint32_t number = 0;
  std::optional<uint32_t> lbl2;   // with group word bit 22
  std::optional<uint32_t> brand;  // written after the phone bit; brandBits wide
  uint8_t brandBits = 1;
  uint8_t lengthForm = 0xFF;  // 0, 1, 2: the small field's form (0xFF: the smallest)
};

struct Group_t {
  uint16_t roadRef = 0;
  bool wideRef = false;
  std::optional<uint8_t> ext;  // bits 17-24 of the group word
  std::vector<Point_t> points;
  int8_t lonSign = 0, latSign = 0;  // fixed delta signs, 0 none
  std::optional<uint8_t> announced;  // the announced count (default: the points, at most 32)
};

// The announced count - 1, the subtype of the group's record.
uint8_t GroupSubtype(Group_t const& g);
Bytes EncodeGroup(Group_t const& g, Huffman_t const& table);

}  // namespace tlx::mapbuild::lpl
