/*
 * Builds and keeps the brushes that fill map areas. One table for the process pairs style numbers
 * with small description objects, and a cache turns a description into its own brush when the
 * inline find() meets an unmade slot and falls through to MakeStandardBrush(). The owning pointer
 * then goes into mStandardCache and the address into mLookup, and these two must change together.
 * Custom brushes take another path: the caller looks up a key, makes the brush itself on a miss
 * and hands it over with insert(). A product change drops only the custom ones.
 */
#include "MAP_BrushCache.h"

#include <utility>

#include "BASE_Exception.h"
#include "GDI_CoreGraphicsImage.h"
#include "GDI_Geometry.h"
#include "GDI_ImageFromResource.h"
#include "GDI_Pen.h"
#include "MAP_Color.h"
#include "MAP_Symbol.h"

namespace map {

namespace map_brush_cache {

// Style numbers run from 0 to 90.
constexpr size_t gcStyleCount = 91;

// The resource folder of the map's pictures.
const wchar_t* const gcResourceGroup = L"map";

// What one standard style looks like.
class BrushDescriptionIntf_t {
 public:
  // The table deletes descriptions through this base, so the destructor must be virtual for a
  // texture's path string to be freed.
  virtual ~BrushDescriptionIntf_t() = default;
  // A new brush, owned by the caller.
  virtual gdi::CoreGraphicsBrush_t* CreateBrush() const = 0;
};

class SolidBrushDescription_t : public BrushDescriptionIntf_t {
 public:
  explicit SolidBrushDescription_t(gdi::Color_t const& color) : mColor(color) {}
  gdi::CoreGraphicsBrush_t* CreateBrush() const override { return new gdi::CoreGraphicsBrush_t(mColor, true); }

 private:
  gdi::Color_t mColor;
};

// A PNG picture of the map's resource folder tiled over the area; a missing or broken
// picture gives the drawing layer's blank stand-in, so the brush is made all the same.
class TextureBrushDescription_t : public BrushDescriptionIntf_t {
 public:
  explicit TextureBrushDescription_t(std::wstring path) : mPath(std::move(path)) {}
  gdi::CoreGraphicsBrush_t* CreateBrush() const override {
    // Style 15, for example, asks for "map/Textures/MAP_Texture_Sand.png". The picture is fetched
    // here and not when the table is built, so a texture that is never drawn costs only its path.
    glo::AutoPtr<gdi::CoreGraphicsImage_t> image = gdi::ImageFromResource(
        gcResourceGroup, std::wstring(gcResourceGroup) + L"/" + mPath, gdi::gcPngResourceType);
    return new gdi::CoreGraphicsBrush_t(image);
  }

