/*
 * Reads gauge template files into one class-level list, derives the category names and the list
 * for each category from it, and coordinates the background runs with quitting. A generation reads
 * the three folders, puts a blank template in front, names the fixed templates, publishes the list
 * and then builds the categories. Whatever changes the list afterwards has to build the categories
 * again, because they are separate copies of the item pointers. One lock is held for a whole
 * template generation, while a second, briefly held one guards the count of running generators
 * that the quit step polls.
 */
#include "CW_OverlayCatalogue.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <sstream>
#include <thread>

#include "BASE_Exception.h"
#include "BASE_String.h"
#include "BASE_StringCompare.h"
#include "BASE_Utf.h"
#include "CW_OverlayItems.h"
#include "CW_TemplateNames.h"
#include "FND_Bundle.h"
#include "FND_RunLoop.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_WidgetDock.h"
#include "HUD_WidgetDockFile.h"
#include "HUD_WidgetFolders.h"
#include "NOTIFICATION_Center.h"
#include "PROJECT_AppFolders.h"
#include "TY_AnalyticsReporter.h"
#include "USG_AnalyticsCollector.h"
#include "WIN_FileOps.h"
#include "WIN_SystemInfo.h"

namespace cw_overlay_catalogue {

// The generation lock of the templates, and the lock on the class-level counts.
std::mutex& TemplatesLock() {
  static std::mutex lock;
  return lock;
}
// Kept apart from the templates lock, which is held for a whole build: runningThreadsCount must be
// able to answer while a generator is still reading files.
std::mutex& ClassLock() {
  static std::mutex lock;
  return lock;
}

bool OnMainThread() { return fnd::RunLoop_t::Main().IsCurrent(); }

// Identity of the counters' registrations with the notification centre.
int gUsageObserver = 0;

bool HasGauges(const OverlayTemplateItem& item) {
  return item.widgetDock() != nullptr && !item.widgetDock()->Widgets().empty();
}

void LogComplaints(const std::wstring& path, const std::wostringstream& complaints) {
  const std::wstring text = complaints.str();
  if (text.empty()) return;
  win::Log(L"Clipwright overlay template file '" + path + L"' contained some errors:\n" + text);
}

void LogFailure(const std::wstring& path, const base::except::Exception_t& error) {
  win::Log(L"Clipwright overlay template file '" + path + L"' failed to load:\n" + error.Message());
}

}  // namespace cw_overlay_catalogue

// No value means not generated yet, which differs from an empty list: generateTemplates loads the
// folders only while there is no value.
std::optional<OverlayCatalogue::TemplateItems_t> OverlayCatalogue::sAllTemplates;
std::vector<std::wstring> OverlayCatalogue::sSortedTemplateCategories;
std::map<std::wstring, OverlayCatalogue::TemplateItems_t> OverlayCatalogue::sCategorizedTemplates;
int64_t OverlayCatalogue::sCustomTemplatesCount = 0;
int64_t OverlayCatalogue::sDownloadedTemplatesCount = 0;
std::optional<OverlayCatalogue::ColorItems_t> OverlayCatalogue::sAccentColorItems;
std::optional<OverlayCatalogue::ColorItems_t> OverlayCatalogue::sBgColorItems;
int64_t OverlayCatalogue::sRunningThreadsCount = 0;
// Atomic because the main thread sets it while generators read it between files without taking a
// lock.
std::atomic<bool> OverlayCatalogue::sIsAppTerminating{false};

void OverlayCatalogue::enterGenerator() {
  // Runs on the main thread are not counted, since the quit step itself waits on that thread.
  // leaveGenerator makes the same test, so the two calls stay balanced when made on the same
  // thread.
  if (cw_overlay_catalogue::OnMainThread()) return;
  std::lock_guard<std::mutex> guard(cw_overlay_catalogue::ClassLock());
  ++sRunningThreadsCount;
}

void OverlayCatalogue::leaveGenerator() {
  if (cw_overlay_catalogue::OnMainThread()) return;
  std::lock_guard<std::mutex> guard(cw_overlay_catalogue::ClassLock());
  --sRunningThreadsCount;
}

int64_t OverlayCatalogue::runningThreadsCount() {
  std::lock_guard<std::mutex> guard(cw_overlay_catalogue::ClassLock());
  return sRunningThreadsCount;
}

