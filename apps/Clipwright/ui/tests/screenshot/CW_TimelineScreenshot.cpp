// The timeline overlay over a stand-in clip strip on a real X server: four clip cells with a
// cross-fade after the first clip and a slide after the third, two music tracks (the second
// running past the video) and a title on the second clip, the first track and the title
// icon selected. The window is saved as the PNG named by CW_SCREENSHOT for a person to look
// at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <cstdlib>
#include <memory>
#include <string>

#include "CW_TimelineInterfaces.h"
#include "CW_TimelineOverlayWindowController.h"
#include "GRAPHICS_Factory.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_TitleWidget.h"
#include "HUD_TitlesManager.h"
#include "HUD_WidgetDock.h"
#include "PROJECT_MusicInfo.h"
#include "PROJECT_ProjectTestSupport.h"
#include "PROJECT_TestSupport.h"
#include "PROJECT_TransitionInfo.h"
#include "TLX_Application.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"

namespace cw_timeline_screenshot {

// Also the height against which the y-up cells are turned over: a cell's top edge, 34 + 96 = 130,
// is painted 136 - 130 = 6 pixels below the top of the content.
constexpr int cContentHeight = 136;

// Cell i at {8 + 120 i, 34, 112, 96} (y up), drawn as the strip draws its thumbnails.
ak::Rect_t Cell(size_t i) { return ak::MakeRect(8 + 120.0 * static_cast<double>(i), 34, 112, 96); }

// Paints as many cells as `clips` says, at the places that Cell gives, so the picture and the
// rectangles reported to the timeline agree.
class StripContent : public QWidget {
 public:
  size_t clips = 0;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(38, 38, 38));
    for (size_t i = 0; i < clips; ++i) {
      const ak::Rect_t r = Cell(i);
      // Cell has its origin at the bottom and the painter at the top, hence the subtraction of
      // MaxY. The cell covers 6 to 102 from the top and leaves 34 pixels free below it.
      const QRectF cell(r.origin.x, height() - r.MaxY(), r.size.width, r.size.height);
      painter.fillRect(cell, QColor(70, 70, 70));
      // The red part grows by 40 per clip, from 60 to 180 for the fourth. A colour part may not
      // exceed 255, so this formula serves five clips at most.
      painter.fillRect(cell.adjusted(6, 6, -6, -22), QColor(60 + 40 * static_cast<int>(i), 110, 150));
      painter.setPen(Qt::white);
      painter.drawText(cell.adjusted(6, 0, -6, -4), Qt::AlignLeft | Qt::AlignBottom,
                       QStringLiteral("Clip %1").arg(i + 1));
    }
  }
};

// Provides the geometry that the timeline asks for: clip rectangles, the scroll area and the
// content size. `project` must be set before rectOfClip is called, as it is read without a check.
class Strip : public cw::TimelineClipStripIntf_t {
 public:
  Strip() {
    window.setWindowTitle("Timeline");
    window.resize(640, 176);
    // The selector names the object, so the background applies to this window and is not inherited
    // by the child widgets.
    window.setStyleSheet("QWidget#Main { background: #202020; }");
    window.setObjectName("Main");
    panel = new QWidget(&window);
    panel->setGeometry(10, 10, 620, 160);
    scroll = new QScrollArea(panel);
    scroll->setGeometry(0, 0, 620, 160);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content = new StripContent;
    content->resize(620, cContentHeight);
    // The scroll area takes ownership of the content. It keeps the size given above, since widgets
    // in a QScrollArea are not resized automatically by default.
    scroll->setWidget(content);
  }
  ak::Rect_t rectOfClip(const std::shared_ptr<ClipInfo>& clip) override {
    for (size_t i = 0; i < project->clips().size(); ++i) {
      // Compares pointers, so it finds this very clip object and not one with equal contents. A
      // clip outside the project gets an empty rectangle.
      if (project->clips()[i] == clip) return Cell(i);
    }
    return {};
  }
  void setMinWidth(double width) override {
    // Takes the largest of the visible 620 pixels, the requested width and the space for the
    // cells. Four clips need 8 + 480 = 488, so a request of 300 gives 620 and one of 900 gives
    // 900.
    content->resize(std::max(620, static_cast<int>(std::max(width, 8 + 120.0 * static_cast<double>(content->clips)))),
                    cContentHeight);
  }
  QWidget* view() override { return panel; }
  QAbstractScrollArea* scrollView() override { return scroll; }
  ak::Size_t timelineContentSize() override {
    return {static_cast<double>(content->width()), static_cast<double>(content->height())};
  }
  void scrollRectToVisible(const ak::Rect_t&) override {}
  QMenu* menuForEvent(const ak::Point_t&) override { return nullptr; }

