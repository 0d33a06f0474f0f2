// The editor's preferences page: the distance, elevation and temperature units, the map
// provider of the web map, the clip library folder (with the move of the imported movies
// into a new folder), the automatic update check and the overlay image sequence of exports.
// The class also owns the program's user-defaults keys: it registers their defaults at
// start-up and answers every page that reads them.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PROJECT_AppFileCopy.h"
#include "THR_Cancel.h"

class QWidget;
class QComboBox;
class QLineEdit;
class QCheckBox;
class QProgressBar;
class QStackedWidget;
class QTimer;
class RawMovieInfo;

namespace measurement {
class UnitsStoreIntf_t;
}

// What the page asks of the application: the record files of the clip library's items.
class PreferencesHostIntf_t {
 public:
  virtual ~PreferencesHostIntf_t();
  virtual std::vector<std::wstring> clipRecordPaths() = 0;
};

class PreferencesViewController {
 public:
  static constexpr char cMapKey[] = "Map";
  static constexpr char cLibraryPathKey[] = "LibraryPath";
  static constexpr char cAutoUpdateKey[] = "AutoUpdate";
  static constexpr char cExportOverlaysKey[] = "ExportOverlays";
  static constexpr char cCurrentBingMapTypeKey[] = "CurrentBingMapType";
  static constexpr char cInstalledInChinaKey[] = "ClipwrightInstalledInChina";

  static constexpr char cUnitsPreferenceChanged[] = "UnitsPreferenceChanged";
  static constexpr char cMapPreferenceChanged[] = "MapPreferenceChanged";
  static constexpr char cLibraryPathChanged[] = "LibraryPathChanged";

  // The map providers, in the order of the "Map" values and of the pop-up's items.
  enum Map_t { cMapBing = 0, cMapGoogle = 1, cMapBaidu = 2 };

  // ---- Class operations ----
  // Registers "Map" 0, "LibraryPath" (the user's movies folder), "AutoUpdate" YES and
  // "ExportOverlays" NO. Call before anything reads a preference.
  static void initDefaults();
  static int preferredMap();
  // The web map page of the preferred provider on the content host (the setting
  // "MapContentHost", else the built-in host), over HTTPS.
  static std::string preferredMapURL();
  // The setting that holds the key of the provider's map service ("BingMapsKey",
  // "GoogleMapsKey", "BaiduMapsKey"), entered on this page in the field under the map.
  static const char* mapKeySetting(int provider);
  static std::string currentBingMapType();
  static void setCurrentBingMapType(const std::string& type);
  // The library folder with "/" appended; empty while "LibraryPath" is not set.
  static std::wstring libraryUrl();
  static bool updateCheckingEnabled();
  static bool exportOverlaysEnabled();
  // True when the current locale's territory is China ("CN") or the first preferred
  // language is "zh-Hans" (both ignoring case).
  static bool isChineseSpecificFeatureEnabled();
  // The settings store of the user's unit choices: the program's user defaults.
  static std::shared_ptr<measurement::UnitsStoreIntf_t> unitsStore();
  // Makes the user's units from the stored choices (on the first start from the locale's
  // measurement system) and installs them as the process units.
  static void installUserUnits();

  explicit PreferencesViewController(PreferencesHostIntf_t* host);
  ~PreferencesViewController();
  PreferencesViewController(const PreferencesViewController&) = delete;
  PreferencesViewController& operator=(const PreferencesViewController&) = delete;

  QWidget* view() const { return mView; }

  // ---- Actions ----
  void distanceUnitsChanged();
  void elevationUnitsChanged();
  void temperatureUnitsChanged();
  void mapChanged();
  // The key field's text as the key of the chosen provider (an empty field removes it).
  void mapKeyChanged();
  void autoUpdatesChanged();
  void exportOverlaysChanged();
  // Shows the folder chooser as a sheet and hands an accepted folder to libraryFolderChosen.
  void browseClicked();
  // The library change for the chosen folder (steps after the folder chooser).
  void libraryFolderChosen(const std::wstring& folder);
  void leaveVideosClicked();
  void moveVideosClicked();
  void cancelClicked();
  void progressTimerFired();

  std::wstring userFriendlyLibraryPath() const;
  void applyChineseSetting();

  // The three states of the page's tabs.
  enum Tab_t { cMainTab = 0, cMigrateTab = 1, cProgressTab = 2 };
  Tab_t currentTab() const;
  // True while a move runs on its background thread.
  bool isMoving() const { return mMoving; }
  // The reporter of the movie being copied now; null between movies.
  std::shared_ptr<app::FileCopyProgress_t> copyProgress() const { return mProgress.get(); }

  // Outlets, for the program's composition and the tests.
  QComboBox* mTemperaturePopUp = nullptr;
  QComboBox* mDistancePopUp = nullptr;
  QComboBox* mElevationPopUp = nullptr;
  QComboBox* mMapPopUp = nullptr;
  QLineEdit* mMapKeyField = nullptr;
  QLineEdit* mLibraryPathField = nullptr;
  QCheckBox* mAutoUpdatesCheckbox = nullptr;
  QCheckBox* mExportOverlaysCheckbox = nullptr;
  QProgressBar* mProgressIndicator = nullptr;
  QStackedWidget* mTabView = nullptr;

 private:
  void awakeFromNib();
  void showTab(Tab_t tab);
  void moveFinished(const std::vector<bool>& moved, const std::wstring& newLibrary);
  void joinMove();

  PreferencesHostIntf_t* mHost;
  QWidget* mView = nullptr;
  app::FileCopyProgressHolder_t mProgress;
  thr::CancelRequestedFunctor_t mCancelRequested;
  std::wstring mPrevLibUrl;
  QTimer* mProgressTimer = nullptr;
  std::atomic<uint64_t> mTotalFilesSize{0};
  std::atomic<uint64_t> mTotalCopiedSize{0};
  std::vector<std::shared_ptr<RawMovieInfo>> mRawMovies;
  std::thread mMoveThread;
  bool mMoving = false;
  std::shared_ptr<bool> mAlive;
};
