// The catalogue of single gauges and graphs that the overlay panel offers for dragging onto
// the movie. It finds the gauge files of the built-in, the user's and the downloaded gauge
// folders, makes one item per widget type each gauge supports, draws every item's
// thumbnail from demonstration data into the caches folder "GaugeThumbs", files the items
// under category keys, and writes a dragged gauge to the drag's pasteboard.
//
// One manager lives as long as the program. The first generation runs at launch on a
// thread of its own; the panel's later calls on the main thread wait on the generation
// lock until it has finished. The manager takes part in quitting: a running generation
// stops at its next file or type.
#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "BASE_Location.h"
#include "CW_ApplicationTermination.h"
#include "HUD_WidgetType.h"
#include "WIN_Watcher.h"

namespace hud {
class Widget_t;
class GraphPointsFactoryIntf_t;
}  // namespace hud

namespace cw {
class PasteboardIntf_t;
}

class OverlayGaugeItem;
class OverlayGaugeGroupItem;

class GaugeManager : public ApplicationTerminationDelegate, public WINFileWatcherDelegate {
 public:
  using Item_t = std::shared_ptr<OverlayGaugeItem>;
  using Items_t = std::vector<Item_t>;
  using GroupItems_t = std::vector<std::shared_ptr<OverlayGaugeGroupItem>>;
  using Catalogue_t = std::map<std::wstring, Items_t>;
  using Polylines_t = std::list<base::location::Polyline_t>;
  using GraphFactories_t = std::list<std::shared_ptr<hud::GraphPointsFactoryIntf_t>>;
  // Loads one gauge file; may throw the library error (glo::Exception_t).
  using WidgetLoader_t = std::function<std::unique_ptr<hud::Widget_t>(const std::wstring& path)>;

  // The one manager, made on the first call (which registers it for quitting with the
  // application delegate when one is installed).
  static GaugeManager& sharedManager();

  // Builds the catalogue when it does not exist yet; otherwise returns once a running
  // generation has finished.
  void generateGauges();
  // True once a generation has built the catalogue.
  bool hasCatalogue() const;

  GroupItems_t gaugeGroups() const;
  GroupItems_t graphGroups() const;
  // The catalogue's items of the type (empty before the first generation).
  Items_t gaugesForWidgetType(const hud::WidgetType_t& type) const;
  Items_t nonGraphGaugesForWidgetType(const hud::WidgetType_t& type) const;
  Items_t graphsForWidgetType(const hud::WidgetType_t& type) const;
  // Every category key with its items, in key order (for the panel and tests).
  Catalogue_t catalogue() const;
  // The number of gauge files of the user's folders the catalogue follows.
  size_t customGaugesCount() const;

  // Custom gauges first, then downloaded, then built-in by relative path; of the items of
  // one file lying together, an item whose types include all of a later one's is dropped.
  static void prepareGaugesForDisplay(Items_t& items);
  // Writes the first item of the indexes that lies inside the list as the pasteboard's
  // gauge item; false (pasteboard untouched) when there is none.
  static bool addGaugesFromArray(const Items_t* items, const std::set<size_t>& indexes,
                                 cw::PasteboardIntf_t& pasteboard);

  // The demonstration track's polylines and graph factories, read once per run.
  static const Polylines_t& demoTrackPolyline();
  static const GraphFactories_t& demoGraphFactories();
  // "<caches>/<bundle identifier>/GaugeThumbs/".
  static std::wstring tempGaugeThumbFolderPath();
  static std::wstring keyForWidgetType(const hud::WidgetType_t& type);

  // ---- Following the gauge files on disk (main thread) ----
  // Replaces the three watchers and the two maps: the catalogued gauge files (only the
  // user's custom ones in a release build), the images they draw, and the custom folder.
  void setupCustomGaugeFilesWatcher();
  // Loads the file and files its items into the catalogue; the new items.
  Items_t createGaugeItemsForCwgFile(const std::wstring& path);
  // Drops every item of the file (path compared without regard to case).
  void deleteGaugeItemForPath(const std::wstring& path);
  Items_t cwgFileAdded(const std::wstring& path);
  Items_t cwgFileModified(const std::wstring& path);
  void cwgFileRemoved(const std::wstring& path);
  void cwgFileMoved(const std::wstring& fromPath, const std::wstring& toPath);
  void imageFileModified(const std::wstring& imagePath);
  // The gauge files that draw the image, without repeats, in order of first appearance.
  std::vector<std::wstring> cwgFilesUsingImageFilePath(const std::wstring& imagePath) const;
  // A finished download's or a clone's gauge file: modified when the catalogue has it
  // (without regard to case), else added.
  Items_t addGaugeFileAtPath(const std::wstring& path);
  // The selected project reloads its gauges and the edit player shows them.
  void refreshWidgetDock();
  const std::map<std::wstring, Items_t>& cwgFilePathToGaugeItemsMap() const { return mCwgWatchMap; }
  const std::map<std::wstring, Items_t>& imageFilePathToGaugeItemsMap() const { return mImageWatchMap; }
  WINFileWatcher* gaugeCwgFilesWatcher() const { return mGaugeCwgFilesWatcher.get(); }
  WINFileWatcher* gaugeImageFilesWatcher() const { return mGaugeImageFilesWatcher.get(); }
  WINFileWatcher* gaugeCwgFolderWatcher() const { return mGaugeCwgFolderWatcher.get(); }

