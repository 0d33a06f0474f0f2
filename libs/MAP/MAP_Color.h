// The colours of map drawing: the named palette the brush, pen and symbol tables take
// their colours from, the day colour table addressed by a small colour code, and the
// replacement table that turns the placeholder colours of buoy and light symbol images
// into the colours of a real buoy or light. All of it is built once and read-only after.
#pragma once

#include <cstdint>

#include "GDI_Color.h"

namespace map {

// The named palette, opaque unless the name says otherwise (gcTransparent, the
// selection, measurement, overlay and bubble colours carry their own alpha).
extern const gdi::Color_t gcTransparent;
extern const gdi::Color_t gcBlack;
extern const gdi::Color_t gcBlue;
extern const gdi::Color_t gcBrown;
extern const gdi::Color_t gcCyan;
extern const gdi::Color_t gcDarkGray;
extern const gdi::Color_t gcDarkGreen;
extern const gdi::Color_t gcDarkBlue;
extern const gdi::Color_t gcLightBlue;
extern const gdi::Color_t gcLightBrown;
extern const gdi::Color_t gcLightGray;
extern const gdi::Color_t gcLightGreen;
extern const gdi::Color_t gcLightRed;
extern const gdi::Color_t gcLightYellow;
extern const gdi::Color_t gcMediumBlue;
extern const gdi::Color_t gcMediumDarkBlue;
extern const gdi::Color_t gcMediumGray;
extern const gdi::Color_t gcRed;
extern const gdi::Color_t gcVeryLightGray;
extern const gdi::Color_t gcWhite;
extern const gdi::Color_t gcYellow;
extern const gdi::Color_t gcPeach;
extern const gdi::Color_t gcMediumGreen;
extern const gdi::Color_t gcBlueDepth1;
extern const gdi::Color_t gcBlueDepth2;
extern const gdi::Color_t gcBlueDepth3;
extern const gdi::Color_t gcBlueDepth4;
extern const gdi::Color_t gcBlueDepth5;
extern const gdi::Color_t gcDarkBlueDepth1;
extern const gdi::Color_t gcDarkBlueDepth2;
extern const gdi::Color_t gcDarkBlueDepth3;
extern const gdi::Color_t gcDarkBlueDepth4;
extern const gdi::Color_t gcDarkBlueDepth5;
extern const gdi::Color_t gcG2Intertidal;
extern const gdi::Color_t gcG2IsoDepth1;
extern const gdi::Color_t gcG2IsoDepth2;
extern const gdi::Color_t gcG2IsoDepth3;
extern const gdi::Color_t gcG2IsoDepth4;
extern const gdi::Color_t gcG2IsoDepth5;
extern const gdi::Color_t gcG2DarkIntertidal;
extern const gdi::Color_t gcG2DarkIsoDepth1;
extern const gdi::Color_t gcG2DarkIsoDepth2;
extern const gdi::Color_t gcG2DarkIsoDepth3;
extern const gdi::Color_t gcG2DarkIsoDepth4;
extern const gdi::Color_t gcG2DarkIsoDepth5;
extern const gdi::Color_t gcG2StillWater;
extern const gdi::Color_t gcMarineMapGrey;
extern const gdi::Color_t gcMarineMapBlue;
extern const gdi::Color_t gcMarineMapGreen;
extern const gdi::Color_t gcMarineMapLighterBlue;
extern const gdi::Color_t gcMarineMapRed;
extern const gdi::Color_t gcMarineMapMagenta;
extern const gdi::Color_t gcMarineMapYellow;
extern const gdi::Color_t gcMarineMapOrange;
extern const gdi::Color_t gcMarineMapLightBlue;
extern const gdi::Color_t gcMarineMapDarkBrown;
extern const gdi::Color_t gcMarineMapLightestBlue;
extern const gdi::Color_t gcMarineMapLightGreen;
extern const gdi::Color_t gcMarineMapLightMagenta;
extern const gdi::Color_t gcMarineMapLightBrown;
extern const gdi::Color_t gcMarineMapPurple;
extern const gdi::Color_t gcMarineGray;
extern const gdi::Color_t gcMarineResidential;
extern const gdi::Color_t gcMarineContour;
extern const gdi::Color_t gcMarineLand;
extern const gdi::Color_t gcMarineLandUrban;
extern const gdi::Color_t gcMarineBridge;
extern const gdi::Color_t gcMarineFishingContour;
extern const gdi::Color_t gcMarineNightGray;
extern const gdi::Color_t gcMarineResidentialNight;
extern const gdi::Color_t gcMarineLandNight;
extern const gdi::Color_t gcMarineLandUrbanNight;
extern const gdi::Color_t gcMarineBridgeNight;
extern const gdi::Color_t gcDarkDarkGreen;
extern const gdi::Color_t gcLightBlueGreen;
extern const gdi::Color_t gcLightBlueGray;
extern const gdi::Color_t gcOrange;
extern const gdi::Color_t gcMediumLightYellow;
extern const gdi::Color_t gcMediumDarkGreen;
extern const gdi::Color_t gcViolet;
extern const gdi::Color_t gcAmber;
extern const gdi::Color_t gcGold;
extern const gdi::Color_t gcPastelYellow;
extern const gdi::Color_t gcPastelRed;
extern const gdi::Color_t gcSelectionGray;
extern const gdi::Color_t gcSelectionBlue;
extern const gdi::Color_t gcSubselectionColor;
extern const gdi::Color_t gcMeasurementAreaFill;
extern const gdi::Color_t gcMeasurementClosingLine;
extern const gdi::Color_t gcOverlaySelectionFill;
extern const gdi::Color_t gcOverlaySelectionStroke;
extern const gdi::Color_t gcOverlaySelectionClosingLine;
extern const gdi::Color_t gcOverlayCoverageFill;
extern const gdi::Color_t gcMiscAreaColor;
extern const gdi::Color_t gcMiscAreaNightColor;
extern const gdi::Color_t gcNamedTrailColor;
extern const gdi::Color_t gcBubbleBackgroundFillColor;

// The day colour table's colour of the code (0 to 20); any other code is a failed assertion.
gdi::Color_t LookupColor(unsigned char code);
// The colour's red, green and blue with the given alpha.
gdi::Color_t AlphaColor(unsigned char alpha, gdi::Color_t color);
// Builds the day colour table unless it is built.
void InitializeColorTables();

// Buoy and light symbol images carry placeholder pixels of fixed colours; a navigation
// aid's light and buoy colour codes pick the colours that replace them. A pixel whose
// stored red, green and blue equal a placeholder exactly becomes the entry's full ARGB
// value (a transparent entry erases it); any other pixel stays as it is.
class ColorReplacementTable_t {
 public:
  // Replacements for the light placeholders FF00FF (the light), 0000FF and 800000.
  struct LightColors_t {
    LightColors_t(gdi::Color_t const& light, gdi::Color_t const& blue, gdi::Color_t const& darkRed)
        : mLight(light.GetValue()), mBlue(blue.GetValue()), mDarkRed(darkRed.GetValue()) {}
    // The pixel (0xAARRGGBB) with a light placeholder replaced.
    uint32_t Replace(uint32_t pixel) const;
    uint32_t mLight;
    uint32_t mBlue;
    uint32_t mDarkRed;
  };
  // Replacements for the buoy body placeholders FFFF00, 00FFFF, FF0000 and 00FF00.
  struct BouyColors_t {
    BouyColors_t(gdi::Color_t const& yellow, gdi::Color_t const& cyan, gdi::Color_t const& red,
                 gdi::Color_t const& green)
        : mYellow(yellow.GetValue()), mCyan(cyan.GetValue()), mRed(red.GetValue()), mGreen(green.GetValue()) {}
    // The pixel (0xAARRGGBB) with a buoy placeholder replaced.
    uint32_t Replace(uint32_t pixel) const;
    uint32_t mYellow;
    uint32_t mCyan;
    uint32_t mRed;
    uint32_t mGreen;
  };

  // The entry of the code; a code without one gives the entry of code 0 (all transparent).
  LightColors_t const& LightColors(unsigned char code) const;
  // The entry of the code; a code without one gives the entry of code 0 (all white).
  BouyColors_t const& BouyColors(unsigned char code) const;
};

// The process-wide replacement table.
ColorReplacementTable_t const& ColorReplacementTable();
// Builds the light table, then the buoy table, unless they are built, and the
// process-wide replacement table.
void InitializeColorReplacementTable();

}  // namespace map
