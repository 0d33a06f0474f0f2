/*
 * Walks the areas, lines and points of a map through the engine and reads single features by
 * location. A Find method gives its range the criteria and a first/next pair of methods: the first
 * puts resolution, box and filter on the map and makes a heap record, and the next refills that
 * record until the engine reports the end. Those settings live on the map, not in the range, so
 * starting another walk on the same map replaces them, and they stay in place after a walk.
 */
#include <memory>
#include <vector>

#include "MDB_Areas.h"
#include "MDB_FeatureLists.h"
#include "MDB_MapInfo.h"
#include "MDB_Nearest.h"
#include "MPL_Exception.h"
#include "MPL_Map.h"
#include "MPL_MapFeatures.h"

namespace mpl_map_iteration {

// Request all vertices of a walked feature, and of a feature read by location.
constexpr uint16_t kAllVertices = 257;
constexpr uint16_t kAllVerticesByLocation = 258;

// Both statuses are an ordinary end of a search, not an error.
bool Ends(unsigned status) { return status == MDB_NONE || status == MDB_STOPPED; }

// Being noreturn lets Started end with this call without returning a value. The line comes from
// the caller, so the exception points at the engine call that failed and not at a helper.
[[noreturn]] void Fail(unsigned status, unsigned short line, unsigned int mapId) {
  throw mpl::MdbException_t(__FILE__, line, static_cast<int>(status), L"Map: " + std::to_wstring(mapId) + L"\n");
}

void CopyFilter(mpl::Filter_t& into, mpl::Filter_t const& from) {
  // The source can be the target: AreaTypes and its kin return the work area's own filter, which a
  // caller may pass straight back to ValidAreaTypes.
  if (&into == &from) return;
  into = from;
}

// The engine's first-feature status made into a new item (0), null (3 or 4) or an exception.
template <class Item>
Item* Started(unsigned status, std::unique_ptr<Item>& item, unsigned short line, unsigned int mapId) {
  // Only success releases the record to the caller, who then owns it; on an end or an exception
  // the unique_ptr still deletes it.
  if (status == MDB_OK) return item.release();
  if (Ends(status)) return nullptr;
  Fail(status, line, mapId);
}

// The next-feature status: the item refilled (0), deleted and nulled (3 or 4), or an
// exception, the item left with the caller's iterator.
template <class Item>
void Advanced(unsigned status, Item*& item, unsigned short line, unsigned int mapId) {
  // The engine has already refilled the record in place, so the same pointer stays valid for the
  // next item.
  if (status == MDB_OK) return;
  if (Ends(status)) {
    delete item;
    // The null pointer tells the range that the walk is over, and keeps it from using or deleting
    // the record again.
    item = nullptr;
    return;
  }
  Fail(status, line, mapId);
}

// The first steps of every walk: the criteria's resolution, its box as the search box (the
// exclusion box reset) and its filter as the kind's filter.
void Begin(mpl::Map_t& map, mpl::Criteria_t const& criteria, void (mpl::Map_t::*valid)(mpl::Filter_t const&)) {
  // These are lasting changes to the map. The member pointer chooses which of the three filters
  // receives the criteria's types.
  map.Resolution(criteria.resolution);
  map.BoundingBox(criteria.box);
  (map.*valid)(criteria.types);
}

}  // namespace mpl_map_iteration

