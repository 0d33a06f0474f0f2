/*
 * Reads a chart point's navaid record with its lights and their sectors in the constructor, so
 * later access and comparison need no engine call. The navaid record must come first, as it tells
 * where its lights are and how many, and a light does the same for its sectors. Lists are walked
 * with small cursor structures passed again to the engine for each next record.
 */
#include "MPL_Navaid.h"

#include <string>

#include "MDB_Fields.h"
#include "MDB_Points.h"
#include "MPL_Exception.h"
#include "MPL_Map.h"
#include "MPL_MapFeatures.h"

namespace mpl_navaid {

// The line is the caller's, so the exception points at the read that failed and not at this
// helper.
[[noreturn]] void Fail(unsigned short line, unsigned status, wchar_t const* what) {
  throw mpl::MdbException_t(__FILE__, line, static_cast<int>(status), what);
}

}  // namespace mpl_navaid

namespace mpl {

Navaid_t::Navaid_t(Map_t const& map, Point_t const& point)
    : mWorkArea(&map.WorkArea()), mOffset(point.record.lcl_flds.style_pos) {
  if (unsigned const status = MDB_get_lcl_navaid(mWorkArea, mOffset, &mNavaid)) {
    mpl_navaid::Fail(static_cast<unsigned short>(__LINE__), status, L"Navaid record\n");
  }
  mBuoyColor = mNavaid.nv_buoy_colour;
  InitLights();
  // The engine clears its records before reading: a navaid without lights keeps colour 0.
  MDB_lcl_navaid_light_sws_type lights{mNavaid.nv_light_cnt, mNavaid.nv_light_pos, 0};
  MDB_lcl_navaid_light_type light;
  // Reads the first light again with a fresh cursor, as the one in InitLights is local to it. The
  // status is ignored here because having no light or sector is a normal case.
  static_cast<void>(MDB_get_nxt_lcl_navaid_light(mWorkArea, &lights, &light));
  MDB_lcl_navaid_light_sector_sws_type sectors{light.nl_sector_cnt, light.nl_sector_flag, light.nl_sector_pos, 0, 0};
  MDB_lcl_navaid_light_sector_type sector;
  static_cast<void>(MDB_get_nxt_lcl_navaid_light_sector(mWorkArea, &sectors, &sector));
  mLightColor = sector.ns_colour;
}

void Navaid_t::InitLights() {
  mLights.clear();
  MDB_lcl_navaid_light_sws_type lights{mNavaid.nv_light_cnt, mNavaid.nv_light_pos, 0};
  for (unsigned i = 0; i < mNavaid.nv_light_cnt; ++i) {
    Light_t entry;
    if (unsigned const status = MDB_get_nxt_lcl_navaid_light(mWorkArea, &lights, &entry.light)) {
      mpl_navaid::Fail(static_cast<unsigned short>(__LINE__), status, L"Navaid light\n");
    }
    // Made anew for each light but kept across that light's sectors, since the engine steps
    // through them by it.
    MDB_lcl_navaid_light_sector_sws_type sectors{entry.light.nl_sector_cnt, entry.light.nl_sector_flag,
                                                 entry.light.nl_sector_pos, 0, 0};
    for (unsigned k = 0; k < entry.light.nl_sector_cnt; ++k) {
      MDB_lcl_navaid_light_sector_type sector;
      if (unsigned const status = MDB_get_nxt_lcl_navaid_light_sector(mWorkArea, &sectors, &sector)) {
        mpl_navaid::Fail(static_cast<unsigned short>(__LINE__), status, L"Navaid light sector\n");
      }
      entry.sectors.push_back(sector);
    }
    mLights.push_back(std::move(entry));
  }
}

bool Navaid_t::LessThan(Navaid_t const& other) const {
  // The work area takes no part, so navaids of two maps with equal offsets are told apart by light
  // colour alone.
  if (mOffset != other.mOffset) return mOffset < other.mOffset;
  return mLightColor < other.mLightColor;
}

}  // namespace mpl
