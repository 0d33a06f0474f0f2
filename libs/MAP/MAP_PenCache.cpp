/*
 * Builds the standard map pens on demand and keeps them, with caller-supplied custom pens, for
 * reuse. Fixed prototypes give each style its dash or pattern, width and colour; MakeStandardPen
 * copies one, scales the width of styles that follow the map scale, stores the copy in the style's
 * slot and publishes its address in mLookup. The cache owns the standard pens, so a slot and its
 * lookup entry must change together. A scale change drops just the scaled pens, to be rebuilt by a
 * later MakeStandardPen, while a product change clears the custom pens and leaves the standard
 * ones.
 */
#include "MAP_PenCache.h"

#include <set>
#include <utility>

#include "BASE_Exception.h"
#include "GDI_Pen.h"
#include "MAP_Color.h"
#include "MAP_Utilities.h"
#include "MAP_Symbol.h"

namespace map {

namespace map_pen_cache {

// Style numbers run from 0 to 102.
constexpr size_t gcStyleCount = 103;

// The prototype of a style's pens: a dash, a width and a colour, or a pattern picture of
// the map's resource folder stroked at width 1 in the colour.
class PenDescription_t : public gdi::CoreGraphicsPen_t {
 public:
  PenDescription_t(gdi::CoreGraphicsLineDash_t const& dash, float width, gdi::Color_t const& color)
      : gdi::CoreGraphicsPen_t(dash, static_cast<double>(width), color) {}
  // No width is passed here, so a pattern pen has the width its base constructor gives it. No
  // style with a picture is in ZoomedPenList, so MakeStandardPen multiplies that width by 1.0.
  PenDescription_t(std::wstring const& image, gdi::Color_t const& color) : gdi::CoreGraphicsPen_t(image, color) {}
  ~PenDescription_t() override = default;
};

using PenTable_t = std::map<PenCache_t::PenType_t, std::unique_ptr<PenDescription_t const>>;

// The table is built on the first call and shared by every cache for the rest of the program. Its
// prototypes are const and are never handed out for drawing by this code: MakeStandardPen copies
// them, so scaling one cache's pens cannot alter another's.
PenTable_t const& DayPenTable() {
  // Initialising a function-local static runs once even when several threads arrive together, so
  // the lambda fills the table a single time.
  static PenTable_t const sPenTable = [] {
    // The row's number is the style's identity, and it is also the index of the pen's slot and
    // lookup entry. A new row therefore needs gcStyleCount and the class's slot count raised with
    // it. The raw pointers belong to nobody until the loop below wraps them; afterwards the table
    // owns the objects and this array merely still holds their addresses.
    std::pair<int32_t, PenDescription_t const*> const sPenArray[] = {
        {0, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 0.0f, gcTransparent)},
        {1, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 1.0f, gcBlack)},
        {2, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 1.0f, gdi::Color_t(0xFF0088FFu))},
        {3, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 4.0f, gcWhite)},
        {4, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 5.0f, gcBlack)},
        {5, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 0.5f, gcLightBrown)},
        {6, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 1.0f, gcLightGray)},
        {7, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 2.0f, gcWhite)},
        {8, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 4.0f, gcMediumGray)},
        {9, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 2.0f, gcWhite)},
        {10, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 3.0f, gcLightGray)},
        {11, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 3.0f, gcWhite)},
        {12, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 4.0f, gcMediumGray)},
        {13, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 1.5f, gcWhite)},
        {14, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Dash(), 3.0f, gcMediumGray)},
        {15, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 1.0f, gcMediumBlue)},
        {16, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 5.0f, gcWhite)},
        {17, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 7.0f, gcDarkGray)},
        {18, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 1.0f, gcLightBrown)},
        {19, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 5.0f, gcPastelYellow)},
        {20, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 7.0f, gcMediumGray)},
        {21, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 2.0f, gcMediumGray)},
        {22, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 1.5f, gcLightBrown)},
        {23, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 5.0f, gcGold)},
        {24, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 7.0f, gcMediumGray)},
        {25, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 5.0f, gcPastelRed)},
        {26, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 7.0f, gcMediumGray)},
        {27, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 3.0f, gcDarkGray)},
        {28, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Dash(), 2.0f, gcBrown)},
        {29, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 3.0f, gcWhite)},
        {30, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 1.0f, gcMediumGray)},
        {31, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 3.0f, gcWhite)},
        {32, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 5.0f, gcBlack)},
        {33, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Dash(), 1.0f, gcBlack)},
        {34, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 1.0f, gdi::Color_t(0xFF4C4C4Cu))},
        {35, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Dash(), 1.0f, gcBlack)},
        {36, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 1.0f, gcMediumDarkBlue)},
        {37, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 1.0f, gcLightRed)},
        {38, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 1.0f, gcBrown)},
        {39, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Dash(), 1.0f, gcMediumBlue)},
        {40, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 1.0f, gcBlack)},
        {41, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 1.0f, gcYellow)},
        {42, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 1.0f, gcRed)},
        {43, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 1.0f, gcBlack)},
        {44, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Dot(), 1.0f, gcBlack)},
        {45, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 1.0f, gcMarineMapMagenta)},
        {46, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 2.0f, gcBlack)},
        {47, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 1.0f, gcMarineMapBlue)},
        {48, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 1.0f, gcMediumGray)},
        {49, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 1.0f, gcBlack)},
        {50, new PenDescription_t(L"Brushes/generic_mrn_brdr_style.png", gcMarineMapPurple)},
        {51, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 1.0f, gcBlack)},
        {52, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 1.0f, gcMarineContour)},
        {53, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 1.0f, gcDarkBlue)},
        {54, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 1.0f, gcMarineGray)},
        {55, new PenDescription_t(L"Brushes/lg_dot_style.png", gcMarineResidential)},
        {56, new PenDescription_t(L"Brushes/ovrhd_cable_style.png", gcMarineLand)},
        {57, new PenDescription_t(L"Brushes/ovrhd_cable_style.png", gcMarineGray)},
        {58, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 3.0f, gcMarineBridge)},
        {59, new PenDescription_t(L"Brushes/generic_mrn_brdr_style.png", gcMarineMapPurple)},
        {60, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 1.0f, gcDarkBlue)},
        {61, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 1.0f, gcBlue)},
        {62, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 1.0f, gcLightBlue)},
        {63, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 1.0f, gcDarkGreen)},
        {64, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 1.0f, gcMarineFishingContour)},
        {65, new PenDescription_t(L"Brushes/sub_cable_style.png", gcMarineMapPurple)},
        {66, new PenDescription_t(L"Brushes/sub_pipeline_style.png", gcMarineMapPurple)},
        {67, new PenDescription_t(L"Brushes/fish_stakes_style.png", gcBlack)},
        {68, new PenDescription_t(L"Brushes/s_pipea_style.png", gcMarineMapPurple)},
        {69, new PenDescription_t(L"Brushes/sub_cable_brdr_style.png", gcMarineMapPurple)},
        {70, new PenDescription_t(L"Brushes/restrict_style.png", gcMarineMapPurple)},
        {71, new PenDescription_t(L"Brushes/restrict_style.png", gcRed)},
        {72, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 1.0f, gcBlack)},
        {73, new PenDescription_t(L"Brushes/intl_bndry_land_style.png", gcMarineMapPurple)},
        {74, new PenDescription_t(L"Brushes/sea_baseline_style.png", gcMarineMapPurple)},
        {75, new PenDescription_t(L"Brushes/seaward_limit_terr_style.png", gcMarineMapPurple)},
        {76, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 1.0f, gcMarineMapPurple)},
        {77, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 1.0f, gcMarineMapPurple)},
        {78, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 1.0f, gcMarineMapPurple)},
        {79, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 1.0f, gcMarineMapPurple)},
        {80, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 1.0f, gcMarineMapPurple)},
        {81, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 1.0f, gcBlack)},
        {82, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 1.0f, gcMarineMapPurple)},
        {83, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Dot(), 1.0f, gcRed)},
        {84, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 1.0f, gcRed)},
        {85, new PenDescription_t(L"Brushes/sm_dot_style.png", gcDarkGreen)},
        {86, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 1.0f, gcRed)},
        {87, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 1.0f, gcMarineMapPurple)},
        {88, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 1.0f, gcDarkBlue)},
        {89, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 1.0f, gcBlue)},
        {90, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 1.0f, gdi::Color_t(0xFF2855AFu))},
        {91, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Dot(), 1.0f, gcMediumGray)},
        {92, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 2.0f, gcCyan)},
        {93, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 2.0f, gcYellow)},
        {94, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 2.0f, gcYellow)},
        {95, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 2.0f, gcBlack)},
        {96, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Dash(), 2.0f, gcYellow)},
        {97, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 2.0f, gdi::Color_t(0xFFFF00FFu))},
        {98, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 2.0f, gcYellow)},
        {99, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Dot(), 2.0f, gdi::Color_t(0xFF800000u))},
        {100, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 2.0f, gcLightGray)},
        {101, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Dot(), 2.0f, gcDarkGray)},
        {102, new PenDescription_t(gdi::CoreGraphicsLineDash_t::Solid(), 2.0f, gcLightGray)},
    };
    PenTable_t table;
    for (auto const& [style, description] : sPenArray) {
      // The first row of a number holds.
      std::unique_ptr<PenDescription_t const> owned(description);
      // emplace does not replace an existing key. For a repeated number the later description is
      // freed, either with the rejected entry or when owned leaves scope, so nothing leaks.
      table.emplace(PenCache_t::PenType_t(style), std::move(owned));
    }
    // The map holds unique_ptr values and cannot be copied; returning the local by name moves it
    // or builds it in place.
    return table;
  }();
  return sPenTable;
}

