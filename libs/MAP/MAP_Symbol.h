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

// The point style table flattened for drawing, which looks up a symbol per point: for each
// type below gcTypes the row of its 256 subtypes' indexes (rows of equal contents held
// once), the outer default row for every type from gcTypes on (the table has no rows
// there). Until the table is filled from the point style table (once, on its first use)
// every type's entry is a row of negative entries, so that a lookup may read its row before
// it tests the ready flag (and fills the table when the flag is not set yet); each entry is
// published after its row, and read without a lock.
constexpr unsigned gcTypes = 0x200;
constexpr unsigned gcMaxRows = 128;
struct Table_t {
  // By type, the row itself; entry gcTypes: the outer default row.
  int16_t const* rowOf[gcTypes + 1];
};
extern Table_t gTable;
// Set once gTable is filled.
extern std::atomic<bool> gReady;

// The type's row as it stands: filled, or the unfilled row.
inline int16_t const* Row(unsigned short type) {
  unsigned const t = type < gcTypes ? type : gcTypes;
  return std::atomic_ref<int16_t const*>(gTable.rowOf[t]).load(std::memory_order_acquire);
}

// Builds the tables (once, thread-safe), then looks up.
int FirstLookup(unsigned short type, unsigned char subtype);
// The two-level point style table itself, which the flat table is made from (for the tests
// that hold the two against each other).
int PlainLookup(unsigned short type, unsigned char subtype);

}  // namespace symbol_flat

// The point style table's index.
// The ready flag first, so that the branch does not wait for the row's loads (the merged
// lookup of MAP_FeatureStyles.h tests the index it reads instead).
inline int LookupDefaultSymbolImage(unsigned short type, unsigned char subtype) {
  if (!symbol_flat::gReady.load(std::memory_order_acquire)) [[unlikely]] return symbol_flat::FirstLookup(type, subtype);
  return symbol_flat::Row(type)[subtype];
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

// A point's symbol index with a shared reference to its image, taken from the calling
// thread's map image list (the list given serves only the index lookup).
class Symbol_t {
 public:
  Symbol_t(mpl::Map_t const& map, mpl::Point_t const& point, ImageList_t& imageList);
  ~Symbol_t();
  Symbol_t(Symbol_t const& other);
  Symbol_t& operator=(Symbol_t const& other) = delete;

  int Index() const { return mIndex; }
  // The image's item; empty when the index lies beyond the thread's list.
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
