// The recovery of a clip whose movie file was moved, renamed or deleted: an alert that
// offers to locate the file (and, for a clip of a project, to remove the clip from the
// project), an open panel, and a mismatch alert when the picked file is another recording.
// A located file is accepted only when it is the same recording (equal "Hash"); the record
// is then relinked in place, saved without an undo step, and "RawMovieChanged" tells every
// view. Every step is a sheet on the main window, queued for the next turn of the main run
// loop so that the previous sheet has closed. Main thread only.
#pragma once

#include <memory>

class ActionManager;
class ClipInfo;
class ProjectInfo;
class QWidget;
class RawMovieInfo;

class MissingClipRecoveryHostIntf_t {
 public:
  virtual ~MissingClipRecoveryHostIntf_t();
  // The window the sheets are shown on.
  virtual QWidget* mainWindow() = 0;
  virtual ActionManager* actionManager() = 0;
  // The gallery reads its projects again (after a clip was removed from a project).
  virtual void reloadGallery() = 0;
  // The sender of "RawMovieChanged".
  virtual void* notificationSender() = 0;
};

class MissingClipRecovery {
 public:
  static constexpr char cLocatePanelName[] = "LocateMissingClipPanel";

  explicit MissingClipRecovery(MissingClipRecoveryHostIntf_t& host);
  ~MissingClipRecovery();
  MissingClipRecovery(const MissingClipRecovery&) = delete;
  MissingClipRecovery& operator=(const MissingClipRecovery&) = delete;

  // A clip of the library: "browse" and "cancel".
  void alertForMissingRawMovieFile(const std::shared_ptr<RawMovieInfo>& info);
  // A clip of a project: also "remove_from_project".
  void alertForMissingClip(const std::shared_ptr<ClipInfo>& clip, const std::shared_ptr<ProjectInfo>& project);
  void alertForMissingRawMovieFile(const std::shared_ptr<RawMovieInfo>& info, const std::shared_ptr<ClipInfo>& clip,
                                   const std::shared_ptr<ProjectInfo>& project);
  // Queues the open panel for the record.
  void locateMissingClipDialog(const std::shared_ptr<RawMovieInfo>& info);
  // The picked file: relinks the record when it is the same recording, else queues the
  // mismatch alert. True when relinked.
  bool relinkToMovieFile(const std::shared_ptr<RawMovieInfo>& info, const std::wstring& moviePath);
  // Queues the mismatch alert.
  void handleMissingClipDoesNotMatch(const std::shared_ptr<RawMovieInfo>& info);
  // "remove_from_project": the project's later titles move up by the clip's trimmed
  // duration, the clip goes, the project is saved without an undo step, the gallery reloads.
  void removeClipFromProject(const std::shared_ptr<ClipInfo>& clip, const std::shared_ptr<ProjectInfo>& project);

 private:
  MissingClipRecoveryHostIntf_t& mHost;
  std::shared_ptr<bool> mAlive;
};
