// The clip library page's actions on one clip item: playing it, making a project from it,
// adding it to the edited project, renaming it, showing its movie in the file manager and
// saving a copy of its GPS log, with the item's context menu that offers them. Every action
// loads the clip record afresh from the item's record file, so it sees the stored state.
#include <QCursor>
#include <QDate>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QTimeZone>
#include <QWidget>

#include <cmath>

#include "AK_Alert.h"
#include "AK_Error.h"
#include "AK_Qt.h"
#include "AK_Workspace.h"
#include "BASE_FileManager.h"
#include "BASE_Utf.h"
#include "CW_ClipLibraryItem.h"
#include "CW_ClipLibraryViewController.h"
#include "CW_PlaybackInterfaces.h"
#include "CW_SharingServices.h"
#include "FND_RunLoop.h"
#include "GUI_SmartAlert.h"
#include "PROJECT_ProjectActionManager.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "TY_NameCallbackDialogController.h"
#include "WIN_ResourceString.h"
#include "WIN_SystemInfo.h"

namespace cw_clip_library_item_actions {

// The texts come from the "Clipwright" table by key. The second overload hands one value along for
// the text, as showInFinderForItem does with the path of the movie it could not find.
std::wstring Text(const wchar_t* key) { return win::ResourceString(L"Clipwright", key, __FILE__, __LINE__); }
std::wstring Text(const wchar_t* key, const std::wstring& p0) {
  return win::ResourceString(L"Clipwright", key, __FILE__, __LINE__, p0);
}

// The extension of a path without its dot ("" when none).
std::wstring Extension(const std::wstring& path) {
  // suffix() takes what follows the last dot of the file name and keeps its case: "ride.tar.gz"
  // gives "gz", "ride.GPX" gives "GPX". The caller therefore has to ignore case when it compares
  // extensions.
  const QFileInfo info(ak::ToQString(path));
  return ak::ToWString(info.suffix());
}

// Whether something that is no folder is at the path.
bool IsFile(const std::wstring& path) {
  // QFileInfo follows symbolic links, so a link to a movie counts as a file, while a link whose
  // target is gone counts as nothing there.
  const QFileInfo info(ak::ToQString(path));
  return info.exists() && !info.isDir();
}

}  // namespace cw_clip_library_item_actions

namespace cwlia = cw_clip_library_item_actions;

// ---- What the application does for the actions, when it does not say otherwise ----

void ClipLibraryHostIntf_t::playRawMovie(const std::shared_ptr<RawMovieInfo>&) {
  // These defaults let an application override just the parts it has. They write a warning and
  // return, so an action without a receiver leaves a trace in the log and changes nothing.
  win::Log(L"WARNING: ClipLibraryHostIntf_t::playRawMovie: no player");
}
void ClipLibraryHostIntf_t::alertForMissingRawMovieFile(const std::shared_ptr<RawMovieInfo>& info) {
  win::Log(L"WARNING: ClipLibraryHostIntf_t::alertForMissingRawMovieFile: the movie of " +
           (info ? info->moviePath() : std::wstring()) + L" is missing");
}
void ClipLibraryHostIntf_t::createAndEditNewProjectWithRawMovie(const std::shared_ptr<RawMovieInfo>&,
                                                                const std::wstring& name) {
  win::Log(L"WARNING: ClipLibraryHostIntf_t::createAndEditNewProjectWithRawMovie: no video gallery for " + name);
}
void ClipLibraryHostIntf_t::addRawMovieToEditedProject(const std::shared_ptr<RawMovieInfo>&) {
  win::Log(L"WARNING: ClipLibraryHostIntf_t::addRawMovieToEditedProject: no edited project");
}
// Null stands for "no project in the clip strip": renameRawMovieForItem then skips both the
// project and the reload of the strip.
std::shared_ptr<ProjectInfo> ClipLibraryHostIntf_t::clipStripProjectInfo() { return nullptr; }
void ClipLibraryHostIntf_t::reloadClipStrip() {}
void ClipLibraryHostIntf_t::showInfoForRawMovie(const std::shared_ptr<RawMovieInfo>&) {
  win::Log(L"WARNING: ClipLibraryHostIntf_t::showInfoForRawMovie: no clip information window");
}
// With null here, PromptWindow falls back to the window that holds the page.
QWidget* ClipLibraryHostIntf_t::mainWindow() { return nullptr; }

