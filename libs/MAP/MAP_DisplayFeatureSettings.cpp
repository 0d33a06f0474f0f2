/*
 * Turns the label lists of the map search parameters into a two-level list of display features and
 * three exclusive filters, one each for areas, lines and points. BuildDisplayFeatures clears the
 * members under the lock and BuildFilters fills them; BuildList walks the labels and
 * BuildDisplayFeature makes each feature, reading its stored flag through GetDisplay. FeatureKey
 * and RootKey decide where a flag is kept, for reading and writing alike. SetDisplay, Update and
 * ResetDisplayFeaturesForProfile change stored values only, so the list, the filters and the hash
 * follow at the next BuildDisplayFeatures.
 */
#include "MAP_DisplayFeatureSettings.h"

#include <algorithm>
#include <bit>
#include <memory>

#include "BASE_Exception.h"
#include "GDB_ProfileManagerIntf.h"
#include "MAP_DisplaySettings.h"
#include "MAP_FilterTypes.h"
#include "MAP_Symbol.h"
#include "MPL_SearchParameters.h"
#include "WIN_RegValue.h"

namespace map {

namespace map_display_feature_settings {

// Sub-items from this number on are never taken to stand for their category.
constexpr int kSubItemLimit = 274;
// The image of line and area features.
constexpr int kLineAreaImage = 76;

// The feature type of a label's class; false for a class that makes no feature.
bool FeatureType(mpl::ItemClass_t itemClass, DisplayFeature_t::DisplayFeatureType_t& type) {
  // Other classes leave type untouched, so a caller may use it only when the result is true.
  switch (itemClass) {
    case mpl::Points:
      type = DisplayFeature_t::Point;
      return true;
    case mpl::Lines:
      type = DisplayFeature_t::Line;
      return true;
    case mpl::LandSurvey:
      type = DisplayFeature_t::Area;
      return true;
  }
  return false;
}

void SortByName(mpl::ItemLabels_t& labels) {
  // Stable, so labels that compare equal keep the order in which the search parameters gave them.
  std::stable_sort(labels.begin(), labels.end(), mpl::ItemLabel_t::CompareLabelName_t());
}

}  // namespace map_display_feature_settings

DisplayFeatureSettings_t::DisplayFeatureSettings_t(win::RegKey_t const& settingsKey) : mSettingsKey(settingsKey) {
  BuildDisplayFeatures();
}

int DisplayFeatureSettings_t::CurrentProfile() {
  pro::ProfileManagerIntf_t const* manager = pro::InstalledProfileManager();
  return manager != nullptr ? manager->CurrentProfile() : 0;
}

win::RegKey_t DisplayFeatureSettings_t::RootKey(int profile) const {
  // Profile is asked for only after ProfileExists has confirmed the number. Otherwise the values
  // share one key under mSettingsKey, whatever the profile number is.
  pro::ProfileManagerIntf_t* manager = pro::InstalledProfileManager();
  if (manager != nullptr && manager->ProfileExists(profile)) return manager->Profile(profile).SubKey(L"DisplayFeature");
  return win::RegKey_t(mSettingsKey, L"DisplayFeature");
}

win::RegKey_t DisplayFeatureSettings_t::FeatureKey(Type_t type, Parent_t const& parent, mpl::Items_t item,
                                                   int profile) const {
  // A category and its sub-features share one child key. Type 2, parent 226 and item 328 lead to
  // "DisplayFeature\2\226" and the value name "328"; category 226 itself, having no parent, uses
  // the same key with the value name "226".
  int const group = parent.IsKnown() ? static_cast<int>(parent.Value()) : static_cast<int>(item);
  return win::RegKey_t(RootKey(profile), std::to_wstring(static_cast<int>(type)) + L"\\" + std::to_wstring(group));
}

bool DisplayFeatureSettings_t::GetDisplay(Type_t type, Parent_t const& parent, mpl::Items_t item) const {
  return GetDisplay(type, parent, item, CurrentProfile());
}

bool DisplayFeatureSettings_t::GetDisplay(Type_t type, Parent_t const& parent, mpl::Items_t item, int profile) const {
  win::RegValue_t<bool> value(FeatureKey(type, parent, item, profile), std::to_wstring(static_cast<int>(item)), true);
  // The repair is written back, so even this const read can change the stored value.
  if (IsDamagedFlag(value)) value.Set(true);
  return value.Get();
}

void DisplayFeatureSettings_t::SetDisplay(Type_t type, Parent_t const& parent, mpl::Items_t item, bool value,
                                          int profile) const {
  // Writes without comparing first; a caller that wants to skip unchanged values has to read
  // before, as DisplaySettings_t::SetMarine does.
  win::RegKey_t const key = FeatureKey(type, parent, item, profile);
  win::reg_detail::Stored_t<bool>::Write(key, std::to_wstring(static_cast<int>(item)), value);
}

void DisplayFeatureSettings_t::Update(DisplayFeature_t const& feature, Parent_t const& parent, int profile) const {
  SetDisplay(feature.DisplayFeatureType(), parent, feature.ItemType(), feature.Value(), profile);
  // Each sub-feature is stored with this feature's item as its parent, which leads FeatureKey to
  // the same group that GetDisplay reads when the list is built.
  for (DisplayFeature_t const& sub : feature.SubTypes()) Update(sub, Parent_t(feature.ItemType()), profile);
}

DisplayFeature_t DisplayFeatureSettings_t::BuildDisplayFeature(mpl::MdbSearchParameters_t const& parameters,
                                                               Type_t type, Parent_t const& parent,
                                                               mpl::ItemLabel_t const& label,
                                                               mpl::Filter_t& exclusiveFilter, int profile) const {
  namespace here = map_display_feature_settings;
  mpl::Items_t const item = label.item;
  bool const shown = GetDisplay(type, parent, item, profile);

  mpl::Filter_t filter(mpl::Filter_t::Inclusive);
  if (parent.IsKnown()) {
    filter = parameters.GenerateDisplayFilter(parent.Value(), item);
  } else {
    mpl::ItemLabels_t fixed, sorted;
    parameters.GetSubtypeDisplayFilterLabels(item, fixed, sorted);
    // The filter of a category needs a sub-item as well: the first one below kSubItemLimit, looked
    // for in fixed and then in sorted. With sub-items 280 and 270 it is 270. If none qualifies,
    // the category's own item fills both arguments.
    mpl::Items_t representative = item;
    bool found = false;
    for (mpl::ItemLabels_t const* list : {&fixed, &sorted}) {
      for (mpl::ItemLabel_t const& sub : *list) {
        if (static_cast<int>(sub.item) < here::kSubItemLimit) {
          representative = sub.item;
          found = true;
          break;
        }
      }
      if (found) break;
    }
    filter = parameters.GenerateDisplayFilter(item, representative);
  }
  // The point branch below dereferences filter.begin(), which needs at least one element.
  BASE_ASSERT(!filter.empty());

  int image = here::kLineAreaImage;
  if (type == DisplayFeature_t::Point) {
    mpl::FilterElement_t const& first = *filter.begin();
    // The symbol is looked up by the lowest subtype bit of the first element: a mask of 0x28 gives
    // bit 3. A mask with no bit set gives 32, a number beyond bits 0 to 31.
    int const bit = first.Subtypes() == 0 ? 32 : std::countr_zero(first.Subtypes());
    image = LookupDefaultSymbolImage(first.Type(), static_cast<unsigned char>(bit));
  }

  // Changes the local filter in place, so it may run only when the inclusive form is no longer
  // needed.
  auto hide = [&] {
    filter.make_exclusive();
    exclusiveFilter += filter;
  };
  // A feature with a parent ends here, so the recursion below goes one level deep.
  if (parent.IsKnown()) {
    if (!shown) hide();
    return DisplayFeature_t(type, item, label.text, image, shown);
  }

  DisplayFeature_t feature(type, item, label.text, image, shown);
  mpl::ItemLabels_t fixed, sorted;
  parameters.GetSubtypeDisplayFilterLabels(item, fixed, sorted);
  // The fixed labels come first and keep their given order; only the others are put in name order.
  here::SortByName(sorted);
  for (mpl::ItemLabels_t const* list : {&fixed, &sorted}) {
    for (mpl::ItemLabel_t const& sub : *list) {
      feature.AddSubType(BuildDisplayFeature(parameters, type, Parent_t(item), sub, exclusiveFilter, profile));
    }
  }
  // A category with sub-features adds nothing for its own value: what is hidden then depends on
  // the flags of the sub-features, which the loop above has already handled.
  if (!shown && feature.SubTypes().empty()) hide();
  return feature;
}

void DisplayFeatureSettings_t::BuildList(DisplayFeatures_t& features, mpl::Filter_t& area, mpl::Filter_t& line,
                                         mpl::Filter_t& point, int profile) const {
  mpl::MdbSearchParameters_t const& parameters = mpl::MdbSearchParameters();
  mpl::ItemLabels_t fixed, sorted;
  parameters.GetDisplayFilterLabels(fixed, sorted);
  map_display_feature_settings::SortByName(sorted);
  BASE_ASSERT(!fixed.empty() || !sorted.empty());
  for (mpl::ItemLabels_t const* list : {&fixed, &sorted}) {
    for (mpl::ItemLabel_t const& label : *list) {
      Type_t type = DisplayFeature_t::Point;
      if (!map_display_feature_settings::FeatureType(label.itemClass, type)) continue;
      // Sub-features take over the type of their category, so whatever is hidden below one label
      // ends up in the one filter chosen here.
      mpl::Filter_t& exclusive = type == DisplayFeature_t::Area ? area : type == DisplayFeature_t::Line ? line : point;
      features.push_back(BuildDisplayFeature(parameters, type, Parent_t(), label, exclusive, profile));
    }
  }
}

// Appends to the member list and filters and takes no lock itself; BuildDisplayFeatures locks and
// empties them first. A second run without the clearing would list the features twice.
void DisplayFeatureSettings_t::BuildFilters() {
  mHashStale = true;
  BuildList(mFeatures, mAreaExclusive, mLineExclusive, mPointExclusive, CurrentProfile());
  // Read from the key and not through DisplaySettings(), since this also runs while the
  // constructor of DisplaySettings_t is still creating mFeatures.
  win::RegValue_t<DisplaySettings_t::Display_t> services(mSettingsKey, L"DisplayServices",
                                                         DisplaySettings_t::Display_t(0));
  int const stored = static_cast<int>(services.Get());
  if (stored < 0 || stored > 2) services.Set(DisplaySettings_t::Display_t(0));
  if (services.Get() == DisplaySettings_t::HideServices) mPointExclusive += ServiceFilter();
}

void DisplayFeatureSettings_t::BuildDisplayFeatures() {
  win::SmartCriticalSection_t const lock(&mLock);
  mFeatures.clear();
  mAreaExclusive.clear();
  mLineExclusive.clear();
  mPointExclusive.clear();
  BuildFilters();
}

glo::AutoPtr<DisplayFeatures_t> DisplayFeatureSettings_t::DisplayFeaturesForProfile(int profile) const {
  // The unique_ptr frees the list if BuildList throws; after that, release hands it to the
  // returned AutoPtr. The three filters only serve as arguments and are dropped.
  auto features = std::make_unique<DisplayFeatures_t>();
  mpl::Filter_t area(mpl::Filter_t::Exclusive), line(mpl::Filter_t::Exclusive), point(mpl::Filter_t::Exclusive);
  BuildList(*features, area, line, point, profile);
  return glo::AutoPtr<DisplayFeatures_t>(features.release());
}

std::wstring DisplayFeaturesHash(DisplayFeatures_t const& features) {
  static wchar_t const kDigits[] = L"0123456789abcdef";
  std::wstring hash;
  unsigned group = 0;
  int bits = 0;
  // A full digit is written when the next value arrives, not at its fourth value, so one digit is
  // always left for the end. Five false values give "0", then a clear bit 0 with three ones of
  // padding: "0e".
  auto add = [&](bool value) {
    if (bits == 4) {
      hash += kDigits[group];
      group = 0;
      bits = 0;
    }
    if (value) group |= 1u << bits;
    ++bits;
  };
  for (DisplayFeature_t const& feature : features) {
    // A feature that is on, with one sub-feature on and the next off, gives bits 0 to 2 as 1, 0,
    // 1; the padding sets bit 3, which makes 13, or "d".
    for (DisplayFeature_t const& sub : feature.SubTypes()) add(sub.Value());
    add(feature.Value());
  }
  for (; bits < 4; ++bits) group |= 1u << bits;
  hash += kDigits[group];
  return hash;
}

std::wstring DisplayFeatureSettings_t::DisplayFeaturesHash() const {
  if (mHashStale) {
    // The map:: is needed: inside the class the plain name finds this member function instead of
    // the free one.
    mHash = map::DisplayFeaturesHash(mFeatures);
    mHashStale = false;
  }
  return mHash;
}

void DisplayFeatureSettings_t::ResetDisplayFeaturesForProfile(int profile) const {
  pro::ProfileManagerIntf_t* manager = pro::InstalledProfileManager();
  // Values that RootKey placed under mSettingsKey for want of a profile are not touched.
  if (manager == nullptr || !manager->ProfileExists(profile)) return;
  // The child key of an empty name is the profile's own key.
  manager->Profile(profile).SubKey(L"").DeleteSubKey(L"DisplayFeature");
}

mpl::Filter_t const& DisplayFeatureSettings_t::AreaExclusiveFilter() const {
  win::SmartCriticalSection_t const lock(&mLock);
  return mAreaExclusive;
}

mpl::Filter_t const& DisplayFeatureSettings_t::LineExclusiveFilter() const {
  win::SmartCriticalSection_t const lock(&mLock);
  return mLineExclusive;
}

mpl::Filter_t const& DisplayFeatureSettings_t::PointExclusiveFilter() const {
  win::SmartCriticalSection_t const lock(&mLock);
  return mPointExclusive;
}

DisplayFeatures_t const& DisplayFeatureSettings_t::DisplayFeatureList() const {
  win::SmartCriticalSection_t const lock(&mLock);
  return mFeatures;
}

}  // namespace map