// The styles whose pens follow the scale.
std::set<PenCache_t::PenType_t> const& ZoomedPenList() {
  static std::set<PenCache_t::PenType_t> const sPenList = [] {
    // The order of these numbers has no effect, since the set sorts them. A style left out keeps
    // its prototype width at every scale: 3 (width 4) is scaled, while 5 (width 0.5) and 27 (width
    // 3) are not.
    int32_t const sPenArray[] = {25, 23, 19, 31, 3, 7, 11, 16, 26, 24, 20, 32, 4, 8, 12, 17, 30, 28, 29, 13, 14};
    std::set<PenCache_t::PenType_t> list;
    for (int32_t style : sPenArray) list.insert(PenCache_t::PenType_t(style));
    return list;
  }();
  return sPenList;
}

// The constructor and ScaleUpdated both go through this function, so equal pixel scales give equal
// multipliers and ScaleUpdated can detect an unchanged one by plain comparison. The result depends
// on nothing but the pixel scale.
float ZoomMultiplier(double pixelScale) { return CalculateZoomMultiplier(pixelScale, 1.0, 3.0, 0.25, 826.0); }

}  // namespace map_pen_cache

// The multiplier is computed from the scale argument and not from mRegistration, so it does not
// need the registration to exist yet. No pen is made here; the slots are filled by later calls of
// MakeStandardPen.
PenCache_t::PenCache_t(tdb::ProductSelection_t const& selection, Scale_t const& scale, bool flag)
    : mZoomMultiplier(map_pen_cache::ZoomMultiplier(scale.PixelScale())), mRegistration(selection, this, scale, this) {
  static_cast<void>(flag);
  // The first test ties the style numbers to the slot arrays, so that styles 0 to 102 each have a
  // slot. The second keeps every real index, at most gcStyleSlots - 1, below gcNoSlot, so the
  // marker can never be mistaken for a style.
  static_assert(map_pen_cache::gcStyleCount == gcStyleSlots && gcStyleSlots <= style_slots::gcNoSlot);
  // The merged lookup of a feature's styles (MAP_FeatureStyles.h) reads the point style
  // table without a test: whichever of the three caches is made first fills it.
  symbol_flat::Fill();
}

