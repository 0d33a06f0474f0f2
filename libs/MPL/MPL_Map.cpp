/*
 * Opens a map tile with the MDB engine and answers questions about it from the engine's work area.
 * Both forms of Open() run Prepare(), MDB_open and Opened() in that order, since the engine needs
 * a fresh work area and user handle, and the encoding is known once the tile is open. Resolution,
 * search box and exclusion box live in the work area, so a change made through one copy of a map
 * shows in the others, while the label cache belongs to a single map. Map information and header
 * flags are read on first request and kept in mutable members without a lock, so threads must not
 * share one map unguarded.
 */
#include "MPL_Map.h"

#include <cmath>
#include <cstring>

#include "BASE_Exception.h"
#include "FIL_FileIntf.h"
#include "GEO_Box.h"
#include "GEO_Circle.h"
#include "GLO_WString.h"
#include "MDB_HostPort.h"
#include "MDB_Tile.h"
#include "MPL_Exception.h"

namespace mpl_map {

constexpr char kSource[] = "libs/MPL/impl/MPL_Map";
// Marks a box as absent when it stands in a latitude; ExclusionaryBoundingBox() writes it and
// tests for it.
constexpr int32_t kInvalidLat = static_cast<int32_t>(0xBFFFFFFFu);

// Lowest byte first: the bytes 7C 00 give 124. At most 4 bytes fit the result.
uint32_t Le(uint8_t const* p, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v |= uint32_t{p[i]} << (8 * i);
  return v;
}

// Reads a little-endian value of the TRE header; false when the read fails.
bool ReadTre(MDB_work_area_tag_type const& wa, uint32_t offset, int width, uint32_t* value) {
  // The width may be at most 4. The caller's value is written only after a successful read.
  uint8_t bytes[4] = {};
  if (mdb_fread(wa.tre_file, wa.tre_hdr_ofs + static_cast<int32_t>(offset), bytes, static_cast<uint32_t>(width),
                nullptr) != MDB_OK) {
    return false;
  }
  *value = Le(bytes, width);
  return true;
}

// A level counts when it has subdivisions and its inherited bit is clear: inherited_lvls of 6
// (binary 110) rules out levels 1 and 2. Callers keep the level within 0 to 8.
bool Qualifies(MDB_work_area_tag_type const& wa, int level) {
  return wa.lvl_first_subdiv[level] != 0 && ((wa.inherited_lvls >> level) & 1) == 0;
}

}  // namespace mpl_map

