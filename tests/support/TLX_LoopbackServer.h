// A small HTTP server for tests on 127.0.0.1 with an ephemeral port: it counts the
// connections it accepts and answers each with the given document, so that a fetch would
// succeed if anything tried one. Tests that must prove nothing is fetched check Requests().
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

namespace tlx::test {

class LoopbackServer_t {
 public:
  explicit LoopbackServer_t(std::string body = "<?xml version='1.0'?><x/>", std::string contentType = "text/xml")
      : mBody(std::move(body)), mContentType(std::move(contentType)) {
    mSocket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    bind(mSocket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(mSocket, reinterpret_cast<sockaddr*>(&address), &length);
    mPort = ntohs(address.sin_port);
    listen(mSocket, 16);
    mThread = std::thread([this] { Serve(); });
  }
  ~LoopbackServer_t() {
    mStop = true;
    mThread.join();
    close(mSocket);
  }
  LoopbackServer_t(const LoopbackServer_t&) = delete;
  LoopbackServer_t& operator=(const LoopbackServer_t&) = delete;

  int Requests() const { return mRequests.load(); }
  int Port() const { return mPort; }
  std::string Url(const std::string& file) const {
    return "http://127.0.0.1:" + std::to_string(mPort) + "/" + file;
  }

 private:
  void Serve() {
    while (!mStop) {
      pollfd fd{mSocket, POLLIN, 0};
      if (poll(&fd, 1, 20) <= 0) continue;
      const int client = accept(mSocket, nullptr, nullptr);
      if (client < 0) continue;
      ++mRequests;
      char buffer[2048];
      pollfd in{client, POLLIN, 0};
      if (poll(&in, 1, 500) > 0) (void)!read(client, buffer, sizeof buffer);
      const std::string reply = "HTTP/1.0 200 OK\r\nContent-Type: " + mContentType +
                                "\r\nContent-Length: " + std::to_string(mBody.size()) + "\r\n\r\n" + mBody;
      (void)!write(client, reply.data(), reply.size());
      close(client);
    }
  }

  const std::string mBody;
  const std::string mContentType;
  int mSocket = -1;
  int mPort = 0;
  std::atomic<bool> mStop{false};
  std::atomic<int> mRequests{0};
  std::thread mThread;
};

}  // namespace tlx::test
