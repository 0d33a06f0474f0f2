/*
 * Loads the map display settings from their key, repairs damaged ones and carries changes to the
 * listeners. Most setters go through Change, which stores a new value and lets Notify pick one of
 * three broadcasts; the feature broadcast first rebuilds the display features, whose filters
 * depend on stored values. Between BeginUpdate and EndUpdate these broadcasts only mark themselves
 * as pending, while the values are written at once. The listener set and the passes over it share
 * mLock. The marine switches hold no values here: they read and write flags of the display
 * features.
 */
#include "MAP_DisplaySettings.h"

#include <vector>

#include "BASE_Exception.h"
#include "GLO_Exception.h"
#include "WIN_ResourceString.h"

namespace map {

namespace map_display_settings {

// The cast to int lets plain numbers and the enum settings share one range check; both limits are
// allowed values.
template <class T>
void RepairOutside(win::RegValue_t<T>& value, int low, int high) {
  int const stored = static_cast<int>(value.Get());
  if (stored < low || stored > high) value.SetToDefault();
}

// Goes by the stored byte, since a bool that has already been read can't show a value such as 7.
void RepairByte(win::RegValue_t<bool>& value) {
  if (IsDamagedFlag(value)) value.SetToDefault();
}

// A width outside 2 to 8 (or not a number) is damaged.
void RepairWidth(win::RegValue_t<float>& value) {
  // The test is a negated range because every comparison with a NaN is false: asking for "below 2
  // or above 8" would let it through.
  float const stored = value.Get();
  if (!(stored >= 2.0f && stored <= 8.0f)) value.SetToDefault();
}

// Serves both as the default of a missing value and as the replacement for one out of range.
constexpr int kDefaultExaggeration = 100;

// The marine switches: feature type, parent item and item of their display features.
struct Marine_t {
  int type;
  int parent;
  int item;
};
// Each row names one stored flag in the terms of DisplayFeatureSettings_t::FeatureKey: the chart
// borders, for instance, are the value "378" under "1\236". Changing a number makes the switch use
// another flag and leaves the user's stored choice behind.
constexpr Marine_t kNavaids{2, 226, 328};
constexpr Marine_t kSoundings{2, 226, 326};
constexpr Marine_t kChartBorders{1, 236, 378};
constexpr Marine_t kPhotoPoints{2, 226, 379};
constexpr Marine_t kTideStations{2, 226, 331};
constexpr Marine_t kCurrentStations{2, 226, 380};
constexpr Marine_t kMarineServices{2, 243, 271};

// Ties a level to its index and label. The indexes run evenly from -3 to 3 while the levels are
// spaced unevenly, so one can't be computed from the other: index 3 is level 7, index -3 is level
// -4.
struct DetailRow_t {
  MapDetailLevels_t level;
  int index;
  wchar_t const* key;
};
constexpr DetailRow_t kDetailRows[] = {
    {DetailLeast, -3, L"IDS_MAP_292"}, {DetailLess, -2, L"IDS_MAP_293"}, {DetailLower, -1, L"IDS_MAP_294"},
    {DetailNormal, 0, L"IDS_MAP_295"}, {DetailHigher, 1, L"IDS_MAP_296"}, {DetailMore, 2, L"IDS_MAP_297"},
    {DetailMost, 3, L"IDS_MAP_298"}};

}  // namespace map_display_settings

// Members are initialised in the order of their declaration, and mFeatures is declared last. Its
// constructor reads "DisplayServices" from the same key, by then already loaded by mServices.
DisplaySettings_t::DisplaySettings_t(win::RegKey_t const& key)
    : mServices(key, L"DisplayServices", ShowServices),
      mSectors(key, L"DisplaySectors", true),
      mDetail(key, L"Detail", 0),
      mRenderingQuality(key, L"RenderingQuality", QualityNormal),
      mLabelQuantity(key, L"LabelQuantity", LabelsNormal),
      mIconSize(key, L"IconSize", IconNormal),
      mElevationExaggeration(key, L"ElevationExaggeration", map_display_settings::kDefaultExaggeration),
      mNavaidType(key, L"NavaidType", NavaidNoaa),
      mSafetyContourDepth(key, L"SafetyContourDepth", 1.0),
      mDemShading(key, L"DemShading", true),
      mTideLevelCurrentArrow(key, L"TideLevelCurrentArrow", true),
      mRouteLineWidth(key, L"RouteLineWidth", 6.0f),
      mTrackLineWidth(key, L"TrackLineWidth", 4.0f),
      mSmoothLines(key, L"SmoothLines", false),
      mInvertPitch(key, L"InvertPitch", false),
      mFeatures(std::make_unique<DisplayFeatureSettings_t>(key)) {
  // Must come after mFeatures is built, because that step may itself have reset "DisplayServices"
  // in the key.
  Repair();
}

void DisplaySettings_t::Repair() {
  namespace here = map_display_settings;
  // The display features read (and repair) "DisplayServices" themselves; the value object
  // here reads it again.
  mServices.Refresh();
  here::RepairOutside(mServices, 0, 2);
  here::RepairByte(mSectors);
  here::RepairByte(mInvertPitch);
  // The values 3, 1 and -3 lie within the limits but are no levels; they move to the next level
  // away from zero, so 3 becomes 4, 1 becomes 2 and -3 becomes -4.
  int const detail = mDetail.Get();
  if (detail < DetailLeast || detail > DetailMost) {
    mDetail.SetToDefault();
  } else if (detail == 3) {
    mDetail.Set(DetailMore);
  } else if (detail == 1) {
    mDetail.Set(DetailHigher);
  } else if (detail == -3) {
    mDetail.Set(DetailLeast);
  }
  here::RepairOutside(mRenderingQuality, -1, 1);
  here::RepairOutside(mLabelQuantity, -1, 1);
  // ScaleToIconSize throws for a size outside this range, so a damaged one must not survive the
  // start.
  here::RepairOutside(mIconSize, -1, 3);
  here::RepairOutside(mElevationExaggeration, 0, 200);
  here::RepairWidth(mTrackLineWidth);
  here::RepairWidth(mRouteLineWidth);
  here::RepairOutside(mNavaidType, 0, 1);
  here::RepairByte(mDemShading);
  here::RepairByte(mTideLevelCurrentArrow);
  here::RepairByte(mSmoothLines);
}

template <class T>
void DisplaySettings_t::Change(win::RegValue_t<T>& setting, T const& value, Kind_t kind) {
  // An equal value ends here, which spares the listeners a needless redraw and, for the Feature
  // kind, a rebuild of the features.
  if (setting.Get() == value) return;
  // Stored before Notify, because a feature broadcast rebuilds the filters from the stored values
  // and would otherwise still see the old one.
  setting.Set(value);
  Notify(kind);
}

void DisplaySettings_t::Notify(Kind_t kind) {
  switch (kind) {
    case Kind_t::General:
      Broadcast();
      break;
    case Kind_t::Feature:
      BroadcastDisplayFeatureChange();
      break;
    case Kind_t::Overlay:
      BroadcastOverlayOnlyChange();
      break;
  }
}

// Of the Feature kind, because the filter for the service points is part of the point filter that
// BuildFilters puts together.
void DisplaySettings_t::Services(Display_t value) { Change(mServices, value, Kind_t::Feature); }
void DisplaySettings_t::Sectors(bool value) { Change(mSectors, value, Kind_t::General); }
void DisplaySettings_t::RenderingQuality(RenderingQuality_t value) { Change(mRenderingQuality, value, Kind_t::General); }
void DisplaySettings_t::LabelQuantity(LabelQuantity_t value) { Change(mLabelQuantity, value, Kind_t::General); }
void DisplaySettings_t::IconSize(IconSize_t value) { Change(mIconSize, value, Kind_t::General); }
void DisplaySettings_t::NavaidType(NavaidType_t value) { Change(mNavaidType, value, Kind_t::General); }
void DisplaySettings_t::SafetyContourDepth(double value) { Change(mSafetyContourDepth, value, Kind_t::General); }
void DisplaySettings_t::DemShading(bool value) { Change(mDemShading, value, Kind_t::General); }
void DisplaySettings_t::TideLevelCurrentArrow(bool value) { Change(mTideLevelCurrentArrow, value, Kind_t::General); }
void DisplaySettings_t::RouteLineWidth(float value) { Change(mRouteLineWidth, value, Kind_t::Overlay); }
void DisplaySettings_t::TrackLineWidth(float value) { Change(mTrackLineWidth, value, Kind_t::Overlay); }
void DisplaySettings_t::SmoothLines(bool value) { Change(mSmoothLines, value, Kind_t::Overlay); }

void DisplaySettings_t::InvertPitch(bool value) {
  if (mInvertPitch.Get() != value) mInvertPitch.Set(value);
}

void DisplaySettings_t::ElevationExaggeration(int value) {
  if (mElevationExaggeration.Get() == value) return;
  // An outside value is replaced, not clamped to the nearer limit: 250 becomes 100, not 200.
  if (value < 0 || value > 200) value = map_display_settings::kDefaultExaggeration;
  mElevationExaggeration.Set(value);
  Broadcast();
}

void DisplaySettings_t::DetailLevel(int value) {
  if (mDetail.Get() == value) return;
  mDetail.Set(value);
  // Goes straight to the listeners instead of through Notify, so mBatch plays no part. The pass
  // works like the one in Broadcast but catches nothing: an exception from a listener reaches the
  // caller.
  win::SmartCriticalSection_t const lock(&mLock);
  std::set<DisplaySettingsListener_t*> const listeners = mListeners;
  for (DisplaySettingsListener_t* listener : listeners) {
    if (mListeners.count(listener) != 0) listener->DetailLevelChanged();
  }
}

void DisplaySettings_t::DetailedMaps(bool value) {
  // Kept in memory only: a new object starts with true, whatever was set before.
  if (mDetailedMaps == value) return;
  mDetailedMaps = value;
  Broadcast();
}

float DisplaySettings_t::ScaleToIconSize(float size) const {
  // The normal size is 1 and not 0: a size of 24 stays 24 for 1 and becomes 18 for 0. The cast to
  // int lets a number without an enumerator pass through the switch to the throw below.
  switch (static_cast<int>(mIconSize.Get())) {
    case IconSmallest:
      return size * 0.5f;
    case IconSmall:
      return size * 0.75f;
    case IconNormal:
      return size;
    case IconLarge:
      return size * 1.25f;
    case IconLargest:
      return size * 1.5f;
  }
  BASE_THROW(base::except::Assert_t);
}

bool DisplaySettings_t::GetMarine(int type, int parent, int item) const {
  // Reads the stored flag of the current profile on each call, not the built list, so the result
  // doesn't depend on when the features were last rebuilt.
  return mFeatures->GetDisplay(DisplayFeatureSettings_t::Type_t(type),
                               DisplayFeatureSettings_t::Parent_t(mpl::Items_t(parent)), mpl::Items_t(item));
}

void DisplaySettings_t::SetMarine(int type, int parent, int item, bool value) {
  if (GetMarine(type, parent, item) == value) return;
  // SetDisplay only writes the flag; the broadcast after it brings the list and filters up to
  // date. Inside a batch the flag is written at once and the rebuild waits for EndUpdate.
  mFeatures->SetDisplay(DisplayFeatureSettings_t::Type_t(type), DisplayFeatureSettings_t::Parent_t(mpl::Items_t(parent)),
                        mpl::Items_t(item), value, DisplayFeatureSettings_t::CurrentProfile());
  BroadcastDisplayFeatureChange();
}

// Defines the getter and setter of one switch from its row, so a new switch needs a row, a line
// below and the two declarations in the class.
#define MAP_MARINE_SWITCH(Name, row)                                                             \
  bool DisplaySettings_t::Name() const {                                                         \
    return GetMarine(map_display_settings::row.type, map_display_settings::row.parent,          \
                     map_display_settings::row.item);                                           \
  }                                                                                              \
  void DisplaySettings_t::Name(bool value) {                                                     \
    SetMarine(map_display_settings::row.type, map_display_settings::row.parent, map_display_settings::row.item, \
              value);                                                                            \
  }
MAP_MARINE_SWITCH(Navaids, kNavaids)
MAP_MARINE_SWITCH(Soundings, kSoundings)
MAP_MARINE_SWITCH(ChartBorders, kChartBorders)
MAP_MARINE_SWITCH(PhotoPoints, kPhotoPoints)
MAP_MARINE_SWITCH(TideStations, kTideStations)
MAP_MARINE_SWITCH(CurrentStations, kCurrentStations)
MAP_MARINE_SWITCH(MarineServices, kMarineServices)
#undef MAP_MARINE_SWITCH

void DisplaySettings_t::AddListener(DisplaySettingsListener_t* listener) const {
  // The passes call each listener without testing it, so a null one has to be stopped here.
  BASE_ASSERT(listener != nullptr);
  win::SmartCriticalSection_t const lock(&mLock);
  mListeners.insert(listener);
}

void DisplaySettings_t::RemoveListener(DisplaySettingsListener_t* listener) const {
  win::SmartCriticalSection_t const lock(&mLock);
  // Erasing a listener that isn't in the set does nothing, so removing one twice is harmless.
  mListeners.erase(listener);
}

void DisplaySettings_t::BeginUpdate() { mBatch = true; }

void DisplaySettings_t::EndUpdate() {
  // Cleared first, since the broadcasts below would otherwise only mark themselves as pending
  // again.
  mBatch = false;
  // The feature change goes first because it ends in Broadcast and so covers a general change too.
  // After Services and Sectors in one batch, the features are rebuilt once and each listener gets
  // one DisplaySettingsChanged.
  if (mFeaturePending) {
    BroadcastDisplayFeatureChange();
  } else if (mGeneralPending) {
    Broadcast();
  } else if (mOverlayPending) {
    BroadcastOverlayOnlyChange();
  }
}

void DisplaySettings_t::Broadcast() {
  if (mBatch) {
    mGeneralPending = true;
    return;
  }
  try {
    win::SmartCriticalSection_t const lock(&mLock);
    // A copy, so that a listener may add or remove listeners while it is told; one that
    // was removed during the pass is not called.
    std::set<DisplaySettingsListener_t*> const listeners = mListeners;
    for (DisplaySettingsListener_t* listener : listeners) {
      if (mListeners.count(listener) != 0) listener->DisplaySettingsChanged();
    }
  } catch (glo::Exception_t const&) {
  }
  // Also reached when a listener's glo::Exception_t has ended the pass, so that notification isn't
  // sent again later.
  mGeneralPending = false;
}

void DisplaySettings_t::BroadcastDisplayFeatureChange() {
  if (mBatch) {
    mFeaturePending = true;
    return;
  }
  // Rebuilt before the listeners are told, so that one asking for the filters during its call gets
  // the new ones.
  mFeatures->BuildDisplayFeatures();
  Broadcast();
  mFeaturePending = false;
}

void DisplaySettings_t::BroadcastOverlayOnlyChange() {
  if (mBatch) {
    mOverlayPending = true;
    return;
  }
  // Leaves the display features as they are, since line drawing doesn't enter their filters.
  win::SmartCriticalSection_t const lock(&mLock);
  std::set<DisplaySettingsListener_t*> const listeners = mListeners;
  for (DisplaySettingsListener_t* listener : listeners) {
    if (mListeners.count(listener) != 0) listener->OverlaySettingsChanged();
  }
  mOverlayPending = false;
}

bool IsDamagedFlag(win::ConstRegValue_t<bool> const& value) {
  // A missing entry, or one that is not a single byte, reads as 0 here.
  uint8_t byte = 0;
  // Reads the raw byte from the key, past the typed value: 0 and 1 are sound, 2 to 255 are
  // damaged.
  win::reg_detail::ReadBytes(value.Key(), value.Name(), &byte, 1);
  return byte > 1;
}

DisplaySettings_t& DisplaySettings() {
  // The first call constructs the object, which reads the key and builds the features; C++ makes
  // other threads wait for it. Nothing run by that constructor may call DisplaySettings(), as
  // re-entering the initialisation of a static is undefined.
  static DisplaySettings_t sSettings(win::SettingsKey());
  return sSettings;
}

std::map<MapDetailLevels_t, std::wstring> const& MapDetailTable() {
  // The labels are loaded once, on the first call, and kept until the program ends. The map sorts
  // by its key, the level, so the order of the rows doesn't matter.
  static std::map<MapDetailLevels_t, std::wstring> const sTable = [] {
    std::map<MapDetailLevels_t, std::wstring> table;
    for (auto const& row : map_display_settings::kDetailRows) table.emplace(row.level, win::ResourceString(L"map", row.key));
    return table;
  }();
  return sTable;
}

MapDetailLevels_t MapDetailByIndex(int index) {
  // Index 2 gives level 4, for example, while 4 is no index and gives DetailNormal.
  for (auto const& row : map_display_settings::kDetailRows) {
    if (row.index == index) return row.level;
  }
  return DetailNormal;
}

int IndexForMapDetail(MapDetailLevels_t level) {
  // The reverse lookup: level 4 gives index 2. A number between the levels, such as 3, has no row
  // and ends at 0, the index of DetailNormal.
  for (auto const& row : map_display_settings::kDetailRows) {
    if (row.level == level) return row.index;
  }
  return 0;
}

}  // namespace map
