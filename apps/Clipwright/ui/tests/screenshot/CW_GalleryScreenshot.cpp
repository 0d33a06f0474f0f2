// The video gallery with five projects, one of them with a clip whose movie was moved, on a
// real X server, saved as a PNG for a person to look at. The pointer rests on the project
// with the moved clip, so its cell shows the clip-not-found hover image and the edit button.
// The projects live in a private folder that is removed at the end.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLinearGradient>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AK_Application.h"
#include "BASE_Utf.h"
#include "CW_ScreenshotSupport.h"
#include "CW_VideoGalleryViewController.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_ProjectTestSupport.h"
#include "TLX_ProgramArguments.h"

namespace cw_gallery_screenshot {

namespace fs = std::filesystem;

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

// A saved project with a stored thumbnail: a sky-to-ground gradient of the two colours.
void SaveProject(const std::string& name, const std::vector<double>& clips, QColor sky, QColor ground) {
  auto project = project_project_test::MakeProject(name, clips, name + "-clip");
  project->serialize();
  QImage thumb(711, 400, QImage::Format_ARGB32);
  QPainter painter(&thumb);
  QLinearGradient gradient(0, 0, 0, 400);
  gradient.setColorAt(0, sky);
  gradient.setColorAt(0.55, sky.lighter(140));
  gradient.setColorAt(0.56, ground);
  gradient.setColorAt(1, ground.darker(160));
  painter.fillRect(thumb.rect(), gradient);
  painter.setBrush(QColor(255, 230, 120));
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(QPointF(560, 90), 40, 40);
  painter.end();
  thumb.save(QString::fromStdWString(project->rootPath() + L"thumb.png"));
}

}  // namespace cw_gallery_screenshot

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  namespace shot = cw_gallery_screenshot;
  const std::vector<std::string> operands = tlx::program::Operands(
      argc, argv, "cw_gallery_screenshot",
      "usage: cw_gallery_screenshot OUTPUT.png\n"
      "Shows the video gallery with five projects (one with a moved clip) in a window on the X\n"
      "server and saves the window as OUTPUT.png. Without a desktop: xvfb-run -a cw_gallery_screenshot ...\n",
      1, 1);
  if (!tlx::program::XServerNamed("cw_gallery_screenshot")) return 1;
  const QString output = QString::fromLocal8Bit(operands[0].c_str());
  const std::string privateHome = tlx::program::PrivateHome("cw_gallery_screenshot");
  if (privateHome.empty()) return 1;

  bool saved = false;
  int distinctColours = 0;
  {
    ak::Application_t application(argc, argv);
    if (!cw_screenshot_support::OnXServer()) return 1;
    shot::SaveProject("Alpine Pass", {}, QColor(70, 130, 200), QColor(90, 120, 60));
    shot::SaveProject("beach ride", {}, QColor(120, 190, 235), QColor(220, 200, 140));
    shot::SaveProject("Canyon Loop", {12}, QColor(230, 140, 80), QColor(150, 70, 40));  // its movie is gone
    shot::SaveProject("downhill", {}, QColor(60, 60, 110), QColor(40, 90, 50));
    shot::SaveProject("Evening Laps", {}, QColor(200, 90, 140), QColor(60, 60, 60));

    shot::Host_t host;
    VideoGalleryViewController gallery(&host);
    QWidget window;
    window.setWindowTitle("Video Gallery");
    auto* layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(gallery.view());
    window.resize(1320, 420);
    window.show();
    std::printf("items %zu:", gallery.galleryItems().size());
    for (const auto& item : gallery.galleryItems()) std::printf(" [%ls]", item->title().c_str());
    std::printf("\n");

    int tries = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      ++tries;
      if (tries == 5) {
        // The pointer over the project with the moved clip (the fourth item).
        auto* list = gallery.view()->findChild<QListWidget*>("videoCollectionView");
        if (list && list->count() > 3) {
          const QPoint at = list->visualItemRect(list->item(3)).center();
          QMouseEvent move(QEvent::MouseMove, QPointF(at), list->viewport()->mapToGlobal(QPointF(at)), Qt::NoButton,
                           Qt::NoButton, Qt::NoModifier);
          QApplication::sendEvent(list->viewport(), &move);
        }
      }
      if (tries < 10) return;  // let the window appear and draw
      QImage image = QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage();
      distinctColours = cw_screenshot_support::DistinctColours(image);
      if (distinctColours < 16 && tries < 200) return;
      poll.stop();
      QDir().mkpath(QFileInfo(output).absolutePath());
      saved = image.save(output, "PNG");
      QCoreApplication::exit(0);
    });
    poll.start(100);
    QApplication::exec();
  }
  std::error_code ignored;
  fs::remove_all(privateHome, ignored);
  std::printf("screenshot %s (%d colours)\n", qPrintable(output), distinctColours);
  return saved && distinctColours >= 16 ? 0 : 1;
}
