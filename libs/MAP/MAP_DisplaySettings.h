// The map display settings: every user choice about how maps look (detail, rendering
// quality, labels, icon size, elevation exaggeration, marine options, line widths), each a
// typed value under the settings key, repaired when it is out of range at creation and
// written back on every change, with listeners told of changes in three kinds; the display
// features (what to show) they own; and the table of map detail levels.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "MAP_DisplayFeatureSettings.h"
#include "WIN_Lock.h"
#include "WIN_RegValue.h"

namespace map {

// The detail levels; 0 is normal, negative levels show less, positive more.
enum MapDetailLevels_t : int32_t {
  DetailLeast = -4,
  DetailLess = -2,
  DetailLower = -1,
  DetailNormal = 0,
  DetailHigher = 2,
  DetailMore = 4,
  DetailMost = 7,
};

// The symbols of navigation aids: NOAA chart symbols or IALA ones.
enum NavaidType_t : int32_t { NavaidNoaa = 0, NavaidIala = 1 };

class DisplaySettingsListener_t {
 public:
  virtual ~DisplaySettingsListener_t() = default;
  // The detail level changed.
  virtual void DetailLevelChanged() = 0;
  // Any other displayed setting, or the display features, changed.
  virtual void DisplaySettingsChanged() = 0;
  // Only route or track line drawing changed.
  virtual void OverlaySettingsChanged() = 0;
};

class DisplaySettings_t {
 public:
  // 2 hides service points.
  enum Display_t : int32_t { ShowServices = 0, ShowServicesAlso = 1, HideServices = 2 };
  enum RenderingQuality_t : int32_t { QualityLower = -1, QualityNormal = 0, QualityHigher = 1 };
  enum LabelQuantity_t : int32_t { LabelsFewer = -1, LabelsNormal = 0, LabelsMore = 1 };
  // Scale a size by 0.5, 0.75, 1.0, 1.25 and 1.5.
  enum IconSize_t : int32_t { IconSmallest = -1, IconSmall = 0, IconNormal = 1, IconLarge = 2, IconLargest = 3 };

  // Reads the fifteen values under the key (storing the defaults of missing ones), builds
  // the display features, then repairs what is out of range. Nothing is told.
  explicit DisplaySettings_t(win::RegKey_t const& key);
  DisplaySettings_t(DisplaySettings_t const&) = delete;
  DisplaySettings_t& operator=(DisplaySettings_t const&) = delete;

  Display_t Services() const { return mServices.Get(); }
  bool Sectors() const { return mSectors.Get(); }
  int DetailLevel() const { return mDetail.Get(); }
  RenderingQuality_t RenderingQuality() const { return mRenderingQuality.Get(); }
  LabelQuantity_t LabelQuantity() const { return mLabelQuantity.Get(); }
  IconSize_t IconSize() const { return mIconSize.Get(); }
  int ElevationExaggeration() const { return mElevationExaggeration.Get(); }
  NavaidType_t NavaidType() const { return mNavaidType.Get(); }
  double SafetyContourDepth() const { return mSafetyContourDepth.Get(); }
  bool DemShading() const { return mDemShading.Get(); }
  bool TideLevelCurrentArrow() const { return mTideLevelCurrentArrow.Get(); }
  float RouteLineWidth() const { return mRouteLineWidth.Get(); }
  float TrackLineWidth() const { return mTrackLineWidth.Get(); }
  bool SmoothLines() const { return mSmoothLines.Get(); }
  bool InvertPitch() const { return mInvertPitch.Get(); }
  bool DetailedMaps() const { return mDetailedMaps; }

  // Each does nothing for the value it holds; otherwise stores and writes it and sends
  // its notification.
  void Services(Display_t value);
  void Sectors(bool value);
  // Any value; the detail listeners are told at once, also inside a batch.
  void DetailLevel(int value);
  void RenderingQuality(RenderingQuality_t value);
  void LabelQuantity(LabelQuantity_t value);
  void IconSize(IconSize_t value);
  // A value outside 0 to 200 is stored as 100.
  void ElevationExaggeration(int value);
  void NavaidType(NavaidType_t value);
  void SafetyContourDepth(double value);
  void DemShading(bool value);
  void TideLevelCurrentArrow(bool value);
  void RouteLineWidth(float value);
  void TrackLineWidth(float value);
  void SmoothLines(bool value);
  // Tells nobody.
  void InvertPitch(bool value);
  void DetailedMaps(bool value);

