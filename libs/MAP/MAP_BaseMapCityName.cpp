#include "MAP_BaseMapCityName.h"

#include <exception>
#include <string>
#include <utility>

#include "GEO_Circle.h"
#include "WIN_SystemInfo.h"

namespace map {

namespace map_base_map_city_name {
std::unique_ptr<CitySearch_t>& Installed() {
  static std::unique_ptr<CitySearch_t> search;
  return search;
}
}  // namespace map_base_map_city_name

CitySearch_t::~CitySearch_t() = default;

void SetCitySearch(std::unique_ptr<CitySearch_t> search) { map_base_map_city_name::Installed() = std::move(search); }

std::wstring BaseMapCityName(geo::Circle_t const& circle) {
  CitySearch_t const* search = map_base_map_city_name::Installed().get();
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

}  // namespace map
