// The timeline overlay of a long project: rebuilding every mark after an edit, and
// repainting one screen (1920 points) of the overlay at the start, the middle and the end of
// the strip.
//
// The project: N clips of 10 s (N = 50, 100, 200; clip records written in code, no movie),
// 10 music tracks of 25 s (WAV files made by ffmpeg), 50 titles of 2 s spread over the movie,
// a cross-fade at every other seam. The strip's cells are 120 points apart and found in a
// hash map, as the clip strip finds a clip's cell without walking its list.
// BM_Rebuild: updateForProjectInfo (music bars, transition buttons, title icons).
// BM_Repaint/<where>: the overlay widget rendered for one 1920-point screen (0 start,
// 1 middle, 2 end) into an ARGB image. BM_RepaintReference/<where>: the same widget size
// painted with as many plain rectangles and images as that screen holds marks.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "CW_TimelineInterfaces.h"
#include "CW_TimelineOverlayView.h"
#include "BASE_Utf.h"
#include "FND_UserDefaults.h"
#include "GRAPHICS_Factory.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_TitleWidget.h"
#include "HUD_TitlesManager.h"
#include "HUD_WidgetDock.h"
#include "PROJECT_MusicInfo.h"
#include "PROJECT_ProjectTestSupport.h"
#include "PROJECT_TransitionInfo.h"
#include "TLX_Spawn.h"

