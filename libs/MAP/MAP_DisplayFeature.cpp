/*
 * Constructs display entries, taking the label by value and moving it in, so a temporary string is
 * not copied.
 */
#include "MAP_DisplayFeature.h"

#include <utility>

namespace map {

DisplayFeature_t::DisplayFeature_t(DisplayFeatureType_t type, mpl::Items_t item, std::wstring name, int imageIndex,
                                   bool value)
    : mType(type), mItem(item), mName(std::move(name)), mImageIndex(imageIndex), mValue(value) {}

// Copies the sub-entries, so later changes to the caller's vector do not reach this entry.
DisplayFeature_t::DisplayFeature_t(DisplayFeatureType_t type, mpl::Items_t item,
                                   std::vector<DisplayFeature_t> const& subTypes, std::wstring name, int imageIndex,
                                   bool value)
    : mType(type), mItem(item), mSubTypes(subTypes), mName(std::move(name)), mImageIndex(imageIndex), mValue(value) {}

}  // namespace map
