// The overlay panel's catalogues: every gauge template the panel offers (the program's, the
// user's and the downloaded ones, plus a blank template) sorted into categories, and the
// colour swatches of the appearance tab with their small previews. Both are built once per
// run: at launch each on a background thread of its own, and again (returning at once, or
// after waiting for the launch run) when the panel first needs them on the main thread. The
// state is class-level and lives for the whole run; the overlay options panel forwards its
// class methods here so that the catalogues are built and tested without a window.
//
// Threads: the generators may run on any thread and hold their own lock while they build.
// Everything else, and every reader of the lists, runs on the main thread after the
// generator has been called there, so it sees what a launch run published.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "BASE_Geometry.h"

class OverlayTemplateItem;
class OverlayColorItem;

namespace hud {
class ColorSwatch_t;
}

class OverlayCatalogue {
 public:
  using TemplateItems_t = std::vector<std::shared_ptr<OverlayTemplateItem>>;
  using ColorItems_t = std::vector<std::shared_ptr<OverlayColorItem>>;

  // ---- Templates ----

  // Loads the three template folders once and builds the categories; later calls return
  // at once (after waiting for a run in progress on another thread).
  static void generateTemplates();
  // The templates of the folder and its sub-folders (five levels) in the order listed:
  // unlisted templates and templates without gauges left out, failures logged and skipped.
  // Stops after the current file when the program starts to quit. Empty without a folder.
  static TemplateItems_t templatesInFolder(const std::optional<std::wstring>& folder);
  // The localised categories of the items that have gauges and a stored category.
  static std::set<std::wstring> categoriesFromTemplates(const TemplateItems_t& items);
  // Sorts the catalogue (blank, default, classic first) and rebuilds the categories and
  // their lists as a whole.
  static void buildCategorizedTemplates();
  // The first catalogue item with exactly this display name, or null.
  static std::shared_ptr<OverlayTemplateItem> overlayTemplateItemWithName(const std::wstring& name);
  // Records the two template counters once the usage reporter is ready.
  static void sendUsageCounterAnalytics();
  // Reads the template file and appends it to the catalogue, replacing an item whose path
  // equals it without regard to case, then rebuilds the categories. Answers the new item;
  // null for no path, or when no dock could be read (the catalogue is still rebuilt).
  // Main thread; the panel refreshes itself afterwards.
  static std::shared_ptr<OverlayTemplateItem> addTemplateAtPath(const std::optional<std::wstring>& path);

  // The catalogue in its order; nothing before the first generation.
  static const std::optional<TemplateItems_t>& allTemplates() { return sAllTemplates; }
  // "All" first, then Custom when some template has it, General, the others alphabetically.
  static const std::vector<std::wstring>& sortedTemplateCategories() { return sSortedTemplateCategories; }
  // The list shown for each category: the uncategorised templates, then its own.
  static const std::map<std::wstring, TemplateItems_t>& categorizedTemplates() { return sCategorizedTemplates; }
  // Templates in the user's and in the downloaded folder; a save or delete changes them.
  static int64_t customTemplatesCount() { return sCustomTemplatesCount; }
  static int64_t downloadedTemplatesCount() { return sDownloadedTemplatesCount; }
  static void setCustomTemplatesCount(int64_t count) { sCustomTemplatesCount = count; }
  static void setDownloadedTemplatesCount(int64_t count) { sDownloadedTemplatesCount = count; }
  // Replaces the catalogue list (the template delete); call buildCategorizedTemplates after.
  static void setAllTemplates(TemplateItems_t items) { sAllTemplates = std::move(items); }

  // ---- Colours ----

  // Draws the previews of every accent and background swatch once per run into a freshly
  // emptied preview folder; later calls return at once (after waiting for a run in
  // progress). A quit cuts the swatch loops short; what was made is kept.
  static void generateColorThumbnails();
  // The preview folder "OverlayColors" among the program's caches.
  static std::wstring tempColorFolderPath();
  // A colour item with a 156 by 110 preview of the swatch (no preview path when it could
  // not be written).
  static std::shared_ptr<OverlayColorItem> colorItemFromColorSwatch(const hud::ColorSwatch_t& swatch);
  // The index of the first item whose fill colour has the same 32-bit value; none when no
  // item has it.
  static std::optional<std::set<size_t>> indexSetForColor(const base::graphics::Color_t& color,
                                                          const ColorItems_t& items);
  // The swatches of both accent roles and of the background; nothing before the first
  // generation.
  static const std::optional<ColorItems_t>& accentColorItems() { return sAccentColorItems; }
  static const std::optional<ColorItems_t>& bgColorItems() { return sBgColorItems; }

  // ---- Launch and quitting ----

  // Runs a job on a new thread of its own.
  using ThreadStarter_t = std::function<void(std::function<void()> job)>;
  // Starts the two generators (colour previews, then templates) each on a thread of its own
  // (the application's launch). `startThread` starts each thread (none: a detached thread),
  // so that the caller can follow them until they have returned.
  static void startLaunchGeneration(const ThreadStarter_t& startThread = {});
  // Generator runs in progress on threads other than the main thread.
  static int64_t runningThreadsCount();
  // Set when the program starts to quit: running generators stop at their next file or
  // swatch.
  static bool isAppTerminating() { return sIsAppTerminating.load(); }
  static void setAppTerminating(bool terminating) { sIsAppTerminating = terminating; }

  // The overlay panel's answer when the program is about to quit: marks the program as
  // quitting (running generators stop at their next file or swatch) and answers true when
  // no generator runs off the main thread. Otherwise answers false and queues on the main
  // thread a step that runs the main run loop in slices of 0.05 s until the generators have
  // ended, then calls reportReady.
  static bool readyForApplicationTerminate(std::function<void()> reportReady);

  // Back to the state before the first generation (tests; no generator may be running).
  static void resetForTesting();

 private:
  static void enterGenerator();
  static void leaveGenerator();
  static std::shared_ptr<OverlayTemplateItem> readTemplate(const std::wstring& path, bool folderLoad);
  static void resetColorsForTesting();

  static std::optional<TemplateItems_t> sAllTemplates;
  static std::vector<std::wstring> sSortedTemplateCategories;
  static std::map<std::wstring, TemplateItems_t> sCategorizedTemplates;
  static int64_t sCustomTemplatesCount;
  static int64_t sDownloadedTemplatesCount;
  static std::optional<ColorItems_t> sAccentColorItems;
  static std::optional<ColorItems_t> sBgColorItems;
  static int64_t sRunningThreadsCount;  // under the class lock
  static std::atomic<bool> sIsAppTerminating;
};