 private:
  std::wstring mPath;
};

using BrushTable_t = std::map<BrushCache_t::BrushType_t, std::unique_ptr<BrushDescriptionIntf_t const>>;

BrushTable_t const& DayBrushTable() {
  // The lambda runs once, at the first call, and the language makes other threads wait for it.
  // After that the table is only read, so all caches can share it.
  static BrushTable_t const sBrushTable = [] {
    // Numbers that share a colour, such as 76, 77 and 85, still have separate rows and so get
    // separate brushes. There is no row for 72, and asking for it ends in the assertion of
    // MakeStandardBrush().
    std::pair<int32_t, BrushDescriptionIntf_t const*> const sBrushArray[] = {
      {0, new SolidBrushDescription_t(gcTransparent)},
      {1, new SolidBrushDescription_t(gcWhite)},
      {2, new TextureBrushDescription_t(L"Textures/MAP_Texture_Flat.png")},
      {3, new TextureBrushDescription_t(L"Textures/MAP_Texture_Tundra.png")},
      {4, new TextureBrushDescription_t(L"Textures/MAP_Texture_Woods.png")},
      {5, new TextureBrushDescription_t(L"Textures/MAP_Texture_Wetland.png")},
      {6, new SolidBrushDescription_t(gcVeryLightGray)},
      {7, new SolidBrushDescription_t(gcLightGreen)},
      {8, new SolidBrushDescription_t(gcDarkGreen)},
      {9, new TextureBrushDescription_t(L"Textures/MAP_Texture_Glacier.png")},
      {10, new TextureBrushDescription_t(L"Textures/MAP_Texture_Scrub.png")},
      {11, new TextureBrushDescription_t(L"Textures/MAP_Texture_Orchard.png")},
      {12, new TextureBrushDescription_t(L"Textures/MAP_Texture_Grassland2.png")},
      {13, new TextureBrushDescription_t(L"Textures/MAP_Texture_Crop.png")},
      {14, new TextureBrushDescription_t(L"Textures/MAP_Texture_Rock.png")},
      {15, new TextureBrushDescription_t(L"Textures/MAP_Texture_Sand.png")},
      {16, new TextureBrushDescription_t(L"Textures/MAP_Texture_OpenPit.png")},
      {17, new TextureBrushDescription_t(L"Textures/MAP_Texture_Bog.png")},
      {18, new TextureBrushDescription_t(L"Textures/MAP_Texture_Water.png")},
      {19, new SolidBrushDescription_t(gcWhite)},
      {20, new TextureBrushDescription_t(L"Textures/MAP_Texture_Fishing.png")},
      {21, new TextureBrushDescription_t(L"Textures/MAP_Texture_Restricted.png")},
      {22, new TextureBrushDescription_t(L"Textures/MAP_Texture_FHSRestricted.png")},
      {23, new TextureBrushDescription_t(L"Textures/MAP_Texture_Anchorage.png")},
      {24, new SolidBrushDescription_t(gcMediumGray)},
      {25, new SolidBrushDescription_t(gcMarineMapRed)},
      {26, new TextureBrushDescription_t(L"Textures/MAP_Texture_IntWater.png")},
      {27, new SolidBrushDescription_t(gcPeach)},
      {28, new SolidBrushDescription_t(gcMarineMapLightGreen)},
      {29, new SolidBrushDescription_t(gcBlueDepth1)},
      {30, new SolidBrushDescription_t(gcBlueDepth2)},
      {31, new SolidBrushDescription_t(gcBlueDepth3)},
      {32, new SolidBrushDescription_t(gcBlueDepth4)},
      {33, new SolidBrushDescription_t(gcBlueDepth5)},
      {34, new SolidBrushDescription_t(gcG2Intertidal)},
      {35, new SolidBrushDescription_t(gcG2IsoDepth1)},
      {36, new SolidBrushDescription_t(gcG2IsoDepth2)},
      {37, new SolidBrushDescription_t(gcG2IsoDepth3)},
      {38, new SolidBrushDescription_t(gcG2IsoDepth4)},
      {39, new SolidBrushDescription_t(gcG2IsoDepth5)},
      {40, new SolidBrushDescription_t(gcG2StillWater)},
      {41, new SolidBrushDescription_t(gcMarineLand)},
      {42, new SolidBrushDescription_t(gcMarineLandUrban)},
      {43, new SolidBrushDescription_t(gcMarineMapLightBrown)},
      {44, new SolidBrushDescription_t(gcMarineMapYellow)},
      {45, new SolidBrushDescription_t(gcWhite)},
      {46, new SolidBrushDescription_t(gcMarineMapDarkBrown)},
      {47, new TextureBrushDescription_t(L"Textures/MAP_Texture_GrayHatch.png")},
      {48, new TextureBrushDescription_t(L"Textures/MAP_Texture_TightDot.png")},
      {49, new TextureBrushDescription_t(L"Textures/MAP_Texture_TrafficLane.png")},
      {50, new SolidBrushDescription_t(gcMarineMapMagenta)},
      {51, new SolidBrushDescription_t(gcMarineMapLightBrown)},
      {52, new TextureBrushDescription_t(L"Textures/MAP_Texture_Land.png")},
      {53, new SolidBrushDescription_t(gcVeryLightGray)},
      {54, new SolidBrushDescription_t(gcWhite)},
      {55, new SolidBrushDescription_t(gcMiscAreaColor)},
      {56, new SolidBrushDescription_t(gcMarineBridge)},
      {57, new TextureBrushDescription_t(L"Textures/MAP_Texture_Grassland.png")},
      {58, new TextureBrushDescription_t(L"Textures/MAP_Texture_Evergreen.png")},
      {59, new TextureBrushDescription_t(L"Textures/MAP_Texture_Palm.png")},
      {60, new TextureBrushDescription_t(L"Textures/MAP_Texture_Nipatrees.png")},
      {61, new TextureBrushDescription_t(L"Textures/MAP_Texture_Casuarina.png")},
      {62, new TextureBrushDescription_t(L"Textures/MAP_Texture_Eucalyptus.png")},
      {63, new TextureBrushDescription_t(L"Textures/MAP_Texture_Mangrove.png")},
      {64, new TextureBrushDescription_t(L"Textures/MAP_Texture_Filao.png")},
      {65, new TextureBrushDescription_t(L"Textures/MAP_Texture_Bushes.png")},
      {66, new TextureBrushDescription_t(L"Textures/MAP_Texture_Deciduous.png")},
      {67, new TextureBrushDescription_t(L"Textures/MAP_Texture_Conifer.png")},
      {68, new TextureBrushDescription_t(L"Textures/MAP_Texture_Wooded.png")},
      {69, new TextureBrushDescription_t(L"Textures/MAP_Texture_Lavaflow.png")},
      {70, new TextureBrushDescription_t(L"Textures/MAP_Texture_Paddy.png")},
      {71, new TextureBrushDescription_t(L"Textures/MAP_Texture_Coralreef.png")},
      {73, new TextureBrushDescription_t(L"Textures/MAP_Texture_MarineGlacier.png")},
      {74, new TextureBrushDescription_t(L"Textures/MAP_Texture_MarineWetland.png")},
      {75, new SolidBrushDescription_t(gcRed)},
      {76, new SolidBrushDescription_t(gcMarineMapGreen)},
      {77, new SolidBrushDescription_t(gcMarineMapGreen)},
      {78, new SolidBrushDescription_t(gcWhite)},
      {79, new TextureBrushDescription_t(L"Textures/MAP_Texture_Airport_Hotspot.png")},
      {80, new SolidBrushDescription_t(gcDarkGray)},
      {81, new SolidBrushDescription_t(gcBlack)},
      {82, new SolidBrushDescription_t(gcLightGray)},
      {83, new SolidBrushDescription_t(gcLightGray)},
      {84, new SolidBrushDescription_t(gcLightGray)},
      {85, new SolidBrushDescription_t(gcMarineMapGreen)},
      {86, new SolidBrushDescription_t(gcDarkGray)},
      {87, new SolidBrushDescription_t(gcRed)},
      {88, new SolidBrushDescription_t(gcLightGray)},
      {89, new SolidBrushDescription_t(gcLightGray)},
      {90, new SolidBrushDescription_t(gcBlue)},
    };
    BrushTable_t table;
    for (auto const& [style, description] : sBrushArray) {
      // The first row of a number holds.
      std::unique_ptr<BrushDescriptionIntf_t const> owned(description);
      // emplace() leaves an existing row alone, and the description of a repeated number is then
      // deleted by its unique_ptr.
      table.emplace(BrushCache_t::BrushType_t(style), std::move(owned));
    }
    return table;
  }();
  return sBrushTable;
}

}  // namespace map_brush_cache

// The cache registers itself twice, as product listener and as scale listener. mRegistration is
// the last member, so both caches and the lookup are already built when the first notice can
// arrive.
BrushCache_t::BrushCache_t(tdb::ProductSelection_t const& selection, Scale_t const& scale)
    : mRegistration(selection, this, scale, this) {
  // The table's count and the header's array size are separate constants that must agree. A new
  // style 91 needs both raised to 92, as well as a row of its own.
  static_assert(map_brush_cache::gcStyleCount == gcStyleSlots && gcStyleSlots <= style_slots::gcNoSlot);
  // The merged lookup of a feature's styles (MAP_FeatureStyles.h) reads the point style
  // table without a test: whichever of the three caches is made first fills it.
  symbol_flat::Fill();
}

// Defined here because the header only declares the brush class, and the unique_ptr members need
// the full type to delete their brushes.
BrushCache_t::~BrushCache_t() = default;

// Reached from find() when the lookup has no made brush for the style. It is const but writes the
// mutable caches without a lock, so one cache must not serve two threads at the same time.
gdi::CoreGraphicsBrush_t const& BrushCache_t::MakeStandardBrush(BrushType_t style) const {
  map_brush_cache::BrushTable_t const& table = map_brush_cache::DayBrushTable();
  auto const row = table.find(style);
  // Numbers outside the table end up here too: -1 becomes 4294967295 in find(), misses the slot
  // range and has no row.
  if (row == table.end()) ::base::except::Assert_t("libs/MAP/MAP_BrushCache", static_cast<uint16_t>(__LINE__));
  // A row was found, so the style lies between 0 and 90 and at() stays within the 91 slots.
  std::unique_ptr<gdi::CoreGraphicsBrush_t>& slot = mStandardCache.at(static_cast<size_t>(style));
  slot.reset(row->second->CreateBrush());
  // Written only once the slot owns the brush. If CreateBrush() throws, the entry stays unmade and
  // the next find() tries again.
  mLookup[static_cast<size_t>(style)] = style_slots::Made(slot.get());
  return *slot;
}

// A miss makes nothing, unlike the lookup of a standard style: the caller gets custom_end() and
// has to build the brush itself.
BrushCache_t::const_iterator BrushCache_t::find(CustomBrush_t const& key) const { return mCustomCache.find(key); }

// Draw with the brush behind the returned iterator, since the caller's own pointer is empty after
// the call.
BrushCache_t::iterator BrushCache_t::insert(CustomBrush_t const& key, glo::AutoPtr<gdi::CoreGraphicsBrush_t>& brush) {
  return InsertKeepingFirst(mCustomCache, key, brush);
}

// Standard brushes come from the fixed day table and not from the product, so they stay valid and
// are kept.
void BrushCache_t::ProductUpdate() { ClearCustomCache(); }

// No standard brush is built from the screen size, so there is nothing to remake.
void BrushCache_t::ScreenSizeChanged() {}

void BrushCache_t::ScaleUpdated() {
  // The walk changes nothing. It checks that each key still has a brush, because a null one would
  // look like a hit to whoever calls find().
  for (auto const& [key, brush] : mCustomCache) BASE_ASSERT(brush != nullptr);
}

// References and iterators to custom brushes are invalid after this, so none may be held across a
// product change.
void BrushCache_t::ClearCustomCache() { mCustomCache.clear(); }

void BrushCache_t::ClearStandardCache() {
  // The lookup goes back to unmade before the brushes are destroyed, so it never holds the address
  // of a dead one. References handed out by find() earlier do dangle, and the next find() of a
  // style makes its brush anew.
  mLookup = style_slots::Unmade();
  for (std::unique_ptr<gdi::CoreGraphicsBrush_t>& brush : mStandardCache) brush.reset();
}

// Called for its side effect alone: it moves the building of the table ahead of the first drawing.
// No brush is made and no picture loaded, and a repeated call does nothing more.
void InitializeBrushTables() { map_brush_cache::DayBrushTable(); }

}  // namespace map
