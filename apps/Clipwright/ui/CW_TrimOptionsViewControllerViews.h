// The widgets of the trim panel, for its source and its tests (brings the Qt headers).
#pragma once

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QWidget>

#include <memory>

#include "CW_TrimOptionsViewController.h"
#include "GUI_Scrubber.h"

struct TrimOptionsViewController::Views_t {
  QPointer<QWidget> view;
  // The trim pop-up's content: the three edit buttons (owned by the pop-up once it is made).
  QPointer<QWidget> mTrimOptionsView;
  QPointer<QWidget> mScrubberView;
  std::unique_ptr<GUIScrubber> mTrimSlider;
  QPointer<QPushButton> mPlayPauseButton;
  QPointer<QPushButton> mTrimLeftButton;
  QPointer<QPushButton> mTrimRightButton;
  QPointer<QPushButton> mSplitButton;
  QPointer<QPushButton> mDecrementButton;
  QPointer<QPushButton> mIncrementButton;
  QPointer<QLabel> mCurrentTimeText;
  QPointer<QLabel> mTrimInfoText;
  QPointer<QSplitter> mSplitView;
  std::unique_ptr<GUIScrubber> mVolumeSlider;
  std::unique_ptr<GUIScrubber> mSpeedSlider;
  QPointer<QLabel> mVolumeText;
  QPointer<QLabel> mSpeedText;
  QPointer<QToolButton> mMovieRotatedButton;
  QPointer<QToolButton> mTrackRotatedButton;
  QPointer<QLabel> mVolumeTitleField;
  QPointer<QLabel> mSpeedTitleField;
  // Owned here while it is out of the layout.
  QPointer<QToolButton> mToggleOverlaysButton;
  QPointer<QWidget> mScrubberSubview;
  // The box around the panel's controls: Delete keys on it remove the selected clip.
  QPointer<QWidget> mTrimOptionsBox;
  // The note shown last: its view (owned by its pop-up) and text.
  QPointer<QWidget> mTrimNoteView;
  QPointer<QLabel> mTrimNoteText;
};
