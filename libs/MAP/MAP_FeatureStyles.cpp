#include "MAP_FeatureStyles.h"

#include "BASE_Exception.h"

namespace map {

namespace style_slots {

void UntaggableAddress() { ::base::except::Assert_t("libs/MAP/MAP_FeatureStyles", static_cast<uint16_t>(__LINE__)); }

}  // namespace style_slots

int MakeFeatureStyles(BrushCache_t const& brushes, PenCache_t const& pens, FontCache_t const& fonts, std::size_t area,
                      std::size_t line, std::size_t label, unsigned short pointType, unsigned char pointSubtype) {
  static_cast<void>(brushes.find(BrushCache_t::BrushType_t(static_cast<int32_t>(static_cast<uint32_t>(area)))));
  static_cast<void>(pens.find(PenCache_t::PenType_t(static_cast<int32_t>(static_cast<uint32_t>(line)))));
  static_cast<void>(fonts.find(FontCache_t::FontType_t(static_cast<int32_t>(static_cast<uint32_t>(label)))));
  return LookupDefaultSymbolImage(pointType, pointSubtype);
}

}  // namespace map