// ---- Hit test and playing ----

std::optional<size_t> ClipLibraryViewController::LastFrameContainingPoint(const std::vector<ak::Rect_t>& frames,
                                                                          const ak::Point_t& point) {
  // Both edges of a frame count as inside, so a point on a shared border lies in two frames, and
  // the later one wins because the loop runs on after a hit. With frames from x 0 to 176 and 176
  // to 352, a point at x 176 gives index 1. No hit leaves the result empty.
  std::optional<size_t> hit;
  for (size_t i = 0; i < frames.size(); ++i) {
    const ak::Rect_t& frame = frames[i];
    if (frame.MinX() <= point.x && point.x <= frame.MaxX() && frame.MinY() <= point.y && point.y <= frame.MaxY()) {
      hit = i;
    }
  }
  return hit;
}

std::shared_ptr<ClipLibraryItem> ClipLibraryViewController::clipLibraryItemAtPos(const ak::Point_t& screenPoint) const {
  if (!mClipCollectionView || !mClipCollectionView->view()) return nullptr;
  const QWidget* grid = mClipCollectionView->view();
  std::vector<ak::Rect_t> frames;
  // The smaller of the two counts keeps each index valid for the item list as well as for the
  // grid, should one be longer than the other.
  const size_t count = std::min(mClipItems.size(), mClipCollectionView->count());
  for (size_t i = 0; i < count; ++i) {
    // A cell's frame is in the grid's own coordinates. It goes through the window to the screen,
    // since the click location arrives as a screen point and the two must share one system before
    // they are compared.
    frames.push_back(ak::ConvertWindowRectToScreen(
        grid->window(), ak::ConvertRectToWindow(grid, mClipCollectionView->frameForItemAtIndex(i))));
  }
  const std::optional<size_t> hit = LastFrameContainingPoint(frames, screenPoint);
  return hit ? mClipItems[*hit] : nullptr;
}

// The record is read again instead of trusting the item's flag, which may be stale when the movie
// was moved or deleted since the item was made. Both outcomes write the flag back before the host
// is called, so the hover image already matches when the player or the alert appears.
void ClipLibraryViewController::clipLibraryClickedAtPos(const ak::Point_t& screenPoint) {
  const std::shared_ptr<ClipLibraryItem> item = clipLibraryItemAtPos(screenPoint);
  if (!item) return;
  const std::shared_ptr<RawMovieInfo> info = RawMovieInfo::initWithInfoFile(item->rawMovieInfoURL());
  if (!info) {
    win::Log(L"WARNING: ClipLibraryViewController::clipLibraryClickedAtPos: cannot read the record " +
             item->rawMovieInfoURL());
    return;
  }
  if (info->movieExists()) {
    item->setRawMovieFileExists(true);
    if (mHost) mHost->playRawMovie(info);
  } else {
    item->setRawMovieFileExists(false);
    if (mHost) mHost->alertForMissingRawMovieFile(info);
  }
}

// ---- Projects ----

QWidget* ClipLibraryViewController::PromptWindow() const {
  // The main window is preferred as parent for the name dialogs; the page's own window serves when
  // there is no host or the host names none. The result can still be null when the page has no
  // view.
  QWidget* main = mHost ? mHost->mainWindow() : nullptr;
  return main ? main : SheetWindow();
}

