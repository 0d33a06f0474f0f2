/*
 * Decides whether a map point needs an image made for it, makes that image once and returns its
 * index. DynamicSymbolIndex drops the made images when the map's product changes, tries the
 * product's own drawing, and then handles lights, dangers and buoys by point type. Each case
 * builds a key from what shapes the picture and passes it to Lookup, which runs the making step
 * only for a key it lacks. Made images stand behind the fixed ones, so a cached index holds until
 * the next product change.
 */
#include "MAP_ImageListImpl.h"

#include <string>
#include <tuple>
#include <vector>

#include "GDI_DibSection.h"
#include "GDI_Geometry.h"
#include "GLO_AutoPtr.h"
#include "MAP_Color.h"
#include "MDB_PointInfo.h"
#include "MPL_CustomDrawTypes.h"
#include "MAP_DisplaySettings.h"
#include "MAP_Symbol.h"
#include "MPL_Map.h"
#include "MPL_MapFeatures.h"
#include "WIN_Lock.h"

namespace map_image_list_impl {

constexpr unsigned long kPointImageCount = 164;
constexpr unsigned short kLightType = 0x0101;
constexpr unsigned short kBuoyType = 0x0102;
constexpr unsigned short kDangerType = 0x0104;
constexpr uint8_t kIsolatedDangerClass = 9;
constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr uint32_t kTransparent = 0x00000000u;
// Recoloured dangers are appended no larger than this.
constexpr double kDangerMaximumSide = 32.0;
// The width and height asked of a brand logo.
constexpr unsigned int kBrandSide = 24;

// "Points/0.png" .. "Points/163.png", then "Points/noaa/1.png" .. "Points/noaa/129.png".
std::vector<std::wstring> const& StaticImageNames() {
  static std::vector<std::wstring> const sNames = [] {
    std::vector<std::wstring> names;
    names.reserve(map::ImageListImpl_t::kStaticImageCount);
    for (unsigned long i = 0; i < kPointImageCount; ++i) names.push_back(L"Points/" + std::to_wstring(i) + L".png");
    // The place in this vector is the symbol index the tables use, so the order matters: index 164
    // is "noaa/1.png" (164 - 164 + 1).
    for (unsigned long i = kPointImageCount; i < map::ImageListImpl_t::kStaticImageCount; ++i) {
      names.push_back(L"Points/noaa/" + std::to_wstring(i - kPointImageCount + 1) + L".png");
    }
    return names;
  }();
  return sNames;
}

// The buoy or light symbol by the display setting's buoyage convention.
int NavaidSymbol(mpl::Point_t const& point) {
  // Settings other than NavaidNoaa use the IALA table. The symbol found here is part of the cache
  // keys, so changing the setting leads to other keys and needs no clearing.
  if (map::DisplaySettings().NavaidType() != map::NavaidNoaa) {
    return map::LookupIALASymbolImage(point.record.type, point.record.subtype);
  }
  return map::LookupNoaaSymbolImage(point.record.type, point.record.subtype);
}

// The auxiliary record's bytes after the class byte's word: byte 4 is the first data byte.
uint8_t AuxByte(mpl::Point_t const& point, int byte) { return point.aux.data.raw[byte - 4]; }

}  // namespace map_image_list_impl

