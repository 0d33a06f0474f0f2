#include "AK_Workspace.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "FND_RunLoop.h"
#include "BASE_System.h"

namespace ak_workspace {

// The user's trash: "$XDG_DATA_HOME/Trash", else "~/.local/share/Trash".
QString HomeTrash() {
  const QByteArray data = qgetenv("XDG_DATA_HOME");
  const QString base = !data.isEmpty() && data.startsWith('/') ? QFile::decodeName(data)
                                                                : QDir::homePath() + QStringLiteral("/.local/share");
  return base + QStringLiteral("/Trash");
}

// Moves the file into the user's trash: a ".trashinfo" is claimed first under a free name
// (made exclusively, so that two movers never pick the same one), then the file is renamed
// into "files". False with the reason when the file cannot go there (another volume too).
bool MoveToHomeTrash(const QString& path, QString& reason) {
  const QString trash = HomeTrash();
  const QString files = trash + QStringLiteral("/files");
  const QString info = trash + QStringLiteral("/info");
  if (!QDir().mkpath(files) || !QDir().mkpath(info)) {
    reason = QStringLiteral("cannot make the trash folder ") + trash;
    return false;
  }
  QFile::setPermissions(trash, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  const QFileInfo source(path);
  const QString absolute = source.absoluteFilePath();
  const QString baseName = source.fileName();
  for (int attempt = 0; attempt < 10000; ++attempt) {
    const QString name = attempt == 0 ? baseName : baseName + QStringLiteral(".") + QString::number(attempt);
    QFile infoFile(info + QStringLiteral("/") + name + QStringLiteral(".trashinfo"));
    if (!infoFile.open(QIODevice::WriteOnly | QIODevice::NewOnly)) continue;
    if (QFileInfo::exists(files + QStringLiteral("/") + name)) {
      infoFile.remove();
      continue;
    }
    const QByteArray text = "[Trash Info]\nPath=" + QUrl::toPercentEncoding(absolute, "/") + "\nDeletionDate=" +
                            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toUtf8() +
                            "\n";
    const bool written = infoFile.write(text) == text.size();
    infoFile.close();
    const QByteArray from = QFile::encodeName(absolute);
    const QByteArray to = QFile::encodeName(files + QStringLiteral("/") + name);
    if (written && std::rename(from.constData(), to.constData()) == 0) return true;
    reason = QString::fromLocal8Bit(written ? std::strerror(errno) : "cannot write the trash information");
    infoFile.remove();
    return false;
  }
  reason = QStringLiteral("no free name in the trash");
  return false;
}

// Opens the folder of the file with the desktop's opener; the opener runs on its own.
bool OpenFolderOf(const QString& path) {
  const QString folder = QFileInfo(path).absolutePath();
  if (folder.isEmpty()) return false;
  return QProcess::startDetached(QStringLiteral("xdg-open"), QStringList{folder});
}

// How long the file manager has to answer before the folder is opened instead.
constexpr int kFileManagerTimeoutMs = 5000;

}  // namespace ak_workspace

namespace ak {

void RecycleFiles(const std::vector<std::wstring>& paths,
                  std::function<void(const std::optional<std::wstring>& error)> completion) {
  std::wstring failures;
  for (const std::wstring& path : paths) {
    const QString file = QString::fromStdWString(path);
    QString reason;
    if (ak_workspace::MoveToHomeTrash(file, reason)) continue;
    // A file on another volume goes to that volume's trash.
    QFile other(file);
    if (other.moveToTrash()) continue;
    if (!failures.empty()) failures += L"\n";
    failures += L"\"" + path + L"\": " + reason.toStdWString();
  }
  if (!completion) return;
  std::optional<std::wstring> error;
  if (!failures.empty()) error = failures;
  fnd::RunLoop_t::Main().Post([completion = std::move(completion), error] { completion(error); });
}

}  // namespace ak

namespace ak {

void ActivateFileViewerSelectingUrls(const std::vector<std::wstring>& paths,
                                     std::function<void(FileViewerRoute_t route)> completion) {
  auto finish = [completion](FileViewerRoute_t route) {
    if (completion) fnd::RunLoop_t::Main().Post([completion, route] { completion(route); });
  };
  if (paths.empty()) {
    finish(FileViewerRoute_t::kFailed);
    return;
  }
  QStringList uris;
  for (const std::wstring& path : paths) {
    uris << QString::fromUtf8(QUrl::fromLocalFile(QFileInfo(QString::fromStdWString(path)).absoluteFilePath()).toEncoded());
  }
  const QString first = QString::fromStdWString(paths.front());
  auto fallBack = [first, finish] {
    if (ak_workspace::OpenFolderOf(first)) {
      finish(FileViewerRoute_t::kOpenFolder);
      return;
    }
    base::system::Log(1, L"WARNING: ak::ActivateFileViewerSelectingUrls: neither the file manager nor xdg-open could show \"" +
             first.toStdWString() + L"\"");
    finish(FileViewerRoute_t::kFailed);
  };
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    fallBack();
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  call << uris << QString();
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, ak_workspace::kFileManagerTimeoutMs));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [watcher, fallBack, finish] {
    watcher->deleteLater();
    if (watcher->isError()) {
      fallBack();
      return;
    }
    finish(FileViewerRoute_t::kFileManager);
  });
}

bool LaunchApplication(const std::wstring& program, const std::vector<std::wstring>& arguments) {
  QStringList list;
  for (const std::wstring& argument : arguments) list << QString::fromStdWString(argument);
  return QProcess::startDetached(QString::fromStdWString(program), list);
}

}  // namespace ak