void ClipLibraryViewController::createProjectForItem(const ClipLibraryItem& item) {
  const std::shared_ptr<RawMovieInfo> info = RawMovieInfo::initWithInfoFile(item.rawMovieInfoURL());
  if (!info) {
    win::Log(L"WARNING: ClipLibraryViewController::createProjectForItem: cannot read the record " +
             item.rawMovieInfoURL());
    return;
  }
  TYNameCallbackDialogController dialog(PromptWindow());
  // The callback holds the host pointer itself and not the page, because creating the project
  // needs nothing from the page once the name is known. No name means that nothing is created.
  ClipLibraryHostIntf_t* host = mHost;
  dialog.modalPromptForName(info->name(), cwlia::Text(L"new_video_name"), cwlia::Text(L"create_video"), info,
                            [host](const std::shared_ptr<void>& named, const std::optional<std::wstring>& name) {
                              if (!name || !host) return;
                              // The record went into the prompt as an untyped pointer and comes
                              // back the same way. The cast is valid because `info` was passed as
                              // a shared_ptr<RawMovieInfo>; the two places have to change
                              // together.
                              host->createAndEditNewProjectWithRawMovie(std::static_pointer_cast<RawMovieInfo>(named),
                                                                        *name);
                            });
}

void ClipLibraryViewController::addRawMovieForItemToEditedProject(const ClipLibraryItem& item) {
  const std::shared_ptr<RawMovieInfo> info = RawMovieInfo::initWithInfoFile(item.rawMovieInfoURL());
  if (!info) {
    win::Log(L"WARNING: ClipLibraryViewController::addRawMovieForItemToEditedProject: cannot read the record " +
             item.rawMovieInfoURL());
    return;
  }
  if (mHost) mHost->addRawMovieToEditedProject(info);
}

// ---- Renaming ----

void ClipLibraryViewController::renameRawMovieForItem(const std::shared_ptr<ClipLibraryItem>& item) {
  if (!item) return;
  TYNameCallbackDialogController dialog(PromptWindow());
  // The weak pointer covers both ends of the page's life: it cannot be locked once the flag is
  // gone, and the flag itself reads false as soon as the destructor has started. The callback
  // touches `this` after both tests have passed.
  std::weak_ptr<bool> alive = mAlive;
  dialog.modalPromptForName(item->title(), cwlia::Text(L"new_name"), cwlia::Text(L"rename_clip"), item,
                            [this, alive](const std::shared_ptr<void>& named, const std::optional<std::wstring>& name) {
                              auto living = alive.lock();
                              if (!living || !*living) return;
                              renameRawMovieForItem(std::static_pointer_cast<ClipLibraryItem>(named), name);
                            });
}

void ClipLibraryViewController::renameRawMovieForItem(const std::shared_ptr<ClipLibraryItem>& item,
                                                      const std::optional<std::wstring>& name) {
  // This overload does the renaming, the one above asks for the name. An absent name ends it
  // before the record is read or anything is changed.
  if (!item || !name) return;
  const std::shared_ptr<RawMovieInfo> info = RawMovieInfo::initWithInfoFile(item->rawMovieInfoURL());
  if (!info) {
    win::Log(L"WARNING: ClipLibraryViewController::renameRawMovieForItem: cannot read the record " +
             item->rawMovieInfoURL());
    return;
  }
  info->setName(*name);
  // The action manager keeps the record file as it was for undo, then writes it.
  if (ActionManager* manager = mHost ? mHost->actionManager() : nullptr) {
    manager->didUpdateRawMovieInfo(info, cwlia::Text(L"action_clip_rename_undo"),
                                   cwlia::Text(L"action_clip_rename_redo"));
  } else {
    win::Log(L"WARNING: ClipLibraryViewController::renameRawMovieForItem: no action manager; the record is saved "
             L"without an undo step");
    info->serialize();
  }
  // The record changed above is a fresh copy from disk, not the object in the page's list. Without
  // this loop the list would keep the old name, and the next choice of a folder would build its
  // items with the old title.
  for (const auto& record : mRawMovieInfos) {
    if (record && record->infoPath() == info->infoPath()) record->setName(*name);
  }
  item->setTitle(*name);
  if (mClipCollectionView) {
    // Cells read the title when they paint, so they are asked to repaint after setTitle. Cells
    // outside the visible part may have no widget, hence the null test.
    for (size_t i = 0; i < mClipCollectionView->count(); ++i) {
      if (QWidget* cell = mClipCollectionView->itemAtIndex(i)->view()) cell->update();
    }
  }
  if (mHost) {
    if (const std::shared_ptr<ProjectInfo> project = mHost->clipStripProjectInfo()) {
      // The project takes over the new name first; the strip is reloaded after that, so that it
      // draws the changed project.
      project->rawMovieInfoRenamed(info);
      mHost->reloadClipStrip();
    }
  }
}

