// The address and intersection searches of a map directory: street matches of the index
// street in the family's maps, the engine's address, finder address and intersection
// searches over them, the placing of each found address on its road, and the position of a
// postal-code finder entry.
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "BASE_Exception.h"
#include "FIL_Exception.h"
#include "GLO_LookupTables.h"
#include "GLO_WString.h"
#include "MDB_Lines.h"
#include "MDB_MdrFinderAddress.h"
#include "MDB_NearestAddress.h"
#include "MDB_PostalFinder.h"
#include "MPL_MapDirectory.h"
#include "MPL_MapIndex.h"
#include "MPL_MdrMapCache.h"
#include "WIN_DebugServer.h"

namespace mpl_map_directory_addresses {

// The one nonzero status that StreetMatches reads as "more matches than room" and still accepts;
// other nonzero statuses empty the list.
constexpr unsigned kListFull = 2;
constexpr uint8_t kCityContainer = 1;
// Compared with the low five bits of a record's fmt only, so higher bits do not disturb the test:
// fmt 0x31 masked with 0x1F gives 0x11, which is 17, and counts as a point address.
constexpr uint8_t kPointAddress = 17;
constexpr uint16_t kLineOptions = 257;
constexpr uint32_t kIntersectionWork = 102400;
constexpr uint32_t kRegionIsCountry = 0x20;  // finder block table flag
// Two to the 31st divided by pi: half a turn is 2147483648 units, so dividing a heading by this
// gives radians. A heading of 1073741824 comes out as about 1.5708, a quarter turn.
constexpr double kSemicirclesPerRadian = 683565275.5764323;
constexpr double kQuarterTurn = 1.570796326794895;
// Length of the sideways step from the road to the address, added to latitude and longitude in
// their own integer units. In semicircles of latitude 512 is about 0.000043 degree, near 4.8 m.
constexpr double kOffRoad = 512.0;

// A count or size for an engine parameter of type T: OutOfRange_t when it does not fit.
template <class T>
T Width(std::size_t value, unsigned short line) {
  // The test must come before the cast, which would otherwise wrap silently: 65537 records as
  // uint16_t would become 1, and the engine would be told a size that does not fit the buffer. The
  // caller passes its own __LINE__, so the exception names the call and not this helper.
  if (value > std::numeric_limits<T>::max()) {
    throw base::except::OutOfRange_t(__FILE__, line, L"count too large for the map engine");
  }
  return static_cast<T>(value);
}

MDB_mdr_locality_type Container(uint32_t city) {
  MDB_mdr_locality_type container;
  // The comma joins both assignments into the one statement the condition governs. Without a city
  // neither runs, and the container goes to the engine just as its default construction left it.
  if (city != mpl::kNoDirectoryRecord) container.id = city, container.kind = kCityContainer;
  return container;
}

// The matches of an index street in the maps of the filter (all maps when empty), at most
// capacity: a full list counts whole, any other failure or an empty list gives none.
std::vector<MDB_mdr_strt_mtch_type> StreetMatches(mpl::MapDirectory_t const& directory, uint32_t street,
                                                  std::size_t capacity, std::vector<uint32_t> const& maps,
                                                  MDB_mdr_locality_type container) {
  // The engine writes through a raw pointer, so the whole capacity has to exist before the call;
  // the list is cut to the real count afterwards.
  std::vector<MDB_mdr_strt_mtch_type> matches(capacity);
  uint32_t count = 0;
  // An empty filter goes over as a null pointer with size 0, because data() of an empty vector is
  // not guaranteed to be null.
  unsigned const status = MDB_mdr_get_street_mtch_list(
      &directory.WorkArea(), street, matches.data(), &count, Width<uint32_t>(capacity, __LINE__),
      maps.empty() ? nullptr : maps.data(), Width<uint32_t>(maps.size(), __LINE__), 0, container, 1, nullptr);
  // The count is clamped so that the resize below can only shrink the list and never adds blank
  // matches. With capacity 10, a reported count of 14 becomes 10; status 3 with a count of 4
  // becomes 0.
  if (status == kListFull || count > capacity) count = static_cast<uint32_t>(capacity);
  else if (status != 0) count = 0;
  matches.resize(count);
  return matches;
}

// The typed house number as the engine reads it: in the encoding, its letters in capitals
// (the engine's number reader knows only A to Z and passes over any other letter).
std::string HouseNumberText(std::wstring const& number, win::StringEncoding_t encoding) {
  // Capitals are made on the wide text, before it is narrowed to the directory's encoding: a typed
  // 12b reaches the engine as 12B.
  return glo::string(glo::toupperstr(number, encoding).c_str(), encoding);
}

}  // namespace mpl_map_directory_addresses

