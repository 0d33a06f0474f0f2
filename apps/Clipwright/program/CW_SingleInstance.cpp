#include "CW_SingleInstance.h"

#include <unistd.h>

#include <cstdlib>

#include <QByteArray>
#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>
#include <QString>
#include <QStringList>

#include "WIN_SystemInfo.h"

namespace cw {

namespace cw_single_instance {

constexpr int kTimeoutMs = 2000;
// A message larger than this is not a list of file paths.
constexpr qint64 kMaxMessageBytes = 4 * 1024 * 1024;

}  // namespace cw_single_instance

struct SingleInstance::Impl_t {
  QString name;
  std::unique_ptr<QLocalServer> server;
};

SingleInstance::SingleInstance(std::string serverName) : mImpl(std::make_unique<Impl_t>()) {
  mImpl->name = QString::fromStdString(serverName);
}

SingleInstance::~SingleInstance() = default;

std::string SingleInstance::DefaultServerName() {
  // The user's runtime folder is private to the user and to the session; without one, the
  // name carries the user id.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime == '/') return std::string(runtime) + "/Clipwright.socket";
  return "Clipwright-" + std::to_string(::getuid());
}

bool SingleInstance::handOverToRunningInstance(const std::vector<std::wstring>& paths) {
  QLocalSocket socket;
  socket.connectToServer(mImpl->name);
  if (!socket.waitForConnected(cw_single_instance::kTimeoutMs)) return false;
  QStringList list;
  for (const std::wstring& path : paths) list << QString::fromStdWString(path);
  QByteArray body;
  {
    QDataStream out(&body, QIODevice::WriteOnly);
    out << list;
  }
  QByteArray message;
  {
    QDataStream out(&message, QIODevice::WriteOnly);
    out << body;
  }
  socket.write(message);
  if (!socket.waitForBytesWritten(cw_single_instance::kTimeoutMs)) {
    win::Log("WARNING: could not hand the files to the running editor.");
  }
  socket.disconnectFromServer();
  return true;
}

bool SingleInstance::listen(OpenFiles_t openFiles) {
  mImpl->server = std::make_unique<QLocalServer>();
  // Only this user may connect.
  mImpl->server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!mImpl->server->listen(mImpl->name)) {
    // A socket left by an editor that crashed: nobody answered on it, so it is stale.
    QLocalServer::removeServer(mImpl->name);
    if (!mImpl->server->listen(mImpl->name)) {
      win::Log("WARNING: the editor cannot take files from later starts: " +
               mImpl->server->errorString().toStdString());
      return false;
    }
  }
  QLocalServer* server = mImpl->server.get();
  QObject::connect(server, &QLocalServer::newConnection, server, [server, openFiles] {
    while (QLocalSocket* socket = server->nextPendingConnection()) {
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, openFiles] {
        if (socket->bytesAvailable() > cw_single_instance::kMaxMessageBytes) {
          win::Log("WARNING: a message of a later start was too long; ignored.");
          socket->abort();
          return;
        }
        QDataStream in(socket);
        in.startTransaction();
        QByteArray body;
        in >> body;
        if (!in.commitTransaction()) return;  // wait for the rest
        QStringList list;
        QDataStream listIn(body);
        listIn >> list;
        std::vector<std::wstring> paths;
        for (const QString& path : list) paths.push_back(path.toStdWString());
        if (!paths.empty() && openFiles) openFiles(paths);
      });
    }
  });
  return true;
}

}  // namespace cw
