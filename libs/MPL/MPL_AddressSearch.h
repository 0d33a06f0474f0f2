// The address and intersection searches of a family's search index: what the caller asks
// for (a street with a house number, a postal-code finder entry with a house number, or two
// streets that cross), the search objects that hold the found records while a found-items
// range steps through them, and the position of one postal-code finder entry.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "GEO_Position.h"
#include "MDB_MdrAddressSearch.h"
#include "MDB_MdrIntersections.h"
#include "MPL_Map.h"
#include "WIN_Encoding.h"

namespace mpl {

// Every address or intersection search keeps at most this many results.
constexpr std::size_t kDirectorySearchResults = 50;
// No city or postal code restricts the search.
constexpr uint32_t kNoDirectoryRecord = 0xFFFFFFFFu;

// The found records of one search and the index of the next one to hand out.
template <class Record>
class DirectoryResults_t {
 public:
  DirectoryResults_t() : records(kDirectorySearchResults) {}

  Record& Current() { return records[index]; }
  Record const& Current() const { return records[index]; }
  void Increment() { ++index; }
  void ClearIndex() { index = 0; }
  unsigned int Index() const { return index; }

  std::vector<Record> records;

 private:
  unsigned int index = 0;
};

class AddressSearch_t : public DirectoryResults_t<MDB_mdr_ainfo_type> {};
class IntersectionSearch_t : public DirectoryResults_t<MDB_mdr_iinfo_type> {};

// A house number on a street of the index (an index street record number), optionally in
// an index city and with an index postal code; maps lists the map record numbers to search
// (none: every map).
struct AddressCriteria_t {
  AddressCriteria_t(std::wstring const& number, win::StringEncoding_t encoding, uint32_t streetRecord,
                    uint32_t cityRecord = kNoDirectoryRecord, uint32_t postalCodeRecord = kNoDirectoryRecord,
                    std::set<unsigned int> const& maps = {});

  std::string houseNumber;  // in the encoding, letters in capitals
  uint32_t street;
  uint32_t city;
  uint32_t postalCode;
  std::vector<uint32_t> mapFilter;
  win::StringEncoding_t encoding;
};

// A house number near a postal-code finder entry of the index.
struct EuroAddressCriteria_t {
  EuroAddressCriteria_t(std::wstring const& number, win::StringEncoding_t encoding, uint32_t finderRecord,
                        std::set<unsigned int> const& maps = {});

  std::string houseNumber;  // in the encoding, letters in capitals
  uint32_t finder;
  std::vector<uint32_t> mapFilter;  // kept for the caller; the finder names its own map
  win::StringEncoding_t encoding;
};

// Where two index streets cross, optionally in an index city and with a postal code.
struct IntersectionCriteria_t {
  IntersectionCriteria_t(uint32_t first, uint32_t second, uint32_t cityRecord = kNoDirectoryRecord,
                         uint32_t postalCodeRecord = kNoDirectoryRecord, std::set<unsigned int> const& maps = {})
      : firstStreet(first), secondStreet(second), city(cityRecord), postalCode(postalCodeRecord),
        mapFilter(maps.begin(), maps.end()) {}

  uint32_t firstStreet;
  uint32_t secondStreet;
  uint32_t city;
  uint32_t postalCode;
  std::vector<uint32_t> mapFilter;
};

// One postal-code finder entry: its place, its text, the name of its region, the product
// of its map and the map, open.
struct EuroPostalCodePosition_t {
  geo::Position_t position;
  std::wstring postalCode;
  std::wstring regionName;
  uint32_t productId = 0;
  Map_t map;
};

}  // namespace mpl
