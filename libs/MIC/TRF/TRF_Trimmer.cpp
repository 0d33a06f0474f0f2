/*
 * Works in two phases: it gathers in memory the records the selected maps need, then writes them
 * as tables from front to back. Trimmer_t hands a sorted copy of the ids to a
 * TRF_TrimmerBackEnd_t, whose maps own the gathered records until FreeTrimMemory. Gathering tests
 * each point location and follows the references of those it keeps through an explicit stack,
 * while per-country sets stop repeats. The tables must keep their order, since later ones hold
 * offsets, widths and sizes that earlier ones settle.
 */
#include "TRF_Trimmer.h"

#include <algorithm>
#include <memory>

#include "MDB_HostPort.h"
#include "TRF_Writer.h"

namespace trf {

namespace trf_trimmer {

uint32_t Counted(std::size_t n) { return static_cast<uint32_t>(n); }

template <class Map>
uint32_t CountOf(Map const& map, trf_cntry_tbl_rec_type const& country) {
  auto const at = map.find(country);
  return at == map.end() ? 0 : Counted(at->second.size());
}

// Road and area info records are written in the order they were reached, not in the
// source's: the last may lie further into its table than any record of the source did, past
// what the source's offset width holds. The width (its two bits at `shift` of the width
// byte) then grows to what that offset needs, and the table's records by as many bytes.
void WidenInfoOffsets(trf_cntry_tbl_rec_type& country, unsigned shift, uint32_t last_offset, uint16_t& record_size) {
  // The two bits hold the width less one, so they cover 1 to 4 bytes. With bits of 0 (one byte)
  // and an offset that needs 2, the bits become 1 and a record size of 9 becomes 10. A width
  // larger than needed is left alone.
  uint32_t const width = ((country.offset_widths >> shift) & 3u) + 1;
  uint32_t const needed = TRF_Reader_t::GetRequiredBytes(last_offset);
  if (needed <= width) return;
  country.offset_widths = static_cast<uint8_t>((country.offset_widths & ~(3u << shift)) | (needed - 1) << shift);
  record_size = static_cast<uint16_t>(record_size + needed - width);
}

}  // namespace trf_trimmer

namespace ttm = trf_trimmer;

Trimmer_t::Trimmer_t(TRF_wa_type* wa_) : wa(wa_) {
  TRF_ASSERT(wa != nullptr && wa->file != nullptr, "TRF file pointer is NULL in trf::Trimmer_t constructor");
}

// Scales the file's size by the maps' share of the information bytes and adds a tenth: 1,000 of
// 4,000 bytes in a file of 2,000,000 gives 500,000, padded to about 550,000. Returns 0 if there
// are no information bytes to divide by.
uint32_t Trimmer_t::EstimateSize(std::vector<uint32_t> const& ids) {
  uint32_t const b = TRF_Reader_t::GetInfoBytesForMapId(wa, ids);
  uint32_t const s = mdb_fseek(wa->file, 0, 2);
  if (wa->info_data_size == 0 || s == 0xFFFFFFFFu) return 0;
  // The selected maps' share of the information bytes is at most all of them (a damaged
  // map table may claim more), and the padded estimate is held in 32 bits.
  double const share = static_cast<double>(std::min(b, wa->info_data_size)) / wa->info_data_size;
  auto const estimate = static_cast<uint32_t>(share * s);
  float const padded = static_cast<float>(estimate) * 1.1f;
  return padded >= 4294967296.0f ? 0xFFFFFFFFu : static_cast<uint32_t>(padded);
}

void Trimmer_t::GetMapIds(std::vector<uint32_t>& ids) { TRF_Reader_t::GetMapIdList(wa, ids); }

// The binary searches and the walk in WriteMapTable rely on ascending ids; sorting a copy leaves
// the caller's list as it was. A back end serves one run, because FreeTrimMemory does not empty
// labels and new_countries and a second Trim would add to them.
void Trimmer_t::TrimTrf(std::wstring const& path, std::vector<uint32_t> const& ids, ProgressCallback_t callback,
                        void* callback_data) {
  std::vector<uint32_t> sorted = ids;
  std::sort(sorted.begin(), sorted.end());
  TRF_TrimmerBackEnd_t back_end(wa);
  back_end.Trim(path, sorted, callback, callback_data);
  is_empty = back_end.is_empty;
}

TRF_TrimmerBackEnd_t::TRF_TrimmerBackEnd_t(TRF_wa_type* wa_) : wa(wa_) {}

TRF_TrimmerBackEnd_t::~TRF_TrimmerBackEnd_t() { FreeTrimMemory(); }

void TRF_TrimmerBackEnd_t::Trim(std::wstring const& path, Ids_t& selected, ProgressCallback_t callback,
                                void* callback_data) {
  progress_cb = callback;
  progress_data = callback_data;
  try {
    InitProgressMeter();
    Ids_t old_ids;
    TRF_Reader_t::GetMapIdList(wa, old_ids);
    CleanUpTrimMapList(old_ids, selected);
    if (selected.empty()) {
      is_empty = true;
      UpdateProgress(kNone);
      return;
    }
    GetAllNeededRecords(old_ids, selected);
    if (locations.empty()) {
      is_empty = true;
      FreeTrimMemory();
      UpdateProgress(kNone);
      return;
    }
    is_empty = false;
    // Opening the writer truncates the file, so this waits until there is something to write. An
    // empty result leaves a file already at the path untouched.
    TRF_Writer_t writer(path);
    trf_pckd_trf_hdr_type hdr;
    TRF_Reader_t::ReadHeader(wa, hdr);
    // This first header only takes up its space, so that the tables start behind it. WriteTables
    // fills in the offsets and sizes, and the second WriteHeader must follow the last table
    // because it moves the write position back to the start.
    writer.WriteHeader(hdr);
    WriteTables(writer, hdr, selected);
    hdr.flags = (hdr.flags & 0x7Cu) | 3u;
    hdr.hdr_len = static_cast<uint16_t>(kHeaderSize);
    writer.WriteHeader(hdr);
    writer.Close();
    FreeTrimMemory();
    UpdateProgress(kNone);
  } catch (...) {
    FreeTrimMemory();
    throw;
  }
}

void TRF_TrimmerBackEnd_t::InitProgressMeter() {
  progress_total = 0;
  progress_done = 0;
  for (uint32_t i = 0; i < wa->country_count; ++i) {
    Country_t country;
    TRF_Reader_t::ReadCountryRec(wa, static_cast<uint16_t>(i), country);
    progress_total += country.point_count;
  }
}

// A unit is one source point location, kept or not; kNone jumps to the total. The percentage is
// cut, not rounded: 2 of 3 gives 66. A false from the callback unwinds to the catch in Trim.
void TRF_TrimmerBackEnd_t::UpdateProgress(uint32_t units) {
  if (progress_cb == nullptr) return;
  if (units == kNone) {
    progress_done = progress_total;
  } else {
    progress_done += units;
  }
  // A source without point locations is complete at once.
  double const share = progress_total == 0 ? 1.0 : static_cast<double>(progress_done) / progress_total;
  auto const percent = static_cast<uint8_t>(static_cast<unsigned>(share * 100.0));
  if (!progress_cb(percent, progress_data)) throw Abort_t();
}

void TRF_TrimmerBackEnd_t::CleanUpTrimMapList(Ids_t const& old_ids, Ids_t& selected) {
  Ids_t known = old_ids;
  std::sort(known.begin(), known.end());
  selected.erase(std::remove_if(selected.begin(), selected.end(),
                                [&](uint32_t id) { return !std::binary_search(known.begin(), known.end(), id); }),
                 selected.end());
}

// An explicit stack replaces recursion, so a long chain of linked locations cannot exhaust the
// call stack. It is drained before the next point, as its indices count within the current
// country. Loops end because the Get functions push references only for a record they have just
// inserted.
void TRF_TrimmerBackEnd_t::GetAllNeededRecords(Ids_t const& old_ids, Ids_t const& selected) {
  Stack_t stack;
  for (uint32_t c = 0; c < wa->country_count; ++c) {
    Country_t country;
    TRF_Reader_t::ReadCountryRec(wa, static_cast<uint16_t>(c), country);
    for (uint32_t i = 0; i < country.point_count; ++i) {
      GetNeededRecords(country, i, old_ids, selected, stack);
      while (!stack.empty()) {
        DelayedOffsetTraversal const t = stack.back();
        stack.pop_back();
        TRF_ASSERT((t.loc_info != nullptr) != (t.road_info != nullptr),
                   "Location offset record invalid while traversing offsets");
        if (t.loc_info != nullptr) {
          // Kinds 0 and 1 mean locations here but roads when the owner is a road info. An area
          // pushes nothing further, as its parent is linked later in CreateCountryTableList.
          switch (t.kind) {
            case 0: t.loc_info->pos_loc = GetLocationRecord(country, t.index, old_ids, selected, stack); break;
            case 1: t.loc_info->neg_loc = GetLocationRecord(country, t.index, old_ids, selected, stack); break;
            case 2: t.loc_info->road = GetRoadRecord(country, t.index, stack); break;
            case 3: t.loc_info->area = GetAreaRecord(country, t.index); break;
            default: TRF_ASSERT(false, "Location offset record invalid while traversing offsets");
          }
        } else {
          switch (t.kind) {
            case 0: t.road_info->pos_road = GetRoadRecord(country, t.index, stack); break;
            case 1: t.road_info->neg_road = GetRoadRecord(country, t.index, stack); break;
            case 4: t.road_info->location = GetLocationRecord(country, t.index, old_ids, selected, stack); break;
            case 5: t.road_info->parent_road = GetRoadRecord(country, t.index, stack); break;
            default: TRF_ASSERT(false, "Location offset record invalid while traversing offsets");
          }
        }
      }
      UpdateProgress(1);
    }
  }
}

bool TRF_TrimmerBackEnd_t::NeedLocation(InfoTableRecord_t const& info, Ids_t const& old_ids, Ids_t const& selected) {
  for (auto const& m : info.map_infos) {
    if (m.map_index < old_ids.size() && std::binary_search(selected.begin(), selected.end(), old_ids[m.map_index])) {
      return true;
    }
  }
  return false;
}

// Picks the smallest map id the record names, which decides its group in the info table. With
// old_ids of 70, 40, 55 and map indices 2 and 0, the ids are 55 and 70 and the result is 55. No
// valid index gives 0.
uint32_t TRF_TrimmerBackEnd_t::GetReferenceMapId(InfoTableRecord_t const& info, Ids_t const& old_ids) {
  uint32_t id = 0;
  for (auto const& m : info.map_infos) {
    if (m.map_index >= old_ids.size()) continue;
    uint32_t const old = old_ids[m.map_index];
    if (id == 0 || old < id) id = old;
  }
  return id;
}

// A flag bit tells whether its reference is present. References count from 1, so a reference of 5
// reads index 4. The info must keep its address until the stack is drained, since results are
// stored through the pushed pointer.
void TRF_TrimmerBackEnd_t::PushReferences(InfoTableRecord_t* info, Stack_t& stack) {
  auto push = [&](uint8_t bit, uint8_t kind, uint32_t ref) {
    if (info->flags & bit) stack.push_back({ref - 1, kind, info, nullptr});
  };
  push(0x04, 3, info->area_ref);
  push(0x08, 2, info->road_ref);
  push(0x10, 0, info->pos_loc_ref);
  push(0x20, 1, info->neg_loc_ref);
}

void TRF_TrimmerBackEnd_t::GetNeededRecords(Country_t const& country, uint32_t index, Ids_t const& old_ids,
                                            Ids_t const& selected, Stack_t& stack) {
  auto location = std::make_unique<LocationRecord_t>();
  location->Init(wa, country, index);
  {
    // The probe gathers labels in a set of its own. With the shared set, labels of rejected
    // locations would end up in the file, as WriteLabelTable writes out all its entries.
    InfoTableRecord_t probe;
    LabelSet_t probe_labels;
    probe.Init(wa, country, *location, probe_labels);
    if (!NeedLocation(probe, old_ids, selected)) return;
  }
  auto const [at, inserted] = locations[country].insert(location.get());
  if (!inserted) return;
  LocationRecord_t* kept = location.release();
  auto info = std::make_unique<InfoTableRecord_t>();
  info->Init(wa, country, *kept, labels);
  info->StripUnneededMapLocs(old_ids, selected);
  kept->info = info.get();
  loc_info_groups[GetReferenceMapId(*info, old_ids)].push_back(info.get());
  PushReferences(info.release(), stack);
}

// Unlike GetNeededRecords, this also keeps a location that is on no selected map, because a kept
// record refers to it. Its info goes to group 0, which sorts ahead of the other groups. On a
// repeat, the copy just read is freed and the record already held is returned.
LocationRecord_t* TRF_TrimmerBackEnd_t::GetLocationRecord(Country_t const& country, uint32_t index,
                                                          Ids_t const& old_ids, Ids_t const& selected, Stack_t& stack) {
  auto location = std::make_unique<LocationRecord_t>();
  location->Init(wa, country, index);
  auto info = std::make_unique<InfoTableRecord_t>();
  info->Init(wa, country, *location, labels);
  location->info = info.get();
  bool const needed = NeedLocation(*info, old_ids, selected);
  auto& set = locations[country];
  auto const [at, inserted] = set.insert(location.get());
  if (!inserted) return *at;
  location.release();
  info->StripUnneededMapLocs(old_ids, selected);
  loc_info_groups[needed ? GetReferenceMapId(*info, old_ids) : 0].push_back(info.get());
  LocationRecord_t* kept = *at;
  PushReferences(info.release(), stack);
  return kept;
}

// The road is in the set before its references are pushed, so two roads that name each other are
// each kept once. The set then owns it, even if reading its info throws.
RoadRecord_t* TRF_TrimmerBackEnd_t::GetRoadRecord(Country_t const& country, uint32_t index, Stack_t& stack) {
  auto road = std::make_unique<RoadRecord_t>();
  road->Init(wa, country, index);
  auto const [at, inserted] = roads[country].insert(road.get());
  if (!inserted) return *at;
  RoadRecord_t* kept = road.release();
  auto info = std::make_unique<InfoTableRoadRecord_t>();
  info->Init(wa, country, *kept, labels);
  InfoTableRoadRecord_t* owned = info.get();
  road_infos[country].push_back(info.release());
  kept->info = owned;
  auto push = [&](uint8_t bit, uint8_t kind, uint32_t ref) {
    if (owned->flags & bit) stack.push_back({ref - 1, kind, nullptr, owned});
  };
  push(0x08, 0, owned->pos_road_ref);
  push(0x10, 1, owned->neg_road_ref);
  push(0x20, 4, owned->loc_ref);
  // The parent road's index counts from 0, unlike the three references above, so nothing is
  // subtracted. It is followed only if both bits are set.
  if ((owned->flags & 0x40u) && (owned->ext_flags & 1u)) {
    stack.push_back({owned->parent_road_ref, 5, nullptr, owned});
  }
  return kept;
}

AreaRecord_t* TRF_TrimmerBackEnd_t::GetAreaRecord(Country_t const& country, uint32_t index) {
  auto area = std::make_unique<AreaRecord_t>();
  area->Init(wa, country, index);
  auto const [at, inserted] = areas[country].insert(area.get());
  // Noted before the check for repeats, so that a source index leading to an area already held can
  // also be found when parents are linked.
  area_at[{country.index, index}] = *at;
  if (!inserted) return *at;
  AreaRecord_t* kept = area.release();
  auto info = std::make_unique<InfoTableAreaRecord_t>();
  info->Init(wa, country, *kept, labels);
  kept->info = info.get();
  area_infos[country].push_back(info.release());
  return kept;
}

// The area set must be complete before it is numbered and counted for the info records. Location
// records need the info offsets and widths, the map table needs the group starts, and country
// records need the final offsets and section sizes.
void TRF_TrimmerBackEnd_t::WriteTables(TRF_Writer_t& writer, trf_pckd_trf_hdr_type& hdr, Ids_t const& selected) {
  CreateCountryTableList();
  SetLocationIndices();
  WriteLabelTable(writer, hdr);
  GroupStarts_t starts;
  WriteInfoTable(writer, hdr, starts, selected);
  WriteLocationTable(writer, hdr);
  WriteMapTable(writer, hdr, starts, selected);
  WriteCountryTable(writer, hdr);
}

// A country with a kept location keeps all its areas. With 2 of 5 reached, all 5 are requested and
// GetAreaRecord returns the held ones for those 2. Parents are linked afterwards, when area_at is
// complete.
void TRF_TrimmerBackEnd_t::CreateCountryTableList() {
  for (auto const& [country, kept] : locations) {
    new_countries.push_back(country);
    if (country.area_count == 0 || ttm::CountOf(areas, country) >= country.area_count) continue;
    for (uint32_t i = 0; i < country.area_count; ++i) GetAreaRecord(country, i);
  }
  // A parent reference names a source index; the new area table is in location id order.
  for (auto const& [country, records] : area_infos) {
    for (auto* record : records) {
      if ((record->flags & 0x02u) == 0) continue;
      auto const at = area_at.find({country.index, record->parent_ref});
      if (at != area_at.end()) record->parent = at->second;
    }
  }
}

// Each kind is numbered from 0 within its country. WriteLocationTable walks the same sets, so the
// number is the record's position in its new table.
void TRF_TrimmerBackEnd_t::SetLocationIndices() {
  for (auto const& [country, kept] : locations) {
    uint32_t n = 0;
    for (auto* r : kept) r->new_index = n++;
    n = 0;
    if (auto const at = roads.find(country); at != roads.end()) {
      for (auto* r : at->second) r->new_index = n++;
    }
    n = 0;
    if (auto const at = areas.find(country); at != areas.end()) {
      for (auto* r : at->second) r->new_index = n++;
    }
  }
}

TRF_TrimmerBackEnd_t::Country_t& TRF_TrimmerBackEnd_t::FindNewCountryRec(uint16_t country_index) {
  for (auto& c : new_countries) {
    if (c.index == country_index) return c;
  }
  TRF_ASSERT(false, "Can't find country for loc info record in new country table");
  return new_countries.front();
}

void TRF_TrimmerBackEnd_t::WriteLabelTable(TRF_Writer_t& writer, trf_pckd_trf_hdr_type& hdr) {
  hdr.lbl_sect_off = writer.GetCurrentSize();
  for (auto* entry : labels.Entries()) entry->CopyLabelTo(wa, writer, hdr);
  hdr.lbl_sect_size = writer.GetCurrentSize() - hdr.lbl_sect_off;
}

void TRF_TrimmerBackEnd_t::WriteInfoTable(TRF_Writer_t& writer, trf_pckd_trf_hdr_type& hdr, GroupStarts_t& starts,
                                          Ids_t const& selected) {
  // Group 0 gets a map record of its own ahead of the selected maps, so their positions move up by
  // one: 3 maps give 4 records, with the first selected map at position 1.
  bool const shift = !loc_info_groups.empty() && loc_info_groups.begin()->first == 0;
  uint32_t const map_count = ttm::Counted(selected.size()) + (shift ? 1 : 0);
  hdr.info_tbl_off = writer.GetCurrentSize();
  // kNone marks a country whose first location info is still to come. Groups run by map and may
  // mix countries, so that first record becomes the base for the country's offsets.
  for (auto& c : new_countries) c.point_info_offset = kNone;
  for (auto const& [map_id, records] : loc_info_groups) {
    starts.emplace_back(writer.GetCurrentSize() - hdr.info_tbl_off, map_id);
    for (auto* record : records) {
      Country_t& country = FindNewCountryRec(record->country_index);
      uint32_t const r = writer.GetCurrentSize() - hdr.info_tbl_off;
      uint32_t const previous = (country.offset_widths & 3u) + 1;
      uint32_t width = 1;
      if (country.point_info_offset == kNone) {
        country.point_info_offset = r;
      } else {
        // Offsets grow, so the country's last record leaves a width that fits them all. The
        // source's width is not kept: from 3 bytes and a record size of 12, the first record sets
        // 1 and 10, and a later one needing 2 bytes sets 2 and 11.
        width = TRF_Reader_t::GetRequiredBytes(r - country.point_info_offset);
      }
      country.offset_widths = static_cast<uint8_t>((country.offset_widths & ~3u) | (width - 1));
      country.point_record_size = static_cast<uint16_t>(country.point_record_size + width - previous);
      writer.WriteLocInfoRecord(*record, hdr, ttm::CountOf(locations, country), ttm::CountOf(roads, country),
                                ttm::CountOf(areas, country), map_count, shift);
    }
  }
  for (auto const& [key, records] : road_infos) {
    Country_t& country = FindNewCountryRec(key.index);
    country.road_info_offset = writer.GetCurrentSize() - hdr.info_tbl_off;
    uint32_t const location_count = ttm::CountOf(locations, country), road_count = ttm::CountOf(roads, country);
    for (auto* record : records) writer.WriteRoadInfoRecord(*record, location_count, road_count, hdr);
    // One country's road infos lie together, so the last has the largest offset. The list is not
    // empty here, because GetRoadRecord creates it only to append to it.
    ttm::WidenInfoOffsets(country, 2, records.back()->GetRecordLoc() - hdr.info_tbl_off - country.road_info_offset,
                          country.road_record_size);
  }
  for (auto const& [key, records] : area_infos) {
    Country_t& country = FindNewCountryRec(key.index);
    country.area_info_offset = writer.GetCurrentSize() - hdr.info_tbl_off;
    for (auto* record : records) writer.WriteAreaInfoRecord(*record, hdr, country);
    ttm::WidenInfoOffsets(country, 4, records.back()->GetRecordLoc() - hdr.info_tbl_off - country.area_info_offset,
                          country.area_record_size);
  }
  hdr.info_tbl_size = writer.GetCurrentSize() - hdr.info_tbl_off;
}

// Offsets count from the start of this section. A country without roads or areas still gets an
// offset for them, equal to the position reached so far.
void TRF_TrimmerBackEnd_t::WriteLocationTable(TRF_Writer_t& writer, trf_pckd_trf_hdr_type& hdr) {
  hdr.loc_sect_off = writer.GetCurrentSize();
  for (auto const& [key, kept] : locations) {
    Country_t& country = FindNewCountryRec(key.index);
    country.point_offset = writer.GetCurrentSize() - hdr.loc_sect_off;
    for (auto* r : kept) writer.WriteLocationRecord(*r, country, hdr);
    country.road_offset = writer.GetCurrentSize() - hdr.loc_sect_off;
    if (auto const at = roads.find(key); at != roads.end()) {
      for (auto* r : at->second) writer.WriteRoadRecord(*r, country, hdr);
    }
    country.area_offset = writer.GetCurrentSize() - hdr.loc_sect_off;
    if (auto const at = areas.find(key); at != areas.end()) {
      for (auto* r : at->second) writer.WriteAreaRecord(*r, country, hdr);
    }
  }
  hdr.loc_sect_size = writer.GetCurrentSize() - hdr.loc_sect_off;
}

void TRF_TrimmerBackEnd_t::WriteMapTable(TRF_Writer_t& writer, trf_pckd_trf_hdr_type& hdr, GroupStarts_t const& starts,
                                         Ids_t const& selected) {
  // The table's size is the largest offset a record can hold, so it sets the width. The other 4
  // bytes are the map id.
  auto const width = static_cast<uint8_t>(TRF_Reader_t::GetRequiredBytes(hdr.info_tbl_size));
  hdr.map_tbl_off = writer.GetCurrentSize();
  hdr.map_rec_size = static_cast<uint16_t>(width + 4);
  auto group = starts.begin();
  if (group != starts.end() && group->second == 0) {
    writer.WriteMapLocationRecord(0, group->first, width);
    ++group;
  }
  // An id without a group takes the next group's offset, or the table's size if none follows. With
  // group 5 at 120, group 9 at 300 and a size of 450, the ids 5, 7, 9 and 12 get 120, 300, 300 and
  // 450.
  for (uint32_t const id : selected) {
    uint32_t const offset = group != starts.end() ? group->first : hdr.info_tbl_size;
    if (group != starts.end() && group->second == id) ++group;
    writer.WriteMapLocationRecord(id, offset, width);
  }
  TRF_ASSERT(group == starts.end(), "Failed to write all map table records");
  hdr.map_tbl_size = writer.GetCurrentSize() - hdr.map_tbl_off;
}

// The first record written sets the record size. The others must match it, as the header that
// decides their field widths is the same for all.
void TRF_TrimmerBackEnd_t::WriteCountryTable(TRF_Writer_t& writer, trf_pckd_trf_hdr_type& hdr) {
  hdr.cntry_tbl_off = writer.GetCurrentSize();
  hdr.cntry_rec_size = 0;
  for (auto const& country : new_countries) {
    int const size = writer.WriteCountryRecord(country, hdr);
    if (hdr.cntry_rec_size == 0) {
      hdr.cntry_rec_size = static_cast<uint16_t>(size);
    } else {
      TRF_ASSERT(size == hdr.cntry_rec_size, "Country/Table record written with wrong size");
    }
  }
  hdr.cntry_tbl_size = writer.GetCurrentSize() - hdr.cntry_tbl_off;
}

// Each record is deleted through the one container that owns it; area_at only points into areas.
// The maps end up empty, so the destructor's later call finds nothing to delete.
void TRF_TrimmerBackEnd_t::FreeTrimMemory() {
  DeleteMapPtrs(locations);
  DeleteMapPtrs(areas);
  DeleteMapPtrs(roads);
  DeleteMapPtrs(loc_info_groups);
  DeleteMapPtrs(road_infos);
  DeleteMapPtrs(area_infos);
  area_at.clear();
}

}  // namespace trf
