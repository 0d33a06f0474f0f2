// The clip import's copy of one large camera movie (1 MiB chunks, a cancel test before each,
// the progress reporter, a temporary name made with O_EXCL, flushed and renamed when whole)
// beside a plain 1 MiB read and write loop of the same bytes onto the same volume, with and
// without a final flush.
//
// The movie (about 1 GiB, made once by ffmpeg) is kept in $TLX_BENCH_DATA, else in
// "bench-data" under the working folder; its copies go beside it and are removed after each
// iteration. CW_BENCH_MOVIE_MB sets another size.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "PROJECT_AppFileCopy.h"
#include "THR_Cancel.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path DataFolder() {
  const char* given = std::getenv("TLX_BENCH_DATA");
  fs::path folder = given && *given ? fs::path(given) : fs::current_path() / "bench-data";
  fs::create_directories(folder);
  return folder;
}

uint64_t MovieBytes() {
  const char* given = std::getenv("CW_BENCH_MOVIE_MB");
  return (given && *given ? std::strtoull(given, nullptr, 10) : 1024) << 20;
}

bool Run(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A 1080p movie of about the size asked for, made once and kept.
const fs::path& Movie() {
  static const fs::path movie = [] {
    const uint64_t bytes = MovieBytes();
    const fs::path path = DataFolder() / ("import-movie-" + std::to_string(bytes >> 20) + "m.mp4");
    std::error_code ignored;
    if (fs::exists(path) && fs::file_size(path, ignored) + (64u << 20) >= bytes) return path;
    Run({"ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30", "-t", "3600",
         "-c:v", "mjpeg", "-q:v", "1", "-pix_fmt", "yuvj420p", "-fs", std::to_string(bytes), path.string()});
    return path;
  }();
  return movie;
}

void PlainCopy(benchmark::State& state, bool flush) {
  const fs::path source = Movie();
  const fs::path dest = DataFolder() / "plain-copy.mp4";
  std::vector<char> buffer(1 << 20);
  for (auto _ : state) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(dest.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (in < 0 || out < 0) {
      state.SkipWithError("cannot open the files");
      break;
    }
    for (;;) {
      const ssize_t got = ::read(in, buffer.data(), buffer.size());
      if (got <= 0) break;
      if (::write(out, buffer.data(), static_cast<size_t>(got)) != got) {
        state.SkipWithError("short write");
        break;
      }
    }
    if (flush) ::fsync(out);
    ::close(out);
    ::close(in);
    state.PauseTiming();
    fs::remove(dest);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(source)));
}

void BM_PlainCopy(benchmark::State& state) { PlainCopy(state, false); }
void BM_PlainCopyFlushed(benchmark::State& state) { PlainCopy(state, true); }

void BM_ImportCopy(benchmark::State& state) {
  const fs::path source = Movie();
  const fs::path dest = DataFolder() / "import-copy.mp4";
  app::FileCopyProgressHolder_t progress;
  thr::CancelRequestedFunctor_t cancel;
  for (auto _ : state) {
    std::string pattern = (DataFolder() / ".clipwright-import-XXXXXX").string();
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
      state.SkipWithError("cannot make the temporary copy");
      break;
    }
    ::close(fd);
    if (!app::CopyFile(base::string::FromUtf8(source.string()), base::string::FromUtf8(pattern), progress, cancel) ||
        ::renameat2(AT_FDCWD, pattern.c_str(), AT_FDCWD, dest.c_str(), RENAME_NOREPLACE) != 0) {
      state.SkipWithError("the copy failed");
      break;
    }
    progress.reset();
    state.PauseTiming();
    fs::remove(dest);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(source)));
}

// Interleaved, so that the page cache and the disk's state are alike for all three.
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_PlainCopyFlushed)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_ImportCopy)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->UseRealTime();

}  // namespace
