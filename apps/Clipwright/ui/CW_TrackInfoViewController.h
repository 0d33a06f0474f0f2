// The track information panel that the map shows over itself: a summary of the track on
// show (start time at the start place, length, duration) and, behind a disclosure button,
// further statistics (average speed, heart rate and cadence, ascent and descent). The
// panel hides itself while the map shows no track. Its pieces are stacked from the bottom
// up and the panel grows or shrinks with what its container holds. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

class MovieInfo;
class PlaybackViewController;
class QLabel;
class QObject;
class QPushButton;
class QToolButton;
class QWidget;
class RawMovieInfo;
namespace gdb {
class Track_t;
}

class TrackInfoViewController {
 public:
  // The values behind the further statistics; a line shows only for known values above
  // 0.01 (ascent and descent: both known and one of them above 0.01).
  struct ExtraValues_t {
    std::optional<double> averageSpeed;      // metres per second
    std::optional<double> averageHeartRate;  // beats per minute
    std::optional<double> averageCadence;    // revolutions per minute
    std::optional<double> ascent;            // metres
    std::optional<double> descent;           // metres
  };

  // The controller of the playback page is kept only (none for the GPS log panel's map).
  explicit TrackInfoViewController(PlaybackViewController* controller = nullptr);
  ~TrackInfoViewController();
  TrackInfoViewController(const TrackInfoViewController&) = delete;
  TrackInfoViewController& operator=(const TrackInfoViewController&) = delete;

  // The panel's view; the map adds it to its own view.
  QWidget* view() const;

  // Shows a bare track (no clip): movieInfo becomes none.
  void updateInfoWithTrack(const gdb::Track_t* track);
  // Shows the track of the clip, or, for none, an empty track (which hides the panel).
  void updateInfoWithMovieInfo(std::shared_ptr<MovieInfo> info);
  const std::shared_ptr<MovieInfo>& movieInfo() const { return mMovieInfo; }
  // movieInfo when it is a clip record, else none.
  std::shared_ptr<RawMovieInfo> currentRawMovieInfo() const;
  // Called whenever movieInfo (and with it currentRawMovieInfo) changes.
  void setMovieInfoObserver(std::function<void()> observer) { mMovieInfoObserver = std::move(observer); }
  // The keys whose change changes the key's value: {"movieInfo"} for "currentRawMovieInfo".
  static std::set<std::string> keyPathsForValuesAffectingValueForKey(const std::string& key);

  // An alert with the message as a sheet on the panel's window.
  void showAlertWithMessageText(const std::wstring& text);

  // ---- The steps, open for the map and the tests ----
  void updateWithTrack(const gdb::Track_t* track);
  static std::wstring summaryStringFromTrack(const gdb::Track_t* track);
  static std::wstring extraInfoFromTrack(const gdb::Track_t* track);
  static std::wstring extraInfoFromValues(const ExtraValues_t& values);
  void updateInfoBtnTitle();
  void infoButtonStateDidChange();
  void resizeTrackLinkedView();
  void resizeContainer();
  void resizeContainerWithSubview(QWidget* subview);
  void viewFrameDidChange();

  // ---- The views (weak: the panel's view owns them) ----
  QWidget* trackLinkedView() const;
  QWidget* containerView() const;
  QPushButton* infoButton() const;
  QToolButton* disclosureButton() const;
  QLabel* summaryTextField() const;
  QLabel* moreInfoTextField() const;
  QWidget* trackLinkedSummaryView() const;
  QWidget* trackLinkedDisclosureView() const;
  QWidget* trackLinkedMoreInfoView() const;

 private:
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
  PlaybackViewController* mPlaybackController;
  std::shared_ptr<MovieInfo> mMovieInfo;
  std::function<void()> mMovieInfoObserver;
  bool mIgnoreFrameChange = false;
  // Cleared when the panel goes, so that a queued layout finds no panel.
  std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};
