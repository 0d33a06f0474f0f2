// The video gallery page and the missing-clip recovery: items, order and note, neighbours,
// the commands with their missing-clip check, rename, delete and the context menu, and the
// relinking of a moved movie. Each test starts with an empty projects folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QIcon>
#include <QImage>
#include <QLocale>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AK_Qt.h"
#include "BASE_Utf.h"
#include "CG_Image.h"
#include "CW_AppPalette.h"
#include "CW_ClipLibraryViewController.h"
#include "CW_MissingClipRecovery.h"
#include "CW_PlaybackFakes.h"
#include "CW_SharingServices.h"
#include "CW_VideoGalleryViewController.h"
#include "NOTIFICATION_Center.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ProjectActionManager.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_ProjectTestSupport.h"
#include "PROJECT_ProjectUndoManager.h"
#include "PROJECT_RawMovieInfo.h"
#include "PROJECT_TestSupport.h"
#include "TLX_AlertDriver.h"
#include "TLX_QtWait.h"
#include "TLX_TestFolder.h"
#include "WIN_ResourceString.h"

namespace cw_video_gallery_test {

namespace fs = std::filesystem;
namespace ppt = project_project_test;

// Looks the key up in the application's own string resources, so the expectations below follow the
// texts the interface uses instead of repeating them. The file and line passed on are those of
// this helper, not of the test that calls it.
std::wstring Text(const wchar_t* key) { return win::ResourceString(L"Clipwright", key, __FILE__, __LINE__); }

// The application as the gallery and the recovery see it: records what they ask for.
class FakeHost_t : public VideoGalleryHostIntf_t, public MissingClipRecoveryHostIntf_t {
 public:
  // Keeping the shared pointer holds the loaded object alive, so a test can compare both its
  // identity and its path after the call is over.
  void playProject(const std::shared_ptr<ProjectInfo>& project) override { played.push_back(project); }
  void editProject(const std::shared_ptr<ProjectInfo>& project) override { edited.push_back(project); }
  void setSelectedProjectInfo(const std::shared_ptr<ProjectInfo>& project) override { selected = project; }
  // Gives back whatever the gallery or a test set last, and null until then. Tests write to the
  // field directly to play the part of a project left selected after edit mode.
  std::shared_ptr<ProjectInfo> selectedProjectInfo() override { return selected; }
  void exportToComputer() override { commands.push_back("export"); }
  void uploadToYouTube() override { commands.push_back("youtube"); }
  void uploadToYouku() override { commands.push_back("youku"); }
  void uploadToFacebook() override { commands.push_back("facebook"); }
  void uploadToVimeo() override { commands.push_back("vimeo"); }
  void createAndEditNewProjectWithRawMovie(const std::shared_ptr<RawMovieInfo>& info, const std::wstring& name) override {
    created.push_back(name);
    // Of the clip only its presence is kept. The gallery's create item passes none, so the flag
    // has to be false after that call.
    createdWithClip = info != nullptr;
  }
  ActionManager* actionManager() override { return manager; }
  void alertForMissingClip(const std::shared_ptr<ClipInfo>& clip, const std::shared_ptr<ProjectInfo>& project) override {
    // Only notes the request and opens no alert, so a gallery test is not held up by a message
    // box. A recovery test can hand the noted pair on to a real MissingClipRecovery.
    missing.emplace_back(clip, project);
  }
  QWidget* mainWindow() override { return window; }
  void reloadGallery() override { ++galleryReloads; }
  void* notificationSender() override { return this; }

  std::vector<std::shared_ptr<ProjectInfo>> played, edited;
  std::shared_ptr<ProjectInfo> selected;
  std::vector<std::string> commands;
  std::vector<std::wstring> created;
  bool createdWithClip = false;
  // Not owned. The rename tests point it at a manager on their own stack before they open the
  // gallery; in the other tests it stays null.
  ActionManager* manager = nullptr;
  std::vector<std::pair<std::shared_ptr<ClipInfo>, std::shared_ptr<ProjectInfo>>> missing;
  QWidget* window = nullptr;
  int galleryReloads = 0;
};

// Answers the next name prompt with the name (none: cancels it).
void AnswerNextNameDialog(std::optional<std::wstring> name, std::shared_ptr<std::wstring> proposed,
                          std::shared_ptr<bool> okEnabledWhenEmpty = nullptr) {
  // The timer lives on the heap because it must outlast this function: a test arms it first and
  // then makes the call that opens the prompt. That call returns only once the prompt is answered,
  // so the answer has to come from a timer firing meanwhile.
  auto* poll = new QTimer;
  // The shared pointers are captured by value, so the results have a place to go however long the
  // prompt takes to appear.
  QObject::connect(poll, &QTimer::timeout, [poll, name, proposed, okEnabledWhenEmpty] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QDialog*>(widget);
      if (!dialog || !dialog->isVisible() || dialog->objectName() != "TYNameCallbackDialog") continue;
      // Stopped before a button is pressed, so one call answers one prompt. The deletion is
      // deferred because this code runs inside the timer's own signal, and deleting the timer at
      // once would destroy the running lambda with it.
      poll->stop();
      poll->deleteLater();
      auto* field = dialog->findChild<QLineEdit*>("mNameField");
      auto* ok = dialog->findChild<QPushButton*>("mOkButton");
      *proposed = field->text().toStdWString();
      if (okEnabledWhenEmpty) {
        // The proposed text has been read by now, so emptying the field does not lose it. The name
        // branch below fills the field again before it presses OK.
        field->setText(QString());
        *okEnabledWhenEmpty = ok->isEnabled();
      }
      // No value means cancel, which differs from an empty name: that would be typed in and
      // confirmed.
      if (name) {
        field->setText(QString::fromStdWString(*name));
        ok->click();
      } else {
        dialog->findChild<QPushButton*>("mCancelButton")->click();
      }
      return;
    }
  });
  // Polls every 5 ms with no time limit until a prompt shows up. Each call therefore needs exactly
  // one prompt to follow it, or the waiting timer would answer a later one.
  poll->start(5);
}

