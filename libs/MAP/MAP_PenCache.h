// The line pens of map lines for one map view: standard pens by line style number, made
// on first use from the process-wide day pen table (a dash, width and palette colour, or a
// small pattern picture), with the pens of the zoomed styles widened or narrowed by a
// multiplier that follows the view's scale, and custom pens that the drawing code makes
// from the selected product's own styles and leaves here until the product changes.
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
class CoreGraphicsPen_t;
}

namespace map {

class PenCache_t : public tdb::ProductSelectionListener_t, public ScaleListener_t, public glo::NonCopyable_t {
 public:
  // A standard line style, 0 to 102.
  enum PenType_t : int32_t {};
  // Slots of the standard cache, one per style number.
  static constexpr std::size_t gcStyleSlots = 103;

  // The key of a custom pen: type code, subtype code and two qualifiers, compared in turn.
  struct CustomPen_t {
    CustomPen_t(unsigned short type, unsigned char subtype, bool first, bool second)
        : mType(type), mSubtype(subtype), mFirst(first), mSecond(second) {}
    bool operator<(CustomPen_t const& other) const {
      if (mType != other.mType) return mType < other.mType;
      if (mSubtype != other.mSubtype) return mSubtype < other.mSubtype;
      if (mFirst != other.mFirst) return mFirst < other.mFirst;
      return mSecond < other.mSecond;
    }
    unsigned short mType;
    unsigned char mSubtype;
    bool mFirst;
    bool mSecond;
  };

  using CustomCache_t = std::map<CustomPen_t, std::unique_ptr<gdi::CoreGraphicsPen_t>>;
  using const_iterator = CustomCache_t::const_iterator;
  using iterator = CustomCache_t::iterator;

  // Takes the multiplier of the scale's pixel scale and registers with both, which must
  // outlive the cache. The flag is accepted and not used.
  PenCache_t(tdb::ProductSelection_t const& selection, Scale_t const& scale, bool flag);
  ~PenCache_t() override;

  // The pen of the style, made on first use. A zoomed style's pen lives until a scale
  // update changes the multiplier, any other until ClearStandardCache(). A style without a
  // table row is a failed assertion.
  gdi::CoreGraphicsPen_t const* find(PenType_t const& style) const {
    // Drawing asks for a pen per line: a cached one is one load from the cache itself.
    auto const slot = static_cast<uint32_t>(style);
    if (slot < style_slots::gcSlots) [[likely]] {
      std::uintptr_t const made = mLookup[slot];
      if ((made & style_slots::gcUnmade) == 0) [[likely]] return reinterpret_cast<gdi::CoreGraphicsPen_t const*>(made);
    }
    return MakeStandardPen(style);
  }
  // The lookup slot of a style number below style_slots::gcSlots (see MAP_StyleSlots.h).
  std::uintptr_t LookupSlot(std::size_t slot) const { return mLookup[slot]; }
  // The custom entry of the key, or custom_end().
  const_iterator find(CustomPen_t const& key) const;
  const_iterator custom_end() const { return mCustomCache.end(); }
  // Takes the pen over (the pointer is empty afterwards) as it is, not zoomed; a key cached
  // already keeps its pen and the new one is destroyed.
  iterator insert(CustomPen_t const& key, glo::AutoPtr<gdi::CoreGraphicsPen_t>& pen);
  // Deletes the style's cached pen, if there is one.
  void RemovePen(PenType_t const& style);

  // The product changed: custom pens belong to the old one.
  void ProductUpdate() override;
  void ScreenSizeChanged() override;
  // Takes the new multiplier; when it differs, the zoomed styles' pens are dropped.
  void ScaleUpdated() override;

  void ClearCustomCache();
  void ClearStandardCache();

 private:
  gdi::CoreGraphicsPen_t const* MakeStandardPen(PenType_t style) const;

  // By style number, held in the cache object so that a hit reads no other block; empty
  // slots are not made yet.
  mutable std::array<std::unique_ptr<gdi::CoreGraphicsPen_t>, gcStyleSlots> mStandardCache;
  // The made pens' addresses by style number, as the lookups read them.
  mutable style_slots::Table_t mLookup = style_slots::Unmade();
  CustomCache_t mCustomCache;
  float mZoomMultiplier;
  // Last: registered once the multiplier is known, and gone before the pens are.
  StyleCacheRegistration_t mRegistration;
};

// Builds the day pen table (loading its pattern pictures) unless it is built.
void InitializePenTables();

}  // namespace map
