// The transfer over a mounted volume against the plain system calls doing the same work,
// in one run: SendFile and ReceiveFile of a 1 GiB file between two folders of a tmpfs
// (/dev/shm) against a read/write copy with 1 MiB buffers, and RecursiveFindFiles over a
// tree of 20,000 files against an nftw walk that filters the same extension.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BASE_String.h"
#include "FIL_File.h"
#include "GDX_DeviceXfer.h"
#include "THR_Cancel.h"
#include "THR_Progress.h"

namespace {

namespace fs = std::filesystem;

// Volumes lays out two folders, A and B, that play the part of mounted volumes, and Get builds
// them once for all benchmarks. The three copy benchmarks move the same big file from A to B: by
// system calls, through a unit rooted at B, and through a unit rooted at A. The two walks search
// the same tree under B. Each copy benchmark deletes its target after its loop, which frees the
// space for the next one.
constexpr unsigned long long kFileBytes = 1ull << 30;
constexpr std::size_t kBlock = 1 << 20;
constexpr int kTreeFiles = 20000;

std::wstring W(const std::string& text) { return base::string::WStringWithNSString(text); }

// Two volumes in a tmpfs (the system's temporary folder when /dev/shm is missing), the
// 1 GiB file on the first, a tree of 20,000 files on the second; removed at exit.
struct Volumes {
  Volumes() {
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string templ = (base / "gdx_bench_XXXXXX").string();
    // mkdtemp fills in the X characters in place and returns null on failure; without a folder
    // nothing can be measured, so the program stops.
    if (!mkdtemp(templ.data())) std::abort();
    folder = templ;
    fs::create_directories(folder / "A" / "Talvex");
    fs::create_directories(folder / "B" / "Talvex");
    source = folder / "A" / "Talvex" / "big.gpx";
    std::vector<char> block(kBlock);
    // A non-constant pattern, starting 7, 138, 13 after cutting to a byte and repeating every 256
    // bytes.
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 + 7);
    std::ofstream out(source, std::ios::binary);
    // Writes whole blocks, 1,024 of them. kFileBytes must stay a multiple of kBlock, or the file
    // would be larger than the size used for the throughput.
    for (unsigned long long written = 0; written < kFileBytes; written += kBlock) out.write(block.data(), kBlock);
    out.close();
    // 20,000 files in 200 folders of two levels, a fifth of them ".gpx".
    for (int i = 0; i < kTreeFiles; ++i) {
      // As 20 divides 200, the second number fixes the first: i = 237 goes to d17/e37. That makes
      // 200 leaf folders of 100 files each.
      const fs::path dir = folder / "B" / "Talvex" / std::string("d").append(std::to_string(i % 20)) /
                           std::string("e").append(std::to_string(i % 200));
      // The first 200 values of i meet every leaf folder once, so later files find theirs in
      // place.
      if (i < 200) fs::create_directories(dir);
      // The temporary stream creates an empty file and closes it at the end of the statement.
      std::ofstream(dir / std::string("f").append(std::to_string(i)).append(i % 5 == 0 ? ".gpx" : ".fit"));
    }
  }
  ~Volumes() { fs::remove_all(folder); }
  fs::path folder, source;
};

// The library may call a benchmark function several times while it settles the iteration count;
// the static local keeps the files from being built again each time.
Volumes const& Get() {
  static Volumes volumes;
  return volumes;
}

void BM_PlainCopy(benchmark::State& state) {
  const Volumes& v = Get();
  const std::string target = (v.folder / "B" / "plain.gpx").string();
  std::vector<char> buffer(kBlock);
  for (auto _ : state) {
    const int in = ::open(v.source.c_str(), O_RDONLY);
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (ssize_t n = ::read(in, buffer.data(), kBlock); n > 0; n = ::read(in, buffer.data(), kBlock)) {
      // A short write counts as failure, so an incomplete copy can't be reported as throughput.
      if (::write(out, buffer.data(), static_cast<std::size_t>(n)) != n) std::abort();
    }
    ::close(in);
    ::close(out);
  }
  fs::remove(target);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}

void BM_SendFile(benchmark::State& state) {
  const Volumes& v = Get();
  const gdx::DeviceXfer_t unit(W((v.folder / "B").string()) + L"/", L"B");
  thr::CancelRequestedFunctor_t cancel;
  thr::PhasedProgress_t<thr::TransferPhase_t> progress;
  for (auto _ : state) {
    // Opened inside the loop, so the cost of opening the source is timed, as it is in
    // BM_PlainCopy.
    fil::File_t file(W(v.source.string()), fil::FileIntf_t::eOpenForRead);
    unit.SendFile(file, L"Talvex/sent.gpx", progress, cancel);
  }
  // This target lies inside the tree that the walks search, so leaving it would add one match to
  // their counts.
  fs::remove(v.folder / "B" / "Talvex" / "sent.gpx");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}

void BM_ReceiveFile(benchmark::State& state) {
  const Volumes& v = Get();
  const gdx::DeviceXfer_t unit(W((v.folder / "A").string()) + L"/", L"A");
  thr::CancelRequestedFunctor_t cancel;
  thr::PhasedProgress_t<thr::TransferPhase_t> progress;
  const std::wstring local = W((v.folder / "B" / "received.gpx").string());
  for (auto _ : state) unit.ReceiveFile(L"Talvex/big.gpx", local, progress, cancel);
  fs::remove(v.folder / "B" / "received.gpx");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}

// The nftw callback takes no user pointer, so the count has to live in a global.
int gNftwMatches = 0;
int CountGpx(const char* path, const struct stat*, int type, struct FTW*) {
  if (type == FTW_F) {
    const std::size_t length = std::strlen(path);
    // The length test keeps path + length - 4 from pointing before the string; the comparison
    // ignores case.
    if (length >= 4 && strcasecmp(path + length - 4, ".gpx") == 0) ++gNftwMatches;
  }
  // Zero tells nftw to go on; any other value would end the walk.
  return 0;
}

void BM_PlainWalk(benchmark::State& state) {
  const std::string root = (Get().folder / "B" / "Talvex").string();
  for (auto _ : state) {
    // Reset in each pass, so the counter shows the matches of one walk, 4,000 for this tree, and
    // not a running sum.
    gNftwMatches = 0;
    ::nftw(root.c_str(), CountGpx, 64, FTW_PHYS);
    benchmark::DoNotOptimize(gNftwMatches);
  }
  state.counters["files"] = gNftwMatches;
}

void BM_RecursiveFindFiles(benchmark::State& state) {
  const gdx::DeviceXfer_t unit(W((Get().folder / "B").string()) + L"/", L"B");
  std::size_t found = 0;
  for (auto _ : state) {
    std::vector<std::wstring> files;
    unit.RecursiveFindFiles(L"Talvex/*.gpx", files);
    // Kept for the counter, which can be held against the plain walk's to see that both found the
    // same number of files.
    found = files.size();
    benchmark::DoNotOptimize(files.data());
  }
  state.counters["files"] = static_cast<double>(found);
}

// UseRealTime bases the iteration count and the bytes per second on wall-clock time, so time spent
// waiting is included as well as CPU time.
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SendFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReceiveFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainWalk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RecursiveFindFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
