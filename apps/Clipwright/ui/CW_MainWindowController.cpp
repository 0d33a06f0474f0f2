/*
 * Builds the main window and carries out its commands: an upper pane with a navigation stack of
 * pages, a lower pane that holds the clip library, and a menu bar. Every command lands in a
 * controller method, which works through whichever pages setPages has supplied and mostly does
 * nothing, or logs, when one is absent. Page switches come back through the navigation delegate in
 * Impl_t, which enters and leaves edit mode and blocks or frees the lower pane. Page views belong
 * to other objects, so views taken off screen wait on a hidden shelf widget and are handed back
 * before the window dies. Deferred callbacks check a shared alive token, and state changes end in
 * updateMenuItems, which derives the menu state afresh.
 */
#include "CW_MainWindowController.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QResizeEvent>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <map>

#include "AK_Alert.h"
#include "AK_Autoresizing.h"
#include "AK_Qt.h"
#include "BASE_File.h"
#include "BASE_Utf.h"
#include "CW_ClipLibraryViewController.h"
#include "CW_PlaybackInterfaces.h"
#include "FND_UserDefaults.h"
#include "GUI_NavigationViewController.h"
#include "GUI_SegmentedControl.h"
#include "GUI_TableCopy.h"
#include "NOTIFICATION_Center.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ProjectActionManager.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_ProjectUndoManager.h"
#include "PROJECT_RawMovieInfo.h"
#include "UNDO_FileActionUndoManager.h"
#include "WIN_Desktop.h"
#include "WIN_SystemInfo.h"
#include "WIN_ResourceString.h"
#include "TY_SandboxBookmarks.h"

namespace cw {

MainClipStripIntf_t::~MainClipStripIntf_t() = default;
MainEditPlayerIntf_t::~MainEditPlayerIntf_t() = default;
MainTimelineOverlayIntf_t::~MainTimelineOverlayIntf_t() = default;
MainGalleryIntf_t::~MainGalleryIntf_t() = default;
MainExportPageIntf_t::~MainExportPageIntf_t() = default;
MainUploadPageIntf_t::~MainUploadPageIntf_t() = default;
MainImportPageIntf_t::~MainImportPageIntf_t() = default;
MainDebugWindowIntf_t::~MainDebugWindowIntf_t() = default;
MainWindowHostIntf_t::~MainWindowHostIntf_t() = default;

namespace cwmwc {

// The file and line handed to the lookup are those of this helper, whichever caller asked for the
// key.
std::wstring Text(const wchar_t* key) { return win::ResourceString(L"Clipwright", key, __FILE__, __LINE__); }
std::wstring TessyText(const wchar_t* key) { return win::ResourceString(L"Tessy", key, __FILE__, __LINE__); }

constexpr int kMinWindowWidth = 1280;
constexpr int kMinWindowHeight = 720;
// Height given to the lower pane when a clip library first arrives: a split 720 high is divided
// into 420 above and 300 below.
constexpr int kInitialLibraryHeight = 300;
// Serves both as the length of the slide and as the delay of the timers that finish the work after
// it, so the two stay in step when it is changed.
constexpr int kTimelineAnimationMs = 300;

// The alert message of each segment chosen on a project without clips (none for 0).
const wchar_t* const kNoClipsAlertKeys[MainWindowController::kSegmentCount] = {
    nullptr,
    L"add_a_clip_to_edit_this_video",
    L"add_a_clip_to_edit_transitions_for_this_video",
    L"add_a_clip_to_edit_music_for_this_video",
    L"add_a_clip_to_edit_this_video",
    L"add_a_clip_to_edit_overlays_for_this_video"};
// Indexed by segment number, like the alert keys above. The same number is passed to the clip
// library as its secondary view and compared with its panel constants, so reordering the entries
// here alone would make labels and panels disagree.
const wchar_t* const kSegmentKeys[MainWindowController::kSegmentCount] = {L"clips",  L"edit",   L"transitions",
                                                                          L"music",  L"titles", L"overlays"};

// The main window: its close button asks for the quit instead of closing, and a resize
// re-places what lies over the lower pane.
class MainWindow : public QMainWindow {
 public:
  std::function<void()> onClose;
  std::function<void()> onResize;

 protected:
  void closeEvent(QCloseEvent* event) override {
    // Ignoring the event keeps the window open whatever the callback decides; the window goes away
    // when the controller's destructor resets it.
    event->ignore();
    if (onClose) onClose();
  }
  void resizeEvent(QResizeEvent* event) override {
    // The base class lays out its children first, so the callback measures panes that already have
    // their new size.
    QMainWindow::resizeEvent(event);
    if (onResize) onResize();
  }
};

// The main split view: on a resize the lower pane keeps its height and the upper pane
// takes the rest, but never less than its minimum.
class MainSplitView : public QSplitter {
 public:
  explicit MainSplitView(QWidget* parent) : QSplitter(Qt::Vertical, parent) {}
  // Receives the height before the resize; the new one can be read from the split view itself.
  std::function<void(int oldHeight)> onResize;

 protected:
  void resizeEvent(QResizeEvent* event) override {
    // The splitter distributes the new height first, and the callback may then overrule that with
    // its own sizes.
    QSplitter::resizeEvent(event);
    if (onResize) onResize(event->oldSize().height());
  }
};

// The glass over the disabled lower pane: takes every click and shows it dimmed.
class BottomDisableView : public QWidget {
 public:
  explicit BottomDisableView(QWidget* parent) : QWidget(parent) {
    // A plain QWidget subclass does not paint a style sheet background without this attribute, and
    // the dimming would not show.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 110);"));
    setObjectName(QStringLiteral("bottomDisableView"));
  }
};

// Calls back when the watched widget changes size.
class ResizeWatcher : public QObject {
 public:
  ResizeWatcher(QObject* parent, std::function<void()> onResize) : QObject(parent), mOnResize(std::move(onResize)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The filter runs before the widget's own resize handler, but the widget already reports its
    // new size. The event is passed on, not swallowed, so normal handling still follows.
    if (event->type() == QEvent::Resize && mOnResize) mOnResize();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> mOnResize;
};

}  // namespace cwmwc

// All state of the controller, and at the same time the delegate of the navigation stack. The
// pages are plain pointers owned elsewhere; they must stay valid until the controller is
// destroyed, because the destructor still asks them for their views.
struct MainWindowController::Impl_t : public GUINavigationDelegate {
  MainWindowController* owner = nullptr;
  MainWindowHostIntf_t* host = nullptr;
  bool hideDebug = false;
  MainWindowPages_t pages;

  std::unique_ptr<cwmwc::MainWindow> window;
  cwmwc::MainSplitView* split = nullptr;
  QWidget* upperPane = nullptr;
  std::unique_ptr<GUINavigationViewController> nav;
  std::unique_ptr<GUISegmentedControl> segments;
  QLineEdit* editableTitle = nullptr;
  // A child of the window and not of the split view, so it can lie over whatever page the lower
  // pane holds without becoming a pane itself.
  QWidget* glass = nullptr;
  // Pages that are ours or the delegate's, kept here while no stack shows them.
  QWidget* shelf = nullptr;
  // Guarded pointers: should a parent delete one of these widgets, the pointer turns null, and
  // galleryView or createEditView builds a new one.
  QPointer<QWidget> editView;
  QPointer<QWidget> emptyGalleryView;
  // Menu items by the name given at creation. The menus own the actions; updateMenuItems looks
  // them up under the same literal names.
  std::map<std::string, QAction*> actions;

  // Turned on in editProject and again when the edit page slides in, turned off in exitEditMode.
  // It also decides whether editProject pushes the edit page or just refreshes it.
  bool inEditMode = false;
  // True while reloadEditedProjectAtTime rebuilds the edit page, so that others can tell a reload
  // from a fresh opening.
  bool reloading = false;
  bool removeFromVideoEnabled = false;
  bool bottomEnabled = true;
  int segment = 0;
  // The lower pane's first height, kept until the split view is tall enough to give it
  // beside the upper pane's least height: the window is made before it has its size, and a
  // split squeezed then would leave the lower pane at its least height for good.
  int pendingLibraryHeight = 0;
  std::shared_ptr<ProjectInfo> selectedProject;
  // Called with the old and the new project after the selection has changed.
  std::function<void(const std::shared_ptr<ProjectInfo>&, const std::shared_ptr<ProjectInfo>&)> selectedProjectObserver;
  // Deferred callbacks hold this weakly. The destructor sets it to false before anything else, so
  // a callback that comes late returns without touching the controller.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);