PenCache_t::~PenCache_t() = default;

// Always builds a new pen, even when the slot already holds one; the old pen is then destroyed and
// pointers to it become invalid. The returned pointer is not owned by the caller and lasts until
// the style is made again, removed or cleared, or the cache is destroyed. Although const, the
// method changes the slot and the lookup.
gdi::CoreGraphicsPen_t const* PenCache_t::MakeStandardPen(PenType_t style) const {
  map_pen_cache::PenTable_t const& table = map_pen_cache::DayPenTable();
  auto const row = table.find(style);
  // row is dereferenced further down, so a style without a prototype must not get past this point.
  if (row == table.end()) ::base::except::Assert_t("libs/MAP/MAP_PenCache", static_cast<uint16_t>(__LINE__));
  std::set<PenType_t> const& zoomed = map_pen_cache::ZoomedPenList();
  double const factor = zoomed.count(style) != 0 ? static_cast<double>(mZoomMultiplier) : 1.0;
  // A copy of the prototype: dash, width, colour and the shared pattern.
  auto pen = std::make_unique<gdi::CoreGraphicsPen_t>(static_cast<gdi::CoreGraphicsPen_t const&>(*row->second));
  // With a multiplier of 0.5, style 3 goes from width 4 to 2, while style 5 has factor 1.0 and
  // stays at 0.5. The factor is applied to a fresh copy each time, so repeated rebuilding does not
  // compound it.
  pen->SetWidth(pen->Width() * factor);
  std::unique_ptr<gdi::CoreGraphicsPen_t>& slot = mStandardCache.at(static_cast<size_t>(style));
  slot = std::move(pen);
  // The address is read from slot because pen is empty after the move. This must follow the
  // assignment, which has just destroyed any pen the old lookup entry referred to.
  mLookup[static_cast<size_t>(style)] = style_slots::Made(slot.get());
  return slot.get();
}

