// The drawing layer's colour: a 32-bit ARGB value (0xAARRGGBB, not premultiplied) with
// its ready platform colour, so that pens, brushes and text hand it to the drawing
// context without converting it each time.
#pragma once

#include <cstdint>

#include "CG_Context.h"

namespace gdi {

// A pixel word of bitmaps and DIB sections: 0xAARRGGBB, premultiplied.
using PixelWord_t = uint32_t;

class Color_t {
 public:
  // Opaque black.
  Color_t() : Color_t(0xFF000000u) {}
  Color_t(unsigned int value) : mValue(value) { CreateCGColor(); }  // NOLINT: a value converts
  Color_t(uint8_t red, uint8_t green, uint8_t blue) : Color_t(MakeARGB(255, red, green, blue)) {}
  // Alpha first.
  Color_t(uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue) : Color_t(MakeARGB(alpha, red, green, blue)) {}
  Color_t(unsigned int rgb, uint8_t alpha) : Color_t((static_cast<unsigned int>(alpha) << 24) | (rgb & 0xFFFFFFu)) {}
  Color_t(const Color_t& other, uint8_t alpha) : Color_t(other.mValue, alpha) {}
  // The pixel's colour bytes; its alpha, or 255 minus it with `invertAlpha`.
  Color_t(PixelWord_t pixel, bool invertAlpha)
      : Color_t(invertAlpha ? (pixel & 0xFFFFFFu) | ((255u - (pixel >> 24)) << 24) : pixel) {}
  Color_t(const Color_t&) = default;
  Color_t& operator=(const Color_t&) = default;

  static unsigned int MakeARGB(uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue) {
    return ((static_cast<unsigned int>(alpha) << 24) + (static_cast<unsigned int>(red) << 16)) |
           (static_cast<unsigned int>(green) << 8) | blue;
  }

  // Makes the platform colour anew from the value.
  void CreateCGColor();
  // Opaque, whatever the alpha was.
  void SetFromCOLORREF(unsigned int rgb) {
    mValue = rgb | 0xFF000000u;
    CreateCGColor();
  }
  // The value without alpha, 0x00RRGGBB.
  unsigned int GetCOLORREF() const { return mValue & 0xFFFFFFu; }

  uint8_t GetRed() const { return static_cast<uint8_t>(mValue >> 16); }
  uint8_t GetGreen() const { return static_cast<uint8_t>(mValue >> 8); }
  uint8_t GetBlue() const { return static_cast<uint8_t>(mValue); }
  uint8_t GetAlpha() const { return static_cast<uint8_t>(mValue >> 24); }
  uint8_t GetR() const { return GetRed(); }
  uint8_t GetG() const { return GetGreen(); }
  uint8_t GetB() const { return GetBlue(); }
  uint8_t GetA() const { return GetAlpha(); }
  float Red() const { return GetRed() / 255.0f; }
  float Green() const { return GetGreen() / 255.0f; }
  float Blue() const { return GetBlue() / 255.0f; }
  float Alpha() const { return GetAlpha() / 255.0f; }

  const unsigned int& GetValue() const { return mValue; }
  bool Equals(const Color_t& other) const { return mValue == other.mValue; }

  // The platform colour (sRGB channels from 0 to 1, not premultiplied).
  const cg::Rgba_t& CGColor() const { return mNative; }
  operator const cg::Rgba_t&() const { return mNative; }  // NOLINT: the native colour
  operator PixelWord_t() const { return mValue; }         // NOLINT: the pixel word

 private:
  unsigned int mValue;
  cg::Rgba_t mNative;
};

}  // namespace gdi