  // Without a gallery page an empty placeholder stands in, made once and then reused. Comparisons
  // such as newView == galleryView() therefore hold from one call to the next.
  QWidget* galleryView() {
    if (pages.gallery) return pages.gallery->view();
    if (!emptyGalleryView) {
      emptyGalleryView = new QWidget(shelf);
      emptyGalleryView->setObjectName(QStringLiteral("emptyGalleryPage"));
      emptyGalleryView->hide();
    }
    return emptyGalleryView;
  }
  QWidget* clipLibraryView() const { return pages.clipLibrary ? pages.clipLibrary->view() : nullptr; }
  std::shared_ptr<app::UndoManager_t> undoManager() const {
    return pages.actionManager ? pages.actionManager->undoManager() : nullptr;
  }
  // Looks for the upload page that owns the view; the page argument is written only when the
  // result is true.
  bool isUploadPageView(QWidget* view, MainUploadPageIntf_t*& page) const {
    for (MainUploadPageIntf_t* candidate : {pages.youTubePage, pages.facebookPage, pages.vimeoPage}) {
      if (candidate && view && candidate->view() == view) {
        page = candidate;
        return true;
      }
    }
    return false;
  }
  // Tells whether a view on the stack belongs to the delegate's pages or to this controller. Keep
  // and the destructor rescue the views accepted here, so a new kind of page on the stack must be
  // added or the stack may delete its view.
  bool ownsPageView(QWidget* view) const {
    if (!view) return false;
    if (view == editView || view == emptyGalleryView || view == pages.welcomeView || view == pages.preferencesView ||
        view == pages.editActionView)
      return true;
    if (pages.gallery && pages.gallery->view() == view) return true;
    if (pages.importPage && pages.importPage->view() == view) return true;
    if (pages.exportPage && pages.exportPage->view() == view) return true;
    for (MainUploadPageIntf_t* page : {pages.youTubePage, pages.youkuPage, pages.facebookPage, pages.vimeoPage}) {
      if (page && page->view() == view) return true;
    }
    return false;
  }
  // A page view the stack let go of stays with its owner instead of being deleted.
  void Keep(QWidget* view) {
    // A view that still has a parent is in use or already on the shelf and is left alone. The
    // shelf is hidden, and the view is hidden as well so that it does not appear by itself when it
    // gets a new parent.
    if (view && !view->parentWidget() && ownsPageView(view)) {
      view->setParent(shelf);
      view->hide();
    }
  }

  // The stack deletes the views of its pages that nothing shows when it lets them go: the
  // pages of ours and of the delegate's wait on the shelf instead.
  void KeepStackViews() {
    for (const auto& item : nav->stack()) {
      Keep(item->view());
      Keep(item->actionView());
    }
  }

  void AlertSheet(const std::wstring& message, const std::wstring& informative) {
    auto alert = ak::Alert_t::Make();
    alert->setMessageText(message);
    alert->setInformativeText(informative);
    alert->addButtonWithTitle(L"");
    // The sheet offers no choice, so the handler ignores the button that was pressed.
    alert->beginSheetModalForWidget(window.get(), [](long) {});
  }

  void PlaceGlass() {
    if (!glass || !split) return;
    // The lower pane is the last widget of the split view, because setBottomView appends it after
    // the upper pane.
    QWidget* lower = split->count() > 0 ? split->widget(split->count() - 1) : nullptr;
    if (!lower) {
      glass->setGeometry(QRect());
      return;
    }
    // The glass is positioned in window coordinates, while the pane's own position is relative to
    // the split view.
    const QPoint topLeft = lower->mapTo(window.get(), QPoint(0, 0));
    glass->setGeometry(QRect(topLeft, lower->size()));
    glass->raise();
    glass->update();
  }

  // The editable project title after the back button, the edit-mode segments in the middle.
  void PlaceTitleBarControls() {
    QWidget* bar = nav ? nav->titleBar() : nullptr;
    if (!bar) return;
    const int height = bar->height();
    // The title starts 16 pixels after the back button, or at 100 when there is no back button.
    const int left = nav->backButton() ? nav->backButton()->geometry().right() + 16 : 100;
    if (editableTitle) {
      editableTitle->setGeometry(left, (height - 24) / 2, 240, 24);
      editableTitle->raise();
    }
    if (segments && segments->view()) {
      QWidget* control = segments->view();
      const QSize hint = control->sizeHint();
      // Without a usable size hint each segment counts as 71 pixels: six segments make a control
      // 426 wide and 24 high.
      const QSize size = hint.isValid() && hint.width() > 0 ? hint : QSize(kSegmentCount * 71, 24);
      // Centred, but never closer than 256 pixels to the title's left edge, which is the title's
      // 240 plus a gap of 16. In a bar 1280 wide with left at 100, a control of 426 goes to
      // max(356, 427) = 427; in a bar of 1000 the title would win, with 356 over 287.
      const int x = std::max(left + 256, (bar->width() - size.width()) / 2);
      control->setGeometry(x, (height - size.height()) / 2, size.width(), size.height());
      control->raise();
    }
  }

  // ---- Navigation delegate ----
  void navigationViewWillSwitchFromTo(QWidget* oldView, QWidget* newView) override {
    // A pop-up player or welcome video left open would keep playing over the page that is about to
    // appear.
    owner->closePopUpPlayer();
    // Locked until navigationViewDidSwitchFromTo unlocks it, so a second press cannot start
    // another switch during the slide.
    if (nav->backButton()) nav->backButton()->setEnabled(false);
    const bool leavingEdit = oldView && oldView == editView;
    const bool enteringEdit = newView && newView == editView;
    // The player is stopped and told of its detachment while its view is still on the page; only
    // then does exitEditMode rearrange the panes and close the project's editing state.
    if (leavingEdit) {
      if (pages.editPlayer) {
        pages.editPlayer->stop();
        pages.editPlayer->viewWillDetachFromWindow();
      }
      owner->exitEditMode();
    }
    // The gallery goes with the clip collection, whichever panel was open during editing. This
    // comes after exitEditMode, which has put the clip library back into the lower pane.
    if (newView && newView == galleryView() && pages.clipLibrary)
      pages.clipLibrary->setSecondaryView(ClipLibraryViewController::kClipCollection, true);
    // The image browser is hidden for the length of the slide in both directions; the matching
    // call after the switch shows it again.
    if ((leavingEdit || enteringEdit) && pages.clipStrip) pages.clipStrip->setImageBrowserHidden(true);
    // The editable title takes the place of the stack's own title. This is repeated here because
    // coming back from a page pushed over the edit page does not pass through editProject.
    if (enteringEdit) {
      nav->setTitleHidden(true);
      editableTitle->show();
    }
    // The lower pane can be used beside the edit page, the gallery and the welcome page. Under
    // other pages, such as preferences or import, the glass covers it.
    const bool lowerPaneEnabled = newView && (newView == editView || newView == galleryView() ||
                                              (pages.welcomeView && newView == pages.welcomeView));
    owner->setBottomViewEnabled(lowerPaneEnabled);
  }

  void navigationViewDidSwitchFromTo(QWidget* oldView, QWidget* newView) override {
    if (nav->backButton()) nav->backButton()->setEnabled(true);
    const bool leavingEdit = oldView && oldView == editView;
    const bool enteringEdit = newView && newView == editView;
    const bool toGallery = newView && newView == galleryView();
    if (enteringEdit) {
      // Counterpart of the detach call made when the edit page was left: the player is told only
      // once the slide is over and its view is in place.
      if (pages.editPlayer) pages.editPlayer->viewDidAttachToWindow();
      if (pages.timelineOverlay) {
        pages.timelineOverlay->orderFront();
        pages.timelineOverlay->updateForProjectInfo(selectedProject);
      }
      // Leaving the edit page for one pushed over it has switched the mode off, so a return has to
      // switch it on again.
      inEditMode = true;
      segments->view()->show();
      // Applies the segment the control shows to the lower pane, which exitEditMode may have
      // changed in the meantime. A project without clips passes here silently on segment 0 and
      // gets the alert on the others.
      owner->selectedSegmentChangedAndShouldForceViewUpdate(false);
      auto& defaults = fnd::UserDefaults_t::Standard();
      // The note about saving appears once per user: the flag is stored right after it was shown.
      // Without a clip strip nothing is shown and nothing is stored, so a later visit still gets
      // it.
      if (!defaults.BoolForKey(cDidShowSaveNoteKey) && pages.clipStrip) {
        pages.clipStrip->showSaveNote(nav->backButton());
        defaults.SetObject(fnd::PlistValue_t::Boolean(true), cDidShowSaveNoteKey);
      }
    } else if (pages.exportPage && oldView && oldView == pages.exportPage->view() && toGallery) {
      // The export page lets go of its project when the user returns from it to the gallery.
      pages.exportPage->setProjectInfo(nullptr);
    } else if (pages.welcomeView && oldView == pages.welcomeView) {
      host->welcomeViewWasPopped();
    }
    if ((leavingEdit || enteringEdit) && pages.clipStrip) pages.clipStrip->setImageBrowserHidden(false);
    // Going back to the gallery ends work on the project, so what the export and upload pages hold
    // about it is dropped before another one is opened.
    if (leavingEdit && toGallery) {
      if (pages.exportPage) pages.exportPage->setProjectInfo(nullptr);
      for (MainUploadPageIntf_t* page : {pages.youTubePage, pages.facebookPage, pages.vimeoPage}) {
        if (page) page->resetFields();
      }
    }
    MainUploadPageIntf_t* uploadPage = nullptr;
    // Covers the return from an upload page itself, where the view left behind is not the edit
    // page and the block above did not run.
    if (toGallery && isUploadPageView(oldView, uploadPage)) uploadPage->resetFields();
    // A page that was popped is no longer listed in the stack, so it is kept by hand before the
    // pages still listed are dealt with.
    Keep(oldView);
    KeepStackViews();
    owner->updateMenuItems();
  }

