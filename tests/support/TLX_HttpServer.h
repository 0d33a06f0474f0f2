// An HTTP/1.1 server for tests on 127.0.0.1 with an ephemeral port. Each connection is
// read up to the end of its headers (and a body of Content-Length bytes), recorded, and
// answered by the test's handler; the connection is then closed. A response may hold its
// body back for a while after the headers, so that a test can act on a transfer under way,
// and may go on after its body with filler bytes and no length, like a server that never
// stops sending (bounded by a count, the client closing, the server stopping and a minute).
// Connections are served one after the other unless ServeConcurrently() was called: then
// each gets a thread of its own, and the server counts how many were open at once.
// A chunked request body ("Transfer-Encoding: chunked") is read whole and recorded decoded.
// With ReadBodyLimit(n) the server stops reading any body after about n bytes, records the
// request as truncated and answers at once (or closes without an answer when the reply says
// so, like a peer that fails mid-upload).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tlx::test {

struct HttpRequest_t {
  std::string method;
  std::string target;                         // the path and query as sent
  std::map<std::string, std::string> headers;  // names lower-cased
  std::string body;
  bool truncated = false;  // the server stopped reading the body (ReadBodyLimit)
};

struct HttpReply_t {
  HttpReply_t(int status_ = 200, std::string body_ = std::string(),
              std::vector<std::pair<std::string, std::string>> headers_ = {}, int holdBodyMs_ = 0)
      : status(status_), body(std::move(body_)), headers(std::move(headers_)), holdBodyMs(holdBodyMs_) {}
  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // besides Content-Length
  int holdBodyMs = 0;  // wait this long (or until the server stops) before the body
  // After the body, this many 'x' bytes more; the answer then carries no Content-Length
  // and ends when the connection closes.
  unsigned long long fillerBytes = 0;
  // The body is sent in two pieces, the first `splitBodyAt` bytes, then after a pause of
  // `splitPauseMs` the rest (0: in one piece).
  size_t splitBodyAt = 0;
  int splitPauseMs = 200;
  // Close the connection without any answer (after reading the request as usual).
  bool noAnswer = false;
};

// A socket listening on 127.0.0.1 at a port the system picks, which goes to `port`.
inline int ListenOnLoopback(int& port) {
  const int listening = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  listen(listening, 16);
  return listening;
}

class HttpServer_t {
 public:
  using Handler_t = std::function<HttpReply_t(const HttpRequest_t&)>;

  explicit HttpServer_t(Handler_t handler) : mHandler(std::move(handler)) {
    mSocket = ListenOnLoopback(mPort);
    mThread = std::thread([this] { Serve(); });
  }
  ~HttpServer_t() {
    mStop = true;
    mThread.join();
    for (Worker_t& worker : mWorkers) worker.thread.join();
    close(mSocket);
  }
  HttpServer_t(const HttpServer_t&) = delete;
  HttpServer_t& operator=(const HttpServer_t&) = delete;

  // The status line and headers of a reply, up to the blank line before its body.
  static std::string Head(const HttpReply_t& reply) {
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " Status\r\nConnection: close\r\n";
    bool hasLength = false;
    for (const auto& [name, value] : reply.headers) {
      head += name + ": " + value + "\r\n";
      if (name == "Content-Length") hasLength = true;
    }
    if (!hasLength && reply.fillerBytes == 0) head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    return head + "\r\n";
  }

