// Point symbols: the index of a map point's symbol in the point-symbol image list (0 to
// 292 for the fixed images), from the point style table by type and subtype, the chart's
// own symbol codes (override table), the colour of a marine light, the tide and current
// stations of marine charts, and the buoy and light tables of the NOAA and IALA buoyage
// conventions. The tables are built once (thread-safe) and read without locks.
#pragma once

#include <atomic>
#include <cstdint>

#include "GDI_Geometry.h"
#include "GLO_Optional.h"
#include "GLO_SmartPtr.h"

namespace gdi {
class DynamicImageListItem_t;
}  // namespace gdi

namespace mpl {
class Map_t;
struct Point_t;
}  // namespace mpl

namespace map {

class ImageList_t;

// The override table's index for a chart's local symbol code; 0 when the code overrides
// nothing.
int LookupOverrideSymbolImage(unsigned int code);
namespace symbol_flat {

// The point style table flattened for drawing, which looks up a symbol per point: the rows of
// 256 subtypes' indexes (rows of equal contents held once) in one array, and for every one of
// the 65,536 types the start of its row there, so that a symbol is two loads with no range
// check (every type from gcTypes on has the outer default row; the table has no rows there).
// Filled from the point style table once, on its first use or when a style cache is made;
// gUnfilled is gcUnfilled until then and 0 once every entry is written (published with
// release, read with acquire). Until then every type leads to row 0, of zero entries (the
// entries are read and written as atomics, so a read before the fill is no data race).
constexpr unsigned gcTypes = 0x200;
constexpr unsigned gcMaxRows = 128;
constexpr unsigned gcSubtypes = 256;
constexpr uint32_t gcUnfilled = 1;
// The two arrays in one object, so that a loop of lookups holds one address for both.
struct Table_t {
  // By type, the index of its row's first entry in entries.
  uint16_t rowStart[0x10000];
  int16_t entries[gcMaxRows * gcSubtypes];
};
extern Table_t gTable;
extern std::atomic<uint32_t> gUnfilled;

// The type and subtype's entry as it stands: filled, or 0.
inline int Entry(unsigned short type, unsigned char subtype) {
  unsigned const start = std::atomic_ref<uint16_t>(gTable.rowStart[type]).load(std::memory_order_relaxed);
  return std::atomic_ref<int16_t>(gTable.entries[start + subtype]).load(std::memory_order_relaxed);
}

// Fills the table (once, thread-safe; afterwards a test of a static flag). The brush, pen and
// font caches call it when made, so that the merged lookup of MAP_FeatureStyles.h, which
// takes the three, reads the table without testing gUnfilled.
void Fill();
// Fills the table, then looks up.
int FirstLookup(unsigned short type, unsigned char subtype);
// The two-level point style table itself, which the flat table is made from (for the tests
// that hold the two against each other).
int PlainLookup(unsigned short type, unsigned char subtype);

}  // namespace symbol_flat

// The point style table's index.
inline int LookupDefaultSymbolImage(unsigned short type, unsigned char subtype) {
  if (symbol_flat::gUnfilled.load(std::memory_order_acquire) != 0) [[unlikely]] {
    return symbol_flat::FirstLookup(type, subtype);
  }
  return symbol_flat::Entry(type, subtype);
}
// The index in the NOAA or the IALA buoy and light table.
int LookupNoaaSymbolImage(unsigned short type, unsigned char subtype);
int LookupIALASymbolImage(unsigned short type, unsigned char subtype);

// The index of a point of a map from the fixed tables, as the symbol lookup takes it when
// the image list has no symbol of its own for the point: a marine light by its sectors and
// colour, the chart's symbol code, the stations of marine series 29 and 31, else the point
// style table.
int LookupStaticSymbolImage(mpl::Map_t const& map, mpl::Point_t const& point);
// The same from the map's series and the point's local symbol code (unset: none).
int LookupStaticSymbolImage(mpl::Point_t const& point, uint8_t series, glo::Optional_t<unsigned int> const& localSymbol);

// The symbol index of a point of a map: the image list's own made image when it has one
// for the point, else the fixed tables (LookupStaticSymbolImage).
int LookupSymbolImage(mpl::Map_t const& map, mpl::Point_t const& point, ImageList_t& imageList);

// A point's symbol index with a shared reference to its image, both from the list given:
// the images a list makes for its points lie at indexes of that list only.
class Symbol_t {
 public:
  Symbol_t(mpl::Map_t const& map, mpl::Point_t const& point, ImageList_t& imageList);
  ~Symbol_t();
  Symbol_t(Symbol_t const& other);
  Symbol_t& operator=(Symbol_t const& other) = delete;

  int Index() const { return mIndex; }
  // The image's item; empty when the index lies beyond the list.
  glo::SmartPtr_t<gdi::DynamicImageListItem_t> const& Image() const { return mImage; }
  // The image's size (base::except::Assert_t without an image).
  gdi::Size_t Size() const;

 private:
  ImageList_t& mImageList;
  int mIndex;
  glo::SmartPtr_t<gdi::DynamicImageListItem_t> mImage;
};

// Builds the point style, override and NOAA tables ahead of use; the IALA table is built by
// its first lookup.
void InitializeSymbolTables();

}  // namespace map
