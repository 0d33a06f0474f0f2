// The clip information dialog: what the program knows about one clip of the library, on
// two pages that a segmented control switches. The clip page shows the thumbnail, the movie
// file's path (a button that reveals the file), the recording date, the length, the file's
// size and the video settings the camera wrote into the movie; the GPS page shows a map of
// the clip's log with the log's length, duration and alignment, and the length and duration
// of the camera's FIT file, each with a button that saves a copy of the file. A clip with
// neither a log nor a FIT file shows a page saying it has no GPS information instead.
//
// Every page is filled afresh from the clip record each time it is shown; the controller
// keeps no other state. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace ak {
class Window_t;
}
namespace cw {
class MapViewIntf_t;
}
class GUISegmentedControl;
class QLabel;
class QPushButton;
class QWidget;
class RawMovieInfo;

// The dialog's window: it may always become the key window.
class GetInfoDialogWindow {
 public:
  static bool canBecomeKeyWindow() { return true; }
};

class GetInfoDialogWindowController {
 public:
  // The widgets of the dialog, as its layout connects them.
  struct Outlets_t {
    GUISegmentedControl* mInfoSegmentedControl = nullptr;
    QWidget* mSecondaryView = nullptr;  // the map area of the GPS page
    QWidget* mClipView = nullptr;
    QWidget* mGpsView = nullptr;
    QLabel* mLogLabel = nullptr;
    QLabel* mLengthLabel = nullptr;
    QLabel* mLengthValueLabel = nullptr;
    QLabel* mAdjustmentLabel = nullptr;
    QLabel* mAdjustmentValueLabel = nullptr;
    QLabel* mFitLenghtLabel = nullptr;
    QLabel* mFitDurationLabel = nullptr;
    QLabel* mDurationValueLabel = nullptr;
    QLabel* mKavoFitLabel = nullptr;
    QLabel* mDurationLabel = nullptr;
    QPushButton* mExportGpsLabel = nullptr;
    QPushButton* mExportKavoFitLabel = nullptr;
    QLabel* mFitLengthValueLabel = nullptr;
    QLabel* mFitDurationValueLabel = nullptr;
    QLabel* mThumbnailImageView = nullptr;
    QPushButton* mBrowseLabel = nullptr;
    QLabel* mDateLabel = nullptr;
    QLabel* mClipLength = nullptr;
    QLabel* mSizeLabel = nullptr;
    QLabel* mSizeValueLabel = nullptr;
    QLabel* mVideoModeLabel = nullptr;
    QLabel* mVideoModeValueLabel = nullptr;
    QLabel* mResolutionLabel = nullptr;
    QLabel* mResolutionValueLabel = nullptr;
    QLabel* mRecordFrameRateLabel = nullptr;
    QLabel* mPlaybackFrameRateLabel = nullptr;
    QLabel* mPlaybackFramerateValueLabel = nullptr;
    QLabel* mRecordFrameRateValueLabel = nullptr;
    QLabel* mNoGpsLabel = nullptr;
    QWidget* mMainView = nullptr;  // the page host
    QWidget* mNoGpsView = nullptr;
  };

  // Reveals files in the desktop's file manager.
  using FileViewer_t = std::function<void(const std::wstring& path)>;

  // The controller of the record's dialog, with a new map (cw::MakeMapViewController) and
  // the window titled with the movie's file name without its "/" characters. The window is
  // built on first use. Null for a null record.
  static std::unique_ptr<GetInfoDialogWindowController> initWithRawMovie(std::shared_ptr<RawMovieInfo> info);
  ~GetInfoDialogWindowController();
  GetInfoDialogWindowController(const GetInfoDialogWindowController&) = delete;
  GetInfoDialogWindowController& operator=(const GetInfoDialogWindowController&) = delete;

  // The dialog's window, built (and awakeFromNib run) on first use.
  ak::Window_t* window();
  // Shows the window in front; the first time centred over `over` (the main window) when
  // one is given, so that it opens inside it.
  void showWindow(const QWidget* over = nullptr);
  // The window's title as set at creation.
  const std::wstring& windowTitle() const { return mWindowTitle; }

  // ---- Actions ----
  void infoSegmentedControlClicked();
  // Shows and fills the clip page.
  void setClipView();
  // Shows and fills the GPS page, or the no-GPS page when the clip has neither log.
  void setGPSView();
  // Reveals the movie file, or says that it is missing.
  void browseClicked();
  void exportGpsLog();
  void exportKavoFitFile();

  // ---- Properties ----
  GUISegmentedControl* infoSegmentedControl() const { return mOutlets.mInfoSegmentedControl; }
  void setInfoSegmentedControl(GUISegmentedControl* control) { mOutlets.mInfoSegmentedControl = control; }
  cw::MapViewIntf_t* mapViewController() const { return mMapViewController.get(); }
  void setMapViewController(std::unique_ptr<cw::MapViewIntf_t> map);
  const std::shared_ptr<RawMovieInfo>& rawMovieInfo() const { return mRawMovieInfo; }
  void setRawMovieInfo(std::shared_ptr<RawMovieInfo> info) { mRawMovieInfo = std::move(info); }

  // The widgets (null before the window is built).
  const Outlets_t& outlets() const { return mOutlets; }
  // The page the host shows (its first subview), or nullptr.
  QWidget* shownPage() const;

  // The suggested name of a saved copy: "<movie base name>_<creation date>.<extension>".
  std::wstring exportFileName(const std::wstring& extension) const;
  // The recording date as the clip page shows it.
  std::wstring recordingDateText() const;

  // The file manager that browseClicked uses, process-wide (null: the desktop's own, through
  // ak::ActivateFileViewerSelectingUrls).
  static void SetFileViewer(FileViewer_t viewer);

 private:
  GetInfoDialogWindowController() = default;
  void awakeFromNib();
  void BuildWindow();
  void ShowPage(QWidget* page);
  // The map's page is ready: the map gets the log and the fit again.
  void mapWebViewDidInitialize();
  void ExportFile(const std::wstring& sourcePath);

  Outlets_t mOutlets;
  std::unique_ptr<cw::MapViewIntf_t> mMapViewController;
  std::shared_ptr<RawMovieInfo> mRawMovieInfo;
  std::unique_ptr<ak::Window_t> mWindow;
  std::unique_ptr<GUISegmentedControl> mSegmentedControl;
  std::wstring mWindowTitle;
  // Cleared when the controller goes, so that a queued call finds no controller.
  std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

// The name the editor's other parts use for the dialog's controller.
using CW_ClipInfoWindowController = GetInfoDialogWindowController;
