// Streaming upload through the transport's asynchronous request: one PUT of a file, read
// from disk as it goes, to an HTTP sink. A timed command, to be set against `curl -T` of
// the same file to the same sink in the same run (see README.md):
//   bench_network_UploadBench URL FILE
// Prints the bytes sent, the seconds and the rate; exits 1 when the upload fails or the
// sink did not receive the whole file.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "FND_RunLoop.h"
#include "NETWORK_AsyncHttpRequest.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s URL FILE\n", argv[0]);
    return 2;
  }
  const std::string url = argv[1];
  const std::string path = argv[2];
  std::error_code error;
  const uint64_t size = std::filesystem::file_size(path, error);
  if (error) {
    std::fprintf(stderr, "cannot read the size of %s\n", path.c_str());
    return 2;
  }

  auto request = network::AsyncHttpRequest_t::Create("PUT", url);
  request->AddHeader("Content-Type", "video/mp4");
  request->SetBodyStream([path]() -> std::unique_ptr<std::istream> {
    return std::make_unique<std::ifstream>(path, std::ios::binary);
  }, size);
  request->SetIdleTimeout(5.0);
  bool done = false;
  bool ok = false;
  std::string answer;
  const auto start = std::chrono::steady_clock::now();
  request->Start([&](const network::AsyncHttpResponse_t& response, const network::AsyncHttpError_t& failure) {
    done = true;
    ok = failure.kind == network::AsyncHttpErrorKind_t::None && response.status == 200;
    answer = ok ? response.body : failure.description;
  });
  fnd::RunLoop_t::Current().RunUntil([&done] { return done; },
                                     fnd::RunLoopClock_t::now() + std::chrono::minutes(30));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The sink answers "<bytes received> <md5>".
  ok = ok && answer.rfind(std::to_string(size) + " ", 0) == 0;
  std::printf("%llu bytes in %.3f s: %.1f MiB/s (%s)\n", static_cast<unsigned long long>(size), seconds,
              static_cast<double>(size) / seconds / (1 << 20), answer.c_str());
  return ok ? 0 : 1;
}
