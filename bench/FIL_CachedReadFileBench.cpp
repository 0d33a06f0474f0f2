// Small reads at scattered offsets, the way the map engine reads map files: through
// fil::CachedReadFile_t (12 pages of 4096 bytes, or every page held), and, for comparison,
// straight through fil::File_t.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BASE_FsPath.h"
#include "FIL_CachedReadFile.h"
#include "FIL_File.h"

namespace {

constexpr unsigned long kFileSize = 16UL << 20;  // 16 MB, far beyond the cache

// One test file for the whole run, removed at exit.
struct TestFile {
  TestFile() {
    std::string templ = (std::filesystem::temp_directory_path() / "fil_bench_XXXXXX").string();
    if (!mkdtemp(templ.data())) std::abort();
    folder = templ;
    path = folder / "map.bin";
    std::vector<char> data(kFileSize);
    std::mt19937 rng(1);
    for (auto& c : data) c = static_cast<char>(rng());
    std::ofstream(path, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
  }
  ~TestFile() { std::filesystem::remove_all(folder); }
  std::filesystem::path folder, path;
};

TestFile const& File() {
  static TestFile file;
  return file;
}

// (offset, length) pairs: lengths of 1 to 16 bytes; offsets spread over `span` bytes
// starting at 0.
std::vector<std::pair<unsigned long, unsigned long>> Reads(unsigned long span, std::size_t count) {
  std::mt19937_64 rng(42);
  std::vector<std::pair<unsigned long, unsigned long>> reads(count);
  for (auto& r : reads) r = {rng() % (span - 16), 1 + rng() % 16};
  return reads;
}

template <class FileT>
void RunReads(benchmark::State& state, FileT& file, unsigned long span) {
  auto reads = Reads(span, 1 << 16);
  unsigned char buf[16];
  std::size_t i = 0;
  for (auto _ : state) {
    auto const& r = reads[i++ & (reads.size() - 1)];
    benchmark::DoNotOptimize(file.ReadAt(r.first, buf, r.second));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// Offsets across the whole file: nearly every read loads a page.
void BM_Cached_RandomWholeFile(benchmark::State& state) {
  fil::CachedReadFile_t file(base::file::WidePath(File().path), 12);
  RunReads(state, file, kFileSize);
}
BENCHMARK(BM_Cached_RandomWholeFile);

// The same offsets through a file that keeps every page it has read (a routing graph's way):
// after the first touches every read is a hit in the table by page number.
void BM_Held_RandomWholeFile(benchmark::State& state) {
  fil::CachedReadFile_t file(base::file::WidePath(File().path), 12, fil::CachedReadFile_t::HoldPages_t{kFileSize});
  if (!file.HoldsPages()) state.SkipWithError("the file is not held");
  RunReads(state, file, kFileSize);
}
BENCHMARK(BM_Held_RandomWholeFile);

void BM_Stdio_RandomWholeFile(benchmark::State& state) {
  fil::File_t file(base::file::WidePath(File().path), fil::FileIntf_t::eOpenForRead);
  RunReads(state, file, kFileSize);
}
BENCHMARK(BM_Stdio_RandomWholeFile);

// Offsets within 12 pages: every read is a cache hit (the working set of a map tile).
void BM_Cached_RandomWithinCache(benchmark::State& state) {
  fil::CachedReadFile_t file(base::file::WidePath(File().path), 12);
  RunReads(state, file, 12 * 4096);
}
BENCHMARK(BM_Cached_RandomWithinCache);

void BM_Stdio_RandomWithinCache(benchmark::State& state) {
  fil::File_t file(base::file::WidePath(File().path), fil::FileIntf_t::eOpenForRead);
  RunReads(state, file, 12 * 4096);
}
BENCHMARK(BM_Stdio_RandomWithinCache);

// Offsets within 24 pages with a 12-page cache: about half the reads miss.
void BM_Cached_RandomTwiceTheCache(benchmark::State& state) {
  fil::CachedReadFile_t file(base::file::WidePath(File().path), 12);
  RunReads(state, file, 24 * 4096);
}
BENCHMARK(BM_Cached_RandomTwiceTheCache);

// Consecutive 4-byte reads: the current-page shortcut.
void BM_Cached_Sequential4Bytes(benchmark::State& state) {
  fil::CachedReadFile_t file(base::file::WidePath(File().path), 12);
  unsigned char buf[4];
  for (auto _ : state) {
    if (file.Read(buf, 4) != 4) file.AbsoluteSeek(0);
    benchmark::DoNotOptimize(buf);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_Cached_Sequential4Bytes);

// GetBuffer at random offsets, then one byte read through the pointer.
void BM_Cached_GetBufferRandom(benchmark::State& state) {
  fil::CachedReadFile_t file(base::file::WidePath(File().path), 12);
  auto reads = Reads(kFileSize, 1 << 16);
  std::size_t i = 0;
  for (auto _ : state) {
    file.AbsoluteSeek(reads[i++ & (reads.size() - 1)].first);
    unsigned char const* p = nullptr;
    unsigned int back = 0;
    if (file.GetBuffer(&p, &back) > 0) benchmark::DoNotOptimize(*p);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_Cached_GetBufferRandom);

}  // namespace
