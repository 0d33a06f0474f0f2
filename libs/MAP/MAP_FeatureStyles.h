// The styles one drawn feature asks for, in one lookup: its area brush, line pen and label
// font from a view's three caches and its point symbol's index from the point style table.
// The three style numbers take one range check together and the three slots one test
// (MAP_StyleSlots.h), and the symbol is two loads from the flat point style table, which
// every style cache fills when it is made (MAP_Symbol.h); anything else (a style not made
// yet, a number without a table row) goes through each cache's own find in turn, so every
// answer, every object made and every failed assertion is the one the separate lookups give.
#pragma once

#include <cstddef>
#include <cstdint>

#include "MAP_BrushCache.h"
#include "MAP_FontCache.h"
#include "MAP_PenCache.h"
#include "MAP_StyleSlots.h"
#include "MAP_Symbol.h"

namespace gdi {
class CoreGraphicsBrush_t;
class CoreGraphicsPen_t;
}  // namespace gdi

namespace map {

struct FeatureStyles_t {
  gdi::CoreGraphicsBrush_t const* brush;
  gdi::CoreGraphicsPen_t const* pen;
  gdi::Font_t const* font;
  int symbol;
};

// A feature's four style numbers prepared for drawing: made once, when the list of features
// that frames draw is made (a tile's features are read once and drawn frame after frame), so
// that each frame's lookup takes neither the range check nor the symbol's table loads. It holds
// the point symbol's index looked up already (the point style table does not change once it is
// filled) and each style number as its lookup slot in a byte: the number itself where a slot
// covers it, else the slot that no cache makes (MAP_StyleSlots.h), which sends the lookup to
// the separate finds with the number as given, kept beside.
class FeatureStyleKey_t {
 public:
  FeatureStyleKey_t(BrushCache_t::BrushType_t area, PenCache_t::PenType_t line, FontCache_t::FontType_t label,
                    unsigned short pointType, unsigned char pointSubtype);

  BrushCache_t::BrushType_t Area() const { return mArea; }
  PenCache_t::PenType_t Line() const { return mLine; }
  FontCache_t::FontType_t Label() const { return mLabel; }
  int Symbol() const { return mSymbol; }
  // The lookup slots of the three numbers.
  std::size_t AreaSlot() const { return mAreaSlot; }
  std::size_t LineSlot() const { return mLineSlot; }
  std::size_t LabelSlot() const { return mLabelSlot; }

 private:
  // What the lookup reads first, together.
  uint8_t mAreaSlot;
  uint8_t mLineSlot;
  uint8_t mLabelSlot;
  int32_t mSymbol;
  BrushCache_t::BrushType_t mArea;
  PenCache_t::PenType_t mLine;
  FontCache_t::FontType_t mLabel;
};

// The separate lookups, in the order brush, pen, font, and their answers with the symbol
// index given: each of the three slots is made afterwards, or the lookup of a style without a
// table row has failed its assertion. The style numbers come as the slot indexes (their 32
// bits, zero-extended). Gives the whole answer, so that the caller's loop holds nothing
// across the call but the symbol.
FeatureStyles_t MakeFeatureStyles(BrushCache_t const& brushes, PenCache_t const& pens, FontCache_t const& fonts,
                                  std::size_t area, std::size_t line, std::size_t label, int symbol);
// The same for a prepared feature, with its numbers as given and its symbol.
FeatureStyles_t MakeFeatureStyles(BrushCache_t const& brushes, PenCache_t const& pens, FontCache_t const& fonts,
                                  FeatureStyleKey_t const& key);

inline FeatureStyles_t FindFeatureStyles(BrushCache_t const& brushes, PenCache_t const& pens, FontCache_t const& fonts,
                                         BrushCache_t::BrushType_t area, PenCache_t::PenType_t line,
                                         FontCache_t::FontType_t label, unsigned short pointType,
                                         unsigned char pointSubtype) {
  std::size_t const a = static_cast<uint32_t>(area), l = static_cast<uint32_t>(line), f = static_cast<uint32_t>(label);
  static_assert((style_slots::gcSlots & (style_slots::gcSlots - 1)) == 0);
  // The point style table is filled: each of the three caches filled it when it was made.
  int const symbol = symbol_flat::Entry(pointType, pointSubtype);
  std::uintptr_t brush = style_slots::gcUnmade, pen = style_slots::gcUnmade, font = style_slots::gcUnmade;
  if ((a | l | f) < style_slots::gcSlots) [[likely]] {
    brush = brushes.LookupSlot(a), pen = pens.LookupSlot(l), font = fonts.LookupSlot(f);
  }
  // One test of the unmade bit for the three slots, so that the path that answers holds no
  // call.
  if (((brush | pen | font) & style_slots::gcUnmade) != 0) [[unlikely]] {
    return MakeFeatureStyles(brushes, pens, fonts, a, l, f, symbol);
  }
  return {reinterpret_cast<gdi::CoreGraphicsBrush_t const*>(brush), reinterpret_cast<gdi::CoreGraphicsPen_t const*>(pen),
          reinterpret_cast<gdi::Font_t const*>(font), symbol};
}

// The same answers for a prepared feature: the three slots by its bytes (a table covers every
// byte, so no range check), one test of their unmade bit, and its symbol.
inline FeatureStyles_t FindFeatureStyles(BrushCache_t const& brushes, PenCache_t const& pens, FontCache_t const& fonts,
                                         FeatureStyleKey_t const& key) {
  std::uintptr_t const brush = brushes.LookupSlot(key.AreaSlot()), pen = pens.LookupSlot(key.LineSlot()),
                       font = fonts.LookupSlot(key.LabelSlot());
  if (((brush | pen | font) & style_slots::gcUnmade) != 0) [[unlikely]] {
    return MakeFeatureStyles(brushes, pens, fonts, key);
  }
  return {reinterpret_cast<gdi::CoreGraphicsBrush_t const*>(brush), reinterpret_cast<gdi::CoreGraphicsPen_t const*>(pen),
          reinterpret_cast<gdi::Font_t const*>(font), key.Symbol()};
}

}  // namespace map
