// The clip strip of a project of many clips: what the timeline overlay asks of it when it
// rebuilds its marks, and a repaint of a 1920-point wide strip, against painting the same
// number of plain rectangles and pictures.
//
// The project: N clips (records written by the project tests' maker, no movie at hand, so
// each cell shows the clip's placeholder picture with its length), made once per size.
// BM_StripRebuild/N: the strip reloads (as after an edit) and gives the frame of every clip
// (rectOfClip, as the overlay places its marks), N = 50, 200, 800: the time per clip should
// stay flat. BM_StripRepaint/where: the strip of 200 clips, 1920 x 96 points on the
// off-screen platform, scrolled to the start (0), the middle (1) or the end (2), drawn into
// an image (every visible cell: highlight test, picture, title with its shadow).
// BM_PlainRepaint: the reference, in the same process: the same number of cells' worth of
// plain rectangles, 75 x 60 pictures and 86 x 16 title-sized pictures painted into an image
// of the same size.
//
// The program works in a private folder under $TMPDIR (or /tmp).
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QWidget>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BENCH_Sandbox.h"
#include "AK_Application.h"
#include "CW_EditClipsBrowserView.h"
#include "CW_EditClipsViewController.h"
#include "FND_Bundle.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_ProjectTestSupport.h"

namespace clipwrightui_clipstripbench {

namespace fs = std::filesystem;

// The private folder, with the data and settings folders pointed into it before main.
const bench::Sandbox_t gSandbox("strip", bench::kSandboxOffscreen);

struct World_t {
  World_t() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    application = std::make_unique<ak::Application_t>(argc, argv);
    fnd::Bundle_t::ResetMainForTesting(std::string(TLX_SOURCE_DIR) + "/resources");
    strip = std::make_unique<EditClipsViewController>();
    strip->view()->resize(1920, EditClipsViewController::kCellHeight + 20);
    strip->view()->show();
  }
  // The strip showing a project of `clips` clips, every cell drawn once.
  EditClipsViewController& Strip(int clips) {
    auto& project = projects[clips];
    if (!project) {
      project = project_project_test::MakeProject("Bench", std::vector<double>(size_t(clips), 10.0),
                                                  "bench" + std::to_string(clips) + "-");
      for (const auto& clip : project->clips()) clip->previewImage();
    }
    if (strip->projectInfo() != project) {
      strip->showClipsForProjectInfo(project);
      QApplication::processEvents();
    }
    return *strip;
  }
  std::unique_ptr<ak::Application_t> application;
  std::unique_ptr<EditClipsViewController> strip;
  std::map<int, std::shared_ptr<ProjectInfo>> projects;
};

World_t& World() {
  // Never destroyed: a Qt application object torn down among the static destructors after
  // main crashes inside Qt, and the private folder would be left behind.
  static World_t& world = *new World_t;
  return world;
}

void BM_StripRebuild(benchmark::State& state) {
  const int clips = static_cast<int>(state.range(0));
  EditClipsViewController& strip = World().Strip(clips);
  const auto& list = strip.projectInfo()->clips();
  double sum = 0;
  for (auto _ : state) {
    strip.reloadData();
    for (const auto& clip : list) sum += strip.rectOfClip(clip).MaxX();
    benchmark::DoNotOptimize(sum);
  }
  state.counters["clips"] = clips;
  // Clips per second: flat when the cost per clip does not grow with the list.
  state.SetItemsProcessed(state.iterations() * clips);
}
BENCHMARK(BM_StripRebuild)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond);

void BM_StripRepaint(benchmark::State& state) {
  EditClipsViewController& strip = World().Strip(200);
  EditClipsIKImageBrowserView* view = strip.timelineView();
  QScrollBar* bar = view->horizontalScrollBar();
  const int where = static_cast<int>(state.range(0));
  bar->setValue(where == 0 ? 0 : where == 1 ? bar->maximum() / 2 : bar->maximum());
  strip.selectClipAtIndex(static_cast<size_t>(bar->value() / EditClipsViewController::kCellPitch) + 2);
  QApplication::processEvents();
  QImage target(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    target.fill(Qt::transparent);
    view->viewport()->render(&target);
    benchmark::DoNotOptimize(target.constBits());
  }
  state.counters["cells"] = double(view->viewport()->width()) / EditClipsViewController::kCellPitch;
}
BENCHMARK(BM_StripRepaint)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_PlainRepaint(benchmark::State& state) {
  EditClipsViewController& strip = World().Strip(200);
  QWidget* viewport = strip.timelineView()->viewport();
  QImage target(viewport->size(), QImage::Format_ARGB32_Premultiplied);
  QImage picture(75, 60, QImage::Format_ARGB32_Premultiplied);
  picture.fill(QColor(20, 20, 20));
  const int cells = viewport->width() / EditClipsViewController::kCellPitch + 1;
  QImage title(86, 16, QImage::Format_ARGB32_Premultiplied);
  title.fill(QColor(255, 255, 255, 128));
  for (auto _ : state) {
    target.fill(Qt::transparent);
    QPainter painter(&target);
    for (int i = 0; i < cells; ++i) {
      const int x = i * EditClipsViewController::kCellPitch + 10;
      painter.fillRect(QRect(x - 1, 9, 77, 62), QColor(77, 77, 77));
      painter.drawImage(QRect(x, 10, 75, 60), picture);
      // The title's place as a picture of its size.
      painter.drawImage(QRect(x - 5, 72, 86, 16), title);
    }
    painter.end();
    benchmark::DoNotOptimize(target.constBits());
  }
  state.counters["cells"] = cells;
}
BENCHMARK(BM_PlainRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace clipwrightui_clipstripbench
