/*
 * Leads the user from a missing movie file to a relinked clip record, or to taking the clip out of
 * its project. An alert's answer opens a file panel, the chosen file is checked by hash against
 * the record, and a mismatch raises a second alert that can reopen the panel, so the loop runs
 * until a file matches or the user cancels. No step waits for the user: each continues in a
 * callback that holds the record by shared pointer and first checks the shared `mAlive` flag,
 * since the recovery object may be gone by then.
 */
#include "CW_MissingClipRecovery.h"

#include <QFileDialog>
#include <QFileInfo>

#include <string>

#include "AK_Alert.h"
#include "AK_Qt.h"
#include "CW_ClipLibraryViewController.h"
#include "FND_RunLoop.h"
#include "NOTIFICATION_Center.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ProjectActionManager.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "WIN_ResourceString.h"
#include "WIN_SystemInfo.h"

namespace cw_missing_clip_recovery {

std::wstring Text(const wchar_t* key) { return win::ResourceString(L"Clipwright", key, __FILE__, __LINE__); }

}  // namespace cw_missing_clip_recovery

namespace cwmcr = cw_missing_clip_recovery;

MissingClipRecoveryHostIntf_t::~MissingClipRecoveryHostIntf_t() = default;

MissingClipRecovery::MissingClipRecovery(MissingClipRecoveryHostIntf_t& host)
    : mHost(host), mAlive(std::make_shared<bool>(true)) {}

// Callbacks hold the flag weakly, so after this either the lock fails or the value reads false,
// and they return before touching `this`.
MissingClipRecovery::~MissingClipRecovery() { *mAlive = false; }

void MissingClipRecovery::alertForMissingRawMovieFile(const std::shared_ptr<RawMovieInfo>& info) {
  alertForMissingRawMovieFile(info, nullptr, nullptr);
}

void MissingClipRecovery::alertForMissingClip(const std::shared_ptr<ClipInfo>& clip,
                                              const std::shared_ptr<ProjectInfo>& project) {
  // A null clip passes on a null record, which ends in the logged warning without an alert.
  alertForMissingRawMovieFile(clip ? clip->rawMovieInfo() : nullptr, clip, project);
}

void MissingClipRecovery::alertForMissingRawMovieFile(const std::shared_ptr<RawMovieInfo>& info,
                                                      const std::shared_ptr<ClipInfo>& clip,
                                                      const std::shared_ptr<ProjectInfo>& project) {
  if (!info) {
    win::Log(L"WARNING alertForMissingRawMovieFile:inClip:inProject: no clip record");
    return;
  }
  // The remove button needs both clip and project; with only a record, the alert offers just
  // browse and cancel.
  const bool inProject = clip && project;
  auto alert = ak::Alert_t::MakeLegacy(
      info->movieFileName(), cwmcr::Text(L"browse"), cwmcr::Text(L"cancel"),
      inProject ? std::optional<std::wstring>(cwmcr::Text(L"remove_from_project")) : std::nullopt,
      cwmcr::Text(L"the_clip_is_missing_would_you_like_to_locate_it"));
  std::weak_ptr<bool> alive = mAlive;
  alert->beginSheetModalForWidget(mHost.mainWindow(), [this, alive, info, clip, project](long answer) {
    auto living = alive.lock();
    if (!living || !*living) return;
    if (answer == ak::kAlertDefaultReturn) {
      locateMissingClipDialog(info);
    } else if (answer == ak::kAlertOtherReturn && clip && project) {
      removeClipFromProject(clip, project);
    }
  });
}

void MissingClipRecovery::removeClipFromProject(const std::shared_ptr<ClipInfo>& clip,
                                                const std::shared_ptr<ProjectInfo>& project) {
  if (!clip || !project) return;
  // The clip's start and trimmed duration are read and reported before the removal, while the clip
  // still has its place in the project.
  project->timeRemoved(clip->timeRangeInMovie().start, clip->trimmedDuration());
  project->removeClip(clip);
  // With an action manager the change is handed to it; only without one is the project written
  // directly.
  if (ActionManager* manager = mHost.actionManager()) {
    manager->didUpdateProjectInfo(project);
  } else {
    project->serialize();
  }
  mHost.reloadGallery();
}

void MissingClipRecovery::locateMissingClipDialog(const std::shared_ptr<RawMovieInfo>& info) {
  std::weak_ptr<bool> alive = mAlive;
  // Posted to the main loop, so an alert's answer handler returns before the panel opens.
  fnd::RunLoop_t::Main().Post([this, alive, info] {
    auto living = alive.lock();
    if (!living || !*living) return;
    QWidget* window = mHost.mainWindow();
    auto* panel = new QFileDialog(window);
    panel->setObjectName(QString::fromLatin1(cLocatePanelName));
    // `open()` returns at once, so the panel lives on the heap and deletes itself when closed.
    // Cancelling emits no `fileSelected` and leaves the record as it was.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    QObject::connect(panel, &QFileDialog::fileSelected, [this, alive, info](const QString& file) {
      auto living = alive.lock();
      if (!living || !*living || file.isEmpty()) return;
      relinkToMovieFile(info, ak::ToWString(file));
    });
    panel->open();
  });
}

// Returns true only once the record points at the new file. An unreadable candidate and a
// differing hash are treated alike: the record stays unchanged and the mismatch alert follows. The
// file's name and folder are not compared.
bool MissingClipRecovery::relinkToMovieFile(const std::shared_ptr<RawMovieInfo>& info, const std::wstring& moviePath) {
  if (!info) return false;
  const std::shared_ptr<RawMovieInfo> candidate = RawMovieInfo::initWithMovieFile(moviePath);
  if (!candidate || candidate->hash() != info->hash()) {
    handleMissingClipDoesNotMatch(info);
    return false;
  }
  // Relinked in place: the movie file itself is neither copied nor moved.
  info->setMovieBasePath(candidate->movieBasePath());
  info->setMovieFileName(candidate->movieFileName());
  if (ActionManager* manager = mHost.actionManager()) {
    manager->didUpdateRawMovieInfo(info);
  } else {
    info->serialize();
  }
  // Sent last, so observers that look at the record find the new path already set.
  notification::DefaultCenter().PostNotification(
      ClipLibraryViewController::cRawMovieChanged,
      std::make_shared<RawMovieChangedInfo_t>(info->infoPath(), mHost.notificationSender()));
  return true;
}

void MissingClipRecovery::handleMissingClipDoesNotMatch(const std::shared_ptr<RawMovieInfo>& info) {
  std::weak_ptr<bool> alive = mAlive;
  // Deferred like the panel, so `relinkToMovieFile` returns false before this alert appears;
  // browse then starts another round with the same record.
  fnd::RunLoop_t::Main().Post([this, alive, info] {
    auto living = alive.lock();
    if (!living || !*living || !info) return;
    auto alert = ak::Alert_t::MakeLegacy(info->movieFileName(), cwmcr::Text(L"browse"), cwmcr::Text(L"cancel"),
                                         std::nullopt,
                                         cwmcr::Text(L"the_selected_video_does_not_match_the_existing_video_try_again"));
    alert->beginSheetModalForWidget(mHost.mainWindow(), [this, alive, info](long answer) {
      auto living = alive.lock();
      if (!living || !*living) return;
      if (answer == ak::kAlertDefaultReturn) locateMissingClipDialog(info);
    });
  });
}
