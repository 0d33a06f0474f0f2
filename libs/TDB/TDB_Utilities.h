// Questions about installed products for the map library, map-image building and the
// reports: which maps of a product are installed, which of them a line crosses, named
// trails, localised notices, product-name matching, a listing of the installed products.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace geo {
class Polyline_t;
}

namespace tdb {

class Product_t;

// Which maps of each product are installed.
class InstalledMaps_t {
 public:
  struct Maps_t {
    bool allInstalled = false;
    std::set<uint32_t> mapIds;
  };

  bool Contain(const uint32_t& productId, const uint32_t& mapId) const;
  // The entry of the product, filled on the first question about it.
  const Maps_t& Load(const uint32_t& productId) const;

 private:
  mutable std::map<uint32_t, Maps_t> mProducts;
};

InstalledMaps_t& InstalledMaps();

// Appends the ids of the product's installed maps (leaf regions).
void GetRegions(const Product_t& product, std::vector<uint32_t>& ids);
// Appends the installed maps whose boxes a segment of the line overlaps, then sorts the
// whole list and removes duplicates.
void GetIntersectingRegions(const geo::Polyline_t& line, const Product_t& product, std::vector<uint32_t>& ids);
bool SupportsNamedTrails(const uint32_t& productId);
// The localised copy "<folder>lang/<code>/<name>" of a notice file when it exists, else
// the path.
std::wstring FindNoticeFile(const std::wstring& path);
// The program's three-letter language code ("enu" by default).
std::wstring FindLangCode();
// Whether two product names denote the same product.
bool NameMatch(const std::wstring& a, const std::wstring& b);
// A text listing of the installed products; never throws.
std::wstring GetProductsString();

}  // namespace tdb
