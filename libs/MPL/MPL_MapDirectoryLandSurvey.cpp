// The land-survey walks of a map directory: survey states, townships, ranges, sections and
// the surveyed areas of a section, each a run over the block of records the index reports
// for the parent.
#include <string>

#include "BASE_Exception.h"
#include "GLO_LookupTables.h"
#include "MPL_Exception.h"
#include "MDB_Fields.h"
#include "MPL_Filter.h"
#include "MPL_Map.h"
#include "MPL_MapDirectory.h"
#include "MPL_MapFactory.h"
#include "MPL_MapIndex.h"
#include "MPL_SmartMapFactory.h"
#include "WIN_ResourceString.h"

namespace mpl_map_directory_land_survey {

// The status FirstChild takes as "no children"; other nonzero statuses become a SearchException_t.
constexpr unsigned kNone = 3;

// One overload for each record type lets the single PlsSearch_t::ProduceResult template serve all
// four levels: the type of found->info picks the reader. A further level needs its own overload
// here.
void Read(mpl::MapDirectory_t const& d, uint32_t n, MDB_mdr_pls_ustate_type& r) { d.GetPlsStateInfo(n, r); }
void Read(mpl::MapDirectory_t const& d, uint32_t n, MDB_mdr_pls_utownship_type& r) { d.GetPlsTownshipInfo(n, r); }
void Read(mpl::MapDirectory_t const& d, uint32_t n, MDB_mdr_pls_urange_type& r) { d.GetPlsRangeInfo(n, r); }
void Read(mpl::MapDirectory_t const& d, uint32_t n, MDB_mdr_pls_usection_type& r) { d.GetPlsSectionInfo(n, r); }

// A new item for the record at the search's position; the item goes again when the record
// cannot be read (the caller gets the error and nothing to own).
template <class Found, class Search>
Found* NewItem(mpl::MapDirectory_t const& directory, Search& search) {
  Found* found = nullptr;
  try {
    // Takes the pointer by reference and allocates when it is null, so found may already own an
    // item when the read throws; that is why the handler deletes it. An area search can also leave
    // it null without an exception.
    search.ProduceResult(found, directory);
  } catch (...) {
    delete found;
    throw;
  }
  return found;
}

// The first step of a child level: the parent's block of records from the index.
template <class Found, class Search, class Criteria>
Found* FirstChild(mpl::MapDirectory_t const& directory, Search& search, Criteria const& criteria,
                  unsigned (*block)(MDB_mdr_work_area_type*, uint32_t, uint32_t*, uint32_t*)) {
  // Shared start of the township, range, section and area walks. The block function turns the
  // parent's record into the numbers of its first and last child, both included: position 12 and
  // last 15 stand for four records. The item is then built from the first of them.
  BASE_ASSERT(directory.IsOpen());
  search.AcceptCriteria(criteria);
  // Record numbers start at 1, so parent 0 means that no parent was given: the walk is empty and
  // the index is not asked.
  if (search.parent == 0) return nullptr;
  unsigned const status = block(&directory.WorkArea(), search.parent, &search.position, &search.last);
  // An answer of no children is an ordinary empty walk. The remaining failures carry the status
  // and the parent's number in the exception, so the record at fault can be traced.
  if (status == kNone) return nullptr;
  if (status != 0) {
    throw mpl::SearchException_t(__FILE__, static_cast<unsigned short>(__LINE__), static_cast<int>(status),
                                 std::to_wstring(search.parent));
  }
  // A parent without children has a block that ends before it starts (its first child is
  // the next parent's): nothing to list, rather than a record of another parent.
  if (search.last < search.position) return nullptr;
  return NewItem<Found>(directory, search);
}

// Advances the search and refills the same item, so one allocation serves the whole walk and a
// caller that wants to keep a result must copy it. At the end the item is deleted and the pointer
// set to null. If the read throws, the item still belongs to the caller.
template <class Found, class Search>
void Next(mpl::MapDirectory_t const& directory, Found*& found, Search& search) {
  BASE_ASSERT(directory.IsOpen());
  if (search.FindNext()) {
    search.ProduceResult(found, directory);
    return;
  }
  delete found;
  found = nullptr;
}

std::wstring Text(wchar_t const* table, wchar_t const* key) {
  return win::ResourceString(table, key, __FILE__, static_cast<unsigned short>(__LINE__));
}

// The fraction of a township or range number.
std::wstring QualifierText(uint8_t qualifier) {
  // A whole number has qualifier 0 and gets no text; 1 to 3 each have a resource. Other values are
  // not expected from the index and stop at the assertion.
  switch (qualifier) {
    case 0: return std::wstring();
    case 1: return Text(L"mpl", L"IDS_MPL_488");
    case 2: return Text(L"mpl", L"IDS_MPL_489");
    case 3: return Text(L"mpl", L"IDS_MPL_490");
    default: BASE_ASSERT(false); return std::wstring();
  }
}

// North or south of a township, east or west of a range.
std::wstring DirectionText(uint8_t direction, wchar_t const* zero, wchar_t const* one) {
  // Only 0 and 1 are valid. The caller supplies the two resource keys, so the same code serves
  // townships with one pair and ranges with another.
  BASE_ASSERT(direction <= 1);
  return Text(L"geo", direction == 0 ? zero : one);
}

// The resource takes its four parts by position. A part that does not apply must be passed as an
// empty string, not left out, or the later parts would move into the wrong places.
std::wstring NumberText(std::wstring const& number, std::wstring const& qualifier, std::wstring const& direction,
                        std::wstring const& extra) {
  return win::ResourceString(L"mpl", L"IDS_MPL_486", __FILE__, static_cast<unsigned short>(__LINE__),
                             std::vector<std::wstring>{number, qualifier, direction, extra});
}

// The area kind and the land-survey attributes' class.
constexpr uint16_t kSurveyAreaType = 0x93;
// Goes with kSurveyAreaType into the filter element that PlsAreaSearch_t::ProduceResult searches
// the map with.
constexpr uint8_t kSurveyAreaSubtype = 9;
constexpr uint8_t kSurveyClass = 0x13;

// Whether the area's land-survey attributes are those the description asks for.
bool Matches(mpl::Area_t const& area, MDB_pls_info_input_type const& d) {
  // The rule fields mean something only for attributes of the land-survey class, so the class is
  // tested before any of them is read.
  if (area.aux.aux_class != kSurveyClass) return false;
  // All ten fields must agree. number1 is not part of what the caller asked for at this point:
  // ProduceResult sets it from the current object's key before the areas are compared.
  auto const& r = area.aux.data.rule;
  return r.rule_region == d.number1 && r.rule_a == d.code1 && r.rule_b1 == d.code2 && r.rule_b2 == d.code3 &&
         r.rule_b3 == d.number2 && r.rule_c1 == d.code4 && r.rule_c2 == d.code5 && r.rule_c3 == d.number3 &&
         r.rule_d == d.code6 && r.rule_flag == d.code7;
}

}  // namespace mpl_map_directory_land_survey

