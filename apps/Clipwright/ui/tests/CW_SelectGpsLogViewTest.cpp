// The GPS log panel's window on the offscreen platform: the sources rows, the content view
// of the selected source, a single log with the map alone, and drops on the drop box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include <chrono>
#include <memory>

#include "CW_GpsLogFakes.h"
#include "CW_SelectGpsLogView.h"
#include "CW_SelectGpsLogViewController.h"
#include "PROJECT_RawMovieInfo.h"
#include "TLX_Application.h"
#include "TLX_TestFolder.h"

namespace cw_select_gps_log_view_test {

using namespace std::chrono_literals;
using namespace cw_gps_log_fakes;

// Keeps the last view it was given in `top` and really shows it at 900 by 500, so that the layout
// checks below measure a laid-out window rather than an unsized widget.
struct Host_t : SelectGpsLogHostIntf_t {
  void setTopView(QWidget* view, const std::wstring& title) override {
    top = view;
    this->title = title;
    view->resize(900, 500);
    view->show();
  }
  // A view that is not on top gets false and stays as it is. The current view is only hidden, not
  // deleted, since the host does not own it.
  bool popViewIfCurrent(QWidget* view) override {
    if (top != view) return false;
    view->hide();
    top = nullptr;
    return true;
  }
  QWidget* top = nullptr;
  std::wstring title;
};

struct Map_t : SelectGpsLogMapViewIntf_t {
  // Handed to the panel's window, which owns it from then on.
  QWidget* widget() override { return area; }
  // Stores the track's point count instead of drawing it, which is enough for a test to tell which
  // track reached the map.
  void updateForTrack(const gdb::Track_t& track) override { shown = gdb::Track_t::distance(track.begin(), track.end()); }
  void hideMarker() override {}
  QWidget* area = new QWidget();
  std::size_t shown = 0;
};

class SelectGpsLogViewTest : public ::testing::Test {
 protected:
  SelectGpsLogViewTest() {
    SelectGpsLogViewController::Settings_t settings;
    settings.mountTablePath.clear();
    // Work sent to this queue waits until Settle() runs it, so a test can look at the window while
    // a load is still pending.
    settings.backgroundQueue = mQueue.Queue();
    settings.makeFinders = FindersOf({mFinder});
    settings.loadRawMovieInfos = [] { return std::vector<std::shared_ptr<RawMovieInfo>>(); };
    mController = std::make_unique<SelectGpsLogViewController>(mDelegate, std::move(settings));
    auto map = std::make_unique<Map_t>();
    // The plain pointer has to be taken before the move below, which leaves `map` empty. It must
    // not be used once `mView` is gone.
    mMap = map.get();
    mView = std::make_unique<SelectGpsLogView>(*mController, mHost, std::move(map));
  }
  ~SelectGpsLogViewTest() override {
    // The view was built on a reference to the controller, so it has to go first.
    mView.reset();
    mController.reset();
  }
  // Background work, the main run loop and the toolkit's events can each hand work on to another,
  // so a single pass may stop halfway. The queue is drained at the start of a round, and its
  // results are picked up by the two loops after it.
  void Settle() {
    for (int round = 0; round < 10; ++round) {
      mQueue.RunAll();
      fnd::RunLoop_t::Main().RunUntil(fnd::RunLoopClock_t::now() + 5ms);
      QApplication::processEvents();
    }
  }
  // Sends the same pair of events as a real drag: the enter first, and the drop only if the enter
  // was accepted. False therefore means a refusal at either step. `data` must outlive both events,
  // because they hold only a pointer to it.
  bool Drop(const std::vector<fs::path>& files) {
    QMimeData data;
    QList<QUrl> urls;
    for (const fs::path& file : files) urls << QUrl::fromLocalFile(QString::fromStdString(file.string()));
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(mView->dropBox(), &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(mView->dropBox(), &drop);
    return drop.isAccepted();
  }

  tlx::test::TempFolder_t mFolder;
  FakeAppDelegate_t mDelegate;
  HeldQueue_t mQueue;
  // Shared with the finder the controller makes, so a test can still add devices after the
  // constructor has run.
  std::shared_ptr<FinderState_t> mFinder = std::make_shared<FinderState_t>();
  Host_t mHost;
  Map_t* mMap = nullptr;
  std::unique_ptr<SelectGpsLogViewController> mController;
  std::unique_ptr<SelectGpsLogView> mView;
};

TEST_F(SelectGpsLogViewTest, RowsContentViewsAndASingleDeviceLog) {
  const fs::path root = mFolder.Path() / "UNIT";
  WriteFile(root / "GPX" / "a.gpx", Gpx({{"Only", 6}}));
  // The device has to be in place before the choice starts below, so that the search finds it.
  mFinder->devices = {new DescribedUnit_t(root, L"Marlow 450t", {{L"GPSData", "GPX"}})};
  mController->chooseGpsLogForRawMovie(std::make_shared<RawMovieInfo>(), [](const std::wstring&) {});
  // Checked before Settle(): the window comes up at once and does not wait for the search.
  EXPECT_EQ(mHost.top, mView->view());
  Settle();
  auto* sources = static_cast<QListWidget*>(mView->sourcesList());
  // One row for the device and one for choosing files by hand.
  ASSERT_EQ(sources->count(), 2);
  EXPECT_EQ(sources->item(0)->text(), QString("Marlow 450t"));
  EXPECT_EQ(sources->item(0)->sizeHint().height(), 88);
  EXPECT_EQ(sources->item(1)->sizeHint().height(), 30);
  EXPECT_FALSE(sources->item(0)->icon().isNull());
  EXPECT_EQ(sources->currentRow(), 0);
  EXPECT_EQ(mView->shownContentView(), SelectGpsLogViewController::kContentGpsLogsAndMap);
  EXPECT_TRUE(mView->gpsLogsList()->isHidden());  // one log: the map alone
  // The Add button sits inside the window with a margin, not cut off at its corner.
  QPushButton* add = nullptr;
  // Looks the button up by its label; findChildren also searches nested widgets, so its place in
  // the layout does not matter.
  for (QPushButton* button : mView->view()->findChildren<QPushButton*>()) {
    if (button->text() == QString("Add")) add = button;
  }
  ASSERT_NE(add, nullptr);
  // Lets pending layout work finish before the button is measured.
  QApplication::processEvents();
  // The button may sit inside nested widgets, so its corner is mapped to the window's coordinates.
  // In a 900 by 500 window it must then lie within x 4 to 895 and y 4 to 495.
  const QRect addRect(add->mapTo(mView->view(), QPoint(0, 0)), add->size());
  EXPECT_TRUE(mView->view()->rect().adjusted(4, 4, -4, -4).contains(addRect)) << addRect.x() << "," << addRect.y()
                                                                               << " " << addRect.width() << "x"
                                                                               << addRect.height();
  // Clicking the manual row does not select it.
  sources->setCurrentRow(1);
  EXPECT_EQ(sources->currentRow(), 0);
  EXPECT_EQ(mController->selectedSourceRow(), 0);
}

TEST_F(SelectGpsLogViewTest, DropsReadLogFilesAndRefuseOthers) {
  mController->chooseGpsLogForRawMovie(std::make_shared<RawMovieInfo>(), [](const std::wstring&) {});
  Settle();
  mController->manualSelectionClicked();
  EXPECT_EQ(mView->shownContentView(), SelectGpsLogViewController::kContentManualSelection);
  // The upper-case extension is deliberate: this file must still be read as a log, which the first
  // row below confirms.
  const fs::path a = mFolder.Path() / "a.GPX";
  WriteFile(a, Gpx({{"A"}}));
  const fs::path b = mFolder.Path() / "b.txt";
  WriteFile(b, "text");
  const fs::path c = mFolder.Path() / "c.fit";
  WriteFit(mFolder.Path() / "fixtures", c);
  fs::create_directories(mFolder.Path() / "folder");
  EXPECT_FALSE(Drop({mFolder.Path() / "folder"}));
  // This file is not created on disk, unlike the folder above; both are refused.
  EXPECT_FALSE(Drop({mFolder.Path() / "b.mov"}));
  // One file that is no log does not spoil the drop: it is accepted, and b.txt simply gives no
  // row, so three files make two logs.
  EXPECT_TRUE(Drop({a, b, c}));
  // Still loading, because the held queue has not run since the drop.
  EXPECT_EQ(mView->shownContentView(), SelectGpsLogViewController::kContentLoading);
  Settle();
  EXPECT_EQ(mView->shownContentView(), SelectGpsLogViewController::kContentGpsLogsAndMap);
  auto* logs = static_cast<QListWidget*>(mView->gpsLogsList());
  ASSERT_EQ(logs->count(), 2);
  EXPECT_EQ(logs->item(0)->text(), QString("A"));
  // The GPX log goes by the name written in the file, the FIT log by its file name without the
  // extension.
  EXPECT_EQ(logs->item(1)->text(), QString("c"));
  EXPECT_EQ(logs->item(0)->sizeHint().height(), 24);
  logs->setCurrentRow(1);
  // The number of points in the FIT log, which shows that the map was given the second row's
  // track.
  EXPECT_EQ(mMap->shown, 1201u);
}

}  // namespace cw_select_gps_log_view_test