  // Owns the panel, the scroll area and the content through Qt's parent chain, so the pointers
  // below must not be deleted separately.
  QWidget window;
  QWidget* panel = nullptr;
  QScrollArea* scroll = nullptr;
  StripContent* content = nullptr;
  std::shared_ptr<ProjectInfo> project;
};

// Has ffmpeg write a mono sine tone of the given length, with `name` as both file name and title
// tag. EXPECT_EQ is used because gtest's ASSERT macros cannot return from a function that has a
// result; on failure the path is still returned.
std::wstring Music(const tlx::test::TempFolder_t& folder, const std::string& name, int seconds) {
  const std::string path = (folder.Path() / (name + ".wav")).string();
  EXPECT_EQ(tlx::test::Spawn({"ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                              "sine=frequency=330:sample_rate=8000:duration=" + std::to_string(seconds), "-metadata",
                              "title=" + name, "-c:a", "pcm_s16le", "-ac", "1", path}),
            0);
  return base::string::FromUtf8(path);
}

TEST(TimelineScreenshot, MarksOverTheStrip) {
  const char* output = std::getenv("CW_SCREENSHOT");
  ASSERT_TRUE(output) << "CW_SCREENSHOT names the PNG to write";
  ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb"));
  hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
  tlx::test::TempFolder_t folder{"timeline_screenshot_"};
  project_test::Library_t library{folder.Path() / "library"};
  Strip strip;
  // The clips last 10 + 8 + 12 + 6 = 36 seconds before any transition is counted. The first two
  // tracks below already come to 14 + 30 = 44 seconds.
  strip.project = project_project_test::MakeProject("Timeline", {10, 8, 12, 6});
  // The painted strip has its own count, which has to match the project or the marks would lie
  // over missing cells.
  strip.content->clips = strip.project->clips().size();
  project_project_test::SetTransition(*strip.project, 0, 1, 1.0f);
  project_project_test::SetTransition(*strip.project, 2, 2, 1.0f);
  strip.project->addMusicInfo(MusicInfo::initWithPath(Music(folder, "Morning Ride With A Long Name", 14)));
  strip.project->addMusicInfo(MusicInfo::initWithPath(Music(folder, "Descent", 30)));
  strip.project->addMusicInfo(MusicInfo::initWithPath(Music(folder, "Outro", 5)));
  // The next call dereferences the dock, so a project without one gets an empty dock first.
  if (!strip.project->titlesDock()) strip.project->titlesDock() = std::make_shared<hud::WidgetDock_t>();
  strip.project->titlesManager().AddTitleWidget(
      *strip.project->titlesDock(),
      std::make_shared<hud::TitleWidget_t>(hud::TitleDescription_t(L"Title", L"Sans", 20,
                                                                   base::graphics::Color_t(255, 255, 255, 255),
                                                                   base::graphics::HorizontalAlignment_t::center,
                                                                   {12, 2, 0.5})));
  // Registers the strip before the shared controller is used. The pointer is to a local object, so
  // the registration is cleared again at the end of the test.
  cw::SetTimelinePanels({&strip, nullptr, nullptr});
  strip.window.show();
  auto& controller = cw::TimelineOverlayWindowController::sharedController();
  controller.updateForProjectInfo(strip.project);
  // The selections follow the project update, as they are indices into what it has loaded. They
  // count from 0: the first track, the second transition index and the title icon of the second
  // clip.
  controller.timelineView().setSelectedMusicTrackIndex(0);
  controller.timelineView().setSelectedTransitionIndex(1);
  controller.timelineView().setSelectedTitleIconClipIndices({1});
  // Handling one event can queue another, such as a layout followed by a paint, so a single pass
  // may not be enough. The loop does not wait for time to pass.
  for (int i = 0; i < 20; ++i) {
    QApplication::processEvents();
  }
  const QImage shot = strip.window.grab().toImage();
  QDir().mkpath(QFileInfo(QString::fromLocal8Bit(output)).absolutePath());
  EXPECT_TRUE(shot.save(QString::fromLocal8Bit(output), "PNG"));
  // The controller is shared and lives on after the test, so it must not keep a pointer to the
  // strip, which ends with this scope.
  cw::SetTimelinePanels({});
  // Releases the strip's hold on the project and its title widget before the graphics factory is
  // destroyed.
  strip.project.reset();
  hud::DestroyGraphicsFactory();
}

}  // namespace cw_timeline_screenshot