namespace clipwright_timeline_overlay_bench {

constexpr int cHeight = 140;
constexpr int cScreen = 1920;

ak::Rect_t Cell(size_t i) { return ak::MakeRect(4 + 120.0 * static_cast<double>(i), 34, 112, 96); }

class Strip : public cw::TimelineClipStripIntf_t {
 public:
  ak::Rect_t rectOfClip(const std::shared_ptr<ClipInfo>& clip) override {
    auto found = cells.find(clip.get());
    return found == cells.end() ? ak::Rect_t{} : found->second;
  }
  void setMinWidth(double) override {}
  QWidget* view() override { return nullptr; }
  QAbstractScrollArea* scrollView() override { return nullptr; }
  ak::Size_t timelineContentSize() override { return {}; }
  void scrollRectToVisible(const ak::Rect_t&) override {}
  QMenu* menuForEvent(const ak::Point_t&) override { return nullptr; }
  std::unordered_map<const ClipInfo*, ak::Rect_t> cells;
};

struct World {
  World() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("TLX_BUNDLE_PATH", TLX_SOURCE_DIR "/resources", 0);
    application = std::make_unique<QApplication>(argc, argv);
    hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
    folder = std::filesystem::temp_directory_path() / ("timeline_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "library");
    fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::String((folder / "library").string()),
                                              "LibraryPath");
    for (int i = 0; i < 10; ++i) {
      const std::string path = (folder / ("music" + std::to_string(i) + ".wav")).string();
      tlx::test::Spawn({"ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                        "sine=frequency=330:sample_rate=8000:duration=25", "-c:a", "pcm_s16le", "-ac", "1", path});
      music.push_back(MusicInfo::initWithPath(base::string::FromUtf8(path)));
      music.back()->trackDuration();  // opened once, as the music panel has them
    }
    cw::SetTimelinePanels({&strip, nullptr, nullptr});
  }
  ~World() {
    cw::SetTimelinePanels({});
    projects.clear();
    fnd::UserDefaults_t::Standard().RemoveObject("LibraryPath");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  std::shared_ptr<ProjectInfo>& Project(size_t clips) {
    auto& project = projects[clips];
    if (!project) {
      project = project_project_test::MakeProject("Bench" + std::to_string(clips), std::vector<double>(clips, 10.0),
                                                  "bench" + std::to_string(clips) + "_");
      for (size_t i = 0; i + 1 < clips; i += 2) project_project_test::SetTransition(*project, i, 1, 1.0f);
      project->setMusicInfos(music);
      if (!project->titlesDock()) project->titlesDock() = std::make_shared<hud::WidgetDock_t>();
      for (int t = 0; t < 50; ++t) {
        const double start = (static_cast<double>(clips) * 10.0) * t / 50.0 + 3;
        project->titlesManager().AddTitleWidget(
            *project->titlesDock(),
            std::make_shared<hud::TitleWidget_t>(hud::TitleDescription_t(
                L"Title", L"Sans", 20, base::graphics::Color_t(255, 255, 255, 255),
                base::graphics::HorizontalAlignment_t::center, {start, 2, 0.5})));
      }
    }
    strip.cells.clear();
    for (size_t i = 0; i < project->clips().size(); ++i) strip.cells[project->clips()[i].get()] = Cell(i);
    return project;
  }

  std::unique_ptr<QApplication> application;
  std::filesystem::path folder;
  std::vector<std::shared_ptr<MusicInfo>> music;
  std::unordered_map<size_t, std::shared_ptr<ProjectInfo>> projects;
  Strip strip;
};

World& TheWorld() {
  // Never destroyed: a Qt application object torn down among the static destructors after
  // main crashes inside Qt, and the private folder would be left behind.
  static World& world = *new World;
  return world;
}

void BM_Rebuild(benchmark::State& state) {
  World& world = TheWorld();
  auto project = world.Project(static_cast<size_t>(state.range(0)));
  cw::TimelineOverlayView view;
  view.view()->resize(static_cast<int>(state.range(0)) * 120 + 8, cHeight);
  for (auto _ : state) {
    view.updateForProjectInfo(project);
    benchmark::DoNotOptimize(view.transitionInfoRenders().data());
  }
  state.counters["marks"] = static_cast<double>(view.musicInfoRenders().size() + view.transitionInfoRenders().size() +
                                                view.titleInfoRenders().size());
}
BENCHMARK(BM_Rebuild)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

int ScreenStart(int where, int width) {
  return where == 0 ? 0 : where == 1 ? (width - cScreen) / 2 : width - cScreen;
}

void BM_Repaint(benchmark::State& state) {
  World& world = TheWorld();
  auto project = world.Project(200);
  cw::TimelineOverlayView view;
  const int width = 200 * 120 + 8;
  view.view()->resize(width, cHeight);
  view.setShowAllTransitions(true);
  view.updateForProjectInfo(project);
  view.setSelectedMusicTrackIndex(0);
  QImage image(cScreen, cHeight, QImage::Format_ARGB32_Premultiplied);
  const int start = ScreenStart(static_cast<int>(state.range(0)), width);
  for (auto _ : state) {
    image.fill(Qt::transparent);
    view.view()->render(&image, QPoint(), QRegion(start, 0, cScreen, cHeight), QWidget::DrawChildren);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_Repaint)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Paints `rects` filled rectangles and `images` images of the marks' size in its screen.
class ReferenceWidget : public QWidget {
 public:
  int rects = 0, images = 0;
  QImage icon{20, 20, QImage::Format_ARGB32_Premultiplied};

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int x0 = event->rect().x();
    for (int i = 0; i < rects; ++i) painter.fillRect(QRectF(x0 + i * 7 % cScreen, 40, 22, 20), QColor(77, 77, 77));
    for (int i = 0; i < images; ++i) painter.drawImage(QRectF(x0 + i * 11 % cScreen, 60, 14, 14), icon);
  }
};

void BM_RepaintReference(benchmark::State& state) {
  World& world = TheWorld();
  auto project = world.Project(200);
  cw::TimelineOverlayView view;
  const int width = 200 * 120 + 8;
  view.view()->resize(width, cHeight);
  view.updateForProjectInfo(project);
  const int start = ScreenStart(static_cast<int>(state.range(0)), width);
  // The marks of that screen: a rectangle per bar and per button bezel, an image per
  // button and per title icon.
  ReferenceWidget reference;
  reference.resize(width, cHeight);
  reference.icon.fill(Qt::white);
  auto inScreen = [&](const ak::Rect_t& r) { return r.MaxX() >= start && r.MinX() <= start + cScreen; };
  for (const auto& m : view.musicInfoRenders()) reference.rects += inScreen(m.frame);
  for (const auto& t : view.transitionInfoRenders()) {
    reference.rects += inScreen(t.frame);
    reference.images += inScreen(t.frame);
  }
  for (const auto& t : view.titleInfoRenders()) reference.images += inScreen(t.frame);
  QImage image(cScreen, cHeight, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    image.fill(Qt::transparent);
    reference.render(&image, QPoint(), QRegion(start, 0, cScreen, cHeight), QWidget::DrawChildren);
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["rects"] = reference.rects;
  state.counters["images"] = reference.images;
}
BENCHMARK(BM_RepaintReference)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace clipwright_timeline_overlay_bench
