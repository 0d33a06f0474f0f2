// The video gallery over 500 projects with stored thumbnails, against a plain walk of the
// same projects.
//
// The projects: 500 project records, each in its project folder with a 711x400 "thumb.png"
// (the stored thumbnail the gallery takes as it is); made once per process.
// BM_GalleryLoad500 runs the gallery's loadMovieInfosFromDisk: every record found and read,
// one item made per project with its picture and its mirrored reflection, sorted by name.
// The reference, in the same process: BM_PlainWalk500 walks the projects folder, reads each
// "project.plist" with the foundation's reader and decodes each "thumb.png" with Qt, and
// nothing else.
//
// The program works in a private folder under $TMPDIR (or /tmp): the data and settings
// folders are set there before anything else runs.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AK_Application.h"
#include "BASE_Utf.h"
#include "BENCH_Sandbox.h"
#include "CW_VideoGalleryViewController.h"
#include "FND_Bundle.h"
#include "FND_PropertyList.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_ProjectInfo.h"

namespace clipwrightui_galleryloadbench {

namespace fs = std::filesystem;
constexpr int kProjects = 500;

const bench::Sandbox_t gSandbox("gallery", bench::kSandboxOffscreen);

// The application as far as the gallery needs it: nothing is opened.
class Host_t : public VideoGalleryHostIntf_t {
 public:
  void playProject(const std::shared_ptr<ProjectInfo>&) override {}
  void editProject(const std::shared_ptr<ProjectInfo>&) override {}
  void setSelectedProjectInfo(const std::shared_ptr<ProjectInfo>&) override {}
  std::shared_ptr<ProjectInfo> selectedProjectInfo() override { return nullptr; }
  void exportToComputer() override {}
  void uploadToYouTube() override {}
  void uploadToYouku() override {}
  void uploadToFacebook() override {}
  void uploadToVimeo() override {}
  void createAndEditNewProjectWithRawMovie(const std::shared_ptr<RawMovieInfo>&, const std::wstring&) override {}
  ActionManager* actionManager() override { return nullptr; }
  void alertForMissingClip(const std::shared_ptr<ClipInfo>&, const std::shared_ptr<ProjectInfo>&) override {}
  QWidget* mainWindow() override { return nullptr; }
};

struct Projects_t {
  Projects_t() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    application = std::make_unique<ak::Application_t>(argc, argv);
    fnd::Bundle_t::ResetMainForTesting(std::string(TLX_SOURCE_DIR) + "/resources");
    fs::create_directories(base::string::ToUtf8(app::AppProjectInfosPath()));
    for (int i = 0; i < kProjects; ++i) {
      auto project = ProjectInfo::init();
      project->setName(L"Ride " + std::to_wstring(i));
      if (!project->serialize()) std::fprintf(stderr, "could not write project %d\n", i);
      QImage thumb(711, 400, QImage::Format_RGB32);
      thumb.fill(QColor::fromHsv((i * 37) % 360, 160, 200));
      QPainter(&thumb).fillRect(0, 0, 711, 60, Qt::white);
      thumb.save(QString::fromStdWString(project->rootPath() + L"thumb.png"));
      folders.push_back(base::string::ToUtf8(project->rootPath()));
    }
  }
  std::unique_ptr<ak::Application_t> application;
  std::vector<std::string> folders;
};

Projects_t& TheProjects() {
  // Never destroyed: a Qt application object torn down among the static destructors after
  // main crashes inside Qt.
  static Projects_t& projects = *new Projects_t;
  return projects;
}

void BM_PlainWalk500(benchmark::State& state) {
  TheProjects();
  size_t read = 0;
  for (auto _ : state) {
    read = 0;
    for (const auto& entry : fs::recursive_directory_iterator(base::string::ToUtf8(app::AppProjectInfosPath()))) {
      if (entry.path().filename() != "project.plist") continue;
      const auto record = fnd::ReadPropertyListFile(entry.path().string());
      const QImage thumb(QString::fromStdString((entry.path().parent_path() / "thumb.png").string()));
      if (record && !thumb.isNull()) ++read;
    }
    benchmark::DoNotOptimize(read);
  }
  state.counters["projects"] = static_cast<double>(read);
}
BENCHMARK(BM_PlainWalk500)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_GalleryLoad500(benchmark::State& state) {
  TheProjects();
  Host_t host;
  VideoGalleryViewController gallery(&host);
  size_t withPictures = 0;
  for (auto _ : state) {
    gallery.loadMovieInfosFromDisk();
    state.PauseTiming();
    withPictures = 0;
    for (const auto& item : gallery.galleryItems()) {
      if (item->projectInfoURL() && item->thumbnail() && item->mirroredThumbnail()) ++withPictures;
    }
    state.ResumeTiming();
  }
  state.counters["projects"] = static_cast<double>(withPictures);
}
BENCHMARK(BM_GalleryLoad500)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace clipwrightui_galleryloadbench
