// The image list behind every map point symbol: the 293 fixed symbol images first, then
// images made on demand for points whose look depends on the map data (marine lights,
// isolated dangers and buoys, recoloured from a fixed image with the colours of the real
// light or buoy). A made image is remembered under a key, so the same kind of point gets
// the same index again while the list stays on one product; a map of another product
// drops all made images at once.
#pragma once

#include <cstdint>
#include <map>

#include "GDI_DynamicImageList.h"
#include "GLO_Optional.h"
#include "MPL_Navaid.h"

namespace mpl {
class Map_t;
struct Point_t;
}  // namespace mpl

namespace map {

class ImageListImpl_t : public gdi::DynamicImageList_t {
 public:
  // The number of fixed images, which the symbol tables index.
  static constexpr unsigned long kStaticImageCount = 293;

  struct Buoy_t {
    int symbol;
    uint8_t buoyColor;
    uint8_t lightColor;
    bool operator<(Buoy_t const& other) const;
  };
  struct Danger_t {
    int symbol;
    uint8_t attribute;
    bool operator<(Danger_t const& other) const;
  };
  // A point the product draws itself through its type file: the product key (the high 16
  // bits of the product id), the point's type and subtype and its brand (all ones for none).
  struct CustomDrawPointKey_t {
    CustomDrawPointKey_t(unsigned short productKey, mpl::Map_t const& map, mpl::Point_t const& point);
    bool operator<(CustomDrawPointKey_t const& other) const;
    uint16_t product;
    uint16_t type;
    uint8_t subtype;
    uint32_t brand;
  };
  // Ordered by the navaid alone (record, then light colour); the symbol is carried along.
  struct Navaid_t {
    Navaid_t(int symbolIndex, mpl::Map_t const& map, mpl::Point_t const& point);
    bool operator<(Navaid_t const& other) const { return navaid.LessThan(other.navaid); }
    mpl::Navaid_t navaid;
    int symbol;
  };

  // Loads the fixed images "Points/0.png" to "Points/163.png" and "Points/noaa/1.png" to
  // "Points/noaa/129.png", in that order; no made images, current product 0.
  ImageListImpl_t();
  ~ImageListImpl_t() override;

  // The index of the point's made image, making it on first need; no value when the
  // point needs none (the caller then takes the fixed symbol tables). Errors of the map
  // engine pass on and leave the remembered images as they were.
  glo::Optional_t<int> DynamicSymbolIndex(mpl::Map_t const& map, mpl::Point_t const& point);

  uint32_t CurrentProduct() const { return mCurrentProduct; }

 private:
  // Copies fixed image `symbol` with every pixel whose red, green and blue equal a
  // placeholder (the low 24 bits of `from`) replaced by the ARGB value in `to`, appends
  // it and returns its index. The caller holds the lock exclusively.
  int AppendRecoloured(int symbol, uint32_t const* from, uint32_t const* to, int count, bool limitSize);

  // Looks the key up under a shared hold; when missing, again under an exclusive one,
  // and then makes the image with `make` (called with the lock held exclusively).
  template <class Key_t, class Make_t>
  int Lookup(std::map<Key_t, int>& cache, Key_t const& key, Make_t const& make);

  unsigned long const mStaticCount = kStaticImageCount;
  uint32_t mCurrentProduct = 0;
  std::map<Buoy_t, int> mBuoys;
  std::map<Danger_t, int> mDangers;
  std::map<CustomDrawPointKey_t, int> mCustomPoints;
  std::map<Navaid_t, int> mNavaids;
};

}  // namespace map