// Waits for the next message box, notes it, and presses the button with the title.
tlx::test::SeenAlert_t PressAlertButton(const std::wstring& title) {
  tlx::test::SeenAlert_t seen;
  QMessageBox* box = nullptr;
  // Alerts work the other way round from the name prompt: the call that raises one returns at
  // once, and the test then comes here to wait for the box and answer it.
  tlx::test::WaitFor([&] { return (box = tlx::test::VisibleMessageBox()) != nullptr; });
  if (!box) {
    ADD_FAILURE() << "no alert came up";
    return seen;
  }
  // Noted before the click, since the box may be gone once a button has been pressed.
  tlx::test::Describe(box, seen);
  for (QAbstractButton* button : box->buttons()) {
    if (button->text().toStdWString() == title) {
      button->click();
      // Waits for the box to disappear, so that a following call finds the next alert and not this
      // one while it closes.
      tlx::test::WaitFor([&] { return tlx::test::VisibleMessageBox() == nullptr; });
      return seen;
    }
  }
  ADD_FAILURE() << "no button " << base::string::ToUtf8(title);
  // With no matching button the box is dismissed all the same, so it does not stay open and get
  // taken for the alert of a later step.
  box->reject();
  return seen;
}

// Fixture for the page tests, and the base of the recovery tests. The gallery keeps a pointer to
// the host, so it has to go first: TearDown resets it, and the member order (folder, host,
// gallery) would destroy it first as well.
class VideoGallery : public ::testing::Test {
 protected:
  // The gallery shows every project of the process' data folder: the test starts and ends
  // with none there.
  void SetUp() override { ClearProjects(); }
  void TearDown() override {
    // The gallery goes before its projects are deleted, so no live page is left showing folders
    // that have vanished.
    gallery.reset();
    ClearProjects();
  }
  static void ClearProjects() {
    const fs::path projects = ppt::Narrow(app::AppProjectInfosPath());
    // The error-code overloads do not throw, so a folder that is already missing is no failure
    // here.
    std::error_code ignored;
    fs::remove_all(projects, ignored);
    // Created again at once, because tests put folders and links directly into it and need the
    // parent to exist.
    fs::create_directories(projects, ignored);
  }

  // A saved project with one clip per length (their movies are not at hand), with a stored
  // thumbnail of the colour when given.
  std::shared_ptr<ProjectInfo> Saved(const std::string& name, const std::vector<double>& lengths = {},
                                     std::optional<QColor> thumb = std::nullopt) {
    auto project = ppt::MakeProject(name, lengths, name + "-rec");
    // EXPECT instead of ASSERT: a fatal assertion returns without a value, which does not compile
    // in a function that returns something.
    EXPECT_TRUE(project->serialize());
    if (thumb) {
      QImage image(711, 400, QImage::Format_ARGB32);
      image.fill(*thumb);
      for (int y = 0; y < 40; ++y) {
        // The band makes top and bottom differ. A picture of one plain colour would look the same
        // upside down, and the reflection check could not fail.
        for (int x = 0; x < image.width(); ++x) image.setPixelColor(x, y, Qt::white);  // a white top band
      }
      // The file name is appended without a separator, so this relies on rootPath() ending in one.
      EXPECT_TRUE(image.save(QString::fromStdWString(project->rootPath() + L"thumb.png")));
    }
    return project;
  }

  VideoGalleryViewController& Open() {
    // Projects saved before this call are listed without a further step; those saved or removed on
    // disk afterwards show only after loadMovieInfosFromDisk(). A second call replaces the page.
    gallery = std::make_unique<VideoGalleryViewController>(&host);
    return *gallery;
  }

  std::vector<std::wstring> Titles() const {
    std::vector<std::wstring> titles;
    for (const auto& item : gallery->galleryItems()) titles.push_back(item->title());
    return titles;
  }

  std::shared_ptr<VideoGalleryItem> Item(size_t index) const {
    // at() throws when the list is shorter than expected, so the test fails there instead of
    // reading past the end. The cast gives null for an item that is not a VideoGalleryItem.
    // Projects start at index 1, after the create item.
    return std::dynamic_pointer_cast<VideoGalleryItem>(gallery->galleryItems().at(index));
  }

  // Shows the page so that its cells have places on the screen.
  void Show() {
    QWidget* page = gallery->view();
    // A fixed size gives the cells the same room in each run, independent of the screen.
    page->resize(1200, 420);
    page->show();
    tlx::test::WaitFor([page] { return page->isVisible(); });
    // Handles the events still queued after showing, layout among them, before frames are asked
    // for.
    QApplication::processEvents();
  }

  ak::Point_t CentreOfItem(size_t index) const {
    // Uses screen coordinates, as the hit test and the context menu take them. A frame at x 100
    // with width 200 gives a centre at x 200.
    const ak::Rect_t frame = gallery->screenFrameForItemAtIndex(index);
    return {frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2};
  }

  tlx::test::TempFolder_t folder{"cw_video_gallery_"};
  FakeHost_t host;
  std::unique_ptr<VideoGalleryViewController> gallery;
};