// ---- The movie in the file manager ----

void ClipLibraryViewController::showInFinderForItem(const ClipLibraryItem& item) {
  const std::shared_ptr<RawMovieInfo> info = RawMovieInfo::initWithInfoFile(item.rawMovieInfoURL());
  if (!info) {
    win::Log(L"WARNING: ClipLibraryViewController::showInFinderForItem: cannot read the record " +
             item.rawMovieInfoURL());
    return;
  }
  const std::wstring movie = info->moviePath();
  // The movie is looked up once more here, although the menu entry has already checked it: this
  // method can also be called directly, and a folder at the movie's path does not count as the
  // movie.
  if (cwlia::IsFile(movie)) {
    ak::ActivateFileViewerSelectingUrls({movie});
    return;
  }
  auto alert = ak::Alert_t::MakeLegacy(cwlia::Text(L"this_clips_movie_file_is_missing"), std::nullopt, std::nullopt,
                                       std::nullopt, cwlia::Text(L"param_could_not_be_found", movie));
  alert->beginSheetModalForWidget(SheetWindow(), [](long) {});
}

// ---- A copy of the GPS log ----

std::wstring ClipLibraryViewController::ProposedGpsLogFileName(const std::wstring& moviePath,
                                                               std::optional<double> creationDate,
                                                               const std::wstring& extension) {
  // completeBaseName drops just the last extension. "ride.v2.mp4" recorded on 1 June 2015 and a
  // log of type "gpx" give "ride.v2_2015-06-01.gpx". Without a usable date the part after the
  // underscore is empty: "ride.v2_.gpx".
  const std::wstring base = ak::ToWString(QFileInfo(ak::ToQString(moviePath)).completeBaseName());
  std::wstring date;
  if (creationDate && std::isfinite(*creationDate)) {
    // The date counts seconds since 1970 and Qt wants milliseconds. Rounding down, not toward
    // zero, keeps times before 1970 in the right millisecond. The isfinite test has to come first,
    // as converting an infinite or NaN value to an integer is undefined.
    const auto milliseconds = static_cast<qint64>(std::floor(*creationDate * 1000.0));
    date = ak::ToWString(QDateTime::fromMSecsSinceEpoch(milliseconds, QTimeZone::systemTimeZone())
                             .toString(QStringLiteral("yyyy-MM-dd")));
  }
  return base + L"_" + date + L"." + extension;
}

bool ClipLibraryViewController::copyGpsLogToPath(const std::wstring& logPath, const std::wstring& destination) {
  std::string failure;
  // The result tells whether the copy was written. On failure the reason in `failure` becomes the
  // alert's text, and the method returns false before that alert is shown.
  if (base::file::platform::CopyItem(base::string::ToUtf8(logPath), base::string::ToUtf8(destination), &failure)) return true;
  ak::Error_t error;
  error.domain = L"NSCocoaErrorDomain";
  error.code = 516;  // the file could not be written
  error.localizedDescription = base::string::FromUtf8(failure);
  std::weak_ptr<bool> alive = mAlive;
  // Shown once the save dialog has closed.
  fnd::RunLoop_t::Main().Post([this, alive, error] {
    auto living = alive.lock();
    if (!living || !*living) return;
    NSAlertGUIAdditions::gui_alertWithError(&error)->beginSheetModalForWidget(SheetWindow(), [](long) {});
  });
  return false;
}