namespace mpl {

// Leaves the auxiliary information alone: until Aux is called too, it still belongs to the
// previous area.
void Area_t::Main(mdb_ual_type_tag const& other) {
  if (&other == &record) return;
  record = other;
}

void Area_t::Aux(MDB_aux_info_tag_type const& other) { aux = other; }

bool Area_t::Contains(geo::Position_t const& position) const {
  scposn_type p;
  p.cvt(position);
  // The position is converted to the engine's own type first. Only a result of 1 counts as inside;
  // any other value gives false.
  return MDB_pnt_in_polygon(record.pnts.data(), static_cast<uint32_t>(record.pnts.size()), record.bbox, &p) == 1;
}

Map_t::AreaItems_t Map_t::FindAreas(Criteria_t const& criteria) const {
  // Walking changes the map's search settings, so the step methods are not const and the cast is
  // needed to offer the walk on a const map. The range works on this map through the pointer, so
  // the map has to outlive the walk.
  auto* self = const_cast<Map_t*>(this);
  return AreaItems_t(criteria, self, &Map_t::GetFirstArea, &Map_t::GetNextArea);
}

Map_t::LineItems_t Map_t::FindLines(Criteria_t const& criteria) const {
  auto* self = const_cast<Map_t*>(this);
  return LineItems_t(criteria, self, &Map_t::GetFirstLine, &Map_t::GetNextLine);
}

Map_t::PointItems_t Map_t::FindPoints(Criteria_t const& criteria) const {
  auto* self = const_cast<Map_t*>(this);
  return PointItems_t(criteria, self, &Map_t::GetFirstPoint, &Map_t::GetNextPoint);
}

Map_t::NrstAreaItems_t Map_t::FindNrstAreas(NrstCriteria_t const& criteria) const {
  auto* self = const_cast<Map_t*>(this);
  return NrstAreaItems_t(criteria, self, &Map_t::GetFirstNrstArea, &Map_t::GetNextNrstArea);
}

// The unnamed int fills the slot in which a range keeps state between steps; a plain walk needs
// none, while the nearest-area walk keeps its position there.
Area_t* Map_t::GetFirstArea(int&, Criteria_t const& criteria) {
  using namespace mpl_map_iteration;
  Begin(*this, criteria, &Map_t::ValidAreaTypes);
  // Owned by a unique_ptr from the start, so an exception from the engine status cannot leak it.
  auto item = std::make_unique<Area_t>();
  unsigned const status = MDB_get_1st_area(&workArea->WorkArea(), &item->record, kAllVertices, &item->aux);
  return Started(status, item, __LINE__, Id());
}

void Map_t::GetNextArea(Area_t*& item, int&) {
  using namespace mpl_map_iteration;
  // Takes no criteria: the engine goes on from what the first step left in the work area.
  unsigned const status = MDB_get_nxt_area(&workArea->WorkArea(), &item->record, kAllVertices, &item->aux);
  Advanced(status, item, __LINE__, Id());
}

Line_t* Map_t::GetFirstLine(int&, Criteria_t const& criteria) {
  using namespace mpl_map_iteration;
  Begin(*this, criteria, &Map_t::ValidLineTypes);
  auto item = std::make_unique<Line_t>();
  unsigned const status = MDB_get_1st_line(&workArea->WorkArea(), &item->record, kAllVertices, &item->aux);
  return Started(status, item, __LINE__, Id());
}

void Map_t::GetNextLine(Line_t*& item, int&) {
  using namespace mpl_map_iteration;
  unsigned const status = MDB_get_nxt_line(&workArea->WorkArea(), &item->record, kAllVertices, &item->aux);
  Advanced(status, item, __LINE__, Id());
}

Point_t* Map_t::GetFirstPoint(int&, Criteria_t const& criteria) {
  using namespace mpl_map_iteration;
  Begin(*this, criteria, &Map_t::ValidPointTypes);
  auto item = std::make_unique<Point_t>();
  // Unlike areas and lines, points are read without a vertex request.
  unsigned const status = MDB_get_1st_pnt(&workArea->WorkArea(), &item->record, &item->aux);
  return Started(status, item, __LINE__, Id());
}

void Map_t::GetNextPoint(Point_t*& item, int&) {
  using namespace mpl_map_iteration;
  unsigned const status = MDB_get_nxt_pnt(&workArea->WorkArea(), &item->record, &item->aux);
  Advanced(status, item, __LINE__, Id());
}

Area_t* Map_t::GetFirstNrstArea(scposn_type& position, NrstCriteria_t const& criteria) {
  using namespace mpl_map_iteration;
  Begin(*this, criteria, &Map_t::ValidAreaTypes);
  // Converted into the range's own slot, because each later step passes the same position to the
  // engine again.
  position.cvt(criteria.position);
  auto item = std::make_unique<Area_t>();
  unsigned const status =
      MDB_get_1st_nrst_area(&workArea->WorkArea(), &position, &item->record, kAllVertices, &item->aux);
  MdbAssert(static_cast<int>(status), __FILE__, __LINE__, MdbSuccessOrEnd, Id());
  // A status that passes the check without being MDB_OK is the end of the search; the unique_ptr
  // then deletes the unused record.
  return status == MDB_OK ? item.release() : nullptr;
}

void Map_t::GetNextNrstArea(Area_t*& item, scposn_type& position) {
  unsigned const status =
      MDB_get_nxt_nrst_area(&workArea->WorkArea(), &position, &item->record, mpl_map_iteration::kAllVertices, &item->aux);
  // Checked before the record is touched, so if this throws, the record still belongs to the
  // range.
  MdbAssert(static_cast<int>(status), __FILE__, __LINE__, MdbSuccessOrEnd, Id());
  if (status != MDB_OK) {
    delete item;
    item = nullptr;
  }
}

// Sets no resolution, box or filter of its own, so the search runs with what the work area
// currently holds. A closed map gives false here, where the readers by location insist on an open
// one. The null argument means that no auxiliary information is asked for.
bool Map_t::GetNrstArea(geo::Position_t const& position, mdb_ual_type_tag& record) const {
  if (!isOpen) return false;
  scposn_type p;
  p.cvt(position);
  unsigned const status =
      MDB_get_nrst_area(&workArea->WorkArea(), &p, &record, mpl_map_iteration::kAllVertices, nullptr);
  MdbAssert(static_cast<int>(status), __FILE__, __LINE__, MdbSuccessOrEnd, Id());
  return status == MDB_OK;
}

Area_t Map_t::Area(unsigned int location) const {
  RequireOpen(__LINE__);
  Area_t area;
  // The location has to be in the record before the read, since MDB_get_area is told nowhere else
  // which area to fetch.
  MDB_init_area(&area.record, location);
  unsigned const status =
      MDB_get_area(&workArea->WorkArea(), &area.record, mpl_map_iteration::kAllVerticesByLocation, &area.aux);
  // Here an end status is not accepted as it is in the walks: the caller names one feature, and
  // not getting it is an error.
  MdbAssert(static_cast<int>(status), __FILE__, __LINE__, MdbSuccessOnly, Id());
  return area;
}

Line_t Map_t::Line(unsigned int location) const {
  RequireOpen(__LINE__);
  Line_t line;
  MDB_init_line(&line.record, location);
  // Reads with the same vertex request as the walks (257), whereas Area uses the separate value
  // 258.
  unsigned const status = MDB_get_line(&workArea->WorkArea(), &line.record, mpl_map_iteration::kAllVertices, &line.aux);
  MdbAssert(static_cast<int>(status), __FILE__, __LINE__, MdbSuccessOnly, Id());
  return line;
}

Point_t Map_t::Point(unsigned int location) const {
  RequireOpen(__LINE__);
  Point_t point;
  MDB_init_pnt(&point.record, location);
  unsigned const status = MDB_get_pnt(&workArea->WorkArea(), &point.record, &point.aux);
  MdbAssert(static_cast<int>(status), __FILE__, __LINE__, MdbSuccessOnly, Id());
  return point;
}

void Map_t::ValidAreaTypes(Filter_t const& types) {
  // On a closed map the setter does nothing and reports nothing.
  if (isOpen) mpl_map_iteration::CopyFilter(workArea->WorkArea().area_filter, types);
}

void Map_t::ValidLineTypes(Filter_t const& types) {
  if (isOpen) mpl_map_iteration::CopyFilter(workArea->WorkArea().line_filter, types);
}

void Map_t::ValidPointTypes(Filter_t const& types) {
  if (isOpen) mpl_map_iteration::CopyFilter(workArea->WorkArea().point_filter, types);
}

void Map_t::ValidAreaType(unsigned short type) {
  if (!isOpen) return;
  Filter_t& filter = workArea->WorkArea().area_filter;
  // Old entries go first, then the filter is made inclusive so that its list names the types to
  // let through; the one type inserted is then the only one found.
  filter.clear();
  filter.make_inclusive();
  filter.insert(type);
}

// Returns the live filter although the method is const: a change made through the reference
// affects later searches. Unlike the setters, it does not test whether the map is open.
Filter_t& Map_t::AreaTypes() const { return workArea->WorkArea().area_filter; }
Filter_t& Map_t::LineTypes() const { return workArea->WorkArea().line_filter; }
Filter_t& Map_t::PointTypes() const { return workArea->WorkArea().point_filter; }

// Collects the settings now in force, in the form FindAreas takes, so the same search can be
// started again later. Resolution and box are common to the three kinds; only the filter differs
// between this method and the two below.
Criteria_t Map_t::AreaCriteria() const {
  Criteria_t criteria;
  criteria.resolution = Resolution();
  criteria.box = BoundingBox();
  criteria.types = AreaTypes();
  return criteria;
}

Criteria_t Map_t::LineCriteria() const {
  Criteria_t criteria;
  criteria.resolution = Resolution();
  criteria.box = BoundingBox();
  criteria.types = LineTypes();
  return criteria;
}

Criteria_t Map_t::PointCriteria() const {
  Criteria_t criteria;
  criteria.resolution = Resolution();
  criteria.box = BoundingBox();
  criteria.types = PointTypes();
  return criteria;
}

}  // namespace mpl

