// The overlay panel's template catalogue over the program's own templates and user and
// downloaded template folders that the tests fill: the order of the categories and of the
// templates in each, the blank and the two special templates, unlisted and broken files,
// adding a file, and the two counters sent once the usage reporter is ready.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "CW_OverlayCatalogue.h"
#include "CW_OverlayItems.h"
#include "CW_TemplateNames.h"
#include "FND_RunLoop.h"
#include "HUD_WidgetDock.h"
#include "HUD_WidgetFolders.h"
#include "TY_AnalyticsReporter.h"
#include "TLX_UsageCollectorFake.h"
#include "USG_AnalyticsCollector.h"

namespace cw_overlay_catalogue_test {

namespace fs = std::filesystem;

std::string Utf8(const std::wstring& text) { return base::string::ToUtf8(text); }

// A template file with the built-in classic gauge (or none), a name and a category.
void WriteTemplate(const std::wstring& folder, const std::string& relativePath, const std::string& name,
                   const std::string& category, bool unlisted = false, bool withGauge = true) {
  // The relative path may name subfolders, which are created as needed. Opening the stream
  // truncates, so writing to the same path again replaces the earlier template.
  const fs::path path = fs::path(Utf8(folder)) / relativePath;
  fs::create_directories(path.parent_path());
  std::ofstream out(path);
  // Name and category go into the JSON without escaping, so callers must not pass quotes or
  // backslashes.
  out << "{\n  \"name\": \"" << name << "\",\n";
  // An empty category leaves the key out altogether, which is how the tests make an uncategorised
  // template.
  if (!category.empty()) out << "  \"category\": \"" << category << "\",\n";
  if (unlisted) out << "  \"unlisted\": true,\n";
  out << "  \"widgets\": [";
  // Without the gauge the file is still valid JSON with an empty widget list, the case that a
  // folder load leaves out.
  if (withGauge) {
    out << "{\"filename\": \"Classic.cwg\", \"origin\": {\"x\": {\"fromEdge\": \"min\", \"offset\": 40},"
           " \"y\": {\"fromEdge\": \"min\", \"offset\": 40}}}";
  }
  out << "]\n}\n";
}

std::vector<std::wstring> Names(const OverlayCatalogue::TemplateItems_t& items) {
  std::vector<std::wstring> names;
  for (const auto& item : items) names.push_back(item->name());
  return names;
}

// Stands in for the usage collector and keeps each counter as a "name=value" row, so a test can
// compare names, values and order in one go.
struct Recorder_t : tlx::test::UsageCollectorFake_t {
  void Counter(const std::wstring& name, int64_t value) override {
    rows.push_back(name + L"=" + std::to_wstring(value));
  }
  std::vector<std::wstring> rows;
};

// The catalogue keeps its state in static members and reads folders that the tests share, so both
// are cleared before and after each test. Otherwise templates from one test would change the
// counts and lists of the next.
class TemplateCatalogue : public testing::Test {
 protected:
  void SetUp() override {
    OverlayCatalogue::resetForTesting();
    Clean();
  }
  void TearDown() override {
    Clean();
    OverlayCatalogue::resetForTesting();
  }
  static void Clean() {
    // The error_code overload does not throw, so a folder that cannot be removed does not end the
    // test here; one that does not exist is no error at all.
    std::error_code ignored;
    fs::remove_all(Utf8(hud::CustomTemplatesPath()), ignored);
    fs::remove_all(Utf8(hud::DownloadedTemplatesPath()), ignored);
  }
  static const OverlayCatalogue::TemplateItems_t& Category(const std::wstring& name) {
    // at() throws for a category that does not exist, so a missing one fails the test instead of
    // passing for an empty list.
    return OverlayCatalogue::categorizedTemplates().at(name);
  }
};

TEST_F(TemplateCatalogue, CategoriesAndTheirTemplatesInOrder) {
  const std::wstring custom = hud::CustomTemplatesPath();
  WriteTemplate(custom, "Zeta.cwt", "Zeta", "Boats");
  WriteTemplate(custom, "Alpha.cwt", "Alpha", "custom");
  // The subfolder shows that the search goes below the top folder. Its name "rides" does not
  // become a category; only the text in the file counts.
  WriteTemplate(custom, "rides/Ride.cwt", "Ride", "cycling");
  WriteTemplate(custom, "Loose.cwt", "Loose", "");
  WriteTemplate(hud::DownloadedTemplatesPath(), "Gliding.cwt", "Gliding", "aviation");

  OverlayCatalogue::generateTemplates();

  const std::wstring all = app::AllTemplateCategoryName();
  const std::wstring general = app::GeneralTemplateCategoryName();
  const std::wstring cycling = app::CyclingTemplateCategoryName();
  // "Boats" sorts before "Cycling" without regard to case.
  EXPECT_EQ(OverlayCatalogue::sortedTemplateCategories(),
            (std::vector<std::wstring>{all, app::CustomTemplateCategoryName(), general,
                                       app::AviationTemplateCategoryName(), L"Boats", cycling}));
  const std::wstring none = app::EmptyTemplateName();
  const std::wstring byDefault = app::DefaultTemplateName();
  const std::wstring classic = app::ClassicTemplateName();
  // The three fixed templates lead, and the other five follow by name, whichever folder they came
  // from: "Gliding" is downloaded but stands between two user templates.
  EXPECT_EQ(Names(Category(all)),
            (std::vector<std::wstring>{none, byDefault, classic, L"Alpha", L"Gliding", L"Loose", L"Ride", L"Zeta"}));
  // Every category: the uncategorised templates (the blank one first), then its own.
  EXPECT_EQ(Names(Category(general)), (std::vector<std::wstring>{none, L"Loose", byDefault, classic}));
  EXPECT_EQ(Names(Category(cycling)), (std::vector<std::wstring>{none, L"Loose", L"Ride"}));
  EXPECT_EQ(Names(Category(L"Boats")), (std::vector<std::wstring>{none, L"Loose", L"Zeta"}));
  // The Custom category is filled by the category text, not by the folder. "Ride" and "Zeta" lie
  // in the user folder as well but are not listed here.
  EXPECT_EQ(Names(Category(app::CustomTemplateCategoryName())), (std::vector<std::wstring>{none, L"Loose", L"Alpha"}));

  const auto& blank = Category(all).front();
  EXPECT_EQ(blank->filePath(), L"");
  // The blank template has no file, yet it still carries a widget dock, which is empty rather than
  // null.
  ASSERT_NE(blank->widgetDock(), nullptr);
  EXPECT_TRUE(blank->widgetDock()->Widgets().empty());
  EXPECT_NE(blank->thumbnailPath().find(L"TemplateThumbnail_Blank.png"), std::wstring::npos);
  EXPECT_EQ(Category(all)[1]->filename(), L"_Default_1_r.cwt");
  EXPECT_EQ(Category(all)[2]->filename(), L"Classic.cwt");
  // These counts go by folder: Zeta, Alpha, Ride and Loose make four, Gliding makes one, and the
  // program's own templates are in neither.
  EXPECT_EQ(OverlayCatalogue::customTemplatesCount(), 4);
  EXPECT_EQ(OverlayCatalogue::downloadedTemplatesCount(), 1);

  // Generated once per run: a new file is not picked up by a second call.
  WriteTemplate(custom, "Later.cwt", "Later", "");
  OverlayCatalogue::generateTemplates();
  // Still the three fixed templates and the five files from the first call; "Later" would have
  // made nine.
  EXPECT_EQ(Category(all).size(), 8u);
}

TEST_F(TemplateCatalogue, WithoutUserTemplatesGeneralStandsEvenWhenNoTemplateHasIt) {
  OverlayCatalogue::generateTemplates();
  const std::vector<std::wstring>& categories = OverlayCatalogue::sortedTemplateCategories();
  // The size is asserted because the next lines index the list, and a failed EXPECT would not stop
  // them.
  ASSERT_GE(categories.size(), 2u);
  EXPECT_EQ(categories[0], app::AllTemplateCategoryName());
  // General stands second here, where the test above has Custom, so Custom is only listed when a
  // template belongs to it.
  EXPECT_EQ(categories[1], app::GeneralTemplateCategoryName());

  // General is made even when no template has it.
  OverlayCatalogue::setAllTemplates({OverlayCatalogue::overlayTemplateItemWithName(app::EmptyTemplateName())});
  // Builds the categories from the list just set, which holds the blank template alone. That one
  // is uncategorised, so it also appears under General.
  OverlayCatalogue::buildCategorizedTemplates();
  EXPECT_EQ(OverlayCatalogue::sortedTemplateCategories(),
            (std::vector<std::wstring>{app::AllTemplateCategoryName(), app::GeneralTemplateCategoryName()}));
  EXPECT_EQ(Names(Category(app::GeneralTemplateCategoryName())), (std::vector<std::wstring>{app::EmptyTemplateName()}));
}

TEST_F(TemplateCatalogue, ATemplateStoredUnderAllStandsOnceInTheAllCategory) {
  // The stored category "all" is the name of the category that collects everything, so this
  // template could get in twice: once as a member of the whole list and once through its own
  // category.
  WriteTemplate(hud::DownloadedTemplatesPath(), "Everything.cwt", "Everything", "all");
  OverlayCatalogue::generateTemplates();
  const std::wstring all = app::AllTemplateCategoryName();
  const std::vector<std::wstring>& categories = OverlayCatalogue::sortedTemplateCategories();
  EXPECT_EQ(std::count(categories.begin(), categories.end(), all), 1);
  ASSERT_FALSE(categories.empty());
  EXPECT_EQ(categories.front(), all);
  const std::vector<std::wstring> names = Names(Category(all));
  EXPECT_EQ(std::count(names.begin(), names.end(), L"Everything"), 1);
  // Equal sizes show that nothing else was doubled or lost while the category was put together.
  EXPECT_EQ(names.size(), OverlayCatalogue::allTemplates()->size());
}

TEST_F(TemplateCatalogue, ATemplateNamedLikeAFixedOneIsStillListed) {
  const std::wstring classic = app::ClassicTemplateName();
  // Uses the display name of the built-in classic template under another file name, so the two can
  // only be told apart by file.
  WriteTemplate(hud::DownloadedTemplatesPath(), "Other/Look.cwt", Utf8(classic), "");
  OverlayCatalogue::generateTemplates();
  const OverlayCatalogue::TemplateItems_t& all = Category(app::AllTemplateCategoryName());
  // If the fixed templates were left out of the remainder by name, this one would vanish with them
  // and the sizes would differ.
  EXPECT_EQ(all.size(), OverlayCatalogue::allTemplates()->size());
  ASSERT_GE(all.size(), 3u);
  EXPECT_EQ(all[2]->filename(), L"Classic.cwt");  // the fixed one keeps its place
  // Searched by file name because the display name would find the built-in template first.
  const auto downloaded =
      std::find_if(all.begin(), all.end(), [](const auto& item) { return item->filename() == L"Look.cwt"; });
  ASSERT_NE(downloaded, all.end());
  EXPECT_EQ((*downloaded)->name(), classic);
}

TEST_F(TemplateCatalogue, UnlistedEmptyAndBrokenFilesStayOutOfAFolderLoad) {
  const std::wstring custom = hud::CustomTemplatesPath();
  WriteTemplate(custom, "Hidden.cwt", "Hidden", "", true);
  WriteTemplate(custom, "Empty.cwt", "Empty", "", false, false);
  WriteTemplate(custom, "Good.cwt", "Good", "");
  {
    // The inner block closes the stream, so the cut-off JSON is on disk before the folder is
    // loaded.
    std::ofstream broken(fs::path(Utf8(custom)) / "Broken.cwt");
    broken << "{ \"name\": ";
  }
  // Capturing starts just before the load and ends right after it, so the log holds only what this
  // load wrote.
  testing::internal::CaptureStderr();
  const OverlayCatalogue::TemplateItems_t items = OverlayCatalogue::templatesInFolder(custom);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Names(items), (std::vector<std::wstring>{L"Good"}));
  // The file name is joined on without a separator because the folder path already ends in one.
  EXPECT_NE(log.find("Clipwright overlay template file '" + Utf8(custom) + "Broken.cwt' contained some errors:\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("Hidden.cwt"), std::string::npos) << log;  // dropped without a line
  EXPECT_TRUE(OverlayCatalogue::templatesInFolder(std::nullopt).empty());
  EXPECT_TRUE(OverlayCatalogue::templatesInFolder(custom + L"missing/").empty());

  // Quitting stops a folder load before its next file.
  OverlayCatalogue::setAppTerminating(true);
  // The same folder gave "Good" a moment ago, so the empty result comes from the flag alone.
  EXPECT_TRUE(OverlayCatalogue::templatesInFolder(custom).empty());
  OverlayCatalogue::setAppTerminating(false);
}

TEST_F(TemplateCatalogue, AddingAFileTakesUnlistedTemplatesAndReplacesTheSamePathInAnyCase) {
  const std::wstring custom = hud::CustomTemplatesPath();
  WriteTemplate(custom, "Hidden.cwt", "Hidden", "Boats", true);
  WriteTemplate(custom, "Mine.cwt", "Mine", "");
  OverlayCatalogue::generateTemplates();
  const size_t before = OverlayCatalogue::allTemplates()->size();
  // The folder load left the unlisted template out, so the size taken above does not include it.
  EXPECT_EQ(OverlayCatalogue::overlayTemplateItemWithName(L"Hidden"), nullptr);

  // Naming a single file is an explicit request, so "unlisted" does not keep it out as it does in
  // a folder load.
  auto hidden = OverlayCatalogue::addTemplateAtPath(custom + L"Hidden.cwt");
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(OverlayCatalogue::overlayTemplateItemWithName(L"Hidden"), hidden);
  EXPECT_EQ(OverlayCatalogue::allTemplates()->size(), before + 1);
  // Adding also updates the categories: no template had "Boats" until now, and the new category
  // gets the uncategorised templates first like the others.
  EXPECT_EQ(Names(Category(L"Boats")), (std::vector<std::wstring>{app::EmptyTemplateName(), L"Mine", L"Hidden"}));
  EXPECT_EQ(OverlayCatalogue::customTemplatesCount(), 1);  // adding leaves the counts

  // The same file under a path in other letter cases: the earlier item is replaced.
  WriteTemplate(custom, "Hidden.cwt", "Hidden Renamed", "Boats", true);
  std::wstring otherCase = custom + L"HIDDEN.CWT";
  // The copy puts a real file at the upper-case path on a file system that tells letter cases
  // apart, so the load succeeds and only the comparison of paths is tested.
  fs::copy_file(Utf8(custom + L"Hidden.cwt"), Utf8(otherCase));
  auto renamed = OverlayCatalogue::addTemplateAtPath(otherCase);
  ASSERT_NE(renamed, nullptr);
  // The size is unchanged from the first addition, and the old name is gone: the item was
  // replaced, not appended.
  EXPECT_EQ(OverlayCatalogue::allTemplates()->size(), before + 1);
  EXPECT_EQ(OverlayCatalogue::overlayTemplateItemWithName(L"Hidden"), nullptr);
  EXPECT_EQ(OverlayCatalogue::overlayTemplateItemWithName(L"Hidden Renamed"), renamed);

  // Without a path there is nothing to load, so the result is null and the list keeps its size.
  EXPECT_EQ(OverlayCatalogue::addTemplateAtPath(std::nullopt), nullptr);
  EXPECT_EQ(OverlayCatalogue::allTemplates()->size(), before + 1);
}

TEST_F(TemplateCatalogue, CountersAreSentOnceTheUsageReporterIsReady) {
  WriteTemplate(hud::CustomTemplatesPath(), "A.cwt", "A", "");
  WriteTemplate(hud::CustomTemplatesPath(), "B.cwt", "B", "");
  WriteTemplate(hud::DownloadedTemplatesPath(), "C.cwt", "C", "");
  Recorder_t recorder;
  usg::SetAnalyticsCollector(&recorder);
  TYAnalyticsReporter& reporter = TYAnalyticsReporter::sharedInstance();
  // The reporter is shared by the whole process and may still be ready from earlier use, in which
  // case the counters would go out without waiting.
  reporter.resetReady();

  OverlayCatalogue::generateTemplates();
  // Runs the main loop for 50 ms so that queued work gets its turn. Without this, an empty
  // recorder would only show that nothing had run yet.
  fnd::RunLoop_t::Main().RunUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(50));
  EXPECT_TRUE(recorder.rows.empty());  // queued on the main thread, waiting for the reporter
  reporter.markReady();
  // The rows are read straight after markReady(), with no further turn of the run loop, so the
  // waiting counters must be sent from within that call.
  EXPECT_EQ(recorder.rows, (std::vector<std::wstring>{L"gauge_custom_templates=2", L"downloaded_templates=1"}));

  // Once ready, the counters go at once.
  recorder.rows.clear();
  OverlayCatalogue::sendUsageCounterAnalytics();
  EXPECT_EQ(recorder.rows.size(), 2u);
  // The recorder lives on this test's stack, so the collector must let go of it before the test
  // returns. The checks above use EXPECT, which does not return early, so a failed one cannot skip
  // this.
  usg::SetAnalyticsCollector(nullptr);
  reporter.resetReady();
}

}  // namespace cw_overlay_catalogue_test
