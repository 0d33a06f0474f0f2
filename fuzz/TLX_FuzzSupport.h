// Helpers shared by the fuzz targets: a private scratch folder for targets whose reader
// takes a path, and the input split into a few option bits and the payload.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tlx::fuzz {

// A folder made with mkdtemp under $TMPDIR (else /tmp) when first asked for, removed with
// everything in it when the process ends normally. A crash leaves it for inspection.
class Scratch_t {
 public:
  static Scratch_t& Get() {
    static Scratch_t scratch;
    return scratch;
  }
  std::filesystem::path const& Path() const { return mFolder; }
  // A path in the folder.
  std::filesystem::path operator/(std::string const& name) const { return mFolder / name; }
  // Empties the folder (what one input left behind) without removing it.
  void Clear() const {
    std::error_code ignored;
    for (auto const& entry : std::filesystem::directory_iterator(mFolder, ignored)) {
      std::filesystem::remove_all(entry.path(), ignored);
    }
  }
  ~Scratch_t() {
    std::error_code ignored;
    std::filesystem::remove_all(mFolder, ignored);
  }
  Scratch_t(Scratch_t const&) = delete;
  Scratch_t& operator=(Scratch_t const&) = delete;

 private:
  Scratch_t() : mFolder(Make()) {}
  static std::filesystem::path Make() {
    char const* tmp = std::getenv("TMPDIR");
    std::filesystem::path const base = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    std::error_code ignored;
    std::filesystem::create_directories(base, ignored);
    std::string pattern = (base / "tlx-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder like " + pattern);
    return pattern;
  }
  std::filesystem::path const mFolder;
};

inline void WriteFile(std::filesystem::path const& path, uint8_t const* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<char const*>(data), static_cast<std::streamsize>(size));
}

// Caps every file the process writes (a decompression bomb stops at the cap with a
// failed write instead of filling the disk): writes past it fail with EFBIG.
inline void LimitFileSize(rlim_t bytes) {
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > bytes)) {
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
}

// A property every input must keep; a broken one ends the run as a finding.
inline void Check(bool holds, char const* what) {
  if (!holds) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
  }
}

// The first byte of an input as option bits, the rest as the payload; an empty input has
// no options and no payload.
struct Split_t {
  uint8_t options = 0;
  uint8_t const* data = nullptr;
  std::size_t size = 0;
  Split_t(uint8_t const* bytes, std::size_t count) {
    if (count > 0) {
      options = bytes[0];
      data = bytes + 1;
      size = count - 1;
    }
  }
  std::string_view Text() const { return std::string_view(reinterpret_cast<char const*>(data), size); }
};

}  // namespace tlx::fuzz