void OverlayCatalogue::generateTemplates() {
  std::lock_guard<std::mutex> guard(cw_overlay_catalogue::TemplatesLock());
  enterGenerator();
  // Tested under the lock, so a caller that waited for another thread's run finds the list set and
  // does not read the folders again.
  if (!sAllTemplates) {
    const std::optional<std::string> blankThumbnail =
        fnd::Bundle_t::Main().PathForResource("TemplateThumbnail_Blank", "png");

    TemplateItems_t appTemplates = templatesInFolder(hud::AppTemplatesPath());
    TemplateItems_t customTemplates = templatesInFolder(hud::CustomTemplatesPath());
    TemplateItems_t downloadedTemplates = templatesInFolder(hud::DownloadedTemplatesPath());
    sCustomTemplatesCount = static_cast<int64_t>(customTemplates.size());
    sDownloadedTemplatesCount = static_cast<int64_t>(downloadedTemplates.size());
    // Posted so that the counters are handled on the main thread. The step reads the two counts
    // when it runs, not when it is queued.
    fnd::RunLoop_t::Main().Post([] { sendUsageCounterAnalytics(); });

    auto blankDock = std::make_unique<hud::WidgetDock_t>();
    blankDock->Name(app::EmptyTemplateName());
    blankDock->ThumbnailPath(blankThumbnail ? base::string::FromUtf8(*blankThumbnail) : std::wstring());
    TemplateItems_t all;
    all.push_back(std::make_shared<OverlayTemplateItem>(std::move(blankDock), std::wstring()));
    // The order matters for equal names: the later sort is stable and the name lookup takes the
    // first match, so in a fresh catalogue the program's own template comes before a custom or
    // downloaded namesake.
    for (TemplateItems_t* list : {&appTemplates, &customTemplates, &downloadedTemplates}) {
      all.insert(all.end(), list->begin(), list->end());
    }
    // Must come before the categories are built, because buildCategorizedTemplates finds the fixed
    // templates by these display names. They are recognised here by file name.
    for (const auto& item : all) {
      if (item->widgetDock() == nullptr) continue;
      const std::wstring filename = item->filename();
      if (filename == hud::cDefaultTemplateFilename) item->widgetDock()->Name(app::DefaultTemplateName());
      if (filename == hud::cClassicTemplateFilename) item->widgetDock()->Name(app::ClassicTemplateName());
    }
    sAllTemplates = std::move(all);
    buildCategorizedTemplates();
  }
  leaveGenerator();
}

// Reads one file in one of two modes. A folder load drops unlisted docks and docks without gauges;
// a load by explicit path keeps both. Complaints gathered while reading are logged without
// rejecting the template, whereas a thrown base exception is logged and gives null.
std::shared_ptr<OverlayTemplateItem> OverlayCatalogue::readTemplate(const std::wstring& path, bool folderLoad) {
  std::wostringstream complaints;
  std::shared_ptr<OverlayTemplateItem> item;
  try {
    std::unique_ptr<hud::WidgetDock_t> dock = hud::MakeWidgetDock(path, complaints);
    // Leaves before the complaints are logged, so an unlisted template's errors do not reach the
    // log.
    if (folderLoad && dock && dock->Unlisted()) return nullptr;
    if (dock && (!folderLoad || !dock->Widgets().empty())) {
      item = std::make_shared<OverlayTemplateItem>(std::move(dock), path);
      if (!folderLoad && item->widgetDock() == nullptr) {
        std::fputs("WARNING: failed to add overlay template item for widget dock.\n", stderr);
        item = nullptr;
      }
    }
  } catch (const base::except::Exception_t& error) {
    cw_overlay_catalogue::LogFailure(path, error);
    return nullptr;
  }
  cw_overlay_catalogue::LogComplaints(path, complaints);
  return item;
}

OverlayCatalogue::TemplateItems_t OverlayCatalogue::templatesInFolder(const std::optional<std::wstring>& folder) {
  TemplateItems_t items;
  if (!folder) return items;
  std::wstring root = *folder;
  if (root.empty() || root.back() != L'/') root += L'/';
  const std::list<std::wstring> files =
      win::RecursiveFindFile(root, hud::cTemplateFilenameExtension, 5, win::SystemFolderNameIgnores());
  for (const std::wstring& path : files) {
    // Leaving early still returns the items read so far, and generateTemplates publishes them like
    // a complete list.
    if (sIsAppTerminating.load()) break;
    if (std::shared_ptr<OverlayTemplateItem> item = readTemplate(path, true)) items.push_back(std::move(item));
  }
  return items;
}

