// The label fonts of one map view: the sixteen standard label styles, sized from the
// process-wide label font table in the map font's family, and fonts derived from the
// view's base font by a size code; each made on first use and kept until the owner empties
// the cache (a product change, a font change).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "GDI_Font.h"
#include "GLO_NonCopyable.h"
#include "GLO_SmartPtr.h"
#include "MAP_StyleSlots.h"

namespace gdi {
class RenderIntf_t;
struct Size_t;
}  // namespace gdi

namespace map {

class FontCache_t : public glo::NonCopyable_t {
 public:
  // A standard label style, 0 to 15; 16 marks a font derived from the base font.
  enum FontType_t : int32_t {};
  static constexpr FontType_t gcDerivedFont = FontType_t(16);
  // Slots of the standard cache, one per style number.
  static constexpr std::size_t gcStyleSlots = 16;

  // Ordered by style, then by size code; the size code counts only for derived fonts.
  struct FontDescriptor_t {
    FontDescriptor_t(int32_t sizeCode, FontType_t style) : mSizeCode(sizeCode), mStyle(style) {}
    bool operator<(FontDescriptor_t const& other) const {
      return mStyle != other.mStyle ? mStyle < other.mStyle : mSizeCode < other.mSizeCode;
    }
    int32_t mSizeCode;
    FontType_t mStyle;
  };

  // Empty, with the base description "Verdana" at 12 points.
  FontCache_t();
  virtual ~FontCache_t();

  // The font of the standard style in the map font's family; a style without a table row
  // (16 included) is a failed assertion. Font errors of the drawing layer pass.
  gdi::Font_t const* find(FontType_t const& style) const {
    // Drawing asks for a font per label: a cached one is one load from the cache itself.
    auto const slot = static_cast<uint32_t>(style);
    if (slot < style_slots::gcSlots) [[likely]] {
      std::uintptr_t const made = mLookup[slot];
      if ((made & style_slots::gcUnmade) == 0) [[likely]] return reinterpret_cast<gdi::Font_t const*>(made);
    }
    return MakeStandardFont(style);
  }
  // The lookup slot of a style number below style_slots::gcSlots (see MAP_StyleSlots.h).
  std::uintptr_t LookupSlot(std::size_t slot) const { return mLookup[slot]; }
  // The standard font of the descriptor's style, or for a derived descriptor the base font
  // at 1.2 times its size for size code 4, 0.7 times for 2 and 0.9 times for any other.
  gdi::Font_t const* find(FontDescriptor_t const& descriptor) const;
  // The typographic size of the text in the descriptor's font, which stays selected in the
  // drawing interface.
  void GetTextDimensions(std::wstring const& text, FontDescriptor_t const& descriptor, gdi::RenderIntf_t& render,
                         gdi::Size_t& size) const;

  // Empties both caches and takes the description as the base description.
  void UpdateFont(gdi::FontDescription_t const& description);
  // The same with the map font's current description.
  void UpdateFont();
  // Derived fonts go with the product; standard ones stay.
  void ProductUpdate();
  void ClearCustomCache();
  void ClearStandardCache();

 private:
  gdi::Font_t const* MakeStandardFont(FontType_t style) const;

  // By style number, held in the cache object so that a hit reads no other block; empty
  // slots are not made yet.
  mutable std::array<glo::SmartPtr_t<gdi::Font_t>, gcStyleSlots> mStandardCache;
  // The made fonts' addresses by style number, as the lookups read them.
  mutable style_slots::Table_t mLookup = style_slots::Unmade();
  mutable std::map<FontDescriptor_t, glo::SmartPtr_t<gdi::Font_t>> mCustomCache;
  gdi::FontDescription_t mBaseDescription;
};

// Builds the label font table unless it is built.
void InitializeFontTable();

}  // namespace map
