// Seeds of the point-information target: the records of the point-information tests (a house
// number with a unit, a number alone, a local mask), a record with every field and every
// extended item behind a local mask, and a table-compressed phone number; each behind its
// global mask and table byte, whole and cut.
#include <algorithm>
#include <initializer_list>

#include "FUZZ_Seeds.h"
#include "TLX_MapLabels.h"

namespace tlx::fuzz {

namespace seeds_mdb_point_info {

// Record bytes gathered in a fixed buffer (growing a vector byte by byte draws false bounds
// reports from GCC 12).
struct Writer_t {
  uint8_t bytes[128] = {};
  std::size_t n = 0;
  void Put(uint32_t v, int count) {
    for (int i = 0; i < count && n < sizeof bytes; ++i) bytes[n++] = static_cast<uint8_t>(v >> (8 * i));
  }
  void Add(std::initializer_list<uint8_t> list) {
    for (uint8_t b : list) Put(b, 1);
  }
  SeedBytes_t Bytes() const { return SeedBytes_t(bytes, bytes + n); }
};

SeedBytes_t Seed(uint32_t mask, uint8_t tables, SeedBytes_t const& records, std::size_t n) {
  uint8_t const head[5] = {static_cast<uint8_t>(mask), static_cast<uint8_t>(mask >> 8), static_cast<uint8_t>(mask >> 16),
                           static_cast<uint8_t>(mask >> 24), tables};
  SeedBytes_t seed(sizeof head + n);
  std::copy(head, head + sizeof head, seed.begin());
  std::copy(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(n), seed.begin() + sizeof head);
  return seed;
}

}  // namespace seeds_mdb_point_info

Seeds_t MdbPointInfoSeeds() {
  using namespace seeds_mdb_point_info;
  // The target's label section: the street first, then the name.
  mapbuild::LabelSection_t labels(9);
  uint32_t const street = labels.Add("MAIN ST");
  uint32_t const name = labels.Add("CAFE");
  Seeds_t seeds;
  auto add = [&seeds](char const* label, uint32_t mask, uint8_t tables, SeedBytes_t const& records) {
    seeds.emplace_back(label, Seed(mask, tables, records, records.size()));
    seeds.emplace_back(std::string(label) + "-cut", Seed(mask, tables, records, records.size() * 2 / 3));
  };
  // House number 1 2 - - 3 - 6 2 0 1, street, phone; a number alone; a local mask of 1.
  Writer_t plain;
  plain.Put(name, 3);
  plain.Add({0x8D, 0x78, 0x2B, 0x44, 0x81});
  plain.Put(street, 3);
  plain.Add({0x8C, 0x17, 0xA3});
  plain.Put(name, 3);
  plain.Add({0x8C, 0xA1});
  plain.Put(street, 3);
  plain.Add({0x8C, 0xA1});
  plain.Put(name | 0x800000u, 3);
  plain.Add({0x81, 0x8C, 0xAB});
  add("records", 0x13, 0, plain.Bytes());
  // Every field (bits 0 to 8, 13 and 19; four final phone digits; brands of two bytes) with
  // two-byte indexes, all marked present by a local mask of eleven bits.
  uint32_t const every = 0x1FFu | 1u << 13 | 1u << 19 | 4u << 9 | 15u << 14;
  Writer_t full;
  full.Put(name | 0x800000u, 3);
  full.Add({0x7F, 0x8F});
  full.Add({0x8D, 0x78, 0x2B, 0x44, 0x81});  // house number
  full.Put(street, 3);
  full.Put(299, 2);        // city
  full.Put(7, 2);          // postal code
  full.Add({0x8C, 0xA1});  // phone
  full.Put(0xC00005, 3);  // exit with its facility index
  full.Put(12, 2);
  full.Put(34, 2);
  full.Add({0xC3, 0x11, 0x22, 0x33});  // sub-record of 3 bytes with its value
  full.Put((18 << 1) | 1, 1);  // extended block of 18 bytes
  full.Put(0xFF, 1);
  full.Put(0x123456, 3);
  full.Put(0x654321, 3);
  full.Add({0x01, 0x02});
  full.Put(0xDEADBEEF, 4);
  full.Put(0x09, 1);  // one photo, further data
  full.Put(42, 4);
  full.Add({(2 << 1) | 1, 0x77, 0x00});  // trailing block
  full.Put(0x2ABCD, 3);
  full.Put(0x1234, 2);  // brand
  add("every-field", every, 0x0F, full.Bytes());
  // A compressed phone number: bit 1, prefix 0 (stop bit), 14 bits of 42.
  add("phone", 4u << 9, 0, {0x01, 0x55, 0x00, 0x00});
  return seeds;
}

}  // namespace tlx::fuzz
