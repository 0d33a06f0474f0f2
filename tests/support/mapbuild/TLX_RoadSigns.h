// Writes the sign fields of a road link's sign data block: the sign-record field of a
// destination link (the packed records of the signs that announce it) and the sign-text
// field of a sign link (the table keyed by a sign's shape-point index and its text records).
// Both return the field's bytes without the leading length, as net::F2Link_t::signRecords
// and signTexts take them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace tlx::mapbuild::signs {

using Bytes = std::vector<uint8_t>;

struct SignRecord_t {
  uint16_t destPoint = 0;
  uint16_t signPoint = 0;
  uint8_t text = 0;        // 0..15: high part (when written) << 2 plus the low part
  uint32_t signLink = 0;   // 22 bits
};

struct SignRecordField_t {
  uint8_t destCode = 0;  // width 2 << code
  uint8_t signCode = 0;
  bool textHigh = false;  // 2 bits of high text index
  bool explicitLength = false;
  std::optional<uint32_t> lengthOverride;  // the explicit length as written (default: the records' bytes)
  std::vector<SignRecord_t> records;        // in the order written
  Bytes tail;                               // bytes after the records
};

// A text value of a group: 22 bits and the bit 22 flag (the second kind of the group).
struct SignTextValue_t {
  uint32_t value = 0;
  bool second = false;
};

struct SignTextRecord_t {
  std::array<std::vector<SignTextValue_t>, 4> groups;  // an empty group is absent
  std::optional<std::vector<uint8_t>> languages;       // one per value, group order
};

struct SignTextEntry_t {
  uint16_t key = 0;  // the sign's shape-point index
  std::vector<SignTextRecord_t> records;
};

struct SignTextField_t {
  uint8_t keyCode = 0;    // key width 2 << code
  uint8_t valueCode = 1;  // value width 2 << code
  bool wideCount = false;
  std::vector<SignTextEntry_t> entries;  // in the order written (sorted by key for a real map)
};

Bytes EncodeSignRecords(SignRecordField_t const& f);
Bytes EncodeSignTexts(SignTextField_t const& f);

}  // namespace tlx::mapbuild::signs

namespace tlx::mapbuild {
class Built_t;
}

namespace tlx::mapbuild::net {
struct Net_t;
}

namespace tlx::mapbuild::signs {

// A network sub-file of the second format whose links carry sign records and sign texts of
// every width and length form (for the fuzz seeds and the tests), followed by a plain link.
net::Net_t SampleSignNet();

// A two-level tile whose network sub-file is the bytes.
Built_t NetTile(Bytes const& net);

}  // namespace tlx::mapbuild::signs
