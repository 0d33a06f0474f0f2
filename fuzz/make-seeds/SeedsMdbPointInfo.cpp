// Seeds of the point-information target: the records of the point-information tests (a house
// number with a unit, a number alone, a local mask), a record with every field and every
// extended item behind a local mask, and a table-compressed phone number; each behind its
// global mask and table byte, whole and cut.
#include "FUZZ_Seeds.h"
#include "TLX_MapLabels.h"

namespace tlx::fuzz {

namespace seeds_mdb_point_info {

void Put(SeedBytes_t& b, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

SeedBytes_t Seed(uint32_t mask, uint8_t tables, SeedBytes_t const& records, std::size_t n) {
  SeedBytes_t seed;
  Put(seed, mask, 4);
  seed.push_back(tables);
  seed.insert(seed.end(), records.begin(), records.begin() + static_cast<std::ptrdiff_t>(n));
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
  SeedBytes_t plain;
  Put(plain, name, 3);
  plain.insert(plain.end(), {0x8D, 0x78, 0x2B, 0x44, 0x81});
  Put(plain, street, 3);
  plain.insert(plain.end(), {0x8C, 0x17, 0xA3});
  Put(plain, name, 3);
  plain.insert(plain.end(), {0x8C, 0xA1});
  Put(plain, street, 3);
  plain.insert(plain.end(), {0x8C, 0xA1});
  Put(plain, name | 0x800000u, 3);
  plain.insert(plain.end(), {0x81, 0x8C, 0xAB});
  add("records", 0x13, 0, plain);
  // Every field (bits 0 to 8, 13 and 19; four final phone digits; brands of two bytes) with
  // two-byte indexes, all marked present by a local mask of eleven bits.
  uint32_t const every = 0x1FFu | 1u << 13 | 1u << 19 | 4u << 9 | 15u << 14;
  SeedBytes_t full;
  Put(full, name | 0x800000u, 3);
  full.insert(full.end(), {0x7F, 0x8F});
  full.insert(full.end(), {0x8D, 0x78, 0x2B, 0x44, 0x81});  // house number
  Put(full, street, 3);
  Put(full, 299, 2);  // city
  Put(full, 7, 2);    // postal code
  full.insert(full.end(), {0x8C, 0xA1});  // phone
  Put(full, 0xC00005, 3);  // exit with its facility index
  Put(full, 12, 2);
  Put(full, 34, 2);
  full.insert(full.end(), {0xC3, 0x11, 0x22, 0x33});  // sub-record of 3 bytes with its value
  full.push_back((18 << 1) | 1);                     // extended block of 18 bytes
  full.push_back(0xFF);
  Put(full, 0x123456, 3);
  Put(full, 0x654321, 3);
  full.insert(full.end(), {0x01, 0x02});
  Put(full, 0xDEADBEEF, 4);
  full.push_back(0x09);  // one photo, further data
  Put(full, 42, 4);
  full.insert(full.end(), {(2 << 1) | 1, 0x77, 0x00});  // trailing block
  Put(full, 0x2ABCD, 3);
  Put(full, 0x1234, 2);  // brand
  add("every-field", every, 0x0F, full);
  // A compressed phone number: bit 1, prefix 0 (stop bit), 14 bits of 42.
  add("phone", 4u << 9, 0, {0x01, 0x55, 0x00, 0x00});
  return seeds;
}

}  // namespace tlx::fuzz
