// The name of the place near a position from the product's base map: a city area there,
// else the first feature found near it (points first). The rendering start-up installs the
// base-map search; a test may install its own.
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

// Installs the search (the base map's, or a fake in a test); nullptr removes it. Done at
// start-up or in a test, never while another thread may be asking.
void SetCitySearch(std::unique_ptr<CitySearch_t> search);

// Whether a search is installed.
bool HasCitySearch();
// The search of the product's base map on the asking thread: a city area near the circle's
// centre, else the first feature found there with city points searched (points come first);
// map-engine failures of either search are logged and taken as nothing found; no base map
// open on the thread, no name. The rendering start-up installs it.
std::unique_ptr<CitySearch_t> MakeBaseMapCitySearch();

// The installed search's answer; the empty text without one or when the search fails (the
// failure is logged).
std::wstring BaseMapCityName(geo::Circle_t const& circle);

}  // namespace map
