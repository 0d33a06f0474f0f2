/*
 * Builds the catalogue of gauges that the overlay panel shows and keeps it in step with the gauge
 * files on disk. generateGauges loads the files, draws thumbnails of their supported types with
 * demonstration data and files the items under type keys; later, notifications and watcher events
 * replace the items of single files. Such a change then recomputes the watched paths from the
 * catalogue and updates the panel. Building may run on a background thread under a recursive lock,
 * while the watchers belong to the main thread. Quitting raises a flag that the loading loops
 * test, then waits for a background build to end.
 */
#include "CW_GaugeManager.h"

#include "CW_GaugeDragItem.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "BASE_ObjectConveniences.h"
#include "BASE_System.h"
#include "BASE_Utf.h"
#include "CG_Context.h"
#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "CW_GaugeFileActions.h"
#include "CW_OverlayItems.h"
#include "CW_PlaybackViewController.h"
#include "CW_OverlayPanelLinks.h"
#include "CW_PlaybackInterfaces.h"
#include "FND_AtomicFile.h"
#include "FND_PropertyList.h"
#include "FND_RunLoop.h"
#include "GDB_Track.h"
#include "GDB_TrackTelemetry.h"
#include "GLO_Exception.h"
#include "GLO_WString.h"
#include "GRAPHICS_Renderer.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_EditableWidget.h"
#include "HUD_GroupComponent.h"
#include "HUD_ImageComponent.h"
#include "HUD_ValueData.h"
#include "HUD_Widget.h"
#include "HUD_WidgetFolders.h"
#include "HUD_WidgetTypeGroup.h"
#include "KAV_TrackUtilities.h"
#include "MEASUREMENT_Units.h"
#include "OLY_DefaultValueDataMap.h"
#include "NOTIFICATION_Center.h"
#include "PROJECT_ProjectInfo.h"
#include "THR_Cancel.h"
#include "WIN_FileCopy.h"
#include "WIN_FileOps.h"
#include "WIN_Folders.h"
#include "WIN_Guid.h"
#include "WIN_Pasteboard.h"
#include "WIN_SystemInfo.h"

namespace cw_gauge_manager {

// The folder depth the search for gauge files goes down to.
constexpr unsigned int cSearchDepth = 5;
// The colour laid over a logo gauge's thumbnail.
const base::graphics::Color_t cLogoHighlight(240, 240, 255, 25);
// Thumbnail boxes by size class (medium, large, small), in points.
constexpr double cMediumBox = 152;
constexpr double cLargeBox = 226;
constexpr double cSmallBoxWidth = 140;
constexpr double cSmallBoxHeight = 68;

std::wstring DemoTrackPath() { return win::AppResourcePath(L"demo_track.gpx"); }

// The messages that start with "WARNING" go to the standard error log.
void Warn(const std::string& text) { std::cerr << text << std::endl; }

// Null when the track cannot be read; both demonstration-data methods test for that and fall back
// to an empty result.
std::shared_ptr<gdb::Track_t const> ReadDemoTrack() {
  thr::CancelRequestedFunctor_t neverCancel;
  std::unique_ptr<gdb::Track_t> track = kav::ReadGpxTrack(DemoTrackPath(), neverCancel);
  return std::shared_ptr<gdb::Track_t const>(std::move(track));
}

// The thumbnail box of a size class.
base::graphics::Size_t ThumbnailBox(int sizeClass) {
  // Class 1 is medium and 2 is large; any other number falls through to the small box, the only
  // one that is not square.
  if (sizeClass == 1) return base::graphics::Size_t(cMediumBox, cMediumBox);
  if (sizeClass == 2) return base::graphics::Size_t(cLargeBox, cLargeBox);
  return base::graphics::Size_t(cSmallBoxWidth, cSmallBoxHeight);
}

bool IsGeneric(const hud::WidgetType_t& type) {
  return type.HasValueDataType() && type.ValueDataType() == hud::ValueDataType_t::generic;
}

bool HasGraph(const OverlayGaugeItem& item) {
  const hud::Widget_t* widget = item.widget();
  return widget != nullptr && widget->Group().HasGraph();
}

// Localised, case-insensitive order of relative paths (the user's collation).
bool PathBefore(const std::wstring& a, const std::wstring& b) { return glo::WNoCaseLessThan_t()(a, b); }

// std::includes needs both ranges sorted by the same order, so the sets must iterate in sorted
// order. An empty part is a subset of any set.
bool IsSubset(const OverlayGaugeItem::WidgetTypes_t& part, const OverlayGaugeItem::WidgetTypes_t& whole) {
  return std::includes(whole.begin(), whole.end(), part.begin(), part.end());
}

}  // namespace cw_gauge_manager

