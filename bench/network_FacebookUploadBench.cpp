// The Facebook upload's body path: the multipart body (form fields, a movie file, the
// closing boundary) joined by the multi-stream writer through its 32 KiB buffer and bound
// pair, sent chunked by one POST of the transport's asynchronous request to an HTTP sink.
// A timed command, to be set against `curl --data-binary @BODY` of the same body bytes to
// the same sink in the same run (see README.md):
//   bench_network_FacebookUploadBench URL MOVIE [BODY]
// With BODY it first writes the whole body (prefix, movie, suffix) there, for curl, and
// exits. Otherwise it prints the bytes sent, the seconds and the rate; exits 1 when the
// upload fails or the sink did not receive the whole body.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "BASE_String.h"
#include "FND_RunLoop.h"
#include "NETWORK_AsyncHttpRequest.h"
#include "NETWORK_MultiStreamWriter.h"
#include "facebook/NETWORK_FacebookHttpRequestUtils.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s URL MOVIE [BODY]\n", argv[0]);
    return 2;
  }
  const std::string url = argv[1];
  const std::string movie = argv[2];
  const std::string prefix = base::string::StringWithWString(network::facebook::VideoUploadHttpRequestBodyPrefix(
      L"Bench ride", L"#KAVOAdventures", L"movie.mp4", network::facebook::cVideoUploadPrivacySelf,
      network::facebook::cMp4VideoContentType));
  const std::string suffix = base::string::StringWithWString(network::facebook::VideoUploadHttpRequestBodySuffix());

  if (argc == 4) {
    std::ofstream body(argv[3], std::ios::binary);
    std::ifstream in(movie, std::ios::binary);
    body << prefix << in.rdbuf() << suffix;
    return body ? 0 : 1;
  }

  auto writer = network::MultiStreamWriter::Create();
  writer->addData(prefix);
  if (!writer->addFile(movie)) {
    std::fprintf(stderr, "cannot read the size of %s\n", movie.c_str());
    return 2;
  }
  writer->addData(suffix);
  const auto size = static_cast<unsigned long long>(writer->length());

  auto request = network::AsyncHttpRequest_t::Create("POST", url);
  request->AddHeader("Content-type", base::string::StringWithWString(network::facebook::cVideoUploadHttpRequestContentType));
  request->SetBodyInputStream([&writer]() -> std::shared_ptr<fnd::InputStream_t> {
    writer->close();
    return writer->openForInputStream();
  });
  request->SetIdleTimeout(network::facebook::cVideoUploadHttpRequestTimeoutSeconds);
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
  std::printf("%llu bytes in %.3f s: %.1f MiB/s (%s)\n", size, seconds, static_cast<double>(size) / seconds / (1 << 20),
              answer.c_str());
  return ok ? 0 : 1;
}
