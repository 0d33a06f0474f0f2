// The display features of the map and their on/off values per activity profile: the list
// is built from the display-filter categories of the map search parameters, and from the
// values three exclusive feature-type filters (areas, lines, points) that leave the hidden
// categories out of drawing and nearest-feature queries.
//
// The values live under "DisplayFeature" of the profile's settings key, or of the given
// settings key when the profile does not exist (or no profile manager is installed): the
// child key "<feature type>\<group>" (the group is the parent item of a sub-feature, a
// top-level feature's own item) holds a one-byte value named by the item, default true.
#pragma once

#include <string>

#include "GLO_AutoPtr.h"
#include "GLO_Optional.h"
#include "MAP_DisplayFeature.h"
#include "MPL_Filter.h"
#include "WIN_Lock.h"
#include "WIN_RegKey.h"

namespace mpl {
class MdbSearchParameters_t;
}

namespace map {

// The on/off values of the features, four to a lower-case hexadecimal digit: a feature's
// sub-features first, then the feature; the first value of a digit is its bit 0, the last
// digit is padded with ones. "f" for an empty list.
std::wstring DisplayFeaturesHash(DisplayFeatures_t const& features);

class DisplayFeatureSettings_t {
 public:
  using Type_t = DisplayFeature_t::DisplayFeatureType_t;
  using Parent_t = glo::Optional_t<mpl::Items_t>;

  // Builds the features and filters at once under the settings key.
  explicit DisplayFeatureSettings_t(win::RegKey_t const& settingsKey);
  DisplayFeatureSettings_t(DisplayFeatureSettings_t const&) = delete;
  DisplayFeatureSettings_t& operator=(DisplayFeatureSettings_t const&) = delete;

  // Under the lock: empties the list and the filters and builds them again.
  void BuildDisplayFeatures();
  // Builds the list and the filters for the current profile: no display-filter labels at
  // all, or a feature whose filter is empty, is a failed assertion. A stored
  // "DisplayServices" of 2 hides the service points.
  void BuildFilters();
  // One feature (with its sub-features when it has no parent); what it hides goes into the
  // exclusive filter.
  DisplayFeature_t BuildDisplayFeature(mpl::MdbSearchParameters_t const& parameters, Type_t type,
                                       Parent_t const& parent, mpl::ItemLabel_t const& label,
                                       mpl::Filter_t& exclusiveFilter, int profile) const;
  // The list as it would be for the profile; the object's list and filters stay.
  glo::AutoPtr<DisplayFeatures_t> DisplayFeaturesForProfile(int profile) const;
  // All on/off values of the list, four to a hexadecimal digit: "f" for an empty list.
  std::wstring DisplayFeaturesHash() const;
  // Deletes the stored values of an existing profile.
  void ResetDisplayFeaturesForProfile(int profile) const;

  // Wait for a rebuild in progress; valid until the next rebuild.
  mpl::Filter_t const& AreaExclusiveFilter() const;
  mpl::Filter_t const& LineExclusiveFilter() const;
  mpl::Filter_t const& PointExclusiveFilter() const;
  DisplayFeatures_t const& DisplayFeatureList() const;

  // The stored value for the current profile, or for the given one; a missing value is
  // written as true, a stored byte other than 0 or 1 is reset to true.
  bool GetDisplay(Type_t type, Parent_t const& parent, mpl::Items_t item) const;
  bool GetDisplay(Type_t type, Parent_t const& parent, mpl::Items_t item, int profile) const;
  void SetDisplay(Type_t type, Parent_t const& parent, mpl::Items_t item, bool value, int profile) const;
  // Writes the feature's value and those of its sub-features.
  void Update(DisplayFeature_t const& feature, Parent_t const& parent, int profile) const;

  // The current activity profile's id; 0 without an installed profile manager.
  static int CurrentProfile();

 private:
  // The "DisplayFeature" key of the profile, or of the settings key.
  win::RegKey_t RootKey(int profile) const;
  win::RegKey_t FeatureKey(Type_t type, Parent_t const& parent, mpl::Items_t item, int profile) const;
  // Steps of BuildFilters without the services: the features of both label lists.
  void BuildList(DisplayFeatures_t& features, mpl::Filter_t& area, mpl::Filter_t& line, mpl::Filter_t& point,
                 int profile) const;

  win::RegKey_t mSettingsKey;
  DisplayFeatures_t mFeatures;
  mpl::Filter_t mAreaExclusive{mpl::Filter_t::Exclusive};
  mpl::Filter_t mLineExclusive{mpl::Filter_t::Exclusive};
  mpl::Filter_t mPointExclusive{mpl::Filter_t::Exclusive};
  mutable win::CriticalSection_t mLock;
  mutable std::wstring mHash;
  mutable bool mHashStale = true;
};

}  // namespace map
