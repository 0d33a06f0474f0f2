// An update package of 256 MiB fetched from a loopback server and verified as the update
// controller does it (the download with its progress record, then the signature check of
// the file read in blocks), beside the transport's file downloader fetching the same file
// and `sha256sum` of it, in the same run. Goal: at most 1.3 times the sum of the two.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "FND_RunLoop.h"
#include "NETWORK_Http.h"
#include "NET_BinaryHttpFile.h"
#include "THR_Cancel.h"
#include "THR_Progress.h"
#include "TLX_HttpServer.h"
#include "UPD_PackageSignature.h"

namespace upd_packagedownloadbench {

// 256 << 20 is 268,435,456 bytes. Both benchmarks take their download limit and their byte count
// from this one value, so their rates stay comparable.
constexpr size_t kPackageBytes = size_t{256} << 20;

// Holds what both benchmarks share: the package, its signature, the public key file and the
// server. The constructor starts the server last, because its handler reads the finished package
// through the captured pointer.
struct Fixture_t {
  Fixture_t() : folder(std::filesystem::temp_directory_path() / ("upd-bench-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(folder);
    package.resize(kPackageBytes);
    // The fixed seed gives the same package in every run. Each byte is the top eight bits of the
    // state, since the low bits of such a generator repeat after short periods.
    uint32_t state = 12345;
    for (char& c : package) {
      state = state * 1664525u + 1013904223u;
      c = static_cast<char>(state >> 24);
    }
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    size_t length = 0;
    EVP_DigestSignInit(context, nullptr, EVP_sha256(), nullptr, key);
    EVP_DigestSignUpdate(context, package.data(), package.size());
    // Called with no buffer, this yields only the largest possible length. The second call writes
    // the signature and sets its true length, which for a DER-encoded ECDSA signature can be
    // shorter, so the string is then trimmed to it.
    EVP_DigestSignFinal(context, nullptr, &length);
    signature.resize(length);
    EVP_DigestSignFinal(context, reinterpret_cast<unsigned char*>(signature.data()), &length);
    signature.resize(length);
    EVP_MD_CTX_free(context);
    keyPath = (folder / "key.pem").string();
    FILE* file = fopen(keyPath.c_str(), "wb");
    PEM_write_PUBKEY(file, key);
    fclose(file);
    EVP_PKEY_free(key);
    server = std::make_unique<tlx::test::HttpServer_t>(
        [this](const tlx::test::HttpRequest_t&) { return tlx::test::HttpReply_t(200, package); });
  }
  ~Fixture_t() {
    // The handler uses this object's package, so the server goes before anything else is torn
    // down.
    server.reset();
    std::filesystem::remove_all(folder);
  }
  std::filesystem::path folder;
  std::string package;
  std::string signature;
  std::string keyPath;
  std::unique_ptr<tlx::test::HttpServer_t> server;
};

// Built on the first call, which each benchmark makes ahead of its loop, so filling and signing
// the package stay out of the timing.
Fixture_t& Shared() {
  static Fixture_t fixture;
  return fixture;
}

void BM_FetchAndVerifyPackage(benchmark::State& state) {
  Fixture_t& f = Shared();
  const std::string path = (f.folder / "package.deb").string();
  for (auto _ : state) {
    thr::PhasedProgress_t<net::Phase_t> progress;
    thr::CancelRequestedFunctor_t never;
    const net::HttpConnection_t connection(L"Bench", L"1", L"127.0.0.1", f.server->Port());
    net::BinaryHttpFile_t file(connection, L"updates/package.deb", 60000, 120000);
    // The limit lies 1,024 bytes above the package size and is set before the request is sent. The
    // reference uses the same margin.
    file.SetMaxBytes(kPackageBytes + 1024);
    file.SendRequest(never);
    file.ReadFile(path, progress, never);
    if (!upd::VerifyPackageSignature(path, f.signature, f.keyPath)) state.SkipWithError("signature");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPackageBytes));
}

// Either outcome sets done, so a failed download ends the wait too; ok tells the two apart.
struct Delegate_t : network::HttpFileDownloaderDelegateIntf_t {
  bool done = false;
  bool ok = false;
  void DownloadCompleted(std::string const&, std::string const&) override { done = ok = true; }
  void DownloadFailed(std::string const&, ErrorType_t, std::string const&) override { done = true; }
  void DownloadProgressChanged(std::string const&, double) override {}
};

// The reference: the transport's downloader, then sha256sum of the file.
void BM_DownloaderThenSha256sum(benchmark::State& state) {
  Fixture_t& f = Shared();
  const std::string path = (f.folder / "reference.deb").string();
  network::TransferLimits_t limits;
  limits.downloadBytes = kPackageBytes + 1024;
  const network::Factory_t factory(network::TlsOptions_t(), limits);
  for (auto _ : state) {
    // Clears the file of the previous iteration; on the first one there is nothing to remove,
    // which is no error.
    std::filesystem::remove(path);
    auto downloader = factory.CreateHttpFileDownloader(
        "http://127.0.0.1:" + std::to_string(f.server->Port()) + "/updates/package.deb", path);
    Delegate_t delegate;
    downloader->Start(delegate);
    // If two minutes pass with neither outcome reported, ok is still false and the run is marked
    // as failed.
    fnd::RunLoop_t::Current().RunUntil([&] { return delegate.done; },
                                       fnd::RunLoopClock_t::now() + std::chrono::minutes(2));
    if (!delegate.ok) state.SkipWithError("download");
    const std::string command = "sha256sum '" + path + "' > /dev/null";
    if (std::system(command.c_str()) != 0) state.SkipWithError("sha256sum");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPackageBytes));
}

// Wall time is what counts here: the server and the sha256sum process do work that the benchmark
// thread's own CPU time would not show.
BENCHMARK(BM_FetchAndVerifyPackage)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_DownloaderThenSha256sum)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace upd_packagedownloadbench

BENCHMARK_MAIN();
