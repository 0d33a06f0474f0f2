/*
 * Defines the palette constants and three lookup tables made from them: day colours by code, light
 * replacements and buoy replacements. Each table is a function-local static map, filled on its
 * first call and returned by reference, so the Initialize functions merely bring that first call
 * forward. The tables copy palette values, so a first call must come after the constants here are
 * constructed, which matters to code that runs during the static initialisation of another source
 * file. Callers pick a light or buoy entry through ColorReplacementTable and run its Replace on
 * pixels. An unknown code fails an assertion for day colours but falls back to entry 0 for lights
 * and buoys.
 */
#include "MAP_Color.h"

#include <map>
#include <utility>

#include "BASE_Exception.h"

namespace map {

// The four-argument form takes alpha first, then red, green and blue; the one-argument form below
// packs the same order as 0xAARRGGBB.
const gdi::Color_t gcTransparent(0, 0x00, 0x00, 0x00);
const gdi::Color_t gcBlack(0xFF000000u);
const gdi::Color_t gcBlue(0xFF0000FFu);
const gdi::Color_t gcBrown(0xFF967346u);
const gdi::Color_t gcCyan(0xFF00FFFFu);
const gdi::Color_t gcDarkGray(0xFF404040u);
const gdi::Color_t gcDarkGreen(0xFF006000u);
const gdi::Color_t gcDarkBlue(0xFF000080u);
const gdi::Color_t gcLightBlue(0xFF8CB1D7u);
const gdi::Color_t gcLightBrown(0xFFB99466u);
const gdi::Color_t gcLightGray(0xFFC0C0C0u);
const gdi::Color_t gcLightGreen(0xFFB9D7AAu);
const gdi::Color_t gcLightRed(0xFFFFC8C8u);
const gdi::Color_t gcLightYellow(0xFFFFFFE6u);
const gdi::Color_t gcMediumBlue(0xFF3C9DFFu);
const gdi::Color_t gcMediumDarkBlue(0xFF0080FFu);
const gdi::Color_t gcMediumGray(0xFF808080u);
const gdi::Color_t gcRed(0xFFFF0000u);
const gdi::Color_t gcVeryLightGray(0xFFEBEBEBu);
const gdi::Color_t gcWhite(0xFFFFFFFFu);
const gdi::Color_t gcYellow(0xFFFFFF00u);
const gdi::Color_t gcPeach(0xFFFFF0D2u);
const gdi::Color_t gcMediumGreen(0xFF00FF00u);
// Red climbs 00, 55, 7B, A5, CE from 1 to 5, so a higher number is a paler blue. The
// gcG2DarkIsoDepth set runs the other way, darkening from 8B9DCB to 364874.
const gdi::Color_t gcBlueDepth1(0xFF00BFFFu);
const gdi::Color_t gcBlueDepth2(0xFF55D5FFu);
const gdi::Color_t gcBlueDepth3(0xFF7BE8FFu);
const gdi::Color_t gcBlueDepth4(0xFFA5F3FFu);
const gdi::Color_t gcBlueDepth5(0xFFCEFFFFu);
const gdi::Color_t gcDarkBlueDepth1(0xFF3333CCu);
const gdi::Color_t gcDarkBlueDepth2(0xFF0000CCu);
const gdi::Color_t gcDarkBlueDepth3(0xFF333399u);
const gdi::Color_t gcDarkBlueDepth4(0xFF003399u);
const gdi::Color_t gcDarkBlueDepth5(0xFF000099u);
const gdi::Color_t gcG2Intertidal(0xFF98C064u);
// Each step adds 0x10 to red and green while blue stays FF: A0A0FF, B0B0FF and so on up to E0E0FF.
const gdi::Color_t gcG2IsoDepth1(0xFFA0A0FFu);
const gdi::Color_t gcG2IsoDepth2(0xFFB0B0FFu);
const gdi::Color_t gcG2IsoDepth3(0xFFC0C0FFu);
const gdi::Color_t gcG2IsoDepth4(0xFFD0D0FFu);
const gdi::Color_t gcG2IsoDepth5(0xFFE0E0FFu);
const gdi::Color_t gcG2DarkIntertidal(0xFF5A6A42u);
const gdi::Color_t gcG2DarkIsoDepth1(0xFF8B9DCBu);
const gdi::Color_t gcG2DarkIsoDepth2(0xFF6F82B1u);
const gdi::Color_t gcG2DarkIsoDepth3(0xFF5A6D9Bu);
const gdi::Color_t gcG2DarkIsoDepth4(0xFF495B87u);
const gdi::Color_t gcG2DarkIsoDepth5(0xFF364874u);
const gdi::Color_t gcG2StillWater(0xFFADC1E8u);
const gdi::Color_t gcMarineMapGrey(0xFFC8C8C8u);
const gdi::Color_t gcMarineMapBlue(0xFF0090FCu);
// Used by day code 2 and by the light and buoy tables, so a change here shows in all three. Its
// 00C800 differs from the buoy placeholder 00FF00, so a pixel already painted with it is not
// matched again.
const gdi::Color_t gcMarineMapGreen(0xFF00C800u);
const gdi::Color_t gcMarineMapLighterBlue(0xFFA0F0FCu);
const gdi::Color_t gcMarineMapRed(0xFFFC3840u);
const gdi::Color_t gcMarineMapMagenta(0xFFE400E4u);
const gdi::Color_t gcMarineMapYellow(0xFFFCDC00u);
const gdi::Color_t gcMarineMapOrange(0xFFFC6800u);
const gdi::Color_t gcMarineMapLightBlue(0xFF78E4FCu);
const gdi::Color_t gcMarineMapDarkBrown(0xFF784400u);
const gdi::Color_t gcMarineMapLightestBlue(0xFFC8FCFCu);
const gdi::Color_t gcMarineMapLightGreen(0xFFC0F0BCu);
const gdi::Color_t gcMarineMapLightMagenta(0xFFFCB4FCu);
const gdi::Color_t gcMarineMapLightBrown(0xFFDCD494u);
const gdi::Color_t gcMarineMapPurple(0xFFB900AAu);
const gdi::Color_t gcMarineGray(0xFF5A5A5Au);
const gdi::Color_t gcMarineResidential(0xFF008000u);
const gdi::Color_t gcMarineContour(0xFF907000u);
const gdi::Color_t gcMarineLand(0xFFE8E064u);
const gdi::Color_t gcMarineLandUrban(0xFFD8A850u);
const gdi::Color_t gcMarineBridge(0xFF807040u);
const gdi::Color_t gcMarineFishingContour(0xFF87A4A4u);
const gdi::Color_t gcMarineNightGray(0xFF3B3B3Bu);
const gdi::Color_t gcMarineResidentialNight(0xFF005300u);
const gdi::Color_t gcMarineLandNight(0xFF746A32u);
const gdi::Color_t gcMarineLandUrbanNight(0xFF614526u);
const gdi::Color_t gcMarineBridgeNight(0xFF3C341Cu);
const gdi::Color_t gcDarkDarkGreen(0xFF005A00u);
const gdi::Color_t gcLightBlueGreen(0xFF008080u);
const gdi::Color_t gcLightBlueGray(0xFF91B1C4u);
const gdi::Color_t gcOrange(0xFFFF8000u);
const gdi::Color_t gcMediumLightYellow(0xFFFFFFB0u);
const gdi::Color_t gcMediumDarkGreen(0xFF00A000u);
const gdi::Color_t gcViolet(0xFF8040C0u);
const gdi::Color_t gcAmber(0xFFC09040u);
const gdi::Color_t gcGold(0xFFFAAA2Du);
const gdi::Color_t gcPastelYellow(0xFFFFF578u);
const gdi::Color_t gcPastelRed(0xFFFF8080u);
// Alpha 150 of 255 is about 59 percent opacity, so what lies beneath still shows through.
const gdi::Color_t gcSelectionGray(150, 0x00, 0x00, 0x00);
const gdi::Color_t gcSelectionBlue(0xFF3875D7u);
const gdi::Color_t gcSubselectionColor(225, 0xFF, 0x90, 0x00);
const gdi::Color_t gcMeasurementAreaFill(64, 0xFF, 0xC0, 0xFF);
const gdi::Color_t gcMeasurementClosingLine(224, 0xDC, 0xB4, 0xDC);
const gdi::Color_t gcOverlaySelectionFill(128, 0x80, 0xC0, 0xFF);
const gdi::Color_t gcOverlaySelectionStroke(150, 0x00, 0x00, 0x00);
const gdi::Color_t gcOverlaySelectionClosingLine(128, 0x80, 0xC0, 0xFF);
const gdi::Color_t gcOverlayCoverageFill(32, 0x4A, 0x00, 0x00);
const gdi::Color_t gcMiscAreaColor(0xFF647786u);
const gdi::Color_t gcMiscAreaNightColor(0xFF3F485Au);
const gdi::Color_t gcNamedTrailColor(0xFF2800AFu);
const gdi::Color_t gcBubbleBackgroundFillColor(192, 0xFF, 0xC0, 0xFF);

namespace map_color {

using DayColorTable_t = std::map<unsigned char, gdi::Color_t>;
using LightColorTable_t = std::map<unsigned char, ColorReplacementTable_t::LightColors_t>;
using BuoyColorTable_t = std::map<unsigned char, ColorReplacementTable_t::BouyColors_t>;

DayColorTable_t const& DayColorTable() {
  // Several codes share a colour (17, 18 and 19 are gcBlue, 8 and 16 are gcBlack), so a colour
  // cannot be turned back into its code.
  static std::pair<unsigned char, gdi::Color_t> const sColorArray[] = {
      {0, gcMarineMapGrey},         {1, gcMarineMapBlue},         {2, gcMarineMapGreen},
      {3, gcMarineMapLighterBlue},  {4, gcMarineMapRed},          {5, gcMarineMapMagenta},
      {6, gcMarineMapYellow},       {7, gcMarineMapOrange},       {8, gcBlack},
      {9, gcMarineMapLightBlue},    {10, gcMarineMapDarkBrown},   {11, gcMarineMapLightestBlue},
      {12, gcMarineMapLightGreen},  {13, gcMarineMapLightMagenta}, {14, gcMarineMapLightBrown},
      {15, gcWhite},                {16, gcBlack},                {17, gcBlue},
      {18, gcBlue},                 {19, gcBlue},                 {20, gcWhite},
  };
  // The first member of each pair is the key, not its place in the array, so pairs may be
  // reordered. A code must appear once, because the map keeps a single entry per key and drops the
  // others silently.
  static DayColorTable_t const sTable(std::begin(sColorArray), std::end(sColorArray));
  return sTable;
}

LightColorTable_t const& LightColorTable() {
  // Each entry lists the replacements for FF00FF, 0000FF and 800000, in that order. Codes 1 to 8
  // differ only in the first; the other two become black and white. Entry 0 must stay, as unknown
  // codes fall back to it.
  static std::pair<unsigned char, ColorReplacementTable_t::LightColors_t> const sLightArray[] = {
    {0, {gcTransparent, gcTransparent, gcTransparent}},
    {1, {gcRed, gcBlack, gcWhite}},
    {2, {gcMarineMapGreen, gcBlack, gcWhite}},
    {3, {gcWhite, gcBlack, gcWhite}},
    {4, {gcBlue, gcBlack, gcWhite}},
    {5, {gcYellow, gcBlack, gcWhite}},
    {6, {gcViolet, gcBlack, gcWhite}},
    {7, {gcAmber, gcBlack, gcWhite}},
    {8, {gcOrange, gcBlack, gcWhite}},
  };
  static LightColorTable_t const sTable(std::begin(sLightArray), std::end(sLightArray));
  return sTable;
}

BuoyColorTable_t const& BuoyColorTable() {
  // Each entry lists the replacements for the yellow, cyan, red and green placeholders, in that
  // order. Code 13, for example, turns FFFF00 and 00FF00 black, and 00FFFF and FF0000 yellow.
  // Swapping two values in a row repaints different parts of the symbol without any error.
  static std::pair<unsigned char, ColorReplacementTable_t::BouyColors_t> const sBuoyArray[] = {
    {0, {gcWhite, gcWhite, gcWhite, gcWhite}},
    {1, {gcRed, gcRed, gcRed, gcRed}},
    {2, {gcMarineMapGreen, gcMarineMapGreen, gcMarineMapGreen, gcMarineMapGreen}},
    {3, {gcYellow, gcYellow, gcYellow, gcYellow}},
    {4, {gcWhite, gcWhite, gcWhite, gcWhite}},
    {5, {gcBlack, gcBlack, gcBlack, gcBlack}},
    {6, {gcBlack, gcBlack, gcYellow, gcYellow}},
    {7, {gcWhite, gcWhite, gcRed, gcRed}},
    {8, {gcBlack, gcBlack, gcRed, gcRed}},
    {9, {gcWhite, gcWhite, gcMarineMapGreen, gcMarineMapGreen}},
    {10, {gcRed, gcRed, gcYellow, gcYellow}},
    {11, {gcRed, gcRed, gcMarineMapGreen, gcMarineMapGreen}},
    {12, {gcOrange, gcOrange, gcOrange, gcOrange}},
    {13, {gcBlack, gcYellow, gcYellow, gcBlack}},
    {14, {gcYellow, gcYellow, gcBlack, gcBlack}},
    {15, {gcYellow, gcBlack, gcBlack, gcYellow}},
    {16, {gcRed, gcRed, gcWhite, gcWhite}},
    {17, {gcMarineMapGreen, gcRed, gcRed, gcMarineMapGreen}},
    {18, {gcRed, gcMarineMapGreen, gcMarineMapGreen, gcRed}},
    {19, {gcBlack, gcRed, gcRed, gcBlack}},
    {20, {gcYellow, gcBlack, gcBlack, gcYellow}},
    {21, {gcMarineMapGreen, gcMarineMapGreen, gcRed, gcRed}},
    {22, {gcBlack, gcBlack, gcWhite, gcWhite}},
    {23, {gcWhite, gcWhite, gcOrange, gcOrange}},
    {24, {gcOrange, gcOrange, gcWhite, gcWhite}},
    {25, {gcMarineMapGreen, gcMarineMapGreen, gcWhite, gcWhite}},
    {26, {gcWhite, gcWhite, gcWhite, gcWhite}},
    {27, {gcOrange, gcOrange, gcBlack, gcBlack}},
    {28, {gcBlue, gcBlue, gcBlue, gcBlue}},
    {29, {gcBlue, gcBlue, gcWhite, gcWhite}},
    {30, {gcRed, gcYellow, gcYellow, gcRed}},
    {31, {gcRed, gcOrange, gcOrange, gcRed}},
    {32, {gcYellow, gcYellow, gcRed, gcRed}},
    {33, {gcWhite, gcMarineMapGreen, gcMarineMapGreen, gcWhite}},
    {34, {gcRed, gcWhite, gcWhite, gcRed}},
    {35, {gcMarineMapGreen, gcWhite, gcWhite, gcMarineMapGreen}},
    {36, {gcWhite, gcWhite, gcBlack, gcBlack}},
    {37, {gcWhite, gcRed, gcRed, gcWhite}},
    {38, {gcBlack, gcBlack, gcOrange, gcOrange}},
    {39, {gcRed, gcRed, gcBlack, gcBlack}},
    {40, {gcMarineMapGreen, gcMarineMapGreen, gcYellow, gcYellow}},
    {41, {gcBlack, gcBlack, gcMarineMapGreen, gcMarineMapGreen}},
    {42, {gcBlack, gcWhite, gcWhite, gcBlack}},
    {43, {gcWhite, gcBlack, gcBlack, gcWhite}},
    {44, {gcYellow, gcYellow, gcWhite, gcWhite}},
    {45, {gcRed, gcMarineMapGreen, gcMarineMapGreen, gcYellow}},
    {46, {gcLightGray, gcLightGray, gcLightGray, gcLightGray}},
    {47, {gcOrange, gcOrange, gcYellow, gcYellow}},
  };
  static BuoyColorTable_t const sTable(std::begin(sBuoyArray), std::end(sBuoyArray));
  return sTable;
}

// Returns a reference into the table, so the table must outlive the result; the static tables
// passed here do, and being const they never move their entries.
template <typename Table_t>
typename Table_t::mapped_type const& EntryOrFirst(Table_t const& table, unsigned char code) {
  auto const found = table.find(code);
  // Light codes end at 8, so light code 9 gives entry 0; buoy codes end at 47, so 48 does the
  // same. Without an entry 0, at() would throw std::out_of_range.
  return found != table.end() ? found->second : table.at(0);
}

}  // namespace map_color

gdi::Color_t LookupColor(unsigned char code) {
  map_color::DayColorTable_t const& table = map_color::DayColorTable();
  auto const found = table.find(code);
  // The dereference that follows relies on the assertion not returning, since found is then the
  // end iterator.
  if (found == table.end()) ::base::except::Assert_t("libs/MAP/MAP_Color", static_cast<uint16_t>(__LINE__));
  return found->second;
}

// Replaces the alpha rather than scaling it: alpha 128 with gcSelectionGray gives 128, not a share
// of its 150.
gdi::Color_t AlphaColor(unsigned char alpha, gdi::Color_t color) {
  return gdi::Color_t(alpha, color.GetRed(), color.GetGreen(), color.GetBlue());
}

// The returned reference is dropped; the call matters only for filling the static table. Later
// calls find it filled and do nothing more.
void InitializeColorTables() { map_color::DayColorTable(); }

uint32_t ColorReplacementTable_t::LightColors_t::Replace(uint32_t pixel) const {
  // The mask drops alpha, so a placeholder matches at any opacity, and the result carries the
  // entry's alpha instead of the pixel's: with light code 1, 0x80FF00FF becomes 0xFFFF0000. Run
  // this once per source pixel. With light code 4 the light turns into 0000FF, itself a
  // placeholder, and a second pass would make it black.
  switch (pixel & 0xFFFFFFu) {
    case 0xFF00FFu: return mLight;
    case 0x0000FFu: return mBlue;
    case 0x800000u: return mDarkRed;
    default: return pixel;
  }
}

uint32_t ColorReplacementTable_t::BouyColors_t::Replace(uint32_t pixel) const {
  // As with lights, alpha is ignored for the match and taken from the entry. Results can again
  // equal placeholders: with buoy code 13, 00FFFF becomes FFFF00, which a second pass would turn
  // black. A light already painted gcRed or gcYellow would match here too, so the order of light
  // and buoy replacement on one pixel matters.
  switch (pixel & 0xFFFFFFu) {
    case 0xFFFF00u: return mYellow;
    case 0x00FFFFu: return mCyan;
    case 0xFF0000u: return mRed;
    case 0x00FF00u: return mGreen;
    default: return pixel;
  }
}

ColorReplacementTable_t::LightColors_t const& ColorReplacementTable_t::LightColors(unsigned char code) const {
  return map_color::EntryOrFirst(map_color::LightColorTable(), code);
}

ColorReplacementTable_t::BouyColors_t const& ColorReplacementTable_t::BouyColors(unsigned char code) const {
  return map_color::EntryOrFirst(map_color::BuoyColorTable(), code);
}

// The object holds no data; its lookups read the two static tables, so building it does not fill
// them.
ColorReplacementTable_t const& ColorReplacementTable() {
  static ColorReplacementTable_t const sTable;
  return sTable;
}

void InitializeColorReplacementTable() {
  // These two calls do the real work, so that the first symbol drawn does not pay for filling the
  // tables.
  map_color::LightColorTable();
  map_color::BuoyColorTable();
  ColorReplacementTable();
}

}  // namespace map
