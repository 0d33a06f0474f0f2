/*
 * Answers questions about windows from the widgets the application holds at that moment, and hands
 * files and links to other programs. Nothing found is cached, so a changed PATH or an edited
 * desktop entry counts from the next call. LaunchApplication and OpenFile resolve programs through
 * the same helpers: a desktop entry goes through EntryArguments, which itself ends in ProgramPath,
 * and any other name goes to ProgramPath directly.
 */
#include "AK_Desktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>

#include <vector>

#include "AK_DesktopEntry.h"
#include "AK_Workspace.h"

namespace ak {

namespace ak_desktop {

// A name with a slash is taken as a path and not searched for, so a relative one counts from the
// current directory. An empty result means that no program was found.
QString ProgramPath(const std::wstring& application) {
  const QString name = QString::fromStdWString(application);
  if (name.contains('/')) return QFileInfo(name).isExecutable() ? name : QString();
  return QStandardPaths::findExecutable(name);
}

bool IsDesktopEntry(const std::wstring& application) {
  return QString::fromStdWString(application).endsWith(QStringLiteral(".desktop"), Qt::CaseInsensitive);
}

// The argument list of the entry's command line for the file; empty when the entry cannot
// be read or its program is not found.
std::vector<std::wstring> EntryArguments(const std::wstring& application, const std::wstring& path) {
  const auto entry = ak::ReadDesktopEntry(QString::fromStdWString(application).toStdString());
  if (!entry) return {};
  const auto arguments = ak::ExecArguments(entry->exec, QString::fromStdWString(path).toStdString());
  if (!arguments) return {};
  // ExecArguments gives either nothing or a list with a program in front, so front() is valid
  // here. Only the program is looked up; the arguments after it are passed on as they are.
  const QString program = ProgramPath(QString::fromStdString(arguments->front()).toStdWString());
  if (program.isEmpty()) return {};
  std::vector<std::wstring> list{program.toStdWString()};
  for (size_t i = 1; i < arguments->size(); ++i) list.push_back(QString::fromStdString((*arguments)[i]).toStdWString());
  return list;
}

}  // namespace ak_desktop

win::WindowHandle_t ApplicationMainWindow_impl();

win::WindowHandle_t QtDesktop_t::ApplicationMainWindow() {
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (qobject_cast<QMainWindow*>(widget) && widget->isVisible()) return widget;
  }
  return nullptr;
}

bool QtDesktop_t::HasAttachedSheet(win::WindowHandle_t window) {
  auto* parent = static_cast<QWidget*>(window);
  if (!parent) return false;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    // Both sides are reduced to their top-level window, so a sheet whose parent is a button inside
    // the window counts too.
    if (widget->isVisible() && widget->parentWidget() && widget->parentWidget()->window() == parent->window() &&
        widget->windowModality() == Qt::WindowModal) {
      return true;
    }
  }
  return false;
}

bool QtDesktop_t::HasModalWindow() { return QApplication::activeModalWidget() != nullptr; }

bool QtDesktop_t::KeyWindowIsModalPanel() {
  // Without an active window the cast gets null and gives null, and the answer is false.
  auto* dialog = qobject_cast<QDialog*>(QApplication::activeWindow());
  return dialog && dialog->isModal();
}

float QtDesktop_t::MainScreenBackingScaleFactor() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? static_cast<float>(screen->devicePixelRatio()) : 1.0f;
}

bool QtDesktop_t::LaunchApplication(const std::wstring& application) {
  // Starts nothing. The file is left empty because only the existence of an argument list matters
  // here.
  if (ak_desktop::IsDesktopEntry(application)) return !ak_desktop::EntryArguments(application, L"").empty();
  return !ak_desktop::ProgramPath(application).isEmpty();
}

bool QtDesktop_t::OpenFile(const std::wstring& path, const std::wstring& application, bool /*deactivate*/) {
  // The focus moves to the program that opens the file by itself on this desktop.
  if (application.empty()) return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdWString(path)));
  if (ak_desktop::IsDesktopEntry(application)) {
    // An application's desktop entry: its command line with the file, with no shell.
    const std::vector<std::wstring> arguments = ak_desktop::EntryArguments(application, path);
    if (arguments.empty()) return false;
    return ak::LaunchApplication(arguments.front(), std::vector<std::wstring>(arguments.begin() + 1, arguments.end()));
  }
  const QString program = ak_desktop::ProgramPath(application);
  return !program.isEmpty() && ak::LaunchApplication(program.toStdWString(), {path});
}

bool QtDesktop_t::OpenUrl(const std::string& url) {
  // Strict mode makes a malformed address an invalid URL instead of letting Qt repair it.
  return QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

}  // namespace ak
