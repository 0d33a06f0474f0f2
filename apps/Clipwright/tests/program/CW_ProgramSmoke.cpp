// Starts the built editor on the X server as a first-run user (an empty home with its own
// XDG folders) and checks what a user would see and find: the main window at least 1280 by
// 720, the data and movie folders, the settings of the first start, a second start handing
// its files to the running editor and ending, a screenshot of each state for a person to
// look at, that closing the window with nothing busy ends the editor with status 0, and that
// the libraries' desktop helpers found the editor's desktop.
//
// usage: cw_program_smoke CLIPWRIGHT SCREENSHOT_FOLDER
#include <xcb/xcb.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace cw_program_smoke {

int gFailures = 0;

void Check(bool ok, const std::string& what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
  if (!ok) ++gFailures;
}

struct Window_t {
  xcb_window_t id = 0;
  int width = 0;
  int height = 0;
};

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
  xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

std::string WindowName(xcb_connection_t* c, xcb_window_t window) {
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      c, xcb_get_property(c, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
  std::string name;
  if (reply) name.assign(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
  std::free(reply);
  return name;
}

// The mapped top-level window titled `title`, if there is one.
std::optional<Window_t> FindWindow(xcb_connection_t* c, xcb_window_t root, const std::string& title) {
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
  if (!tree) return std::nullopt;
  std::optional<Window_t> found;
  xcb_window_t* children = xcb_query_tree_children(tree);
  for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
    const bool mapped = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    if (!mapped || WindowName(c, children[i]) != title) continue;
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr);
    if (geometry) found = Window_t{children[i], geometry->width, geometry->height};
    std::free(geometry);
  }
  std::free(tree);
  return found;
}

// What a window manager sends when the user clicks the close button.
void AskToClose(xcb_connection_t* c, xcb_window_t window) {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = Atom(c, "WM_PROTOCOLS");
  event.data.data32[0] = Atom(c, "WM_DELETE_WINDOW");
  event.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
  xcb_flush(c);
}

void Pause(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(20);
  }
}

void Screenshot(const QString& path) {
  const bool saved = QGuiApplication::primaryScreen()->grabWindow(0).save(path);
  Check(saved, "screenshot " + path.toStdString());
}

}  // namespace cw_program_smoke

int main(int argc, char** argv) {
  using namespace cw_program_smoke;
  QGuiApplication application(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: cw_program_smoke CLIPWRIGHT SCREENSHOT_FOLDER\n");
    return 2;
  }
  const QString program = QString::fromLocal8Bit(argv[1]);
  const QString shots = QString::fromLocal8Bit(argv[2]);
  QDir().mkpath(shots);

  QTemporaryDir home;
  const QString data = home.path() + "/xdg-data";
  const QString config = home.path() + "/xdg-config";
  const QString runtime = home.path() + "/xdg-runtime";
  for (const QString& folder : {data, config, runtime}) QDir().mkpath(folder);
  QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // The update check at start would ask the maker's server, and a test never reaches the
  // network: the user has turned automatic checks off (the editor's preference, in its
  // settings file). A development build's check is attended, so a failed one would also
  // hold the window with its alert.
  {
    QFile preferences(config + "/com.talvex.clipwright.plist");
    if (!preferences.open(QIODevice::WriteOnly) ||
        preferences.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                          "\t<key>AutoUpdate</key>\n\t<false/>\n</dict>\n</plist>\n") < 0) {
      std::fprintf(stderr, "cannot write the editor's settings file\n");
      return 1;
    }
  }

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("HOME", home.path());
  environment.insert("XDG_DATA_HOME", data);
  environment.insert("XDG_CONFIG_HOME", config);
  environment.insert("XDG_CACHE_HOME", home.path() + "/xdg-cache");
  environment.insert("XDG_RUNTIME_DIR", runtime);
  environment.insert("QT_QPA_PLATFORM", "xcb");

  QProcess editor;
  editor.setProcessEnvironment(environment);
  // The editor's error stream is kept (and passed on) to look for requests to the desktop
  // that found none: links, mail and files the user asked to open would go nowhere.
  editor.setProcessChannelMode(QProcess::ForwardedOutputChannel);
  QByteArray editorErrors;
  QObject::connect(&editor, &QProcess::readyReadStandardError, [&editor, &editorErrors] {
    const QByteArray chunk = editor.readAllStandardError();
    editorErrors += chunk;
    std::fwrite(chunk.constData(), 1, static_cast<size_t>(chunk.size()), stderr);
  });
  editor.start(program, {});
  if (!editor.waitForStarted(10000)) {
    Check(false, "the editor starts");
    return 1;
  }

  int screen = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screen);
  xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  std::optional<Window_t> window;
  QElapsedTimer waited;
  waited.start();
  while (!window && waited.elapsed() < 90000 && editor.state() == QProcess::Running) {
    Pause(200);
    window = FindWindow(c, root, "Clipwright");
  }
  Check(window.has_value(), "the main window appears");
  if (!window) {
    editor.kill();
    editor.waitForFinished();
    return 1;
  }
  Check(window->width >= 1280 && window->height >= 720,
        "the window is at least 1280 by 720 (" + std::to_string(window->width) + " by " +
            std::to_string(window->height) + ")");
  Pause(2000);
  Screenshot(shots + "/clipwright-first-run.png");

  const QString database = data + "/Talvex/Clipwright/Database/0/";
  Check(QDir(database + "RawMovies").exists(), "the clip records folder exists");
  Check(QDir(database + "Projects").exists(), "the projects folder exists");
  Check(QDir(home.path() + "/Videos/Talvex").exists(), "the movies folder exists in the Videos folder");

  // A second start with a file: it hands the file over and ends; the running editor shows
  // its import page.
  QProcess second;
  second.setProcessEnvironment(environment);
  second.setProcessChannelMode(QProcess::ForwardedChannels);
  second.start(program, {home.path() + "/no-such-movie.mp4"});
  const bool secondEnded = second.waitForFinished(30000);
  Check(secondEnded && second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0,
        "a second start hands its files to the running editor and ends with status 0");
  Check(FindWindow(c, root, "Clipwright").has_value() && editor.state() == QProcess::Running,
        "the first editor still runs");
  Pause(2000);
  Screenshot(shots + "/clipwright-second-start.png");

  AskToClose(c, window->id);
  const bool ended = editor.waitForFinished(30000);
  Check(ended, "closing the window with nothing busy ends the editor");
  Check(ended && editor.exitStatus() == QProcess::NormalExit && editor.exitCode() == 0,
        "the editor ends with status 0 (" + std::to_string(editor.exitCode()) + ")");
  if (!ended) {
    editor.kill();
    editor.waitForFinished();
  }
  editorErrors += editor.readAllStandardError();
  Check(!editorErrors.contains("no desktop installed"),
        "the editor's requests to the desktop (main window, modal state, links, files) reach it");
  xcb_disconnect(c);
  std::printf("%d failure(s)\n", gFailures);
  return gFailures == 0 ? 0 : 1;
}
