// The import page's views, named as the fields of the page's layout: for the page's own
// source and its tests, never for a widely included header (it brings the Qt headers).
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

#include "CW_ImportViewController.h"
#include "PROJECT_ImportMovieItemView.h"

struct ImportViewController::Views_t {
  // The page may outlive its view when a window that holds it goes first.
  QPointer<QWidget> view;
  QStackedWidget* mTabView = nullptr;
  QProgressBar* mImportProgress = nullptr;
  QLabel* mProgressStatusField = nullptr;
  QLabel* mProgressCountField = nullptr;
  QLabel* mImportCountField = nullptr;
  QLabel* mMessageField = nullptr;
  QPushButton* mRemoveButton = nullptr;
  QPushButton* mCancelButton = nullptr;
  QPushButton* mImportAllButton = nullptr;
  QPushButton* mImportSelectedButton = nullptr;
  QPushButton* mStartImportSelectedButton = nullptr;
  QPushButton* mCancelImportSelectedButton = nullptr;
  QPushButton* mMessageDoneButton = nullptr;
  QPushButton* mRetryImportButton = nullptr;
  QPushButton* mImportManuallyButton = nullptr;
  QLabel* mDeviceTitleField = nullptr;
  QLabel* mDeviceImageView = nullptr;
  QWidget* mConnectOptionsContainerView = nullptr;
  QLabel* mConnectStandardView = nullptr;
  QCheckBox* mSelectAllCheckbox = nullptr;
  QLabel* mSelectVideoCheckLabel = nullptr;
  QProgressBar* mScanSelectedProgress = nullptr;
  QLabel* mSelectionInfoLabel = nullptr;
  QLabel* mDiskSpaceInfoLabel = nullptr;
  QLabel* mMessagePopoverTextField = nullptr;
  QListWidget* mNewMovieList = nullptr;
  std::vector<std::unique_ptr<ImportMovieItemView>> itemViews;
  QPalette mInitialDiskInfoLabelPalette;
  QTimer* diskSpaceTimer = nullptr;
};