GaugeManager& GaugeManager::sharedManager() {
  // Made on first use and never deleted, so the observer and terminate-delegate pointers to it
  // stay valid until the process ends. Both registrations happen here and not in the constructor.
  static GaugeManager* manager = [] {
    auto* made = new GaugeManager();
    made->observeGaugeFileNotifications();
    if (cw::AppDelegate() && cw::AppDelegate()->termination()) {
      made->mTermination = cw::AppDelegate()->termination();
      made->mTermination->addApplicationTerminateDelegate(made);
    }
    return made;
  }();
  return *manager;
}

GaugeManager::GaugeManager() : mLoader([](const std::wstring& path) {
  std::wostringstream errors;
  return hud::MakeWidget(path, errors);
}) {}

GaugeManager::~GaugeManager() { notification::DefaultCenter().RemoveObserver(this); }

void GaugeManager::observeGaugeFileNotifications() {
  auto path = [](const notification::Center_t::InfoPtr_t& info) {
    // The cast gives null for an absent or differently typed payload, which becomes an empty path,
    // and the observers below ignore an empty path.
    auto* named = dynamic_cast<const cw::PathNotificationInfo_t*>(info.get());
    return named ? named->path() : std::wstring();
  };
  notification::DefaultCenter().AddObserver(cw::cCustomGaugeAddedToFileSystemNotification, this, [this, path](const auto& info) {
    if (!path(info).empty()) cwgFileAdded(path(info));
  });
  notification::DefaultCenter().AddObserver(cw::cCustomGaugeDeletedFromFileSystemNotification, this,
                                            [this, path](const auto& info) {
                                              if (!path(info).empty()) cwgFileRemoved(path(info));
                                            });
}

std::vector<std::wstring> GaugeManager::searchPaths() const {
  // Folders set on the manager replace the default widget folders entirely; the two lists are not
  // merged.
  if (!mSearchPaths.empty()) return mSearchPaths;
  const hud::SearchPaths_t& defaults = hud::DefaultWidgetSearchPaths();
  return std::vector<std::wstring>(defaults.begin(), defaults.end());
}

// ---- Generation ----

void GaugeManager::generateGauges() {
  std::lock_guard<std::recursive_mutex> guard(mGaugeGenLock);
  const bool background = !fnd::RunLoop_t::Main().IsCurrent();
  // Only background runs raise this flag. readyForApplicationTerminate and quitStep read it to
  // learn whether a build is still going on, so it has to be lowered again at the end of the run.
  if (background) mIsGeneratingGauges.store(true);
  // The catalogue is built once: with one in place, a further call leaves it, the thumbnails and
  // the watchers as they are.
  if (!mCategorizedGauges) {
    const std::wstring thumbs = tempGaugeThumbFolderPath();
    try {
      // Thumbnails get a fresh GUID as their name on every build, so without emptying the folder
      // those of earlier runs would pile up. A failure here is logged and the build goes on.
      win::RemoveFolderAndContents(thumbs);
      win::CreateDirectoryEx(thumbs);
    } catch (const std::exception& e) {
      cw_gauge_manager::Warn("WARNING: cannot prepare the gauge thumbnail folder: " + std::string(e.what()));
    }
    Loaded_t loaded;
    for (const std::wstring& folder : searchPaths()) loadGaugesInFolder(folder, loaded);
    buildCategorizedGauges(loaded);
    setupCustomGaugeFilesWatcher();
  }
  if (background) mIsGeneratingGauges.store(false);
}

bool GaugeManager::hasCatalogue() const {
  // Waits for a build running on another thread, so the answer is never taken halfway through one.
  std::lock_guard<std::recursive_mutex> guard(mGaugeGenLock);
  return mCategorizedGauges != nullptr;
}

void GaugeManager::loadGaugesInFolder(const std::wstring& folder, Loaded_t& into) {
  if (folder.empty()) return;
  std::wstring root = folder;
  if (root.back() != L'/') root += L'/';
  const std::list<std::wstring> files =
      win::RecursiveFindFile(root, glo::Optional_t<std::wstring>(hud::cWidgetFilenameExtension),
                             cw_gauge_manager::cSearchDepth, win::SystemFolderNameIgnores());
  for (const std::wstring& path : files) {
    // Tested before each file, so quitting waits for at most the file being loaded and not for the
    // rest of the folder.
    if (mIsAppTerminating.load()) break;
    if (mFileHook) mFileHook(path);
    try {
      std::unique_ptr<hud::Widget_t> gauge = mLoader(path);
      if (gauge) into.emplace_back(std::move(gauge), path);
    } catch (const glo::Exception_t& e) {
      // A file that fails to load with this exception is logged and skipped, and the search goes
      // on with the next one.
      win::Log(L"Clipwright overlay gauge file '" + path + L"' failed to load:\n" + e.Message());
    }
  }
}

