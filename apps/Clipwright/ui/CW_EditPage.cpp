/*
 * Builds the edit player, the clip strip and the edit panels, and joins them through one
 * implementation object that serves the host interfaces they call. A request from a part enters
 * that object and goes on to the player, the shared timeline controller, the panel area or the
 * main window. The constructor makes the player first, because panels are built on it, and
 * publishes the link tables last. The destructor runs the other way: links out, playback stopped,
 * panel views detached, then panels, then player. The overlays panel is a shared controller that
 * is borrowed on first use rather than owned.
 */
#include "CW_EditPage.h"

#include <QStyle>
#include <QWidget>

#include <string>
#include <utility>
#include <vector>

#include "AK_Qt.h"
#include "AV_Player.h"
#include "CW_AppDelegate.h"
#include "CW_EditClipsViewController.h"
#include "CW_EditorPlayer.h"
#include "CW_GaugeManager.h"
#include "CW_GpsLogChooser.h"
#include "CW_MovieView.h"
#include "CW_MovieViewLinks.h"
#include "CW_MusicOptionsViewController.h"
#include "CW_OverlayBrowserViewController.h"
#include "CW_OverlayOptionsViewController.h"
#include "CW_OverlayPanelLinks.h"
#include "CW_PanelPlayer.h"
#include "CW_PlaybackControlsViewController.h"
#include "CW_PlaybackView.h"
#include "CW_PlaybackViewController.h"
#include "CW_SelectGpsLogView.h"
#include "CW_SelectGpsLogViewController.h"
#include "CW_TimelineInterfaces.h"
#include "CW_TimelineOverlayWindowController.h"
#include "CW_TitleOptionsViewController.h"
#include "CW_TrackEditViewController.h"
#include "CW_TransitionOptionsViewController.h"
#include "CW_TrimOptionsViewController.h"
#include "GUI_NavigationViewController.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_AppRecords.h"
#include "PROJECT_ProjectInfo.h"
#include "WIN_SystemInfo.h"

namespace cw {

namespace cw_edit_page {

// The log chooser of the trim panel's log alignment: the GPS log selection page, made when
// the user first links a log, slid into the main window's page stack.
class LogChooser_t : public GpsLogChooserIntf_t, public SelectGpsLogHostIntf_t {
 public:
  explicit LogChooser_t(::AppDelegate& app) : mApp(app) {}
  ~LogChooser_t() override {
    // The page's window goes before the controller it shows.
    mView.reset();
    mController.reset();
  }

  // The controller and its page are made on the first request and kept, so later requests reuse
  // them. The view is handed to the controller before the request is passed on, which means the
  // controller has its page by the time it starts choosing.
  void chooseGpsLogForRawMovie(const std::shared_ptr<RawMovieInfo>& record,
                               std::function<void(const std::wstring& path)> completion) override {
    if (!mController) {
      mController = std::make_unique<SelectGpsLogViewController>(mApp);
      mView = std::make_unique<SelectGpsLogView>(*mController, *this, nullptr);
      mController->setView(mView.get());
    }
    mController->chooseGpsLogForRawMovie(record, std::move(completion));
  }

  // The main window is looked up on each call instead of being stored, so a call made while there
  // is none does nothing.
  void setTopView(QWidget* view, const std::wstring& title) override {
    if (MainWindowController* window = mApp.mainWindowController()) window->setTopView(view, title, nullptr);
  }
  // Pops only when the given page is the one on top. With another page in front, or no main
  // window, it returns false and leaves the stack as it is, so somebody else's page is not taken
  // away.
  bool popViewIfCurrent(QWidget* view) override {
    MainWindowController* window = mApp.mainWindowController();
    if (!window || window->navigation()->currentView() != view) return false;
    window->navigation()->pop();
    return true;
  }

