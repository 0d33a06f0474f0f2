// The nearest points of one opened tile, handed to the engine's nearest-point search.
#include <array>
#include <string>
#include <vector>

#include "GEO_Position.h"
#include "GLO_WString.h"
#include "MDB_NearestPoints.h"
#include "MDB_Points.h"
#include "MPL_Exception.h"
#include "MPL_Map.h"

namespace mpl {

bool Map_t::GetNrstPoints(geo::Position_t const& position, MDB_upnt_type& point,
                          std::vector<MDB_nrst_pinfo_type>& results, std::wstring const& name) const {
  if (!isOpen) return false;
  scposn_type p;
  p.cvt(position);
  MDB_nrst_pnt_input_type input{};
  // The engine compares names in upper case and in the tile's code page; it reads each
  // point's name into the scratch buffer.
  std::string pattern;
  std::array<char, 64> scratch{};
  if (!name.empty()) {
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
  MdbAssert(static_cast<int>(status), __FILE__, static_cast<unsigned short>(__LINE__), MdbSuccessOrEnd, Id());
  return status == 0;
}

}  // namespace mpl
