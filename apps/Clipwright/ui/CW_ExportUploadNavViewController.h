// The frame around the stages of the export page and of the upload pages: the video's
// thumbnail and name, one container that shows the current stage, and a progress view
// (title, bar and cancel button) that the owner places into the container while work runs.
// The owner is told through its delegate when the cancel button is pressed. Main thread.
#pragma once

#include <memory>

class ExportUploadNavDelegate;
class GUIContainerView;
class GUIPhotoBox;
class QAbstractButton;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

class ExportUploadNavViewController {
 public:
  ExportUploadNavViewController();
  ~ExportUploadNavViewController();
  ExportUploadNavViewController(const ExportUploadNavViewController&) = delete;
  ExportUploadNavViewController& operator=(const ExportUploadNavViewController&) = delete;

  QWidget* view() const;
  GUIPhotoBox* videoPhotoBox() const;
  QLabel* videoNameField() const;
  GUIContainerView* mainContainerView() const;
  // Owned here: the container keeps only the stage it shows.
  QWidget* progressView() const;
  QLabel* progressViewTitle() const;
  QProgressBar* progressViewIndicator() const;
  QPushButton* progressCancelButton() const;
  ExportUploadNavDelegate* delegate() const { return mDelegate; }
  void setDelegate(ExportUploadNavDelegate* delegate) { mDelegate = delegate; }

  // Passes the press on to the delegate (nothing without one).
  void progressCancelButtonClicked(QAbstractButton* sender);

 private:
  void awakeFromNib();

  struct Views_t;
  std::unique_ptr<Views_t> mViews;
  ExportUploadNavDelegate* mDelegate = nullptr;
};
