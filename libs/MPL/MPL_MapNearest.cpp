// The nearest lines and points of one opened tile, handed to the engine's nearest-feature
// searches.
#include <array>
#include <string>
#include <vector>

#include "GEO_Position.h"
#include "GLO_WString.h"
#include "GEO_Semidiff.h"
#include "MDB_LineCrossings.h"
#include "MDB_Lines.h"
#include "MDB_NearestAddress.h"
#include "MDB_NearestLines.h"
#include "MDB_NearestPoints.h"
#include "MDB_Points.h"
#include "MPL_Exception.h"
#include "MPL_Map.h"

namespace mpl {

// Returns true only for engine status 0, so false can mean a closed tile as well as a search that
// ended without a result. The caller sizes results beforehand. That size is narrowed to 16 bits,
// so it must stay at or below 65535.
bool Map_t::GetNrstPoints(geo::Position_t const& position, MDB_upnt_type& point,
                          std::vector<MDB_nrst_pinfo_type>& results, std::wstring const& name) const {
  if (!isOpen) return false;
  scposn_type p;
  p.cvt(position);
  MDB_nrst_pnt_input_type input{};
  // The engine compares names in upper case and in the tile's code page; it reads each
  // point's name into the scratch buffer.
  std::string pattern;
  // The input record stores raw pointers into pattern and scratch, so both are declared outside
  // the branch that fills them and stay alive until the engine call returns.
  std::array<char, 64> scratch{};
  if (!name.empty()) {
    // Upper-casing works on the wide characters under the tile's locale, and only its result is
    // converted to the tile's code page.
    pattern = glo::string(glo::toupperstr(name, Locale()).c_str(), Encoding());
    input.kind = 2;
    input.name.pattern = pattern.c_str();
    input.name.text = scratch.data();
    input.name.text_size = static_cast<uint16_t>(scratch.size());
  } else {
    input.kind = 10;
  }
  // The vector's size is the number of result slots; it is not resized.
  unsigned const status = MDB_get_nrst_pnts(&workArea->WorkArea(), &p, &point, results.data(),
                                            static_cast<uint16_t>(results.size()), &input);
  // A non-zero status that gets past this check becomes false on the next line.
  MdbAssert(static_cast<int>(status), __FILE__, static_cast<unsigned short>(__LINE__), MdbSuccessOrEnd, Id());
  return status == 0;
}

namespace mpl_map_nearest {

// Shared body of both GetNrstLines overloads. As a free function it reaches the tile through the
// public IsOpen, WorkArea and Id. The results reference is handed over as a pointer together with
// count, so a count above 1 needs that many consecutive records behind it. A null address means
// the caller wants no address data.
bool NearestLines(mpl::Map_t const& map, geo::Position_t const& position, MDB_uline_type& line,
                  MDB_nrst_linfo_type& results, unsigned short count, MDB_nrst_adr_tag_type* address) {
  if (!map.IsOpen()) return false;
  scposn_type p;
  p.cvt(position);
  unsigned const status = MDB_get_nrst_lines(&map.WorkArea(), &p, &line, 257, &results, count, address);
  mpl::MdbAssert(static_cast<int>(status), __FILE__, static_cast<unsigned short>(__LINE__), mpl::MdbSuccessOrEnd,
                 map.Id());
  return status == 0;
}

}  // namespace mpl_map_nearest

bool Map_t::GetNrstLines(geo::Position_t const& position, MDB_uline_type& line, MDB_nrst_linfo_type& results,
                         unsigned short count) const {
  return mpl_map_nearest::NearestLines(*this, position, line, results, count, nullptr);
}

bool Map_t::GetNrstLines(geo::Position_t const& position, MDB_uline_type& line, MDB_nrst_linfo_type& results,
                         unsigned short count, MDB_nrst_adr_tag_type& address) const {
  return mpl_map_nearest::NearestLines(*this, position, line, results, count, &address);
}

// Looks up the address for a line that an earlier search returned. The line and info records are
// taken by value, so the engine works on local copies and the caller's records stay as they were.
bool Map_t::GetNrstAddressInfo(MDB_uline_type line, MDB_nrst_linfo_type info, MDB_nrst_adr_tag_type& address) const {
  if (!isOpen) return false;
  unsigned const status = MDB_get_nrst_adr(&workArea->WorkArea(), &line, 257, &info, &address);
  MdbAssert(static_cast<int>(status), __FILE__, static_cast<unsigned short>(__LINE__), MdbSuccessOrEnd, Id());
  return status == 0;
}

bool Map_t::GetNrstXLines(geo::Position_t const& position, MDB_uline_type& line1, MDB_uline_type& line2,
                          MDB_nrst_xinfo_type& info, unsigned short options) const {
  if (!isOpen) return false;
  scposn_type p;
  p.cvt(position);
  // The options word carries two engine arguments: the low 15 bits go as one number and the top
  // bit as a separate flag. For example, 0x8005 is passed as 5 and 1, while 0x0005 is passed as 5
  // and 0.
  unsigned const status = MDB_get_nrst_xlines(&workArea->WorkArea(), &p, &line1, &line2, 257, &info,
                                              static_cast<uint16_t>(options & 0x7FFF),
                                              static_cast<uint8_t>((options >> 15) & 1));
  MdbAssert(static_cast<int>(status), __FILE__, static_cast<unsigned short>(__LINE__), MdbSuccessOrEnd, Id());
  return status == 0;
}

// Uses the same engine call as GetNrstPoints but selects kind 3 and adds the route data. The
// caller sizes results here too, since its size is the slot count.
bool Map_t::GetNrstPointsAlongRoute(std::vector<MDB_rte_pnt_info_type> const& route,
                                    std::vector<MDB_rte_pnt_info_type> const& other, geo::Position_t const& position,
                                    geo::Semidiff_t const& distance, MDB_upnt_type& point,
                                    std::vector<MDB_nrst_pinfo_type>& results, std::wstring const& name) const {
  if (!isOpen) return false;
  scposn_type p;
  p.cvt(position);
  MDB_nrst_pnt_input_type input{};
  input.kind = 3;
  // Only pointers and counts go into the input record, so neither route vector may change before
  // the engine call returns.
  input.route = route.data();
  input.route_count = static_cast<uint32_t>(route.size());
  // data() of an empty vector need not be null, so the null pointer is set explicitly when there
  // is no second route.
  input.other = other.empty() ? nullptr : other.data();
  input.other_count = static_cast<uint32_t>(other.size());
  // The distance must not be negative, because the unsigned field cannot hold a sign.
  input.corridor = static_cast<uint32_t>(distance.Value());
  // The name goes to the engine upper-cased in the tile's code page, empty or not.
  std::string const pattern = glo::string(glo::toupperstr(name, Locale()).c_str(), Encoding());
  std::array<char, 64> scratch{};
  input.name.pattern = pattern.c_str();
  input.name.text = scratch.data();
  input.name.text_size = static_cast<uint16_t>(scratch.size());
  unsigned const status = MDB_get_nrst_pnts(&workArea->WorkArea(), &p, &point, results.data(),
                                            static_cast<uint16_t>(results.size()), &input);
  MdbAssert(static_cast<int>(status), __FILE__, static_cast<unsigned short>(__LINE__), MdbSuccessOrEnd, Id());
  return status == 0;
}

}  // namespace mpl
