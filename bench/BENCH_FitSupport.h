// What the FIT benchmarks share: the 10-hour activity that tools/fit/make_fit_fixtures.py
// writes (made once per process in a private temporary folder, removed at exit), and a heap
// counter for the benchmarks that report their peak heap.
//
// BENCH_COUNT_HEAP: defined before the include in the one benchmark file that replaces the
// global allocation functions (they may be defined only once per program).
#pragma once

#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>

extern char** environ;

namespace bench_fit {

// The path of activity_36000.fit: 36,000 one-second records with a lap every 20 records.
inline const std::string& Activity36kPath() {
  static const std::string path = [] {
    char pattern[] = "/tmp/fit_bench_XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("no temporary folder");
    const std::string folder = pattern;
    const std::string script = std::string(TLX_SOURCE_DIR) + "/tools/fit/make_fit_fixtures.py";
    const char* argv[] = {"/usr/bin/python3", script.c_str(), folder.c_str(), "activity_36000", nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
      throw std::runtime_error("cannot run the fixture script");
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const std::string file = folder + "/activity_36000.fit";
    if (!std::filesystem::exists(file)) throw std::runtime_error("the fixture script made nothing");
    static const std::string remove = folder;
    std::atexit([] { std::filesystem::remove_all(remove); });
    return file;
  }();
  return path;
}

// Heap accounting: bytes in use now and the most in use since the last reset, counted only
// while gCounting is set.
inline std::atomic<bool> gCounting{false};
inline std::atomic<long> gInUse{0};
inline std::atomic<long> gPeak{0};

inline void* Allocate(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (!p) throw std::bad_alloc();
  if (!gCounting.load(std::memory_order_relaxed)) return p;
  const long bytes = static_cast<long>(malloc_usable_size(p));
  const long now = gInUse.fetch_add(bytes) + bytes;
  long peak = gPeak.load();
  while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
  }
  return p;
}

inline void Release(void* p) {
  if (!p) return;
  if (gCounting.load(std::memory_order_relaxed)) gInUse.fetch_sub(static_cast<long>(malloc_usable_size(p)));
  std::free(p);
}

}  // namespace bench_fit

#ifdef BENCH_COUNT_HEAP
void* operator new(std::size_t size) { return bench_fit::Allocate(size); }
void* operator new[](std::size_t size) { return bench_fit::Allocate(size); }
void operator delete(void* p) noexcept { bench_fit::Release(p); }
void operator delete[](void* p) noexcept { bench_fit::Release(p); }
void operator delete(void* p, std::size_t) noexcept { bench_fit::Release(p); }
void operator delete[](void* p, std::size_t) noexcept { bench_fit::Release(p); }
#endif