namespace mpl {

// Creates the item on the first step and overwrites it on later ones. The record number is stored
// after the read, so a read that throws leaves the old number in place. That number is of the kind
// a child walk takes as its parent.
template <class Found>
void PlsSearch_t<Found>::ProduceResult(Found*& found, MapDirectory_t const& directory) const {
  if (found == nullptr) found = new Found;
  mpl_map_directory_land_survey::Read(directory, position, found->info);
  found->record = position;
}

// Goes from the survey object in the index to the map that draws it, and there looks for the drawn
// area with the same survey attributes. The map is opened anew for each object, which makes a step
// here dearer than on the other levels.
void PlsAreaSearch_t::ProduceResult(FoundPlsArea_t*& found, MapDirectory_t const& directory) {
  using namespace mpl_map_directory_land_survey;
  if (found == nullptr) found = new FoundPlsArea_t;
  MDB_mdr_pls_uobj_type object;
  directory.GetPlsObjectInfo(position, object);
  // Changes the search's own description, which is why this method is not const. The cast keeps
  // the low 16 bits of the key: 0x12345 is compared as 0x2345.
  info.number1 = static_cast<uint16_t>(object.key);
  // The map that draws the object, through the family's map index.
  ProductMap_t product;
  {
    // The index reference is held only for the lookup. The entry is copied into product, which is
    // still needed after the reference has gone at the end of this block.
    MapIndexRef_t const index = MapIndex(directory.FamilyId());
    BASE_ASSERT(index->IsOpen());
    auto const entry = index->find(directory.ConvertMapRNumToId(object.map));
    // The family's index must know each map the survey objects refer to; the entry is dereferenced
    // right after this.
    BASE_ASSERT(entry != index->end());
    product = entry->second;
  }
  found->productId = product.productId;
  found->mapId = product.mapId;
  // Declared outside the guarded block, so the map stays usable after the factory guard is
  // released.
  Map_t map;
  {
    SmartMapFactory_t guard(MapFactory());
    // The product has to be selected before the map is opened, and both calls run under the same
    // guard on the factory.
    guard.Factory().ChangeProduct(product.productId);
    map = guard.Factory().OpenMap(product.mapId, glo::Optional_t<unsigned int>(), std::wstring());
  }
  Criteria_t criteria = map.AreaCriteria();
  // Replaces the types that came with the map's own criteria: an inclusive filter with a single
  // element lets only survey areas through.
  criteria.types = Filter_t(Filter_t::Inclusive);
  criteria.types.insert(FilterElement_t(kSurveyAreaType, kSurveyAreaSubtype));
  // Limits the search to the object's bounds. Neighbouring areas can fall into the same box, so
  // each candidate still goes through Matches.
  criteria.box = static_cast<geo::Box_t>(
      MDB_bbox_type{object.coords[0], object.coords[1], object.coords[2], object.coords[3]});
  for (Area_t const& area : map.FindAreas(criteria)) {
    if (Matches(area, info)) {
      // The first area that agrees is taken, and the rest are not looked at.
      found->area = area;
      return;
    }
  }
  // No drawn area agrees with the object: the item is freed and null handed back, so whoever calls
  // this must check the pointer before using it.
  delete found;
  found = nullptr;
}

// The template's body stands only in this source file; these instantiations give other files
// something to link against. A new level needs a line here as well.
template struct PlsSearch_t<FoundPlsState_t>;
template struct PlsSearch_t<FoundPlsTownship_t>;
template struct PlsSearch_t<FoundPlsRange_t>;
template struct PlsSearch_t<FoundPlsSection_t>;

// A label of 0xFFFFFFFF means the record holds none of its own. It is then looked up from the
// state's map and key; the city and country labels are only further outputs of that call and go
// unused.
std::wstring FoundPlsState_t::Name(MapDirectory_t const& directory, unsigned int flags) const {
  unsigned int label = info.lbl;
  if (label == 0xFFFFFFFF) {
    unsigned int city = 0, country = 0;
    directory.GetContainerLabelIds(info.map, info.key, city, label, country);
  }
  return directory.GetLabel(label, flags);
}

// Townships, ranges and sections have numbers, not labels, so their names are plain digits and
// neither the directory nor the flags play a part.
std::wstring FoundPlsTownship_t::Name(MapDirectory_t const&, unsigned int) const { return std::to_wstring(info.number); }
std::wstring FoundPlsRange_t::Name(MapDirectory_t const&, unsigned int) const { return std::to_wstring(info.number); }
std::wstring FoundPlsSection_t::Name(MapDirectory_t const&, unsigned int) const { return std::to_wstring(info.number); }

std::wstring FoundPlsState_t::DisplayName(MapDirectory_t const& directory) const {
  return win::ResourceString(L"mpl", L"IDS_MPL_485", __FILE__, static_cast<unsigned short>(__LINE__),
                             Name(directory, 0x800), std::to_wstring(info.code));
}

// Township 5 with v2 of 0 and v1 of 0 is put together from "5", an empty fraction, the text of
// IDS_GEO_210 and an empty fourth part. With v1 of 1 the third part comes from IDS_GEO_212.
std::wstring FoundPlsTownship_t::DisplayName(MapDirectory_t const& directory) const {
  using namespace mpl_map_directory_land_survey;
  std::wstring const qualifier = QualifierText(info.v2);
  return NumberText(Name(directory, 0), qualifier, DirectionText(info.v1, L"IDS_GEO_210", L"IDS_GEO_212"),
                    std::wstring());
}

// Built like a township's, but with the other pair of direction texts, and with a fourth part that
// is filled only when v3 is nonzero.
std::wstring FoundPlsRange_t::DisplayName(MapDirectory_t const& directory) const {
  using namespace mpl_map_directory_land_survey;
  std::wstring const qualifier = QualifierText(info.v2);
  std::wstring const direction = DirectionText(info.v1, L"IDS_GEO_211", L"IDS_GEO_213");
  return NumberText(Name(directory, 0), qualifier, direction,
                    info.v3 != 0 ? Text(L"mpl", L"IDS_MPL_491") : std::wstring());
}

std::wstring FoundPlsSection_t::DisplayName(MapDirectory_t const& directory) const {
  return win::ResourceString(L"mpl", L"IDS_MPL_487", __FILE__, static_cast<unsigned short>(__LINE__),
                             Name(directory, 0));
}

// Like the other Find methods of this group it only joins the criteria to a pair of step
// functions. The const_cast is needed because the steps are non-const members.
MapDirectory_t::PlsStateItems_t MapDirectory_t::FindPlsStates(PlsStateCriteria_t const& criteria) const {
  return PlsStateItems_t(criteria, const_cast<MapDirectory_t*>(this), &MapDirectory_t::FindFirstPlsState,
                         &MapDirectory_t::FindNextPlsState);
}
MapDirectory_t::PlsTownshipItems_t MapDirectory_t::FindPlsTownships(PlsTownshipCriteria_t const& criteria) const {
  return PlsTownshipItems_t(criteria, const_cast<MapDirectory_t*>(this), &MapDirectory_t::FindFirstPlsTownship,
                            &MapDirectory_t::FindNextPlsTownship);
}
MapDirectory_t::PlsRangeItems_t MapDirectory_t::FindPlsRanges(PlsRangeCriteria_t const& criteria) const {
  return PlsRangeItems_t(criteria, const_cast<MapDirectory_t*>(this), &MapDirectory_t::FindFirstPlsRange,
                         &MapDirectory_t::FindNextPlsRange);
}
MapDirectory_t::PlsSectionItems_t MapDirectory_t::FindPlsSections(PlsSectionCriteria_t const& criteria) const {
  return PlsSectionItems_t(criteria, const_cast<MapDirectory_t*>(this), &MapDirectory_t::FindFirstPlsSection,
                           &MapDirectory_t::FindNextPlsSection);
}

MapDirectory_t::PlsAreaItems_t MapDirectory_t::FindPlsAreas(PlsAreaCriteria_t const& criteria) const {
  return PlsAreaItems_t(criteria, const_cast<MapDirectory_t*>(this), &MapDirectory_t::FindFirstPlsArea,
                        &MapDirectory_t::FindNextPlsArea);
}

// States have no parent, so their block is simply 1 to PlsStateCount(). Both bounds are set after
// AcceptCriteria, which therefore cannot overwrite them. A count of 0 must end here, since record
// 1 would not exist.
FoundPlsState_t* MapDirectory_t::FindFirstPlsState(PlsStateSearch_t& search, PlsStateCriteria_t const& criteria) {
  BASE_ASSERT(IsOpen());
  search.AcceptCriteria(criteria);
  search.position = 1;
  search.last = PlsStateCount();
  if (search.last == 0) return nullptr;
  return mpl_map_directory_land_survey::NewItem<FoundPlsState_t>(*this, search);
}
void MapDirectory_t::FindNextPlsState(FoundPlsState_t*& found, PlsStateSearch_t& search) {
  mpl_map_directory_land_survey::Next(*this, found, search);
}

// The only thing that differs between the child levels is the block function: the state's block
// holds its townships, the township's its ranges, the range's its sections and the section's its
// survey objects.
FoundPlsTownship_t* MapDirectory_t::FindFirstPlsTownship(PlsTownshipSearch_t& search,
                                                         PlsTownshipCriteria_t const& criteria) {
  return mpl_map_directory_land_survey::FirstChild<FoundPlsTownship_t>(*this, search, criteria,
                                                                       MDB_mdr_get_pls_state_range);
}
void MapDirectory_t::FindNextPlsTownship(FoundPlsTownship_t*& found, PlsTownshipSearch_t& search) {
  mpl_map_directory_land_survey::Next(*this, found, search);
}

FoundPlsRange_t* MapDirectory_t::FindFirstPlsRange(PlsRangeSearch_t& search, PlsRangeCriteria_t const& criteria) {
  return mpl_map_directory_land_survey::FirstChild<FoundPlsRange_t>(*this, search, criteria,
                                                                    MDB_mdr_get_pls_township_range);
}
void MapDirectory_t::FindNextPlsRange(FoundPlsRange_t*& found, PlsRangeSearch_t& search) {
  mpl_map_directory_land_survey::Next(*this, found, search);
}

FoundPlsSection_t* MapDirectory_t::FindFirstPlsSection(PlsSectionSearch_t& search,
                                                       PlsSectionCriteria_t const& criteria) {
  return mpl_map_directory_land_survey::FirstChild<FoundPlsSection_t>(*this, search, criteria,
                                                                      MDB_mdr_get_pls_range_range);
}
void MapDirectory_t::FindNextPlsSection(FoundPlsSection_t*& found, PlsSectionSearch_t& search) {
  mpl_map_directory_land_survey::Next(*this, found, search);
}

// The positions number survey objects of the section, not areas; PlsAreaSearch_t::ProduceResult
// finds the area that belongs to each.
FoundPlsArea_t* MapDirectory_t::FindFirstPlsArea(PlsAreaSearch_t& search, PlsAreaCriteria_t const& criteria) {
  return mpl_map_directory_land_survey::FirstChild<FoundPlsArea_t>(*this, search, criteria,
                                                                   MDB_mdr_get_pls_section_range);
}
void MapDirectory_t::FindNextPlsArea(FoundPlsArea_t*& found, PlsAreaSearch_t& search) {
  mpl_map_directory_land_survey::Next(*this, found, search);
}

}  // namespace mpl