TEST_F(VideoGallery, ItemsFollowTheCreateItemSortedWithoutCaseAndTheNoteStaysHiddenOnceProjectsWereFound) {
  Open();
  // With no projects on disk the create item stands alone, so the list is never empty in these
  // tests and a project count is the list size minus one.
  ASSERT_EQ(gallery->galleryItems().size(), 1u);
  const auto& create = *gallery->galleryItems()[0];
  EXPECT_NE(dynamic_cast<const CreateVideoGalleryItem*>(&create), nullptr);
  EXPECT_EQ(create.title(), Text(L"create_video"));
  EXPECT_FALSE(create.projectInfoURL());
  EXPECT_FALSE(create.hoverImage());
  // Compares the two pointers, not pixels: the create item hands out one and the same image for
  // both.
  EXPECT_EQ(create.thumbnail(), create.mirroredThumbnail());
  EXPECT_FALSE(gallery->createVideoNoteHidden());

  // Saved in the reverse of the expected order, so the list cannot come out right merely by
  // following the order of saving.
  auto beta = Saved("beta", {}, QColor(30, 60, 200));
  auto alpha = Saved("Alpha", {4});  // its clip's movie is not there
  gallery->loadMovieInfosFromDisk();
  EXPECT_EQ(Titles(), (std::vector<std::wstring>{Text(L"create_video"), L"Alpha", L"beta"}));
  EXPECT_TRUE(gallery->createVideoNoteHidden());

  // The reflection is the picture upside down.
  const auto item = Item(2);
  ASSERT_NE(item->thumbnail(), nullptr);
  ASSERT_NE(item->mirroredThumbnail(), nullptr);
  const cg::Image_t& picture = *item->thumbnail();
  const cg::Image_t& mirrored = *item->mirroredThumbnail();
  ASSERT_EQ(mirrored.Width(), picture.Width());
  ASSERT_EQ(mirrored.Height(), picture.Height());
  // The last row of the reflection has to equal the first row of the picture, and the next check
  // covers the other end. One column is enough, as the test picture has the same colour along each
  // row.
  EXPECT_EQ(mirrored.Row(mirrored.Height() - 1)[5], picture.Row(0)[5]);
  EXPECT_EQ(mirrored.Row(0)[5], picture.Row(picture.Height() - 1)[5]);
  // Guards the two checks above: the picture is white at the top and coloured at the bottom, so a
  // plain unflipped copy is caught here.
  EXPECT_NE(mirrored.Row(0)[5], picture.Row(0)[5]);

  // The hover image follows the missing flag, and its observer is told.
  const auto withMissing = Item(1);
  EXPECT_TRUE(withMissing->containsMissingRawMovies());
  EXPECT_EQ(withMissing->hoverImage(), std::wstring(L"PlayClip_ClipNotFound.pdf"));
  EXPECT_EQ(Item(2)->hoverImage(), std::wstring(L"PlayClip_OragneCircle.pdf"));
  int told = 0;
  withMissing->setHoverImageObserver([&told] { ++told; });
  // The first of two changes, true to false. The refresh below works the flag out again, finds the
  // movie still absent and sets it back to true, so the observer has been told twice in all.
  withMissing->setContainsMissingRawMovies(false);
  EXPECT_EQ(withMissing->hoverImage(), std::wstring(L"PlayClip_OragneCircle.pdf"));
  withMissing->refreshContainsMissingRawMovies();
  EXPECT_TRUE(withMissing->containsMissingRawMovies());
  EXPECT_EQ(told, 2);

  // The note stays hidden after the last project is gone.
  fs::remove_all(ppt::Narrow(alpha->rootPath()));
  fs::remove_all(ppt::Narrow(beta->rootPath()));
  gallery->loadMovieInfosFromDisk();
  EXPECT_EQ(gallery->galleryItems().size(), 1u);
  EXPECT_TRUE(gallery->createVideoNoteHidden());
}

TEST_F(VideoGallery, NeighboursFollowTheGalleryOrderAndTheEditedProjectIsTheLiveObject) {
  auto only = Saved("Only");
  Open();
  // A single project is first and last at once and has no neighbour; the missing path comes back
  // as an empty value, not as an empty string.
  EXPECT_TRUE(gallery->isFirstVideo(only.get()));
  EXPECT_TRUE(gallery->isLastVideo(only.get()));
  EXPECT_FALSE(gallery->projectPathBefore(only.get()));
  EXPECT_FALSE(gallery->projectPathAfter(only.get()));

  fs::remove_all(ppt::Narrow(only->rootPath()));
  gallery->loadMovieInfosFromDisk();
  // The object still exists in memory but is no longer listed, and a project the gallery does not
  // list is neither first nor last.
  EXPECT_FALSE(gallery->isFirstVideo(only.get()));
  EXPECT_FALSE(gallery->isLastVideo(only.get()));

  // The capital B tests the order: by character code "B ride" would come before "a ride", while
  // ignoring case it lands between the other two.
  auto a = Saved("a ride");
  auto b = Saved("B ride");
  auto c = Saved("c ride");
  gallery->loadMovieInfosFromDisk();
  EXPECT_TRUE(gallery->isFirstVideo(a.get()));
  EXPECT_FALSE(gallery->isLastVideo(a.get()));
  EXPECT_TRUE(gallery->isLastVideo(c.get()));
  EXPECT_FALSE(gallery->projectPathBefore(a.get()));
  EXPECT_EQ(gallery->projectPathAfter(a.get()), b->infoPath());
  EXPECT_EQ(gallery->projectPathBefore(c.get()), b->infoPath());
  EXPECT_FALSE(gallery->projectPathAfter(c.get()));

  host.selected = b;
  const auto all = gallery->getAllProjectInfos();
  ASSERT_EQ(all.size(), 3u);
  // Counts by pointer. The list must contain the very object the host has selected, once, in place
  // of a copy read from disk.
  EXPECT_EQ(std::count(all.begin(), all.end(), b), 1);
  for (const auto& project : all) {
    // Rules out a second object for the same project, which would allow two differing versions of
    // it to be saved over each other.
    if (project != b) { EXPECT_NE(project->infoPath(), b->infoPath()); }
  }
  // No project uses a template here.
  EXPECT_TRUE(gallery->getProjectInfosUsingTemplate(L"Speed.cwk").empty());
}