namespace mpl_map_iteration {

using List_t = unsigned (*)(MDB_work_area_tag_type*, uint16_t*, uint16_t, uint16_t*, uint32_t*, MDB_rgn_fltr_type*,
                            uint16_t, uint16_t*);

// Whether the engine lists any type of the kind at the current level through its filter.
bool HaveData(MDB_work_area_tag_type& area, List_t list, uint16_t capacity, unsigned int mapId) {
  // The listed types are thrown away and only their count matters. The buffer is as long as the
  // capacity passed to the engine, so the two must stay equal.
  std::vector<uint16_t> types(capacity);
  uint16_t count = 0;
  unsigned const status = list(&area, types.data(), capacity, &count, nullptr, nullptr, 0, nullptr);
  if (status == MDB_OK) return count != 0;
  // An end status means that nothing is listed and falls through to false; other failures are left
  // to MdbAssert.
  mpl::MdbAssert(static_cast<int>(status), __FILE__, __LINE__, mpl::MdbSuccessOrEnd, mapId);
  return false;
}

}  // namespace mpl_map_iteration

namespace mpl {

// The answer depends on the map's current level and area filter, so it can change after either is
// set. The line and point versions differ only in the engine function and the room for types.
bool Map_t::HaveAreaData() const {
  MDB_work_area_tag_type& area = workArea->WorkArea();
  return mpl_map_iteration::HaveData(area, MDB_get_area_flist, 384, Id());
}

bool Map_t::HaveLineData() const {
  MDB_work_area_tag_type& area = workArea->WorkArea();
  return mpl_map_iteration::HaveData(area, MDB_get_line_flist, 320, Id());
}

bool Map_t::HavePointData() const {
  MDB_work_area_tag_type& area = workArea->WorkArea();
  return mpl_map_iteration::HaveData(area, MDB_get_pnt_flist, 512, Id());
}

}  // namespace mpl
