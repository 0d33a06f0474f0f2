// What the trimmer benchmarks share: a value of the process's status (resident size and its
// peak) and the reference they are measured against, a plain copy of a file's bytes.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

// A value of /proc/self/status in KiB ("VmRSS:", "VmHWM:"), -1 when absent.
inline long ProcessStatusKiB(char const* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::string(key).size());
  }
  return -1;
}

// Runs the work once and gives the process's resident size before it and its peak during it,
// in MiB (the peak reset through /proc/self/clear_refs first).
template <class Work>
inline void ResidentAround(Work const& work, double& beforeMiB, double& peakMiB) {
  std::ofstream("/proc/self/clear_refs") << "5";
  beforeMiB = ProcessStatusKiB("VmRSS:") / 1024.0;
  work();
  peakMiB = ProcessStatusKiB("VmHWM:") / 1024.0;
}

// Reads the file whole into the buffer (sized to it) and writes it to a new file: true when
// the write succeeded.
inline bool CopyFileBytes(std::filesystem::path const& from, std::filesystem::path const& to, std::vector<char>& buffer) {
  std::ifstream in(from, std::ios::binary);
  in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
  out.close();
  return out.good();
}

// The counters a trim reports beside its time.
inline void TrimCounters(benchmark::State& state, std::size_t sourceBytes, std::filesystem::path const& trimmed,
                         double beforeMiB, double peakMiB) {
  state.counters["source_bytes"] = static_cast<double>(sourceBytes);
  state.counters["trimmed_bytes"] = static_cast<double>(std::filesystem::file_size(trimmed));
  state.counters["rss_before_MiB"] = beforeMiB;
  state.counters["rss_peak_MiB"] = peakMiB;
}

// The reference of the trims: the source's bytes read and written whole, every iteration.
inline void CopyReference(benchmark::State& state, std::filesystem::path const& from, std::filesystem::path const& to,
                          std::size_t size) {
  std::vector<char> buffer(size);
  for (auto _ : state) benchmark::DoNotOptimize(CopyFileBytes(from, to, buffer));
  state.counters["source_bytes"] = static_cast<double>(size);
}

}  // namespace bench