TEST_F(VideoGallery, CommandsLoadTheProjectAfreshAndAMissingMovieGoesToTheRecovery) {
  auto complete = Saved("Complete");
  auto moved = Saved("Moved", {3, 5});
  Open();
  ASSERT_EQ(Titles().size(), 3u);
  const auto completeItem = Item(1);
  const auto movedItem = Item(2);

  gallery->galleryItemMainButtonClicked(completeItem);
  ASSERT_EQ(host.played.size(), 1u);
  // A different object with the same path shows that the project was read from disk for this
  // command and is not the one the test saved.
  EXPECT_NE(host.played[0], complete);
  EXPECT_EQ(host.played[0]->infoPath(), complete->infoPath());
  gallery->galleryItemEditButtonClicked(completeItem);
  ASSERT_EQ(host.edited.size(), 1u);

  // The project with moved clips opens the recovery for its first clip instead.
  gallery->galleryItemMainButtonClicked(movedItem);
  gallery->galleryItemEditButtonClicked(movedItem);
  // Still one each, from the complete project: the missing-clip check comes in place of playing or
  // editing, not in addition to it.
  EXPECT_EQ(host.played.size(), 1u);
  EXPECT_EQ(host.edited.size(), 1u);
  ASSERT_EQ(host.missing.size(), 2u);
  EXPECT_EQ(host.missing[0].second->infoPath(), moved->infoPath());
  // The clip is the one inside the project passed with it, not an equal copy, so the recovery can
  // remove it from that same project object.
  EXPECT_EQ(host.missing[0].first, host.missing[0].second->clips().front());

  gallery->exportProjectForItem(*completeItem);
  gallery->uploadProjectVideoForItem(*completeItem, app::kSharingServiceVimeo);
  gallery->uploadProjectVideoForItem(*completeItem, 7);  // logged and ignored
  EXPECT_EQ(host.commands, (std::vector<std::string>{"export", "vimeo"}));
  // The host's export and upload calls carry no project, so the gallery has to name it through
  // setSelectedProjectInfo().
  ASSERT_NE(host.selected, nullptr);
  EXPECT_EQ(host.selected->infoPath(), complete->infoPath());

  // The create item asks a name and has the new project opened in edit mode.
  auto proposed = std::make_shared<std::wstring>();
  // Has to be armed before the click, because the click does not return until the prompt has been
  // answered.
  AnswerNextNameDialog(std::wstring(L"Summer"), proposed);
  gallery->galleryItemMainButtonClicked(gallery->galleryItems()[0]);
  EXPECT_EQ(*proposed, Text(L"new_video"));
  EXPECT_EQ(host.created, (std::vector<std::wstring>{L"Summer"}));
  EXPECT_FALSE(host.createdWithClip);
}

TEST_F(VideoGallery, TheContextMenuIsEmptyOverTheCreateItemAndListsTheCommandsOverAProject) {
  Saved("Tour", {}, QColor(200, 80, 20));
  Open();
  // The menu is looked up by screen position, so the page has to be laid out first.
  Show();
  EXPECT_EQ(gallery->videoGalleryItemAtPos(CentreOfItem(1)), gallery->galleryItems()[1]);
  EXPECT_TRUE(gallery->menuForContextClickAt(CentreOfItem(0))->actions().isEmpty());
  // A point far away from all cells gives an empty menu, not a null one, so callers can use the
  // result without a check.
  EXPECT_TRUE(gallery->menuForContextClickAt({-5000, -5000})->actions().isEmpty());

  const auto menu = gallery->menuForContextClickAt(CentreOfItem(1));
  std::vector<std::wstring> titles;
  QMenu* share = nullptr;
  for (QAction* action : menu->actions()) {
    titles.push_back(action->isSeparator() ? L"-" : action->text().toStdWString());
    // The share entry is the one with a submenu. The pointer belongs to the menu and is good only
    // as long as that is held.
    if (action->menu()) share = action->menu();
  }
  EXPECT_EQ(titles, (std::vector<std::wstring>{Text(L"play"), Text(L"edit"), Text(L"rename_orig"), Text(L"delete"),
                                               L"-", Text(L"upload_share"), Text(L"export")}));
  ASSERT_NE(share, nullptr);
  // Three sites is the count without the China features. A default locale that turns them on would
  // put Youku in front, making four entries and moving Vimeo away from index 2.
  ASSERT_EQ(share->actions().size(), 3);
  // Choosing a site shares this project.
  share->actions()[2]->trigger();  // Vimeo
  EXPECT_EQ(host.commands, (std::vector<std::string>{"vimeo"}));
  menu->actions()[0]->trigger();
  EXPECT_EQ(host.played.size(), 1u);
}

TEST_F(VideoGallery, RenameIsOneUndoStepAndDeleteAsksFirstAndRemovesOnlyTheProjectsFolder) {
  auto first = Saved("First");
  auto second = Saved("Second");
  ActionManager manager(base::string::FromUtf8((folder.Path() / "snapshots").string()));
  host.manager = &manager;
  Open();

  auto proposed = std::make_shared<std::wstring>();
  // Starts as true, so that the false expected below must have been written by the helper and is
  // not just the initial value.
  auto okWhenEmpty = std::make_shared<bool>(true);
  // Empties the field, notes whether OK is enabled, and then cancels. The cancelled prompt must
  // leave neither an undo step nor a changed name on disk.
  AnswerNextNameDialog(std::nullopt, proposed, okWhenEmpty);
  gallery->renameProjectForItem(Item(1));
  EXPECT_EQ(*proposed, L"First");
  EXPECT_FALSE(*okWhenEmpty);
  EXPECT_TRUE(manager.undoManager()->UndoIsEmpty());
  EXPECT_EQ(ProjectInfo::initWithInfoFile(first->infoPath(), false)->name(), L"First");

  AnswerNextNameDialog(std::wstring(L"Zebra"), proposed);
  gallery->renameProjectForItem(Item(1));
  // Read back from disk, since the object held by the test says nothing about what was saved.
  EXPECT_EQ(ProjectInfo::initWithInfoFile(first->infoPath(), false)->name(), L"Zebra");
  // Sorted again, the list would read Second, Zebra. As it does not move, index 2 below still
  // means Second.
  EXPECT_EQ(Titles(), (std::vector<std::wstring>{Text(L"create_video"), L"Zebra", L"Second"}));  // keeps its place
  EXPECT_EQ(manager.undoManager()->UndoCount(), 1u);
  EXPECT_EQ(manager.undoManager()->LocalizedUndoString(), Text(L"action_video_rename_undo"));

  // The alternate button keeps the project.
  gallery->deleteProjectForItem(Item(2));
  const auto kept = PressAlertButton(Text(L"cancel"));
  EXPECT_EQ(kept.message, win::ResourceString(L"Clipwright", L"are_you_sure_you_want_to_delete_the_video_param",
                                              __FILE__, __LINE__, std::wstring(L"Second")));
  EXPECT_EQ(kept.informative, Text(L"this_cannot_be_undone"));
  EXPECT_TRUE(fs::exists(ppt::Narrow(second->infoPath())));

  gallery->deleteProjectForItem(Item(2));
  PressAlertButton(Text(L"delete_video"));
  // Checks the whole project folder, not just its info file, while the renamed project next to it
  // must survive.
  EXPECT_FALSE(fs::exists(ppt::Narrow(second->rootPath())));
  EXPECT_TRUE(fs::exists(ppt::Narrow(first->infoPath())));
  EXPECT_EQ(Titles(), (std::vector<std::wstring>{Text(L"create_video"), L"Zebra"}));
}