std::set<std::wstring> OverlayCatalogue::categoriesFromTemplates(const TemplateItems_t& items) {
  std::set<std::wstring> categories;
  for (const auto& item : items) {
    // The stored category decides whether an item counts, but the localised name is what goes into
    // the set, and the same localised name is the key used for the category table.
    if (!cw_overlay_catalogue::HasGauges(*item) || item->widgetDock()->Category().empty()) continue;
    categories.insert(item->widgetDock()->LocalizedCategory());
  }
  return categories;
}

std::shared_ptr<OverlayTemplateItem> OverlayCatalogue::overlayTemplateItemWithName(const std::wstring& name) {
  if (!sAllTemplates) return nullptr;
  for (const auto& item : *sAllTemplates) {
    if (item->name() == name) return item;
  }
  return nullptr;
}

// Works in three stages: order the items, order the category names, then fill a table of lists.
// The two category results are built in locals and replace the class-level ones together at the
// end, so nothing of an earlier build remains.
void OverlayCatalogue::buildCategorizedTemplates() {
  if (!sAllTemplates) return;
  // A plain sort by name, then the three fixed templates moved to the front.
  std::stable_sort(sAllTemplates->begin(), sAllTemplates->end(),
                   [](const auto& a, const auto& b) { return a->name() < b->name(); });
  const std::wstring fixedNames[] = {app::EmptyTemplateName(), app::DefaultTemplateName(),
                                     app::ClassicTemplateName()};
  TemplateItems_t ordered;
  for (const std::wstring& name : fixedNames) {
    auto item = overlayTemplateItemWithName(name);
    // Compares pointers, so an item found under two of the fixed names is listed once.
    if (item && std::find(ordered.begin(), ordered.end(), item) == ordered.end()) ordered.push_back(item);
  }
  // The rest in name order; another template that bears a fixed template's name is listed
  // too (a downloaded one may), only the fixed templates themselves stand first.
  const size_t fixedCount = ordered.size();
  for (const auto& item : *sAllTemplates) {
    // Searches just the fixed items at the front, by identity rather than by name. The search
    // range is taken afresh each time because push_back may move the vector's storage.
    if (std::find(ordered.begin(), ordered.begin() + static_cast<std::ptrdiff_t>(fixedCount), item) ==
        ordered.begin() + static_cast<std::ptrdiff_t>(fixedCount)) {
      ordered.push_back(item);
    }
  }

  const std::set<std::wstring> found = categoriesFromTemplates(*sAllTemplates);
  std::vector<std::wstring> categories(found.begin(), found.end());
  // The set is ordered with regard to case, which would put "Zoom" before "action"; this sort puts
  // "action" first.
  std::stable_sort(categories.begin(), categories.end(), [](const std::wstring& a, const std::wstring& b) {
    return base::string::NoCaseCompare(a, b) < 0;
  });
  const std::wstring general = app::GeneralTemplateCategoryName();
  // General is taken out and put back in front, so it stands once and is present even when no
  // template has it. Custom is moved only if it was found. Bikes, Custom, Running thus become
  // General, Bikes, Custom, Running, then Custom, General, Bikes, Running, before "All" goes in
  // front.
  categories.erase(std::remove(categories.begin(), categories.end(), general), categories.end());
  categories.insert(categories.begin(), general);
  const std::wstring custom = app::CustomTemplateCategoryName();
  const auto customAt = std::find(categories.begin(), categories.end(), custom);
  if (customAt != categories.end()) {
    categories.erase(customAt);
    categories.insert(categories.begin(), custom);
  }

  std::map<std::wstring, TemplateItems_t> table;
  // Indexing creates an empty list for each category. The first loop below needs these entries to
  // exist, as it adds the uncategorised templates to every one of them.
  for (const std::wstring& category : categories) table[category];
  for (const auto& item : ordered) {
    if (item->widgetDock() == nullptr || !item->widgetDock()->Category().empty()) continue;
    for (auto& entry : table) entry.second.push_back(item);
  }
  // A second pass, so that a category's own templates follow the uncategorised ones.
  for (const auto& item : ordered) {
    if (item->widgetDock() == nullptr || item->widgetDock()->Category().empty()) continue;
    const auto list = table.find(item->widgetDock()->LocalizedCategory());
    // A template with a category but no gauges may have no entry here, since such items name no
    // category. It is then found only under "All".
    if (list != table.end()) list->second.push_back(item);
  }
  // A template stored under "All" is listed there already: the category stands once.
  const std::wstring all = app::AllTemplateCategoryName();
  categories.erase(std::remove(categories.begin(), categories.end(), all), categories.end());
  categories.insert(categories.begin(), all);
  // Assigned rather than appended, which replaces the list collected above if "All" was itself a
  // stored category.
  table[all] = ordered;

  sSortedTemplateCategories = std::move(categories);
  sCategorizedTemplates = std::move(table);
}

