/*
 * Launches an external updater program for one device unit and falls back to telling the user when
 * that fails. The static entry point picks the installed launcher, or the built-in one, and calls
 * its virtual launch. That reads the path setting, checks that the file can be executed and spawns
 * it with the consent flag and the unit id, while a detached thread collects the child. If the
 * check or the spawn fails, the request is logged and an alert offers the download page.
 * Exceptions from reading settings or consent become defaults, so they do not stop a launch.
 */
#include "TY_WebFetcherLauncher.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>

#include "AK_Qt.h"
#include "BASE_Utf.h"
#include "USG_AppAnalyticsReg.h"
#include "WIN_RegValue.h"
#include "WIN_ResourceString.h"
#include "WIN_SystemInfo.h"

extern char** environ;

namespace ty_web_fetcher_launcher {

// The base constructor is protected, so this empty subclass is what lets the default launch()
// exist as an object.
class BuiltIn_t : public TYWebFetcherLauncher {};

BuiltIn_t gBuiltIn;
// Not owned; null selects gBuiltIn. The atomic covers the pointer alone, not the lifetime of the
// launcher behind it.
std::atomic<TYWebFetcherLauncher*> gLauncher{nullptr};

constexpr wchar_t kDefaultPath[] = L"/opt/talvex/webfetcher/bin/webfetcher";
constexpr wchar_t kDefaultDownloadPage[] = L"https://www.talvex.com/webfetcher/";

std::wstring Setting(const wchar_t* name, const std::wstring& fallback) {
  try {
    return win::TextSetting(win::SettingsKey(), name, fallback);
  } catch (...) {
    return fallback;
  }
}

std::wstring Text(const wchar_t* key) { return win::ResourceString(L"Tessy", key, __FILE__, __LINE__); }

bool Consent() {
  try {
    return usg::AppAnalyticsReg().Get();
  } catch (...) {
    return false;
  }
}

// Starts the program with the arguments, its standard streams on the null device; a
// thread of its own reaps it when it ends. False when it could not be started.
bool Spawn(const std::string& path, const std::vector<std::string>& arguments) {
  // The array borrows the buffers of path and arguments, which outlive the spawn call. Unit 7 with
  // consent gives: path, "/analytics", "1", "/unit", "Id=7", null.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int result = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (result != 0) return false;
  // The pid is captured by value because this frame may be gone when the thread runs. Without the
  // wait an ended updater would stay behind as a zombie.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

// The alert of a missing updater, with the link to its download page.
void ShowMissing(const std::wstring& downloadPage) {
  const std::wstring message = Text(L"your_mac_doesnt_have_webfetcher_installed");
  const std::wstring informative = Text(L"webfetcher_is_required_to_update_your_device_software_to_a_newer_version");
  const std::wstring link = Text(L"click_here_and_download_webfetcher_for_mac");
  if (QApplication::instance() == nullptr) {
    win::Log(L"Device updater missing: \"" + message + L"\" " + informative + L" " + link + L" <" + downloadPage + L">");
    return;
  }
  QMessageBox box(QMessageBox::Warning, QString(), ak::ToQString(message));
  box.setObjectName("TYWebFetcherMissingAlert");
  box.setInformativeText(ak::ToQString(informative));
  box.addButton(QMessageBox::Ok);
  auto* accessory = new QLabel(&box);
  accessory->setObjectName("TYWebFetcherDownloadLink");
  accessory->setTextFormat(Qt::RichText);
  // Both texts are escaped before they enter the markup, so a quote or ampersand in the page
  // setting cannot end the href attribute.
  accessory->setText("<a href=\"" + ak::ToQString(downloadPage).toHtmlEscaped() + "\">" +
                     ak::ToQString(link).toHtmlEscaped() + "</a>");
  accessory->setOpenExternalLinks(true);
  accessory->setTextInteractionFlags(Qt::TextBrowserInteraction);
  QFont font = QApplication::font();
  font.setPointSizeF(10);
  accessory->setFont(font);
  accessory->setMinimumWidth(300);
  accessory->adjustSize();
  // The label goes in the second row from the bottom, from column 1 to the right edge: in a grid
  // of 4 rows and 3 columns, row 2, columns 1 and 2.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    grid->addWidget(accessory, grid->rowCount() - 2, 1, 1, grid->columnCount() - 1);
  }
  box.exec();
}

}  // namespace ty_web_fetcher_launcher

namespace tywfl = ty_web_fetcher_launcher;

const wchar_t* const TYWebFetcherLauncher::cUpdaterPathSetting = L"DeviceUpdaterPath";
const wchar_t* const TYWebFetcherLauncher::cUpdaterDownloadSetting = L"DeviceUpdaterDownloadPage";

TYWebFetcherLauncher::~TYWebFetcherLauncher() = default;

void TYWebFetcherLauncher::startWebFetcherForUnitId(uint64_t unitId) {
  // Loaded once, so the null test and the call use the same pointer even if another launcher is
  // installed in between.
  TYWebFetcherLauncher* launcher = tywfl::gLauncher.load();
  (launcher != nullptr ? *launcher : static_cast<TYWebFetcherLauncher&>(tywfl::gBuiltIn)).launch(unitId);
}

void TYWebFetcherLauncher::setSharedLauncher(TYWebFetcherLauncher* launcher) { tywfl::gLauncher = launcher; }

void TYWebFetcherLauncher::launch(uint64_t unitId) {
  const std::string path = base::string::ToUtf8(tywfl::Setting(cUpdaterPathSetting, tywfl::kDefaultPath));
  // Only an executable file counts as installed; a path that cannot be started shows the
  // alert as well.
  if (access(path.c_str(), X_OK) == 0 &&
      tywfl::Spawn(path, {"/analytics", tywfl::Consent() ? "1" : "0", "/unit", "Id=" + std::to_string(unitId)})) {
    return;
  }
  win::Log(L"The device updater is not installed; it was asked for unit " + std::to_wstring(unitId) + L".");
  tywfl::ShowMissing(tywfl::Setting(cUpdaterDownloadSetting, tywfl::kDefaultDownloadPage));
}
