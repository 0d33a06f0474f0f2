// One entry of the map's list of what to show: a category of areas, lines or points (a
// display-filter entry of the map search categories) with its sub-entries, its label, the
// image that stands for it and whether it is shown.
#pragma once

#include <string>
#include <vector>

#include "MPL_ItemComponent.h"

namespace map {

class DisplayFeature_t {
 public:
  enum DisplayFeatureType_t : int32_t { Area = 0, Line = 1, Point = 2 };

  DisplayFeature_t(DisplayFeatureType_t type, mpl::Items_t item, std::wstring name, int imageIndex, bool value);
  DisplayFeature_t(DisplayFeatureType_t type, mpl::Items_t item, std::vector<DisplayFeature_t> const& subTypes,
                   std::wstring name, int imageIndex, bool value);

  DisplayFeatureType_t DisplayFeatureType() const { return mType; }
  mpl::Items_t ItemType() const { return mItem; }
  std::vector<DisplayFeature_t> const& SubTypes() const { return mSubTypes; }
  std::wstring const& Name() const { return mName; }
  int ImageIndex() const { return mImageIndex; }
  bool Value() const { return mValue; }
  void Value(bool value) { mValue = value; }
  void AddSubType(DisplayFeature_t const& feature) { mSubTypes.push_back(feature); }

 private:
  DisplayFeatureType_t mType;
  mpl::Items_t mItem;
  std::vector<DisplayFeature_t> mSubTypes;
  std::wstring mName;
  int mImageIndex;
  bool mValue;
};

using DisplayFeatures_t = std::vector<DisplayFeature_t>;

}  // namespace map
