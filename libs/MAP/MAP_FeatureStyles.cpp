#include "MAP_FeatureStyles.h"

#include "BASE_Exception.h"

namespace map {

namespace style_slots {

void UntaggableAddress() { ::base::except::Assert_t("libs/MAP/MAP_FeatureStyles", static_cast<uint16_t>(__LINE__)); }

}  // namespace style_slots

FeatureStyles_t MakeFeatureStyles(BrushCache_t const& brushes, PenCache_t const& pens, FontCache_t const& fonts,
                                  std::size_t area, std::size_t line, std::size_t label, int symbol) {
  FeatureStyles_t styles;
  styles.brush = &brushes.find(BrushCache_t::BrushType_t(static_cast<int32_t>(static_cast<uint32_t>(area))));
  styles.pen = pens.find(PenCache_t::PenType_t(static_cast<int32_t>(static_cast<uint32_t>(line))));
  styles.font = fonts.find(FontCache_t::FontType_t(static_cast<int32_t>(static_cast<uint32_t>(label))));
  styles.symbol = symbol;
  return styles;
}

}  // namespace map