// The project last edited stays selected in memory after edit mode: a rename or a deletion in
// the gallery reaches that object too, so that whoever saves the projects that use a clip
// (the clip library's delete) neither brings the deleted project back nor undoes the rename.
TEST_F(VideoGallery, RenamingOrDeletingTheSelectedProjectReachesTheObjectInMemory) {
  auto renamed = Saved("Old");
  auto deleted = Saved("Gone");
  ActionManager manager(base::string::FromUtf8((folder.Path() / "snapshots").string()));
  host.manager = &manager;
  Open();
  ASSERT_EQ(Titles(), (std::vector<std::wstring>{Text(L"create_video"), L"Gone", L"Old"}));

  // Selects the test's own object, which still carries the old name in memory. The rename has to
  // change it as well as the file.
  host.selected = renamed;
  auto proposed = std::make_shared<std::wstring>();
  AnswerNextNameDialog(std::wstring(L"New"), proposed);
  gallery->renameProjectForItem(Item(2));
  EXPECT_EQ(ProjectInfo::initWithInfoFile(renamed->infoPath(), false)->name(), L"New");
  // The list returns the selected object in place of a copy from disk, so a rename that reached
  // only the file would show up here as "Old".
  for (const auto& project : gallery->getAllProjectInfos()) EXPECT_NE(project->name(), L"Old");

  // Selected before the deletion, so that the host holds a live object for a folder about to
  // vanish.
  host.selected = deleted;
  gallery->deleteProjectForItem(Item(1));
  PressAlertButton(Text(L"delete_video"));
  ASSERT_FALSE(fs::exists(ppt::Narrow(deleted->rootPath())));
  const auto all = gallery->getAllProjectInfos();
  // Only the renamed project may be left; a deleted project that is still selected must not find
  // its way back into the list through the host.
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all.front()->infoPath(), renamed->infoPath());
}

TEST_F(VideoGallery, AProjectFolderIsRemovedOnlyInsideTheProjectsFolderAndNeverThroughALink) {
  const fs::path projects = ppt::Narrow(app::AppProjectInfosPath());
  const fs::path outside = folder.Path() / "elsewhere" / "P.localized";
  fs::create_directories(outside);
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // removal is tried.
  std::ofstream(outside / "project.plist") << "x";
  // The function takes the path of the info file and removes the folder around it. Outside the
  // given projects folder it refuses, returns false and touches nothing.
  EXPECT_FALSE(app::RemoveProjectFolder(base::string::FromUtf8((outside / "project.plist").string()),
                                        app::AppProjectInfosPath()));
  EXPECT_TRUE(fs::exists(outside / "project.plist"));

  // A linked folder inside the projects folder leads outside.
  fs::create_directory_symlink(outside, projects / "Linked.localized");
  EXPECT_FALSE(app::RemoveProjectFolder(base::string::FromUtf8((projects / "Linked.localized" / "project.plist").string()),
                                        app::AppProjectInfosPath()));
  EXPECT_TRUE(fs::exists(outside / "project.plist"));
  // The projects folder itself is never removed.
  EXPECT_FALSE(app::RemoveProjectFolder(base::string::FromUtf8((projects / "project.plist").string()),
                                        app::AppProjectInfosPath()));
  EXPECT_TRUE(fs::exists(projects));

  // The umlaut takes the path through the UTF-8 conversion, and the subfolder makes sure that a
  // folder with contents is removed in full.
  const fs::path own = projects / "Ümlaut.localized";
  fs::create_directories(own / "sub");
  std::ofstream(own / "project.plist") << "x";
  EXPECT_TRUE(app::RemoveProjectFolder(base::string::FromUtf8((own / "project.plist").string()),
                                       app::AppProjectInfosPath()));
  EXPECT_FALSE(fs::exists(own));
}

