/*
 * Builds the bar over the pop-up player and the pair of export and share buttons for the edit
 * page, and turns their clicks into calls on the application delegate. The three command groups
 * are built once; showing one reparents it into the action view and takes the previous one out.
 * The commands that need the movie read it from the playback controller first, then close the
 * player, then pass it on, so the order inside those methods matters. Share clicks build a fresh
 * menu, which is kept as a member while it is open.
 */
#include "CW_PlaybackNavBarViewController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "AK_Qt.h"
#include "CW_PlaybackViewController.h"
#include "CW_SharingServices.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "TY_NameCallbackDialogController.h"
#include "WIN_ResourceString.h"
#include "WIN_SystemInfo.h"

namespace cw_playback_nav_bar {

std::wstring Text(const wchar_t* key) { return win::ResourceString(L"Clipwright", key, __FILE__, __LINE__); }

// Makes a button whose object name is the fixed Latin-1 `name` and whose caption is looked up from
// `key`. The parent owns it. Without a focus policy a click does not move keyboard focus here, so
// a later Space is not taken as another press of the button.
QPushButton* Button(const char* name, const wchar_t* key, QWidget* parent) {
  auto* button = new QPushButton(ak::ToQString(Text(key)), parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

// A margin-free row to hold one set of buttons; the caller adds the buttons to its layout. With a
// null parent it starts as an unowned, hidden top-level widget.
QWidget* Group(const char* name, QWidget* parent) {
  auto* group = new QWidget(parent);
  group->setObjectName(QString::fromLatin1(name));
  auto* layout = new QHBoxLayout(group);
  layout->setContentsMargins(0, 0, 0, 0);
  return group;
}

// Pops the menu up under the button, without a preselected item.
void PopUnder(QMenu* menu, QAbstractButton* button) {
  menu->setActiveAction(nullptr);
  // The point is in the button's own coordinates before mapping: for a button 24 pixels high it is
  // (-1, 28), which leaves a gap of 4 pixels. `popup` returns at once while the menu is still
  // open, so the caller must keep the menu alive.
  menu->popup(button->mapToGlobal(QPoint(-1, button->height() + 4)));
}

}  // namespace cw_playback_nav_bar

namespace cpnb = cw_playback_nav_bar;

struct PlaybackNavBarViewController::Impl_t {
  // Becomes null when a parent deletes the bar first, which the destructor has to allow for.
  QPointer<QWidget> view;
  // The groups not shown have no parent; they are deleted with the bar.
  std::vector<QPointer<QWidget>> groups;
  // Owned here because the menu outlives the click that opened it; the next share click replaces
  // it.
  std::unique_ptr<QMenu> sharingMenu;
};

// Builds the widgets, connects the clicks and shows the first group. The groups must exist before
// the last call here, since that call moves one of them into the action view.
PlaybackNavBarViewController::PlaybackNavBarViewController(QWidget* parent) : mImpl(std::make_unique<Impl_t>()) {
  auto* view = new QWidget(parent);
  view->setObjectName(QStringLiteral("PlaybackNavBar"));
  view->setAutoFillBackground(true);
  mImpl->view = view;
  auto* layout = new QHBoxLayout(view);
  layout->setContentsMargins(8, 4, 8, 4);
  mCloseButton = cpnb::Button("closeButton", L"close", view);
  mTitle = new QLabel(view);
  mTitle->setObjectName(QStringLiteral("titleField"));
  mActionView = new QWidget(view);
  mActionView->setObjectName(QStringLiteral("actionView"));
  auto* actionLayout = new QHBoxLayout(mActionView);
  actionLayout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(mCloseButton);
  layout->addWidget(mTitle, 1);
  layout->addWidget(mActionView);

  // The groups are made without a parent, because being a child of the action view is what marks a
  // group as the one shown.
  mProjectControls = cpnb::Group("projectControls", nullptr);
  mProjectEditButton = cpnb::Button("projectEditButton", L"edit", mProjectControls);
  mProjectExportButton = cpnb::Button("projectExportButton", L"export", mProjectControls);
  mProjectShareButton = cpnb::Button("projectShareButton", L"upload_share", mProjectControls);
  for (QWidget* button : {mProjectEditButton, mProjectExportButton, mProjectShareButton})
    mProjectControls->layout()->addWidget(button);
  mRawMovieControls = cpnb::Group("rawMovieControls", nullptr);
  mRawMovieCreateVideo = cpnb::Button("rawMovieCreateVideo", L"create_video", mRawMovieControls);
  mRawMovieShareButton = cpnb::Button("rawMovieShareButton", L"upload_share", mRawMovieControls);
  for (QWidget* button : {mRawMovieCreateVideo, mRawMovieShareButton}) mRawMovieControls->layout()->addWidget(button);
  mEditModeControls = cpnb::Group("editModeControls", nullptr);
  mAddToVideoButton = cpnb::Button("addToVideoButton", L"add_to_video", mEditModeControls);
  mEditModeControls->layout()->addWidget(mAddToVideoButton);
  // Recorded so that the destructor can find the groups that are outside the action view at that
  // time.
  mImpl->groups = {mProjectControls, mRawMovieControls, mEditModeControls};

  QObject::connect(mCloseButton, &QPushButton::clicked, [this] { backClicked(); });
  QObject::connect(mAddToVideoButton, &QPushButton::clicked, [this] { addToVideoClicked(); });
  QObject::connect(mProjectEditButton, &QPushButton::clicked, [this] { editClicked(); });
  QObject::connect(mProjectExportButton, &QPushButton::clicked, [this] { exportClicked(); });
  QObject::connect(mProjectShareButton, &QPushButton::clicked, [this] { uploadVideoClicked(); });
  QObject::connect(mRawMovieCreateVideo, &QPushButton::clicked, [this] { createVideoClicked(); });
  QObject::connect(mRawMovieShareButton, &QPushButton::clicked, [this] { uploadVideoClicked(); });

  // Loading the bar: an empty title and the library-clip group.
  mTitle->clear();
  showRawMovieControls();
}

// Deletes what no parent would delete. The group in the action view goes with the bar's view, and
// the others, having no parent, are deleted one by one. The view itself is left to its parent when
// it has one.
PlaybackNavBarViewController::~PlaybackNavBarViewController() {
  mImpl->sharingMenu.reset();
  for (const QPointer<QWidget>& group : mImpl->groups) {
    if (group && !group->parent()) delete group.data();
  }
  if (mImpl->view && !mImpl->view->parent()) delete mImpl->view.data();
}

QWidget* PlaybackNavBarViewController::view() const { return mImpl->view.data(); }
QMenu* PlaybackNavBarViewController::sharingMenu() const { return mImpl->sharingMenu.get(); }

void PlaybackNavBarViewController::showRawMovieControls() { updateActionView(mRawMovieControls); }
void PlaybackNavBarViewController::showProjectControls() { updateActionView(mProjectControls); }
void PlaybackNavBarViewController::showEditModeRawMovieControls() { updateActionView(mEditModeControls); }
void PlaybackNavBarViewController::setTitle(const std::wstring& title) { mTitle->setText(ak::ToQString(title)); }

QWidget* PlaybackNavBarViewController::activeActionView() const {
  // The action view's layout is also among its children, so the cast skips it; the first child
  // that is a widget is the group shown.
  for (QObject* child : mActionView->children()) {
    if (auto* widget = qobject_cast<QWidget*>(child)) return widget;
  }
  return nullptr;
}

// Takes the current group out before putting the new one in, so the action view holds one group at
// most. Passing null leaves it empty, and passing the group already shown takes it out and puts it
// back.
void PlaybackNavBarViewController::updateActionView(QWidget* group) {
  if (QWidget* active = activeActionView()) {
    mActionView->layout()->removeWidget(active);
    active->hide();
    active->setParent(nullptr);
  }
  if (!group) return;
  group->setParent(mActionView);
  mActionView->layout()->addWidget(group);
  // Changing a widget's parent hides it in Qt, so it must be shown again explicitly.
  group->show();
}

// Tells the shown group by its parent rather than by a separate state variable, so it cannot
// disagree with what updateActionView did.
QAbstractButton* PlaybackNavBarViewController::activeShareButtonView() const {
  if (mRawMovieControls->parent() == mActionView) return mRawMovieShareButton;
  if (mProjectControls->parent() == mActionView) return mProjectShareButton;
  return nullptr;
}

// Null when no controller was set, as well as when the controller has no movie; the callers' casts
// then give null too.
std::shared_ptr<MovieInfo> PlaybackNavBarViewController::movie() const {
  return mPlaybackController ? mPlaybackController->movieInfo() : nullptr;
}

void PlaybackNavBarViewController::closePlayer() {
  if (cw::AppDelegateIntf_t* app = cw::AppDelegate()) app->closePopUpPlayer();
}

void PlaybackNavBarViewController::backClicked() { closePlayer(); }

void PlaybackNavBarViewController::createVideoClicked() {
  // The shared pointer is taken before the player closes, so the movie stays alive and known
  // whatever the controller holds afterwards.
  const std::shared_ptr<MovieInfo> info = movie();
  closePlayer();
  auto clip = std::dynamic_pointer_cast<RawMovieInfo>(info);
  if (!clip) {
    win::Log("WARNING: tried to create a video out of a non-rawmovie!");
    return;
  }
  cw::AppDelegateIntf_t* app = cw::AppDelegate();
  TYNameCallbackDialogController dialog(app ? app->mainWindow() : nullptr);
  dialog.modalPromptForName(clip->name(), cpnb::Text(L"new_video_name"), cpnb::Text(L"create_video"), clip,
                            [](const std::shared_ptr<void>& named, const std::optional<std::wstring>& name) {
                              // The delegate is fetched again when the answer comes. An empty
                              // optional means that no name was given, and then no project is
                              // created; the test does not look at the text itself.
                              cw::AppDelegateIntf_t* delegate = cw::AppDelegate();
                              if (!name || !delegate) return;
                              delegate->createAndEditNewProjectWithRawMovie(
                                  std::static_pointer_cast<RawMovieInfo>(named), *name);
                            });
}

void PlaybackNavBarViewController::addToVideoClicked() {
  // Read before closing, as in createVideoClicked. A movie that is not a library clip is dropped
  // without a log entry, but the player has closed by then.
  const std::shared_ptr<MovieInfo> info = movie();
  closePlayer();
  cw::AppDelegateIntf_t* app = cw::AppDelegate();
  auto clip = std::dynamic_pointer_cast<RawMovieInfo>(info);
  if (app && clip) app->addRawMovieToEditedProject(clip);
}

void PlaybackNavBarViewController::editClicked() {
  const std::shared_ptr<MovieInfo> info = movie();
  closePlayer();
  cw::AppDelegateIntf_t* app = cw::AppDelegate();
  // Only a project can be edited; for any other movie the cast gives null and closing the player
  // is the sole effect.
  auto project = std::dynamic_pointer_cast<ProjectInfo>(info);
  if (app && project) app->editProject(project);
}

void PlaybackNavBarViewController::exportClicked() {
  // Unlike the other commands, this one hands over no movie: the export call takes no argument.
  closePlayer();
  if (cw::AppDelegateIntf_t* app = cw::AppDelegate()) app->exportToComputer();
}

void PlaybackNavBarViewController::uploadVideoClicked() {
  // The group shown decides the menu. For a project the menu is built from the services alone; for
  // a library clip it also gets a callback that brings the chosen service back to uploadRawMovie.
  // With neither group shown there is no share button, and nothing opens.
  QAbstractButton* button = activeShareButtonView();
  if (button == mProjectShareButton) {
    mImpl->sharingMenu = app::MenuForSharingServices(app::SupportedSharingServices());
  } else if (button == mRawMovieShareButton) {
    mImpl->sharingMenu =
        app::MenuForSharingServices(app::SupportedSharingServices(), [this](int64_t type) { uploadRawMovie(type); });
  } else {
    return;
  }
  cpnb::PopUnder(mImpl->sharingMenu.get(), button);
}

void PlaybackNavBarViewController::uploadRawMovie(int64_t sharingService) {
  // Runs when a service is picked, so it uses the movie shown at that moment, not the one shown
  // when the menu opened. The clip is fetched here, before the other overload closes the player.
  auto clip = std::dynamic_pointer_cast<RawMovieInfo>(movie());
  if (!clip) {
    win::Log("WARNING: tried to share a video out of a non-rawmovie!");
    return;
  }
  uploadRawMovie(clip, sharingService);
}

// Closes the player first, even for a service that the switch does not know; that case is then
// just logged. Without a delegate a known service does nothing.
void PlaybackNavBarViewController::uploadRawMovie(const std::shared_ptr<RawMovieInfo>& clip, int64_t sharingService) {
  closePlayer();
  cw::AppDelegateIntf_t* app = cw::AppDelegate();
  switch (sharingService) {
    case app::kSharingServiceYouTube:
      if (app) app->uploadRawMovieToYouTube(clip);
      break;
    case app::kSharingServiceYouku:
      if (app) app->uploadRawMovieToYouku(clip);
      break;
    case app::kSharingServiceFacebook:
      if (app) app->uploadRawMovieToFacebook(clip);
      break;
    case app::kSharingServiceVimeo:
      if (app) app->uploadRawMovieToVimeo(clip);
      break;
    default:
      win::Log(
          "WARNING PlaybackNavBarViewController::uploadRawMovie Trying to upload to a sharing service not supported");
  }
}

// ---- EditActionViewController ----

struct EditActionViewController::Impl_t {
  QPointer<QWidget> view;
  std::unique_ptr<QMenu> sharingMenu;
};

// Builds the two buttons in a view that belongs to `parent` if one is given, and otherwise to this
// object.
EditActionViewController::EditActionViewController(QWidget* parent) : mImpl(std::make_unique<Impl_t>()) {
  auto* view = new QWidget(parent);
  view->setObjectName(QStringLiteral("EditActionView"));
  mImpl->view = view;
  auto* layout = new QHBoxLayout(view);
  layout->setContentsMargins(0, 0, 0, 0);
  mExportButton = cpnb::Button("exportButton", L"export", view);
  mShareButton = cpnb::Button("shareButton", L"upload_share", view);
  layout->addWidget(mExportButton);
  layout->addWidget(mShareButton);
  QObject::connect(mExportButton, &QPushButton::clicked, [this] { exportClicked(); });
  QObject::connect(mShareButton, &QPushButton::clicked, [this] { videoUploadClicked(); });
  // Laid out at once, so that the navigation bar receives it at its final size.
  view->adjustSize();
}

EditActionViewController::~EditActionViewController() {
  mImpl->sharingMenu.reset();
  // A view placed into another widget is left to that widget; QPointer covers the case where it
  // has already been deleted.
  if (mImpl->view && !mImpl->view->parent()) delete mImpl->view.data();
}

QWidget* EditActionViewController::view() const { return mImpl->view.data(); }
QMenu* EditActionViewController::sharingMenu() const { return mImpl->sharingMenu.get(); }

void EditActionViewController::exportClicked() {
  if (cw::AppDelegateIntf_t* app = cw::AppDelegate()) app->exportToComputer();
}

void EditActionViewController::videoUploadClicked() {
  // Uses the menu form without a callback, like the project share button, and replaces the menu of
  // the previous click. The menu is stored before it is popped up because it must outlive this
  // call.
  mImpl->sharingMenu = app::MenuForSharingServices(app::SupportedSharingServices());
  cpnb::PopUnder(mImpl->sharingMenu.get(), mShareButton);
}