void GaugeManager::buildCategorizedGauges(Loaded_t& loaded) {
  mGaugeGroups.clear();
  for (const hud::WidgetTypeGroup_t& group : hud::WidgetTypeDisplayGroups()) {
    mGaugeGroups.push_back(OverlayGaugeGroupItem::itemWithWidgetTypeGroup(group));
  }
  mGraphGroups.clear();
  for (const hud::WidgetTypeGroup_t& group : hud::GraphWidgetTypeDisplayGroups()) {
    mGraphGroups.push_back(OverlayGaugeGroupItem::itemWithWidgetTypeGroup(group));
  }
  // Filled on the side and moved into the member only at the end, so until then the member does
  // not point to a half-built catalogue.
  auto catalogue = std::make_unique<Catalogue_t>();
  // Creates an empty category for each type in advance. buildGaugeItemsForGauge only looks
  // categories up and drops an item whose key is not there, so a type left out here, as generic
  // is, cannot get items.
  for (const hud::ValueDataType_t type : hud::ValueData_t::Types()) {
    if (type == hud::ValueDataType_t::generic) continue;
    (*catalogue)[keyForWidgetType(hud::WidgetType_t(type))];
  }
  (*catalogue)[keyForWidgetType(hud::WidgetType_t(hud::NonDataWidgetType_t::track))];
  (*catalogue)[keyForWidgetType(hud::WidgetType_t(hud::NonDataWidgetType_t::logo))];
  for (auto& [gauge, path] : loaded) {
    if (gauge) buildGaugeItemsForGauge(*gauge, path, *catalogue);
  }
  mCategorizedGauges = std::move(catalogue);
}

GaugeManager::Items_t GaugeManager::buildGaugeItemsForGauge(const hud::Widget_t& gauge, const std::wstring& path,
                                                            Catalogue_t& catalogue) {
  using namespace cw_gauge_manager;
  Items_t made;
  std::wstring basePath;
  // The first search folder that is a prefix of the path becomes the base, and the remainder is
  // the relative path that items carry, that sorting uses and that a drag writes out.
  for (const std::wstring& folder : searchPaths()) {
    if (path.compare(0, folder.size(), folder) == 0) {
      basePath = folder;
      break;
    }
  }
  if (basePath.empty()) {
    Warn("WARNING: buildGaugeItemsForGauge attempted to load widget from outside of expected path.");
    return made;
  }
  const std::wstring relativePath = path.substr(basePath.size());
  if (gauge.Unlisted()) return made;

  // One clone serves for drawing all thumbnails and carries the demonstration track and sample
  // values. The widgets that go into the catalogue are cloned separately from the untouched gauge
  // below, so no demonstration data ends up in them.
  std::unique_ptr<hud::Widget_t> drawing = gauge.CloneWidget();
  drawing->Track(demoTrackPolyline());
  const measurement::UnitsIntf_t& units = measurement::Units();
  const GraphFactories_t& factories = demoGraphFactories();

  // The set may change while W is set to each type, so walk a copy.
  const hud::Widget_t::WidgetTypes_t types = drawing->SupportedTypes();
  for (const hud::WidgetType_t& type : types) {
    if (mIsAppTerminating.load()) break;
    if (IsGeneric(type)) break;
    std::unique_ptr<hud::Widget_t> item = gauge.CloneWidget();
    if (type.HasValueDataType()) {
      item->ValueDataType(type.ValueDataType());
      // Both clones are switched to the type: the catalogue's widget so that it shows this value,
      // the drawing clone so that the thumbnail matches it.
      drawing->ValueDataType(type.ValueDataType());
    }
    // The factories are empty when the demonstration track did not load; graphs are then drawn
    // without data, and front() is not called on an empty list.
    if (!factories.empty()) {
      drawing->CacheGraphDataRenderings(factories, units);
      drawing->GraphData(factories.front(), units);
    }
    const std::wstring thumbnailPath = tempGaugeThumbFolderPath() + base::string::FromUtf8(win::CreateGUID());

    const base::graphics::Rect_t frame = drawing->Frame();
    const base::graphics::Size_t box = ThumbnailBox(drawing->WidgetSize());
    // The smaller ratio fits the whole frame into the box and keeps its proportions. A 304 by 152
    // frame of class 1 gives min(0.5, 1) = 0.5 and a 152 by 76 image. An empty frame gives 0,
    // which the size check below turns into a warning and a skipped type.
    const double scale = (frame.width > 0 && frame.height > 0)
                             ? std::min(box.width / frame.width, box.height / frame.height)
                             : 0.0;
    const int width = static_cast<int>(std::lround(frame.width * scale));
    const int height = static_cast<int>(std::lround(frame.height * scale));
    if (width <= 0 || height <= 0 || width > cg::Image_t::MaxDimension || height > cg::Image_t::MaxDimension) {
      Warn("WARNING: failed to draw thumbnail for widget.");
      continue;
    }
    cg::Image_t image(width, height);
    {
      // The sample values: the whole map to the gauge's components, and the type's own
      // value as the gauge's value.
      const hud::ValueDataMap_t& samples = oly::DefaultValueDataMap(units);
      drawing->Group().ValueDataMap(samples);
      if (type.HasValueDataType()) {
        // A type without a sample value is only logged; its thumbnail is still drawn, without a
        // value of its own.
        const auto found = samples.find(type.ValueDataType());
        if (found != samples.end()) {
          drawing->ValueData(found->second, samples);
        } else {
          Warn("WARNING buildGaugeItemsForGauge widget data type " +
               std::to_string(static_cast<int>(type.ValueDataType())) +
               " not found in hud::DefaultValueDataMap()");
        }
      }
      // The context and renderer live in this inner block, so both are gone before the image is
      // encoded.
      cg::Context_t context(image);
      const base::graphics::Rect_t rect(0, 0, width, height);
      graphics::Renderer_t renderer(&context, base::graphics::Size_t(width, height));
      if (type.HasNonValueDataType() && type.NonValueDataType() == hud::NonDataWidgetType_t::logo) {
        drawing->DrawHighlighted(renderer, rect, cLogoHighlight);
      } else {
        drawing->Draw(renderer, rect);
      }
    }
    const std::vector<uint8_t> png = cg::EncodePNG(image);
    std::string error;
    // An item is created only once its thumbnail is on disk; if the write fails, this type is left
    // out and the next one is tried.
    if (!fnd::WriteFileAtomically(base::string::ToUtf8(thumbnailPath),
                                  std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), &error)) {
      Warn("WARNING: failed to write thumbnail to path: " + base::string::ToUtf8(thumbnailPath));
      continue;
    }
    const auto category = catalogue.find(keyForWidgetType(type));
    if (category == catalogue.end()) {
      Warn("WARNING: unknown category in buildCategorizedGauges: " +
           std::to_string(static_cast<int>(item->ValueDataType())));
      continue;
    }
    Item_t gaugeItem = OverlayGaugeItem::itemWithWidget(item, relativePath, basePath, thumbnailPath, type);
    category->second.push_back(gaugeItem);
    // Entered in the returned list as well as in the category, because createGaugeItemsForCwgFile
    // judges by an empty list whether the file gave any gauge.
    made.push_back(gaugeItem);
  }
  return made;
}