TEST_F(VideoGallery, AProjectIsRemovedWhenTheProjectsFolderLiesBehindALink) {
  // The projects folder reached through a link, as a library on another disk is.
  const fs::path real = folder.Path() / "disk" / "Projects";
  fs::create_directories(real);
  const fs::path linked = folder.Path() / "LinkedProjects";
  fs::create_directory_symlink(real, linked);
  const std::wstring projects = base::string::FromUtf8(linked.string()) + L"/";
  const fs::path own = linked / "P.localized";
  fs::create_directories(own / "sub");
  std::ofstream(own / "project.plist") << "x";
  // Both paths go through the link, so both have to be resolved before they are compared.
  // Resolving just the project's path would give disk/Projects/P.localized, which does not lie
  // under LinkedProjects, and a valid removal would be refused.
  EXPECT_TRUE(app::RemoveProjectFolder(base::string::FromUtf8((own / "project.plist").string()), projects));
  EXPECT_FALSE(fs::exists(real / "P.localized"));
  EXPECT_TRUE(fs::exists(real));
  // Behind the link, a link inside still leads nowhere.
  const fs::path outside = folder.Path() / "elsewhere2" / "Q.localized";
  fs::create_directories(outside);
  std::ofstream(outside / "project.plist") << "x";
  // The link is put into the real folder and reached through the linked one: two links in a row,
  // of which only the first is acceptable.
  fs::create_directory_symlink(outside, real / "Q.localized");
  EXPECT_FALSE(app::RemoveProjectFolder(base::string::FromUtf8((linked / "Q.localized" / "project.plist").string()),
                                        projects));
  EXPECT_TRUE(fs::exists(outside / "project.plist"));
}

// ---- The missing-clip recovery ----

class MissingClipRecoveryTest : public VideoGallery {
 protected:
  // A clip record of a movie made here, saved in the library's records folder.
  std::shared_ptr<RawMovieInfo> Record(const fs::path& movie) {
    project_test::MakeMovie(movie);
    auto info = RawMovieInfo::initWithMovieFile(base::string::FromUtf8(movie.string()));
    EXPECT_NE(info, nullptr);
    // Saved only if the movie could be read. Otherwise null is returned, which the caller has to
    // check before going on.
    if (info) { EXPECT_TRUE(info->serialize()); }
    return info;
  }
  // Picks the file in the next locating panel.
  static void PickInNextPanel(const fs::path& file) {
    QFileDialog* panel = nullptr;
    tlx::test::WaitFor([&] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(widget);
            dialog && dialog->isVisible() && dialog->objectName() == MissingClipRecovery::cLocatePanelName) {
          panel = dialog;
        }
      }
      // This second pass looks at all widgets, top-level or not, for a panel with the expected
      // name. If several match, the last one found is used.
      for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(widget);
            dialog && dialog->isVisible() && dialog->objectName() == MissingClipRecovery::cLocatePanelName) {
          panel = dialog;
        }
      }
      return panel != nullptr;
    }, std::chrono::milliseconds(5000));
    // Ends only this helper. The calling test carries on and fails at its own next check.
    ASSERT_NE(panel, nullptr) << "no locating panel";
    // The panel's file list fills in on a thread of its own, which the offscreen test
    // platform does not run reliably: the choice is made as the confirmed panel reports it.
    EXPECT_EQ(panel->fileMode(), QFileDialog::ExistingFile);
    const QString chosen = QString::fromStdString(file.string());
    // The choice is reported before the panel closes, because closing a QDialog that was not
    // accepted rejects it.
    emit panel->fileSelected(chosen);
    panel->close();
  }
};

TEST_F(MissingClipRecoveryTest, TheAlertOffersRemovalOnlyForAClipOfAProject) {
  auto project = Saved("Trip", {2, 3});
  MissingClipRecovery recovery(host);
  // Loaded separately, so the recovery works on a different object from the one the test saved, as
  // it would with a project handed over by the gallery.
  auto loaded = ProjectInfo::initWithInfoFile(project->infoPath());
  const auto clip = loaded->clips().front();

  // Given a movie alone, there is no project to remove it from, so the alert has two buttons.
  // Given a clip and its project, as below, it has a third one.
  recovery.alertForMissingRawMovieFile(clip->rawMovieInfo());
  const auto library = PressAlertButton(Text(L"cancel"));
  EXPECT_EQ(library.message, clip->rawMovieInfo()->movieFileName());
  EXPECT_EQ(library.informative, Text(L"the_clip_is_missing_would_you_like_to_locate_it"));
  EXPECT_EQ(library.buttons.size(), 2u);

  recovery.alertForMissingClip(clip, loaded);
  const auto inProject = PressAlertButton(Text(L"cancel"));
  EXPECT_EQ(inProject.buttons.size(), 3u);
  // Cancelling changes nothing: no gallery reload is asked for and both clips are still on disk.
  EXPECT_EQ(host.galleryReloads, 0);
  EXPECT_EQ(ProjectInfo::initWithInfoFile(project->infoPath())->clips().size(), 2u);

  recovery.alertForMissingClip(clip, loaded);
  PressAlertButton(Text(L"remove_from_project"));
  EXPECT_EQ(host.galleryReloads, 1);
  const auto after = ProjectInfo::initWithInfoFile(project->infoPath());
  ASSERT_EQ(after->clips().size(), 1u);
  // The removed clip was the first, so what was the second now leads. Comparing the saved project
  // with the loaded one shows that file and memory lost the same clip.
  EXPECT_EQ(after->clips().front()->rawMovieInfo()->infoPath(), loaded->clips().front()->rawMovieInfo()->infoPath());
}

// The project last edited stays selected in memory after edit mode: removing its missing clip
// from the gallery reaches that object, so that saving it again (as the clip library's delete
// saves the projects of a clip) does not bring the clip back.
TEST_F(MissingClipRecoveryTest, RemovingAMissingClipReachesTheProjectSelectedInMemory) {
  auto project = Saved("Trip", {2, 3});
  Saved("Other", {4});
  // A copy loaded apart from the one the gallery reads when the item is clicked. The removal is
  // done on that other object, so this one changes only if the recovery updates it too.
  host.selected = ProjectInfo::initWithInfoFile(project->infoPath());
  Open();
  ASSERT_EQ(Titles(), (std::vector<std::wstring>{Text(L"create_video"), L"Other", L"Trip"}));
  gallery->galleryItemMainButtonClicked(Item(2));
  ASSERT_EQ(host.missing.size(), 1u);
  MissingClipRecovery recovery(host);
  recovery.alertForMissingClip(host.missing[0].first, host.missing[0].second);
  PressAlertButton(Text(L"remove_from_project"));
  ASSERT_EQ(ProjectInfo::initWithInfoFile(project->infoPath())->clips().size(), 1u);

  std::shared_ptr<ProjectInfo> inMemory;
  // The object is found by its path in the list that mixes in the selected project, the same list
  // that later saves would start from.
  for (const auto& each : gallery->getAllProjectInfos()) {
    if (each->infoPath() == project->infoPath()) inMemory = each;
  }
  ASSERT_NE(inMemory, nullptr);
  EXPECT_EQ(inMemory->clips().size(), 1u);
  // Saving the object from memory is the real test: if it still had two clips, this would write
  // the removed one back to disk.
  ASSERT_TRUE(inMemory->serialize());
  EXPECT_EQ(ProjectInfo::initWithInfoFile(project->infoPath())->clips().size(), 1u);
}

