// Bytes as the LBL time-zone table of a built map tile (first byte: bit 0 the table's "no
// daylight-saving dates" flag, bit 1 a zone-reference width of 2; the second byte a record
// offset), the zone records at offset 0, at that offset and at the table's middle evaluated
// at instants from the engine's epoch to the end of its range. Only the status codes 0 and 1
// may come out; a record found has a standard offset within 31 hours and 255 minutes and a
// daylight amount of at most 65,535 minutes (seeds: the map builder's sample zone records).
#include <cstddef>
#include <cstdint>

#include "GLO_SmartPtr.h"
#include "MDB_Tile.h"
#include "MPL_HostPort.h"
#include "MPL_MapsDatabase.h"
#include "MPL_TimeZoneRecord.h"
#include "TLX_FuzzSupport.h"
#include "TLX_MapBuilder.h"
#include "TLX_ZoneRecords.h"
#include "TLX_MapHost.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using namespace tlx::mapbuild;
  if (size < 2) return 0;
  auto& scratch = tlx::fuzz::Scratch_t::Get();
  scratch.Clear();
  uint8_t const width = (data[0] & 2) ? 2 : 1;
  Bytes const table(data + 2, data + size);
  Tile_t tile;
  tile.name = "SAMPLE";
  tile.rgnHeaderLength = 125;
  tile.rgnFlags = uint32_t(width - 1) << 8;
  tile.lblTables[29] = {0, 0, uint32_t(data[0] & 1), table};
  Built_t built = Build(tile);
  uint32_t const refsAt = static_cast<uint32_t>(built.SubFile(".RGN").size());
  uint32_t const offsets[] = {0, data[1], static_cast<uint32_t>(table.size() / 2)};
  for (std::size_t i = 0; i < 3; ++i) built.Patch(".RGN", refsAt + static_cast<uint32_t>(i * width), ZoneReference(offsets[i], width));
  built.Write(scratch.Path().string());

  glo::SmartPtr_t<MDB_user_hndl_type_struct> const host = tlx::mapbuild::BundleHost(scratch.Path());
  MDB_work_area_tag_type area;
  MDB_create_work_area(&area);
  if (MDB_open(&area, "SAMPLE", nullptr, host.Get()) == MDB_OK) {
    uint32_t const instants[] = {0u,          86399u,      315532800u, 631152000u,  978307200u,
                                 1262304000u, 1577836800u, 2524608000u, 4102444800u, 0xFFFFFFFFu};
    for (std::size_t i = 0; i < 3; ++i) {
      for (uint32_t t : instants) {
        mpl::ZoneAnswer_t answer;
        unsigned const status = mpl::get_timezone_info(&area, refsAt + static_cast<uint32_t>(i * width), t, &answer);
        tlx::fuzz::Check(status <= 1, "status 0 or 1");
        tlx::fuzz::Check(answer.standardMinutes >= -(31 * 60 + 255) && answer.standardMinutes <= 31 * 60 + 255,
                         "standard offset within its fields");
        tlx::fuzz::Check(answer.daylightMinutes >= 0 && answer.daylightMinutes <= 65535, "daylight amount");
        tlx::fuzz::Check(answer.found || answer.daylightMinutes == 0, "no daylight saving without a record");
      }
    }
  }
  MDB_close(&area);
  MDB_destroy_work_area(&area);
  return 0;
}