void GaugeManager::setupCustomGaugeFilesWatcher() {
  // Watchers report on the run loop of the thread that made them: they belong to the main
  // thread, so a launch generation on its own thread leaves this step to the main loop.
  if (!fnd::RunLoop_t::Main().IsCurrent()) {
    // The posted block may run after this manager has been destroyed; the weak pointer lets it
    // find that out before it touches any member.
    std::weak_ptr<int> alive = mAlive;
    fnd::RunLoop_t::Main().Post([this, alive] {
      if (alive.lock()) setupCustomGaugeFilesWatcher();
    });
    return;
  }
  // Rebuilt from the catalogue on every call, so customGaugesCount changes only once this method
  // has run after a change to the items.
  mCwgFilePathToGaugeItemsMap.clear();
  std::map<std::wstring, Items_t> cwgMap;
  std::map<std::wstring, Items_t> imageMap;
  if (mCategorizedGauges) {
    const bool release = base::system::AppMetaData().IsRelease();
    for (const auto& [key, items] : *mCategorizedGauges) {
      for (const Item_t& item : items) {
        if (item->isCustomGauge() || item->isDownloadedGauge()) mCwgFilePathToGaugeItemsMap[item->filePath()].push_back(item);
        // In a release build only custom gauges are watched, though downloaded ones have already
        // been counted in the line above. In other builds the built-in and downloaded files are
        // watched too.
        if (release && !item->isCustomGauge()) continue;
        cwgMap[item->filePath()].push_back(item);
        for (const std::wstring& image : imagePathsOfCwgFile(item->filePath())) imageMap[image].push_back(item);
      }
    }
  }
  // Indexing adds the path with an empty item list, which is enough to have the file watched
  // although it has no items.
  for (const std::wstring& path : mUnloadableCwgFiles) cwgMap[path];
  auto sameKeys = [](const std::map<std::wstring, Items_t>& a, const std::map<std::wstring, Items_t>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](const auto& x, const auto& y) { return x.first == y.first; });
  };
  // Watchers over the very same paths keep watching (they follow a file replaced by a
  // save); closing and reopening them costs more than the rebuild of one file's items.
  const bool unchanged = mGaugeCwgFilesWatcher && mGaugeImageFilesWatcher && mGaugeCwgFolderWatcher &&
                         sameKeys(cwgMap, mCwgWatchMap) && sameKeys(imageMap, mImageWatchMap);
  // Stored even when the paths are unchanged: the items may have been rebuilt, and
  // cwgFilesUsingImageFilePath reads them from these maps.
  mCwgWatchMap = std::move(cwgMap);
  mImageWatchMap = std::move(imageMap);
  if (unchanged) return;
  for (std::unique_ptr<WINFileWatcher>* watcher :
       {&mGaugeCwgFilesWatcher, &mGaugeImageFilesWatcher, &mGaugeCwgFolderWatcher}) {
    // The old watchers are stopped before they are released and before new ones are made over the
    // changed paths.
    if (*watcher) (*watcher)->stopMonitoring();
    watcher->reset();
  }
  std::vector<std::string> cwgPaths, imagePaths;
  for (const auto& [path, items] : mCwgWatchMap) cwgPaths.push_back(base::string::ToUtf8(path));
  for (const auto& [path, items] : mImageWatchMap) imagePaths.push_back(base::string::ToUtf8(path));
  mGaugeCwgFilesWatcher = WINFileWatcher::initGCDEventsMonitorWithDelegate(this, cwgPaths);
  mGaugeImageFilesWatcher = WINFileWatcher::initGCDEventsMonitorWithDelegate(this, imagePaths);
  mGaugeCwgFolderWatcher =
      WINFileWatcher::initGCDEventsMonitorWithDelegate(this, {base::string::ToUtf8(hud::CustomWidgetsPath())});
}