  // ---- WINFileWatcherDelegate ----
  void fileModified(WINFileWatcher* watcher, const std::string& path) override;
  void fileRemoved(WINFileWatcher* watcher, const std::string& path) override;
  void fileAdded(WINFileWatcher* watcher, const std::string& path) override;
  void fileRenamed(WINFileWatcher* watcher, const std::string& fromPath, const std::string& toPath) override;

  // ---- ApplicationTerminationDelegate ----
  bool applicationCanTerminate() override;
  bool readyForApplicationTerminate() override;

  // ---- For tests and benchmarks ----
  // A manager of its own (not the shared one, not registered for quitting).
  GaugeManager();
  ~GaugeManager() override;
  GaugeManager(const GaugeManager&) = delete;
  GaugeManager& operator=(const GaugeManager&) = delete;
  // Clones and deletions of the gauge cells reach the catalogue (the shared manager does it
  // when made).
  void observeGaugeFileNotifications();
  void setWidgetLoader(WidgetLoader_t loader) { mLoader = std::move(loader); }
  // The folders searched, in order (default: the built-in, custom and downloaded folders).
  void setSearchPaths(std::vector<std::wstring> folders) { mSearchPaths = std::move(folders); }
  // Where quitting reports back (default: the installed application delegate's).
  void setTermination(AppDelegateTermination* termination) { mTermination = termination; }
  bool isGeneratingGauges() const { return mIsGeneratingGauges.load(); }
  bool isAppTerminating() const { return mIsAppTerminating.load(); }
  // Called before each gauge file is loaded by a generation (tests pace it from here).
  void setFileHook(std::function<void(const std::wstring& path)> hook) { mFileHook = std::move(hook); }

 private:
  using Loaded_t = std::vector<std::pair<std::unique_ptr<hud::Widget_t>, std::wstring>>;

  void loadGaugesInFolder(const std::wstring& folder, Loaded_t& into);
  void buildCategorizedGauges(Loaded_t& loaded);
  Items_t buildGaugeItemsForGauge(const hud::Widget_t& gauge, const std::wstring& path, Catalogue_t& catalogue);
  // The image files the gauge file draws, read once per version of the file.
  const std::vector<std::wstring>& imagePathsOfCwgFile(const std::wstring& path);
  std::vector<std::wstring> searchPaths() const;
  void quitStep();

  // Serialises generation and every change of the catalogue.
  mutable std::recursive_mutex mGaugeGenLock;
  std::unique_ptr<Catalogue_t> mCategorizedGauges;
  GroupItems_t mGaugeGroups;
  GroupItems_t mGraphGroups;
  // Set while a generation runs off the main thread; read by the quit step.
  std::atomic<bool> mIsGeneratingGauges{false};
  // Set once when the program quits; generation loops stop at it.
  std::atomic<bool> mIsAppTerminating{false};
  // The gauge files of the user's custom and downloaded folders, with their items.
  std::map<std::wstring, Items_t> mCwgFilePathToGaugeItemsMap;
  // What the watchers follow: gauge file -> its items, image file -> the items drawing it.
  std::map<std::wstring, Items_t> mCwgWatchMap;
  std::map<std::wstring, Items_t> mImageWatchMap;
  // Image files per gauge file, forgotten when the gauge file changes.
  std::map<std::wstring, std::vector<std::wstring>> mImagePathsByCwgFile;
  // Watched gauge files that failed to load after a change; watched on until they load.
  std::set<std::wstring> mUnloadableCwgFiles;
  std::unique_ptr<WINFileWatcher> mGaugeCwgFilesWatcher;
  std::unique_ptr<WINFileWatcher> mGaugeImageFilesWatcher;
  std::unique_ptr<WINFileWatcher> mGaugeCwgFolderWatcher;
  WidgetLoader_t mLoader;
  std::vector<std::wstring> mSearchPaths;
  AppDelegateTermination* mTermination = nullptr;
  // Lives as long as the manager; queued main-thread steps check it.
  std::shared_ptr<int> mAlive = std::make_shared<int>(0);
  std::function<void(const std::wstring&)> mFileHook;
};