 private:
  ::AppDelegate& mApp;
  // Declared before the view because the view is built on a reference to this controller.
  std::unique_ptr<SelectGpsLogViewController> mController;
  std::unique_ptr<SelectGpsLogView> mView;
};

// Hands the trim panel's log choices to the page's one chooser, which outlives the panel.
class ChooserLink_t : public GpsLogChooserIntf_t {
 public:
  // Keeps a reference, so the chooser has to outlive this link. In the page below the link belongs
  // to the trim panel, and the chooser is a member declared ahead of that panel.
  explicit ChooserLink_t(GpsLogChooserIntf_t& chooser) : mChooser(chooser) {}
  void chooseGpsLogForRawMovie(const std::shared_ptr<RawMovieInfo>& record,
                               std::function<void(const std::wstring& path)> completion) override {
    mChooser.chooseGpsLogForRawMovie(record, std::move(completion));
  }

 private:
  GpsLogChooserIntf_t& mChooser;
};

}  // namespace cw_edit_page

namespace cep = cw_edit_page;

// The parts keep pointers to this object as their host, catalogue, template source and GPS link,
// so its address must stay the same for its whole life. EditPage holds it through a unique_ptr and
// cannot be copied, which keeps that true.
struct EditPage::Impl_t : public EditClipsHostIntf_t,
                          public MusicPanelHostIntf_t,
                          public MainEditPlayerIntf_t,
                          public MainTimelineOverlayIntf_t,
                          public TemplateUsersIntf_t,
                          public OverlayBrowserCatalogueIntf_t,
                          public GpsLinkIntf_t,
                          public StartTimeAdjustIntf_t {
  Impl_t(::AppDelegate& app, Settings_t settings);
  ~Impl_t() override;

  // Can be null, so the methods that forward to the panel area test it on each call.
  PanelAreaIntf_t* panelArea() { return mApp.clipLibraryPage(); }
  PlaybackViewController& player() { return mPlaybackView->controller(); }
  // The timeline overlay is shared and not owned here, which is why the destructor leaves it
  // alone.
  TimelineOverlayWindowController& timeline() { return TimelineOverlayWindowController::sharedController(); }
  void installLinks();
  void removeLinks();

  // ---- EditClipsHostIntf_t ----
  bool isInEditMode() override { return mApp.isInEditMode(); }
  EditPlaybackIntf_t* editPlayback() override { return &player(); }
  void refreshMovie() override { player().refreshMovie(); }
  ActionManager* actionManager() override { return mApp.actionManager(); }
  // Without a panel area the answer is -1, which is none of the panel kinds.
  int32_t secondaryView() override {
    PanelAreaIntf_t* area = panelArea();
    return area ? area->secondaryView() : -1;
  }
  void setSecondaryView(int32_t kind) override {
    if (PanelAreaIntf_t* area = panelArea()) area->setSecondaryView(kind);
  }
  void alertForMissingRawMovieFile(const std::shared_ptr<RawMovieInfo>& info) override {
    mApp.alertForMissingRawMovieFile(info);
  }
  void editProject(const std::shared_ptr<ProjectInfo>& project) override {
    if (MainWindowController* window = mApp.mainWindowController()) window->editProject(project);
  }
  void updateTimelineOverlayForProjectInfo(const std::shared_ptr<ProjectInfo>& project) override {
    timeline().updateForProjectInfo(project);
  }

  // ---- MusicPanelHostIntf_t (the edit player, the panel area, the timeline) ----
  bool isPlaying() override { return player().isPlaying(); }
  void togglePlayback() override { player().togglePlayback(); }
  av::Time_t playerCurrentTime() override { return player().playerCurrentTime(); }
  void setMovieTime(av::Time_t time) override { player().setMovieTime(time); }
  av::Time_t movieDuration() override { return player().movie().duration(); }
  void refreshAudioMix() override { player().refreshAudioMix(); }
  // A negative index means no selection. It must be caught before the cast, since -1 as a size_t
  // would become the largest index; 0 selects the first track.
  void setTimelineSelectedMusicTrack(int64_t index) override {
    if (index < 0) {
      timeline().timelineView().clearMusicSelection();
    } else {
      timeline().timelineView().setSelectedMusicTrackIndex(static_cast<size_t>(index));
    }
  }
  void updateTimelineForProjectInfo(const std::shared_ptr<ProjectInfo>& project) override {
    timeline().updateForProjectInfo(project);
  }
  QWidget* sheetWindow() override { return mApp.mainWindow(); }

  // ---- MainEditPlayerIntf_t ----
  QWidget* view() override { return mPlaybackView->view(); }
  void setMovieInfo(const std::shared_ptr<ProjectInfo>& project) override { player().setMovieInfo(project); }
  // A null project leaves the present movie in place. Otherwise only the project's composition
  // goes into the source, unlike setMovieInfo, which passes the whole project to the player.
  void setMovieFromProjectInfo(const std::shared_ptr<ProjectInfo>& project) override {
    if (!project) return;
    av::PlayerSource_t source;
    source.composition = project->movie();
    player().setMovie(source);
  }
  void stop() override { player().stopMovie(); }
  void viewWillDetachFromWindow() override { player().viewWillDetachFromWindow(); }
  void viewDidAttachToWindow() override { player().viewDidAttachToWindow(); }
  void removeSelectedWidgetsFromProjectInfo() override { player().removeSelectedWidgetsFromProjectInfo(); }
  // Hides just the controls; the picture above them stays as it is.
  void setPlaybackControlsHidden(bool hidden) override { mPlaybackView->controls().view()->setHidden(hidden); }

  // ---- MainTimelineOverlayIntf_t (MusicPanelHost's and the strip's update serve it too) ----
  void updateForProjectInfo(const std::shared_ptr<ProjectInfo>& project) override {
    timeline().updateForProjectInfo(project);
  }
  // Raises the overlay only when it has a parent widget. A parentless Qt widget would appear as a
  // separate top-level window if it were shown.
  void orderFront() override {
    if (QWidget* window = timeline().window(); window && window->parentWidget()) {
      window->show();
      window->raise();
    }
  }
  void close() override { timeline().close(); }

  // ---- TemplateUsersIntf_t: the projects that show a template unchanged ----
  std::vector<std::shared_ptr<ProjectInfo>> getProjectInfosUsingTemplate(const std::wstring& filename) override {
    // The project records are read anew on each call, so the answer follows what is saved now.
    // Null entries are skipped: of three records, one null and one using the template, the result
    // holds one.
    std::vector<std::shared_ptr<ProjectInfo>> users;
    for (auto& project : app::ProjectInfosAtPath(app::AppProjectInfosPath())) {
      if (project && project->isUsingTemplate(filename)) users.push_back(std::move(project));
    }
    return users;
  }

  // ---- OverlayBrowserCatalogueIntf_t: downloads go into the catalogues ----
  std::shared_ptr<OverlayGaugeItem> addGaugeFileAtPath(const std::wstring& path) override {
    // One file can yield several gauge items, but the caller gets the first; a file that yields
    // none gives null.
    GaugeManager::Items_t items = GaugeManager::sharedManager().addGaugeFileAtPath(path);
    return items.empty() ? nullptr : items.front();
  }
  std::shared_ptr<OverlayTemplateItem> addTemplateAtPath(const std::wstring& path) override;
  void changeCategorySelectionForGaugeItem(const std::shared_ptr<OverlayGaugeItem>& item) override;
  void changeCategorySelectionForTemplateItem(const std::shared_ptr<OverlayTemplateItem>& item) override;

  // ---- GpsLinkIntf_t (the overlays panel's Add GPS) ----
  void linkTrackFileForClip(const std::shared_ptr<ProjectInfo>& project, const std::shared_ptr<ClipInfo>& clip) override {
    // Works through the trim panel's track editor without bringing the trim panel up. The editor
    // must be given the project and clip before linking starts, as linkTrackFile takes no
    // arguments and relies on what was set.
    TrackEditViewController* trackEdit = mTrim->trackEditPanel();
    if (!trackEdit) return;
    trackEdit->updateForProjectInfo(project, clip);
    trackEdit->linkTrackFile();
  }

  // ---- StartTimeAdjustIntf_t (the lap gauges' start-time question) ----
  void showTrimPanelForStartTimeAdjustment(const std::shared_ptr<ProjectInfo>& project,
                                           const std::shared_ptr<ClipInfo>& clip) override {
    // The order goes from outside in: the lower pane turns to the trim panel, the panel takes the
    // project and clip, and then its track editor, if there is one, enters the adjust mode for the
    // same clip.
    setSecondaryView(ClipLibraryViewController::kTrimPanel);
    mTrim->activateForProjectInfo(project, clip);
    if (TrackEditViewController* trackEdit = mTrim->trackEditPanel())
      trackEdit->enterStartTimeAdjustModeForProject(project, clip);
  }

  OverlayOptionsViewController& overlay();

  ::AppDelegate& mApp;
  // The edit player: the picture beside its map over the controls.
  std::unique_ptr<PlaybackView> mPlaybackView;
  // Held by value and declared after the player, so it is still there when the destructor's body
  // removes the links that point to it.
  EditClipsViewController mStrip;
  // Must stay ahead of mTrim, whose chooser link refers to it.
  cep::LogChooser_t mLogChooser;
  std::unique_ptr<TrimOptionsViewController> mTrim;
  std::unique_ptr<TransitionOptionsViewController> mTransitions;
  std::unique_ptr<TitleOptionsViewController> mTitles;
  std::unique_ptr<MusicOptionsViewController> mMusic;
  std::unique_ptr<OverlayBrowserViewController> mBrowser;
  // Null until overlay() is first called. It points to a shared controller, so it is never deleted
  // here.
  OverlayOptionsViewController* mOverlay = nullptr;
};

EditPage::Impl_t::Impl_t(::AppDelegate& app, Settings_t settings)
    : mApp(app),
      mPlaybackView(std::make_unique<PlaybackView>(
          settings.makePlayer ? std::move(settings.makePlayer) : PlaybackViewController::PlayerFactory_t(&MakeEditorPlayer),
          "EditPlaybackControls", false, settings.parent)),
      mLogChooser(app) {
  // From here on player() can be used, since it reaches through mPlaybackView, which the
  // initialiser list has filled. An empty makePlayer setting was replaced there by
  // MakeEditorPlayer.
  mPlaybackView->view()->setObjectName(QStringLiteral("EditPlayerView"));
  player().setMode(PlaybackModeEdit);
  // A log linked to a clip (or removed) shows in the overlays panel at once: its no-GPS
  // note goes, or comes back.
  player().setMovieTrackObserver([this] {
    // Tests the pointer rather than calling overlay(), so a change of track does not create the
    // overlays panel merely to refresh it.
    if (mOverlay) mOverlay->updateForDisplay();
  });

  // The strip keeps its cells' height with the scroll bar under them; the timeline overlay
  // covers it exactly.
  mStrip.setHost(this);
  QWidget* strip = mStrip.view();
  // The height is the cell height, the style's scroll bar thickness and 2 pixels more. With a 17
  // pixel scroll bar the strip is 19 pixels taller than its cells.
  strip->setFixedHeight(EditClipsViewController::kCellHeight +
                        strip->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2);

  // The trim panel takes the player by reference, so it has to be destroyed before mPlaybackView.
  mTrim = std::make_unique<TrimOptionsViewController>(player(), std::make_unique<cep::ChooserLink_t>(mLogChooser));
  // Registers the panel for code that reaches it through the shared accessor; the destructor takes
  // the registration back.
  TrimOptionsViewController::setSharedController(mTrim.get());
  mTransitions = std::make_unique<TransitionOptionsViewController>(EditPanelPlayer());
  mTitles = std::make_unique<TitleOptionsViewController>(EditPanelPlayer());
  // The music panel talks to the player, the panel area and the timeline through this object, so
  // it needs the player to exist already.
  mMusic = std::make_unique<MusicOptionsViewController>(*this);
  mBrowser = std::make_unique<OverlayBrowserViewController>();
  // What the browser downloads comes back through the catalogue methods, which hand gauge files to
  // the gauge manager and templates to the overlays panel.
  mBrowser->setCatalogue(this);
  // The main window is asked for when a page is presented, not captured now, so the browser can be
  // made before there is a window to show it in.
  mBrowser->setPresenter([this](QWidget* view, const std::wstring& title) {
    if (MainWindowController* window = mApp.mainWindowController()) window->setTopView(view, title, nullptr);
  });
  // Comes last because the tables receive raw pointers to the panels made above; called earlier,
  // it would publish null ones.
  installLinks();
}

EditPage::Impl_t::~Impl_t() {
  // The links go first, so that nothing can reach a panel through the tables while the panels are
  // being taken down.
  removeLinks();
  player().stopMovie();
  // The clip library's panel box holds the panels' views; each panel deletes its own.
  for (QWidget* view : {mTrim->view(), mTransitions->view(), mTitles->view(), mMusic->view(),
                        mOverlay ? mOverlay->view() : nullptr}) {
    // Qt deletes child widgets with their parent, so a view left in the panel box would have two
    // owners. A view that was never placed has no parent and needs nothing here.
    if (view && view->parentWidget()) {
      view->hide();
      view->setParent(nullptr);
    }
  }
  if (mOverlay) {
    // The shared overlays controller lives on after this page, so the three pointers that
    // overlay() gave it are cleared. This has to happen before mBrowser is reset, as one of them
    // points to the browser.
    mOverlay->setTemplateUsers(nullptr);
    mOverlay->setOverlayBrowser(nullptr);
    mOverlay->setGpsLink(nullptr);
  }
  mBrowser.reset();
  mMusic.reset();
  mTitles.reset();
  mTransitions.reset();
  // Cleared only while it still names this page's panel, so a panel registered later by somebody
  // else stays. The comparison needs mTrim, hence its place before the reset.
  if (TrimOptionsViewController::sharedController() == mTrim.get()) TrimOptionsViewController::setSharedController(nullptr);
  mTrim.reset();
  // The player's view goes with it, wherever it was placed.
  mPlaybackView.reset();
}

// Fills the tables through which other parts find these panels. The panel area is read once here
// and stored, whereas the forwarding methods of this class ask for it each time.
void EditPage::Impl_t::installLinks() {
  EditPanels_t panels;
  panels.clipStrip = &mStrip;
  panels.trim = mTrim.get();
  panels.music = mMusic.get();
  panels.transitions = mTransitions.get();
  panels.titles = mTitles.get();
  SetEditPanels(panels);
  TimelinePanels_t timelinePanels;
  timelinePanels.clipStrip = &mStrip;
  timelinePanels.music = mMusic.get();
  timelinePanels.library = panelArea();
  SetTimelinePanels(timelinePanels);
  MovieViewLinks_t links;
  links.clips = &mStrip;
  links.panelArea = panelArea();
  SetMovieViewLinks(links);
  // This table is copied, changed in one field and written back, because its other entries belong
  // to others; the tables above are replaced whole.
  OverlayLinks_t overlayLinks = OverlayLinks();
  overlayLinks.startTimeAdjust = this;
  SetOverlayLinks(overlayLinks);
}

// Each table is emptied only if it still carries this page's own entry, so links that another page
// has installed since then are kept.
void EditPage::Impl_t::removeLinks() {
  if (EditPanels().clipStrip == &mStrip) SetEditPanels({});
  if (TimelinePanels().clipStrip == &mStrip) SetTimelinePanels({});
  if (MovieViewLinks().clips == &mStrip) SetMovieViewLinks({});
  if (OverlayLinks().startTimeAdjust == this) {
    // Again just the one field is cleared, and the rest of the table goes back unchanged.
    OverlayLinks_t overlayLinks = OverlayLinks();
    overlayLinks.startTimeAdjust = nullptr;
    SetOverlayLinks(overlayLinks);
  }
}

// Fetches the shared controller on the first call and connects it to the browser, the template
// users and the GPS link. Later calls return it without connecting again. Callers that must not
// bring it to life test mOverlay instead.
OverlayOptionsViewController& EditPage::Impl_t::overlay() {
  if (!mOverlay) {
    mOverlay = &OverlayOptionsViewController::sharedController();
    mOverlay->setOverlayBrowser(mBrowser.get());
    mOverlay->setTemplateUsers(this);
    mOverlay->setGpsLink(this);
  }
  return *mOverlay;
}

std::shared_ptr<OverlayTemplateItem> EditPage::Impl_t::addTemplateAtPath(const std::wstring& path) {
  // Goes through overlay(), so a downloaded template can be what first creates the overlays panel.
  // The two category changes below do the same.
  return overlay().addTemplateAtPath(path);
}
void EditPage::Impl_t::changeCategorySelectionForGaugeItem(const std::shared_ptr<OverlayGaugeItem>& item) {
  overlay().changeCategorySelectionForGaugeItem(item);
}
void EditPage::Impl_t::changeCategorySelectionForTemplateItem(const std::shared_ptr<OverlayTemplateItem>& item) {
  overlay().changeCategorySelectionForTemplateItem(item);
}

// ---- EditPage ----

EditPage::EditPage(::AppDelegate& app, Settings_t settings) : mImpl(std::make_unique<Impl_t>(app, std::move(settings))) {}
// Defined here, where Impl_t is complete, because the unique_ptr needs the full type to delete it.
EditPage::~EditPage() = default;

// Enters borrowed pointers that are valid as long as this page lives. The implementation object
// appears twice, once as the edit player and once as the timeline overlay. Other fields of the
// pages are left untouched.
void EditPage::addToPages(MainWindowPages_t& pages) {
  pages.clipStrip = &mImpl->mStrip;
  pages.editPlayer = mImpl.get();
  pages.timelineOverlay = mImpl.get();
  pages.trimPanel = mImpl->mTrim.get();
  pages.musicPanel = mImpl->mMusic.get();
}

// Asking for the overlays panel creates it if it has not been used yet; an unknown kind gives
// null. The caller may reparent the view, and the destructor takes it back out of its parent.
QWidget* EditPage::panelView(int32_t kind) {
  switch (kind) {
    case ClipLibraryViewController::kTrimPanel: return mImpl->mTrim->view();
    case ClipLibraryViewController::kTransitionsPanel: return mImpl->mTransitions->view();
    case ClipLibraryViewController::kMusicPanel: return mImpl->mMusic->view();
    case ClipLibraryViewController::kTitlesPanel: return mImpl->mTitles->view();
    case ClipLibraryViewController::kOverlaysPanel: return mImpl->overlay().view();
    default: return nullptr;
  }
}

// A kind without a case here, the overlays panel among them, is ignored.
void EditPage::closePanel(int32_t kind) {
  switch (kind) {
    case ClipLibraryViewController::kTrimPanel: mImpl->mTrim->close(); break;
    case ClipLibraryViewController::kTransitionsPanel: mImpl->mTransitions->close(); break;
    case ClipLibraryViewController::kMusicPanel: mImpl->mMusic->close(); break;
    case ClipLibraryViewController::kTitlesPanel: mImpl->mTitles->close(); break;
    default: break;
  }
}

// Refreshes the transitions, titles and overlays panels. The trim and music panels have no case
// and are left as they are.
void EditPage::updatePanelForDisplay(int32_t kind) {
  switch (kind) {
    case ClipLibraryViewController::kTransitionsPanel: mImpl->mTransitions->updateForDisplay(); break;
    case ClipLibraryViewController::kTitlesPanel: mImpl->mTitles->updateForDisplay(); break;
    case ClipLibraryViewController::kOverlaysPanel: mImpl->overlay().updateForDisplay(); break;
    default: break;
  }
}

PlaybackViewController& EditPage::editPlaybackController() { return mImpl->player(); }
PlaybackView& EditPage::playbackView() { return *mImpl->mPlaybackView; }
QWidget* EditPage::playerView() { return mImpl->mPlaybackView->view(); }
EditClipsViewController& EditPage::clipStrip() { return mImpl->mStrip; }
TrimOptionsViewController& EditPage::trimPanel() { return *mImpl->mTrim; }
TransitionOptionsViewController& EditPage::transitionsPanel() { return *mImpl->mTransitions; }
TitleOptionsViewController& EditPage::titlesPanel() { return *mImpl->mTitles; }
MusicOptionsViewController& EditPage::musicPanel() { return *mImpl->mMusic; }
// Unlike the other accessors, this one may create and connect the panel it returns.
OverlayOptionsViewController& EditPage::overlayPanel() { return mImpl->overlay(); }
OverlayBrowserViewController& EditPage::overlayBrowser() { return *mImpl->mBrowser; }
// The same object that overlay() gives the overlays panel, so both get the same answer.
TemplateUsersIntf_t& EditPage::templateUsers() { return *mImpl; }

}  // namespace cw
