#include "MAP_BaseMapCityName.h"

#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "GEO_Circle.h"
#include "MAP_FilterTypes.h"
#include "MAP_FindNear.h"
#include "MAP_Nearest.h"
#include "MPL_Exception.h"
#include "MPL_Filter.h"
#include "MPL_MapFactory.h"
#include "WIN_SystemInfo.h"

namespace map {

namespace map_base_map_city_name {
std::unique_ptr<CitySearch_t>& Installed() {
  static std::unique_ptr<CitySearch_t> search;
  return search;
}

// The level the base map is searched at.
constexpr unsigned char kBaseMapLevel = 32;

// The name of the first result of one search near the circle's centre (empty when that
// result has none); no value when the search found nothing or failed (a map-engine failure
// is logged with the search's text).
std::optional<std::wstring> FirstName(Nearest_t& nearest, geo::Position_t const& centre,
                                      glo::PointerQueue_t<NearestResultIntf_t>& queue, mpl::Filter_t const& areas,
                                      mpl::Filter_t const& lines, mpl::Filter_t const& points, char const* failure) {
  try {
    FindNear(nearest, centre, queue, areas, lines, points);
  } catch (mpl::MdbException_t const&) {
    win::Log(failure);
    return std::nullopt;
  }
  if (queue.empty()) return std::nullopt;
  glo::AutoPtr<NearestResultIntf_t> const first = queue.pop();
  return first->Name();
}

}  // namespace map_base_map_city_name

CitySearch_t::~CitySearch_t() = default;

void SetCitySearch(std::unique_ptr<CitySearch_t> search) { map_base_map_city_name::Installed() = std::move(search); }

bool HasCitySearch() { return map_base_map_city_name::Installed() != nullptr; }

std::wstring BaseMapCityName(geo::Circle_t const& circle) {
  using namespace map_base_map_city_name;
  CitySearch_t const* search = Installed().get();
  if (search == nullptr) return std::wstring();
  try {
    return search->NearestCity(circle);
  } catch (std::exception const& error) {
    win::Log(std::string("City search failed: ") + error.what());
  } catch (...) {
    win::Log(L"City search failed");
  }
  return std::wstring();
}

namespace map_base_map_city_name {

// The product's base map on the asking thread, searched for a city area, then for a city
// point (the first feature found near the centre either time).
class BaseMapCitySearch_t : public CitySearch_t {
 public:
  std::wstring NearestCity(geo::Circle_t const& circle) const override;
};

std::wstring BaseMapCitySearch_t::NearestCity(geo::Circle_t const& circle) const {
  mpl::MapFactory_t const factory = mpl::MapFactory();
  if (!factory.HasBaseMap()) return std::wstring();  // no product chosen on this thread: nothing to name
  std::vector<Nearest_t::MapInfo_t> maps;
  maps.emplace_back(factory.BaseMap(), 0xFFFFFFFF, true, true, true);
  Nearest_t nearest(circle, maps, kBaseMapLevel);
  glo::PointerQueue_t<NearestResultIntf_t> queue;
  mpl::Filter_t const everything(mpl::Filter_t::Inclusive);
  // The first search's first result names the place, even without a name of its own: the
  // second search is for a place where the first found nothing.
  std::optional<std::wstring> name = FirstName(nearest, circle.Center, queue, CityAreaFilter(), everything,
                                               everything,
                                               "BaseMapCityName: MdbException thrown while trying to find city area.");
  if (name) return *name;
  name = FirstName(nearest, circle.Center, queue, everything, everything, mpl::CityPointFilter(),
                   "BaseMapCityName: MdbException thrown while trying to find area.");
  return name.value_or(std::wstring());
}

}  // namespace map_base_map_city_name

std::unique_ptr<CitySearch_t> MakeBaseMapCitySearch() {
  return std::make_unique<map_base_map_city_name::BaseMapCitySearch_t>();
}

}  // namespace map
