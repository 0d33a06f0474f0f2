// A raw HTTP answer (status line, headers, body) from a server on 127.0.0.1, read twice:
// by a synchronous request and by the file downloader resuming a partly written file.
// Nothing may throw or hang; the request always gives a response with a body no larger
// than the answer limit allows (counted after decompression), the downloader reports
// exactly once, and an answer of another status leaves the partial file as it was.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "FND_RunLoop.h"
#include "NETWORK_Http.h"
#include "TLX_FuzzSupport.h"
#include "TLX_HttpServer.h"

namespace network_download_fuzz {

// Answers every connection with the current bytes, then closes it.
class RawServer_t {
 public:
  RawServer_t() {
    mSocket = tlx::test::ListenOnLoopback(mPort);
    std::thread([this] { Serve(); }).detach();
  }
  void Answer(std::string bytes) {
    std::lock_guard<std::mutex> lock(mMutex);
    mAnswer = std::move(bytes);
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(mPort) + "/bundle.zip"; }

 private:
  void Serve() {
    for (;;) {
      const int client = accept(mSocket, nullptr, nullptr);
      if (client < 0) continue;
      std::string request;
      char buffer[2048];
      while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd in{client, POLLIN, 0};
        if (poll(&in, 1, 1000) <= 0) break;
        const ssize_t n = read(client, buffer, sizeof buffer);
        if (n <= 0) break;
        request.append(buffer, static_cast<size_t>(n));
      }
      std::string answer;
      {
        std::lock_guard<std::mutex> lock(mMutex);
        answer = mAnswer;
      }
      size_t done = 0;
      while (done < answer.size()) {
        const ssize_t n = send(client, answer.data() + done, answer.size() - done, MSG_NOSIGNAL);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
      close(client);
    }
  }

  int mSocket = -1;
  int mPort = 0;
  std::mutex mMutex;
  std::string mAnswer;
};

class Delegate_t : public network::HttpFileDownloaderDelegateIntf_t {
 public:
  void DownloadCompleted(std::string const&, std::string const&) override {
    ++calls;
    completed = true;
  }
  void DownloadFailed(std::string const&, ErrorType_t, std::string const&) override { ++calls; }
  void DownloadProgressChanged(std::string const&, double) override {}
  int calls = 0;
  bool completed = false;
};

std::string Read(std::filesystem::path const& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace network_download_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  static network_download_fuzz::RawServer_t server;
  static const network::Factory_t factory;
  server.Answer(std::string(reinterpret_cast<char const*>(data), size));

  auto response = factory.CreateHttpRequest(server.Url(), network::HttpMethod_t::Get, "")->SendSynchronously(10);
  tlx::fuzz::Check(response != nullptr, "an http address always gives a response");
  if (response->StatusCode() == 0) tlx::fuzz::Check(response->Data().empty(), "no answer, no body");
  // UTF-8 takes at most four bytes for any character a one-byte code page or UTF-16 holds.
  tlx::fuzz::Check(response->Data().size() <= 4 * network::TransferLimits_t{}.answerBytes,
                   "the body is cut off at the answer limit");

  tlx::fuzz::Scratch_t const& scratch = tlx::fuzz::Scratch_t::Get();
  const auto path = scratch / "partial.zip";
  const std::string partial = "PK\x03\x04partial";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << partial;
  network_download_fuzz::Delegate_t delegate;
  auto downloader = factory.CreateHttpFileDownloader(server.Url(), path.string());
  downloader->Start(delegate);
  const bool reported = fnd::RunLoop_t::Current().RunUntil(
      [&] { return delegate.calls > 0; }, fnd::RunLoopClock_t::now() + std::chrono::seconds(60));
  tlx::fuzz::Check(reported, "the downloader reports");
  downloader.reset();
  fnd::RunLoop_t::Current().RunUntil(fnd::RunLoopClock_t::now() + std::chrono::milliseconds(1));
  tlx::fuzz::Check(delegate.calls == 1, "exactly one report");
  const unsigned status = response->StatusCode();
  if (!delegate.completed && status != 0 && status != 200 && status != 206) {
    tlx::fuzz::Check(network_download_fuzz::Read(path) == partial, "a refused answer leaves the partial file");
  }
  return 0;
}
