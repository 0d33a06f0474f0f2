// The upload bundle builder's assistant on a real X server, saved as a PNG for a person to
// look at: the Input page for a built-in gauge, with a name, tags and a description typed
// in and the thumbnail's preview drawn with the demonstration track.
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AK_Application.h"
#include "DW_AppUtilities.h"
#include "DW_ManualUploadController.h"
#include "FND_Bundle.h"
#include "FND_UserDefaults.h"
#include "GRAPHICS_Factory.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_View.h"
#include "HUD_Widget.h"
#include "TLX_ProgramArguments.h"

// Opens the builder on one gauge, fills in its form, lets an event loop run for about a second and
// then grabs the window from the screen. Two results decide the exit code: how many distinct
// colours the grab holds and whether a preview image exists. The nested scopes set the teardown
// order: the view and the builder go first, then the graphics factory, then the settings and the
// application, and the temporary folder last.
int main(int argc, char** argv) {
  const std::vector<std::string> operands = tlx::program::Operands(
      argc, argv, "dw_upload_screenshot",
      "usage: dw_upload_screenshot INPUT.png\n"
      "Shows the upload bundle builder for a built-in gauge on the X server and saves its\n"
      "Input page. Without a desktop: xvfb-run -a dw_upload_screenshot ...\n",
      1, 1);
  // Asked before the application object is made, since Qt aborts the process when it can't connect
  // to a display.
  if (!tlx::program::XServerNamed("dw_upload_screenshot")) return 1;
  std::error_code ignored;
  // A failure here doesn't stop the run: if the folder is missing, the save fails later and the
  // colour count stays 0.
  std::filesystem::create_directories(std::filesystem::path(operands[0]).parent_path(), ignored);
  fnd::Bundle_t::SetMainInfoFileName("Dialwright-Info.plist");
  const std::string resources = fnd::Bundle_t::MainBundlePath();
  // The process id keeps runs side by side from sharing settings.
  const std::filesystem::path settingsFolder =
      std::filesystem::temp_directory_path() / ("dw-upload-screenshot-" + std::to_string(::getpid()));
  std::filesystem::create_directories(settingsFolder, ignored);
  int colours = 0;
  bool preview = false;
  {
    ak::Application_t application(argc, argv);
    hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
    fnd::UserDefaults_t defaults(settingsFolder.string(), "com.talvex.dialwright");
    {
      ManualUploadController::Settings_t settings;
      // Only a pointer is handed over, so the defaults are declared in the outer scope and outlive
      // the builder.
      settings.defaults = &defaults;
      ManualUploadController builder(settings);
      std::string errors;
      const std::string path = resources + "/Widgets/ElevationGraph.cwg";
      const std::unique_ptr<hud::View_t> view = app::OlyViewFromFile(path, errors);
      // The elevation kind chosen in the preview, as the builder's copy of it would have it.
      if (auto* gauge = dynamic_cast<hud::Widget_t*>(view.get())) gauge->ValueDataType(static_cast<hud::ValueDataType_t>(20));
      builder.showForHudView(view.get(), path);
      ManualUploadInputViewController& input = *builder.inputViewController();
      input.nameField()->setText("Elevation profile");
      input.tagsField()->setPlainText("elevation, graph, hiking");
      input.descriptionField()->setPlainText("The height along the ride, with the distance so far.");
      // Read before the event loop starts, so the preview has to exist as soon as the view has
      // been shown.
      preview = !builder.previewThumbnailImage().isNull();
      int tries = 0;
      QTimer poll;
      QEventLoop loop;
      QObject::connect(&poll, &QTimer::timeout, [&] {
        // Nine ticks pass unused; the tenth, about a second in, takes the picture, which gives the
        // window time to be mapped and painted.
        if (++tries < 10) return;
        QWidget* window = builder.assistantWindowController()->window();
        const QImage image = QGuiApplication::primaryScreen()->grabWindow(window->winId()).toImage();
        std::set<QRgb> seen;
        // Every second pixel of every second row is enough to tell a drawn page from a blank one:
        // 800 x 600 pixels give 120,000 samples.
        for (int y = 0; y < image.height(); y += 2)
          for (int x = 0; x < image.width(); x += 2) seen.insert(image.pixel(x, y));
        // A failed save counts as 0 colours, so it fails the run just as a blank window does.
        colours = image.save(QString::fromStdString(operands[0]), "PNG") ? static_cast<int>(seen.size()) : 0;
        loop.quit();
      });
      poll.start(100);
      loop.exec();
    }
    hud::DestroyGraphicsFactory();
  }
  std::filesystem::remove_all(settingsFolder, ignored);
  std::printf("colours: %d, preview: %s\n", colours, preview ? "yes" : "no");
  return colours >= 16 && preview ? 0 : 1;
}
