// Saving the project's gauges as a template of the user's own and deleting user and
// downloaded templates, through the overlay panel over the real template catalogue: unique
// display names, file stems without the characters file names may not hold, the thumbnail,
// the counts, the projects that keep their gauges when their template goes, the program's
// templates that cannot be deleted, and a failed write that changes nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "CW_GaugeManager.h"
#include "CW_OverlayCatalogue.h"
#include "CW_OverlayItems.h"
#include "CW_OverlayOptionsViewController.h"
#include "CW_PlaybackFakes.h"
#include "CW_PlaybackViewController.h"
#include "FND_RunLoop.h"
#include "FND_UserDefaults.h"
#include "GDB_Track.h"
#include "GUI_CollectionView.h"
#include "GRAPHICS_Factory.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_WidgetDock.h"
#include "HUD_WidgetDockFile.h"
#include "HUD_WidgetFolders.h"
#include "PROJECT_ProjectActionManager.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_TelemetryTestSupport.h"
#include "TLX_AlertDriver.h"
#include "USG_AnalyticsCollector.h"

namespace cw_overlay_template_saving_test {

using namespace cw_playback_fakes;
namespace fs = std::filesystem;

constexpr long cStart = 1600000000;

std::string Utf8(const std::wstring& text) { return base::string::ToUtf8(text); }

void ProcessEvents() {
  // Each round serves the Qt queue and then one turn of the main run loop. Work that one of them
  // hands to the other is picked up in a later round, which a single pass could miss.
  for (int i = 0; i < 5; ++i) {
    QApplication::processEvents();
    fnd::RunLoop_t::Main().RunOnce(fnd::kCommonRunLoopModes, fnd::RunLoopClock_t::now());
  }
}

std::string ReadAll(const fs::path& path) {
  // Binary mode keeps the bytes exact for comparisons and for the PNG decoder. A file that cannot
  // be opened reads as an empty string, so two missing files would compare equal; tests that
  // compare two files must also check that one is not empty.
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Stands in for the lookup of projects that use a template: it returns the list a test has put in
// users, whatever the file name, and notes the names it was asked about.
struct Users_t : TemplateUsersIntf_t {
  std::vector<std::shared_ptr<ProjectInfo>> getProjectInfosUsingTemplate(const std::wstring& filename) override {
    asked.push_back(filename);
    return users;
  }
  std::vector<std::shared_ptr<ProjectInfo>> users;
  std::vector<std::wstring> asked;
};

// Holds one open project, an editor and the stub dialogs around the shared overlay panel. The
// panel and the catalogue are reached through static functions and outlive a single test, so SetUp
// clears what an earlier test left and TearDown takes back the pointers and callbacks that lead
// into this object.
struct TemplateSaving : ::testing::Test {
  project_telemetry_support::TelemetryProjects_t projects{"cw_template_saving_"};
  FakeAppDelegate_t app;
  std::unique_ptr<ActionManager> manager;
  std::unique_ptr<PlaybackViewController> edit;
  std::shared_ptr<ProjectInfo> project;
  Users_t users;
  std::vector<std::wstring> alerts;
  std::vector<std::wstring> questions;
  // The answer the stub gives to the delete question.
  bool confirm = true;

  void SetUp() override {
    hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
    // Files left in these folders would change the counts, the file lists and the numbers added to
    // repeated names. The error code keeps a failed removal from throwing; the folders are then
    // made anew because UserFiles iterates over one of them.
    for (const std::wstring& folder : {hud::CustomTemplatesPath(), hud::DownloadedTemplatesPath()}) {
      std::error_code ignored;
      fs::remove_all(Utf8(folder), ignored);
      fs::create_directories(Utf8(folder));
    }
    // The reset comes after the folders are emptied and before the templates are generated, so no
    // item from an earlier test stays in the catalogue.
    OverlayCatalogue::resetForTesting();
    manager = std::make_unique<ActionManager>(project_test::Wide((projects.Folder() / "snapshots").string()));
    edit = std::make_unique<PlaybackViewController>([] { return std::make_shared<FakePlayer_t>(); }, true);
    // The app gets plain pointers; the fixture keeps ownership of the editor and the action
    // manager.
    app.edit = edit.get();
    app.manager = manager.get();
    app.editMode = true;
    Panel().setTemplateUsers(&users);
    TemplateDialogs_t dialogs;
    dialogs.alert = [this](const std::wstring& message) { alerts.push_back(message); };
    dialogs.confirmDelete = [this](const std::wstring& message, const std::wstring&, std::function<void(bool)> answer) {
      questions.push_back(message);
      // The answer is given before this callback returns, so a test can check the result right
      // after deleteCustomTemplate without running the event loop.
      answer(confirm);
    };
    Panel().setTemplateDialogs(std::move(dialogs));
    OverlayCatalogue::generateTemplates();
    project = Open("first");
  }
  void TearDown() override {
    // The panel lives on after the fixture, so its pointer to users and the callbacks that capture
    // this must go before the fixture does.
    Panel().setTemplateUsers(nullptr);
    Panel().setTemplateDialogs(TemplateDialogs_t());
    app.project = nullptr;
    // Pending work runs while the editor, the manager and the graphics factory still exist; the
    // factory is destroyed last.
    ProcessEvents();
    hud::DestroyGraphicsFactory();
  }
  static OverlayOptionsViewController& Panel() { return OverlayOptionsViewController::sharedController(); }

  std::shared_ptr<ProjectInfo> Open(const std::string& name) {
    std::shared_ptr<ProjectInfo> opened =
        projects.Project({projects.Record(10, *project_telemetry_support::Log(cStart, 15), 0, name)});
    // EXPECT rather than ASSERT, because a gtest ASSERT can only be used in a function that
    // returns void.
    EXPECT_TRUE(opened);
    // The opened project becomes the current one for both the editor and the app. A test that
    // opens several must set app.project back to the one it wants selected.
    edit->setMovieInfo(opened);
    app.project = opened;
    return opened;
  }
  // Gives the project a copy of a built-in template as its own edited gauges.
  void EditedGauges(const std::shared_ptr<ProjectInfo>& target) {
    std::wstringstream errors;
    std::shared_ptr<hud::WidgetDock_t> dock = hud::FindAndMakeWidgetDock(L"Classic.cwt", errors);
    ASSERT_TRUE(dock);
    // The dock is first set under the template's file name; the update that follows is what leaves
    // the project with gauges of its own, as the last check confirms.
    target->setWidgetDock(dock, std::wstring(L"Classic.cwt"));
    manager->didUpdateGaugesForProject(target, L"undo", L"redo");
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_FALSE(target->widgetDockIsTemplate());
  }
  // Saves the project's gauges as a template while a file stands where the user template
  // folder should be (nothing can be written there), then puts the folder back.
  void SaveWhereNothingCanBeWritten(const std::wstring& name) {
    // The path ends in a separator, so parent_path() only strips that: "x/templates/" becomes
    // "x/templates", the folder itself and not the one above it. A file can be created under that
    // name.
    const fs::path folder = fs::path(Utf8(hud::CustomTemplatesPath())).parent_path();
    // This also removes templates saved earlier in the test; the folder is empty when it is put
    // back.
    fs::remove_all(folder);
    {
      // The inner block closes the file before the save starts. With a plain file under the
      // folder's name, no path below it can be created.
      std::ofstream blocker(folder);
    }
    Panel().saveTemplateForProjectInfo(project, name);
    // The file has to go first, since create_directories cannot make a folder where a file stands.
    fs::remove(folder);
    fs::create_directories(folder);
  }
  std::shared_ptr<OverlayTemplateItem> Item(const std::wstring& name) const {
    // The lookup goes by display name, not by file name, and the result is empty when no template
    // has that name.
    return OverlayCatalogue::overlayTemplateItemWithName(name);
  }
  std::vector<fs::path> UserFiles(const std::string& extension) const {
    std::vector<fs::path> found;
    // Looks at the folder itself and not at subfolders, and goes by extension alone, so a folder
    // called "Second.png" would count as well. The order of the result is unspecified.
    for (const auto& entry : fs::directory_iterator(Utf8(hud::CustomTemplatesPath()))) {
      if (entry.path().extension() == extension) found.push_back(entry.path());
    }
    return found;
  }
};

TEST_F(TemplateSaving, SavingTwiceUnderOneNameGivesTwoNamesAndTwoFiles) {
  EditedGauges(project);
  // The catalogue also holds other templates, so counts are compared with a value taken beforehand
  // and not with fixed numbers.
  const int64_t count = OverlayCatalogue::customTemplatesCount();
  Panel().saveTemplateForProjectInfo(project, std::wstring(L"Ride"));
  ASSERT_TRUE(Item(L"Ride"));
  EXPECT_TRUE(project->widgetDockIsTemplate());
  EXPECT_EQ(project->templateFilename().value_or(L""), Item(L"Ride")->filename());
  // The first save left the project showing the template "Ride", so it needs edited gauges again
  // before the second save.
  EditedGauges(project);
  Panel().saveTemplateForProjectInfo(project, std::wstring(L"Ride"));
  ASSERT_TRUE(Item(L"Ride 2"));
  EXPECT_NE(Item(L"Ride")->filename(), Item(L"Ride 2")->filename());
  EXPECT_EQ(UserFiles(".cwt").size(), 2u);
  EXPECT_EQ(OverlayCatalogue::customTemplatesCount(), count + 2);
  // With "Ride" and "Ride 2" taken, the next free name is "Ride 3"; asking for it saves nothing.
  EXPECT_EQ(Panel().uniqueVersionOfTemplateName(L"Ride"), L"Ride 3");
  EXPECT_TRUE(alerts.empty());
}

TEST_F(TemplateSaving, ForbiddenCharactersLeaveTheFileStemButNotTheDisplayName) {
  EditedGauges(project);
  // Nine forbidden characters stand between ten letters. Each becomes one underscore in the file
  // stem, so none is dropped or merged, while the catalogue still finds the item under the
  // untouched name.
  const std::wstring name = L"a<b>c?d*e:f\"g/h\\i|j";
  Panel().saveTemplateForProjectInfo(project, name);
  const auto item = Item(name);
  ASSERT_TRUE(item);
  EXPECT_EQ(item->filename(), L"a_b_c_d_e_f_g_h_i_j.cwt");
  // The thumbnail: a 220 by 160 PNG beside the template.
  const fs::path thumbnail = fs::path(Utf8(hud::CustomTemplatesPath())) / "a_b_c_d_e_f_g_h_i_j.png";
  ASSERT_TRUE(fs::exists(thumbnail));
  const std::string bytes = ReadAll(thumbnail);
  // Decoding the file proves that it holds a real picture of the right size and not just that
  // something was written.
  const cg::Image_t image = cg::DecodePNG(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  EXPECT_EQ(image.Width(), 220);
  EXPECT_EQ(image.Height(), 160);
  // The saved dock must name the picture by its full path, since that path is what later decides
  // which picture a delete removes.
  EXPECT_EQ(item->widgetDock()->ThumbnailPath(), base::string::FromUtf8(thumbnail.string()));
}

// A name outside ASCII is the file's name in UTF-8, and the saved template reads back under it.
TEST_F(TemplateSaving, ANameWithUmlautsNamesTheFileInUtf8) {
  EditedGauges(project);
  const std::wstring name = L"Fahrr\u00e4der \u00fcber Gr\u00fcn";
  Panel().saveTemplateForProjectInfo(project, name);
  const auto item = Item(name);
  ASSERT_TRUE(item);
  EXPECT_EQ(item->filename(), name + L".cwt");
  const fs::path folder(Utf8(hud::CustomTemplatesPath()));
  // ä is C3 A4 and ü is C3 BC in UTF-8. The literal is split after the escapes because a hex
  // escape takes every hex digit that follows: "\xa4" directly before "der" would swallow the d
  // and the e.
  EXPECT_TRUE(fs::exists(folder / "Fahrr\xc3\xa4" "der \xc3\xbc" "ber Gr\xc3\xbc" "n.cwt"));
  EXPECT_TRUE(fs::exists(folder / "Fahrr\xc3\xa4" "der \xc3\xbc" "ber Gr\xc3\xbc" "n.png"));
  EXPECT_TRUE(alerts.empty());
}

TEST_F(TemplateSaving, AFailedWriteShowsTheAlertAndChangesNothing) {
  EditedGauges(project);
  const auto before = OverlayCatalogue::allTemplates()->size();
  const int64_t count = OverlayCatalogue::customTemplatesCount();
  const auto templateBefore = project->templateFilename();
  // A file where the user template folder should be: nothing can be written there.
  SaveWhereNothingCanBeWritten(L"Locked");
  // Comparing the whole list checks both the text and that the alert was shown exactly once.
  EXPECT_EQ(alerts, std::vector<std::wstring>{base::string::Resource(L"Clipwright", L"the_template_failed_to_save",
                                                                      __FILE__, __LINE__)});
  EXPECT_EQ(OverlayCatalogue::allTemplates()->size(), before);
  EXPECT_EQ(OverlayCatalogue::customTemplatesCount(), count);
  // The project must keep its earlier template name and still count as edited, so the user's
  // changes can be saved again.
  EXPECT_EQ(project->templateFilename(), templateBefore);
  EXPECT_FALSE(project->widgetDockIsTemplate());
}

TEST_F(TemplateSaving, AStemWithoutAFreeNumberedNameFailsLikeAFailedWrite) {
  // "?" is saved under the stem "_": with "_.cwt" and "1.cwt" to "9.cwt" taken, no name of
  // that length is left.
  EditedGauges(project);
  const fs::path folder = Utf8(hud::CustomTemplatesPath());
  // These ten files are written straight to disk after the catalogue was generated, so it does not
  // know them. The refusal therefore has to come from what is in the folder.
  for (const char* taken : {"_", "1", "2", "3", "4", "5", "6", "7", "8", "9"}) {
    std::ofstream(folder / (std::string(taken) + ".cwt")) << "taken";
  }
  const auto before = OverlayCatalogue::allTemplates()->size();
  const auto templateBefore = project->templateFilename();
  Panel().saveTemplateForProjectInfo(project, std::wstring(L"?"));
  EXPECT_EQ(alerts, std::vector<std::wstring>{base::string::Resource(L"Clipwright", L"the_template_failed_to_save",
                                                                      __FILE__, __LINE__)});
  EXPECT_EQ(OverlayCatalogue::allTemplates()->size(), before);
  EXPECT_EQ(project->templateFilename(), templateBefore);
  // Still the ten files from above: none was overwritten and none added, and no thumbnail was left
  // behind for a template that does not exist.
  EXPECT_EQ(UserFiles(".cwt").size(), 10u);
  EXPECT_TRUE(UserFiles(".png").empty());
}

TEST_F(TemplateSaving, CancellingTheNameChangesNothing) {
  EditedGauges(project);
  const auto before = OverlayCatalogue::allTemplates()->size();
  // An empty optional stands for a cancelled name prompt, which is different from an empty name.
  Panel().saveTemplateForProjectInfo(project, std::nullopt);
  EXPECT_EQ(OverlayCatalogue::allTemplates()->size(), before);
  EXPECT_TRUE(UserFiles(".cwt").empty());
}

TEST_F(TemplateSaving, DeletingATemplateKeepsTheGaugesOfTheProjectsThatUseIt) {
  EditedGauges(project);
  Panel().saveTemplateForProjectInfo(project, std::wstring(L"Shared"));
  const auto item = Item(L"Shared");
  ASSERT_TRUE(item);
  // Copied now, because the lookup of projects is checked against it after the template is gone.
  const std::wstring filename = item->filename();
  // A second project shows the template unchanged; a third edited its gauges.
  std::shared_ptr<ProjectInfo> second = Open("second");
  // The second project is pointed at the template file and then loads its gauges from it, so it
  // shows the template without any edits.
  second->widgetDockSavedToTemplateFilename(filename);
  second->loadWidgetDock();
  std::shared_ptr<ProjectInfo> edited = Open("third");
  EditedGauges(edited);
  // The bytes of the third project's own gauges, taken before the delete to show that it leaves
  // them alone.
  const std::string editedDock = ReadAll(Utf8(edited->projectWidgetDockUrl()));
  // Only the two projects that show the template are reported as its users. Opening the others
  // made the third one current, so the first is selected again here.
  users.users = {project, second};
  app.project = project;
  const int64_t count = OverlayCatalogue::customTemplatesCount();

  Panel().deleteCustomTemplate(item);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_NE(questions[0].find(L"Shared"), std::wstring::npos);
  // The projects are looked up once, by the template's file name and not by its display name.
  EXPECT_EQ(users.asked, std::vector<std::wstring>{filename});
  EXPECT_FALSE(Item(L"Shared"));
  EXPECT_TRUE(UserFiles(".cwt").empty());
  EXPECT_TRUE(UserFiles(".png").empty());
  EXPECT_EQ(OverlayCatalogue::customTemplatesCount(), count - 1);
  const std::string first = ReadAll(Utf8(project->projectWidgetDockUrl()));
  // Without this check the next comparison would also pass if neither project had a gauge file,
  // since a missing file reads as empty.
  EXPECT_FALSE(first.empty());
  // Both projects used the same template, so the gauge files written for them must match byte for
  // byte.
  EXPECT_EQ(first, ReadAll(Utf8(second->projectWidgetDockUrl())));
  EXPECT_EQ(ReadAll(Utf8(edited->projectWidgetDockUrl())), editedDock);
  EXPECT_FALSE(project->widgetDockIsTemplate());
}

// A thumbnail that cannot be written (a folder stands under its name) leaves the dock with
// the picture of the template it came from, and the new template names that picture too.
// Deleting the new template keeps the picture as long as another template shows it; the
// last template that names it takes it along.
TEST_F(TemplateSaving, DeletingATemplateKeepsAPictureThatAnotherTemplateShows) {
  EditedGauges(project);
  Panel().saveTemplateForProjectInfo(project, std::wstring(L"First"));
  const fs::path folder(Utf8(hud::CustomTemplatesPath()));
  const fs::path picture = folder / "First.png";
  ASSERT_TRUE(fs::is_regular_file(picture));
  const std::string pictureBytes = ReadAll(picture);
  // A folder under the thumbnail's name cannot be opened as a file for writing, and since it is
  // not empty a plain remove cannot delete it either.
  fs::create_directories(folder / "Second.png" / "inside");
  // The gauges are not edited again in between, so the dock still carries the path of First.png
  // when this save fails to write its own picture.
  Panel().saveTemplateForProjectInfo(project, std::wstring(L"Second"));
  const auto first = Item(L"First");
  const auto second = Item(L"Second");
  ASSERT_TRUE(first && second);
  // A thumbnail that cannot be written does not make the save fail: the template exists and no
  // alert is shown.
  ASSERT_TRUE(alerts.empty());
  ASSERT_EQ(second->widgetDock()->ThumbnailPath(), base::string::FromUtf8(picture.string()));

  // At this point both templates name First.png, so only Second.cwt may go.
  Panel().deleteCustomTemplate(second);
  EXPECT_FALSE(Item(L"Second"));
  EXPECT_FALSE(fs::exists(folder / "Second.cwt"));
  ASSERT_TRUE(fs::is_regular_file(picture)) << "the picture of the template \"First\" is kept";
  EXPECT_EQ(ReadAll(picture), pictureBytes);
  EXPECT_TRUE(fs::is_directory(folder / "Second.png" / "inside"));

  // Now no other template names the picture, so it goes together with First.cwt.
  Panel().deleteCustomTemplate(first);
  EXPECT_FALSE(fs::exists(folder / "First.cwt"));
  EXPECT_FALSE(fs::exists(picture));
}

TEST_F(TemplateSaving, DeletingReloadsTheSelectedProjectKnownOnlyByItsFolder) {
  // The projects that use a template come read afresh from disk, as the editor lists them:
  // the selected project among them still reloads its gauges from its own new file.
  EditedGauges(project);
  Panel().saveTemplateForProjectInfo(project, std::wstring(L"Gone"));
  const auto item = Item(L"Gone");
  ASSERT_TRUE(item);
  ASSERT_TRUE(project->widgetDockIsTemplate());
  // The last check expects an empty path here, which proves something only if the path is filled
  // before the delete.
  ASSERT_FALSE(project->widgetDock()->ThumbnailPath().empty());
  // A second object read from the same info file: it is the same project on disk but has another
  // address, so comparing pointers would not recognise it as the selected one.
  std::shared_ptr<ProjectInfo> fresh = ProjectInfo::initWithInfoFile(project->infoPath(), false);
  ASSERT_TRUE(fresh);
  ASSERT_NE(fresh, project);
  users.users = {fresh};
  // Only the address is kept, to tell whether the project holds a different dock afterwards.
  const hud::WidgetDock_t* before = project->widgetDock().get();
  Panel().deleteCustomTemplate(item);
  EXPECT_FALSE(project->widgetDockIsTemplate());
  EXPECT_NE(project->widgetDock().get(), before) << "the selected project reloaded its gauges";
  // The template's dock names a thumbnail and the project's own file names none, so an empty path
  // shows which of the two was read.
  EXPECT_TRUE(project->widgetDock()->ThumbnailPath().empty()) << "from its own file, not the deleted template";
}

TEST_F(TemplateSaving, DeletingTheShownTemplateHandsTheReloadedGaugesToThePicture) {
  // The picture edits and recolours the gauges the project holds: after the delete those
  // are the ones read from the project's own new file.
  FakeMovieView_t view;
  edit->setMovieView(&view);
  EditedGauges(project);
  Panel().saveTemplateForProjectInfo(project, std::wstring(L"Shown"));
  const auto item = Item(L"Shown");
  ASSERT_TRUE(item);
  // The project is set once more after the save, so that the view holds the dock the project has
  // now; the next line makes sure of it.
  edit->setMovieInfo(project);
  ASSERT_EQ(view.gauges, project->widgetDock());
  users.users = {project};
  Panel().deleteCustomTemplate(item);
  EXPECT_FALSE(project->widgetDockIsTemplate());
  // Both sides are shared pointers, so this asks for the very same dock object and not merely
  // equal gauges.
  EXPECT_EQ(view.gauges, project->widgetDock());
  // The view is local to this test while the editor belongs to the fixture, so the editor must let
  // go of it before it is destroyed.
  edit->setMovieView(nullptr);
}

TEST_F(TemplateSaving, ADownloadedTemplateLowersOnlyTheDownloadedCount) {
  EditedGauges(project);
  // A copy, so that renaming it does not touch the gauges the project holds.
  hud::WidgetDock_t dock(*project->widgetDock());
  dock.Name(L"Fetched");
  const fs::path folder = fs::path(Utf8(hud::DownloadedTemplatesPath())) / "GUID";
  fs::create_directories(folder);
  ASSERT_TRUE(dock.Serialize(base::string::FromUtf8((folder / "Fetched.cwt").string()), false));
  ASSERT_TRUE(Panel().addTemplateAtPath(base::string::FromUtf8((folder / "Fetched.cwt").string())));
  // Both counts are read after the template was added, so the delete alone accounts for the
  // difference of one.
  const int64_t custom = OverlayCatalogue::customTemplatesCount();
  const int64_t downloaded = OverlayCatalogue::downloadedTemplatesCount();
  Panel().deleteCustomTemplate(Item(L"Fetched"));
  EXPECT_FALSE(fs::exists(folder / "Fetched.cwt"));
  EXPECT_EQ(OverlayCatalogue::customTemplatesCount(), custom);
  EXPECT_EQ(OverlayCatalogue::downloadedTemplatesCount(), downloaded - 1);
}

TEST_F(TemplateSaving, DeletingTheOnlyTemplateOfTheLastCategoryTakesItOffTheGrid) {
  EditedGauges(project);
  hud::WidgetDock_t dock(*project->widgetDock());
  dock.Name(L"Fetched");
  // A category name that sorts behind the others, with this template as its only member; its row
  // is the last one and disappears with the template.
  dock.Category(L"Zzz");
  const fs::path folder = fs::path(Utf8(hud::DownloadedTemplatesPath())) / "GUID";
  fs::create_directories(folder);
  ASSERT_TRUE(dock.Serialize(base::string::FromUtf8((folder / "Fetched.cwt").string()), false));
  ASSERT_TRUE(Panel().addTemplateAtPath(base::string::FromUtf8((folder / "Fetched.cwt").string())));
  // The project shows a template the catalogue does not know.
  edit->setTelemetryOverlayWidgetDock(std::make_shared<hud::WidgetDock_t>(), std::wstring(L"Gone.cwt"));
  Panel().segmentedControlClicked(0);
  const auto& categories = OverlayCatalogue::sortedTemplateCategories();
  ASSERT_EQ(categories.back(), L"Zzz");
  // The last row is selected, so once its category is gone the old row number points past the end
  // of the list.
  Panel().selectRow(static_cast<int>(categories.size()) - 1);
  const std::shared_ptr<OverlayTemplateItem> fetched = Item(L"Fetched");
  ASSERT_TRUE(fetched);
  // Compares item pointers; the local shared pointer keeps the item alive after the delete, so the
  // search stays valid.
  auto shown = [&fetched] {
    const auto& list = Panel().displayedTemplates();
    return std::find(list.begin(), list.end(), fetched) != list.end();
  };
  ASSERT_TRUE(shown());

  Panel().deleteCustomTemplate(fetched);
  EXPECT_FALSE(fs::exists(folder / "Fetched.cwt"));
  EXPECT_FALSE(shown());
  // The grid must have been rebuilt from the shortened list, or it would show cells without a
  // template behind them.
  EXPECT_EQ(Panel().templatesCollectionView()->count(), Panel().displayedTemplates().size());
  EXPECT_GE(Panel().selectedRow(), 0);
}

TEST_F(TemplateSaving, ADownloadedTemplateIsScrolledIntoViewInItsCategory) {
  EditedGauges(project);
  // A fixed size and a shown view give the cells real positions, which the geometry checks below
  // depend on.
  Panel().view()->resize(760, 420);
  Panel().view()->show();
  Panel().segmentedControlClicked(0);
  ProcessEvents();
  // Enough templates of one category that the last stands below the visible part.
  std::shared_ptr<OverlayTemplateItem> last;
  for (int i = 0; i < 16; ++i) {
    hud::WidgetDock_t dock(*project->widgetDock());
    // Starting at 100 gives "Ride 100" to "Ride 115", equally long numbers, so sorting by text
    // keeps them in order and the item added last also stands last.
    const std::wstring name = L"Ride " + std::to_wstring(100 + i);
    dock.Name(name);
    dock.Category(L"Rides");
    // The files share one name and differ only by folder, R0 to R15. The test does not create
    // these folders; Serialize has to.
    const fs::path file = fs::path(Utf8(hud::DownloadedTemplatesPath())) / ("R" + std::to_string(i)) / "Ride.cwt";
    ASSERT_TRUE(dock.Serialize(base::string::FromUtf8(file.string()), false));
    last = Panel().addTemplateAtPath(base::string::FromUtf8(file.string()));
    ASSERT_TRUE(last);
  }
  // The layout settles first, so that the scrolling is worked out from final cell positions.
  ProcessEvents();
  Panel().changeCategorySelectionForTemplateItem(last);
  ProcessEvents();
  const auto& shown = Panel().displayedTemplates();
  const auto at = std::find(shown.begin(), shown.end(), last);
  ASSERT_NE(at, shown.end());
  // The position in the displayed list is also the cell's index in the grid.
  QWidget* cell = Panel().templatesCollectionView()->itemAtIndex(static_cast<size_t>(at - shown.begin()))->view();
  ASSERT_NE(cell, nullptr);
  QScrollArea* scroll = nullptr;
  // Climbs from the cell through its parents to the nearest scroll area, so the test does not
  // depend on how deeply the grid is nested.
  for (QWidget* parent = cell->parentWidget(); parent && !scroll; parent = parent->parentWidget()) {
    scroll = qobject_cast<QScrollArea*>(parent);
  }
  ASSERT_NE(scroll, nullptr);
  const QRect visible(QPoint(0, 0), scroll->viewport()->size());
  // The cell's corner is mapped into viewport coordinates: a cell below the visible part has a y
  // of at least the viewport's height and does not intersect it.
  const QRect where(cell->mapTo(scroll->viewport(), QPoint(0, 0)), cell->size());
  EXPECT_TRUE(visible.intersects(where)) << where.y() << " of " << visible.height();
  // Being visible is not enough, since the cell might have been in view from the start; a value
  // above 0 shows that the panel did scroll.
  EXPECT_GT(scroll->verticalScrollBar()->value(), 0);
}

TEST_F(TemplateSaving, DeletingADownloadedTemplateLeavesTheUsersFileOfTheSameName) {
  EditedGauges(project);
  Panel().saveTemplateForProjectInfo(project, std::wstring(L"Mine"));
  const fs::path mine = fs::path(Utf8(hud::CustomTemplatesPath())) / "Mine.cwt";
  ASSERT_TRUE(fs::is_regular_file(mine));
  hud::WidgetDock_t dock(*project->widgetDock());
  dock.Name(L"Theirs");
  // The same file name as the user's template but in another folder and with another display name,
  // so a delete that went by the file name alone would hit the wrong file.
  const fs::path theirs = fs::path(Utf8(hud::DownloadedTemplatesPath())) / "GUID" / "Mine.cwt";
  ASSERT_TRUE(dock.Serialize(base::string::FromUtf8(theirs.string()), false));
  ASSERT_TRUE(Panel().addTemplateAtPath(base::string::FromUtf8(theirs.string())));
  const int64_t custom = OverlayCatalogue::customTemplatesCount();
  const int64_t downloaded = OverlayCatalogue::downloadedTemplatesCount();

  Panel().deleteCustomTemplate(Item(L"Theirs"));
  EXPECT_FALSE(fs::exists(theirs));
  EXPECT_TRUE(fs::is_regular_file(mine)) << "the user's own template of that file name is kept";
  EXPECT_TRUE(Item(L"Mine"));
  EXPECT_FALSE(Item(L"Theirs"));
  EXPECT_EQ(OverlayCatalogue::customTemplatesCount(), custom);
  EXPECT_EQ(OverlayCatalogue::downloadedTemplatesCount(), downloaded - 1);
}

TEST_F(TemplateSaving, TheProgramsTemplatesAndTheirNamesakesCannotBeDeleted) {
  const auto& all = *OverlayCatalogue::allTemplates();
  std::shared_ptr<OverlayTemplateItem> classic;
  for (const auto& item : all) {
    if (item->filename() == L"Classic.cwt") classic = item;
  }
  ASSERT_TRUE(classic);
  Panel().deleteCustomTemplate(classic);
  // The stub would have agreed to the delete, so an empty list shows that the panel refuses before
  // it asks.
  EXPECT_TRUE(questions.empty());
  // A user's file under a program template's name is left alone too.
  EditedGauges(project);
  // The copy is spelled "classic.cwt" against the program's "Classic.cwt", so the comparison of
  // names must ignore case.
  fs::copy_file(Utf8(classic->filePath()), fs::path(Utf8(hud::CustomTemplatesPath())) / "classic.cwt");
  auto namesake = Panel().addTemplateAtPath(hud::CustomTemplatesPath() + L"classic.cwt");
  ASSERT_TRUE(namesake);
  Panel().deleteCustomTemplate(namesake);
  EXPECT_TRUE(questions.empty());
  EXPECT_TRUE(fs::exists(fs::path(Utf8(hud::CustomTemplatesPath())) / "classic.cwt"));
}

TEST_F(TemplateSaving, ThePanelsOwnAlertsShowTheirMessageInTheirBody) {
  // Without installed dialogs the panel shows its own sheets; the user reads the message in
  // the alert's body, as the tests' alert driver does.
  Panel().setTemplateDialogs(TemplateDialogs_t());
  EditedGauges(project);
  SaveWhereNothingCanBeWritten(L"Locked");
  ProcessEvents();
  QMessageBox* box = tlx::test::VisibleMessageBox();
  ASSERT_NE(box, nullptr);
  tlx::test::SeenAlert_t seen;
  tlx::test::Describe(box, seen);
  EXPECT_EQ(seen.message, base::string::Resource(L"Clipwright", L"the_template_failed_to_save", __FILE__, __LINE__));
  EXPECT_TRUE(seen.informative.empty());
  EXPECT_EQ(seen.buttons.size(), 1u);
  // Closes the sheet, so that the check after the next save would find only a new one.
  box->accept();
  ProcessEvents();

  // The failed save left the project with its edited gauges, so it can be saved again without
  // preparing them anew.
  Panel().saveTemplateForProjectInfo(project, std::wstring(L"Doomed"));
  ASSERT_EQ(tlx::test::VisibleMessageBox(), nullptr);
  const auto item = Item(L"Doomed");
  ASSERT_TRUE(item);
  Panel().deleteCustomTemplate(item);
  ProcessEvents();
  box = tlx::test::VisibleMessageBox();
  ASSERT_NE(box, nullptr);
  tlx::test::Describe(box, seen);
  EXPECT_EQ(seen.message, base::string::FromUtf8(base::string::Resource(
                              "Clipwright", "are_you_sure_you_want_to_delete_the_custom_template_param", __FILE__,
                              __LINE__, std::string("Doomed"))));
  EXPECT_EQ(seen.informative, base::string::Resource(L"Clipwright", L"this_will_not_alter_the_overlays_in_any_of_your_videos",
                                                     __FILE__, __LINE__));
  const std::vector<std::wstring> buttons{base::string::Resource(L"Clipwright", L"delete", __FILE__, __LINE__),
                                          base::string::Resource(L"Clipwright", L"cancel", __FILE__, __LINE__)};
  EXPECT_EQ(seen.buttons, buttons);
  EXPECT_TRUE(Item(L"Doomed")) << "nothing goes before the answer";
  // Index 0 is the delete button in the list above, so clicking the default button below confirms
  // the delete.
  ASSERT_EQ(seen.defaultIndex, 0);
  box->defaultButton()->click();
  // Unlike the stub, the real sheet may deliver its answer through the event loop, so events run
  // before the result is checked.
  ProcessEvents();
  EXPECT_FALSE(Item(L"Doomed"));
  EXPECT_TRUE(UserFiles(".cwt").empty());
}

}  // namespace cw_overlay_template_saving_test