const std::vector<std::wstring>& GaugeManager::imagePathsOfCwgFile(const std::wstring& path) {
  // Reading a gauge for its images means loading it again, so the result is kept per file.
  // deleteGaugeItemForPath drops the entry, which is why a changed file must pass through it
  // before the watchers are set up.
  const auto known = mImagePathsByCwgFile.find(path);
  if (known != mImagePathsByCwgFile.end()) return known->second;
  std::vector<std::wstring> images;
  try {
    std::wostringstream errors;
    if (std::unique_ptr<hud::EditableWidget_t> gauge = hud::MakeEditableWidget(path, errors)) {
      gauge->Group().ExecuteOnAllComponents([&images](hud::Component_t& component) {
        if (auto* image = dynamic_cast<hud::ImageComponent_t*>(&component)) {
          if (!image->ImagePath().empty()) {
            std::wstring folder = image->BaseFolder();
            if (!folder.empty() && folder.back() != L'/') folder += L'/';
            // The image path is joined to its base folder and normalised, because these strings
            // become the keys that a watcher event's path is looked up by.
            images.push_back(win::NormalizePath(folder + image->ImagePath()));
          }
        }
        return true;
      });
    }
  } catch (const std::exception&) {
    // A file that no longer loads draws no images.
  }
  // An empty list is stored too, so a gauge without images, or one that failed to load, is not
  // read again on each setup.
  return mImagePathsByCwgFile[path] = std::move(images);
}

GaugeManager::Items_t GaugeManager::createGaugeItemsForCwgFile(const std::wstring& path) {
  std::lock_guard<std::recursive_mutex> guard(mGaugeGenLock);
  const bool background = !fnd::RunLoop_t::Main().IsCurrent();
  if (background) mIsGeneratingGauges.store(true);
  Items_t made;
  try {
    std::unique_ptr<hud::Widget_t> gauge = mLoader(path);
    // Without a catalogue nothing is built, since there would be no categories to put the items
    // in.
    if (gauge && mCategorizedGauges) made = buildGaugeItemsForGauge(*gauge, path, *mCategorizedGauges);
  } catch (const glo::Exception_t& e) {
    win::Log(L"Clipwright overlay gauge file '" + path + L"' failed to load:\n" + e.Message());
  }
  // A file saved broken by another program stays watched, so that it comes back once a
  // loadable version is saved.
  std::error_code error;
  // "No items" covers more than a failed load: an unlisted gauge yields none either and is
  // remembered here as well. A path that made items, or whose file is gone, is taken off the list.
  if (made.empty() && std::filesystem::is_regular_file(base::string::ToUtf8(path), error)) {
    mUnloadableCwgFiles.insert(path);
  } else {
    mUnloadableCwgFiles.erase(path);
  }
  if (background) mIsGeneratingGauges.store(false);
  return made;
}