void ClipLibraryViewController::exportGpsLogForItem(const ClipLibraryItem& item) {
  const std::shared_ptr<RawMovieInfo> info = RawMovieInfo::initWithInfoFile(item.rawMovieInfoURL());
  if (!info) return;
  const std::wstring log = info->gpsFileUrl();
  if (log.empty()) {
    win::Log(L"WARNING: ClipLibraryViewController::exportGpsLogForItem: the clip has no GPS log " +
             item.rawMovieInfoURL());
    return;
  }
  const std::wstring extension = cwlia::Extension(log);
  // open() returns at once, so the panel lives on the heap and deletes itself when it closes. The
  // handler below therefore holds the log's path and extension as copies.
  auto* panel = new QFileDialog(SheetWindow());
  panel->setObjectName(QStringLiteral("SaveGpsLogPanel"));
  panel->setAttribute(Qt::WA_DeleteOnClose);
  // Window-modal needs a parent window to block; without one the panel blocks the whole
  // application instead.
  panel->setWindowModality(SheetWindow() ? Qt::WindowModal : Qt::ApplicationModal);
  panel->setAcceptMode(QFileDialog::AcceptSave);
  panel->setFileMode(QFileDialog::AnyFile);
  // The copy never replaces a file, so the dialog does not offer to.
  panel->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
  panel->setNameFilter(QStringLiteral("*.") + ak::ToQString(extension));
  panel->setDefaultSuffix(ak::ToQString(extension));
  panel->selectFile(ak::ToQString(ProposedGpsLogFileName(info->moviePath(), info->movieCreationDate(), extension)));
  std::weak_ptr<bool> alive = mAlive;
  QObject::connect(panel, &QFileDialog::fileSelected, [this, alive, log, extension](const QString& chosen) {
    auto living = alive.lock();
    if (!living || !*living || chosen.isEmpty()) return;
    // Only the log's own type is allowed: a name of another type gets the log's extension, so
    // the confirmed save still writes the copy ("ride.txt" becomes "ride.txt.gpx").
    QString file = chosen;
    const QString wanted = ak::ToQString(extension);
    // The comparison ignores case, so "ride.GPX" stays as typed for a "gpx" log. A log without an
    // extension leaves the chosen name alone.
    if (!wanted.isEmpty() && QFileInfo(file).suffix().compare(wanted, Qt::CaseInsensitive) != 0) {
      file += QStringLiteral(".") + wanted;
    }
    copyGpsLogToPath(log, ak::ToWString(file));
  });
  panel->open();
}

// ---- The item's context menu ----