TEST_F(MissingClipRecoveryTest, TheSameRecordingRelinksAndTellsTheViewsAndAnotherMovieIsRefused) {
  const fs::path original = folder.Path() / "camera" / "GOPR0001.MP4";
  auto info = Record(original);
  ASSERT_NE(info, nullptr);
  // Made while the movie is still in place; the file is moved away only after record and project
  // have been saved.
  auto project = ProjectInfo::initWithRawMovieInfos({info});
  ASSERT_NE(project, nullptr);
  ASSERT_TRUE(project->serialize());
  const fs::path movedTo = folder.Path() / "Früh" / "ride.mp4";
  fs::create_directories(movedTo.parent_path());
  fs::rename(original, movedTo);
  const fs::path other = folder.Path() / "other.mp4";
  // Has to differ from the recorded movie, otherwise the choice would be accepted and the mismatch
  // alert below would not come.
  project_test::MakeMovie(other, av_movie_fixtures::MovieSpec_t{.seconds = "2"});

  Open();
  ASSERT_EQ(gallery->galleryItems().size(), 2u);
  EXPECT_TRUE(Item(1)->containsMissingRawMovies());
  // Keeps the create item's pointer, to show later that relinking leaves it in place.
  const auto untouched = gallery->galleryItems()[0];

  std::vector<std::wstring> told;
  int marker = 0;
  // The address of the marker only serves as the key under which the observer is removed again.
  // The callback writes to a local vector, so it must not stay registered beyond this test.
  notification::DefaultCenter().AddObserver(ClipLibraryViewController::cRawMovieChanged, &marker,
                                            [&told](const notification::Center_t::InfoPtr_t& payload) {
                                              if (auto* changed = dynamic_cast<const RawMovieChangedInfo_t*>(payload.get())) {
                                                told.push_back(changed->rawMovieInfoPath().value_or(L""));
                                              }
                                            });
  MissingClipRecovery recovery(host);
  // Read again after the move, so the record has the old path and finds no movie there.
  const auto stale = RawMovieInfo::initWithInfoFile(info->infoPath());
  ASSERT_FALSE(stale->movieExists());

  // Another movie: nothing changes, the mismatch alert's browse opens the panel again.
  recovery.alertForMissingRawMovieFile(stale);
  PressAlertButton(Text(L"browse"));
  PickInNextPanel(other);
  // Pressing browse on the mismatch alert opens the second panel, which the pick of the moved
  // movie below answers.
  const auto mismatch = PressAlertButton(Text(L"browse"));
  EXPECT_EQ(mismatch.informative, Text(L"the_selected_video_does_not_match_the_existing_video_try_again"));
  // The record on disk must still point to the old place, and no view may have been told, since a
  // refused choice changes nothing.
  EXPECT_FALSE(RawMovieInfo::initWithInfoFile(info->infoPath())->movieExists());
  EXPECT_TRUE(told.empty());

  // The moved movie, in another folder under another name.
  PickInNextPanel(movedTo);
  // Waits for the notification instead of expecting it straight after the pick. The observer is
  // then removed before the count is checked.
  tlx::test::WaitFor([&] { return !told.empty(); });
  notification::DefaultCenter().RemoveObserver(&marker);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], info->infoPath());
  const auto relinked = RawMovieInfo::initWithInfoFile(info->infoPath());
  EXPECT_TRUE(relinked->movieExists());
  EXPECT_EQ(relinked->movieFileName(), L"ride.mp4");
  EXPECT_EQ(fs::path(ppt::Narrow(relinked->moviePath())), movedTo);
  // The gallery replaced the item of the project that uses the clip, and only that one.
  EXPECT_EQ(gallery->galleryItems()[0], untouched);
  EXPECT_FALSE(Item(1)->containsMissingRawMovies());
}

// ---- Sharing a library clip ----

class UploadRecorder_t : public cw_playback_fakes::FakeAppDelegate_t {
 public:
  // The closing goes into the same list as the uploads, so that their order can be checked, not
  // just their number.
  void closePopUpPlayer() override { calls.push_back("close"); }
  void uploadRawMovieToYouTube(const std::shared_ptr<RawMovieInfo>&) override { calls.push_back("youtube"); }
  void uploadRawMovieToYouku(const std::shared_ptr<RawMovieInfo>&) override { calls.push_back("youku"); }
  void uploadRawMovieToFacebook(const std::shared_ptr<RawMovieInfo>&) override { calls.push_back("facebook"); }
  void uploadRawMovieToVimeo(const std::shared_ptr<RawMovieInfo>&) override { calls.push_back("vimeo"); }
  std::vector<std::string> calls;
};

