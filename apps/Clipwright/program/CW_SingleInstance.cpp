#include "CW_SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <QByteArray>
#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>
#include <QString>
#include <QList>

#include "BASE_FileManager.h"
#include "BASE_FileNameText.h"
#include "BASE_PrivateFolder.h"
#include "BASE_Utf.h"
#include "FND_RegularFile.h"
#include "WIN_SystemInfo.h"

namespace cw {

namespace cw_single_instance {

namespace bfp = base::file::platform;

constexpr int kTimeoutMs = 2000;
// A message larger than this is not a list of file paths.
constexpr qint64 kMaxMessageBytes = 4 * 1024 * 1024;
constexpr const char* kSocketName = "Clipwright.socket";
// An editor that holds the data folder may still be starting: it is asked again this many
// times, this long apart, before the start is refused.
constexpr int kBusyRetries = 15;
constexpr std::chrono::milliseconds kBusyPause{200};

// True when the path is a folder (not a link) of this user that nobody else may enter.
bool IsPrivateFolder(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// True when a local socket can be bound at the path: it must fit the socket address with
// its closing NUL (107 bytes on this system); a longer one fails to listen.
bool FitsSocketAddress(const std::string& path) { return path.size() < sizeof(sockaddr_un{}.sun_path); }

// True when the process at the other end of the connected local socket runs as this user.
bool PeerIsThisUser(qintptr descriptor) {
  struct ucred peer {};
  socklen_t size = sizeof peer;
  if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return false;
  return peer.uid == ::geteuid();
}

// The lock file opened and locked for this process; -1 with errno set when it cannot be
// made (EWOULDBLOCK: another process holds it). A link or anything else that is no plain
// file in its place is refused.
int LockFile(const std::string& path) {
  const int fd = fnd::OpenRegularFile(path, O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

}  // namespace cw_single_instance

struct SingleInstance::Impl_t {
  std::string name;
  std::unique_ptr<QLocalServer> server;
  int lockFd = -1;
  bool toldOfStranger = false;
};

SingleInstance::SingleInstance(std::string serverName) : mImpl(std::make_unique<Impl_t>()) {
  mImpl->name = std::move(serverName);
}

SingleInstance::~SingleInstance() {
  if (mImpl->lockFd >= 0) ::close(mImpl->lockFd);
}

std::string SingleInstance::DefaultServerName() {
  namespace here = cw_single_instance;
  // The user's runtime folder is private to the user and to the session: used when it is
  // the user's own and nobody else may enter it.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime == '/') {
    const std::string name = here::bfp::JoinPath(runtime, here::kSocketName);
    if (!here::IsPrivateFolder(runtime)) {
      win::Log(std::string("WARNING: the runtime folder ") + runtime +
               " is not this user's private folder; the editor's socket goes to the user's temporary folder.");
    } else if (!here::FitsSocketAddress(name)) {
      win::Log(std::string("WARNING: the runtime folder's path ") + runtime +
               " is too long for a socket; the editor's socket goes to the user's temporary folder.");
    } else {
      return name;
    }
  }
  const std::string folder = here::bfp::UserTempFolder();
  if (folder.empty()) return std::string();
  const std::string name = here::bfp::JoinPath(folder, here::kSocketName);
  if (here::FitsSocketAddress(name)) return name;
  // A temporary folder too deep for a socket: the user's own folder under /tmp, made
  // private in the same way.
  const std::string shallow = "/tmp/talvex-" + std::to_string(::getuid());
  if (here::bfp::MakePrivateFolder(shallow)) return here::bfp::JoinPath(shallow, here::kSocketName);
  win::Log("WARNING: no folder for the editor's socket: " + name + " is too long and " + shallow +
           " cannot serve; later starts cannot hand their files over.");
  return std::string();
}

bool SingleInstance::handOverToRunningInstance(const std::vector<std::wstring>& paths) {
  namespace here = cw_single_instance;
  if (mImpl->name.empty()) return false;
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(mImpl->name));
  if (!socket.waitForConnected(here::kTimeoutMs)) return false;
  // The paths a start opens are the user's business: never told to another user's process.
  if (!here::PeerIsThisUser(socket.socketDescriptor())) {
    if (!mImpl->toldOfStranger) {
      win::Log("WARNING: " + mImpl->name + " is answered by a process of another user; nothing is handed to it.");
      mImpl->toldOfStranger = true;
    }
    socket.abort();
    return false;
  }
  // Each path as its bytes, so that a name that is no UTF-8 arrives as it was given.
  QList<QByteArray> list;
  for (const std::wstring& path : paths) list << QByteArray::fromStdString(base::string::ToUtf8(path));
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
  if (!socket.waitForBytesWritten(here::kTimeoutMs)) {
    win::Log("WARNING: could not hand the files to the running editor.");
  }
  socket.disconnectFromServer();
  return true;
}

SingleInstance::Start_t SingleInstance::begin(const std::vector<std::wstring>& paths, const std::string& dataFolder) {
  namespace here = cw_single_instance;
  if (handOverToRunningInstance(paths)) return Start_t::kHandedOver;
  int code = 0;
  std::string error;
  if (!here::bfp::CreateFolder(dataFolder, true, 0755, &code, &error)) {
    win::Log("WARNING: the data folder cannot be made: " + error);
    return Start_t::kFirst;
  }
  const std::string lockPath = here::bfp::JoinPath(dataFolder, kLockFileName);
  for (int attempt = 0;; ++attempt) {
    mImpl->lockFd = here::LockFile(lockPath);
    if (mImpl->lockFd >= 0) return Start_t::kFirst;
    if (errno != EWOULDBLOCK) {
      // Nothing tells whether another editor runs: this one runs, as it did before the lock.
      win::Log("WARNING: the data folder's lock cannot be taken: " + here::bfp::Describe(errno, lockPath));
      return Start_t::kFirst;
    }
    if (attempt == here::kBusyRetries) break;
    std::this_thread::sleep_for(here::kBusyPause);
    if (handOverToRunningInstance(paths)) return Start_t::kHandedOver;
  }
  win::Log("WARNING: another editor works on the data folder " + dataFolder + " and cannot be reached on " +
           (mImpl->name.empty() ? std::string("a socket") : mImpl->name) +
           "; this start ends without opening a second editor on it.");
  return Start_t::kRefused;
}

bool SingleInstance::listen(OpenFiles_t openFiles) {
  const std::string& name = mImpl->name;
  if (name.empty()) {
    win::Log("WARNING: the editor cannot take files from later starts: there is no private folder for its socket.");
    return false;
  }
  struct stat info {};
  if (::lstat(name.c_str(), &info) == 0) {
    // Nobody of this user answered there. A socket of this user's is one an editor that
    // crashed left behind; anything else is in the way and stays.
    if (!S_ISSOCK(info.st_mode) || info.st_uid != ::geteuid()) {
      win::Log("WARNING: the editor cannot take files from later starts: " + name +
               " is in the way and is no socket of this user's.");
      return false;
    }
    ::unlink(name.c_str());
  }
  mImpl->server = std::make_unique<QLocalServer>();
  // Only this user may connect.
  mImpl->server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!mImpl->server->listen(QString::fromStdString(name))) {
    win::Log("WARNING: the editor cannot take files from later starts: " + name + ": " +
             mImpl->server->errorString().toStdString());
    return false;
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
        QList<QByteArray> list;
        QDataStream listIn(body);
        listIn >> list;
        std::vector<std::wstring> paths;
        for (const QByteArray& path : list) paths.push_back(base::string::FromUtf8Lossless(path.toStdString()));
        if (!paths.empty() && openFiles) openFiles(paths);
      });
    }
  });
  return true;
}

}  // namespace cw