// Records at once if the reporter is ready, otherwise when its notification arrives. The observer
// holds its own copy of the lambda, which reads the class-level counts at that moment, so changes
// made in between are included.
void OverlayCatalogue::sendUsageCounterAnalytics() {
  auto record = [] {
    usg::AnalyticsCollector().RecordCounter(L"gauge_custom_templates", sCustomTemplatesCount);
    usg::AnalyticsCollector().RecordCounter(L"downloaded_templates", sDownloadedTemplatesCount);
  };
  if (TYAnalyticsReporter::sharedInstance().isReady()) {
    record();
  } else {
    notification::DefaultCenter().AddObserver(cUsageAnalyticsReady, &cw_overlay_catalogue::gUsageObserver,
                                              [record](const notification::Center_t::InfoPtr_t&) { record(); });
  }
}

// Expects generateTemplates to have run: this leaves the list set even when the file cannot be
// read, and a set list makes a later generation skip the folders. The custom and downloaded counts
// are not touched here.
std::shared_ptr<OverlayTemplateItem> OverlayCatalogue::addTemplateAtPath(const std::optional<std::wstring>& path) {
  if (!path) return nullptr;
  TemplateItems_t copy = sAllTemplates.value_or(TemplateItems_t());
  std::shared_ptr<OverlayTemplateItem> item = readTemplate(*path, false);
  if (item) {
    const std::wstring standardized = app::StandardizePath(*path);
    const auto same = std::find_if(copy.begin(), copy.end(), [&](const auto& existing) {
      return base::string::NoCaseEqual(existing->filePath(), standardized);
    });
    // The old item is removed only once the new one has been read, so a failed read keeps the
    // existing template.
    if (same != copy.end()) copy.erase(same);
    copy.push_back(item);
  }
  sAllTemplates = std::move(copy);
  buildCategorizedTemplates();
  return item;
}

void OverlayCatalogue::startLaunchGeneration(const ThreadStarter_t& startThread) {
  // The default thread is detached and cannot be joined, so quitting relies on the running count
  // instead.
  const ThreadStarter_t start =
      startThread ? startThread : [](std::function<void()> job) { std::thread(std::move(job)).detach(); };
  start([] { generateColorThumbnails(); });
  start([] { generateTemplates(); });
}

bool OverlayCatalogue::readyForApplicationTerminate(std::function<void()> reportReady) {
  // Set before the count is read, so that generators already at work begin to stop while the quit
  // step waits.
  sIsAppTerminating = true;
  if (runningThreadsCount() == 0) return true;
  // Queued rather than run here, so the caller has its false answer before reportReady can be
  // called.
  fnd::RunLoop_t::Main().Post([reportReady = std::move(reportReady)] {
    fnd::RunLoop_t& loop = fnd::RunLoop_t::Current();
    while (runningThreadsCount() > 0) {
      const auto slice = fnd::RunLoopClock_t::now() + std::chrono::milliseconds(50);
      // Running the loop instead of blocking lets other main-thread work go on; the count is read
      // again after each slice. If the loop is stopped the wait ends early, and reportReady is
      // still called.
      if (loop.RunOnce(fnd::kDefaultRunLoopMode, slice) == fnd::RunLoop_t::Result_t::Stopped) break;
    }
    reportReady();
  });
  return false;
}

void OverlayCatalogue::resetForTesting() {
  // Steps an earlier generation queued on the main thread run first, so none reaches the
  // next state.
  if (cw_overlay_catalogue::OnMainThread()) {
    // A deadline of now means no waiting: the loop handles what is already queued and ends at the
    // first pass that handles nothing.
    while (fnd::RunLoop_t::Main().RunOnce(fnd::RunLoopClock_t::now()) == fnd::RunLoop_t::Result_t::HandledSource) {
    }
  }
  std::lock_guard<std::mutex> guard(cw_overlay_catalogue::TemplatesLock());
  sAllTemplates.reset();
  sSortedTemplateCategories.clear();
  sCategorizedTemplates.clear();
  sCustomTemplatesCount = 0;
  sDownloadedTemplatesCount = 0;
  sIsAppTerminating = false;
  // Removes a registration still waiting for the reporter, found by the same address that
  // sendUsageCounterAnalytics registered with. Otherwise it could record counts of the next state.
  notification::DefaultCenter().RemoveObserver(&cw_overlay_catalogue::gUsageObserver);
  resetColorsForTesting();
}
