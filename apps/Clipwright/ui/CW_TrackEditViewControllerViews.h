// The track edit panel's views, named as the fields of the panel's layout: for the panel's
// own source and its tests, never for a widely included header (it brings the Qt headers).
#pragma once

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QWidget>

#include "CW_TrackEditViewController.h"

struct TrackEditViewController::Views_t {
  // The panel may outlive its view when a window that holds it goes first.
  QPointer<QWidget> view;
  QWidget* mTrackEditViewContainer = nullptr;
  QWidget* mNoTrackLinkedView = nullptr;
  QWidget* mTrackLinkedView = nullptr;
  // Owned by the panel until the application delegate places it over the timeline.
  QPointer<QWidget> mTrackRealignView;
  QWidget* mControlsViewContainer = nullptr;
  QWidget* mTrackAlignControlsView = nullptr;
  QWidget* mStartPointControlsView = nullptr;
  // Shown by the playback page in place of the movie.
  QPointer<QWidget> mBeyondClipBoundsView;

  QLabel* trackLinkedViewTitle = nullptr;
  QPushButton* gpsSyncButton = nullptr;
  QPushButton* activityStartTimeButton = nullptr;
  QPushButton* replaceGpsLogButton = nullptr;
  QPushButton* removeGpsLogButton = nullptr;
  QPushButton* addGpsLogButton = nullptr;
  QLabel* trackAlignStep1Title = nullptr;
  QLabel* trackAlignStep2Title = nullptr;
  QLabel* activityStartTimeViewTitle = nullptr;
  QLabel* activityStartTimeViewDescription = nullptr;
  QLabel* controlsViewTitle = nullptr;
  QPushButton* controlsViewCancelButton = nullptr;
  QPushButton* controlsViewDoneButton = nullptr;
  QPushButton* togglePlaybackButton = nullptr;
  QPushButton* incrementTrackButton[2] = {nullptr, nullptr};
  QPushButton* decrementTrackButton[2] = {nullptr, nullptr};
  QPushButton* incrementVideoButton = nullptr;
  QPushButton* decrementVideoButton = nullptr;
  QSlider* mAlignTrackSlider = nullptr;
  QSlider* mStartPointTrackSlider = nullptr;
  QSlider* mVideoSlider = nullptr;
  QLabel* mBeyondClipBoundsTextField = nullptr;
};