namespace mpl {

// The house number is converted once here, so the search can hand its characters straight to the
// engine. Copying the set into mapFilter gives the contiguous array that StreetMatches needs,
// sorted and without duplicates.
AddressCriteria_t::AddressCriteria_t(std::wstring const& number, win::StringEncoding_t textEncoding,
                                     uint32_t streetRecord, uint32_t cityRecord, uint32_t postalCodeRecord,
                                     std::set<unsigned int> const& maps)
    : houseNumber(mpl_map_directory_addresses::HouseNumberText(number, textEncoding)),
      street(streetRecord),
      city(cityRecord),
      postalCode(postalCodeRecord),
      mapFilter(maps.begin(), maps.end()),
      encoding(textEncoding) {}

EuroAddressCriteria_t::EuroAddressCriteria_t(std::wstring const& number, win::StringEncoding_t textEncoding,
                                             uint32_t finderRecord, std::set<unsigned int> const& maps)
    : houseNumber(mpl_map_directory_addresses::HouseNumberText(number, textEncoding)),
      finder(finderRecord),
      mapFilter(maps.begin(), maps.end()),
      encoding(textEncoding) {}

// Pairs the criteria with the two step functions of the walk. The first step returns a new item or
// null; the next step refills that item, or deletes it and sets the pointer to null. The
// const_cast is there because the steps are non-const members; the range also keeps a plain
// pointer to this directory, which must therefore outlive it.
MapDirectory_t::AddressItems_t MapDirectory_t::FindAddresses(AddressCriteria_t const& criteria) const {
  return AddressItems_t(criteria, const_cast<MapDirectory_t*>(this), &MapDirectory_t::FindFirstAddress,
                        &MapDirectory_t::FindNextAddress);
}
// Only the first step differs from the street search. Both searches leave the same kind of records
// in AddressSearch_t, so FindNextAddress serves them both.
MapDirectory_t::EuroAddressItems_t MapDirectory_t::FindEuroAddresses(EuroAddressCriteria_t const& criteria) const {
  return EuroAddressItems_t(criteria, const_cast<MapDirectory_t*>(this), &MapDirectory_t::FindFirstEuroAddress,
                            &MapDirectory_t::FindNextAddress);
}
MapDirectory_t::IntersectionItems_t MapDirectory_t::FindIntersections(IntersectionCriteria_t const& criteria) const {
  return IntersectionItems_t(criteria, const_cast<MapDirectory_t*>(this), &MapDirectory_t::FindFirstIntersection,
                             &MapDirectory_t::FindNextIntersection);
}

// Turns the index street into its matches per map, lets the engine fill search.records from them,
// and leaves the rest to FirstAddress. The caller must size search.records beforehand: its size is
// the most addresses one search can yield. No match, a failed status and an unavailable medium all
// come back as null.
MDB_mdr_ainfo_type* MapDirectory_t::FindFirstAddress(AddressSearch_t& search, AddressCriteria_t const& criteria) {
  using namespace mpl_map_directory_addresses;
  BASE_ASSERT(IsOpen());
  BASE_ASSERT(!search.records.empty());
  try {
    MDB_mdr_locality_type const container = Container(criteria.city);
    std::vector<MDB_mdr_strt_mtch_type> const matches =
        StreetMatches(*this, criteria.street, MapCount(), criteria.mapFilter, container);
    if (matches.empty()) return nullptr;
    std::size_t const count = search.records.size();
    std::vector<MDB_uline_type> lines(count);
    std::vector<MDB_ainfo_type> perMap(count);
    // A negative number ends the list for each loop over the records. Setting it in the first
    // record beforehand makes a search that writes nothing read as empty, not as whatever the
    // records held before.
    search.records[0].ainfo.nmbr = -1;
    // The lines and perMap arrays are working room for the engine, sized like the result list;
    // nothing reads them after the call, and they go when the method returns.
    unsigned const status = MDB_mdr_adr_srch(
        &WorkArea(), matches.data(), Width<uint32_t>(matches.size(), __LINE__), criteria.houseNumber.c_str(),
        container, criteria.postalCode, search.records.data(), Width<uint16_t>(count, __LINE__), lines.data(),
        Width<uint16_t>(lines.size(), __LINE__), perMap.data(), Width<uint16_t>(perMap.size(), __LINE__), 0, nullptr,
        0);
    return FirstAddress(status, search);
  } catch (fil::MediaUnavailable_t const&) {
    // An unavailable medium counts as nothing found; exceptions of other kinds go on to the
    // caller.
    return nullptr;
  }
}

// The finder record takes the place of street, city and postal code, so no street matches are
// gathered first. The engine needs a second array of full records as working room; the results
// still land in search.records and take the same way through FirstAddress.
MDB_mdr_ainfo_type* MapDirectory_t::FindFirstEuroAddress(AddressSearch_t& search,
                                                         EuroAddressCriteria_t const& criteria) {
  using namespace mpl_map_directory_addresses;
  BASE_ASSERT(IsOpen());
  BASE_ASSERT(!search.records.empty());
  try {
    std::size_t const count = search.records.size();
    std::vector<MDB_mdr_ainfo_type> work(count);
    std::vector<MDB_uline_type> lines(count);
    std::vector<MDB_ainfo_type> perMap(count);
    unsigned const status = MDB_mdr_pcode_fndr_adr_srch(
        &WorkArea(), criteria.houseNumber.c_str(), criteria.finder, search.records.data(),
        Width<uint16_t>(count, __LINE__), work.data(), Width<uint16_t>(work.size(), __LINE__), lines.data(),
        Width<uint16_t>(lines.size(), __LINE__), perMap.data(), Width<uint16_t>(perMap.size(), __LINE__));
    return FirstAddress(status, search);
  } catch (fil::MediaUnavailable_t const&) {
    return nullptr;
  }
}

// Hands out one record per call by copying it into the caller's item, which must not be null while
// records remain. The list ends at the end of the vector or at the first negative number: 12, 14,
// -1 gives two items, then the item is deleted and the pointer is null.
void MapDirectory_t::FindNextAddress(MDB_mdr_ainfo_type*& found, AddressSearch_t& search) {
  if (search.Index() < search.records.size() && search.Current().ainfo.nmbr >= 0) {
    *found = search.Current();
    search.Increment();
    return;
  }
  delete found;
  found = nullptr;
}

// All records get their positions before the first one is handed out, so a placing that fails
// yields no address at all and not a partly placed list.
MDB_mdr_ainfo_type* MapDirectory_t::FirstAddress(unsigned status, AddressSearch_t& search) {
  if (status != 0 || !ProcessAddressResults(search)) return nullptr;
  // The placing loop leaves the index at the end of the list; without this the first item would be
  // missed.
  search.ClearIndex();
  auto* found = new MDB_mdr_ainfo_type;
  // Reusing the next step covers the empty list too: it deletes the new item and null is returned,
  // not a blank address.
  FindNextAddress(found, search);
  return found;
}

// Rewrites the position of each record in place, from the road geometry of the record's own map. A
// single failed extraction returns false, with the records before it already changed.
bool MapDirectory_t::ProcessAddressResults(AddressSearch_t& search) const {
  using namespace mpl_map_directory_addresses;
  BASE_ASSERT(IsOpen());
  search.ClearIndex();
  Map_t map;
  unsigned int mapId = 0;
  // Needed because 0, the starting value of mapId, could also be the id of the first record's map;
  // the comparison alone would then skip the opening.
  bool first = true;
  for (; search.Index() < search.records.size() && search.Current().ainfo.nmbr >= 0; search.Increment()) {
    MDB_mdr_ainfo_type& record = search.Current();
    MDB_ainfo_type& address = record.ainfo;
    bool const point = (address.fmt & 0x1F) == kPointAddress;
    if (point) {
      win::DebugServer().PrintData(address.nmbr);
      win::DebugServer().PrintStr(" is a Point Address\n");
    }
    unsigned int const id = ConvertMapRNumToId(record.map);
    // A map stays open across neighbouring records of the same map. Records in maps A, A, B, A
    // cost three openings, not four.
    if (first || id != mapId) {
      map.Close();
      map = OpenMdrMap(FamilyId(), id);
      mapId = id;
      first = false;
    }
    BASE_ASSERT(map.IsOpen());
    mdb_extract_adr_type request;
    request.lnk = address.lnk;
    // For a point address ofs serves as the index of the point; -1 marks an address that has none.
    request.pnt_ndx = point ? address.ofs : -1;
    request.ofs = address.ofs;
    request.seg = address.seg;
    request.slot = address.slot;
    request.xcity = 0;
    request.sub_rng = address.sub_rng;
    MDB_uline_type line;
    MDB_nrst_adrs_type result;
    if (mdb_extract_adr(&map.WorkArea(), &line, kLineOptions, 0, &request, &result) != 0) return false;
    if (point) {
      // A point address takes the extracted position of its side as it is; the sideways step below
      // is only for addresses located along a road.
      address.posn = result.side[address.side != 0 ? 1 : 0].adr_posn;
    } else {
      // Turns the road's heading a quarter turn towards the address's side. Heading 0 with a
      // nonzero side gives about pi/2: the cosine adds 0 to latitude and the sine adds 512 to
      // longitude. With side 0 longitude loses 512.
      double const angle = result.heading / kSemicirclesPerRadian + (address.side != 0 ? kQuarterTurn : -kQuarterTurn);
      address.posn.lat += static_cast<int32_t>(std::cos(angle) * kOffRoad);
      address.posn.lon += static_cast<int32_t>(std::sin(angle) * kOffRoad);
    }
  }
  return true;
}

// Matches both streets to maps, then lets the engine look for their crossings. Either street
// without a match ends the search with null before the large working buffer is allocated.
MDB_mdr_iinfo_type* MapDirectory_t::FindFirstIntersection(IntersectionSearch_t& search,
                                                           IntersectionCriteria_t const& criteria) {
  using namespace mpl_map_directory_addresses;
  BASE_ASSERT(IsOpen());
  BASE_ASSERT(!search.records.empty());
  try {
    MDB_mdr_locality_type const container = Container(criteria.city);
    std::vector<MDB_mdr_strt_mtch_type> const first =
        StreetMatches(*this, criteria.firstStreet, MapCount(), criteria.mapFilter, container);
    if (first.empty()) return nullptr;
    // Only maps that hold the first street are searched for the second. The list cannot be empty
    // here, which matters because StreetMatches takes an empty filter as all maps.
    std::vector<uint32_t> maps;
    for (MDB_mdr_strt_mtch_type const& m : first) maps.push_back(m.map);
    std::vector<MDB_mdr_strt_mtch_type> const second =
        StreetMatches(*this, criteria.secondStreet, first.size(), maps, container);
    if (second.empty()) return nullptr;
    std::size_t const count = search.records.size();
    std::vector<MDB_uline_type> lines1(count), lines2(count);
    std::vector<MDB_iinfo_type> perMap(count);
    std::vector<uint8_t> work(kIntersectionWork);
    unsigned const status = MDB_mdr_intrsctn_srch(
        &WorkArea(), first.data(), Width<uint32_t>(first.size(), __LINE__), second.data(),
        Width<uint32_t>(second.size(), __LINE__), container, criteria.postalCode, lines1.data(), lines2.data(),
        Width<uint16_t>(lines1.size(), __LINE__), search.records.data(), Width<uint16_t>(count, __LINE__),
        perMap.data(), Width<uint16_t>(perMap.size(), __LINE__), work.data(), Width<uint32_t>(work.size(), __LINE__));
    if (status != 0) return nullptr;
    search.ClearIndex();
    auto* found = new MDB_mdr_iinfo_type;
    FindNextIntersection(found, search);
    return found;
  } catch (fil::MediaUnavailable_t const&) {
    return nullptr;
  }
}

// Same item handling as FindNextAddress, but the list has other end marks: a first link of
// 0xFFFFFFFF or a map number of 0.
void MapDirectory_t::FindNextIntersection(MDB_mdr_iinfo_type*& found, IntersectionSearch_t& search) {
  if (search.Index() < search.records.size() && search.Current().iinfo.lnk1 != 0xFFFFFFFFu &&
      search.Current().map != 0) {
    *found = search.Current();
    search.Increment();
    return;
  }
  delete found;
  found = nullptr;
}

// Fills position step by step, so after a false return it may already hold the newly opened map;
// its contents count only when the result is true.
bool MapDirectory_t::FindEuroPostalCodePosition(unsigned int finderRecord, EuroPostalCodePosition_t& position) const {
  using namespace mpl_map_directory_addresses;
  BASE_ASSERT(IsOpen());
  MDB_mdr_upcode_fndr_type finder;
  if (MDB_mdr_get_pcode_fndr(&WorkArea(), &finder, finderRecord) != 0) return false;
  unsigned int const mapId = ConvertMapRNumToId(finder.map);
  position.map = OpenMdrMap(FamilyId(), mapId);
  scposn_type place;
  uint32_t pcode = 0;
  uint8_t flag = 0;
  // Four-byte characters: at most 7 and the terminator in the 32 bytes the engine may use.
  wchar_t text[9] = {};
  if (MDB_get_pcode_fndr_info(&position.map.WorkArea(), finder.blk_value, finder.value, &place, &pcode, &flag, text,
                              32, 0, nullptr) != 0) {
    return false;
  }
  // Index 8 lies just past the 32 bytes of eight four-byte characters, so the text ends there even
  // when all eight are filled.
  text[8] = L'\0';
  position.productId = FindMapInFamily(FamilyId(), mapId).productId;
  position.position = static_cast<geo::Position_t>(place);
  position.postalCode = text;
  // Clears the name of an earlier lookup, which would otherwise stay when no table entry matches
  // below.
  position.regionName.clear();
  // The flag decides which numbering region_spl belongs to; the same number looked up in the other
  // table would name an unrelated region.
  if ((WorkArea().pcode_fndr_blk.flags & kRegionIsCountry) != 0) {
    if (countriesByName.empty()) BuildCountryTables();
    for (FoundCountry_t const& country : countriesByName) {
      // The tables are ordered by name or by the index's spelling, not by record, hence the plain
      // scan. Several entries may carry the same record; the first one gives the name.
      if (country.spellRecord == finder.region_spl) {
        position.regionName = country.Name(*this, 0);
        break;
      }
    }
  } else {
    if (statesByName.empty()) BuildStateTables();
    for (FoundState_t const& state : statesByName) {
      if (state.spellRecord == finder.region_spl) {
        position.regionName = state.Name(*this, 0);
        break;
      }
    }
  }
  return true;
}

}  // namespace mpl
