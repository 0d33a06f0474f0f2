// The track edit panel of the trim panel: shows whether the selected clip's camera record
// has a log and offers to add one, or to sync it with the video, set the activity start,
// replace or remove it.
//
// GPS sync and the activity start run in the track adjust mode: the editor turns modal, a
// realign view slides in over the timeline, the movie and the map share the page evenly and
// undo recording pauses; Done makes one undo step over the project's and the record's
// files, Cancel puts every offset and start back.
//
// GPS sync sets the record's track time offset (the track time at the movie's first frame)
// from the moment the video shows and the place chosen on the log, for every clip of the
// same record. The activity start picks the point of the clip's raw statistics track where
// distances, durations and laps count from. Linking copies the chosen log into the clip
// folder as "track.gpx" or "track.fit" with one undo step and carries the change to the
// other clips of the record, the FIT match, the clip strip, the clip library and playback.
//
// The playback controller, the trim panel, the clip strip and the application delegate
// are reached through CW_PlaybackInterfaces.h. Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "AV_Time.h"
#include "CW_GpsLogChooser.h"
#include "CW_PlaybackInterfaces.h"
#include "GDB_Track.h"
#include "GLO_Optional.h"

class ClipInfo;
class ProjectInfo;
class RawMovieInfo;
class QWidget;

class TrackEditViewController : public cw::TrackEditPanelIntf_t {
 public:
  // The panel's views are made at once; `chooser` is the log chooser kept between uses.
  TrackEditViewController(cw::EditPlaybackIntf_t& playbackController, std::unique_ptr<cw::GpsLogChooserIntf_t> chooser);
  ~TrackEditViewController() override;
  TrackEditViewController(const TrackEditViewController&) = delete;
  TrackEditViewController& operator=(const TrackEditViewController&) = delete;

  QWidget* view() const;

  // ---- Entry points ----
  // Retargets the panel (ignored while adjusting) and shows the view for the log state.
  void updateForProjectInfo(const std::shared_ptr<ProjectInfo>& project, const std::shared_ptr<ClipInfo>& clip) override;
  // Shows the no-log view or the log view; nothing without a record.
  void update();
  // The playhead at this time within the clip on the project timeline: the track slider
  // of the current mode follows.
  void updateForCurrentClipTime(av::Time_t clipTime);
  void updateVideoSliderPercentage(double fraction);
  // Stops playback at the clip's end while adjusting.
  void updateForPlaybackTime(av::Time_t movieTime) override;
  // The map's marker was dragged between the two points of the adjustment track.
  void updateTrackPositionWithPrevTrackIndex(size_t prevIndex, size_t nextIndex, double percentage) override;
  void updateTrackPositionWithTrackIndex(size_t index);
  void linkTrackFile() override;
  void enterStartTimeAdjustModeForProject(const std::shared_ptr<ProjectInfo>& project,
                                          const std::shared_ptr<ClipInfo>& clip);
  bool isAdjustViewActive() const { return mIsAdjustViewActive; }
  bool isSettingStartPoint() const override;
  void setTogglePlaybackButtonState(int state) override;

  // ---- Actions of the controls ----
  void linkTrackFileClicked();
  void replaceTrackLinkClicked();
  void removeTrackLinkClicked();
  void gpsSyncClicked();
  void activityStartTimeClicked();
  void trackRealignDoneClicked();
  void trackRealignCancelClicked();
  void incrementTrack();
  void decrementTrack();
  void incrementVideo();
  void decrementVideo();
  void videoSliderChanged();
  void togglePlaybackClicked();
  void trackSliderChanged();