std::unique_ptr<QMenu> ClipLibraryViewController::itemMenuForContextClickAt(const ak::Point_t& screenPoint) {
  auto menu = std::make_unique<QMenu>();
  menu->setTitle(QStringLiteral("Contextual Menu"));
  const std::shared_ptr<ClipLibraryItem> item = clipLibraryItemAtPos(screenPoint);
  // A click beside the cells gives a menu without entries; the caller tests for that and shows
  // nothing.
  if (!item) return menu;
  std::weak_ptr<bool> alive = mAlive;
  // Each entry runs only while the page lives.
  auto add = [&menu, alive](const std::wstring& title, std::function<void()> action) {
    QAction* entry = menu->addAction(ak::ToQString(title));
    // The entry owns its action, and the actions below hold the item by shared_ptr. The item thus
    // stays valid even if the grid gets another list while the menu is open.
    QObject::connect(entry, &QAction::triggered, [alive, action = std::move(action)] {
      if (auto living = alive.lock(); living && *living) action();
    });
  };
  // Adding, creating and showing first look at the movie: a missing one is reported by the
  // application instead.
  auto whenMovieThere = [this, item](std::function<void()> action) {
    // The outer call wraps the action, the inner function runs when the entry is chosen. The movie
    // is looked up at that moment and not when the menu was built, and the refresh also updates
    // the item's hover image.
    return [this, item, action = std::move(action)] {
      item->refreshRawMovieFileExists();
      if (item->rawMovieFileExists()) {
        action();
      } else if (mHost) {
        mHost->alertForMissingRawMovieFile(RawMovieInfo::initWithInfoFile(item->rawMovieInfoURL()));
      }
    };
  };
  if (mHost && mHost->isInEditMode()) {
    add(cwlia::Text(L"add_to_video"), whenMovieThere([this, item] { addRawMovieForItemToEditedProject(*item); }));
  } else {
    add(cwlia::Text(L"create_video"), whenMovieThere([this, item] { createProjectForItem(*item); }));
  }
  menu->addSeparator();
  add(cwlia::Text(L"play"), [this, item] {
    if (mHost) mHost->playRawMovie(RawMovieInfo::initWithInfoFile(item->rawMovieInfoURL()));
  });
  add(cwlia::Text(L"rename"), [this, item] { renameRawMovieForItem(item); });
  add(cwlia::Text(L"delete"), [this, item] {
    item->refreshRawMovieFileExists();
    deleteRawMovieForItem(*item);
  });
  menu->addSeparator();
  // These entries are made by the sharing code and do not pass through `add`, so the handler tests
  // the page's flag itself.
  std::unique_ptr<QMenu> share = app::MenuForSharingServices(app::SupportedSharingServices(), [alive, item](int64_t type) {
    auto living = alive.lock();
    if (!living || !*living) return;
    uploadRawMovie(RawMovieInfo::initWithInfoFile(item->rawMovieInfoURL()), type);
  });
  share->setTitle(ak::ToQString(cwlia::Text(L"upload_share")));
  QMenu* submenu = share.release();
  // setParent with a parent alone would clear the window flags and turn the popup into a plain
  // child widget, so the menu's own flags are passed again. The parent then owns the submenu,
  // which is why release() gave it up just before.
  submenu->setParent(menu.get(), submenu->windowFlags());
  menu->addMenu(submenu);
  if (item->hasGpsTrack()) add(cwlia::Text(L"save_gps_log"), [this, item] { exportGpsLogForItem(*item); });
  menu->addSeparator();
  add(cwlia::Text(L"show_in_finder"), whenMovieThere([this, item] { showInFinderForItem(*item); }));
  add(win::ResourceString(L"Tessy", L"get_info", __FILE__, __LINE__), [this, item] {
    if (mHost) mHost->showInfoForRawMovie(RawMovieInfo::initWithInfoFile(item->rawMovieInfoURL()));
  });
  return menu;
}

void ClipLibraryViewController::uploadRawMovie(const std::shared_ptr<RawMovieInfo>& info, int64_t sharingServiceType) {
  cw::AppDelegateIntf_t* delegate = cw::AppDelegate();
  if (!delegate || !info) return;
  // The popup player is closed before the service is chosen, so it also closes for a type that is
  // not handled; such a type ends in the warning.
  delegate->closePopUpPlayer();
  switch (sharingServiceType) {
    case app::kSharingServiceYouTube: delegate->uploadRawMovieToYouTube(info); break;
    case app::kSharingServiceYouku: delegate->uploadRawMovieToYouku(info); break;
    case app::kSharingServiceFacebook: delegate->uploadRawMovieToFacebook(info); break;
    case app::kSharingServiceVimeo: delegate->uploadRawMovieToVimeo(info); break;
    default:
      win::Log(L"WARNING uploadRawMovie:sharingService: Trying to upload to a sharing service not supported");
      break;
  }
}
