// The support library's windows over the designer's main window on a real X server, saved as
// PNGs for a person to look at: a two-page assistant (on its second page, after the animated
// resize) and the name dialog.
#include <QApplication>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AK_Application.h"
#include "AK_Desktop.h"
#include "DW_AppDelegate.h"
#include "FND_Bundle.h"
#include "FND_UserDefaults.h"
#include "GRAPHICS_Factory.h"
#include "HUD_GraphicsFactory.h"
#include "TLX_ProgramArguments.h"
#include "TY_AssistantWindowController.h"
#include "TY_NameCallbackDialogController.h"

namespace dw_assistant_screenshot {

// A page with a heading, a text and, on the second page, two fields.
class Page_t : public TYStandardAssistantViewController {
 public:
  Page_t(std::wstring title, QString heading, QString text, bool fields, QSize size)
      : mTitle(std::move(title)), mHeading(std::move(heading)), mText(std::move(text)), mFields(fields), mSize(size) {}
  std::wstring windowTitle() override { return mTitle; }
  // Counts calls rather than setting a flag, so main can wait for the first call and afterwards
  // check that there was exactly one.
  int finished = 0;
  void viewDidFinishDisplaying() override { ++finished; }

 protected:
  // Builds the page without a parent and hands it to the caller. The labels and fields become
  // children of the view through its layout, so they are destroyed with it.
  QWidget* loadView() override {
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    auto* heading = new QLabel(mHeading);
    QFont font = heading->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    heading->setFont(font);
    auto* text = new QLabel(mText);
    text->setWordWrap(true);
    layout->addWidget(heading);
    layout->addWidget(text);
    if (mFields) {
      auto* form = new QFormLayout;
      form->addRow("Bundle name:", new QLineEdit("Speed gauge"));
      form->addRow("Author:", new QLineEdit("Talvex"));
      layout->addLayout(form);
    }
    // The stretch takes up spare height, so the text and fields stay together at the top of the
    // page.
    layout->addStretch(1);
    // This size is what the height check in main rests on: 180 for the first page, 240 for the
    // second.
    view->resize(mSize);
    return view;
  }

 private:
  std::wstring mTitle;
  QString mHeading;
  QString mText;
  bool mFields;
  QSize mSize;
};

// The whole screen, saved; the number of colours seen (0: not saved).
int Save(const std::string& path) {
  // Window id 0 means the whole screen, so the picture includes the main window behind the
  // assistant or dialog.
  const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
  // Every second pixel of every second row is sampled, about a quarter of the image. A screen of
  // one flat colour gives 1.
  std::set<QRgb> seen;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) seen.insert(image.pixel(x, y));
  // A failed write gives 0 whatever was on screen, so main's lower limit of 16 catches it too.
  return image.save(QString::fromStdString(path), "PNG") ? static_cast<int>(seen.size()) : 0;
}

// Runs a nested event loop, so painting, timers and animations go on during the wait. A plain
// sleep would freeze them.
void Wait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace dw_assistant_screenshot