  // ---- Modes and sliders ----
  // One of the two controls views (GPS sync or activity start) or nullptr: selects the mode.
  void setCurrentControlsView(QWidget* view);
  QWidget* currentControlsView() const { return mCurrentControlsView; }
  void updateControlsView();
  // The track slider of the current mode, in seconds from the adjustment track's first
  // point; without a mode the getters give 0 and the setters do nothing.
  double trackSliderValue() const;
  void setTrackSliderValue(double value);
  double trackSliderMaxValue() const;
  void setTrackSliderMaxValue(double value);
  double videoSliderValue() const { return mVideoSliderValue; }
  void updateTrackPosForTrackSeconds(double seconds);
  void updateTrackPositionWithPrevTrackIterator(gdb::Track_t::const_iterator prev, gdb::Track_t::const_iterator next,
                                                float percentage);
  void enterTrackAdjustMode();
  void exitTrackAdjustMode();
  void revertTrackRealignChanges();

  // ---- GPS sync ----
  // The log's track (GPS sync), the raw statistics track (activity start), else empty.
  const gdb::Track_t& adjustmentTrack();
  void updateTrackTimeOffsetForCurrentMovieTime(double trackSeconds);
  void updateProjectClipsWithTrackTimeOffset(std::optional<double> offset);
  void updateTrackTimeOffsetWithRealignDelta(double delta);

  // ---- Activity start ----
  const gdb::Track_t& rawStatsTrack();
  // 0 inside the clip; negative: seconds before its start; positive: seconds after its end.
  double rawTrackOffsetRelativeToClipBounds(double rawTrackSeconds);
  bool offsetIntoRawTrackIsInClip(double rawTrackSeconds);
  std::wstring beyondClipBoundsStringForRawTrackOffset(double rawTrackSeconds);
  void updateProjectWithStartPoint();
  bool hasStartPointChanges() const { return mHasStartPointChanges; }

  // ---- Linking ----
  // The chooser's answer: links the log in the temporary file at `path` (empty: nothing).
  void linkTrackFileAtPath(const std::wstring& path);
  void rawMovieTrackLinkUpdated();

  // ---- Model ----
  const std::shared_ptr<ProjectInfo>& projectInfo() const { return mProjectInfo; }
  const std::shared_ptr<ClipInfo>& clipInfo() const { return mClipInfo; }
  const std::shared_ptr<RawMovieInfo>& rawMovieInfo() const { return mRawMovieInfo; }
  double previousTrackOffsetValue() const { return mPreviousTrackOffsetValue; }

  struct Views_t;
  // The panel's views, for its own source, the tests and the screenshots.
  Views_t& views() const { return *mViews; }

 private:
  void startGpsSync();
  void commitTrackRealign();
  QWidget* currentTrackSlider() const;
  // Puts `view` into `container` in place of what it held.
  static void replaceSubview(QWidget* container, QWidget*& held, QWidget* view);
  void showAlert(const std::wstring& message);

  cw::EditPlaybackIntf_t& mPlaybackController;
  std::unique_ptr<cw::GpsLogChooserIntf_t> mSelectGpsLogViewCtlr;
  std::unique_ptr<Views_t> mViews;
  std::shared_ptr<ProjectInfo> mProjectInfo;
  std::shared_ptr<ClipInfo> mClipInfo;
  std::shared_ptr<RawMovieInfo> mRawMovieInfo;
  std::unique_ptr<gdb::Track_t> mRawStatsTrack;
  QWidget* mCurrentControlsView = nullptr;
  // What the two containers hold now.
  QWidget* mTrackEditSubview = nullptr;
  QWidget* mControlsSubview = nullptr;
  bool mIsAdjustViewActive = false;
  // The realign view covers the timeline (from the covering until the uncovering ends).
  bool mRealignViewShown = false;
  bool mHasStartPointChanges = false;
  double mPreviousTrackOffsetValue = 0;
  glo::Optional_t<double> mPreviousStartTimeValue;
  // The sliders' values (the widgets show them at a resolution of a millisecond).
  double mAlignSliderValue = 0;
  double mAlignSliderMax = 0;
  double mStartPointSliderValue = 0;
  double mStartPointSliderMax = 0;
  double mVideoSliderValue = 0;
  // Lives as long as the panel: callbacks that run later check it.
  std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};
