// The gauge designer's entry point: names the designer's own information dictionary,
// installs the renderer's factory into the gauge engine, then runs the application with
// its delegate. Files given as arguments (as the file manager hands them over) open once
// launching has finished, each through the save question.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AK_Application.h"
#include "AK_Desktop.h"
#include "DW_AppDelegate.h"
#include "DW_ElementsTableViewController.h"
#include "DW_ManualUploadController.h"
#include "FND_Bundle.h"
#include "FND_UserDefaults.h"
#include "GLO_CrashHandler.h"
#include "GRAPHICS_Factory.h"
#include "HUD_GraphicsFactory.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf(
          "usage: Dialwright [GAUGE.cwg | TEMPLATE.cwt]\n\n"
          "Starts the Dialwright gauge designer. A gauge or template file given opens in it;\n"
          "without one, the file open when the designer last ended opens again.\n"
          "Settings: $XDG_CONFIG_HOME/com.talvex.dialwright.plist.\n");
      return 0;
    }
  }
  fnd::Bundle_t::SetMainInfoFileName("Dialwright-Info.plist");
  fnd::InitUserDefaults();
  glo::InstallCrashHandler("Dialwright");
  {
    std::shared_ptr<graphics::FactoryIntf_t> factory = std::make_shared<graphics::Factory_t>();
    hud::InitializeGraphicsFactory(factory);
  }

  ak::Application_t application(argc, argv);
  std::vector<std::string> files;
  for (const QString& argument : QApplication::arguments().mid(1)) files.push_back(argument.toStdString());

  int code = 0;
  {
    // The elements table and the upload bundle builder outlive the delegate and its window.
    ElementsTableViewController elementsTable;
    AppDelegate* shown = nullptr;
    ManualUploadController::Settings_t uploadSettings;
    uploadSettings.parentWindow = [&shown]() -> QWidget* { return shown ? shown->window() : nullptr; };
    uploadSettings.chooseCustomBackground = [&shown] {
      if (shown) shown->chooseCustomBackgroundWithWindow(nullptr);
    };
    ManualUploadController manualUpload(uploadSettings);
    AppDelegate::Settings_t settings;
    settings.terminate = [] { ak::Application_t::Terminate(0); };
    settings.elementsTable = &elementsTable;
    settings.elementsTableView = elementsTable.elementsTable();
    settings.manualUploadController = &manualUpload;
    AppDelegate delegate(settings);
    shown = &delegate;
    ak::QtDesktop_t desktop(&delegate);
    win::SetDesktop(&desktop);
    delegate.awakeFromNib();
    delegate.window()->show();
    QTimer::singleShot(0, [&delegate, files] {
      delegate.applicationDidFinishLaunching();
      for (const auto& file : files) delegate.applicationOpenFile(file);
      delegate.showMakeDefaultAlertIfNecessary();
    });
    code = application.Run();
    win::SetDesktop(nullptr);
  }
  hud::DestroyGraphicsFactory();
  return code;
}