  void willShowNewBaseView(QWidget*) override {
    // The page that was on top is off screen now: it waits on the shelf rather than go with
    // its stack item.
    KeepStackViews();
    // The welcome page and the gallery, which this controller shows as base views, both work with
    // the lower pane.
    owner->setBottomViewEnabled(true);
  }
};

MainWindowController::MainWindowController(MainWindowHostIntf_t* host, bool hideDebugItems)
    : mImpl(std::make_unique<Impl_t>()) {
  Impl_t& d = *mImpl;
  d.owner = this;
  d.host = host;
  d.hideDebug = hideDebugItems;

  d.window = std::make_unique<cwmwc::MainWindow>();
  d.window->setObjectName(QStringLiteral("mainWindow"));
  d.window->setMinimumSize(cwmwc::kMinWindowWidth, cwmwc::kMinWindowHeight);
  d.window->resize(cwmwc::kMinWindowWidth, cwmwc::kMinWindowHeight);
  // The host decides about quitting; without one the close button has no effect.
  d.window->onClose = [this] {
    if (mImpl->host) mImpl->host->mainWindowShouldClose();
  };
  d.window->onResize = [this] { frameChanged(); };

  auto* central = new QWidget(d.window.get());
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Parking place for page views that are not on screen. As a child of the central widget it dies
  // with the window, which is why the destructor has to take foreign views off it first.
  d.shelf = new QWidget(central);
  d.shelf->hide();

  d.split = new cwmwc::MainSplitView(central);
  d.split->setObjectName(QStringLiteral("mainSplitView"));
  d.split->setHandleWidth(0);
  // A pane cannot be dragged shut; its minimum height is the least it can shrink to.
  d.split->setChildrenCollapsible(false);
  layout->addWidget(d.split);
  d.window->setCentralWidget(central);

  d.upperPane = new QWidget(d.split);
  d.upperPane->setObjectName(QStringLiteral("upperPane"));
  d.upperPane->setMinimumHeight(kMinTopHeight);
  auto* upperLayout = new QVBoxLayout(d.upperPane);
  upperLayout->setContentsMargins(0, 0, 0, 0);
  upperLayout->setSpacing(0);
  d.nav = std::make_unique<GUINavigationViewController>(d.upperPane);
  d.nav->setDelegate(mImpl.get());
  d.nav->titleBar()->setFixedHeight(GUINavigationViewController::kTitleBarHeight);
  upperLayout->addWidget(d.nav->titleBar());
  upperLayout->addWidget(d.nav->view(), 1);
  d.split->addWidget(d.upperPane);
  // The upper pane takes the growth and setBottomView gives the lower one a factor of 0, so
  // enlarging the window leaves the library's height alone.
  d.split->setStretchFactor(0, 1);
  d.split->onResize = [this](int) {
    Impl_t& impl = *mImpl;
    // Retried on each resize until the wish fits. With a total of 500, a pending 300 and
    // kMinTopHeight above 200, the upper pane gets its minimum and the wish stays pending; once
    // total minus 300 reaches the minimum, the lower pane has its 300 and later resizes follow the
    // stretch factors.
    if (impl.pendingLibraryHeight > 0 && impl.split->count() == 2) {
      const int total = impl.split->height();
      const int upper = std::max(kMinTopHeight, total - impl.pendingLibraryHeight);
      impl.split->setSizes({upper, std::max(0, total - upper)});
      if (total - impl.pendingLibraryHeight >= kMinTopHeight) impl.pendingLibraryHeight = 0;
    }
    frameChanged();
  };
  // Index 1 is the handle between the two panes. A drag beyond the limits is put back with
  // setSizes, which does not emit splitterMoved, so the correction does not call this handler
  // again.
  QObject::connect(d.split, &QSplitter::splitterMoved, d.split, [this](int pos, int index) {
    if (index != 1) return;
    const int constrained = constrainSplitPosition(pos);
    if (constrained != pos) {
      const int total = mImpl->split->height();
      mImpl->split->setSizes({constrained, std::max(0, total - constrained)});
    }
    mImpl->PlaceGlass();
  });

  d.editableTitle = new QLineEdit(d.nav->titleBar());
  d.editableTitle->setObjectName(QStringLiteral("editableTitle"));
  d.editableTitle->setAlignment(Qt::AlignCenter);
  d.editableTitle->hide();
  // Sent when Return is pressed and when the field loses focus. navTitleEdited moves the focus
  // away itself and may thus be entered again; by then the name is unchanged and no second step is
  // recorded.
  QObject::connect(d.editableTitle, &QLineEdit::editingFinished, d.editableTitle, [this] { navTitleEdited(); });

  d.segments = std::make_unique<GUISegmentedControl>(d.nav->titleBar());
  d.segments->setSegmentCount(kSegmentCount);
  d.segments->setTrackingMode(GUISegmentTracking_t::SelectOne);
  for (int i = 0; i < kSegmentCount; ++i) {
    const std::wstring text = cwmwc::Text(cwmwc::kSegmentKeys[i]);
    d.segments->setLabel(text, static_cast<size_t>(i));
    d.segments->setWidth(70, static_cast<size_t>(i));
  }
  d.segments->setSelected(true, 0);
  d.segments->view()->setObjectName(QStringLiteral("modeSegmentedControl"));
  d.segments->view()->hide();
  d.segments->setAction([this](size_t) { modeSegmentedControlClicked(); });

  // The controls on the title bar are not in a layout, so they have to be placed again whenever
  // the bar changes size. The bar owns the filter.
  d.nav->titleBar()->installEventFilter(
      new cwmwc::ResizeWatcher(d.nav->titleBar(), [this] { mImpl->PlaceTitleBarControls(); }));

  d.glass = new cwmwc::BottomDisableView(d.window.get());
  d.glass->hide();

  // ---- The menu bar ----
  QMenuBar* bar = d.window->menuBar();
  // Creates one menu item and registers it. The name becomes both the object name and the key in
  // the actions map, and must match the literal used in updateMenuItems, which dereferences some
  // of these entries without a check.
  auto add = [this](QMenu* menu, const std::string& name, const std::wstring& text, std::function<void()> run,
                    QKeySequence shortcut = {}) {
    QAction* action = menu->addAction(ak::ToQString(text));
    action->setObjectName(QString::fromStdString(name));
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    // The action is also the context of the connection, so the callback with its captured
    // controller goes away together with the item.
    QObject::connect(action, &QAction::triggered, action, [run = std::move(run)] { run(); });
    mImpl->actions[name] = action;
    return action;
  };
  QMenu* file = bar->addMenu(ak::ToQString(cwmwc::Text(L"menu_file")));
  add(file, "import", cwmwc::Text(L"import_from_kavo"), [this] { importMovies(); }, QKeySequence(QStringLiteral("Ctrl+I")));
  add(file, "preferences", cwmwc::Text(L"preferences"), [this] { showPreferences(); },
      QKeySequence(QKeySequence::Preferences));
  file->addSeparator();
  // Same principle as the close button: the item asks the host and closes nothing itself.
  add(file, "quit", cwmwc::Text(L"menu_quit"),
      [this] {
        if (mImpl->host) mImpl->host->requestQuit();
      },
      QKeySequence(QKeySequence::Quit));

  QMenu* edit = bar->addMenu(ak::ToQString(cwmwc::Text(L"menu_edit")));
  add(edit, "undo", cwmwc::Text(L"action_undo"), [this] { undoMenuItemClicked(); }, QKeySequence(QKeySequence::Undo));
  add(edit, "redo", cwmwc::Text(L"action_redo"), [this] { redoMenuItemClicked(); }, QKeySequence(QKeySequence::Redo));
  edit->addSeparator();
  // The text commands go to the widget with the keyboard focus.
  auto toFocus = [](const char* slot) {
    // The slot is invoked by name on whatever widget has the focus. A widget without such a slot
    // fails the call and nothing happens; with no focus widget it is not tried.
    return [slot] {
      if (QWidget* focus = QApplication::focusWidget()) QMetaObject::invokeMethod(focus, slot);
    };
  };
  add(edit, "cut", cwmwc::TessyText(L"cut"), toFocus("cut"), QKeySequence(QKeySequence::Cut));
  // A table answers Copy with its selected rows, from this item and from the key in any of
  // the program's windows; anything else copies its own way.
  GUIInstallTableCopyKey();
  add(edit, "copy", cwmwc::TessyText(L"copy"),
      [copy = toFocus("copy")] {
        // The table gets the first chance; the widget's own copy slot runs only when the table
        // command reports that it did not handle the request.
        if (!GUITableCopyCommand(QApplication::focusWidget())) copy();
      },
      QKeySequence(QKeySequence::Copy));
  add(edit, "paste", cwmwc::TessyText(L"paste"), toFocus("paste"), QKeySequence(QKeySequence::Paste));
  add(edit, "select_all", cwmwc::TessyText(L"select_all"), toFocus("selectAll"),
      QKeySequence(QKeySequence::SelectAll));
  edit->addSeparator();
  add(edit, "remove_from_video", cwmwc::Text(L"remove_from_video"), [this] { removeFromVideoClicked(); });
  add(edit, "clear_trim", cwmwc::Text(L"clear_trimming"), [this] { clearTrimClicked(); });

  QMenu* view = bar->addMenu(ak::ToQString(cwmwc::Text(L"menu_view")));
  add(view, "gallery", cwmwc::Text(L"video_gallery"), [this] { loadVideoGalleryClicked(); });

  QMenu* share = bar->addMenu(ak::ToQString(cwmwc::Text(L"menu_share")));
  add(share, "export", cwmwc::Text(L"export"), [this] { exportToComputer(); }, QKeySequence(QStringLiteral("Ctrl+E")));
  share->addSeparator();
  add(share, "upload_youtube", L"YouTube", [this] { uploadToYouTube(); });
  add(share, "upload_youku", L"Youku", [this] { uploadToYouku(); });
  add(share, "upload_facebook", L"Facebook", [this] { uploadToFacebook(); });
  add(share, "upload_vimeo", L"Vimeo", [this] { uploadToVimeo(); });

  QMenu* debug = bar->addMenu(QStringLiteral("Debug"));
  // The submenu's own action is registered too, so that updateMenuItems can hide the whole menu
  // along with its items.
  debug->menuAction()->setObjectName(QStringLiteral("debug_menu"));
  d.actions["debug_menu"] = debug->menuAction();
  add(debug, "composition_debug", L"Enable Composition Debug View", [this] { enableCompositionDebugViewClicked(); });
  add(debug, "export_composition_debug", L"Enable Export Composition Debug View",
      [this] { enableExportCompositionDebugViewClicked(); });

  // The Undo and Redo items follow every change of the journal.
  notification::DefaultCenter().AddObserver(undo::scUndoJournalChangedNotification, this,
                                            [this, alive = std::weak_ptr<bool>(d.alive)](const auto&) {
                                              auto living = alive.lock();
                                              if (!living || !*living) return;
                                              updateMenuItems();
                                            });
  // Gives the new items their first state: commands that need a page start disabled, since no
  // pages are set yet.
  updateMenuItems();
  d.PlaceTitleBarControls();
}

MainWindowController::~MainWindowController() {
  *mImpl->alive = false;
  // The journal's notifications are registered under this object's address, so the registration
  // must not outlive it.
  notification::DefaultCenter().RemoveObserver(this);
  Impl_t& d = *mImpl;
  // Taking the stack apart must not call back into a controller that is being destroyed.
  d.nav->setDelegate(nullptr);
  // The pages' views belong to their controllers. First out of the stack's hands (it would
  // delete the ones it does not show), then out of the window.
  // Every page view of ours still in the stack goes to the shelf, wherever it is: during a
  // slide the page underneath still lies inside the stack's own view, which would delete it.
  auto shelve = [&](QWidget* view) {
    // Works even when the view has another parent, unlike Keep, which accepts only views without
    // one.
    if (view && d.ownsPageView(view) && view->parentWidget() != d.shelf) {
      view->hide();
      view->setParent(d.shelf);
    }
  };
  for (const auto& item : d.nav->stack()) {
    shelve(item->view());
    shelve(item->actionView());
  }
  shelve(d.nav->currentView());
  // The segmented control sits in the navigation's title bar, so it is released before the
  // navigation that holds the bar.
  d.segments.reset();
  d.nav.reset();
  // Detaches a view from the window so that its owner can delete it later. The edit page and the
  // gallery placeholder were made here and are left for the window to delete. Calling it twice is
  // harmless, as a view without a parent is skipped.
  auto release = [&](QWidget* view) {
    if (view && view != d.editView && view != d.emptyGalleryView && view->parentWidget()) {
      view->hide();
      view->setParent(nullptr);
    }
  };
  release(d.clipLibraryView());
  // Whatever lies in the lower pane or waits on the shelf was given by someone else.
  for (int i = d.split->count() - 1; i >= 0; --i)
    if (d.split->widget(i) != d.upperPane) release(d.split->widget(i));
  // The children are collected into a list first, so moving them off the shelf does not disturb
  // the loop.
  for (QWidget* child : d.shelf->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) release(child);
  for (QWidget* view : {d.pages.welcomeView, d.pages.preferencesView, d.pages.editActionView}) release(view);
  if (d.pages.gallery) release(d.pages.gallery->view());
  if (d.pages.importPage) release(d.pages.importPage->view());
  if (d.pages.exportPage) release(d.pages.exportPage->view());
  for (MainUploadPageIntf_t* page : {d.pages.youTubePage, d.pages.youkuPage, d.pages.facebookPage, d.pages.vimeoPage})
    if (page) release(page->view());
  // The clip strip and the edit player usually lie inside the edit page, which is deleted with the
  // window. They have to be taken out before that.
  if (d.pages.clipStrip) release(d.pages.clipStrip->view());
  if (d.pages.editPlayer) release(d.pages.editPlayer->view());
  // Goes last, once the foreign views are out: deleting the window deletes every widget still
  // inside it.
  d.window.reset();
}

// May be called again as more pages become available: the new set replaces the old one as a whole,
// so pages that are to stay must be passed again.
void MainWindowController::setPages(const MainWindowPages_t& pages) {
  Impl_t& d = *mImpl;
  // Remembered before the set is replaced, so that a call which brings the same library does not
  // reset a height the user has chosen.
  QWidget* oldLibrary = d.clipLibraryView();
  d.pages = pages;
  // The pages of the upper pane fill it as the window grows or is maximised, whenever they
  // were put on it (most are made before the window has its size).
  for (QWidget* page : {d.pages.gallery ? d.pages.gallery->view() : nullptr,
                        d.pages.importPage ? d.pages.importPage->view() : nullptr, d.pages.welcomeView,
                        d.pages.preferencesView}) {
    if (page) ak::SetAutoresizingMask(page, ak::kViewWidthSizable | ak::kViewHeightSizable);
  }
  QWidget* library = d.clipLibraryView();
  if (library && library != oldLibrary) {
    setBottomView(library);
    // Before the window has been laid out the split view can be lower than 720, so 720 is assumed:
    // 420 above and 300 below. If the real height cannot give that yet, the 300 is noted for the
    // resize handler.
    const int total = std::max(d.split->height(), cwmwc::kMinWindowHeight);
    d.split->setSizes({total - cwmwc::kInitialLibraryHeight, cwmwc::kInitialLibraryHeight});
    if (d.split->height() - cwmwc::kInitialLibraryHeight < kMinTopHeight) d.pendingLibraryHeight = cwmwc::kInitialLibraryHeight;
  }
  if (d.editView) {
    // Pages that came later take their place in the edit page.
    createEditView();
  }
  // Views that arrive without a parent would be windows of their own if shown; the shelf takes
  // them until they are pushed.
  for (QWidget* view : {d.pages.welcomeView, d.pages.preferencesView, d.pages.editActionView}) d.Keep(view);
  updateMenuItems();
}

const MainWindowPages_t& MainWindowController::pages() const { return mImpl->pages; }
QMainWindow* MainWindowController::window() const { return mImpl->window.get(); }
QSplitter* MainWindowController::splitView() const { return mImpl->split; }
GUINavigationViewController* MainWindowController::navigation() const { return mImpl->nav.get(); }
QWidget* MainWindowController::modeSegmentedControl() const { return mImpl->segments->view(); }
QWidget* MainWindowController::bottomDisableView() const { return mImpl->glass; }
// Null until a project has been opened for editing, as the page is built on demand.
QWidget* MainWindowController::editView() const { return mImpl->editView; }

// ---- Pages and modes ----

void MainWindowController::setTopView(QWidget* view, const std::wstring& title, QWidget* actionView) {
  mImpl->nav->push(view, title, actionView);
}

// Swaps the page in the lower pane and keeps the division of the heights. The page that was there
// goes to the shelf and is not deleted. Setting the page already shown returns early and changes
// nothing.
void MainWindowController::setBottomView(QWidget* view) {
  Impl_t& d = *mImpl;
  if (!view) return;
  // Read before the swap, because removing and adding a widget makes the splitter divide the space
  // anew.
  QList<int> sizes = d.split->sizes();
  if (d.split->count() > 1) {
    QWidget* last = d.split->widget(d.split->count() - 1);
    if (last == view) return;
    // Painting is off while the old page moves, so it is not drawn halfway through.
    last->setUpdatesEnabled(false);
    last->hide();
    last->setParent(d.shelf);
    last->setUpdatesEnabled(true);
  }
  d.split->addWidget(view);
  view->setMinimumHeight(kMinBottomHeight);
  view->show();
  d.split->setStretchFactor(d.split->indexOf(view), 0);
  // Restored when there were two panes before; on the first call there is no division worth
  // keeping and the caller sets the sizes.
  if (sizes.size() == 2) d.split->setSizes(sizes);
  d.PlaceGlass();
}

void MainWindowController::showWelcomeAsBaseView() {
  Impl_t& d = *mImpl;
  if (!d.pages.welcomeView) return;
  // Replacing the base view discards the stack's items, so page views without a parent are moved
  // to the shelf first.
  d.KeepStackViews();
  d.nav->showNewBaseView(d.pages.welcomeView, cwmwc::Text(L"welcome"), nullptr);
}

// Brings the gallery to the front from any state, with the clip library below it at the height it
// had. Edit mode is left first, which also commits the title and puts the library back.
void MainWindowController::enterGalleryMode() {
  Impl_t& d = *mImpl;
  if (d.inEditMode) exitEditMode();
  const QList<int> before = d.split->sizes();
  // The division {420, 300} yields 300, which is applied again at the end; with a single pane the
  // initial height is used.
  const int libraryHeight = before.size() == 2 ? before[1] : cwmwc::kInitialLibraryHeight;
  QWidget* gallery = d.galleryView();
  const auto& stack = d.nav->stack();
  const bool inStack =
      std::any_of(stack.begin(), stack.end(), [gallery](const auto& item) { return item->view() == gallery; });
  // Three cases: the gallery is not in the stack and is pushed; it lies directly below the top
  // page and one pop reveals it; it lies deeper and becomes the new base view. If it is already on
  // top, the stack is left alone.
  if (!inStack) {
    d.nav->push(gallery, cwmwc::Text(L"video_gallery"), nullptr);
  } else if (d.nav->currentView() != gallery) {
    // The gallery lies lower in the stack: go back to it rather than show it twice.
    if (stack.size() >= 2 && stack[stack.size() - 2]->view() == gallery)
      d.nav->pop();
    else {
      d.KeepStackViews();
      d.nav->showNewBaseView(gallery, cwmwc::Text(L"video_gallery"), nullptr);
    }
  }
  if (QWidget* library = d.clipLibraryView()) {
    setBottomView(library);
    const int total = d.split->height();
    // The library keeps its height and the gallery takes the rest: a split 690 high with a library
    // of 300 becomes {390, 300}. A height of zero means no layout has happened yet, and the sizes
    // stay untouched.
    if (total > 0) d.split->setSizes({std::max(0, total - libraryHeight), libraryHeight});
  }
  updateMenuItems();
}

void MainWindowController::loadVideoGalleryClicked() { enterGalleryMode(); }

// Opens a project in the edit page, or swaps the project when the page is already open, as a
// reload does. The selection is made first because the panels and the title work from it.
void MainWindowController::editProject(const std::shared_ptr<ProjectInfo>& project) {
  Impl_t& d = *mImpl;
  if (!project) return;
  // The old mode is noted before the flag is raised: an edit page that is already open gets new
  // contents but is not pushed a second time.
  const bool wasInEditMode = d.inEditMode;
  d.inEditMode = true;
  setSelectedProjectInfo(project);
  d.editableTitle->setText(ak::ToQString(project->name()));
  d.nav->setTitleHidden(true);
  d.editableTitle->show();
  if (d.pages.editPlayer) d.pages.editPlayer->setMovieInfo(project);
  if (d.pages.clipStrip) d.pages.clipStrip->showClipsForProjectInfo(project);
  if (d.pages.timelineOverlay) d.pages.timelineOverlay->updateForProjectInfo(d.selectedProject);
  if (!wasInEditMode) {
    createEditView();
    d.nav->push(d.editView, cwmwc::Text(L"edit_video"), d.pages.editActionView);
  }
  d.segments->view()->show();
  // Opening a project returns to the first segment, so a caller that wants another one has to
  // choose it afterwards, as reloadEditedProjectAtTime does.
  d.segments->setSelected(true, 0);
  d.segment = 0;
  if (d.pages.clipStrip && d.pages.clipStrip->view()) d.pages.clipStrip->view()->setFocus();
  updateMenuItems();
}

// Ends editing, whether called before a page switch or from enterGalleryMode. The second call
// during the same switch finds the flag down and merely refreshes the menu, so the clean-up runs
// once.
void MainWindowController::exitEditMode() {
  Impl_t& d = *mImpl;
  if (d.inEditMode) {
    if (d.pages.timelineOverlay) d.pages.timelineOverlay->close();
    // Commits a title still being typed. It has to come while inEditMode is true, since
    // navTitleEdited returns otherwise, and before the gallery reads the projects from disk again.
    navTitleEdited();
    if (d.pages.trimPanel) d.pages.trimPanel->deactivate();
    if (QWidget* library = d.clipLibraryView()) setBottomView(library);
    if (d.pages.gallery) d.pages.gallery->loadMovieInfosFromDisk();
    d.editableTitle->hide();
    d.nav->setTitleHidden(false);
    d.segments->view()->hide();
    // Emptied last, so the rename step just recorded goes too, and Undo cannot reach into a
    // project that is no longer being edited.
    if (auto undo = d.undoManager()) {
      undo->ClearUndo();
      undo->ClearRedo();
    }
  }
  d.inEditMode = false;
  updateMenuItems();
}

bool MainWindowController::isInEditMode() const { return mImpl->inEditMode; }
std::shared_ptr<ProjectInfo> MainWindowController::selectedProjectInfo() const { return mImpl->selectedProject; }
void MainWindowController::setSelectedProjectInfo(const std::shared_ptr<ProjectInfo>& project) {
  // Keeps the old project alive until the observer has seen it. Setting the same object again does
  // not call the observer; a reloaded copy of the same project does, as objects are compared by
  // pointer.
  std::shared_ptr<ProjectInfo> old = mImpl->selectedProject;
  mImpl->selectedProject = project;
  if (old != project && mImpl->selectedProjectObserver) mImpl->selectedProjectObserver(old, project);
}
void MainWindowController::setSelectedProjectInfoObserver(
    std::function<void(const std::shared_ptr<ProjectInfo>&, const std::shared_ptr<ProjectInfo>&)> observer) {
  mImpl->selectedProjectObserver = std::move(observer);
}

// Builds the edit page once and then only fetches what is absent from it, so repeated calls are
// harmless. It is called when editing starts and again when pages arrive after the page was made.
void MainWindowController::createEditView() {
  Impl_t& d = *mImpl;
  if (!d.editView) {
    d.editView = new QWidget(d.shelf);
    d.editView->setObjectName(QStringLiteral("editView"));
    ak::SetAutoresizingMask(d.editView, ak::kViewWidthSizable | ak::kViewHeightSizable);
    auto* layout = new QVBoxLayout(d.editView);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    d.editView->hide();
  }
  auto* layout = static_cast<QVBoxLayout*>(d.editView->layout());
  // The edit player fills the page above the clip strip, which keeps its own height.
  QWidget* player = d.pages.editPlayer ? d.pages.editPlayer->view() : nullptr;
  QWidget* strip = d.pages.clipStrip ? d.pages.clipStrip->view() : nullptr;
  // The player goes to the front with stretch 1 and the strip to the end with stretch 0, so the
  // order is right whichever of the two arrives first. The parent check keeps a view already in
  // the page from being added again.
  if (player && player->parentWidget() != d.editView) layout->insertWidget(0, player, 1);
  if (strip && strip->parentWidget() != d.editView) layout->addWidget(strip, 0);
}

int MainWindowController::selectedSegment() const { return mImpl->segment; }

// Acts like a click by the user, including its consequences for the panels. It is refused for
// numbers out of range and while the control is disabled, as it is during an application-modal
// state.
void MainWindowController::selectSegment(int segment) {
  if (segment < 0 || segment >= kSegmentCount || !mImpl->segments->isEnabled()) return;
  mImpl->segments->performClick(static_cast<size_t>(segment));
}

// Marks the segment and remembers it but does not call the change handler, so the lower pane keeps
// its panel.
void MainWindowController::setSelectedSegment(int segment) {
  if (segment < 0 || segment >= kSegmentCount) return;
  mImpl->segments->setSelected(true, static_cast<size_t>(segment));
  mImpl->segment = segment;
}

// Brings the lower pane in line with the chosen segment. With force the clip library is asked to
// refresh even a panel it may already show, which a reloaded project needs.
void MainWindowController::selectedSegmentChangedAndShouldForceViewUpdate(bool force) {
  Impl_t& d = *mImpl;
  const long selected = d.segments->selectedSegment();
  // A control without a selection reports a negative number, which counts as segment 0 and is
  // written back to the control.
  const int segment = selected < 0 ? 0 : static_cast<int>(selected);
  d.segments->setSelected(true, static_cast<size_t>(segment));
  d.segment = segment;
  const bool hasClips = d.selectedProject && !d.selectedProject->clips().empty();
  if (hasClips) {
    // The music panel is given its project before it is brought into view.
    if (segment == ClipLibraryViewController::kMusicPanel) {
      if (d.pages.musicPanel) d.pages.musicPanel->showMusicForProjectInfo(d.selectedProject);
      if (d.pages.clipLibrary) d.pages.clipLibrary->setSecondaryView(segment, force);
    } else if (segment == ClipLibraryViewController::kTrimPanel) {
      if (d.pages.clipStrip) d.pages.clipStrip->beginEditingSelectedClip();
      if (d.pages.trimPanel) d.pages.trimPanel->updateForPlaybackTime();
    } else if (d.pages.clipLibrary) {
      d.pages.clipLibrary->setSecondaryView(segment, force);
    }
  } else if (segment == 0) {
    if (d.pages.clipLibrary) d.pages.clipLibrary->setSecondaryView(0, force);
  } else {
    // Choosing music, number 3, on an empty project shows the alert for music and then falls back
    // to segment 0. The null entry of the key table is not reached, because segment 0 was handled
    // above.
    d.AlertSheet(cwmwc::Text(cwmwc::kNoClipsAlertKeys[segment]), L"");
    d.segments->setSelected(true, 0);
    d.segment = 0;
  }
  updateMenuItems();
}

void MainWindowController::modeSegmentedControlClicked() { selectedSegmentChangedAndShouldForceViewUpdate(false); }

void MainWindowController::showPreferences() {
  Impl_t& d = *mImpl;
  if (!d.pages.preferencesView) return;
  d.nav->push(d.pages.preferencesView, cwmwc::Text(L"preferences"), nullptr);
}

void MainWindowController::importMovies() {
  Impl_t& d = *mImpl;
  if (!d.pages.importPage) return;
  d.nav->push(d.pages.importPage->view(), cwmwc::Text(L"import_from_kavo"), nullptr);
  // The page is put on the stack first and then told to show the connected camera or its empty
  // state.
  d.pages.importPage->showConnectedDeviceOrReset();
}

// Opens the import page with files already chosen, so it takes the files where importMovies looks
// for a camera.
void MainWindowController::importMoviesFromFileUrls(const std::vector<std::wstring>& paths) {
  Impl_t& d = *mImpl;
  if (!d.pages.importPage) {
    win::Log(L"WARNING: MainWindowController::importMoviesFromFileUrls: no import page to take the files");
    return;
  }
  d.nav->push(d.pages.importPage->view(), cwmwc::Text(L"import"), nullptr);
  d.pages.importPage->importMoviesAtUrls(paths);
}

bool MainWindowController::applicationOpenFiles(const std::vector<std::wstring>& paths) {
  // File paths stand for the URLs; in an application sandbox they are kept readable for later
  // runs.
  for (const std::wstring& path : paths) TYSandboxBookmarks::sharedBookmarks().addFileUrl(path);
  // The import waits for the next turn of the event loop, so the request is answered before any
  // page changes. The paths are copied into the callback, and the timer is bound to the window and
  // dies with it.
  QTimer::singleShot(0, mImpl->window.get(), [this, paths, alive = std::weak_ptr<bool>(mImpl->alive)] {
    auto living = alive.lock();
    if (living && *living) importMoviesFromFileUrls(paths);
  });
  // Reports that the files were accepted, not that they were imported; the import has not begun at
  // this point.
  return true;
}

// Runs at the start of every page switch. The two players are asked separately, as either can be
// open without the other.
void MainWindowController::closePopUpPlayer() {
  Impl_t& d = *mImpl;
  if (!d.host) return;
  if (d.host->isPopUpPlayerVisible()) d.host->closePopUpPlayerWindow();
  if (d.host->isWelcomeVideoVisible()) d.host->closeWelcomeVideo();
}

// ---- Projects and clips ----

void MainWindowController::playProject(const std::shared_ptr<ProjectInfo>& project) {
  // Playing a project also selects it, so a following export or upload works on the project just
  // played.
  setSelectedProjectInfo(project);
  if (mImpl->host) mImpl->host->playProjectInPopUpPlayer(project);
}

void MainWindowController::playRawMovie(const std::shared_ptr<RawMovieInfo>& info) {
  // The file can vanish after it was listed, so the disk is checked at the moment of playing.
  if (!info || !base::file::Exists(info->moviePath())) {
    win::Log(L"AppDelegate's playRawMovie called with nonexistent raw movie file.");
    return;
  }
  if (mImpl->host) mImpl->host->playRawMovieInPopUpPlayer(info);
}

// Creates a project, optionally with a first clip, stores it and opens it for editing. A null name
// means no project at all; a null movie gives a project without clips.
std::shared_ptr<ProjectInfo> MainWindowController::createAndEditNewProjectWithRawMovie(
    const std::shared_ptr<RawMovieInfo>& info, const std::wstring* name) {
  Impl_t& d = *mImpl;
  if (!name) return nullptr;
  auto project = ProjectInfo::init();
  project->setName(*name);
  if (info) project->insertClip(ClipInfo::initWithRawMovieInfo(info, project), 0);
  // The export and upload pages drop what they hold of an earlier project before the new one is
  // opened.
  if (d.pages.exportPage) d.pages.exportPage->setProjectInfo(nullptr);
  for (MainUploadPageIntf_t* page : {d.pages.youTubePage, d.pages.facebookPage, d.pages.vimeoPage})
    if (page) page->resetFields();
  // The project is passed on for storing before it is edited, because a later reload reads it from
  // its info file. Without an action manager it is serialized directly.
  if (d.pages.actionManager)
    d.pages.actionManager->didUpdateProjectInfo(project);
  else
    project->serialize();
  editProject(project);
  return project;
}

// Appends the movie at the end of the project being edited, then refreshes player and strip from
// the changed project. Outside edit mode it does nothing, even if a project is selected.
void MainWindowController::addRawMovieToEditedProject(const std::shared_ptr<RawMovieInfo>& info) {
  Impl_t& d = *mImpl;
  if (!d.inEditMode || !d.selectedProject || !info) return;
  d.selectedProject->addClip(ClipInfo::initWithRawMovieInfo(info, d.selectedProject));
  if (d.pages.editPlayer) d.pages.editPlayer->setMovieFromProjectInfo(d.selectedProject);
  if (d.pages.clipStrip) d.pages.clipStrip->reloadData();
}

// Commits the typed title. It runs when the field finishes editing and from exitEditMode, and
// needs both edit mode and a selected project.
void MainWindowController::navTitleEdited() {
  Impl_t& d = *mImpl;
  if (!d.inEditMode || !d.selectedProject) return;
  const std::wstring name = d.editableTitle->text().toStdWString();
  if (name.empty()) {
    // A project saved without a name is no longer read as one (it would vanish from the
    // gallery): an emptied title shows the name again.
    d.editableTitle->setText(ak::ToQString(d.selectedProject->name()));
  } else if (name != d.selectedProject->name()) {
    // An unchanged name records no step (leaving edit mode commits the title every time).
    d.selectedProject->setName(name);
    // The two strings name the step in the Undo and Redo menu items.
    if (d.pages.actionManager)
      d.pages.actionManager->didUpdateProjectInfo(d.selectedProject, cwmwc::Text(L"action_video_rename_undo"),
                                                  cwmwc::Text(L"action_video_rename_redo"));
  }
  // Takes the keyboard focus out of the title field on every path, so that further keys no longer
  // change the name.
  if (QWidget* central = d.window->centralWidget()) central->setFocus();
}

std::wstring MainWindowController::editableTitle() const { return mImpl->editableTitle->text().toStdWString(); }
void MainWindowController::setEditableTitle(const std::wstring& title) {
  mImpl->editableTitle->setText(ak::ToQString(title));
}

// Reads the edited project again from its file, then restores the playback time and the panel.
// Outside edit mode the gallery reloads its list instead.
void MainWindowController::reloadEditedProjectAtTime(av::Time_t time, int32_t librarySecondaryView) {
  Impl_t& d = *mImpl;
  if (d.inEditMode && d.selectedProject) {
    d.reloading = true;
    // A new object is made from the file. If that fails, the project on screen stays as it was and
    // a warning is logged.
    auto reloaded = ProjectInfo::initWithInfoFile(d.selectedProject->infoPath());
    if (reloaded) {
      // Edit mode is already on, so no second edit page is pushed. The call resets the segment to
      // 0, which is why the panel and segment are set after it: for a requested 3, segment 3 is
      // marked and the change handler then applies it with force.
      editProject(reloaded);
      if (d.pages.editPlayer) d.pages.editPlayer->setMovieTime(time);
      if (d.pages.clipLibrary) d.pages.clipLibrary->setSecondaryView(librarySecondaryView, true);
      if (librarySecondaryView >= 0 && librarySecondaryView < kSegmentCount)
        d.segments->setSelected(true, static_cast<size_t>(librarySecondaryView));
      selectedSegmentChangedAndShouldForceViewUpdate(true);
    } else {
      win::Log(L"WARNING: MainWindowController::reloadEditedProjectAtTime: the edited project could not be read again");
    }
    // Cleared after a failed read as well; otherwise the reload would seem to go on forever.
    d.reloading = false;
  } else if (d.pages.gallery) {
    d.pages.gallery->loadMovieInfosFromDisk();
  }
}

bool MainWindowController::reloadingEditedProjectInProgress() const { return mImpl->reloading; }

void MainWindowController::removeSelectedItemFromProject() {
  Impl_t& d = *mImpl;
  // The panel that is open decides what is removed, and not the selected segment. Without a clip
  // library the value is -1, which matches no case here.
  const int32_t panel = d.pages.clipLibrary ? d.pages.clipLibrary->secondaryView() : -1;
  switch (panel) {
    case ClipLibraryViewController::kTrimPanel:
      if (d.pages.clipStrip) d.pages.clipStrip->removeSelectedClipFromProjectInfo();
      break;
    case ClipLibraryViewController::kMusicPanel:
      if (d.pages.musicPanel) d.pages.musicPanel->removeSelectedMusicFromProjectInfo();
      break;
    case ClipLibraryViewController::kTitlesPanel:
    case ClipLibraryViewController::kOverlaysPanel:
      if (d.pages.editPlayer) d.pages.editPlayer->removeSelectedWidgetsFromProjectInfo();
      break;
    default:
      break;
  }
}

void MainWindowController::removeFromVideoClicked() { removeSelectedItemFromProject(); }

// The menu is refreshed afterwards because clearing may have changed whether there is anything
// left to clear.
void MainWindowController::clearTrimClicked() {
  if (mImpl->pages.trimPanel) mImpl->pages.trimPanel->clearTrimClicked();
  updateMenuItems();
}

bool MainWindowController::clearTrimEnabled() const {
  return mImpl->pages.trimPanel && mImpl->pages.trimPanel->clearTrimEnabled();
}

std::shared_ptr<ClipInfo> MainWindowController::selectedClip() const {
  return mImpl->pages.clipStrip ? mImpl->pages.clipStrip->selectedClip() : nullptr;
}

void MainWindowController::refreshThumbnailsForItemsContainingRawMovieInfo(const std::shared_ptr<RawMovieInfo>& info) {
  Impl_t& d = *mImpl;
  if (!info) return;
  if (d.pages.clipLibrary) d.pages.clipLibrary->refreshItemForRawMovieInfo(info);
  if (!d.pages.gallery) return;
  std::vector<std::shared_ptr<ProjectInfo>> projects;
  std::vector<std::shared_ptr<ClipInfo>> clips;
  d.pages.gallery->getDependentMovieProjectInfos(projects, clips, info);
  // The stored thumbnails are thrown away before the gallery redraws its items; in the other order
  // the items could be drawn with the old pictures.
  for (const auto& project : projects)
    if (project) project->flushThumbnail();
  d.pages.gallery->refreshItemsContainingRawMovieInfo(info);
}

// ---- Sharing ----

void MainWindowController::exportToComputer() {
  Impl_t& d = *mImpl;
  // The menu item is enabled for a project without clips too, so the clips are checked here and
  // the user gets an explanation.
  if (d.selectedProject && !d.selectedProject->clips().empty()) {
    if (d.pages.exportPage) d.pages.exportPage->exportProject(d.selectedProject);
    return;
  }
  d.AlertSheet(cwmwc::Text(L"cannot_export"), cwmwc::Text(L"your_video_does_not_contain_any_clips_edit_it_to_add_clips"));
}

void MainWindowController::uploadToYouTube() { uploadProjectWithUploadController(mImpl->pages.youTubePage); }
void MainWindowController::uploadToYouku() { uploadProjectWithUploadController(mImpl->pages.youkuPage); }
void MainWindowController::uploadToFacebook() { uploadProjectWithUploadController(mImpl->pages.facebookPage); }
void MainWindowController::uploadToVimeo() { uploadProjectWithUploadController(mImpl->pages.vimeoPage); }
void MainWindowController::uploadRawMovieToYouTube(const std::shared_ptr<RawMovieInfo>& info) {
  uploadRawMovieWithUploadController(info, mImpl->pages.youTubePage);
}
void MainWindowController::uploadRawMovieToYouku(const std::shared_ptr<RawMovieInfo>& info) {
  uploadRawMovieWithUploadController(info, mImpl->pages.youkuPage);
}
void MainWindowController::uploadRawMovieToFacebook(const std::shared_ptr<RawMovieInfo>& info) {
  uploadRawMovieWithUploadController(info, mImpl->pages.facebookPage);
}
void MainWindowController::uploadRawMovieToVimeo(const std::shared_ptr<RawMovieInfo>& info) {
  uploadRawMovieWithUploadController(info, mImpl->pages.vimeoPage);
}

// Checks in order: clips, upload page, connection. An empty project gets the alert even without a
// page, and an absent host counts as being offline.
void MainWindowController::uploadProjectWithUploadController(MainUploadPageIntf_t* page) {
  Impl_t& d = *mImpl;
  if (d.selectedProject && !d.selectedProject->clips().empty()) {
    if (!page) {
      win::Log(L"WARNING: MainWindowController::uploadProjectWithUploadController: no upload page");
      return;
    }
    if (d.host && d.host->isConnectedToInternet())
      page->shareProject(d.selectedProject);
    else
      page->displayUploadConnectionAlert();
    return;
  }
  d.AlertSheet(cwmwc::Text(L"cannot_upload"), cwmwc::Text(L"your_video_does_not_contain_any_clips_edit_it_to_add_clips"));
}

// Uploads a single movie by wrapping it in a temporary project, because the upload pages accept
// projects. The selected project is neither used nor changed.
void MainWindowController::uploadRawMovieWithUploadController(const std::shared_ptr<RawMovieInfo>& info,
                                                              MainUploadPageIntf_t* page) {
  Impl_t& d = *mImpl;
  if (!page) {
    win::Log(L"WARNING: MainWindowController::uploadRawMovieWithUploadController: no upload page");
    return;
  }
  // Offline is reported before the file is checked, so a movie that is gone shows the connection
  // alert first.
  if (!d.host || !d.host->isConnectedToInternet()) {
    page->displayUploadConnectionAlert();
    return;
  }
  if (!info || !base::file::Exists(info->moviePath())) {
    // The host explains that the file is gone; no project has been created by then, so there is
    // nothing to remove.
    d.host->alertForMissingRawMovieFile(info);
    return;
  }
  auto project = ProjectInfo::init();
  project->setName(info->name());
  auto clip = ClipInfo::initWithRawMovieInfo(info, project);
  if (clip) {
    clip->setShowAllOverlays(true);
    project->insertClip(clip, 0);
  }
  page->shareProject(project);
  // The page works with the project object: its folder on disk is not kept.
  std::error_code error;
  const std::wstring root = project->rootPath();
  // An empty root is skipped, so that nothing is removed on an unset path. The error code variant
  // reports a failure without throwing, and it ends as a warning in the log.
  if (!root.empty()) std::filesystem::remove_all(std::filesystem::path(base::string::ToUtf8(root)), error);
  if (error)
    win::Log(L"WARNING: MainWindowController::uploadRawMovieWithUploadController: the project folder could not be removed");
}

// ---- Menu state ----

void MainWindowController::undoMenuItemClicked() {
  if (auto undo = mImpl->undoManager()) undo->Undo();
  // The title and state of both items depend on the journal, so they are read again after the
  // step.
  updateMenuItems();
}

void MainWindowController::redoMenuItemClicked() {
  if (auto undo = mImpl->undoManager()) undo->Redo();
  updateMenuItems();
}

std::wstring MainWindowController::undoMenuItemTitle() const {
  auto undo = mImpl->undoManager();
  // The journal's text names the step to be undone; without an undo manager the plain label is
  // shown.
  return undo ? undo->LocalizedUndoString() : cwmwc::Text(L"action_undo");
}

std::wstring MainWindowController::redoMenuItemTitle() const {
  auto undo = mImpl->undoManager();
  return undo ? undo->LocalizedRedoString() : cwmwc::Text(L"action_redo");
}

bool MainWindowController::enableUndoMenuItem() const {
  auto undo = mImpl->undoManager();
  return undo && !undo->UndoIsEmpty();
}

bool MainWindowController::enableRedoMenuItem() const {
  auto undo = mImpl->undoManager();
  return undo && !undo->RedoIsEmpty();
}

bool MainWindowController::removeFromVideoEnabled() const { return mImpl->removeFromVideoEnabled; }
void MainWindowController::setRemoveFromVideoEnabled(bool enabled) {
  mImpl->removeFromVideoEnabled = enabled;
  updateMenuItems();
}
bool MainWindowController::hideDebugMenuItems() const { return mImpl->hideDebug; }
// Either source is enough: the state set through setAppIsModal, which the navigation holds, or a
// modal state known to the system layer.
bool MainWindowController::isApplicationModal() const { return mImpl->nav->isModal() || win::IsAppModal(); }

void MainWindowController::enableCompositionDebugViewClicked() {
  MainDebugWindowIntf_t* window = mImpl->pages.compositionDebugWindow;
  if (!window) return;
  window->toggleEnabled();
  updateMenuItems();
}

void MainWindowController::enableExportCompositionDebugViewClicked() {
  MainDebugWindowIntf_t* window = mImpl->pages.exportCompositionDebugWindow;
  if (!window) return;
  window->toggleEnabled();
  updateMenuItems();
}

// Works out the text, state and visibility of the menu items from current values, keeping no
// history, so it can be called after any change. Disabling an item also disables its shortcut,
// which is how commands are held back during a modal state.
void MainWindowController::updateMenuItems() {
  Impl_t& d = *mImpl;
  if (d.actions.empty()) return;
  const bool modal = isApplicationModal();
  // The export and upload items need a page, a selected project and no modal state. With a project
  // but no Vimeo page, for instance, that one item stays grey while the others work.
  const bool hasProject = d.selectedProject != nullptr;
  auto set = [&](const char* name, bool enabled) {
    // The map creates a null entry for an unknown name and the check then skips it. The direct
    // accesses below have no such check and rely on the names registered in the constructor.
    if (QAction* action = d.actions[name]) action->setEnabled(enabled);
  };
  d.actions["undo"]->setText(ak::ToQString(undoMenuItemTitle()));
  d.actions["redo"]->setText(ak::ToQString(redoMenuItemTitle()));
  set("undo", enableUndoMenuItem() && !modal);
  set("redo", enableRedoMenuItem() && !modal);
  set("remove_from_video", d.removeFromVideoEnabled && !modal);
  set("clear_trim", clearTrimEnabled() && !modal);
  // Commands of pages that do not exist yet stay disabled.
  set("import", d.pages.importPage != nullptr && !modal);
  set("preferences", d.pages.preferencesView != nullptr && !modal);
  set("gallery", !modal);
  set("export", d.pages.exportPage != nullptr && hasProject && !modal);
  set("upload_youtube", d.pages.youTubePage != nullptr && hasProject && !modal);
  set("upload_youku", d.pages.youkuPage != nullptr && hasProject && !modal);
  set("upload_facebook", d.pages.facebookPage != nullptr && hasProject && !modal);
  set("upload_vimeo", d.pages.vimeoPage != nullptr && hasProject && !modal);
  MainDebugWindowIntf_t* composition = d.pages.compositionDebugWindow;
  MainDebugWindowIntf_t* exportComposition = d.pages.exportCompositionDebugWindow;
  set("composition_debug", composition != nullptr);
  set("export_composition_debug", exportComposition != nullptr);
  // The label states what the next click will do, so an enabled window reads Disable.
  d.actions["composition_debug"]->setText(composition && composition->isEnabled()
                                              ? QStringLiteral("Disable Composition Debug View")
                                              : QStringLiteral("Enable Composition Debug View"));
  d.actions["export_composition_debug"]->setText(exportComposition && exportComposition->isEnabled()
                                                     ? QStringLiteral("Disable Export Composition Debug View")
                                                     : QStringLiteral("Enable Export Composition Debug View"));
  for (const char* name : {"debug_menu", "composition_debug", "export_composition_debug"})
    d.actions[name]->setVisible(!d.hideDebug);
}

QAction* MainWindowController::action(const std::string& name) const {
  // Searching, unlike indexing, adds no entry for an unknown name; the caller gets null.
  auto found = mImpl->actions.find(name);
  return found == mImpl->actions.end() ? nullptr : found->second;
}

// ---- Modality and layout ----

void MainWindowController::setAppIsModal(bool modal) {
  // The navigation is told first, because updateMenuItems asks it for the modal state. The
  // disabled control also makes selectSegment refuse its calls.
  mImpl->nav->setIsModal(modal);
  mImpl->segments->setEnabled(!modal);
  updateMenuItems();
}

void MainWindowController::setBottomViewEnabled(bool enabled) {
  Impl_t& d = *mImpl;
  d.bottomEnabled = enabled;
  if (enabled) {
    d.glass->hide();
  } else {
    // The glass is placed before it is shown, so it does not appear for a moment at an old
    // position.
    d.PlaceGlass();
    d.glass->show();
    d.glass->raise();
  }
}

bool MainWindowController::bottomViewEnabled() const { return mImpl->bottomEnabled; }

// Runs on resizes of the window and of the split view. What it places lies outside any layout and
// would otherwise stay where it was.
void MainWindowController::frameChanged() {
  Impl_t& d = *mImpl;
  if (d.host) d.host->sizeVideoOverlayToWindow();
  d.PlaceGlass();
  d.PlaceTitleBarControls();
}

// Slides a view up from the bottom of the edit page over the place of the clip strip.
// animateViewUncoveringTimeline is its counterpart and puts the strip back.
void MainWindowController::animateViewCoveringTimeline(QWidget* view) {
  Impl_t& d = *mImpl;
  if (!view || !d.editView) return;
  QWidget* strip = d.pages.clipStrip ? d.pages.clipStrip->view() : nullptr;
  // Measured before the strip leaves the layout; it serves as the height of a view that has none
  // of its own.
  const int stripHeight = strip ? strip->height() : view->height();
  if (strip) {
    // Out of the layout, the strip no longer claims space and the player fills the page. It waits
    // on the shelf.
    d.editView->layout()->removeWidget(strip);
    strip->hide();
    strip->setParent(d.shelf);
  }
  if (d.pages.timelineOverlay) d.pages.timelineOverlay->close();
  const int width = d.editView->width();
  const int height = view->height() > 0 ? view->height() : stripHeight;
  const int bottom = d.editView->height();
  view->setParent(d.editView);
  // Starts just below the visible area. In a page 420 high, a view of 140 starts at y = 420 and
  // ends at 280. It is a child of the page but not in its layout, so the layout does not fight the
  // animation.
  view->setGeometry(0, bottom, width, height);
  view->show();
  view->raise();
  // Begins on the next turn of the event loop, from the position the view has then, as no start
  // value is given. Bound to the view, it is dropped if the view is deleted first.
  QTimer::singleShot(0, view, [view, width, height, bottom] {
    auto* animation = new QPropertyAnimation(view, "geometry", view);
    animation->setDuration(cwmwc::kTimelineAnimationMs);
    animation->setEndValue(QRect(0, bottom - height, width, height));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
  });
  // The playback controls disappear when the slide is due to end, not at its start.
  QTimer::singleShot(cwmwc::kTimelineAnimationMs, d.window.get(), [this, alive = std::weak_ptr<bool>(d.alive)] {
    auto living = alive.lock();
    if (living && *living && mImpl->pages.editPlayer) mImpl->pages.editPlayer->setPlaybackControlsHidden(true);
  });
}

void MainWindowController::animateViewUncoveringTimeline(QWidget* view, std::function<void()> completion) {
  Impl_t& d = *mImpl;
  if (!view || !d.editView) {
    // The callback is also made when there is nothing to animate, so a caller can rely on it for
    // its next step.
    if (completion) completion();
    return;
  }
  const int width = d.editView->width();
  const int height = view->height();
  auto* animation = new QPropertyAnimation(view, "geometry", view);
  animation->setDuration(cwmwc::kTimelineAnimationMs);
  // The end position lies at the page's full height, just out of sight. The view keeps its size
  // and is not deleted.
  animation->setEndValue(QRect(0, d.editView->height(), width, height));
  animation->start(QAbstractAnimation::DeleteWhenStopped);
  if (d.pages.editPlayer) d.pages.editPlayer->setPlaybackControlsHidden(false);
  // The view may be deleted by its owner while it slides; the guarded pointer is then null and the
  // rest of the clean-up still runs.
  QPointer<QWidget> guarded(view);
  QTimer::singleShot(cwmwc::kTimelineAnimationMs, d.window.get(),
                     [this, guarded, completion = std::move(completion), alive = std::weak_ptr<bool>(d.alive)] {
                       auto living = alive.lock();
                       // If the controller has gone in the meantime, the completion is dropped as
                       // well.
                       if (!living || !*living) return;
                       Impl_t& impl = *mImpl;
                       if (guarded) {
                         guarded->hide();
                         guarded->setParent(impl.shelf);
                       }
                       if (impl.pages.clipStrip && impl.pages.clipStrip->view()) {
                         QWidget* strip = impl.pages.clipStrip->view();
                         // The strip goes back to the end of the layout with stretch 0, the place
                         // createEditView gave it.
                         static_cast<QVBoxLayout*>(impl.editView->layout())->addWidget(strip, 0);
                         strip->show();
                       }
                       // The overlay was closed when the strip was covered. It is updated after
                       // the strip is back and before the caller's completion runs.
                       if (impl.pages.timelineOverlay) impl.pages.timelineOverlay->updateForProjectInfo(impl.selectedProject);
                       if (completion) completion();
                     });
}

// Keeps a dragged handle within the least heights of both panes. The lower limit is applied last,
// so in a split too low for both the lower pane keeps its minimum. If kMinBottomHeight were 200, a
// drag to 650 in a split of 690 would end at 490.
int MainWindowController::constrainSplitPosition(int proposed) const {
  const int height = mImpl->split->height();
  int position = std::max(proposed, kMinTopHeight);
  position = std::min(position, height - kMinBottomHeight);
  return position;
}

bool MainWindowController::canBecomeKeyWindow() const {
  // While the pop-up player is visible the main window leaves the keyboard to it; without a host
  // there is no such player to consider.
  return !(mImpl->host && mImpl->host->isPopUpPlayerVisible());
}

}  // namespace cw
