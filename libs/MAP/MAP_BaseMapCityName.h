// The name of the place near a position from the product's base map: a city area there,
// else the first feature found near it (points first); a test may install its own search.
#pragma once

#include <memory>
#include <string>

namespace geo {
struct Circle_t;
}

namespace map {

class CitySearch_t {
 public:
  virtual ~CitySearch_t();
  // The name of the nearest city area within the circle, else of the nearest city point;
  // the empty text when there is none. A failed search throws.
  virtual std::wstring NearestCity(geo::Circle_t const& circle) const = 0;
};

// Installs a search that answers instead of the base map (a fake in a test); nullptr removes
// it. Never while another thread may be asking.
void SetCitySearch(std::unique_ptr<CitySearch_t> search);

// The name found near the circle's centre on this thread's base map (the installed search's
// answer when one is installed); the empty text when nothing is found. Map-engine failures
// of a search are logged and taken as nothing found.
std::wstring BaseMapCityName(geo::Circle_t const& circle);

}  // namespace map