void GaugeManager::deleteGaugeItemForPath(const std::wstring& path) {
  std::lock_guard<std::recursive_mutex> guard(mGaugeGenLock);
  const std::wstring standard = win::NormalizePath(path);
  const glo::WNoCaseLessThan_t less;
  // Two paths are the same when neither sorts before the other, so "Speed.cwg" and "speed.cwg"
  // match.
  auto same = [&less](const std::wstring& a, const std::wstring& b) { return !less(a, b) && !less(b, a); };
  for (auto cached = mImagePathsByCwgFile.begin(); cached != mImagePathsByCwgFile.end();) {
    cached = same(cached->first, standard) ? mImagePathsByCwgFile.erase(cached) : std::next(cached);
  }
  // The image cache is cleared before this return, so it is brought up to date even when there is
  // no catalogue yet.
  if (!mCategorizedGauges) return;
  for (auto& [key, items] : *mCategorizedGauges) {
    items.erase(std::remove_if(items.begin(), items.end(),
                               [&](const Item_t& item) { return same(item->filePath(), standard); }),
                items.end());
  }
}

GaugeManager::Items_t GaugeManager::cwgFileAdded(const std::wstring& path) {
  // Existing items of the path are not removed first, so calling this for a file already in the
  // catalogue would list it twice; such a file goes through cwgFileModified.
  Items_t made = createGaugeItemsForCwgFile(path);
  setupCustomGaugeFilesWatcher();
  if (cw::OverlayPanelIntf_t* panel = cw::OverlayLinks().panel) panel->updateForDisplay();
  return made;
}

GaugeManager::Items_t GaugeManager::cwgFileModified(const std::wstring& path) {
  // The old items and the cached image paths have to go first: the add that follows only appends,
  // and its watcher setup would otherwise reuse the old image list.
  deleteGaugeItemForPath(path);
  Items_t made = cwgFileAdded(path);
  refreshWidgetDock();
  return made;
}

void GaugeManager::cwgFileRemoved(const std::wstring& path) {
  deleteGaugeItemForPath(path);
  // Taken off before the watcher setup, which would otherwise go on watching the removed path.
  mUnloadableCwgFiles.erase(path);
  setupCustomGaugeFilesWatcher();
  if (cw::OverlayPanelIntf_t* panel = cw::OverlayLinks().panel) panel->updateForDisplay();
  refreshWidgetDock();
}

void GaugeManager::cwgFileMoved(const std::wstring& fromPath, const std::wstring& toPath) {
  deleteGaugeItemForPath(fromPath);
  cwgFileAdded(toPath);
  refreshWidgetDock();
}

void GaugeManager::imageFileModified(const std::wstring& imagePath) {
  // The loop walks a list of its own, which matters because each cwgFileModified can replace the
  // image map that the list was read from.
  for (const std::wstring& path : cwgFilesUsingImageFilePath(imagePath)) cwgFileModified(path);
}

std::vector<std::wstring> GaugeManager::cwgFilesUsingImageFilePath(const std::wstring& imagePath) const {
  std::vector<std::wstring> paths;
  const auto found = mImageWatchMap.find(imagePath);
  if (found == mImageWatchMap.end()) return paths;
  for (const Item_t& item : found->second) {
    // A gauge file has one item per type, so the same file can stand several times under an image;
    // listing it once saves rebuilding it repeatedly.
    if (std::find(paths.begin(), paths.end(), item->filePath()) == paths.end()) paths.push_back(item->filePath());
  }
  return paths;
}

GaugeManager::Items_t GaugeManager::addGaugeFileAtPath(const std::wstring& path) {
  const glo::WNoCaseLessThan_t less;
  bool known = false;
  if (mCategorizedGauges) {
    for (const auto& [key, items] : *mCategorizedGauges) {
      for (const Item_t& item : items) {
        // Compared without regard to case, as in deleteGaugeItemForPath, so a path found known
        // here is also matched by the delete that cwgFileModified starts with.
        if (!less(item->filePath(), path) && !less(path, item->filePath())) known = true;
      }
    }
  }
  return known ? cwgFileModified(path) : cwgFileAdded(path);
}

void GaugeManager::refreshWidgetDock() {
  cw::AppDelegateIntf_t* delegate = cw::AppDelegate();
  std::shared_ptr<ProjectInfo> project = delegate ? delegate->selectedProjectInfo() : nullptr;
  if (!project) return;
  // The project loads its dock anew before the movie view receives it, so the view gets the dock
  // built from the changed gauge files and not the earlier one.
  project->loadWidgetDock();
  if (!project->widgetDock()) return;
  PlaybackViewController* player = delegate->editPlaybackController();
  if (player == nullptr) return;
  if (cw::MovieViewIntf_t* movieView = player->movieView()) {
    movieView->setGaugesDock(project->widgetDock());
    movieView->updateWithTrack(project->backgroundTrack());
  }
  player->statsTracksChanged();
  // A paused player is set to the time it already shows; a playing one is left to run on.
  if (!player->isPlaying()) player->setMovieTime(player->playerCurrentTime());
}

// ---- Watcher events (main thread) ----

void GaugeManager::fileModified(WINFileWatcher* watcher, const std::string& path) {
  const std::wstring file = base::string::FromUtf8(path);
  if (watcher == mGaugeCwgFilesWatcher.get()) cwgFileModified(file);
  else if (watcher == mGaugeImageFilesWatcher.get()) imageFileModified(file);
}