namespace mpl {

// Gives Locale() a value before any tile is opened; the opening constructors delegate here first.
Map_t::Map_t() { locale.Value(win::AsciiEncoding()); }

Map_t::Map_t(unsigned int product, MapsDatabase_t const& database, std::wstring const& mapName,
             std::wstring const& sortName)
    : Map_t() {
  Open(product, database, mapName, sortName);
}

Map_t::Map_t(unsigned int product, MapsDatabase_t const& database, std::wstring const& mapName,
             MDB_srt_wa_tag_type const& sortWorkArea)
    : Map_t() {
  Open(product, database, mapName, sortWorkArea);
}

// The label cache is left out on purpose of the list, so a copy starts with an empty cache of its
// own.
Map_t::Map_t(Map_t const& other)
    : productId(other.productId),
      workArea(other.workArea),
      userHandle(other.userHandle),
      isOpen(other.isOpen),
      locale(other.locale),
      mapInfo(other.mapInfo),
      metadataRead(other.metadataRead),
      treMapFlags(other.treMapFlags),
      scaleResolution(other.scaleResolution),
      elevationData(other.elevationData) {}

Map_t& Map_t::operator=(Map_t const& other) {
  // Without this test Close() would drop the handles before they could be copied.
  if (this == &other) return *this;
  productId = other.productId;
  locale = other.locale;
  // Also clears the label cache, whose label ids belong to the old tile.
  Close();
  workArea = other.workArea;
  isOpen = other.isOpen;
  userHandle = other.userHandle;
  mapInfo = other.mapInfo;
  metadataRead = other.metadataRead;
  treMapFlags = other.treMapFlags;
  scaleResolution = other.scaleResolution;
  elevationData = other.elevationData;
  return *this;
}

Map_t::~Map_t() = default;

// Gives up this map's shares alone: other copies keep the tile open. The product id and the locale
// keep their values.
void Map_t::Reset() {
  workArea.Set(nullptr);
  isOpen = false;
  mapInfo.MakeUnknown();
  metadataRead = false;
  elevationData = -1;
  labelCache->clear();
  userHandle.Set(nullptr);
}

void Map_t::Close() { Reset(); }

void Map_t::Prepare(unsigned int product, MapsDatabase_t const& database) {
  Close();
  // New objects rather than the old ones refilled, because copies of this map may still be using
  // those.
  workArea.Set(new MapWorkArea_t);
  userHandle.Set(new MDB_user_hndl_type_struct);
  userHandle->database = database;
  // The family is the upper half of the product id: 0x00120001 gives 0x12.
  userHandle->family_id = static_cast<uint16_t>(product >> 16);
  userHandle->folder.clear();
  productId = product;
}

void Map_t::Opened() {
  MDB_work_area_tag_type& wa = workArea->WorkArea();
  // Written back to the work area, not just to the locale, so that Encoding() finds the same code
  // page.
  if (wa.code_page == 0) wa.code_page = 1252;
  locale.Value(win::EncodingFromWindowsCodePage(wa.code_page));
  wa.area_filter.make_inclusive();
  wa.line_filter.make_inclusive();
  wa.point_filter.make_inclusive();
}

void Map_t::Open(unsigned int product, MapsDatabase_t const& database, std::wstring const& mapName,
                 std::wstring const& sortName) {
  Prepare(product, database);
  std::string const map = glo::string(mapName.c_str(), win::AsciiEncoding());
  std::string const sort = glo::string(sortName.c_str(), win::AsciiEncoding());
  unsigned const status = MDB_open(&workArea->WorkArea(), map.c_str(), sort.c_str(), userHandle.Get());
  // The earlier tile is already closed by now, so a failed open leaves the map closed rather than
  // on its old tile.
  if (status != MDB_OK) {
    throw MdbException_t(__FILE__, static_cast<unsigned short>(__LINE__), static_cast<int>(status),
                         L"Image: " + database.Path() + L"\n" + L"Map: " + mapName + L"\n" + L"Sort: " + sortName +
                             L"\n");
  }
  isOpen = true;
  Opened();
}

void Map_t::Open(unsigned int product, MapsDatabase_t const& database, std::wstring const& mapName,
                 MDB_srt_wa_tag_type const& sortWorkArea) {
  Prepare(product, database);
  std::string const map = glo::string(mapName.c_str(), win::AsciiEncoding());
  // No sort name is passed, because the caller's sort work area is put in place after the open.
  unsigned const status = MDB_open(&workArea->WorkArea(), map.c_str(), nullptr, userHandle.Get());
  if (status != MDB_OK) {
    throw MdbException_t(__FILE__, static_cast<unsigned short>(__LINE__), static_cast<int>(status),
                         L"Image: " + database.Path() + L"\n" + L"Map: " + mapName + L"\n");
  }
  isOpen = true;
  MDB_work_area_tag_type& wa = workArea->WorkArea();
  wa.srt = sortWorkArea;
  // The map reads, and later closes, a handle of its own: the caller's is never in the map's
  // copy, even when making the map's own fails (its file can no longer be opened).
  wa.srt.file = nullptr;
  if (sortWorkArea.file != nullptr) {
    wa.srt.file = sortWorkArea.file->CloneForRead();
    if (wa.srt.file == nullptr) {
      throw MdbException_t(__FILE__, static_cast<unsigned short>(__LINE__), 1,
                           L"NULL work area fp in mpl::Map_t::Open().");
    }
  }
  Opened();
}

// Takes the line from the caller so that the assertion names the accessor that was called, not
// this helper.
void Map_t::RequireOpen(unsigned line) const {
  if (!isOpen) ::base::except::Assert_t(mpl_map::kSource, static_cast<uint16_t>(line));
}

MapsDatabase_t const& Map_t::Database() const {
  RequireOpen(__LINE__);
  return userHandle->database;
}

MapsDatabase_t& Map_t::Database() {
  RequireOpen(__LINE__);
  return userHandle->database;
}

// These accessors do not check for an open map; the caller must know that a work area exists,
// which Prepare() makes and Reset() drops.
MDB_work_area_tag_type& Map_t::WorkArea() const { return workArea->WorkArea(); }
MDB_srt_wa_tag_type& Map_t::SortWorkArea() const { return workArea->WorkArea().srt; }
void Map_t::KeepSortImage(std::shared_ptr<void const> image) const { workArea->KeepSortImage(std::move(image)); }

unsigned int Map_t::Id() const {
  RequireOpen(__LINE__);
  return workArea->WorkArea().map_id;
}

std::wstring Map_t::Name() const {
  RequireOpen(__LINE__);
  return glo::wstring(workArea->WorkArea().map_name, Encoding(), true);
}

win::StringEncoding_t Map_t::Encoding() const {
  return win::EncodingFromWindowsCodePage(workArea->WorkArea().code_page);
}

MDB_map_info_tag_type const& Map_t::Info() const {
  RequireOpen(__LINE__);
  // Asked of the engine once and kept until Reset(). The returned reference points into this map,
  // so it must not be used after a Close() or an assignment.
  if (!mapInfo.IsKnown()) {
    MDB_map_info_tag_type info{};
    int const status = static_cast<int>(MDB_get_map_info(&workArea->WorkArea(), &info, 0, nullptr));
    MdbAssert(status, __FILE__, static_cast<unsigned short>(__LINE__), MdbSuccessOnly, Id());
    mapInfo.Value(info);
  }
  return mapInfo.Value();
}

MDB_user_hndl_type_struct& Map_t::UserHandle() const {
  RequireOpen(__LINE__);
  return *userHandle;
}

void Map_t::InitializeMetadata() const {
  if (metadataRead) return;
  // Set before reading, so a failed read is not tried again on each call.
  metadataRead = true;
  MDB_work_area_tag_type const& wa = workArea->WorkArea();
  uint32_t length = 0;
  if (!mpl_map::ReadTre(wa, 0, 2, &length)) return;
  uint32_t value = 0;
  // The field ends at 67 + 4 = 71, so a shorter header does not hold it; the next one ends at 120
  // + 4 = 124 in the same way.
  if (length >= 71 && mpl_map::ReadTre(wa, 67, 4, &value)) treMapFlags = value;
  if (length >= 124 && mpl_map::ReadTre(wa, 120, 4, &value) && value != 0) {
    // A value of 1 gives 255, 10 gives 235 and 100 gives 215; the largest 32-bit value gives 62,
    // so the result fits a byte. Zero is excluded above because it has no logarithm.
    double const resolution = std::floor(std::log10(static_cast<double>(static_cast<float>(value))) * -20.0 + 255.0);
    scaleResolution = static_cast<uint8_t>(static_cast<int>(resolution));
  }
}

uint8_t Map_t::Series() const {
  RequireOpen(__LINE__);
  InitializeMetadata();
  // Bits 16 to 23 of the flags: 0x00050001 is series 5, and its bit 0 makes the map combinable.
  return static_cast<uint8_t>(treMapFlags >> 16);
}

bool Map_t::IsBaseMap() const {
  switch (Series()) {
    case 1: case 2: case 3: case 4: case 5: case 15: case 30: return true;
    default: return false;
  }
}

bool Map_t::IsCombinable() const {
  RequireOpen(__LINE__);
  InitializeMetadata();
  return (treMapFlags & 1) != 0;
}

bool Map_t::IsPartial() const {
  RequireOpen(__LINE__);
  return (workArea->WorkArea().disp_flags & 1) != 0;
}

int Map_t::BackgroundType() const {
  RequireOpen(__LINE__);
  uint32_t const flags = workArea->WorkArea().disp_flags;
  // Bit 0x2 wins over 0x10: flags 0x12 give 0, 0x10 gives 1, and neither bit gives 2.
  if (flags & 2) return 0;
  return (flags & 0x10) ? 1 : 2;
}

bool Map_t::AddrNumberIsAfterStreet() const { return (workArea->WorkArea().disp_flags & 4) != 0; }
bool Map_t::PostalCodeIsBeforeCity() const { return (workArea->WorkArea().disp_flags & 8) != 0; }

uint8_t Map_t::Resolution() const {
  RequireOpen(__LINE__);
  MDB_work_area_tag_type const& wa = workArea->WorkArea();
  // A current level above 8 falls back to level 0, which keeps the index within the levels.
  return wa.lvl_use_bits[wa.cur_lvl < 9 ? wa.cur_lvl : 0];
}

void Map_t::Resolution(uint8_t resolution) {
  // Setters do nothing on a closed map, where the matching getters assert.
  if (!isOpen) return;
  MDB_set_rsltn(&workArea->WorkArea(), resolution, 0);
}

uint8_t Map_t::MinResolution() const {
  MDB_work_area_tag_type const& wa = workArea->WorkArea();
  // Higher level numbers are less detailed, so the first usable level from the top has the lowest
  // resolution. MaxResolution() walks the other way.
  for (int level = wa.max_lvl; level >= wa.min_lvl && level >= 0; --level) {
    if (level <= 8 && mpl_map::Qualifies(wa, level)) return wa.lvl_bits[level];
  }
  ::base::except::Assert_t(mpl_map::kSource, static_cast<uint16_t>(__LINE__));
  return 0;
}

uint8_t Map_t::MaxResolution() const {
  MDB_work_area_tag_type const& wa = workArea->WorkArea();
  for (int level = wa.min_lvl; level <= wa.max_lvl && level <= 8; ++level) {
    if (mpl_map::Qualifies(wa, level)) return wa.lvl_bits[level];
  }
  ::base::except::Assert_t(mpl_map::kSource, static_cast<uint16_t>(__LINE__));
  return 0;
}

std::vector<uint8_t> Map_t::LevelResolutions() const {
  RequireOpen(__LINE__);
  MDB_work_area_tag_type const& wa = workArea->WorkArea();
  std::vector<uint8_t> resolutions;
  for (int level = wa.min_lvl; level <= wa.max_lvl && level <= 8; ++level) {
    if (mpl_map::Qualifies(wa, level)) resolutions.push_back(wa.lvl_use_bits[level]);
  }
  return resolutions;
}

uint8_t Map_t::ScaleResolution() const {
  RequireOpen(__LINE__);
  InitializeMetadata();
  return scaleResolution;
}

geo::Box_t Map_t::Extents() const {
  RequireOpen(__LINE__);
  return workArea->WorkArea().bounds;
}

geo::Box_t Map_t::BoundingBox() const {
  RequireOpen(__LINE__);
  return workArea->WorkArea().srch_bbox;
}

void Map_t::BoundingBox(geo::Box_t const& box) {
  if (!isOpen) return;
  MDB_work_area_tag_type& wa = workArea->WorkArea();
  wa.srch_bbox.cvt(box);
  // Setting the search box drops the exclusion box, so a caller who wants both must set the
  // exclusion box second.
  wa.excl_bbox = MDB_get_invalid_bbox();
}

void Map_t::SearchCircle(geo::Circle_t const& circle) {
  if (!isOpen) return;
  geo::Box_t box;
  // The work area takes a box, not a circle, so a search may also return features outside the
  // radius.
  box.InitBox(circle.Center, circle.Radius, circle.Radius);
  BoundingBox(box);
}

glo::Optional_t<geo::Box_t> Map_t::ExclusionaryBoundingBox() const {
  RequireOpen(__LINE__);
  MDB_bbox_type const& box = workArea->WorkArea().excl_bbox;
  glo::Optional_t<geo::Box_t> result;
  // The marker in either latitude is enough to report no box.
  if (box.north != mpl_map::kInvalidLat && box.south != mpl_map::kInvalidLat) result.Value(box);
  return result;
}

void Map_t::ExclusionaryBoundingBox(glo::Optional_t<geo::Box_t> const& box) {
  if (!isOpen) return;
  MDB_work_area_tag_type& wa = workArea->WorkArea();
  if (box.IsKnown()) {
    wa.excl_bbox.cvt(box.Value());
  } else {
    wa.excl_bbox = {mpl_map::kInvalidLat, 0x7FFFFFFF, mpl_map::kInvalidLat, 0x7FFFFFFF};
  }
}

void Map_t::ExclusionarySearchCircle(glo::Optional_t<geo::Circle_t> const& circle) {
  if (!isOpen) return;
  if (!circle.IsKnown()) {
    ExclusionaryBoundingBox(glo::Optional_t<geo::Box_t>());
    return;
  }
  geo::Box_t box;
  box.InitBox(circle.Value().Center, circle.Value().Radius, circle.Value().Radius);
  ExclusionaryBoundingBox(glo::Optional_t<geo::Box_t>(box));
}

std::vector<uint32_t> Map_t::CopyrightLabels() const {
  RequireOpen(__LINE__);
  MDB_work_area_tag_type const& wa = workArea->WorkArea();
  std::vector<uint32_t> labels;
  uint32_t length = 0;
  // The table description read next starts at byte 49 of the header, so a header too short to hold
  // it gives no labels.
  if (!mpl_map::ReadTre(wa, 0, 2, &length) || length < 63) return labels;
  uint8_t table[12] = {};
  if (mdb_fread(wa.tre_file, wa.tre_hdr_ofs + 49, table, 12, nullptr) != MDB_OK) return labels;
  uint32_t const offset = mpl_map::Le(table, 4);
  // Signed, so that a size of 0x80000000 or more turns negative and is rejected below.
  auto const size = static_cast<int32_t>(mpl_map::Le(table + 4, 4));
  uint32_t const record = mpl_map::Le(table + 8, 2);
  // A record size of 0 would divide by zero in the count.
  if (record == 0 || size <= 0) return labels;
  // The count comes from the file: no more records than the file can hold.
  uint32_t const fileSize = mdb_fseek(wa.tre_file, 0, 2);
  uint32_t count = static_cast<uint32_t>(size) / record;
  // A table claiming 1,000,000 records of 3 bytes in a 600-byte file is cut to 201. When the file
  // size is unknown the cap is skipped.
  if (fileSize != 0xFFFFFFFFu && count > fileSize / record + 1) count = fileSize / record + 1;
  // Filled beforehand, so that after a failed read the remaining labels keep 0xFFFFFF.
  labels.assign(count, 0xFFFFFF);
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t bytes[3];
    // Added in 64 bits so the sum cannot wrap; positions beyond the signed 32-bit range of the
    // read call end the loop. The offset counts from the start of the file, not from the TRE
    // header.
    uint64_t const at = uint64_t{offset} + uint64_t{i} * record;
    if (at > 0x7FFFFFFFu || mdb_fread(wa.tre_file, static_cast<int32_t>(at), bytes, 3, nullptr) != MDB_OK) break;
    labels[i] = mpl_map::Le(bytes, 3);
  }
  return labels;
}

std::wstring Map_t::CopyrightLine(std::wstring const& label) {
  if (label.empty()) return label;
  // Looks at the first character alone: a label with the sign further in still gets one in front.
  if (label[0] == L'\u00A9') return label;
  return L"\u00A9 " + label;
}

}  // namespace mpl
