/*
 * Turns a feature's style numbers into byte slots once, and answers the lookups that the inline
 * FindFeatureStyles cannot finish from the slots alone.
 */
#include "MAP_FeatureStyles.h"

#include "BASE_Exception.h"

namespace map {

namespace style_slots {

void UntaggableAddress() { ::base::except::Assert_t("libs/MAP/MAP_FeatureStyles", static_cast<uint16_t>(__LINE__)); }

}  // namespace style_slots

namespace {

// Each cache's slots must end at or before gcNoSlot, or the slot that means no style would name a
// real one.
static_assert(BrushCache_t::gcStyleSlots <= style_slots::gcNoSlot);
static_assert(PenCache_t::gcStyleSlots <= style_slots::gcNoSlot);
static_assert(FontCache_t::gcStyleSlots <= style_slots::gcNoSlot);
static_assert(style_slots::gcSlots == 256, "a prepared feature's slot byte indexes the tables unchecked");

// The lookup slot of a style number: the number where a slot covers it, else the slot no
// cache makes.
uint8_t FeatureStylesSlotOf(int32_t number) {
  // The unsigned cast sends negatives past the range too: -1 becomes 0xFFFFFFFF and gets gcNoSlot.
  auto const slot = static_cast<uint32_t>(number);
  return static_cast<uint8_t>(slot < style_slots::gcNoSlot ? slot : style_slots::gcNoSlot);
}

}  // namespace

FeatureStyleKey_t::FeatureStyleKey_t(BrushCache_t::BrushType_t area, PenCache_t::PenType_t line,
                                     FontCache_t::FontType_t label, unsigned short pointType,
                                     unsigned char pointSubtype)
    : mAreaSlot(FeatureStylesSlotOf(area)),
      mLineSlot(FeatureStylesSlotOf(line)),
      mLabelSlot(FeatureStylesSlotOf(label)),
      mSymbol(LookupDefaultSymbolImage(pointType, pointSubtype)),
      mArea(area),
      mLine(line),
      mLabel(label) {}

FeatureStyles_t MakeFeatureStyles(BrushCache_t const& brushes, PenCache_t const& pens, FontCache_t const& fonts,
                                  FeatureStyleKey_t const& key) {
  // A braced list is evaluated left to right, which keeps the finds in the order brush, pen, font.
  return {&brushes.find(key.Area()), pens.find(key.Line()), fonts.find(key.Label()), key.Symbol()};
}

FeatureStyles_t MakeFeatureStyles(BrushCache_t const& brushes, PenCache_t const& pens, FontCache_t const& fonts,
                                  std::size_t area, std::size_t line, std::size_t label, int symbol) {
  FeatureStyles_t styles;
  // Narrowing to 32 bits and then to int32_t restores the number's sign: 0xFFFFFFFF becomes -1
  // again, so find sees the number as it was given.
  styles.brush = &brushes.find(BrushCache_t::BrushType_t(static_cast<int32_t>(static_cast<uint32_t>(area))));
  styles.pen = pens.find(PenCache_t::PenType_t(static_cast<int32_t>(static_cast<uint32_t>(line))));
  styles.font = fonts.find(FontCache_t::FontType_t(static_cast<int32_t>(static_cast<uint32_t>(label))));
  styles.symbol = symbol;
  return styles;
}

}  // namespace map