  // The size times the factor of the icon size; a stored size outside -1 to 3 is a failed
  // assertion.
  float ScaleToIconSize(float size) const;

  // Marine switches, kept as display features of the current profile.
  bool Navaids() const;
  void Navaids(bool value);
  bool Soundings() const;
  void Soundings(bool value);
  bool ChartBorders() const;
  void ChartBorders(bool value);
  bool PhotoPoints() const;
  void PhotoPoints(bool value);
  bool TideStations() const;
  void TideStations(bool value);
  bool CurrentStations() const;
  void CurrentStations(bool value);
  bool MarineServices() const;
  void MarineServices(bool value);

  // A null listener is a failed assertion; a listener is kept once.
  void AddListener(DisplaySettingsListener_t* listener) const;
  void RemoveListener(DisplaySettingsListener_t* listener) const;

  // Between the two, notifications wait; EndUpdate sends at most one (feature change, else
  // general, else overlay-only). Nested calls are not counted.
  void BeginUpdate();
  void EndUpdate();
  // General notification: DisplaySettingsChanged to every listener. A glo::Exception_t of
  // a listener ends the pass silently.
  void Broadcast();
  // Rebuilds the display features, then the general notification.
  void BroadcastDisplayFeatureChange();
  void BroadcastOverlayOnlyChange();

  DisplayFeatureSettings_t& FeatureSettings() { return *mFeatures; }
  DisplayFeatureSettings_t const& FeatureSettings() const { return *mFeatures; }

 private:
  enum class Kind_t { General, Feature, Overlay };
  template <class T>
  void Change(win::RegValue_t<T>& setting, T const& value, Kind_t kind);
  void Notify(Kind_t kind);
  bool GetMarine(int type, int parent, int item) const;
  void SetMarine(int type, int parent, int item, bool value);
  void Repair();

  win::RegValue_t<Display_t> mServices;
  win::RegValue_t<bool> mSectors;
  win::RegValue_t<int> mDetail;
  win::RegValue_t<RenderingQuality_t> mRenderingQuality;
  win::RegValue_t<LabelQuantity_t> mLabelQuantity;
  win::RegValue_t<IconSize_t> mIconSize;
  win::RegValue_t<int> mElevationExaggeration;
  win::RegValue_t<NavaidType_t> mNavaidType;
  win::RegValue_t<double> mSafetyContourDepth;
  win::RegValue_t<bool> mDemShading;
  win::RegValue_t<bool> mTideLevelCurrentArrow;
  win::RegValue_t<float> mRouteLineWidth;
  win::RegValue_t<float> mTrackLineWidth;
  win::RegValue_t<bool> mSmoothLines;
  win::RegValue_t<bool> mInvertPitch;

  bool mDetailedMaps = true;
  bool mBatch = false;
  bool mGeneralPending = false;
  bool mFeaturePending = false;
  bool mOverlayPending = false;
  mutable std::set<DisplaySettingsListener_t*> mListeners;
  mutable win::CriticalSection_t mLock;
  std::unique_ptr<DisplayFeatureSettings_t> mFeatures;
};

// The process-wide settings under the program's settings key, made on first use.
DisplaySettings_t& DisplaySettings();

// Whether a stored flag holds a byte other than 0 or 1: a damaged value, which the map
// settings reset.
bool IsDamagedFlag(win::ConstRegValue_t<bool> const& value);

// The detail levels with their labels, in level order.
std::map<MapDetailLevels_t, std::wstring> const& MapDetailTable();
// The level of an index from -3 to 3; 0 for any other index.
MapDetailLevels_t MapDetailByIndex(int index);
// The index of one of the seven levels; 0 for any other value.
int IndexForMapDetail(MapDetailLevels_t level);

}  // namespace map
