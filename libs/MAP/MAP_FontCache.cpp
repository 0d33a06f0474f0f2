/*
 * Turns a label style or a derived-font descriptor into a font that the cache owns. A standard
 * style takes its size from the table, a derived one scales the base description, and both are
 * kept for the next request. Standard fonts are recorded twice, in the owning slots and in the
 * address table that the inline find reads, and the two must change together. A returned pointer
 * is good until its cache is cleared.
 */
#include "MAP_FontCache.h"

#include <utility>

#include "BASE_Exception.h"
#include "GDI_RenderIntf.h"
#include "MAP_Font.h"
#include "MAP_Symbol.h"

namespace map {

namespace map_font_cache {

enum SizeUnit_t : uint32_t { ePoints = 0, ePercent = 1 };

// One label style's size: points, or a percentage of 14 points.
struct FontDescription_t {
  SizeUnit_t unit;
  int32_t size;
  bool underline;
};

constexpr float gcPercentBase = 14.0f;
// Label styles run from 0 to 15.
constexpr size_t gcStyleCount = 16;

using FontTable_t = std::map<FontCache_t::FontType_t, FontDescription_t>;

FontTable_t const& FontTable() {
  static FontTable_t const theFontTable = [] {
    std::pair<int32_t, FontDescription_t> const theFontArray[] = {
        {0, {ePercent, 100, false}}, {1, {ePoints, 11, false}},   {2, {ePoints, 10, false}},
        {3, {ePoints, 9, false}},    {4, {ePercent, 117, false}}, {5, {ePercent, 83, false}},
        {6, {ePercent, 158, false}}, {7, {ePercent, 100, false}}, {8, {ePercent, 100, false}},
        {9, {ePercent, 83, false}},  {10, {ePercent, 75, false}}, {11, {ePercent, 100, false}},
        {12, {ePercent, 83, false}}, {13, {ePercent, 100, false}}, {14, {ePercent, 75, false}},
        {15, {ePercent, 75, true}},
    };
    FontTable_t table;
    for (auto const& [style, row] : theFontArray) table.emplace(FontCache_t::FontType_t(style), row);
    return table;
  }();
  return theFontTable;
}

float SizeInPoints(FontDescription_t const& row) {
  // Style 4 is 117 percent, so 117 * 14 / 100 gives 16.38 points; style 1 is in points and stays
  // 11.
  return row.unit == ePercent ? static_cast<float>(row.size) * gcPercentBase / 100.0f : static_cast<float>(row.size);
}

float DerivedFactor(int32_t sizeCode) {
  // With the first base size of 12 points, code 4 gives 14.4, code 2 gives 8.4 and any other code
  // 10.8.
  switch (sizeCode) {
    case 4: return 1.2f;
    case 2: return 0.7f;
    default: return 0.9f;
  }
}

}  // namespace map_font_cache

FontCache_t::FontCache_t() : mBaseDescription(L"Verdana", 12.0) {
  static_assert(map_font_cache::gcStyleCount == gcStyleSlots && gcStyleSlots <= style_slots::gcNoSlot);
  // The merged lookup of a feature's styles (MAP_FeatureStyles.h) reads the point style
  // table without a test: whichever of the three caches is made first fills it.
  symbol_flat::Fill();
}

FontCache_t::~FontCache_t() = default;

gdi::Font_t const* FontCache_t::MakeStandardFont(FontType_t style) const {
  map_font_cache::FontTable_t const& table = map_font_cache::FontTable();
  auto const row = table.find(style);
  if (row == table.end()) ::base::except::Assert_t("libs/MAP/MAP_FontCache", static_cast<uint16_t>(__LINE__));
  // The family comes from the process-wide map font, not from mBaseDescription, so a description
  // passed to UpdateFont changes derived fonts but not the family used here.
  gdi::FontDescription_t const description(Font().Get().name,
                                           static_cast<double>(map_font_cache::SizeInPoints(row->second)));
  glo::SmartPtr_t<gdi::Font_t> font(new gdi::Font_t(description));
  font->SetUnderline(row->second.underline);
  glo::SmartPtr_t<gdi::Font_t>& slot = mStandardCache.at(static_cast<size_t>(style));
  // The slot takes ownership before the address is published in mLookup. If making the font
  // throws, both stay as they were and the next find tries again.
  slot = font;
  mLookup[static_cast<size_t>(style)] = style_slots::Made(slot.Get());
  return slot.Get();
}

void FontCache_t::GetTextDimensions(std::wstring const& text, FontDescriptor_t const& descriptor,
                                    gdi::RenderIntf_t& render, gdi::Size_t& size) const {
  render.SetFont(*find(descriptor));
  size = render.MeasureString(text, gdi::RenderIntf_t::sbTypographic);
}

gdi::Font_t const* FontCache_t::find(FontDescriptor_t const& descriptor) const {
  if (descriptor.mStyle != gcDerivedFont) return find(descriptor.mStyle);
  // The key holds the size code, not the size: codes 1 and 3 both scale by 0.9 but get a font
  // each.
  auto const cached = mCustomCache.find(descriptor);
  if (cached != mCustomCache.end()) return cached->second.Get();
  float const size = static_cast<float>(mBaseDescription.size) * map_font_cache::DerivedFactor(descriptor.mSizeCode);
  glo::SmartPtr_t<gdi::Font_t> font(
      new gdi::Font_t(gdi::FontDescription_t(mBaseDescription.name, static_cast<double>(size))));
  auto const [entry, inserted] = mCustomCache.emplace(descriptor, font);
  if (!inserted) ::base::except::Assert_t("libs/MAP/MAP_FontCache", static_cast<uint16_t>(__LINE__));
  return entry->second.Get();
}

void FontCache_t::UpdateFont(gdi::FontDescription_t const& description) {
  // Derived fonts were scaled from the old base description, so they must go when it changes;
  // emptying the standard cache makes those styles read the map font's family again.
  ClearCustomCache();
  ClearStandardCache();
  mBaseDescription = description;
}

void FontCache_t::UpdateFont() { UpdateFont(Font().Get()); }

void FontCache_t::ProductUpdate() { ClearCustomCache(); }

void FontCache_t::ClearCustomCache() { mCustomCache.clear(); }

void FontCache_t::ClearStandardCache() {
  // The addresses are reset before the fonts are released, so the table never holds the address of
  // a font already let go.
  mLookup = style_slots::Unmade();
  for (glo::SmartPtr_t<gdi::Font_t>& font : mStandardCache) font = glo::SmartPtr_t<gdi::Font_t>();
}

void InitializeFontTable() { map_font_cache::FontTable(); }

}  // namespace map