// Searches the custom pens alone; standard pens are reached by style number through their slots.
PenCache_t::const_iterator PenCache_t::find(CustomPen_t const& key) const { return mCustomCache.find(key); }

// The pen is stored as the caller made it: mZoomMultiplier is not applied here, and ScaleUpdated
// does not touch custom pens. Any scaling has to be part of what the caller builds and of the key.
PenCache_t::iterator PenCache_t::insert(CustomPen_t const& key, glo::AutoPtr<gdi::CoreGraphicsPen_t>& pen) {
  return InsertKeepingFirst(mCustomCache, key, pen);
}

// The next MakeStandardPen for this style builds it again with the multiplier then in force.
// Removing a style that has no pen is harmless.
void PenCache_t::RemovePen(PenType_t const& style) {
  auto const slot = static_cast<uint32_t>(style);
  // The cast to unsigned lets one comparison reject both ends: a style of -1 becomes 4294967295
  // and is ignored like any number past the last slot.
  if (slot >= mStandardCache.size()) return;
  // The entry is marked unmade before the pen is freed, so the lookup never refers to a destroyed
  // pen.
  mLookup[slot] = style_slots::gcUnmade;
  mStandardCache[slot].reset();
}

// Standard pens can stay, as they are derived from the fixed prototypes and the multiplier,
// neither of which depends on the product selection.
void PenCache_t::ProductUpdate() { ClearCustomCache(); }

// Nothing to drop: the multiplier is derived from the pixel scale, and a change of that is handled
// in ScaleUpdated.
void PenCache_t::ScreenSizeChanged() {}

// The new multiplier is stored before any pen is dropped, so a pen made afterwards uses the
// current scale. Pointers to pens of the zoomed styles become invalid here, while those of the
// other styles remain good.
void PenCache_t::ScaleUpdated() {
  float const old = mZoomMultiplier;
  mZoomMultiplier = map_pen_cache::ZoomMultiplier(mRegistration.Scale().PixelScale());
  // A multiplier that is not a number never equals the old one.
  if (old == mZoomMultiplier) return;
  for (PenType_t style : map_pen_cache::ZoomedPenList()) RemovePen(style);
}

void PenCache_t::ClearCustomCache() { mCustomCache.clear(); }

// Unlike ScaleUpdated this drops every style, zoomed or not, and leaves the multiplier alone. As
// in RemovePen, the lookup is reset before the pens are freed.
void PenCache_t::ClearStandardCache() {
  mLookup = style_slots::Unmade();
  for (std::unique_ptr<gdi::CoreGraphicsPen_t>& pen : mStandardCache) pen.reset();
}

// Calling this early moves the cost of building both tables away from the first pen request. It is
// optional and can be repeated, because the tables otherwise build themselves on first use and are
// built just once.
void InitializePenTables() {
  map_pen_cache::DayPenTable();
  map_pen_cache::ZoomedPenList();
}

}  // namespace map