void GaugeManager::fileRemoved(WINFileWatcher* watcher, const std::string& path) {
  const std::wstring file = base::string::FromUtf8(path);
  // Whether an image was changed, removed or added, the gauges that use it are rebuilt in the same
  // way, so their thumbnails are drawn again.
  if (watcher == mGaugeCwgFilesWatcher.get()) cwgFileRemoved(file);
  else if (watcher == mGaugeImageFilesWatcher.get()) imageFileModified(file);
}

void GaugeManager::fileAdded(WINFileWatcher* watcher, const std::string& path) {
  const std::wstring file = base::string::FromUtf8(path);
  if (watcher == mGaugeCwgFilesWatcher.get()) cwgFileAdded(file);
  else if (watcher == mGaugeImageFilesWatcher.get()) imageFileModified(file);
}

void GaugeManager::fileRenamed(WINFileWatcher* watcher, const std::string& fromPath, const std::string& toPath) {
  const std::wstring from = base::string::FromUtf8(fromPath);
  const std::wstring to = base::string::FromUtf8(toPath);
  if (watcher == mGaugeImageFilesWatcher.get()) {
    imageFileModified(from);
    return;
  }
  if (watcher != mGaugeCwgFilesWatcher.get()) return;
  // An empty new path means the destination is not known, and the old path is then handled as a
  // changed file.
  if (to.empty()) {
    cwgFileModified(from);
    return;
  }
  auto folderOf = [](const std::wstring& path) { return path.substr(0, path.rfind(L'/') + 1); };
  // A rename counts as a move when the file stays in its folder or lands anywhere in the custom
  // folder: "a.cwg" to "b.cwg" beside it is followed. Moved to any other place, the gauge leaves
  // the catalogue.
  if (folderOf(from) == folderOf(to) || win::IsPathWithinFolder(to, hud::CustomWidgetsPath())) {
    cwgFileMoved(from, to);
  } else {
    cwgFileRemoved(from);
  }
}

// ---- Lookups ----

GaugeManager::GroupItems_t GaugeManager::gaugeGroups() const { return mGaugeGroups; }
GaugeManager::GroupItems_t GaugeManager::graphGroups() const { return mGraphGroups; }

GaugeManager::Items_t GaugeManager::gaugesForWidgetType(const hud::WidgetType_t& type) const {
  if (!mCategorizedGauges) return {};
  const auto found = mCategorizedGauges->find(keyForWidgetType(type));
  return found == mCategorizedGauges->end() ? Items_t() : found->second;
}

GaugeManager::Items_t GaugeManager::nonGraphGaugesForWidgetType(const hud::WidgetType_t& type) const {
  Items_t result;
  for (const Item_t& item : gaugesForWidgetType(type)) {
    // HasGraph also answers false for an item without a widget, so the widget is tested separately
    // to keep such an item out of this list.
    if (item->widget() && !cw_gauge_manager::HasGraph(*item)) result.push_back(item);
  }
  return result;
}

GaugeManager::Items_t GaugeManager::graphsForWidgetType(const hud::WidgetType_t& type) const {
  Items_t result;
  for (const Item_t& item : gaugesForWidgetType(type)) {
    if (cw_gauge_manager::HasGraph(*item)) result.push_back(item);
  }
  return result;
}

GaugeManager::Catalogue_t GaugeManager::catalogue() const {
  return mCategorizedGauges ? *mCategorizedGauges : Catalogue_t();
}

// Counts files, not items, and includes downloaded gauges: one custom file with three types and
// one downloaded file give 2.
size_t GaugeManager::customGaugesCount() const { return mCwgFilePathToGaugeItemsMap.size(); }

void GaugeManager::prepareGaugesForDisplay(Items_t& items) {
  std::stable_sort(items.begin(), items.end(), [](const Item_t& a, const Item_t& b) {
    // Custom gauges come first, then downloaded ones, then the rest, with the path order deciding
    // within each group.
    if (a->isCustomGauge() != b->isCustomGauge()) return a->isCustomGauge();
    if (a->isDownloadedGauge() != b->isDownloadedGauge()) return a->isDownloadedGauge();
    return cw_gauge_manager::PathBefore(a->relativePath(), b->relativePath());
  });
  // Items of one gauge file lying together: the same file, not only the same relative
  // path (a custom gauge named like a built-in one is a file of its own).
  std::optional<std::wstring> previous;
  // Holds the type sets met so far for the current file; an item is dropped when one of them is a
  // subset of its own. Of two items with the same set the later one stays, while items with two
  // different single types both stay.
  std::vector<OverlayGaugeItem::WidgetTypes_t> seen;
  // Walking from the end keeps the indexes still to come valid when an item is erased.
  for (size_t i = items.size(); i-- > 0;) {
    // A copy, because the item is still needed for its type set after its place in the list has
    // been erased.
    const Item_t item = items[i];
    if (previous && item->filePath() == *previous) {
      const bool covered = std::any_of(seen.begin(), seen.end(), [&](const OverlayGaugeItem::WidgetTypes_t& set) {
        return cw_gauge_manager::IsSubset(set, item->widgetTypes());
      });
      if (covered) items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
      seen.push_back(item->widgetTypes());
    } else {
      previous = item->filePath();
      seen.assign(1, item->widgetTypes());
    }
  }
}

