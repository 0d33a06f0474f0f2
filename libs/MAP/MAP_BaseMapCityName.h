// The name of the nearest city of the base map: the map products install the search; while
// none is installed the answer is the empty text.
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

// Installs the search (the map products' own, or a fake in a test); nullptr removes it. Done
// at start-up or in a test, never while another thread may be asking.
void SetCitySearch(std::unique_ptr<CitySearch_t> search);

// The installed search's answer; the empty text without one or when the search fails (the
// failure is logged).
std::wstring BaseMapCityName(geo::Circle_t const& circle);

}  // namespace map