TEST(ClipLibraryUpload, AClipGoesToItsSiteAfterThePopUpPlayersCloseAndAnUnknownSiteIsIgnored) {
  // The upload function is static and is given no delegate, so this one has to exist before the
  // first call in order to receive the calls.
  UploadRecorder_t delegate;
  ppt::WriteRecord("upload-clip");
  const auto info = RawMovieInfo::initWithInfoFile(app::AppRawMovieInfosPath() + L"upload-clip/movie.plist");
  ASSERT_NE(info, nullptr);
  // Types 0 to 3 reach the four sites in the order expected below, and 7 stands for a type that no
  // site has.
  for (int64_t type : {0, 1, 2, 3, 7}) ClipLibraryViewController::uploadRawMovie(info, type);
  // Five calls give five closings but only four uploads: the player is closed before the type is
  // looked at, so even the unknown one closes it.
  EXPECT_EQ(delegate.calls, (std::vector<std::string>{"close", "youtube", "close", "youku", "close", "facebook", "close",
                                                      "vimeo", "close"}));
  std::error_code ignored;
  // This test does not use the fixture, so it has to remove its own record from the shared folder.
  fs::remove_all(ppt::Narrow(app::AppRawMovieInfosPath() + L"upload-clip"), ignored);
}

}  // namespace cw_video_gallery_test

namespace cw_video_gallery_test {

TEST(AppPalette, TheNamedColoursAreTheSinglePrecisionConstants) {
  // The components are doubles widened from float constants, so an exact comparison needs the same
  // widening: 0.08f becomes about 0.0799999982, which is not equal to 0.08.
  EXPECT_EQ(cw::appSelectionColor().red, double(0.08f));
  EXPECT_EQ(cw::appSelectionColor().green, double(0.62f));
  EXPECT_EQ(cw::appSelectionColor().blue, double(0.60f));
  EXPECT_NE(cw::appSelectionColor().red, 0.08);  // widened, not the double constant
  EXPECT_EQ(cw::timelineForegroundColor().red, double(0.30f));
  EXPECT_EQ(cw::timelineForegroundColor().blue, double(0.30f));
  EXPECT_EQ(LibraryOutlineRowView::selectionColor().green, double(0.45f));
  EXPECT_EQ(LibraryOutlineRowView::emphasizedSelectionColor().red, double(0.04f));
  EXPECT_EQ(LibraryOutlineRowView::emphasizedSelectionColor().green, double(0.56f));
  EXPECT_EQ(LibraryOutlineRowView::emphasizedSelectionColor().blue, double(0.57f));

  // A selected row fills the whole bounds it is given; an unselected one draws nothing.
  QImage image(40, 10, QImage::Format_ARGB32);
  image.fill(Qt::black);
  {
    // The block ends the painter before the pixels are read.
    QPainter painter(&image);
    LibraryOutlineRowView::drawSelectionInRect(painter, QRect(0, 0, 40, 5), true, false);
    // The first flag says whether the row is selected, the second whether it is emphasized.
    // Emphasis without selection draws nothing, so this band stays black.
    LibraryOutlineRowView::drawSelectionInRect(painter, QRect(0, 5, 40, 5), false, true);
  }
  // The rightmost column shows that the fill reaches the edge. 0.45 times 255 is 114.75, which
  // rounds to 115.
  EXPECT_EQ(QColor(image.pixel(39, 0)).red(), qRound(0.45 * 255));
  EXPECT_EQ(QColor(image.pixel(0, 9)), QColor(Qt::black));
  {
    QPainter painter(&image);
    LibraryOutlineRowView::drawSelectionInRect(painter, QRect(0, 5, 40, 5), true, true);
  }
  // With both flags set, the emphasized colour is used: 0.56 times 255 is 142.8, which rounds to
  // 143.
  EXPECT_EQ(QColor(image.pixel(20, 7)).green(), qRound(0.56 * 255));
}

}  // namespace cw_video_gallery_test

namespace cw_video_gallery_test {

TEST(SharingServiceList, YoukuLeadsOnlyWithTheChinaFeaturesAndKeepsItsStoredIconSize) {
  // A default-constructed QLocale takes on the current default, so it serves to put the setting
  // back at the end.
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
  auto services = app::SupportedSharingServices();
  ASSERT_EQ(services.size(), 4u);
  EXPECT_EQ(services[0]->name, L"Youku");
  EXPECT_EQ(services[0]->type, app::kSharingServiceYouku);
  EXPECT_FALSE(services[0]->iconIsScaled);
  for (size_t i = 1; i < services.size(); ++i) EXPECT_TRUE(services[i]->iconIsScaled) << i;
  // Each item is tagged with its type.
  const auto menu = app::MenuForSharingServices(services, [](int64_t) {});
  ASSERT_EQ(menu->actions().size(), 4);
  // The tag and not the position has to identify the site, because Youku's presence shifts the
  // positions.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(menu->actions()[i]->data().toLongLong(), services[size_t(i)]->type);

  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  services = app::SupportedSharingServices();
  ASSERT_EQ(services.size(), 3u);
  EXPECT_EQ(services[0]->name, L"YouTube");
  QLocale::setDefault(before);
}

TEST(SharingServiceList, EveryOfferedSiteShowsItsLogoAtItsSize) {
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
  const auto services = app::SupportedSharingServices();
  // Put back as soon as the list is built and before the first assertion, so a failure below
  // cannot leave the Chinese locale to later tests.
  QLocale::setDefault(before);
  ASSERT_EQ(services.size(), 4u);
  const auto menu = app::MenuForSharingServices(services, [](int64_t) {});
  ASSERT_EQ(menu->actions().size(), 4);
  for (size_t i = 0; i < services.size(); ++i) {
    // Adds the icon's name to a failure message, which would otherwise not tell which site's logo
    // is at fault.
    SCOPED_TRACE(services[i]->icon);
    const QIcon icon = menu->actions()[int(i)]->icon();
    ASSERT_FALSE(icon.isNull());
    // The three logos at 14 by 14 points, Youku's at its stored 16 by 16.
    const QSize size = services[i]->iconIsScaled ? QSize(14, 14) : QSize(16, 16);
    // Compares the whole list, so an icon that also offered a second size would fail as well as
    // one of the wrong size.
    EXPECT_EQ(icon.availableSizes(), QList<QSize>{size});
  }
}

}  // namespace cw_video_gallery_test