bool GaugeManager::addGaugesFromArray(const Items_t* items, const std::set<size_t>& indexes,
                                      cw::PasteboardIntf_t& pasteboard) {
  if (items == nullptr) return false;
  // The set is in ascending order, so this is the lowest index that lies within the list: {2, 7}
  // with five items takes item 2, and {7} alone gives false. Only this one item is put on the
  // pasteboard.
  const auto first = std::find_if(indexes.begin(), indexes.end(), [&](size_t index) { return index < items->size(); });
  if (first == indexes.end()) return false;
  const OverlayGaugeItem& item = *(*items)[*first];
  // Reached only with a valid item, so a refused call leaves the pasteboard's contents alone.
  pasteboard.clearContents();
  pasteboard.setPropertyList(win::PasteboardKavoGaugeItem(),
                             cw::WriteGaugeDragItem(item.relativePath(), static_cast<int>(item.DataType())));
  return true;
}

// ---- Demonstration data ----

const GaugeManager::Polylines_t& GaugeManager::demoTrackPolyline() {
  // Read once, on the first call. A failed read is kept as well, so the warning appears once and
  // later calls get the same empty list.
  static const Polylines_t polylines = [] {
    Polylines_t result;
    const std::shared_ptr<gdb::Track_t const> track = cw_gauge_manager::ReadDemoTrack();
    if (!track) {
      cw_gauge_manager::Warn("WARNING: demo track at " + base::string::ToUtf8(cw_gauge_manager::DemoTrackPath()) +
                             " failed to load.");
      return result;
    }
    for (base::location::Polyline_t& line : gdb::LocationPolylines(*track)) result.push_back(std::move(line));
    return result;
  }();
  return polylines;
}

const GaugeManager::GraphFactories_t& GaugeManager::demoGraphFactories() {
  static const GraphFactories_t factories = [] {
    GraphFactories_t result;
    std::shared_ptr<gdb::Track_t const> track = cw_gauge_manager::ReadDemoTrack();
    if (!track) {
      cw_gauge_manager::Warn("WARNING demoGraphFactories: demo track at " +
                             base::string::ToUtf8(cw_gauge_manager::DemoTrackPath()) + " failed to load for stats demo.");
      return result;
    }
    // The factory takes over the shared pointer and so keeps the track alive for as long as the
    // static list lives.
    result.push_back(std::make_shared<gdb::TrackGraphPointsFactory_t>(std::move(track)));
    return result;
  }();
  return factories;
}

std::wstring GaugeManager::tempGaugeThumbFolderPath() { return win::ApplicationCachePath(L"GaugeThumbs"); }

std::wstring GaugeManager::keyForWidgetType(const hud::WidgetType_t& type) { return type.KeyString(); }

// ---- Quitting ----

bool GaugeManager::applicationCanTerminate() { return true; }

bool GaugeManager::readyForApplicationTerminate() {
  // Raised before the generation flag is read, so a build still running sees it at its next file
  // or type and stops early.
  mIsAppTerminating.store(true);
  if (!mIsGeneratingGauges.load()) return true;
  NSObjectAdditions::performBlockOnMainThread([this] { quitStep(); }, false);
  // False tells the caller to wait; quitStep reports through delegateReadyForApplicationTerminate
  // once the build has ended.
  return !mIsGeneratingGauges.load();
}

void GaugeManager::quitStep() {
  fnd::RunLoop_t& loop = fnd::RunLoop_t::Current();
  while (mIsGeneratingGauges.load()) {
    // Running the loop in slices of at most 50 ms keeps posted work going while this waits, and
    // has the flag checked again after each slice.
    const auto result = loop.RunOnce(fnd::RunLoopClock_t::now() + std::chrono::milliseconds(50));
    if (result == fnd::RunLoop_t::Result_t::Stopped) break;
  }
  AppDelegateTermination* termination = mTermination;
  // A manager that was not registered through sharedManager has no termination object of its own
  // and asks the application delegate for one.
  if (!termination && cw::AppDelegate()) termination = cw::AppDelegate()->termination();
  if (termination) termination->delegateReadyForApplicationTerminate(this);
}
