// The bar over the pop-up player (layout "PlaybackNavBar"): the shown movie's title, a close
// button and one group of command buttons chosen by what the player shows (a library clip,
// a project, or a library clip while a project is being edited). The commands close the
// pop-up player and hand the movie to the application shell. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "CW_PlaybackInterfaces.h"

class PlaybackViewController;
class QAbstractButton;
class QLabel;
class QMenu;
class QWidget;

class PlaybackNavBarViewController final : public cw::PlaybackNavBarIntf_t {
 public:
  explicit PlaybackNavBarViewController(QWidget* parent = nullptr);
  ~PlaybackNavBarViewController() override;
  PlaybackNavBarViewController(const PlaybackNavBarViewController&) = delete;
  PlaybackNavBarViewController& operator=(const PlaybackNavBarViewController&) = delete;

  QWidget* view() const;
  void setPlaybackController(PlaybackViewController* controller) { mPlaybackController = controller; }
  PlaybackViewController* playbackController() const { return mPlaybackController; }

  // ---- cw::PlaybackNavBarIntf_t ----
  void showRawMovieControls() override;
  void showProjectControls() override;
  void showEditModeRawMovieControls() override;
  void setTitle(const std::wstring& title) override;

  // Puts the group into the action view in place of the one there.
  void updateActionView(QWidget* group);
  // The group in the action view (null when none).
  QWidget* activeActionView() const;
  // The share button of the group shown (null for the edit-mode group).
  QAbstractButton* activeShareButtonView() const;

  // ---- Actions ----
  void backClicked();
  void createVideoClicked();
  void addToVideoClicked();
  void editClicked();
  void exportClicked();
  void uploadVideoClicked();
  // A site chosen for the shown clip (the sharing menu's item tag).
  void uploadRawMovie(int64_t sharingService);
  void uploadRawMovie(const std::shared_ptr<RawMovieInfo>& clip, int64_t sharingService);

  // ---- The views, for tests ----
  QLabel* titleField() const { return mTitle; }
  QWidget* projectControls() const { return mProjectControls; }
  QWidget* rawMovieControls() const { return mRawMovieControls; }
  QWidget* editModeControls() const { return mEditModeControls; }
  QWidget* actionView() const { return mActionView; }
  QAbstractButton* closeButton() const { return mCloseButton; }
  QAbstractButton* addToVideoButton() const { return mAddToVideoButton; }
  QAbstractButton* projectEditButton() const { return mProjectEditButton; }
  QAbstractButton* projectExportButton() const { return mProjectExportButton; }
  QAbstractButton* projectShareButton() const { return mProjectShareButton; }
  QAbstractButton* rawMovieCreateVideo() const { return mRawMovieCreateVideo; }
  QAbstractButton* rawMovieShareButton() const { return mRawMovieShareButton; }
  // The sharing menu popped up last (null when none is up).
  QMenu* sharingMenu() const;

 private:
  void closePlayer();
  std::shared_ptr<MovieInfo> movie() const;

  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
  PlaybackViewController* mPlaybackController = nullptr;
  QLabel* mTitle = nullptr;
  QWidget* mProjectControls = nullptr;
  QWidget* mRawMovieControls = nullptr;
  QWidget* mEditModeControls = nullptr;
  QWidget* mActionView = nullptr;
  QAbstractButton* mCloseButton = nullptr;
  QAbstractButton* mAddToVideoButton = nullptr;
  QAbstractButton* mProjectEditButton = nullptr;
  QAbstractButton* mProjectExportButton = nullptr;
  QAbstractButton* mProjectShareButton = nullptr;
  QAbstractButton* mRawMovieCreateVideo = nullptr;
  QAbstractButton* mRawMovieShareButton = nullptr;
};

// The export and share buttons that the edit page shows in the main navigation bar (layout
// "EditActionView").
class EditActionViewController {
 public:
  explicit EditActionViewController(QWidget* parent = nullptr);
  ~EditActionViewController();
  EditActionViewController(const EditActionViewController&) = delete;
  EditActionViewController& operator=(const EditActionViewController&) = delete;

  QWidget* view() const;
  QAbstractButton* exportButton() const { return mExportButton; }
  QAbstractButton* shareButton() const { return mShareButton; }
  void exportClicked();
  void videoUploadClicked();
  QMenu* sharingMenu() const;

 private:
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
  QAbstractButton* mExportButton = nullptr;
  QAbstractButton* mShareButton = nullptr;
};