namespace map {

bool ImageListImpl_t::Buoy_t::operator<(Buoy_t const& other) const {
  // Two keys that compare equal share one image, so each value that changes the picture must take
  // part in the comparison.
  return std::tie(symbol, buoyColor, lightColor) < std::tie(other.symbol, other.buoyColor, other.lightColor);
}

ImageListImpl_t::CustomDrawPointKey_t::CustomDrawPointKey_t(unsigned short productKey, mpl::Map_t const& map,
                                                            mpl::Point_t const& point)
    : product(productKey), type(point.record.type), subtype(point.record.subtype), brand(0xFFFFFFFFu) {
  // The brand lookup's status is not looked at: a point without a brand keeps all ones.
  (void)MDB_get_brand_id(&map.WorkArea(), &point.record, &brand);
}

bool ImageListImpl_t::CustomDrawPointKey_t::operator<(CustomDrawPointKey_t const& other) const {
  return std::tie(product, brand, type, subtype) < std::tie(other.product, other.brand, other.type, other.subtype);
}

bool ImageListImpl_t::Danger_t::operator<(Danger_t const& other) const {
  return std::tie(symbol, attribute) < std::tie(other.symbol, other.attribute);
}

ImageListImpl_t::Navaid_t::Navaid_t(int symbolIndex, mpl::Map_t const& map, mpl::Point_t const& point)
    : navaid(map, point), symbol(symbolIndex) {}

// The base receives a bare pointer to the names; they live in a function static, so it stays valid
// after construction.
ImageListImpl_t::ImageListImpl_t()
    : gdi::DynamicImageList_t(map_image_list_impl::StaticImageNames().data(), kStaticImageCount,
                              gdi::gcPngResourceType) {}

ImageListImpl_t::~ImageListImpl_t() = default;

template <class Key_t, class Make_t>
int ImageListImpl_t::Lookup(std::map<Key_t, int>& cache, Key_t const& key, Make_t const& make) {
  // Hits need only the shared lock. After Promote the map is searched again, because another
  // thread may have added the key before this one held the lock exclusively. The making step runs
  // under the exclusive lock, so it must not lock mMutex itself; if it throws, nothing is cached
  // and the next request tries again.
  win::SmartReadWriteMutex_t lock(&mMutex, win::SmartReadWriteMutex_t::kShared);
  auto found = cache.find(key);
  if (found != cache.end()) return found->second;
  lock.Promote();
  found = cache.find(key);
  if (found != cache.end()) return found->second;
  int const index = make();
  cache.emplace(key, index);
  return index;
}

// Entries of from and to pair up by position. Callers run this inside Lookup's making step, so the
// list is appended to under the exclusive lock.
int ImageListImpl_t::AppendRecoloured(int symbol, uint32_t const* from, uint32_t const* to, int count,
                                      bool limitSize) {
  gdi::DibSection_t source;
  source.CreateFromBitmap(mItems.at(static_cast<size_t>(symbol))->Image());
  unsigned long const width = source.Width();
  unsigned long const height = source.Height();
  gdi::DibSection_t target;
  target.Create(width, height);
  for (unsigned long x = 0; x < width; ++x) {
    for (unsigned long y = 0; y < height; ++y) {
      uint32_t const pixel = source.At(x, y);
      uint32_t out = pixel;
      for (int i = 0; i < count; ++i) {
        // Alpha is left out of the match, so from values need a zero top byte, but the replacement
        // brings its own alpha: with the danger colours, 0x800000FF matches 0x0000FF and becomes
        // 0xFF000000. The source pixel is compared, not out, so a replaced colour is not replaced
        // again.
        if ((pixel & 0x00FFFFFFu) == from[i]) {
          out = to[i];
          break;
        }
      }
      target.At(x, y) = out;
    }
  }
  glo::AutoPtr<gdi::CoreGraphicsImage_t> image(new gdi::CoreGraphicsImage_t(target.GetImage()));
  gdi::Size_t const maximum(map_image_list_impl::kDangerMaximumSide, map_image_list_impl::kDangerMaximumSide);
  return static_cast<int>(AddImpl(image, limitSize ? &maximum : nullptr));
}

glo::Optional_t<int> ImageListImpl_t::DynamicSymbolIndex(mpl::Map_t const& map, mpl::Point_t const& point) {
  namespace impl = map_image_list_impl;
  uint32_t const product = map.ProductId();
  if (product != mCurrentProduct) {
    win::SmartReadWriteMutex_t lock(&mMutex, win::SmartReadWriteMutex_t::kExclusive);
    // Another thread may have switched the product while this one waited for the lock.
    if (product != mCurrentProduct) {
      mCurrentProduct = product;
      // The cached indexes must go together with the images they name; kept, they would point at
      // whatever is appended in those places next.
      mBuoys.clear();
      mDangers.clear();
      mCustomPoints.clear();
      mNavaids.clear();
      ShrinkImpl(mStaticCount);
    }
  }
  // Points the product draws itself through its type file (a brand logo, or its type's icon).
  mpl::CustomDrawTypes_t const& custom = mpl::CustomDrawTypes(static_cast<unsigned int>(mCurrentProduct));
  if (custom.HasTypeFile()) {
    mpl::CustomDrawPoint_t drawn;
    custom.GetPointInfo(point, map, impl::kBrandSide, impl::kBrandSide, drawn);
    unsigned int width = 0, height = 0;
    drawn.GetSize(width, height);
    // A point the product does not draw, or draws with no size, goes on to the type cases below.
    if (drawn.IsCustomDrawn() && width != 0 && height != 0) {
      CustomDrawPointKey_t const key(static_cast<unsigned short>(mCurrentProduct >> 16), map, point);
      // The lambda captures locals by reference, which is sound because Lookup runs it before
      // returning and does not keep it.
      return Lookup(mCustomPoints, key, [&] {
        gdi::DibSection_t bitmap;
        bitmap.Create(width, height);
        // GetPointSymbol writes its 32-bit values straight into the bitmap, so a pixel must have
        // exactly that size.
        static_assert(sizeof(gdi::DibSection_t::Pixel_t) == sizeof(unsigned int), "32-bit pixels");
        custom.GetPointSymbol(drawn, reinterpret_cast<unsigned int*>(&bitmap[0]));
        // Works on the drawn pixels, so it must come after the drawing and before the image is
        // made from the bitmap.
        gdi::CorrectMapImageAlpha(&bitmap[0], static_cast<unsigned long>(width) * height);
        glo::AutoPtr<gdi::CoreGraphicsImage_t> image(new gdi::CoreGraphicsImage_t(bitmap.GetImage()));
        return static_cast<int>(AddImpl(image, nullptr));
      });
    }
  }
  unsigned short const type = point.record.type;
  unsigned char const subtype = point.record.subtype;
  if (type == impl::kLightType) {
    // Without a local record there is no light colour to apply, and the fixed tables decide.
    if (!map.HasLocalNavaid(point)) return {};
    Navaid_t const key(impl::NavaidSymbol(point), map, point);
    return Lookup(mNavaids, key, [&] {
      auto const& light = ColorReplacementTable().LightColors(key.navaid.LightColor());
      uint32_t const from[] = {0xFF00FFu, 0x0000FFu, 0x800000u};
      uint32_t const to[] = {light.mLight, light.mBlue, light.mDarkRed};
      return AppendRecoloured(key.symbol, from, to, 3, false);
    });
  }
  if (type == impl::kDangerType) {
    bool const isolated = point.aux.aux_class == impl::kIsolatedDangerClass;
    bool const excluded = subtype == 3 || subtype == 6 || subtype == 9 || subtype == 11 || subtype == 12 ||
                          subtype == 14;
    // Subtype 10 goes on whatever its class; other subtypes need class 9 and must not be excluded.
    // With class 9, subtype 4 goes on and subtype 3 does not.
    if (subtype != 10 && !(isolated && !excluded)) return {};
    int symbol = 0;
    unsigned int code = 0;
    if (map.GetLocalPointSymbol(point, code)) symbol = LookupOverrideSymbolImage(code);
    // Zero stands for no symbol, whether the map gave no code or the override table had no image
    // for it.
    if (symbol == 0) symbol = LookupDefaultSymbolImage(type, subtype);
    // The byte counts only for class 9. Other points get 0, so unrelated data neither changes
    // their colours nor splits the cache.
    Danger_t const key{symbol, static_cast<uint8_t>(isolated ? impl::AuxByte(point, 5) : 0)};
    return Lookup(mDangers, key, [&] {
      uint32_t const from[] = {0x0000FFu, 0x00FF00u, 0xFF0000u};
      uint32_t to[] = {impl::kOpaqueBlack, impl::kTransparent, impl::kTransparent};
      // By default blue turns black while green and red vanish. Attribute 5 makes green black as
      // well, and attribute 2 makes red black. Symbol 133 with attribute 2 must be tested before
      // the general case: there all three colours vanish.
      if (key.attribute == 5) {
        to[1] = impl::kOpaqueBlack;
      } else if (key.attribute == 2 && key.symbol == 133) {
        to[0] = impl::kTransparent;
      } else if (key.attribute == 2) {
        to[2] = impl::kOpaqueBlack;
      }
      return AppendRecoloured(key.symbol, from, to, 3, true);
    });
  }
  if (type == impl::kBuoyType) {
    // These two subtypes keep their fixed images.
    if (subtype == 23 || subtype == 24) return {};
    // Bytes 4 and 5 are raw[0] and raw[1]. They serve as the colours unless the map has a local
    // record for the buoy, whose colours then replace both.
    uint8_t buoyColor = impl::AuxByte(point, 4);
    uint8_t lightColor = impl::AuxByte(point, 5);
    if (map.HasLocalNavaid(point)) {
      mpl::Navaid_t const navaid(map, point);
      buoyColor = navaid.BuoyColor();
      lightColor = navaid.LightColor();
    }
    Buoy_t const key{impl::NavaidSymbol(point), buoyColor, lightColor};
    return Lookup(mBuoys, key, [&] {
      auto const& light = ColorReplacementTable().LightColors(key.lightColor);
      auto const& buoy = ColorReplacementTable().BouyColors(key.buoyColor);
      // The first four colours belong to the buoy's body and the last three to its light, the same
      // three that the light case replaces.
      uint32_t const from[] = {0xFFFF00u, 0x00FFFFu, 0xFF0000u, 0x00FF00u, 0xFF00FFu, 0x0000FFu, 0x800000u};
      uint32_t const to[] = {buoy.mYellow, buoy.mCyan, buoy.mRed, buoy.mGreen, light.mLight, light.mBlue, light.mDarkRed};
      return AppendRecoloured(key.symbol, from, to, 7, false);
    });
  }
  // Points of other types have no made image.
  return {};
}

}  // namespace map
