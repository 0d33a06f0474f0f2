// The fill brushes of map areas for one map view: standard brushes by area style number,
// made on first use from the process-wide day brush table (a palette colour or a tiled
// texture picture), and custom brushes that the drawing code makes from the selected
// product's own styles and leaves here under a type and subtype key until the product
// changes.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "GLO_AutoPtr.h"
#include "GLO_NonCopyable.h"
#include "MAP_Scale.h"
#include "MAP_StyleSlots.h"
#include "MAP_StyleCacheRegistration.h"
#include "TDB_ProductDir.h"

namespace gdi {
class CoreGraphicsBrush_t;
}

namespace map {

class BrushCache_t : public tdb::ProductSelectionListener_t, public ScaleListener_t, public glo::NonCopyable_t {
 public:
  // A standard area style, 0 to 90; 72 has no brush.
  enum BrushType_t : int32_t {};
  // Slots of the standard cache, one per style number.
  static constexpr std::size_t gcStyleSlots = 91;

  // The key of a custom brush: type code, then subtype code.
  struct CustomBrush_t {
    CustomBrush_t(unsigned short type, unsigned char subtype) : mType(type), mSubtype(subtype) {}
    bool operator<(CustomBrush_t const& other) const {
      return mType != other.mType ? mType < other.mType : mSubtype < other.mSubtype;
    }
    unsigned short mType;
    unsigned char mSubtype;
  };

  using CustomCache_t = std::map<CustomBrush_t, std::unique_ptr<gdi::CoreGraphicsBrush_t>>;
  using const_iterator = CustomCache_t::const_iterator;
  using iterator = CustomCache_t::iterator;

  // Registers with both; neither is owned and both must outlive the cache.
  BrushCache_t(tdb::ProductSelection_t const& selection, Scale_t const& scale);
  ~BrushCache_t() override;

  // The brush of the style, made on first use and kept until ClearStandardCache(); a style
  // without a table row is a failed assertion.
  gdi::CoreGraphicsBrush_t const& find(BrushType_t const& style) const {
    // Drawing asks for a brush per area: a cached one is one load from the cache itself.
    auto const slot = static_cast<uint32_t>(style);
    if (slot < style_slots::gcSlots) [[likely]] {
      std::uintptr_t const made = mLookup[slot];
      if ((made & style_slots::gcUnmade) == 0) [[likely]] return *reinterpret_cast<gdi::CoreGraphicsBrush_t const*>(made);
    }
    return MakeStandardBrush(style);
  }
  // The lookup slot of a style number below style_slots::gcSlots (see MAP_StyleSlots.h).
  std::uintptr_t LookupSlot(std::size_t slot) const { return mLookup[slot]; }
  // The custom entry of the key, or custom_end().
  const_iterator find(CustomBrush_t const& key) const;
  const_iterator custom_end() const { return mCustomCache.end(); }
  // Takes the brush over (the pointer is empty afterwards); a key cached already keeps its
  // brush and the new one is destroyed.
  iterator insert(CustomBrush_t const& key, glo::AutoPtr<gdi::CoreGraphicsBrush_t>& brush);

  // The product changed: custom brushes belong to the old one.
  void ProductUpdate() override;
  void ScreenSizeChanged() override;
  // Brushes do not depend on the scale: both caches stay.
  void ScaleUpdated() override;

  void ClearCustomCache();
  void ClearStandardCache();

 private:
  gdi::CoreGraphicsBrush_t const& MakeStandardBrush(BrushType_t style) const;

  // By style number, held in the cache object so that a hit reads no other block; empty
  // slots are not made yet.
  mutable std::array<std::unique_ptr<gdi::CoreGraphicsBrush_t>, gcStyleSlots> mStandardCache;
  // The made brushes' addresses by style number, as the lookups read them.
  mutable style_slots::Table_t mLookup = style_slots::Unmade();
  CustomCache_t mCustomCache;
  // Last, so that the cache leaves its listeners before its brushes go.
  StyleCacheRegistration_t mRegistration;
};

// Builds the day brush table unless it is built.
void InitializeBrushTables();

}  // namespace map