  int Port() const { return mPort; }
  std::string Url(const std::string& target) const {
    return "http://127.0.0.1:" + std::to_string(mPort) + target;
  }
  std::vector<HttpRequest_t> Requests() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mRequests;
  }
  size_t RequestCount() const { return Requests().size(); }
  // Every connection accepted, whether or not it brought a readable request.
  int Connections() const { return mConnections.load(); }
  void ReadBodyLimit(size_t bytes) { mBodyLimit = bytes; }
  // From now on each connection is served on a thread of its own.
  void ServeConcurrently() { mConcurrent = true; }
  // The most connections that were being served at one time.
  int MostAtOnce() const { return mMostAtOnce.load(); }
  // Connections open now: an answer held past the client's time-out keeps one open.
  int OpenNow() const { return mOpen.load(); }
  // Starts the count of connections at once again from those open now.
  void ResetMostAtOnce() { mMostAtOnce.store(mOpen.load()); }
  // From now on request bodies are taken in at most `bytes` per `pauseMs`, like a slow but
  // steady link; the connection's receive buffer is kept small, so the sender feels the pace.
  void ReadBodiesSlowly(size_t bytes, int pauseMs) {
    mPaceBytes = bytes;
    mPaceMs = pauseMs;
  }

 private:
  static bool ReadMore(int client, std::string& data) {
    pollfd in{client, POLLIN, 0};
    if (poll(&in, 1, 2000) <= 0) return false;
    char buffer[4096];
    const ssize_t n = read(client, buffer, sizeof buffer);
    if (n <= 0) return false;
    data.append(buffer, static_cast<size_t>(n));
    return true;
  }

  // Decodes a chunked body from `rest` and the connection; false when it breaks off or
  // passes `limit` bytes.
  static bool ReadChunked(int client, std::string& rest, HttpRequest_t& request, size_t limit) {
    std::string& body = request.body;
    size_t at = 0;
    for (;;) {
      size_t lineEnd;
      while ((lineEnd = rest.find("\r\n", at)) == std::string::npos) {
        if (!ReadMore(client, rest)) return false;
      }
      const size_t size = std::stoul(rest.substr(at, lineEnd - at), nullptr, 16);
      at = lineEnd + 2;
      while (rest.size() < at + size + 2) {
        if (body.size() + (rest.size() - at) > limit) {
          body.append(rest, at, std::string::npos);
          request.truncated = true;
          return true;
        }
        if (!ReadMore(client, rest)) return false;
      }
      body.append(rest, at, size);
      at += size + 2;
      if (size == 0) return true;
      if (body.size() > limit) {
        request.truncated = true;
        return true;
      }
      // Keep the buffer small on long uploads.
      rest.erase(0, at);
      at = 0;
    }
  }

  bool Parse(int client, HttpRequest_t& request, size_t limit = SIZE_MAX) {
    const size_t paceBytes = mPaceBytes.load();
    if (paceBytes > 0) {
      const int small = 65536;
      setsockopt(client, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    }
    std::string data;
    size_t end = std::string::npos;
    while ((end = data.find("\r\n\r\n")) == std::string::npos) {
      if (!ReadMore(client, data)) return false;
    }
    const std::string head = data.substr(0, end);
    std::string rest = data.substr(end + 4);
    size_t lineEnd = head.find("\r\n");
    const std::string first = head.substr(0, lineEnd);
    const size_t space1 = first.find(' ');
    const size_t space2 = first.find(' ', space1 + 1);
    request.method = first.substr(0, space1);
    request.target = first.substr(space1 + 1, space2 - space1 - 1);
    while (lineEnd != std::string::npos) {
      const size_t start = lineEnd + 2;
      lineEnd = head.find("\r\n", start);
      const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
      const size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      std::string name = line.substr(0, colon);
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      size_t valueStart = colon + 1;
      while (valueStart < line.size() && line[valueStart] == ' ') ++valueStart;
      request.headers[name] = line.substr(valueStart);
    }
    const auto encoding = request.headers.find("transfer-encoding");
    if (encoding != request.headers.end() && encoding->second == "chunked") {
      return ReadChunked(client, rest, request, limit);
    }
    const auto length = request.headers.find("content-length");
    const size_t wanted = length == request.headers.end() ? 0 : std::stoul(length->second);
    while (rest.size() < wanted) {
      if (rest.size() > limit) {
        request.truncated = true;
        break;
      }
      if (paceBytes > 0) {
        // One step of the pace: up to `paceBytes`, then the pause.
        const size_t step = std::min(paceBytes, wanted - rest.size());
        const size_t target = rest.size() + step;
        while (rest.size() < target) {
          if (!ReadMore(client, rest)) break;
        }
        if (rest.size() < target) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(mPaceMs.load()));
        continue;
      }
      if (!ReadMore(client, rest)) break;
    }
    request.body = rest;
    return true;
  }

  static bool WriteAll(int client, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
      const ssize_t n = send(client, data.data() + done, data.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }

  // Sends the filler until it is all out, the client closes, the server stops or a minute
  // has gone by.
  void WriteFiller(int client, unsigned long long count) {
    const std::string block(65536, 'x');
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (count > 0 && !mStop && std::chrono::steady_clock::now() < until) {
      pollfd out{client, POLLOUT, 0};
      if (poll(&out, 1, 100) <= 0) continue;
      const size_t size = count < block.size() ? static_cast<size_t>(count) : block.size();
      const ssize_t n = send(client, block.data(), size, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
      if (n <= 0) return;
      count -= static_cast<unsigned long long>(n);
    }
  }

  void Serve() {
    while (!mStop) {
      // Threads of connections that are done are joined as the server goes on.
      for (auto it = mWorkers.begin(); it != mWorkers.end();) {
        if (it->done->load()) {
          it->thread.join();
          it = mWorkers.erase(it);
        } else {
          ++it;
        }
      }
      pollfd fd{mSocket, POLLIN, 0};
      if (poll(&fd, 1, 20) <= 0) continue;
      const int client = accept(mSocket, nullptr, nullptr);
      if (client < 0) continue;
      ++mConnections;
      const int open = ++mOpen;
      for (int most = mMostAtOnce.load(); open > most && !mMostAtOnce.compare_exchange_weak(most, open);) {
      }
      if (mConcurrent) {
        auto done = std::make_shared<std::atomic<bool>>(false);
        mWorkers.push_back(Worker_t{std::thread([this, client, done] {
                                      Answer(client);
                                      done->store(true);
                                    }),
                                    done});
      } else {
        Answer(client);
      }
    }
  }

  // Reads one request from the connection, answers it and closes the connection.
  void Answer(int client) {
    {
      HttpRequest_t request;
      if (Parse(client, request, mBodyLimit.load())) {
        {
          std::lock_guard<std::mutex> lock(mMutex);
          mRequests.push_back(request);
        }
        const HttpReply_t reply = mHandler(request);
        if (!reply.noAnswer) {
          WriteAll(client, Head(reply));
          const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(reply.holdBodyMs);
          while (!mStop && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
          if (request.method != "HEAD") {
            const size_t split = reply.splitBodyAt < reply.body.size() ? reply.splitBodyAt : 0;
            bool written = WriteAll(client, reply.body.substr(0, split));
            if (split > 0) std::this_thread::sleep_for(std::chrono::milliseconds(reply.splitPauseMs));
            written = written && WriteAll(client, reply.body.substr(split));
            if (written) WriteFiller(client, reply.fillerBytes);
          }
          // The client is still sending the body the server stopped reading: end this side
          // and take what comes until the client closes, so that closing with unread bytes
          // does not reset the connection before the client has read the answer.
          if (request.truncated) {
            shutdown(client, SHUT_WR);
            std::string ignored;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!mStop && std::chrono::steady_clock::now() < until && ReadMore(client, ignored)) ignored.clear();
          }
        }
      }
      --mOpen;
      close(client);
    }
  }

  struct Worker_t {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };

  Handler_t mHandler;
  int mSocket = -1;
  int mPort = 0;
  std::atomic<bool> mStop{false};
  std::atomic<int> mConnections{0};
  std::atomic<bool> mConcurrent{false};
  std::atomic<int> mOpen{0};
  std::atomic<int> mMostAtOnce{0};
  std::atomic<size_t> mPaceBytes{0};
  std::atomic<int> mPaceMs{0};
  std::atomic<size_t> mBodyLimit{SIZE_MAX};
  std::list<Worker_t> mWorkers;  // used by the serving thread only
  mutable std::mutex mMutex;
  std::vector<HttpRequest_t> mRequests;
  std::thread mThread;
};

}  // namespace tlx::test