int main(int argc, char** argv) {
  using namespace dw_assistant_screenshot;
  const std::vector<std::string> operands = tlx::program::Operands(
      argc, argv, "dw_assistant_screenshot",
      "usage: dw_assistant_screenshot ASSISTANT.png NAME-DIALOG.png\n"
      "Shows a two-page assistant and then the name dialog over the gauge designer's main window\n"
      "on the X server and saves the screen each time. Without a desktop: xvfb-run -a ...\n",
      2, 2);
  // Has to come before the application object is made, because Qt ends the process when it can't
  // connect to a display.
  if (!tlx::program::XServerNamed("dw_assistant_screenshot")) return 1;
  std::error_code ignored;
  // A bare file name has an empty parent path, and the error from that is dropped. If a needed
  // folder can't be made, Save fails later and returns 0.
  for (const std::string& file : operands)
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ignored);
  fnd::Bundle_t::SetMainInfoFileName("Dialwright-Info.plist");
  const std::string resources = fnd::Bundle_t::MainBundlePath();
  // The process id in the name keeps runs at the same time from sharing a settings folder.
  const std::filesystem::path settingsFolder =
      std::filesystem::temp_directory_path() / ("dw-assistant-screenshot-" + std::to_string(::getpid()));
  std::filesystem::create_directories(settingsFolder, ignored);
  // The results live outside the block because they are read after the application is gone. Each
  // starts at its failing value.
  int assistantColours = 0;
  int dialogColours = 0;
  bool secondPage = false;
  bool resized = false;
  {
    ak::Application_t application(argc, argv);
    hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
    fnd::UserDefaults_t defaults(settingsFolder.string(), "com.talvex.dialwright");
    AppDelegate::Settings_t settings;
    settings.defaults = &defaults;
    {
      AppDelegate delegate(settings);
      // Declared after the delegate it points to, so it is destroyed first.
      ak::QtDesktop_t desktop(&delegate);
      win::SetDesktop(&desktop);
      delegate.awakeFromNib();
      delegate.window()->setGeometry(60, 60, 1000, 720);
      delegate.window()->show();
      delegate.applicationDidFinishLaunching();
      delegate.openFileUrl(resources + "/Widgets/Speed.cwg");
      Wait(500);
      {
        // As the designer runs its upload assistant: over its window, "Done" on the last
        // page, the bottom edge kept while pages change size.
        TYAssistantWindowController assistant(delegate.window(), std::wstring(L"Done"));
        assistant.setWindowResizeAlignment(18);
        auto first = std::make_shared<Page_t>(L"Upload Bundle", "Build an upload bundle",
                                              "The gauge and its images are packed into one bundle that the camera "
                                              "software can upload. Continue to name the bundle.",
                                              false, QSize(420, 180));
        auto second = std::make_shared<Page_t>(L"Upload Bundle \u2013 Details", "Name the bundle",
                                               "The name and author are shown in the camera software.", true,
                                               QSize(480, 240));
        assistant.addAssistantViewControllers({first, second});
        assistant.runAndIsModal(false);
        Wait(400);
        // Taken after the wait and before the page change, as the base for the resize check.
        const double heightBefore = assistant.window()->height();
        assistant.continueBtnClicked();
        // Ends as soon as the second page reports itself, or after 50 rounds of 50 ms, about 2.5
        // seconds. On a timeout the run goes on and the check below fails.
        for (int i = 0; i < 50 && second->finished == 0; ++i) Wait(50);
        // Leaves time for a surplus second call to show up in the count before it is compared with
        // 1.
        Wait(300);
        secondPage = assistant.currentViewController() == second.get() && second->finished == 1;
        // The pages differ by 240 - 180 = 60 in height, and the window must grow by exactly that.
        // Change the page sizes and this number together.
        resized = assistant.window()->height() == heightBefore + 60;
        assistantColours = Save(operands[0]);
        assistant.closeWithoutAnimation();
      }
      Wait(200);
      TYNameCallbackDialogController dialog;
      // Set before the modal call, which holds up this function until the dialog closes. The timer
      // fires inside the dialog's own event loop, saves the screen and cancels, which lets the
      // call return.
      QTimer::singleShot(600, [&] {
        dialogColours = Save(operands[1]);
        dialog.cancelClicked();
      });
      dialog.modalPromptForName(L"Speed copy", L"The gauge file changed. Name of the copy to save:", L"Save Copy",
                                nullptr, [](const std::shared_ptr<void>&, const std::optional<std::wstring>&) {});
      // The registered pointer is to a local object, so it is cleared before that object goes out
      // of scope.
      win::SetDesktop(nullptr);
    }
    // Comes after the inner block, when the delegate and the desktop are already destroyed.
    hud::DestroyGraphicsFactory();
  }
  // The defaults object that was given this folder is destroyed by now, so it can't write there
  // after the removal.
  std::filesystem::remove_all(settingsFolder, ignored);
  std::printf("assistant colours: %d, second page: %s, resized: %s, name dialog colours: %d\n", assistantColours,
              secondPage ? "yes" : "no", resized ? "yes" : "no", dialogColours);
  // The conditional applies to all four checks joined together: 15 colours in either picture is
  // enough for exit code 1.
  return assistantColours >= 16 && dialogColours >= 16 && secondPage && resized ? 0 : 1;
}
